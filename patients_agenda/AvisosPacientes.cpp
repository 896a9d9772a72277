/*
 * Handles a doctor's notices as a set and one at a time. mostrarAvisosDoctor claims the prosthesis
 * lines, ranges the notices on the doctor and calls back only if some remain in the range.
 * eliminarAviso acts on whichever row AuxAvisos stands on, marking the prosthesis line first and
 * deleting the notice second, so a failed mark keeps the notice.
 */
#include "patients_agenda/AvisosPacientes.h"

#include "core/Datos.h"
#include "core/ReclamoTabla.h"

#include <QScopeGuard>

namespace velmora {

bool rangoAvisosDoctor(TDatos& datos, const QString& doctor)
{
    db::Table& avisos = *datos.AuxAvisos;
    if (!avisos.Active())
        avisos.Open();
    if (avisos.rangeActive())
        avisos.CancelRange();
    // The doctor is the first field of the primary key, so the value only fits that index; one
    // left by other code would range another field.
    if (!avisos.IndexName().isEmpty())
        avisos.setIndexName(QString());
    avisos.SetRange({doctor}, {doctor});
    return !avisos.IsEmpty();
}

void mostrarAvisosDoctor(TDatos& datos, const QString& doctor, const QString& formulario,
                         const std::function<void()>& mostrar)
{
    const ReclamoTabla lineas(*datos.EntradaProtesisLineas, formulario);
    // Declared after the claim, so the range goes before the lines are released.
    const auto sinRango = qScopeGuard([&datos] {
        if (datos.AuxAvisos->rangeActive())
            datos.AuxAvisos->CancelRange();
    });
    if (rangoAvisosDoctor(datos, doctor))
        mostrar();
}

bool eliminarAviso(TDatos& datos)
{
    db::Table& avisos = *datos.AuxAvisos;
    if (!avisos.Active() || avisos.IsEmpty())
        return false;
    // The whole key is copied before any write, so the later deletion does not depend on where the
    // cursor stands.
    const QString doctor = datos.AuxAvisosDOCTOR->AsString();
    const QString paciente = datos.AuxAvisosCODIGO_PACIENTE->AsString();
    const QString entrada = datos.AuxAvisosNUMERO_ENTRADA->AsString();
    const QVariant numero = datos.AuxAvisosAUTO->Value();

    db::Table& lineas = *datos.EntradaProtesisLineas;
    if (!lineas.Active())
        lineas.Open();
    if (lineas.rangeActive())
        lineas.CancelRange();
    if (!lineas.IndexName().isEmpty())
        lineas.setIndexName(QString());
    if (!lineas.FindKey({entrada, numero}))
        return false;
    try {
        lineas.Edit();
        datos.EntradaProtesisLineasAVISADO->setAsString(QStringLiteral("SI"));
        lineas.Post();
    } catch (...) {
        // A failed Post can leave the row in edit; it is cancelled before rethrowing, and the
        // notice stays.
        if (lineas.State() != db::DataSetState::Browse)
            lineas.Cancel();
        throw;
    }
    // The notice is found again by its key: the grid's row may be gone meanwhile.
    if (avisos.FindKey({doctor, paciente, entrada, numero}))
        avisos.Delete();
    return true;
}

} // namespace velmora
