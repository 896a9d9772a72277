#pragma once

#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/FormBase.h"
#include "store/Almacen.h"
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

// Says that the line a line command was on is gone, when `efecto` is LineaBorrada: "Otro usuario
// ha borrado el registro o ha cambiado su clave.", through the application's error handling as
// any row found deleted. Whether it said so.
bool avisarLineaBorrada(almacen::Efecto efecto, const almacen::TipoDocumento& tipo);

// What sets one line dialog apart.
struct DescripcionDialogoLinea
{
    QString clase;  // its class, the object name ("TIntroArticulos")
    QString titulo; // its caption
    QString grupo;  // the caption of its box (" Material Pedido ")
    bool material;  // it chooses the material (the add dialogs)
    bool valorada;  // price, discount and VAT (orders and entries); else the doctor (outputs)
    // The change dialogs: the kind of document whose current line they are opened on.
    const almacen::TipoDocumento* tipo = nullptr;
};

// The dialogs that add or change one line of a store document. The add dialogs choose the material
// in two lists over the consumables of Materiales (its code and its description), both bound to
// Busquedas.BUSCAR_MATERIAL, so they open on the material chosen last; choosing one fills in its
// figures. The change dialogs keep the key of the line current when they open and show its
// figures; what they store goes to that line only, found again by its key. "Aceptar" reads the
// boxes (text that is no number keeps the dialog open), stores through `guardar` and closes; the
// add dialogs have "Cancelar", which Esc clicks; the change dialogs have none, and Esc and the
// close box accept. When the line is gone (another workstation deleted it, or its document) the
// change dialog says so and closes, and nothing is written. The amounts are rounded to
// NumeroDecimales, which the dialog sets.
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

    // Stores what the boxes hold; runs once they have been read. What the store came to.
    virtual almacen::Efecto guardar() = 0;

    // The key of the line a change dialog was opened on.
    const almacen::ClaveLinea& linea() const { return m_linea; }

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
    // Shows the figures of the line the change dialog was opened on (nothing when there is none).
    void mostrarLinea();
    // Says that the order is accepted (136) when `efecto` says so: another workstation accepted
    // it since the dialog opened, and its lines stay as they were.
    static void avisarAceptado(almacen::Efecto efecto);

    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void materialCambiado();

    DescripcionDialogoLinea m_descripcion;
    almacen::ClaveLinea m_linea;
    bool m_aceptado = false;
};

} // namespace velmora
