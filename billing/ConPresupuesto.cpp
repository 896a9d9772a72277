/*
 * Sets up the shared budget window for one patient. The constructor copies the code of the current
 * Pacientes row into m_paciente, fills a description with the dialogs, keys and texts of this
 * variant and hands it to construir. The copy then serves both as the filter on
 * PresupuestosCabecera and as the patient that pacienteNuevo returns, so a later move of Pacientes
 * does not change whose budgets are shown.
 */
#include "billing/ConPresupuesto.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"

namespace velmora {

TPresupuesto::TPresupuesto(QWidget* parent) : TVentanaPresupuesto(QStringLiteral("Presupuesto"), parent)
{
    db::Table& pacientes = *Datos->Pacientes;
    // Without a current row m_paciente stays empty, and the filter built from it looks for an
    // empty code instead of being left out.
    if (pacientes.Active() && !pacientes.IsEmpty()) {
        m_paciente = Datos->PacientesCODIGO_PACIENTE->AsString();
        setWindowTitle(QStringLiteral("Presupuestos del paciente: ") + Datos->PacientesAPELLIDOS->AsString() +
                       QStringLiteral(", ") + Datos->PacientesNOMBRE->AsString());
    } else {
        setWindowTitle(QStringLiteral("Presupuestos del paciente: "));
    }
    NumeroDecimales = activo(TresDecimales) ? 3 : 2;

    DescripcionPresupuesto d;
    d.clase = presupuestos::Clase::Paciente;
    d.objeto = QStringLiteral("TPresupuesto");
    d.dialogoAlta = QStringLiteral("TIntroTrabajos");
    d.dialogoCambio = QStringLiteral("TModificarTrabajos");
    d.teclaObserv = QKeySequence(Qt::Key_F2);
    d.textoAceptar = QStringLiteral("Botón utilizado para aceptar el presupuesto. Condición imprescindible "
                                    "para poder ser validado en la pantalla "
                                    "de trabajos realizados. La tecla de función asignada es F10");
    d.textoAceptado =
        QStringLiteral("Campo que indica si el presupuesto está aceptado por el paciente. Si está aceptado "
                       "ya puede ser validado en la pantalla de trabajos realizados.");
    d.textoIntroducir = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de introducción de líneas (trabajo, precio, etc.).");
    d.textoModificar = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de modificación de líneas (precio, pieza, etc.).");
    d.textoObserv = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de observaciones del presupuesto donde el usuario podrá "
        "introducir información complementaria. La tecla de función asignada es F2");
    d.columnasExtra = {{.fieldName = "PIEZA", .title = "PIEZA", .width = 70}};
    construir(std::move(d));
}

TPresupuesto::~TPresupuesto() = default;

void TPresupuesto::filtrarCabeceras()
{
    db::Table& cab = *Datos->PresupuestosCabecera;
    QString codigo = m_paciente;
    // Quotes inside the code are doubled so that they cannot end the literal: A'1 becomes
    // (CODIGO_PACIENTE='A''1'). The replacement works on the local copy, because replace changes
    // the string it is called on and m_paciente must keep the real code.
    const QString filtro = QStringLiteral("(CODIGO_PACIENTE='") +
                           codigo.replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("')");
    // Filter and switch are compared first, so a repeated call with the same patient leaves the
    // table untouched.
    if (cab.Filter() != filtro)
        cab.setFilter(filtro);
    if (!cab.Filtered())
        cab.setFiltered(true);
}

} // namespace velmora
