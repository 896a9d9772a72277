/*
 * Prepares the patient tables behind the daily consultation's three lists and answers what each
 * list offers. The filter object, the index and the cursor of Pacientes are shared state: opening
 * and rereading put the filter and INDICE_APELLIDOS on, closing takes both off, so the caller must
 * pass the same filter object throughout. The captions and options are computed from the list
 * number alone and touch no table.
 */
#include "clinical/PacientesConsulta.h"

#include "clinical/RegistrosConsulta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QList>

namespace velmora {

// Only the first branch sets m_puesto, since only there is AuxPacientes filtered too. The second
// branch clears Pacientes and leaves AuxPacientes alone.
void FiltroPacientesConsulta::aplicar(TDatos& datos, const QString& usuario)
{
    if (conFiltroPacientesPropios()) {
        const QString filtro = filtroPacientesPropios(usuario);
        for (db::Table* t : {datos.Pacientes, datos.AuxPacientes}) {
            // The filter is off while its text changes, so the old condition is not in force when
            // the new one is set.
            t->setFiltered(false);
            t->setFilter(filtro);
            t->setFiltered(true);
        }
        m_puesto = true;
    } else if (activo(PacientesPropios)) {
        datos.Pacientes->setFiltered(false);
        datos.Pacientes->setFilter({});
    }
}

void FiltroPacientesConsulta::quitar(TDatos& datos)
{
    // Stays empty when no filter was put on outside the PacientesPropios edition; the loop then
    // leaves filters set elsewhere untouched.
    QList<db::Table*> tablas;
    if (m_puesto)
        tablas = {datos.Pacientes, datos.AuxPacientes};
    else if (activo(PacientesPropios))
        tablas = {datos.Pacientes};
    for (db::Table* t : tablas) {
        t->setFiltered(false);
        t->setFilter({});
    }
    m_puesto = false;
}

QString cajaListaPacientes(int lista)
{
    switch (lista) {
    case ListaSalaEspera:
        return QStringLiteral(" Pacientes citados hoy en sala de espera ");
    case ListaCitadosHoy:
        return QStringLiteral(" Pacientes citados hoy ");
    // Takes ListaTodos and also any number outside the enum.
    default:
        return QStringLiteral(" Pacientes ");
    }
}

QList<OpcionPacientes> opcionesPacientes(int lista, bool busquedas)
{
    using enum OpcionPacientes;
    QList<OpcionPacientes> opciones;
    switch (lista) {
    case ListaSalaEspera:
        opciones = {CitadosHoy, TodosPacientes, Antecedentes};
        break;
    case ListaCitadosHoy:
        opciones = {SalaEspera, TodosPacientes, Antecedentes};
        break;
    default:
        opciones = {SalaEspera, CitadosHoy, Antecedentes};
        break;
    }
    if (busquedas)
        opciones << ConsultasSimilares << CitasConsulta;
    return opciones;
}

QString textoOpcionPacientes(OpcionPacientes opcion)
{
    switch (opcion) {
    case OpcionPacientes::SalaEspera:
        return QStringLiteral("Sala de espera");
    case OpcionPacientes::CitadosHoy:
        return QStringLiteral("Citados hoy");
    case OpcionPacientes::TodosPacientes:
        return QStringLiteral("Todos los pacientes");
    case OpcionPacientes::Antecedentes:
        return QStringLiteral("Antecedentes");
    case OpcionPacientes::ConsultasSimilares:
        return QStringLiteral("Buscar consultas Similares");
    case OpcionPacientes::CitasConsulta:
        return QStringLiteral("Citas Consulta");
    }
    // Reached only by a value outside the enum, which gets an empty text.
    return {};
}

QStringList textosOpcionesPacientes(int lista, bool busquedas)
{
    QStringList textos;
    // Built from opcionesPacientes, so text number n always belongs to the option that
    // opcionPacientes returns for line n.
    for (OpcionPacientes opcion : opcionesPacientes(lista, busquedas))
        textos << textoOpcionPacientes(opcion);
    return textos;
}

std::optional<OpcionPacientes> opcionPacientes(int lista, bool busquedas, int linea)
{
    const QList<OpcionPacientes> opciones = opcionesPacientes(lista, busquedas);
    if (linea < 0 || linea >= opciones.size())
        return std::nullopt;
    return opciones.at(linea);
}

QString pacienteInicialConsulta(TDatos& datos, FiltroPacientesConsulta& filtro, const QString& usuario,
                                const std::optional<QString>& entregado)
{
    db::Table& pacientes = *datos.Pacientes;
    // Filter and index come before First, so the first row is the first by surname among the
    // patients this user may see.
    filtro.aplicar(datos, usuario);
    pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    pacientes.First();
    // Checked only after the file is ready, so the preparation happens in both cases. The cursor
    // stays on the first row, not on the patient handed over.
    if (entregado)
        return *entregado;
    return pacientes.IsEmpty() ? QString() : datos.PacientesCODIGO_PACIENTE->AsString();
}

void releerPacientesConsulta(TDatos& datos, FiltroPacientesConsulta& filtro, const QString& usuario)
{
    db::Table& pacientes = *datos.Pacientes;
    if (!pacientes.Active())
        pacientes.Open();
    if (pacientes.State() == db::DataSetState::Browse)
        pacientes.Refresh();
    filtro.aplicar(datos, usuario);
    pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
}

void cerrarPacientesConsulta(TDatos& datos, FiltroPacientesConsulta& filtro)
{
    // The index is dropped only on an open table, whereas the filter is taken off in either case.
    if (datos.Pacientes->Active())
        datos.Pacientes->setIndexName({});
    filtro.quitar(datos);
    // FiltroPacientesConsulta does not track this table, and llenarCitadosHoy puts back the filter
    // it finds, so one left here would survive the next refill.
    if (datos.AuxPacientes2->Active()) {
        datos.AuxPacientes2->setFiltered(false);
        datos.AuxPacientes2->setFilter({});
    }
}

std::optional<QString> primeroSalaEspera(TDatos& datos)
{
    db::Table& cola = *datos.AuxPacientes;
    cola.First();
    if (cola.IsEmpty())
        return std::nullopt;
    return datos.AuxPacientesCODIGO_PACIENTE->AsString();
}

std::optional<QString> primeroCitadosHoy(TDatos& datos, const QString& usuario, const QDate& hoy)
{
    // Rebuilds the list and opens Pacientes if needed, which is why the index is set after it.
    const int citados = llenarCitadosHoy(datos, usuario, hoy);
    // Set before the early return, so the surname order holds even when nobody is booked.
    datos.Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    if (citados == 0)
        return std::nullopt;
    datos.AuxPacientes2->First();
    return datos.AuxPacientes2CODIGO_PACIENTE->AsString();
}

bool conAntecedentes(TDatos& datos, const QString& codigo)
{
    // A null result becomes empty text, so it answers false just like a field holding only spaces
    // or line breaks.
    const QVariant antecedentes =
        datos.Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {codigo}, QStringLiteral("ANTECEDENTES"));
    return !antecedentes.toString().trimmed().isEmpty();
}

void situarPaciente(TDatos& datos, const QString& codigo)
{
    // The result of Locate is not passed on: the caller is not told when the code is not found.
    if (!codigo.isEmpty() && !datos.Pacientes->IsEmpty())
        datos.Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {codigo});
}

void situarPacienteSalaEspera(TDatos& datos, const QString& codigo)
{
    datos.Pacientes->setIndexName({});
    situarPaciente(datos, codigo);
    // Runs even when situarPaciente had nothing to look for, so the order is the same on every
    // normal return.
    datos.Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
}

} // namespace velmora
