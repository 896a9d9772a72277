#include "core/HistorialModificaciones.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

#include <QTime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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

// Copies the fields `campos` of the current row of `origen` into the row being written.
void copiarCampos(db::Table& destino, db::Table& origen, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos)
        ponerCampo(destino, campo, origen.FieldByName(QString::fromLatin1(campo))->Value());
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

// A shared line table read on one consultation's group of lines, with its conditions put back
// afterwards.
class LineasConsulta
{
public:
    LineasConsulta(db::Table& tabla, const QVariant& grupo) : m_reclamo(tabla, kReclamo), m_estado(tabla)
    {
        if (tabla.Filtered())
            tabla.setFiltered(false);
        if (!tabla.IndexName().isEmpty())
            tabla.setIndexName(QString());
        tabla.SetRange({grupo}, {grupo});
    }
    db::Table& tabla() const { return *m_reclamo; }

private:
    ReclamoTabla m_reclamo;
    db::CursorState m_estado;
};

// What a consultation snapshot holds besides the consultation itself.
enum Partes { SoloConsulta = 0, ConDiagnosticos = 1, ConTratamientos = 2, ConInformes = 4 };

void copiarConsulta(TDatos& d, int partes)
{
    if (!activo(HistorialModificaciones))
        return;
    const QVariant paciente = d.ConsultaCODIGO_PACIENTE->Value();
    const QVariant fecha = d.ConsultaFECHA->Value();
    const QVariant grupo = d.ConsultaNUMERO_TRATAMIENTO->Value();
    const Sello sello = selloAhora(d);
    // A consultation without a line group has no lines: an empty group is no group.
    const bool conGrupo = !grupo.toString().trimmed().isEmpty();

    ReclamoTabla contadores(*d.ContadoresP, kReclamo);
    ReclamoTabla consultas(*d.ConsultaP, kReclamo);
    std::optional<LineasConsulta> diagnosticos;
    std::optional<ReclamoTabla> diagnosticosP;
    std::optional<LineasConsulta> tratamientos;
    std::optional<ReclamoTabla> tratamientosP;
    std::optional<ReclamoTabla> informesP;
    if ((partes & (ConDiagnosticos | ConTratamientos)) && conGrupo) {
        diagnosticos.emplace(*d.DiagnosticosPacientes, grupo);
        diagnosticosP.emplace(*d.DiagnosticosPacientesP, kReclamo);
    }
    if ((partes & ConTratamientos) && conGrupo) {
        tratamientos.emplace(*d.TratamientosPacientes, grupo);
        tratamientosP.emplace(*d.TratamientosPacientesP, kReclamo);
    }
    if (partes & ConInformes)
        informesP.emplace(*d.InformesPacientesP, kReclamo);
    db::Table& informes = *d.InformesPacientes;
    const QVariant claveConsulta = claveInforme(fecha.toDate());

    situarContadores(*contadores);
    db::TransactionGuard transaccion(
        *d.Database1, {&*contadores, &*consultas, diagnosticosP ? &**diagnosticosP : nullptr,
                       tratamientosP ? &**tratamientosP : nullptr, informesP ? &**informesP : nullptr});
    const qint64 numero = numeroLibre(*contadores, QStringLiteral("CONSULTAS_P"), [&](qint64 n) {
        return filaGuardada(*consultas, {{"CODIGO_PACIENTE", paciente}, {"FECHA", fecha}, {"AUTO", n}}) ||
               (diagnosticosP &&
                filaGuardada(**diagnosticosP, {{"NUMERO_TRATAMIENTO", grupo}, {"AUTO", n}})) ||
               (tratamientosP &&
                filaGuardada(**tratamientosP, {{"NUMERO_TRATAMIENTO", grupo}, {"AUTO", n}})) ||
               (informesP &&
                filaGuardada(**informesP,
                             {{"CODIGO_PACIENTE", paciente}, {"CONSULTA", claveConsulta}, {"AUTO", n}}));
    });

    consultas->Append();
    ponerCampo(*consultas, "CODIGO_PACIENTE", paciente);
    ponerCampo(*consultas, "FECHA", fecha);
    copiarCampos(*consultas, *d.Consulta,
                 {"DIAGNOSTICO", "HISTORIA_ACTUAL", "NUMERO_AUDIOMETRIA", "NUMERO_EXPLORACION",
                  "NUMERO_TRATAMIENTO", "CONSULTA", "USUARIO"});
    sellar(*consultas, numero, sello);
    consultas->Post();

    if (diagnosticos) {
        db::Table& lineas = diagnosticos->tabla();
        db::Table& historia = **diagnosticosP;
        for (lineas.First(); !lineas.IsEmpty() && !lineas.Eof(); lineas.Next()) {
            historia.Append();
            copiarCampos(historia, lineas, {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "DIAGNOSTICO"});
            sellar(historia, numero, sello);
            historia.Post();
        }
    }
    if (tratamientos) {
        db::Table& lineas = tratamientos->tabla();
        db::Table& historia = **tratamientosP;
        for (lineas.First(); !lineas.IsEmpty() && !lineas.Eof(); lineas.Next()) {
            historia.Append();
            copiarCampos(historia, lineas,
                         {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "TRATAMIENTO", "NOMBRE_TRATAMIENTO",
                          "MEMO_TRATAMIENTO"});
            sellar(historia, numero, sello);
            historia.Post();
        }
    }
    if (informesP) {
        // The caller's range on the reports: from its first row to its end, where it is left.
        db::Table& historia = **informesP;
        if (!informes.Active())
            throw db::EDatabaseError(QStringLiteral("La tabla de informes no está abierta."),
                                     informes.TableName());
        for (informes.First(); !informes.IsEmpty() && !informes.Eof(); informes.Next()) {
            historia.Append();
            copiarCampos(historia, informes,
                         {"CODIGO_PACIENTE", "CONSULTA", "NUMERO_INFORME", "NOMBRE_INFORME", "CARGADO",
                          "MEMO_INFORME"});
            sellar(historia, numero, sello);
            historia.Post();
        }
    }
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

// A rule added to a field's change event after the one it had: the event is one slot, fired by
// every assignment. Installing the rules again replaces this rule, never doubles it.
struct CambioConHistorial
{
    std::function<void(db::Field&)> previa;
    std::function<void(db::Field&)> regla;
    void operator()(db::Field& campo) const
    {
        if (previa)
            previa(campo);
        regla(campo);
    }
};

void encadenar(db::Field& campo, std::function<void(db::Field&)> regla)
{
    std::function<void(db::Field&)> previa = campo.OnChange;
    if (const auto* nuestra = previa.target<CambioConHistorial>())
        previa = nuestra->previa;
    campo.OnChange = CambioConHistorial{std::move(previa), std::move(regla)};
}

// The same for a table's event.
struct EventoConHistorial
{
    std::function<void(db::Table&)> previo;
    std::function<void(db::Table&)> regla;
    void operator()(db::Table& tabla) const
    {
        if (previo)
            previo(tabla);
        regla(tabla);
    }
};

void encadenar(std::function<void(db::Table&)>& evento, std::function<void(db::Table&)> regla)
{
    std::function<void(db::Table&)> previo = evento;
    if (const auto* nuestro = previo.target<EventoConHistorial>())
        previo = nuestro->previo;
    evento = EventoConHistorial{std::move(previo), std::move(regla)};
}

// The reports of the current consultation, snapshotted when it has any.
void copiarInformesDeConsulta(TDatos& d)
{
    if (!activo(HistorialModificaciones) || !d.Consulta->Active() || d.Consulta->IsEmpty())
        return;
    const QVariant paciente = d.ConsultaCODIGO_PACIENTE->Value();
    const QString clave = claveInforme(d.ConsultaFECHA->AsDate());
    // Most changes are to consultations without reports: one look through the key settles it
    // before any table is claimed.
    if (!filaGuardada(*d.InformesPacientes, {{"CODIGO_PACIENTE", paciente}, {"CONSULTA", clave}}))
        return;
    ReclamoTabla informes(*d.InformesPacientes, kReclamo);
    const db::CursorState estado(*informes);
    if (informes->Filtered())
        informes->setFiltered(false);
    if (!informes->IndexName().isEmpty())
        informes->setIndexName(QString());
    informes->SetRange({paciente, clave}, {paciente, clave});
    if (informes->IsEmpty())
        return;
    copiarConsulta(d, ConInformes);
}

} // namespace

QString claveInforme(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("ddMMyy"));
}

void CopiarConsultaP(TDatos& datos)
{
    copiarConsulta(datos, SoloConsulta);
}

void CopiarDiagnosticosPacientesP(TDatos& datos)
{
    copiarConsulta(datos, ConDiagnosticos);
}

void CopiarTratamientosPacientesP(TDatos& datos)
{
    copiarConsulta(datos, ConDiagnosticos | ConTratamientos);
}

void CopiarInformesPacientesP(TDatos& datos)
{
    copiarConsulta(datos, ConInformes);
}

void CopiarPacientesP(TDatos& datos)
{
    if (!activo(HistorialModificaciones))
        return;
    escribirPacientes(datos, {capturarPaciente(datos)});
}

void instalarHistorialModificaciones(TDatos& d)
{
    // The snapshots of the edit in progress of Pacientes, written once it is stored.
    auto pendientes = std::make_shared<std::vector<CapturaPaciente>>();
    for (const char* nombre : kCamposVigilados) {
        encadenar(*d.Pacientes->FieldByName(QString::fromLatin1(nombre)), [&d, pendientes](db::Field&) {
            if (!activo(HistorialModificaciones) || SinCopiaPaciente == 1)
                return;
            // The record being edited records its last editor.
            d.PacientesUSUARIO->setAsString(usuarioHistorial(d));
            pendientes->push_back(capturarPaciente(d));
        });
    }
    encadenar(d.Pacientes->AfterPost, [&d, pendientes](db::Table&) {
        std::vector<CapturaPaciente> capturas;
        capturas.swap(*pendientes);
        escribirPacientes(d, capturas);
    });
    // A cancelled edit (also a duplicate code the data module refused) was never stored.
    encadenar(d.Pacientes->AfterCancel, [pendientes](db::Table&) { pendientes->clear(); });

    const auto informes = [&d](db::Field&) { copiarInformesDeConsulta(d); };
    for (const char* nombre : {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "DIAGNOSTICO"})
        encadenar(*d.DiagnosticosPacientes->FieldByName(QString::fromLatin1(nombre)), informes);
    for (const char* nombre : {"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "TRATAMIENTO",
                               "NOMBRE_TRATAMIENTO", "MEMO_TRATAMIENTO"})
        encadenar(*d.TratamientosPacientes->FieldByName(QString::fromLatin1(nombre)), informes);
}

} // namespace velmora
