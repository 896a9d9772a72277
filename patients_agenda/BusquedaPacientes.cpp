/*
 * Turns a search option and a typed text into either an index look-up on Pacientes or a LIKE query
 * on CPacientes. destinoDe is the single table of options, and both the public helpers and
 * buscarPacientes decide from it, so they cannot disagree about the route. A look-up moves the
 * current patient at once, while a query only leaves its rows open for the caller. The option last
 * used is held in memory, and the values passed between windows go through the one-row table
 * Busquedas.
 */
#include "patients_agenda/BusquedaPacientes.h"

#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/PacienteActual.h"
#include "core/TableDefinitions.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

namespace velmora {

namespace {

// Where an option looks: the column of a query option (compared in upper case or as typed),
// or the index and its field of a key option.
struct Destino
{
    const char* campo;
    // Only null marks a query option; any other value sends the search through the key look-up.
    const char* indice; // key options; nullptr for a query option
    bool mayusculas;
};

Destino destinoDe(OpcionBusqueda opcion)
{
    switch (opcion) {
    case OpcionBusqueda::Apellidos:
        return {"APELLIDOS", nullptr, true};
    case OpcionBusqueda::Direccion:
        return {"DIRECCION", nullptr, true};
    case OpcionBusqueda::Poblacion:
        return {"POBLACION", nullptr, true};
    case OpcionBusqueda::Mail:
        return {"E_MAIL", nullptr, true};
    case OpcionBusqueda::Historia:
        return {"NUM_HIST_CLINICA", nullptr, false};
    case OpcionBusqueda::Compania:
        return {"NUMERO_MUTUA", nullptr, false};
    case OpcionBusqueda::Telefono:
        return {"TELEFONO", "INDICE_TELEFONO", false};
    case OpcionBusqueda::Movil:
        return {"MOVIL", "INDICE_MOVIL", false};
    case OpcionBusqueda::NIF:
        return {"NIF", "INDICE_NIF", false};
    case OpcionBusqueda::Codigo:
        return {"CODIGO_PACIENTE", "", false};
    }
    // Reached only by a value outside the enumeration, which is treated as a surname search.
    return {"APELLIDOS", nullptr, true};
}

// Empty until an option is first remembered; it lasts as long as the process.
std::optional<OpcionBusqueda> g_opcionRecordada;

// Puts Pacientes back on its primary key however the look-up ends.
class VueltaAClavePrimaria
{
public:
    explicit VueltaAClavePrimaria(db::Table& tabla) : m_tabla(tabla) {}
    ~VueltaAClavePrimaria()
    {
        // The guard keeps an error inside the destructor: one escaping while another exception
        // unwinds would end the program.
        ui::guard([this] { m_tabla.setIndexName(QString()); });
    }
    VueltaAClavePrimaria(const VueltaAClavePrimaria&) = delete;
    VueltaAClavePrimaria& operator=(const VueltaAClavePrimaria&) = delete;

private:
    db::Table& m_tabla;
};

// Opens a closed table for the length of a call.
class AbiertaMientras
{
public:
    // Whether the table was closed is noted before opening it, so a table the caller already had
    // open is left open.
    explicit AbiertaMientras(db::Table& tabla) : m_tabla(tabla), m_cerrada(!tabla.Active())
    {
        if (m_cerrada)
            m_tabla.Open();
    }
    ~AbiertaMientras()
    {
        if (m_cerrada)
            ui::guard([this] { m_tabla.Close(); });
    }
    AbiertaMientras(const AbiertaMientras&) = delete;
    AbiertaMientras& operator=(const AbiertaMientras&) = delete;

private:
    db::Table& m_tabla;
    bool m_cerrada;
};

ResultadoBusqueda buscarPorClave(TDatos& datos, const Destino& destino, const QString& texto)
{
    ResultadoBusqueda resultado;
    resultado.porClave = true;
    db::Table& pacientes = *datos.Pacientes;
    // An empty key matches no patient, and a text longer than the field matches none either.
    const db::Field* campo = pacientes.FieldByName(QLatin1String(destino.campo));
    // A Size of 0 or less sets no length limit here. The test comes before the index is touched,
    // so a rejected text leaves Pacientes where it was.
    if (texto.isEmpty() || (campo->Size() > 0 && texto.size() > campo->Size()))
        return resultado;
    // Built before the index changes, so the primary key comes back when FindKey misses or throws
    // as well as after a match.
    VueltaAClavePrimaria vuelta(pacientes);
    pacientes.setIndexName(QLatin1String(destino.indice));
    if (!pacientes.FindKey({texto}))
        return resultado;
    // The code is read while the cursor is on the match, and the index is restored only after this
    // call, when the function returns.
    ponerPacienteActual(datos, datos.PacientesCODIGO_PACIENTE->AsString());
    resultado.filas = 1;
    return resultado;
}

ResultadoBusqueda buscarConConsulta(TConsultas& consultas, OpcionBusqueda opcion, const QString& texto)
{
    const ConsultaBusqueda consulta = consultaBusqueda(opcion, texto);
    db::Query& pacientes = *consultas.CPacientes;
    // The query is closed before its text is replaced, since the result of an earlier search may
    // still be open.
    pacientes.Close();
    pacientes.setSQL(consulta.sql);
    pacientes.ParamByName(QStringLiteral("PATRON"))->setAsString(consulta.patron);
    pacientes.Open();
    ResultadoBusqueda resultado;
    resultado.filas = pacientes.RecordCount();
    return resultado;
}

} // namespace

bool busquedaPorClave(OpcionBusqueda opcion)
{
    return destinoDe(opcion).indice != nullptr;
}

QString indiceBusqueda(OpcionBusqueda opcion)
{
    const Destino destino = destinoDe(opcion);
    return destino.indice ? QLatin1String(destino.indice) : QString();
}

ConsultaBusqueda consultaBusqueda(OpcionBusqueda opcion, const QString& texto)
{
    const Destino destino = destinoDe(opcion);
    const QString campo = QLatin1String(destino.campo);
    const QString buscado = db::searchedText(texto, fieldSize(QStringLiteral("Pacientes"), campo));
    // The backslash is the pattern's escape character on both engines: one typed is doubled so
    // that it stands for itself.
    QString patron = QLatin1Char('%') + QString(buscado).replace(QLatin1Char('\\'), QLatin1String("\\\\")) +
                     QLatin1Char('%');
    QString columna = campo;
    // Pattern and column must change case together, or the comparison would miss rows. A surname
    // typed as "lopez" becomes "%LOPEZ%" and is compared with UPPER(APELLIDOS); a history number
    // keeps its case on both sides.
    if (destino.mayusculas) {
        patron = db::spanishUpper(patron);
        columna = QStringLiteral("UPPER(%1)").arg(campo);
    }
    ConsultaBusqueda consulta;
    // The statement itself carries a single backslash after ESCAPE, the doubled one being C++
    // notation. Only the column name, taken from the fixed table of options, is inserted into the
    // text.
    consulta.sql = QStringLiteral("SELECT * FROM Pacientes \nWHERE %1 LIKE :PATRON ESCAPE '\\'").arg(columna);
    consulta.patron = patron;
    return consulta;
}

ResultadoBusqueda buscarPacientes(TDatos& datos, TConsultas& consultas, OpcionBusqueda opcion,
                                  const QString& texto)
{
    // Trimmed once for both routes, so a text of blanks only counts as empty in either of them.
    const QString recortado = texto.trimmed();
    const Destino destino = destinoDe(opcion);
    if (destino.indice)
        return buscarPorClave(datos, destino, recortado);
    return buscarConConsulta(consultas, opcion, recortado);
}

OpcionBusqueda opcionBusquedaRecordada()
{
    return g_opcionRecordada.value_or(OpcionBusqueda::Apellidos);
}

void recordarOpcionBusqueda(OpcionBusqueda opcion)
{
    g_opcionRecordada = opcion;
}

QVariant busquedaGuardada(TDatos& datos, const QString& campo)
{
    db::Table& busquedas = *datos.Busquedas;
    AbiertaMientras abierta(busquedas);
    db::Field* field = busquedas.FieldByName(campo);
    busquedas.First();
    if (busquedas.IsEmpty())
        return {};
    // The value is copied into the result before the helper's destructor closes the table, so it
    // stays valid afterwards.
    return field->Value();
}

void guardarBusqueda(TDatos& datos, const QString& campo, const QVariant& valor)
{
    db::Table& busquedas = *datos.Busquedas;
    AbiertaMientras abierta(busquedas);
    db::Field* field = busquedas.FieldByName(campo);
    busquedas.First();
    // Appending only when there is no row keeps the table at one row; otherwise that row is edited
    // and its other fields stay.
    if (busquedas.IsEmpty())
        busquedas.Append();
    else
        busquedas.Edit();
    try {
        field->setValue(valor);
        busquedas.Post();
    } catch (...) {
        // The pending edit is dropped before the helper may close the table, and the caller still
        // receives the original error.
        busquedas.Cancel();
        throw;
    }
}

} // namespace velmora
