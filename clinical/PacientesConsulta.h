#pragma once

#include <QString>

namespace velmora {

class TDatos;

// The own-patients filter of the daily consultation's patient lists. A user who sees only his own
// patients has Pacientes and the waiting room AuxPacientes filtered to them; in the own-patients
// edition any other user sees every patient. It remembers whether it filtered the waiting room, so
// that taking the filter off clears only what it put on.
class FiltroPacientesConsulta
{
public:
    void aplicar(TDatos& datos, const QString& usuario);
    void quitar(TDatos& datos);
    bool puesto() const { return m_puesto; }

private:
    bool m_puesto = false;
};

} // namespace velmora
