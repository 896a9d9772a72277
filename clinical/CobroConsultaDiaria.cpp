#include "clinical/CobroConsultaDiaria.h"

#include "billing/Cobro.h"
#include "clinical/RegistrosConsulta.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/Pacientes.h"
#include "patients_agenda/SalaEspera.h"

#include <QScopeGuard>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConsultaDiaria");
const QString kVentanaCobro = QStringLiteral("TFinConsulta");

// Pacientes on the patient and Companias on his company; false when either is missing.
bool situarPacienteYCompania(TDatos& datos, const QString& paciente)
{
    db::Table& pacientes = *datos.Pacientes;
    if (!pacientes.Active())
        pacientes.Open();
    pacientes.setIndexName(QString());
    if (!pacientes.FindKey({paciente}))
        return false;
    const QVariant compania = datos.PacientesCOMPANIA->Value();
    if (compania.isNull())
        return false;
    db::Table& companias = *datos.Companias;
    if (companias.rangeActive())
        companias.CancelRange();
    if (!companias.IndexName().isEmpty())
        companias.setIndexName(QString());
    return companias.FindKey({compania});
}

} // namespace

void cobrarConsultaDiaria(QWidget* ventana, const QString& paciente, const QDate& fecha)
{
    // Without the charge window in this version "Cobro" only says so: nothing is positioned,
    // marked or dequeued.
    if (!ventanaRegistrada(kVentanaCobro)) {
        ejecutarVentana(kVentanaCobro, ventana, QStringLiteral("Cobro"));
        return;
    }
    TDatos& datos = *Datos;
    bool terminada = false;
    {
        ReclamoTabla companias(*datos.Companias, kFormulario);
        // However the charge ends, the hub's lists find their tables as they keep them.
        const auto restaurar = qScopeGuard([&datos] {
            try {
                if (datos.AgendaConsulta->Active() && datos.AgendaConsulta->rangeActive())
                    datos.AgendaConsulta->CancelRange();
                if (datos.Pacientes->Active())
                    datos.Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
            } catch (...) {
                // Putting the cursors back never hides the outcome of the charge.
            }
        });
        RegistrosConsulta registros(datos);
        if (!registros.situar(paciente, fecha))
            return;
        // A consultation closed by another user is charged read-only; the flag lasts the window.
        BloqueoConsulta bloqueo(registros.estado(paciente, fecha));
        if (!situarPacienteYCompania(datos, paciente)) {
            if (activo(ModoCertificados))
                MensajeInformacion->PonerMensaje(150);
            else
                MensajeInformacion->PonerMensaje(66);
            MensajeInformacion->ShowModal();
            // Nothing can be charged without a company, yet the visit is over all the same.
            terminada = true;
        } else {
            terminada = ejecutarVentana(kVentanaCobro, ventana, QStringLiteral("Cobro")) >= 0;
        }
    }
    if (!terminada)
        return;
    SalaEspera(datos).finalizarVisita(paciente, fecha,
                                      CobroConsulta::doctorDelCobro(datos, VentanaCobro::ConsultaDiaria));
    if (datos.AgendaConsulta->rangeActive())
        datos.AgendaConsulta->CancelRange();
    datos.Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
}

} // namespace velmora
