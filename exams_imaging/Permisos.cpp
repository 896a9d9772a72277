/*
 * Finds or creates the database rows behind the permit examinations: one questionnaire row or
 * permit record per patient and date. Both paths look the key up first, insert when it is missing,
 * and treat a key violation as a sign that another workstation was quicker, whose row is then
 * used. A new permit also takes a registration number from the shared counter row, under a lock
 * and in the same transaction. The variant written into a permit is passed in by the caller, who
 * can derive it from the three process-wide values through varianteActual.
 */
#include "exams_imaging/Permisos.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/ReglasDatos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

#include <utility>
#include <vector>

namespace velmora {

// With these starting values varianteActual answers Normal for both kinds of permit.
int PermisoConductoresNormal = 1;
int PermisoArmasInterrumpido = 0;
int PermisoArmasSeguridad = 0;

namespace {

const QString kNormal = QStringLiteral("NORMAL");
const QString kSi = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");

// The findings a new questionnaire row starts with; every other finding starts empty and every
// questionnaire starts "APTO".
std::vector<const char*> hallazgosNormales(Cuestionario cuestionario)
{
    // The names are columns of the table that tablaCuestionario returns for the same
    // questionnaire, so the two switches have to stay in step.
    switch (cuestionario) {
    case Cuestionario::MedicinaInternaC:
        return {"SENTIDO",        "MOTILIDAD",       "CARDIO_CIRCULATORIO",   "FRECUENCIA",       "RITMO",
                "A_RESPIRATORIO", "ENF_METABOLICAS", "SIS_NERVIOSO_MUSCULAR", "TOXICODEPENDENCIA"};
    case Cuestionario::MedicinaInternaA:
        return {"RINE",    "WEBER",        "SEGMENTARIAS", "VESTIBULARES", "DEDO_NARIZ", "EPILEPSIA",
                "TEMBLOR", "HIPERTENSION", "TOXICO_A",     "MIEMBRO_D",    "MIEMBRO_I",  "SECUELA"};
    default:
        return {};
    }
}

// The ophthalmology tests a new row starts ticked (normal, preserved, positive).
std::vector<const char*> pruebasMarcadas(Cuestionario cuestionario)
{
    if (cuestionario == Cuestionario::OftalmologicoC || cuestionario == Cuestionario::OftalmologicoA)
        return {"SENTIDO_LUMINOSO", "EXTRINSECA", "INTRINSECA", "ESTEREOPSIS"};
    return {};
}

// The verdict boxes of a new permit record, all unticked.
std::vector<const char*> casillasPermiso(TipoPermiso tipo)
{
    if (tipo == TipoPermiso::Conductores)
        return {"T1", "T2", "T3", "T4", "N1"};
    return {"A1", "A2", "A3", "A4", "I1", "I2", "S1", "S2", "S3", "S4"};
}

QString campoContador(TipoPermiso tipo)
{
    // The same column name serves both the counter row and the permit record that receives the
    // number.
    return tipo == TipoPermiso::Conductores ? QStringLiteral("NUMERO_REGISTRO_CONDUCTOR")
                                            : QStringLiteral("NUMERO_REGISTRO_ARMAS");
}

bool esClaveDuplicada(const db::EDBEngineError& error)
{
    return error.code() == db::EDBEngineError::Code::KeyViolation;
}

void ponerTexto(db::Table& tabla, const QString& campo, const QString& valor)
{
    tabla.FieldByName(campo)->setAsString(valor);
}

// The variant marks of an open permit record (in edit or insert).
void marcarVariante(db::Table& permisos, TipoPermiso tipo, VariantePermiso variante)
{
    const QString interrumpido = QStringLiteral("INTERRUMPIDO");
    if (tipo == TipoPermiso::Conductores) {
        ponerTexto(permisos, interrumpido, variante == VariantePermiso::Interrumpido ? kSi : kNo);
        return;
    }
    const QString seguridad = QStringLiteral("SEGURIDAD");
    // A Normal opening does not touch SEGURIDAD: a new record keeps the "NO" written at creation,
    // and an existing one keeps the value it had.
    if (variante == VariantePermiso::Seguridad)
        ponerTexto(permisos, seguridad, kSi);
    if (variante == VariantePermiso::Interrumpido) {
        ponerTexto(permisos, interrumpido, kSi);
        ponerTexto(permisos, seguridad, kNo);
    } else {
        ponerTexto(permisos, interrumpido, kNo);
    }
}

// Creates the consultation's permit record with its registration number in one transaction.
// False (nothing stored, no number taken) when another workstation stored the record first.
bool crearPermiso(TDatos& datos, TipoPermiso tipo, const ConsultaPermiso& consulta, VariantePermiso variante,
                  const QVariant& clasePermiso)
{
    db::Table& permisos = tablaPermiso(datos, tipo);
    db::Table& contadores = *datos.Contadores;
    if (contadores.IsEmpty())
        throw db::EDatabaseError(QStringLiteral("Falta la fila de los contadores."), contadores.TableName());
    // The lock below names the counter row by its id, so the cursor must stand on a row first.
    if (contadores.currentRowId() == 0)
        contadores.First();
    try {
        db::TransactionGuard transaccion(*datos.Database1, {&permisos, &contadores});
        // Another workstation taking a number holds the counter row for one short transaction:
        // wait for it rather than fail.
        db::RecordLockGuard contador(*datos.Database1, contadores.TableName(), contadores.currentRowId(),
                                     db::RecordLockGuard::kEspera);
        // The record is looked up again under the lock, because another workstation may have
        // stored it while this one waited. Leaving here comes before tomarNumero and without a
        // commit, so the counter stays as it was.
        if (permisos.FindKey({consulta.paciente, consulta.fecha}))
            return false;
        const qint64 numero = tomarNumero(contadores, campoContador(tipo));
        permisos.Append();
        ponerTexto(permisos, QStringLiteral("CODIGO_PACIENTE"), consulta.paciente);
        permisos.FieldByName(QStringLiteral("FECHA_PERMISO"))->setAsDate(consulta.fecha);
        // Only driving records carry a class of permit. Firearms records get SEGURIDAD "NO" here,
        // before marcarVariante, which may raise it to "SI".
        if (tipo == TipoPermiso::Conductores)
            permisos.FieldByName(QStringLiteral("TIPO_PERMISO"))->setValue(clasePermiso);
        else
            ponerTexto(permisos, QStringLiteral("SEGURIDAD"), kNo);
        for (const char* casilla : casillasPermiso(tipo))
            permisos.FieldByName(QString::fromLatin1(casilla))->setAsBoolean(false);
        permisos.FieldByName(campoContador(tipo))->setAsInteger(numero);
        permisos.FieldByName(QStringLiteral("SUFIJO_REGISTRO"))
            ->setValue(contadores.FieldByName(QStringLiteral("SUFIJO_REGISTRO"))->Value());
        // The variant is marked before Post, so the record is never stored without its marks.
        marcarVariante(permisos, tipo, variante);
        permisos.Post();
        transaccion.commit();
    } catch (const db::EDBEngineError& error) {
        // Only a duplicate key means that the record now exists; other engine errors go on to the
        // caller. After the false, abrirPermiso searches for the record again.
        if (!esClaveDuplicada(error))
            throw;
        return false; // the transaction gave the number back
    }
    contadores.Refresh();
    return true;
}

} // namespace

db::Table& tablaCuestionario(TDatos& datos, Cuestionario cuestionario)
{
    switch (cuestionario) {
    case Cuestionario::MedicinaInternaC:
        return *datos.Test1;
    case Cuestionario::OftalmologicoC:
        return *datos.Test2;
    case Cuestionario::PsicologicoC:
        return *datos.Test3;
    case Cuestionario::MedicinaInternaA:
        return *datos.Test4;
    case Cuestionario::OftalmologicoA:
        return *datos.Test5;
    case Cuestionario::PsicologicoA:
        break;
    }
    // The last questionnaire leaves the switch and arrives here, so the function returns a table
    // on every path.
    return *datos.Test6;
}

ConsultaPermiso consultaEnCurso(TDatos& datos)
{
    db::Table& consulta = *datos.Consulta;
    // The default-built result has an empty patient and a null date, so its valida() is false and
    // the functions that take it do nothing.
    if (!consulta.Active() || consulta.IsEmpty())
        return {};
    return {datos.ConsultaCODIGO_PACIENTE->AsString(), datos.ConsultaFECHA->AsDate()};
}

bool situarCuestionario(TDatos& datos, Cuestionario cuestionario, const ConsultaPermiso& consulta,
                        const QString& usuario)
{
    db::Table& tabla = tablaCuestionario(datos, cuestionario);
    // With no index name set, FindKey searches by the primary key, patient and then date; an index
    // left by a window would give the two values another meaning.
    tabla.setIndexName({});
    // False covers two cases: the row was already there and the table stands on it, or the
    // consultation is invalid and the table was not moved.
    if (!consulta.valida() || tabla.FindKey({consulta.paciente, consulta.fecha}))
        return false;
    tabla.Append();
    try {
        ponerTexto(tabla, QStringLiteral("CODIGO_PACIENTE"), consulta.paciente);
        tabla.FieldByName(QStringLiteral("FECHA"))->setAsDate(consulta.fecha);
        for (const char* campo : hallazgosNormales(cuestionario))
            ponerTexto(tabla, QString::fromLatin1(campo), kNormal);
        for (const char* campo : pruebasMarcadas(cuestionario))
            tabla.FieldByName(QString::fromLatin1(campo))->setAsBoolean(true);
        ponerTexto(tabla, QStringLiteral("CALIFICACION"), QStringLiteral("APTO"));
        ponerTexto(tabla, QStringLiteral("DOCTOR"), usuario);
        tabla.Post();
    } catch (const db::EDBEngineError& error) {
        // A failed Post can leave the table in insert state, so the pending row is dropped before
        // the search for the other workstation's row.
        if (editando(tabla))
            tabla.Cancel();
        // Another doctor opened the same questionnaire at the same moment: his row is the one.
        if (!esClaveDuplicada(error) || !tabla.FindKey({consulta.paciente, consulta.fecha}))
            throw;
        return false;
    } catch (...) {
        if (editando(tabla))
            tabla.Cancel();
        throw;
    }
    return true;
}

QString lineaTitulo(TDatos& datos, const QDate& fecha)
{
    return datos.PacientesNOMBRE->AsString() + QLatin1Char(' ') + datos.PacientesAPELLIDOS->AsString() +
           QStringLiteral(". ") + fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

// Driving is Normal only for the value 1; any other value gives Interrumpido. For firearms the
// interrupted mark is tested first, so with both firearms values at 1 the answer is Interrumpido,
// not Seguridad.
VariantePermiso varianteActual(TipoPermiso tipo)
{
    if (tipo == TipoPermiso::Conductores)
        return PermisoConductoresNormal == 1 ? VariantePermiso::Normal : VariantePermiso::Interrumpido;
    if (PermisoArmasInterrumpido == 1)
        return VariantePermiso::Interrumpido;
    return PermisoArmasSeguridad == 1 ? VariantePermiso::Seguridad : VariantePermiso::Normal;
}

db::Table& tablaPermiso(TDatos& datos, TipoPermiso tipo)
{
    return tipo == TipoPermiso::Conductores ? *datos.Permisos : *datos.Permisos2;
}

bool abrirPermiso(TDatos& datos, TipoPermiso tipo, const ConsultaPermiso& consulta, VariantePermiso variante,
                  const QVariant& clasePermiso)
{
    if (!consulta.valida())
        return false;
    db::Table& permisos = tablaPermiso(datos, tipo);
    permisos.setIndexName({});
    // Creation is tried only when the search fails. A false from crearPermiso means that another
    // workstation's record exists, so control falls through to the second search, which must then
    // find it.
    if (!permisos.FindKey({consulta.paciente, consulta.fecha}) &&
        crearPermiso(datos, tipo, consulta, variante, clasePermiso))
        return true;
    if (!permisos.FindKey({consulta.paciente, consulta.fecha}))
        throw db::EDatabaseError(QStringLiteral("No se encuentra el permiso de la consulta."),
                                 permisos.TableName());
    // An existing record is marked again at each opening, so it follows the variant of the latest
    // one. Its class of permit, verdict boxes and number are left alone; clasePermiso matters only
    // at creation.
    permisos.Edit();
    marcarVariante(permisos, tipo, variante);
    permisos.Post();
    return false;
}

// The number goes through an integer, which drops leading zeros, and the suffix is trimmed: "0042"
// with " /A " gives "42/A". A stored 0 counts as a number and prints as "0" plus the suffix.
QString numeroRegistro(const QVariant& numero, const QString& sufijo)
{
    if (numero.isNull() || numero.toString().trimmed().isEmpty())
        return {};
    return QString::number(numero.toLongLong()) + sufijo.trimmed();
}

// The comparison is exact: "m" or "M " is refused, so the caller has to trim and capitalise
// beforehand.
bool grupoArmasValido(const QString& grupo)
{
    return grupo.isEmpty() || grupo == QLatin1String("M") || grupo == QLatin1String("L");
}

} // namespace velmora
