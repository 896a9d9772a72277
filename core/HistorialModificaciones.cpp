#include "core/HistorialModificaciones.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

#include <QSqlQuery>

#include <QTime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The claims of the history routines are the data module's own.
const QString kReclamo = QStringLiteral("Datos");

// A change that waits for another workstation's snapshot waits at most this long: such a hold
// lasts one short transaction.
constexpr int kEsperaNumero = kEsperaContador;

// The fields of a patient snapshot, as PacientesP stores them.
const char* const kCamposPaciente[] = {"CODIGO_PACIENTE",
                                       "NOMBRE",
                                       "APELLIDOS",
                                       "DIRECCION",
                                       "TELEFONO",
                                       "POBLACION",
                                       "SEXO",
                                       "EDAD",
                                       "CODIGO_POSTAL",
                                       "AGENDA",
                                       "ANTECEDENTES",
                                       "PROVINCIA",
                                       "COMPANIA",
                                       "PROFESION",
                                       "FECHA_NACIMIENTO",
                                       "FECHA_ALTA",
                                       "NUM_HIST_CLINICA",
                                       "NIF",
                                       "CC",
                                       "FILTRO_CENTRO"};

// The patient fields whose change leaves a snapshot. CODIGO_PACIENTE and CC have rules of their
// own; a change of CC reaches the history through the FILTRO_CENTRO it sets.
const char* const kCamposVigilados[] = {
    "NOMBRE",    "APELLIDOS",        "DIRECCION",  "TELEFONO",         "POBLACION", "SEXO",
    "EDAD",      "CODIGO_POSTAL",    "AGENDA",     "ANTECEDENTES",     "PROVINCIA", "COMPANIA",
    "PROFESION", "FECHA_NACIMIENTO", "FECHA_ALTA", "NUM_HIST_CLINICA", "NIF",       "FILTRO_CENTRO"};

// Date, time and user of a snapshot.
struct Sello
{
    QDate fecha;
    QTime hora;
    QString usuario;
};

// The user a snapshot is stamped with: USUARIO of the user's AuxAgendaConsulta row (the
// logged-in user's name while that row is missing), as the consultations compare it.
QString usuarioHistorial(TDatos& d)
{
    db::Table& aux = *d.AuxAgendaConsulta;
    if (aux.Active() && !aux.IsEmpty() && aux.State() != db::DataSetState::Insert) {
        const QString usuario = d.AuxAgendaConsultaUSUARIO->AsString();
        if (!usuario.isEmpty())
            return usuario;
    }
    return UsuarioActual;
}

Sello selloAhora(TDatos& d)
{
    return {QDate::currentDate(), QTime::currentTime(), usuarioHistorial(d)};
}

void ponerCampo(db::Table& tabla, const char* campo, const QVariant& valor)
{
    tabla.FieldByName(QString::fromLatin1(campo))->setValue(valor);
}

void sellar(db::Table& historia, qint64 numero, const Sello& sello)
{
    ponerCampo(historia, "AUTO", numero);
    ponerCampo(historia, "FECHA_MOD", sello.fecha);
    ponerCampo(historia, "HORA_MOD", sello.hora);
    ponerCampo(historia, "USUARIO_MOD", sello.usuario);
}

// Whether a stored row of `tabla` has these values in these fields: one statement the table's
// key serves.
bool filaGuardada(db::Table& tabla, const std::vector<std::pair<const char*, QVariant>>& clave)
{
    db::Database& base = tabla.database();
    QVariantList valores;
    QStringList condiciones;
    for (const auto& [campo, valor] : clave) {
        const QString nombre = QString::fromLatin1(campo);
        condiciones << base.indexedEquals(nombre, tabla.FieldByName(nombre)->DataType(), valor, valores);
    }
    return !base.scalar(
                    QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                        .arg(base.identifier(tabla.TableName()), condiciones.join(QStringLiteral(" AND "))),
                    valores)
                .isNull();
}

// The counter row, before the transaction that takes a number from it.
void situarContadores(db::Table& contadores)
{
    if (contadores.IsEmpty())
        throw db::EDatabaseError(QStringLiteral("Falta la fila de los contadores del historial."),
                                 contadores.TableName());
    contadores.First();
}

// The next number of `campo`, inside the snapshot's transaction (a rollback gives it back).
// Numbers `usado` finds in the history already (the counter was set back) are passed over: a
// history row is never written twice.
qint64 numeroLibre(db::Table& contadores, const QString& campo, const std::function<bool(qint64)>& usado)
{
    qint64 numero = 0;
    do
        numero = tomarNumero(contadores, campo, kEsperaNumero);
    while (usado(numero));
    return numero;
}

// The consultation a snapshot is of, by its key.
struct ClaveConsulta
{
    QVariant paciente;
    QVariant fecha;
};

ClaveConsulta consultaEnMano(TDatos& d)
{
    return {d.ConsultaCODIGO_PACIENTE->Value(), d.ConsultaFECHA->Value()};
}

// The stored rows of `tabla` with these values in these fields, their fields `campos` typed as
// the table declares them, in key order. Read through SQL rather than the shared cursors: a
// snapshot is often taken while a window stands on those cursors, or inside the post of one of
// them, and it sees what the transaction it belongs to has written.
std::vector<QVariantList> filasGuardadas(db::Database& base, const QString& tabla,
                                         std::initializer_list<const char*> campos,
                                         const std::vector<std::pair<const char*, QVariant>>& clave)
{
    const db::TableDef* def = base.definition(tabla);
    if (!def)
        throw db::EDatabaseError(QStringLiteral("Tabla desconocida: %1").arg(tabla), tabla);
    const auto tipo = [def](const QString& campo) {
        for (const db::FieldDef& f : def->fields)
            if (f.name.compare(campo, Qt::CaseInsensitive) == 0)
                return f.type;
        throw db::EDatabaseError(QStringLiteral("Campo desconocido: %1").arg(campo), def->name, campo);
    };
    QStringList columnas;
    std::vector<db::FieldType> tipos;
    for (const char* campo : campos) {
        const QString nombre = QString::fromLatin1(campo);
        columnas << base.identifier(nombre);
        tipos.push_back(tipo(nombre));
    }
    QVariantList valores;
    QStringList condiciones;
    for (const auto& [campo, valor] : clave) {
        const QString nombre = QString::fromLatin1(campo);
        condiciones << base.indexedEquals(nombre, tipo(nombre), valor, valores);
    }
    QStringList orden;
    for (const QString& campo : def->primaryKey)
        orden << base.identifier(campo);
    std::vector<QVariantList> filas;
    QSqlQuery consulta = base.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
            .arg(columnas.join(QLatin1Char(',')), base.identifier(tabla),
                 condiciones.join(QStringLiteral(" AND ")),
                 orden.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orden.join(QLatin1Char(','))),
        valores, tabla);
    while (consulta.next()) {
        QVariantList fila;
        for (size_t i = 0; i < tipos.size(); ++i)
            fila << base.fromSql(tipos[i], consulta.value(int(i)));
        filas.push_back(std::move(fila));
    }
    consulta.finish();
    return filas;
}

// Appends one history row: `campos` from `fila`, then the snapshot's number and stamp.
void anadirCopia(db::Table& historia, std::initializer_list<const char*> campos, const QVariantList& fila,
                 qint64 numero, const Sello& sello)
{
    historia.Append();
    int i = 0;
    for (const char* campo : campos)
        ponerCampo(historia, campo, fila.at(i++));
    sellar(historia, numero, sello);
    historia.Post();
}

const std::initializer_list<const char*> kCamposConsulta = {
    "CODIGO_PACIENTE",    "FECHA",    "DIAGNOSTICO", "HISTORIA_ACTUAL",   "NUMERO_AUDIOMETRIA",
    "NUMERO_EXPLORACION", "CONSULTA", "USUARIO",     "NUMERO_TRATAMIENTO"};
constexpr int kGrupoConsulta = 8; // NUMERO_TRATAMIENTO in kCamposConsulta
const std::initializer_list<const char*> kCamposDiagnostico = {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO",
                                                               "DIAGNOSTICO"};
const std::initializer_list<const char*> kCamposTratamiento = {
    "NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "TRATAMIENTO", "NOMBRE_TRATAMIENTO", "MEMO_TRATAMIENTO"};
const std::initializer_list<const char*> kCamposInforme = {"CODIGO_PACIENTE", "CONSULTA", "NUMERO_INFORME",
                                                           "NOMBRE_INFORME",  "CARGADO",  "MEMO_INFORME"};

// What a consultation snapshot holds besides the consultation itself.
enum Partes { SoloConsulta = 0, ConDiagnosticos = 1, ConTratamientos = 2, ConInformes = 4 };

// One snapshot of the consultation `clave` as stored (inside the caller's transaction, what it has
// written so far): the consultation and the parts asked for, under one number, in one transaction.
void copiarConsulta(TDatos& d, const ClaveConsulta& clave, int partes)
{
    if (!activo(HistorialModificaciones))
        return;
    db::Database& base = *d.Database1;
    const Sello sello = selloAhora(d);
    ReclamoTabla contadores(*d.ContadoresP, kReclamo);
    ReclamoTabla consultas(*d.ConsultaP, kReclamo);
    std::optional<ReclamoTabla> diagnosticosP;
    std::optional<ReclamoTabla> tratamientosP;
    std::optional<ReclamoTabla> informesP;
    if (partes & (ConDiagnosticos | ConTratamientos))
        diagnosticosP.emplace(*d.DiagnosticosPacientesP, kReclamo);
    if (partes & ConTratamientos)
        tratamientosP.emplace(*d.TratamientosPacientesP, kReclamo);
    if (partes & ConInformes)
        informesP.emplace(*d.InformesPacientesP, kReclamo);

    situarContadores(*contadores);
    db::TransactionGuard transaccion(
        base, {&*contadores, &*consultas, diagnosticosP ? &**diagnosticosP : nullptr,
               tratamientosP ? &**tratamientosP : nullptr, informesP ? &**informesP : nullptr});
    const std::vector<QVariantList> consulta =
        filasGuardadas(base, QStringLiteral("Consulta"), kCamposConsulta,
                       {{"CODIGO_PACIENTE", clave.paciente}, {"FECHA", clave.fecha}});
    if (consulta.empty())
        return; // nothing stored to copy
    const QVariant grupo = consulta.front().at(kGrupoConsulta);
    // A consultation without a line group has no lines: an empty group is no group.
    const bool conGrupo = !grupo.toString().trimmed().isEmpty();
    const QVariant claveConsulta = claveInforme(clave.fecha.toDate());
    std::vector<QVariantList> diagnosticos, tratamientos, informes;
    if (diagnosticosP && conGrupo)
        diagnosticos = filasGuardadas(base, QStringLiteral("DiagnosticosPacientes"), kCamposDiagnostico,
                                      {{"NUMERO_TRATAMIENTO", grupo}});
    if (tratamientosP && conGrupo)
        tratamientos = filasGuardadas(base, QStringLiteral("TratamientosPacientes"), kCamposTratamiento,
                                      {{"NUMERO_TRATAMIENTO", grupo}});
    if (informesP)
        informes = filasGuardadas(base, QStringLiteral("InformesPacientes"), kCamposInforme,
                                  {{"CODIGO_PACIENTE", clave.paciente}, {"CONSULTA", claveConsulta}});

    const qint64 numero = numeroLibre(*contadores, QStringLiteral("CONSULTAS_P"), [&](qint64 n) {
        return filaGuardada(*consultas,
                            {{"CODIGO_PACIENTE", clave.paciente}, {"FECHA", clave.fecha}, {"AUTO", n}}) ||
               (diagnosticosP && conGrupo &&
                filaGuardada(**diagnosticosP, {{"NUMERO_TRATAMIENTO", grupo}, {"AUTO", n}})) ||
               (tratamientosP && conGrupo &&
                filaGuardada(**tratamientosP, {{"NUMERO_TRATAMIENTO", grupo}, {"AUTO", n}})) ||
               (informesP && filaGuardada(**informesP, {{"CODIGO_PACIENTE", clave.paciente},
                                                        {"CONSULTA", claveConsulta},
                                                        {"AUTO", n}}));
    });

    anadirCopia(*consultas, kCamposConsulta, consulta.front(), numero, sello);
    for (const QVariantList& fila : diagnosticos)
        anadirCopia(**diagnosticosP, kCamposDiagnostico, fila, numero, sello);
    for (const QVariantList& fila : tratamientos)
        anadirCopia(**tratamientosP, kCamposTratamiento, fila, numero, sello);
    for (const QVariantList& fila : informes)
        anadirCopia(**informesP, kCamposInforme, fila, numero, sello);
    transaccion.commit();
}

// One patient snapshot: the record as it stood at a change, and when and by whom.
struct CapturaPaciente
{
    QVariantList valores; // kCamposPaciente, in order
    Sello sello;
};

CapturaPaciente capturarPaciente(TDatos& d)
{
    CapturaPaciente captura;
    for (const char* campo : kCamposPaciente)
        captura.valores << d.Pacientes->FieldByName(QString::fromLatin1(campo))->Value();
    captura.sello = selloAhora(d);
    return captura;
}

// Writes the snapshots in order, numbered now, in one transaction.
void escribirPacientes(TDatos& d, const std::vector<CapturaPaciente>& capturas)
{
    if (capturas.empty())
        return;
    ReclamoTabla contadores(*d.ContadoresP, kReclamo);
    ReclamoTabla historia(*d.PacientesP, kReclamo);
    situarContadores(*contadores);
    db::TransactionGuard transaccion(*d.Database1, {&*contadores, &*historia});
    for (const CapturaPaciente& captura : capturas) {
        const QVariant codigo = captura.valores.at(0);
        const qint64 numero = numeroLibre(*contadores, QStringLiteral("PACIENTES_P"), [&](qint64 n) {
            return filaGuardada(*historia, {{"CODIGO_PACIENTE", codigo}, {"AUTO", n}});
        });
        historia->Append();
        for (size_t i = 0; i < std::size(kCamposPaciente); ++i)
            ponerCampo(*historia, kCamposPaciente[i], captura.valores.at(int(i)));
        sellar(*historia, numero, captura.sello);
        historia->Post();
    }
    transaccion.commit();
}

// A rule added to an event after the one it had: each event is one slot (a field's change event
// fires on every assignment). Installing the rules again replaces this rule, never doubles it.
template <typename... Args> struct ReglaEncadenada
{
    std::function<void(Args...)> previa;
    std::function<void(Args...)> regla;
    void operator()(Args... argumentos) const
    {
        if (previa)
            previa(argumentos...);
        regla(argumentos...);
    }
};

template <typename... Args>
void encadenar(std::function<void(Args...)>& evento, std::type_identity_t<std::function<void(Args...)>> regla)
{
    std::function<void(Args...)> previa = evento;
    if (const auto* nuestra = previa.template target<ReglaEncadenada<Args...>>())
        previa = nuestra->previa;
    evento = ReglaEncadenada<Args...>{std::move(previa), std::move(regla)};
}

void encadenar(db::Field& campo, std::function<void(db::Field&)> regla)
{
    encadenar(campo.OnChange, std::move(regla));
}

// Whether the current consultation has reports: most line changes are to consultations without
// them, and one look through the key settles it.
bool consultaConInformes(TDatos& d)
{
    if (!d.Consulta->Active() || d.Consulta->IsEmpty())
        return false;
    return filaGuardada(*d.InformesPacientes, {{"CODIGO_PACIENTE", d.ConsultaCODIGO_PACIENTE->Value()},
                                               {"CONSULTA", claveInforme(d.ConsultaFECHA->AsDate())}});
}

// Snapshots taken while a row is being edited, written with the row when it is stored and dropped
// when the edit is cancelled or the row deleted: the history only ever holds what was stored, and
// what was stored always has its history.
template <typename Captura> class CopiasPendientes
{
public:
    using Escribir = std::function<void(const std::vector<Captura>&)>;

    // `escribir` writes the snapshots inside the row's own transaction.
    static std::shared_ptr<CopiasPendientes> instalar(db::Table& tabla, Escribir escribir)
    {
        auto pendientes = std::make_shared<CopiasPendientes>();
        encadenar(tabla.OnRowWritten,
                  [pendientes, escribir = std::move(escribir)](db::Table&, db::RowWrite escrita) {
                      if (escrita != db::RowWrite::Deleted && !pendientes->m_capturas.empty())
                          escribir(pendientes->m_capturas);
                  });
        const auto olvidar = [pendientes](db::Table&) { pendientes->m_capturas.clear(); };
        encadenar(tabla.AfterPost, olvidar);
        encadenar(tabla.AfterCancel, olvidar);
        encadenar(tabla.AfterDelete, olvidar);
        return pendientes;
    }
    void anadir(Captura captura) { m_capturas.push_back(std::move(captura)); }

private:
    std::vector<Captura> m_capturas;
};

// A change made by the author of a consultation he closed leaves a snapshot, written with the
// change. `modificada` is the section's flag that the person changed something; a copy written
// clears it once the change is stored.
void copiarConCambio(db::Table& tabla, quint8& modificada, const std::function<bool(db::RowWrite)>& copiar)
{
    auto copiada = std::make_shared<bool>(false);
    encadenar(tabla.OnRowWritten, [copiada, copiar](db::Table&, db::RowWrite escrita) {
        *copiada = activo(HistorialModificaciones) && ConsultaCerradaPropia && copiar(escrita);
    });
    const auto despues = [copiada, &modificada](db::Table&) {
        if (*copiada)
            modificada = 0;
        *copiada = false;
    };
    encadenar(tabla.AfterPost, despues);
    encadenar(tabla.AfterDelete, despues);
}

} // namespace

QString claveInforme(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("ddMMyy"));
}

void CopiarConsultaP(TDatos& datos)
{
    copiarConsulta(datos, consultaEnMano(datos), SoloConsulta);
}

void CopiarDiagnosticosPacientesP(TDatos& datos)
{
    copiarConsulta(datos, consultaEnMano(datos), ConDiagnosticos);
}

void CopiarTratamientosPacientesP(TDatos& datos)
{
    copiarConsulta(datos, consultaEnMano(datos), ConDiagnosticos | ConTratamientos);
}

void CopiarInformesPacientesP(TDatos& datos)
{
    copiarConsulta(datos, consultaEnMano(datos), ConInformes);
}

void CopiarPacientesP(TDatos& datos)
{
    if (!activo(HistorialModificaciones))
        return;
    escribirPacientes(datos, {capturarPaciente(datos)});
}

void instalarHistorialModificaciones(TDatos& d)
{
    // A patient's changes: each change of a watched field snapshots the record as it stands.
    const auto pacientes = CopiasPendientes<CapturaPaciente>::instalar(
        *d.Pacientes, [&d](const std::vector<CapturaPaciente>& capturas) { escribirPacientes(d, capturas); });
    for (const char* nombre : kCamposVigilados) {
        encadenar(*d.Pacientes->FieldByName(QString::fromLatin1(nombre)), [&d, pacientes](db::Field&) {
            if (!activo(HistorialModificaciones) || SinCopiaPaciente == 1)
                return;
            // The record being edited records its last editor.
            d.PacientesUSUARIO->setAsString(usuarioHistorial(d));
            pacientes->anadir(capturarPaciente(d));
        });
    }

    // A change of a diagnosis or treatment line snapshots the reports of the current consultation,
    // once per change, when it has any.
    const auto lineas = [&d](db::Table& tabla, std::initializer_list<const char*> campos) {
        const auto informes = CopiasPendientes<ClaveConsulta>::instalar(
            tabla, [&d](const std::vector<ClaveConsulta>& consultas) {
                for (const ClaveConsulta& consulta : consultas)
                    copiarConsulta(d, consulta, ConInformes);
            });
        for (const char* nombre : campos)
            encadenar(*tabla.FieldByName(QString::fromLatin1(nombre)), [&d, informes](db::Field&) {
                if (activo(HistorialModificaciones) && consultaConInformes(d))
                    informes->anadir(consultaEnMano(d));
            });
    };
    lineas(*d.DiagnosticosPacientes, {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "DIAGNOSTICO"});
    lineas(*d.TratamientosPacientes, {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "TRATAMIENTO",
                                      "NOMBRE_TRATAMIENTO", "MEMO_TRATAMIENTO"});

    // The current history of a consultation its author closed, stored with its snapshot.
    copiarConCambio(*d.Consulta, HistoriaModificada, [&d](db::RowWrite escrita) {
        if (escrita != db::RowWrite::Updated || !HistoriaModificada)
            return false;
        copiarConsulta(d, consultaEnMano(d), SoloConsulta);
        return true;
    });
    // A report of that consultation added, changed or deleted, stored with the snapshot of the
    // consultation's reports as they are after it.
    copiarConCambio(*d.InformesPacientes, InformesModificados, [&d](db::RowWrite escrita) {
        if (escrita == db::RowWrite::Updated && !InformesModificados)
            return false;
        const ClaveConsulta consulta = consultaEnMano(d);
        if (d.InformesPacientesCODIGO_PACIENTE->Value() != consulta.paciente ||
            d.InformesPacientesCONSULTA->AsString() != claveInforme(consulta.fecha.toDate()))
            return false; // a report of another consultation than the one in hand
        copiarConsulta(d, consulta, ConInformes);
        return true;
    });
}

} // namespace velmora
