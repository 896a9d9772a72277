#pragma once

#include "platform/ui/FormBase.h"
#include "store/LineasProtesis.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CampoCifra;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db
namespace ui {
class DBLookupComboBox;
}

// The dialogs that add a prosthesis line to the document shown, for a patient and a doctor: the
// prosthesis in two lists over the prostheses of Materiales (code and description) bound to
// Busquedas.BUSCAR_MATERIAL, the patient in two lists (code, and surname and name) bound to
// BUSCAR_PACIENTE2, the doctor in a list bound to BUSCAR_DOCTOR, so they open on the prosthesis
// and patient chosen last. Patients and users are read by cursors and a query of their own (the
// patients' rows only as a list needs them): the shared Pacientes stays where it stood and Doctores limited
// to the logged-in user; every user is listed and the first by name is proposed. F2 in a patient list opens
// the patient search and takes the patient picked there (left without a pick, the patient shown stays); a
// double click on "Paciente" or "Doctor" clears it.
// Choosing another prosthesis starts the line again: quantity 1, tooth and the last box empty (and, in the
// deliveries, the prosthesis's catalogue price). "Aceptar" stores the line through `guardar`
// and closes; without a prosthesis of the catalogue it says so and stays open. "Cancelar" (Esc)
// closes without a line.
class TDialogoProtesis : public ui::FormBase
{
    Q_OBJECT

public:
    ~TDialogoProtesis() override;

    ui::DBLookupComboBox* ComboCodigo = nullptr;      // the prosthesis's CODIGO
    ui::DBLookupComboBox* ComboDescripcion = nullptr; // its DESCRIPCION
    CampoCifra* CurrencyEdit1 = nullptr;              // "Cantidad"
    CampoCifra* CurrencyEdit2 = nullptr;              // "Precio" (deliveries)
    QLineEdit* Edit1 = nullptr;                       // "Pieza/s"
    QLineEdit* Edit2 = nullptr;                       // "Color" (orders), "Albarán" (deliveries)
    QLabel* EtiquetaPaciente = nullptr;
    ui::DBLookupComboBox* ComboCodigoP = nullptr; // the patient's CODIGO_PACIENTE
    ui::DBLookupComboBox* ComboNombreP = nullptr; // APELLIDOS;NOMBRE
    QLabel* EtiquetaDoctor = nullptr;
    ui::DBLookupComboBox* ComboDoctor = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    // `precio`: the delivery's dialog, with the price and "Albarán" in place of "Color".
    TDialogoProtesis(const QString& clase, const QString& titulo, bool precio, QWidget* parent);

    // Stores the line; SinMaterial keeps the dialog open.
    virtual almacen::Efecto guardar(const almacen::LineaProtesis& linea) = 0;

    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::DBLookupComboBox* lista(const QString& nombre, const QString& campo, db::DataSource* fuente,
                                const QString& clave, const QString& mostrado, int ancho);
    void protesisCambiada();
    void buscarPaciente(ui::DBLookupComboBox* desde);
    almacen::LineaProtesis linea() const;

    bool m_precio;
    db::Table* m_pacientesPorCodigo = nullptr;
    db::Table* m_pacientesPorNombre = nullptr;
    db::Query* m_doctores = nullptr;
    QVariant m_protesisMostrada;
};

// " Introducir línea en el pedido": a line of the prosthesis order shown.
class TIntroProtesis : public TDialogoProtesis
{
    Q_OBJECT

public:
    explicit TIntroProtesis(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar(const almacen::LineaProtesis& linea) override;
};

} // namespace velmora
