#pragma once

#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/FormBase.h"
#include "store/LineasAlmacen.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace velmora {

namespace db {
class Table;
}
namespace ui {
class DBLookupComboBox;
}

// A number box of a line dialog: whole numbers (",0.;-,0."; a typed half goes to the even
// neighbour, as stored) or prices with the decimals amounts have. Text that is no number is
// refused with a message naming it when the box is left or read, and the box keeps the focus; it
// is never taken for 0.
class CampoCifra : public ui::CurrencyEdit
{
    Q_OBJECT

public:
    enum Clase { Entero, Precio };
    CampoCifra(Clase clase, QWidget* parent = nullptr);

    // Shows `numero`; typing not yet read is dropped.
    void ponerNumero(double numero);
    // Reads what was typed. False, after telling the person, when it is no number.
    bool leer();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    Clase m_clase;
    bool m_tecleado = false;
};

// What sets one line dialog apart.
struct DescripcionDialogoLinea
{
    QString clase;  // its class, the object name ("TIntroArticulos")
    QString titulo; // its caption
    QString grupo;  // the caption of its box (" Material Pedido ")
    bool material;  // it chooses the material (the add dialogs)
    bool valorada;  // price, discount and VAT (orders and entries); else the doctor (outputs)
};

// The dialogs that add or change one line of a store document. The add dialogs choose the material
// in two lists over the consumables of Materiales (its code and its description), both bound to
// Busquedas.BUSCAR_MATERIAL, so they open on the material chosen last; choosing one fills in its
// figures. The change dialogs show the current line's figures. "Aceptar" reads the boxes (text
// that is no number keeps the dialog open), stores through `guardar` and closes; the add dialogs
// have "Cancelar", which Esc clicks; the change dialogs have none, and Esc and the close box
// accept. The amounts are rounded to NumeroDecimales, which the dialog sets.
class TDialogoLinea : public ui::FormBase
{
    Q_OBJECT

public:
    ~TDialogoLinea() override;

    QGroupBox* GrupoMaterial = nullptr;
    ui::DBLookupComboBox* ComboCodigo = nullptr;      // CODIGO
    ui::DBLookupComboBox* ComboDescripcion = nullptr; // DESCRIPCION
    CampoCifra* CampoCantidad = nullptr;
    CampoCifra* CampoPrecio = nullptr;
    CampoCifra* CampoDescuento = nullptr;
    CampoCifra* CampoIva = nullptr;
    QComboBox* ComboDoctor = nullptr; // every user
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    TDialogoLinea(const DescripcionDialogoLinea& descripcion, QWidget* parent);

    // Stores what the boxes hold; runs once they have been read.
    virtual void guardar() = 0;

    // The material chosen in the lists (Busquedas.BUSCAR_MATERIAL).
    QVariant materialElegido() const;
    almacen::ValoresLinea valores() const;
    void ponerValores(const almacen::ValoresLinea& valores);
    int cantidad() const;
    QString doctor() const;
    // Shows `nombre` in the doctor's list as it is: a name that is no longer a user's is added to
    // the list, an empty one shows none. What is shown is what the dialog stores, so a line keeps
    // its doctor unless the person picks another.
    void ponerDoctor(const QString& nombre);
    // Whether `nombre` is one of the users listed.
    bool esUsuario(const QString& nombre) const;
    // Shows the figures of the line on which `filas` stands (nothing when it has none).
    void mostrarLinea(db::Table& filas);
    // Says that the order is accepted (136) when `efecto` says so: another workstation accepted
    // it since the dialog opened, and its lines stay as they were.
    static void avisarAceptado(almacen::Efecto efecto);

    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void materialCambiado();

    DescripcionDialogoLinea m_descripcion;
    bool m_aceptado = false;
};

} // namespace velmora
