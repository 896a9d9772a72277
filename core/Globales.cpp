/*
 * Gives the process-wide switches, settings and state flags their single storage and their
 * starting values. Nothing is read from disk here: the texts start empty, so activo() reports a
 * switch as off until the start-up fills it. A few numbers start at a non-zero value instead. The
 * one function sets no switch itself but passes the standard edition to ponerEdicion.
 */
#include "core/Globales.h"

#include "core/Ediciones.h"

namespace velmora {

quint8 EdicionReducida = 0;
QString EdicionZEV;
QString EdicionCutora;
QString ModoDental;
QString ModoCertificados;
QString ModoComisiones;
QString TresDecimales;
QString PacientesPropios;
QString HistorialModificaciones;
QString ModoAudiometria;
QString ModoNotasAgenda;

QString RutaNetDir;
QString RutaDatos;
QString FicheroLog;
QString FicheroCapturaHistoria;
QString Verificacion;
QString CobrarSinConsulta;
int ContadorVideo = 1;
QString RutaLog;
QString UsuarioWindowsLog;

quint8 PrimeraEjecucion = 0;
quint8 NuevoEjecutable = 0;
// Starts raised, unlike the flags around it, so the first code to test it finds 1.
quint8 PrimerTick = 1;
quint8 ClaveCorrecta = 0;
QString FechaActualizacion;
QString UsuarioAnterior;
QString UsuarioActual;
quint8 UsuarioSupervisor = 0;
quint8 UsuarioPacientesPropios = 0;
QStringList NombresDoctores;
quint8 ModoAyuda = 0;
quint8 SinCopiaPaciente = 0;
quint8 IgnorarClick = 0;
quint8 ProximaVisitaAsignada = 0;
int NumeroDecimales = 2;
quint8 ConceptoElegido = 0;
QString PrefijoDocumento;

quint8 BusquedaDesdeConfiguracion = 0;
QString CitaOtroDoctorPaciente;
int CitaOtroDoctorDia = 0;
int CitaOtroDoctorMes = 0;
int CitaOtroDoctorAnio = 0;

QString FechaConsultaActiva;
quint8 ConsultaSoloLectura = 0;
quint8 ConsultaCerradaPropia = 0;
QString FechaConsultaP;
int AutoConsultaP = 0;
quint8 InformesModificados = 0;
quint8 HistoriaModificada = 0;
quint8 DiagnosticosModificados = 0;
quint8 TratamientosModificados = 0;
quint8 ModoNuevaConsulta = 0;
QString FechaNuevaConsulta;
QString MotivoNuevaConsulta;
quint8 NuevaConsultaCancelada = 0;
QString PacienteCita;
quint8 ConsultaDesdeAgenda = 0;

// Call this before code that tests a switch, which until then sees the starting values above.
void ponerEdicionDeSerie()
{
    ponerEdicion(Edicion::Serie);
}

} // namespace velmora
