#pragma once

#include "platform/db/Dataset.h"
#include "platform/ui/FormBase.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CampoPrecio;

namespace db {
class Query;
}
namespace ui {
class DBLookupComboBox;
}

// Where the priced lines of the line dialogs go.
enum class DestinoLinea {
    Estandar, // a line of a standard budget (Presupuestos)
    Paciente, // a line of a patient budget (Presupuestos), with its teeth
    Trabajo,  // a work (Trabajos) of the works window's patient, with its teeth
};

// The add dialog of the line family: "Concepto" (or "Trabajo"), "Cantidad", "Pieza/s" (teeth,
// but not for standard budgets), "Doctor", "Precio", "Dto.%", "Aceptar" and "Cancelar" (also
// Esc). The concept and the doctor chosen are kept in Busquedas (BUSCAR_PRUEBA, BUSCAR_DOCTOR)
// and proposed again next time; a double click on "Doctor" leaves the line without doctor. The
// doctors are every user, read by a query of the dialog's own. "Aceptar" is refused while no
// existing concept is chosen or a number box holds no number; otherwise it writes the line (a
// budget line with its header total, in one step) and closes. A budget accepted meanwhile is
// said so and gets nothing.
class TDialogoAltaLinea : public ui::FormBase
{
    Q_OBJECT

public:
    ~TDialogoAltaLinea() override;

    QGroupBox* GrupoLinea = nullptr;
    QLabel* EtiquetaConcepto = nullptr;
    ui::DBLookupComboBox* ComboDescripcion = nullptr;
    CampoPrecio* CurrencyEdit1 = nullptr; // quantity
    QLineEdit* Edit1 = nullptr;           // teeth; none in standard budgets
    QLabel* EtiquetaDoctor = nullptr;
    ui::DBLookupComboBox* ComboDoctor = nullptr;
    CampoPrecio* CurrencyEdit2 = nullptr; // price
    CampoPrecio* CurrencyEdit3 = nullptr; // discount
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();
    // A concept was chosen: quantity 1, discount 0, the price of the patient's tariff in a
    // standard budget (else 0), the teeth cleared.
    void ComboDescripcionChange();

protected:
    TDialogoAltaLinea(DestinoLinea destino, const QString& objeto, QWidget* parent);
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DestinoLinea m_destino;
    QString m_paciente; // a work's patient
    std::unique_ptr<db::Query> m_doctores;
    db::DataSource m_fuenteDoctores;
};

// The modify dialog of the line family: "Cantidad", "Precio", "Dto.%" and, but for standard
// budgets, "Pieza/s" of the selected line or work, and "Aceptar" (also Esc). Closing it in any way
// writes the values into the line or work it was opened on, found again by its key: the total
// recomputed and, for a budget line, the header moved by the difference, in one step (a free line
// stays free). One that another workstation deleted meanwhile is said so ("Otro usuario ha
// borrado el registro o ha cambiado su clave.") and nothing is written. A number box that holds
// no number keeps the dialog open.
class TDialogoCambioLinea : public ui::FormBase
{
    Q_OBJECT

public:
    ~TDialogoCambioLinea() override;

    QGroupBox* GrupoLinea = nullptr;
    CampoPrecio* CurrencyEdit1 = nullptr; // quantity
    CampoPrecio* CurrencyEdit2 = nullptr; // price
    CampoPrecio* CurrencyEdit3 = nullptr; // discount
    QLineEdit* Edit1 = nullptr;           // teeth; none in standard budgets
    QPushButton* BotonAceptar = nullptr;

    void BotonAceptarClick();

protected:
    TDialogoCambioLinea(DestinoLinea destino, const QString& objeto, const QString& titulo,
                        const QString& grupo, QWidget* parent);
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;

private:
    DestinoLinea m_destino;
    bool m_hayFila = false; // a line or work to modify was there when the dialog opened
    QVariant m_clave;       // its AUX
};

} // namespace velmora
