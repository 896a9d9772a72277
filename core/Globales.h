#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// Process-wide values of the data module: the edition and module switches (fixed once by the
// start-up), the settings read from "Sistema.ini", and the run's state flags.

// Edition and module switches: "SI" is on, anything else off.
extern quint8 EdicionReducida;
extern QString EdicionZEV;
extern QString EdicionCutora;
extern QString ModoDental;
extern QString ModoCertificados;
extern QString ModoComisiones;
extern QString TresDecimales;
extern QString PacientesPropios;
extern QString HistorialModificaciones;
extern QString ModoAudiometria;
extern QString ModoNotasAgenda;

// Sets the switches as the standard edition has them (see Ediciones.h): main edition, history
// of modifications on, reduced menu on, every other switch off.
void ponerEdicionDeSerie();
// True when a switch's text is "SI".
inline bool activo(const QString& interruptor)
{
    return interruptor == QLatin1String("SI");
}

// Settings of "Sistema.ini", section "Sesion".
extern QString RutaNetDir;
extern QString RutaDatos;
extern QString FicheroLog;
extern QString FicheroCapturaHistoria;
extern QString Verificacion;
extern QString CobrarSinConsulta;
extern int ContadorVideo;
extern QString RutaLog;
extern QString UsuarioWindowsLog;

// State of the run.
extern quint8 PrimeraEjecucion;
extern quint8 NuevoEjecutable;
extern quint8 PrimerTick;
extern quint8 ClaveCorrecta;
extern QString FechaActualizacion;
extern QString UsuarioAnterior;
extern QString UsuarioActual;
extern quint8 UsuarioSupervisor;       // SUPERVISOR of the logged-in user
extern quint8 UsuarioPacientesPropios; // PACIENTES_PROPIOS of the logged-in user
extern QStringList NombresDoctores;    // 20 entries; "$" marks an empty one
extern quint8 ModoAyuda;
// 1 while the patient file or the quick creation creates a patient: the new row's first
// values make no copy in the history of modifications.
extern quint8 SinCopiaPaciente;
// Set by a window that moves the focus onto a button when Enter is pressed in its last field,
// so that the same Enter does not press that button; a button that honours it only clears it.
extern quint8 IgnorarClick;
// Set when a next visit was fixed: the agenda opens on that date and books it by hand.
extern quint8 ProximaVisitaAsignada;
// The charge: decimals of its amounts and commissions (2, or 3 with the three-decimal switch),
// and whether the concept search left a concept to add.
extern int NumeroDecimales;
extern quint8 ConceptoElegido;
// Put in front of the numbers of new store documents and budgets; nothing sets it, so it is empty.
extern QString PrefijoDocumento;

// 1 when the examination search is opened from the examination-type editor: the search then
// places that editor's table on the type chosen.
extern quint8 BusquedaDesdeConfiguracion;
// The booking for another doctor: the patient in hand and the shown date, kept while the
// agenda closes for the other login and restored when it opens again.
extern QString CitaOtroDoctorPaciente;
extern int CitaOtroDoctorDia;
extern int CitaOtroDoctorMes;
extern int CitaOtroDoctorAnio;

// The consultation in hand, passed from the daily consultation to its section windows: its date
// "dd/mm/yyyy" and whether it may be changed (closed by another user: read only; closed by its
// author: changes are copied to the history).
extern QString FechaConsultaActiva;
extern quint8 ConsultaSoloLectura;
extern quint8 ConsultaCerradaPropia;
// The snapshot of a consultation chosen in the history of modifications, passed on to its
// viewers: its date "dd/mm/yyyy" and its snapshot number (ConsultaP.AUTO).
extern QString FechaConsultaP;
extern int AutoConsultaP;
// Raised by the reports of a consultation when a report is added or deleted, and when the person
// types in a report of a consultation he closed himself: the daily consultation then copies the
// reports into the history of modifications. The daily consultation clears it before it opens
// the reports.
extern quint8 InformesModificados;
// Raised by the diagnosis and treatment lists when the person changes the diagnoses (or the
// treatments) of a consultation he closed himself: the daily consultation then copies them into
// the history of modifications. The daily consultation clears them before it opens the lists.
extern quint8 DiagnosticosModificados;
extern quint8 TratamientosModificados;
// Raised by the current history's editor when the person changes the history of a consultation
// he closed himself: the daily consultation then copies it into the history of modifications.
extern quint8 HistoriaModificada;
// The reason dialogs of a new consultation, shared by the daily consultation and the agenda:
// what the caller asks (mode), what the person gave (date, reason) and whether it was cancelled.
extern quint8 ModoNuevaConsulta;
extern QString FechaNuevaConsulta;
extern QString MotivoNuevaConsulta;
extern quint8 NuevaConsultaCancelada;
// The hand-off from the agenda to the daily consultation: set by a double click on an
// appointment, read when the daily consultation opens (its patient and that it came from the agenda).
extern QString PacienteCita;
extern quint8 ConsultaDesdeAgenda;

} // namespace velmora
