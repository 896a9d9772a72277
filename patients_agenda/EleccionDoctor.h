#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velmora {

class TDatos;

// Whose agenda the appointment book shows: the user's own, or the doctor a user who may see
// other doctors' agendas (Doctores.CITAS_CONSULTA) picks, with the own-patients filter of the
// patient list that goes with him. Plain routines over the shared tables.

// The doctor chosen with "Doctor" and his PACIENTES_PROPIOS, kept for the own-patients filter
// of the patient list (they outlive the agenda window).
extern QString DoctorFiltroPacientes;
extern quint8 FiltroPacientesPropios;

// The doctor whose agenda is shown: the one picked last (AuxAgendaDoctor.DOCTOR) when `usuario`
// may see other doctors' agendas and has picked one, else `usuario`.
QString doctorAgenda(TDatos& datos, const QString& usuario);

// The choice of a doctor. `elegir` runs the chooser over every doctor (Doctores unfiltered),
// which leaves the picked one as Doctores' current row; Doctores gets the user's filter back
// however it ends. Nobody picked: the doctor shown so far stays. The calendar options become the
// doctor's, and with the own-patients switch on the patient list keeps his patients only when
// he has that right. nullopt, and nothing done, when the user may not choose.
std::optional<QString> elegirDoctorAgenda(TDatos& datos, const QString& usuario,
                                          const std::function<void()>& elegir);
// The user's own calendar options, for a next visit booked for him; his name as Doctores
// holds it.
QString agendaPropia(TDatos& datos, const QString& usuario);
// The doctor whose agenda shows when the agenda first appears to a user who may see other
// doctors' agendas: during a next-visit hand-off (ProximaVisitaAsignada) his own (agendaPropia),
// else the one he picks (elegirDoctorAgenda). nullopt, and nothing done, when he may not choose.
std::optional<QString> doctorAlAbrir(TDatos& datos, const QString& usuario,
                                     const std::function<void()>& elegir);

// Puts the own-patients filter of the doctor chosen last on Pacientes (his patients and those
// marked for everybody), or takes it off when he has no such right; only with the own-patients
// switch on.
void aplicarFiltroPacientesPropios(TDatos& datos);
// Takes the own-patients filter off Pacientes when the agenda closes.
void quitarFiltroPacientesPropios(TDatos& datos);

} // namespace velmora
