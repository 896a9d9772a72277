/*
 * Creates, extends, cancels, deletes and reads back the bookable hours of a doctor's agenda. Hour
 * texts become minutes since midnight, are stepped by the interval into a list of hours and are
 * stored as "hh:nn" slot rows. Slots live in ConfiguracionAgenda and cancelled hours in
 * ConfiguracionAgenda2; cancelling moves an hour with its code from the first to the second, and
 * reinserting moves it back. SistemaAgenda holds the settings a month was generated with. The
 * writes run in transactions, and a bad hour text throws before anything is stored.
 */
#include "patients_agenda/GeneracionHuecos.h"

#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace velmora {

namespace {

// What the routines need to build their SQL. The four names have already been through
// identifier(), so they go into statements as they are and must not be quoted again. The database
// is held by reference, so a Tablas is meant to live only as long as one call.
struct Tablas
{
    db::Database& db;
    QString huecos;   // ConfiguracionAgenda
    QString anuladas; // ConfiguracionAgenda2
    QString sistema;  // SistemaAgenda
    QString citas;    // AgendaConsulta
    db::TableDef defSistema;
};

Tablas tablas(TDatos& datos)
{
    db::Database& db = datos.ConfiguracionAgenda->database();
    return {db,
            db.identifier(datos.ConfiguracionAgenda->TableName()),
            db.identifier(datos.ConfiguracionAgenda2->TableName()),
            db.identifier(datos.SistemaAgenda->TableName()),
            db.identifier(datos.AgendaConsulta->TableName()),
            datos.SistemaAgenda->definition()};
}

QString col(const db::Database& db, const char* nombre)
{
    return db.identifier(QLatin1String(nombre));
}

// Runs `cuerpo` in a transaction of its own: committed when it ends, rolled back when it throws.
template <class Cuerpo> void enTransaccion(db::Database& db, Cuerpo&& cuerpo)
{
    // Leaving by an exception skips the commit. A plain return inside the body still reaches it,
    // which the month loop of generarHorario relies on for a month it skips.
    db::TransactionGuard transaccion(db);
    cuerpo();
    transaccion.commit();
}

// Writes one doctor's slots for the given days of a month and the given hours (minutes) of each
// day in one statement: the rows are made by the engine from two short lists of literals (the
// days and the hours, both our own numbers and "hh:nn" texts) joined together, so only the
// doctor is bound and no value passes row by row through the driver. A row whose key is already
// stored is skipped, so a repeated run never duplicates a slot. Rows go in day then hour order.
// Returns the rows written.
qint64 escribirHuecos(db::Database& db, const QString& tabla, const QString& doctor, int mes, int anio,
                      const QList<int>& dias, const QList<int>& horas)
{
    // An empty VALUES list is not valid SQL, so a month with every weekday cancelled, or a day
    // without hours, stops here with 0 rows.
    if (dias.isEmpty() || horas.isEmpty())
        return 0;
    QStringList listaDias;
    for (int dia : dias)
        listaDias << QStringLiteral("(%1)").arg(dia);
    // Each hour carries its position in the list, so the rows can be sorted in the order the
    // caller gave. The hours 540 and 560 become (0,'09:00'),(1,'09:20').
    QStringList listaHoras;
    for (int i = 0; i < horas.size(); ++i)
        listaHoras << QStringLiteral("(%1,'%2')").arg(i).arg(textoHora(horas.at(i)));
    // The WHERE clause keeps SQLite from reading ON CONFLICT as the join's ON.
    const QString sql =
        QStringLiteral(
            "INSERT INTO %1 (%2,%3,%4,%5,%6) "
            "SELECT %7, %8, d.column1, h.column2, ? FROM (VALUES %9) AS d CROSS JOIN (VALUES %10) AS h "
            "WHERE 1 = 1 ORDER BY d.column1, h.column1 ON CONFLICT DO NOTHING")
            .arg(tabla, col(db, "MES"), col(db, "ANIO"), col(db, "DIA"), col(db, "HORA"), col(db, "DOCTOR"))
            .arg(mes)
            .arg(anio)
            .arg(listaDias.join(QLatin1Char(',')), listaHoras.join(QLatin1Char(',')));
    QSqlQuery consulta(db.connection());
    if (!consulta.prepare(sql))
        db.throwError(consulta.lastError(), tabla);
    consulta.bindValue(0, doctor);
    if (!consulta.exec())
        db.throwError(consulta.lastError(), tabla);
    // The driver reports -1 when it cannot tell the number of rows; that counts as 0. Rows skipped
    // by the conflict clause are not included.
    const qint64 escritas = std::max(0, consulta.numRowsAffected());
    consulta.finish();
    // The statement ran directly on the connection, so the database object is told about the
    // change here.
    db.noteLocalChange();
    return escritas;
}

// The values must be bound in the order month, year, doctor.
QString condicionMes(const db::Database& db)
{
    return QStringLiteral("%1 = ? AND %2 = ? AND %3 = ?")
        .arg(col(db, "MES"), col(db, "ANIO"), col(db, "DOCTOR"));
}

// The values must be bound in the order month, year, day, doctor; condicionHora adds the hour as a
// fifth.
QString condicionDia(const db::Database& db)
{
    return QStringLiteral("%1 = ? AND %2 = ? AND %3 = ? AND %4 = ?")
        .arg(col(db, "MES"), col(db, "ANIO"), col(db, "DIA"), col(db, "DOCTOR"));
}

// The query selects the constant 1, so a null result can only mean that no row matched, never that
// a matching row holds a null.
bool hayFilas(db::Database& db, const QString& tabla, const QString& condicion, const QVariantList& valores)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tabla, condicion), valores)
                .isNull();
}

// Stores the settings used for the month, which parametrosGuardados reads back later. It runs in
// the same transaction as the slots, so a failure leaves neither.
void anadirFilaSistema(const Tablas& t, const QString& doctor, int mes, int anio, const ParametrosMes& p)
{
    static const char* const kAnular[7] = {"ANULAR_LUNES",  "ANULAR_MARTES",  "ANULAR_MIERCOLES",
                                           "ANULAR_JUEVES", "ANULAR_VIERNES", "ANULAR_SABADO",
                                           "ANULAR_DOMINGO"};
    QStringList columnas;
    QVariantList valores;
    // Adds a column and its value together, which keeps the two lists aligned for the INSERT. The
    // value is converted to the type the table definition gives the field, so the name must exist
    // in that definition.
    auto poner = [&](const char* campo, const QVariant& valor) {
        const db::FieldDef* f = t.defSistema.field(QLatin1String(campo));
        columnas << col(t.db, campo);
        valores << t.db.toSql(f->type, db::coerceValue(f->type, valor));
    };
    poner("DOCTOR", doctor);
    poner("MES", mes);
    poner("ANIO", anio);
    for (int i = 0; i < 7; ++i)
        poner(kAnular[i], p.anular[size_t(i)]);
    // Empty texts are stored as blanks, as a field left empty is.
    auto texto = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    poner("HINICIO1", texto(p.hInicio1));
    poner("HINICIO2", texto(p.hInicio2));
    poner("HFINAL1", texto(p.hFinal1));
    poner("HFINAL2", texto(p.hFinal2));
    // The interval goes in coded form, with 60 written as 1; intervaloDeGuardado undoes it on
    // reading.
    poner("INTERVALO", intervaloGuardado(p.intervalo));
    t.db.execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(t.sistema, columnas.join(QLatin1Char(',')),
                            QStringList(int(columnas.size()), QStringLiteral("?")).join(QLatin1Char(','))),
                   valores, t.sistema);
}

// Start and end of the morning (hi1, hf1) and of the afternoon (hi2, hf2), in minutes since
// midnight.
struct Turnos
{
    int hi1, hf1, hi2, hf2;
};

// Throws on the first text that is not a time. Callers run it before opening their transaction, so
// a bad text leaves the tables as they were.
Turnos leerTurnos(const ParametrosMes& p)
{
    return {horaObligatoria(p.hInicio1), horaObligatoria(p.hFinal1), horaObligatoria(p.hInicio2),
            horaObligatoria(p.hFinal2)};
}

} // namespace

bool EsBisiesto(int anio)
{
    // 2024 and 2000 are leap years; 1900 is not, since it divides by 100 but not by 400.
    return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
}

int DiasDelMes(int mes, int anio)
{
    switch (mes) {
    case 2:
        return EsBisiesto(anio) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    // Also the answer for a number outside 1 to 12; callers must pass a real month.
    default:
        return 31;
    }
}

// The index counts from 1, so 1 gives the first colour and 12 the last; 0, 13 and anything else
// outside that range give black.
QColor ObtenerColor(int indice)
{
    static const QColor kColores[12] = {{128, 0, 0},   {0, 128, 0},     {128, 128, 0}, {128, 0, 128},
                                        {0, 128, 128}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
                                        {255, 255, 0}, {255, 0, 255},   {0, 0, 255},   {0, 255, 255}};
    if (indice < 1 || indice > 12)
        return QColor(0, 0, 0);
    return kColores[indice - 1];
}

int intervaloGuardado(int minutos)
{
    return minutos == 60 ? 1 : minutos;
}

// Reverses intervaloGuardado: 1 becomes 60 and a known interval stays as it is. The last entry of
// kIntervalos is left out of the search, and whatever is not found gives 0, which generarHorario,
// reconfigurarDia and ampliarHorario treat as no interval.
int intervaloDeGuardado(int guardado)
{
    if (guardado == 1)
        return 60;
    return std::find(kIntervalos.begin(), kIntervalos.end() - 1, guardado) != kIntervalos.end() - 1 ? guardado
                                                                                                    : 0;
}

// Accepts one or two digits on each side of a single colon, with blanks around either part. "9:5"
// gives 9 × 60 + 5 = 545, while "24:00", "0930", ":30" and "09:00:00" give nullopt.
std::optional<int> leerHora(const QString& texto)
{
    const QString limpio = texto.trimmed();
    const int dosPuntos = limpio.indexOf(QLatin1Char(':'));
    // Below 1 covers both a missing colon (-1) and one with no hour in front of it; the second
    // test rejects a second colon.
    if (dosPuntos < 1 || dosPuntos != limpio.lastIndexOf(QLatin1Char(':')))
        return std::nullopt;
    const QString h = limpio.left(dosPuntos).trimmed();
    const QString m = limpio.mid(dosPuntos + 1).trimmed();
    auto numero = [](const QString& s) -> std::optional<int> {
        if (s.isEmpty() || s.size() > 2)
            return std::nullopt;
        for (QChar c : s)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
        return s.toInt();
    };
    const auto horas = numero(h);
    const auto minutos = numero(m);
    if (!horas || !minutos || *horas > 23 || *minutos > 59)
        return std::nullopt;
    return *horas * 60 + *minutos;
}

int horaObligatoria(const QString& texto)
{
    const auto minutos = leerHora(texto);
    if (!minutos)
        throw db::EConvertError(QStringLiteral("'%1' is not a valid time").arg(texto));
    return *minutos;
}

// 545 gives "09:05". The leading zeros make the text order of the hours the same as their time
// order, which the sorted day lists depend on. Nothing wraps at midnight: 1500 would give "25:00",
// so the caller has to keep to 0 to 1439.
QString textoHora(int minutos)
{
    return QStringLiteral("%1:%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Returns nullopt when the order is right, otherwise the text to show. Either shift may start and
// end at the same minute, but the afternoon must begin strictly after the morning ends. With 09:00
// to 14:00 and 13:00 to 20:00 only the test of hi2 against hf1 holds, so the result is "13:00".
std::optional<QString> comprobarOrden(const ParametrosMes& p)
{
    const Turnos t = leerTurnos(p);
    if (t.hi1 <= t.hf1 && t.hf1 < t.hi2 && t.hi2 <= t.hf2)
        return std::nullopt;
    // Each test that holds replaces the text of an earlier one: the last failing test names it.
    QString texto;
    if (t.hf1 < t.hi1)
        texto = p.hFinal1;
    if (t.hi2 < t.hf1)
        texto = p.hInicio2;
    if (t.hi2 < t.hi1)
        texto = p.hInicio2;
    if (t.hf2 < t.hi2)
        texto = p.hFinal2;
    if (t.hf2 < t.hf1)
        texto = p.hFinal2;
    if (t.hf2 < t.hi1)
        texto = p.hFinal2;
    // The touching shifts come last because none of the strict comparisons between hf1 and hi2
    // sees them; the text then shows both hours.
    if (t.hi2 == t.hf1)
        texto = QStringLiteral(" Final mañana ") + p.hFinal1 + QStringLiteral("=") +
                QStringLiteral(" Inicio tarde ") + p.hInicio2;
    return texto;
}

// The end hour is included when the steps land on it: 09:00 to 10:00 by 20 gives 540, 560, 580 and
// 600, while by 25 it stops at 590.
QList<int> horasDelDia(int hi1, int hf1, int hi2, int hf2, int intervalo, bool generacion)
{
    QList<int> horas;
    if (intervalo <= 0)
        return horas;
    auto turno = [&](int desde, int hasta) {
        // In a month's generation an equal start and end means that the shift is not worked. For a
        // single day the same values give exactly one hour.
        if (generacion && desde == hasta)
            return;
        for (int t = desde; t <= hasta; t += intervalo)
            horas << t;
    };
    turno(hi1, hf1);
    turno(hi2, hf2);
    return horas;
}

bool diaAnulado(const QDate& fecha, const ParametrosMes& p)
{
    // QDate counts Monday as 1 and Sunday as 7, while the array starts with Monday at 0. The date
    // must be valid, because an invalid one has weekday 0 and would index before the array.
    return p.anular[size_t(fecha.dayOfWeek() - 1)];
}

// Fills the months one at a time, each in its own transaction, so an exception in a later month
// leaves the earlier ones stored. A month that already has a slot for the doctor is left untouched
// and marked in the result instead.
ResultadoGeneracion generarHorario(TDatos& datos, const QString& doctor, int desde, int hasta, int anio,
                                   const ParametrosMes& p)
{
    ResultadoGeneracion r;
    if (p.intervalo <= 0) {
        r.estado = ResultadoGeneracion::Estado::SinIntervalo;
        return r;
    }
    // Every hour text is read before anything is written.
    const Turnos t = leerTurnos(p);
    if (const auto texto = comprobarOrden(p)) {
        r.estado = ResultadoGeneracion::Estado::OrdenIncorrecto;
        r.textoOrden = *texto;
        return r;
    }
    // Worked out once, as every day of every month gets the same hours.
    const QList<int> horas = horasDelDia(t.hi1, t.hf1, t.hi2, t.hf2, p.intervalo, true);
    const Tablas tb = tablas(datos);
    // The range is cut to 1 to 12; when desde is greater than hasta nothing is written.
    for (int mes = std::max(desde, 1); mes <= std::min(hasta, 12); ++mes) {
        enTransaccion(tb.db, [&] {
            // Checked inside the month's transaction, so two workstations never both fill it.
            if (hayFilas(tb.db, tb.huecos, condicionMes(tb.db), {mes, anio, doctor})) {
                // The array is indexed by the month number itself, so January is element 1.
                r.mesConHorario[size_t(mes)] = true;
                return;
            }
            QList<int> dias;
            for (int dia = 1; dia <= DiasDelMes(mes, anio); ++dia)
                if (!diaAnulado(QDate(anio, mes, dia), p))
                    dias << dia;
            r.huecos += escribirHuecos(tb.db, tb.huecos, doctor, mes, anio, dias, horas);
            anadirFilaSistema(tb, doctor, mes, anio, p);
        });
    }
    return r;
}

// Adds the hours to one day and leaves the slots already there, along with their codes. Returns -1
// without an interval, which keeps that case apart from 0, when no row was new.
qint64 reconfigurarDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio,
                       const ParametrosMes& p)
{
    if (p.intervalo <= 0)
        return -1;
    const Turnos t = leerTurnos(p);
    const Tablas tb = tablas(datos);
    qint64 escritas = 0;
    enTransaccion(tb.db, [&] {
        escritas = escribirHuecos(tb.db, tb.huecos, doctor, mes, anio, {dia},
                                  horasDelDia(t.hi1, t.hf1, t.hi2, t.hf2, p.intervalo, false));
    });
    return escritas;
}

// Removes slots, cancelled hours and stored settings together, after which generarHorario finds
// the month free again. The appointments are not touched.
void borrarMes(TDatos& datos, const QString& doctor, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    const QVariantList valores = {mes, anio, doctor};
    enTransaccion(tb.db, [&] {
        for (const QString& tabla : {tb.huecos, tb.anuladas, tb.sistema})
            tb.db.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabla, condicionMes(tb.db)),
                            valores, tabla);
    });
}

// The settings row belongs to the whole month, so it stays when a single day is deleted.
void borrarDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    const QVariantList valores = {mes, anio, dia, doctor};
    enTransaccion(tb.db, [&] {
        for (const QString& tabla : {tb.huecos, tb.anuladas})
            tb.db.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabla, condicionDia(tb.db)),
                            valores, tabla);
    });
}

namespace {

QString condicionHora(const db::Database& db)
{
    return condicionDia(db) + QStringLiteral(" AND %1 = ?").arg(col(db, "HORA"));
}

QList<HoraDia> horasDe(const Tablas& tb, const QString& tabla, const QString& doctor, int dia, int mes,
                       int anio)
{
    QList<HoraDia> horas;
    QSqlQuery q =
        tb.db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                       .arg(col(tb.db, "HORA"), col(tb.db, "HORA_MODIFICADA"), tabla, condicionDia(tb.db)),
                   {mes, anio, dia, doctor}, tabla);
    while (q.next())
        horas.append({q.value(0).toString(), q.value(1).isNull() ? 0 : q.value(1).toInt()});
    q.finish();
    // Plain character order of the "hh:nn" texts, as the day's lists show them.
    std::sort(horas.begin(), horas.end(), [](const HoraDia& a, const HoraDia& b) {
        return QString::compare(a.hora, b.hora, Qt::CaseSensitive) < 0;
    });
    return horas;
}

void anadirHora(const Tablas& tb, const QString& tabla, const QString& doctor, int dia, int mes, int anio,
                const QString& hora, int codigo)
{
    tb.db.execWrite(QStringLiteral("INSERT INTO %1 (%2,%3,%4,%5,%6,%7) VALUES (?,?,?,?,?,?)")
                        .arg(tabla, col(tb.db, "MES"), col(tb.db, "ANIO"), col(tb.db, "DIA"),
                             col(tb.db, "HORA"), col(tb.db, "DOCTOR"), col(tb.db, "HORA_MODIFICADA")),
                    {mes, anio, dia, hora, doctor, codigo}, tabla);
}

void borrarHora(const Tablas& tb, const QString& tabla, const QString& doctor, int dia, int mes, int anio,
                const QString& hora)
{
    tb.db.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabla, condicionHora(tb.db)),
                    {mes, anio, dia, doctor, hora}, tabla);
}

// The code stored with an hour of `tabla`; nullopt when the hour has no row there.
std::optional<int> codigoGuardado(const Tablas& tb, const QString& tabla, const QString& doctor, int dia,
                                  int mes, int anio, const QString& hora)
{
    QSqlQuery q = tb.db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                 .arg(col(tb.db, "HORA_MODIFICADA"), tabla, condicionHora(tb.db)),
                             {mes, anio, dia, doctor, hora}, tabla);
    std::optional<int> codigo;
    // A row with a null code still returns a value, 0, so that callers can tell it from an hour
    // with no row.
    if (q.next())
        codigo = q.value(0).isNull() ? 0 : q.value(0).toInt();
    q.finish();
    return codigo;
}

} // namespace

QList<HoraDia> huecosDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    return horasDe(tb, tb.huecos, doctor, dia, mes, anio);
}

QList<HoraDia> horasAnuladasDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    return horasDe(tb, tb.anuladas, doctor, dia, mes, anio);
}

// Moves each hour from the slots to the cancelled list in a single transaction, so a failure
// halfway moves none of them.
void anularHoras(TDatos& datos, const QString& doctor, int dia, int mes, int anio, const QStringList& horas)
{
    const Tablas tb = tablas(datos);
    enTransaccion(tb.db, [&] {
        for (const QString& hora : horas) {
            const auto codigo = codigoGuardado(tb, tb.huecos, doctor, dia, mes, anio, hora);
            // An hour without a slot is passed over, which also covers one repeated in the list:
            // its first turn already removed the slot.
            if (!codigo)
                continue;
            // An hour already in the cancelled list keeps its row and code there; only the slot is
            // removed.
            if (!codigoGuardado(tb, tb.anuladas, doctor, dia, mes, anio, hora))
                anadirHora(tb, tb.anuladas, doctor, dia, mes, anio, hora, *codigo);
            borrarHora(tb, tb.huecos, doctor, dia, mes, anio, hora);
        }
    });
}

// The reverse of anularHoras for one hour. A cancelled hour returns with the code it had, say 2,
// and one that was never cancelled gets 0.
int insertarHora(TDatos& datos, const QString& doctor, int dia, int mes, int anio, const QString& hora)
{
    const Tablas tb = tablas(datos);
    int codigo = 0;
    enTransaccion(tb.db, [&] {
        codigo = codigoGuardado(tb, tb.anuladas, doctor, dia, mes, anio, hora).value_or(0);
        // A slot already present keeps its own code, so the returned value is then the cancelled
        // row's code or 0, not necessarily the slot's.
        if (!codigoGuardado(tb, tb.huecos, doctor, dia, mes, anio, hora))
            anadirHora(tb, tb.huecos, doctor, dia, mes, anio, hora, codigo);
        borrarHora(tb, tb.anuladas, doctor, dia, mes, anio, hora);
    });
    return codigo;
}

// Recovers the current limits of an extended day from the codes of its slots: 1 lies before the
// morning, 2 after it, 3 before the afternoon and 4 after it. The list must be in hour order, as
// huecosDia returns it. With a configured start of 09:00 and code 1 at 08:00 and 08:30, the
// morning start becomes 08:00.
ParametrosMes camposAmpliacion(const QList<HoraDia>& huecos, const ParametrosMes& configurados)
{
    ParametrosMes campos = configurados;
    auto primera = [&](int codigo, const QString& siNo) {
        for (const HoraDia& h : huecos)
            if (h.codigo == codigo)
                return h.hora;
        return siNo;
    };
    // Searches from the back, because an end moved later is marked by the latest hour with its
    // code.
    auto ultima = [&](int codigo, const QString& siNo) {
        for (auto h = huecos.crbegin(); h != huecos.crend(); ++h)
            if (h->codigo == codigo)
                return h->hora;
        return siNo;
    };
    campos.hInicio1 = primera(1, configurados.hInicio1);
    campos.hFinal1 = ultima(2, configurados.hFinal1);
    campos.hInicio2 = primera(3, configurados.hInicio2);
    campos.hFinal2 = ultima(4, configurados.hFinal2);
    return campos;
}

// Tells on which side of the configured morning an hour lies. With 09:00 to 13:00 and an afternoon
// from 16:00, 08:30 gives 1, 10:00 and 13:00 give 0 and 13:30 gives 2; from 16:00 on the result is
// 0 again.
int codigoHoraManiana(int hora, const ParametrosMes& campos, const ParametrosMes& configurados)
{
    const int inicio = horaObligatoria(configurados.hInicio1);
    const int fin = horaObligatoria(configurados.hFinal1);
    if (hora == horaObligatoria(campos.hInicio1) && hora == inicio)
        return 0;
    if (hora == horaObligatoria(campos.hFinal1) && hora == fin)
        return 0;
    if (hora < inicio && hora < fin)
        return 1;
    if (hora <= fin)
        return 0;
    if (hora < horaObligatoria(configurados.hInicio2))
        return 2;
    return 0;
}

// The same for the afternoon, with 3 before its start and 4 after its end. With 16:00 to 20:00
// configured, 15:30 gives 3, 18:00 gives 0 and 20:30 gives 4. The hour 20:00 gives 0 while the end
// field still says 20:00, and 4 once that end has been moved.
int codigoHoraTarde(int hora, const ParametrosMes& campos, const ParametrosMes& configurados)
{
    const int inicio = horaObligatoria(configurados.hInicio2);
    const int fin = horaObligatoria(configurados.hFinal2);
    if (hora == horaObligatoria(campos.hInicio2) && hora == inicio)
        return 0;
    if (hora == horaObligatoria(campos.hFinal2) && hora == fin)
        return 0;
    if (hora < inicio && hora < fin)
        return 3;
    if (hora < fin)
        return 0;
    if (hora > inicio)
        return 4;
    return 0;
}

// Adds the hours between the configured limits and the new ones to a day; it never removes a slot,
// even when the new limits are narrower. The step is the intervalo argument, not the one inside
// either set of parameters.
ResultadoAmpliacion ampliarHorario(TDatos& datos, const QString& doctor, int dia, int mes, int anio,
                                   int intervalo, const ParametrosMes& campos,
                                   const ParametrosMes& configurados)
{
    ResultadoAmpliacion r;
    if (intervalo <= 0)
        return r;
    const Turnos nuevo = leerTurnos(campos);
    // Parsing these texts here also means that the code functions, which parse them again inside
    // the transaction, cannot throw there.
    const Turnos antes = leerTurnos(configurados);
    if (const auto texto = comprobarOrden(campos)) {
        r.ordenIncorrecto = true;
        r.textoOrden = *texto;
        return r;
    }
    // The hours each shift gets, walked in whole minutes: down from the configured start to the
    // new one, then up from the configured end to the new one; with an unchanged start the walk
    // covers the whole shift up to the new end.
    struct Hora
    {
        int minutos;
        bool maniana;
    };
    QList<Hora> horas;
    auto turno = [&](int inicioNuevo, int finalNuevo, int inicioAntes, int finalAntes, bool maniana) {
        // With equal start and end the lower limit moves one interval up, past the end, so an
        // unchanged start gives the shift no hours.
        const int desde = inicioNuevo == finalNuevo ? inicioNuevo + intervalo : inicioNuevo;
        // With 09:00 to 13:00 configured, 08:00 to 14:00 requested and a step of 30, the walk
        // gives 08:30 and 08:00, then 13:00, 13:30 and 14:00. Stepping down from the old start
        // keeps the new hours in line with the existing ones.
        if (inicioNuevo != inicioAntes) {
            for (int t = inicioAntes - intervalo; t >= desde; t -= intervalo)
                horas.append({t, maniana});
            if (finalNuevo != finalAntes)
                for (int t = finalAntes; t <= finalNuevo; t += intervalo)
                    horas.append({t, maniana});
        } else {
            for (int t = desde; t <= finalNuevo; t += intervalo)
                horas.append({t, maniana});
        }
    };
    turno(nuevo.hi1, nuevo.hf1, antes.hi1, antes.hf1, true);
    turno(nuevo.hi2, nuevo.hf2, antes.hi2, antes.hf2, false);

    const Tablas tb = tablas(datos);
    enTransaccion(tb.db, [&] {
        for (const Hora& h : horas) {
            // Hours past midnight do not exist on the day.
            if (h.minutos < 0 || h.minutos >= 24 * 60)
                continue;
            const QString hora = textoHora(h.minutos);
            // The walks pass over hours that are already slots, such as the old end; those keep
            // their code and are not reported as added.
            if (codigoGuardado(tb, tb.huecos, doctor, dia, mes, anio, hora))
                continue;
            const int codigo = h.maniana ? codigoHoraManiana(h.minutos, campos, configurados)
                                         : codigoHoraTarde(h.minutos, campos, configurados);
            anadirHora(tb, tb.huecos, doctor, dia, mes, anio, hora, codigo);
            // A cancelled hour the extension gives back is a slot only, never in both lists.
            borrarHora(tb, tb.anuladas, doctor, dia, mes, anio, hora);
            r.anadidas.append({hora, codigo});
        }
    });
    return r;
}

// Works on whole years, both ends included, and for every doctor. The settings in SistemaAgenda
// stay. The result adds up the rows of the three tables, so it is not a number of appointments.
qint64 borrarCitasAntiguas(TDatos& datos, int desde, int hasta)
{
    const Tablas tb = tablas(datos);
    qint64 borradas = 0;
    if (desde > hasta)
        return 0;
    enTransaccion(tb.db, [&] {
        for (const QString& tabla : {tb.citas, tb.huecos, tb.anuladas}) {
            QSqlQuery q = tb.db.execWrite(
                QStringLiteral("DELETE FROM %1 WHERE %2 >= ? AND %2 <= ?").arg(tabla, col(tb.db, "ANIO")),
                {desde, hasta}, tabla);
            borradas += std::max(0, q.numRowsAffected());
            q.finish();
        }
    });
    return borradas;
}

// Each day appears once however many slots it has, in ascending order.
QList<int> diasConHuecos(TDatos& datos, const QString& doctor, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    QList<int> dias;
    QSqlQuery q = tb.db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 ORDER BY %1")
                                 .arg(col(tb.db, "DIA"), tb.huecos, condicionMes(tb.db)),
                             {mes, anio, doctor}, tb.huecos);
    while (q.next())
        if (!q.value(0).isNull())
            dias << q.value(0).toInt();
    q.finish();
    return dias;
}

bool diaConHuecos(TDatos& datos, const QString& doctor, int dia, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    return hayFilas(tb.db, tb.huecos, condicionDia(tb.db), {mes, anio, dia, doctor});
}

bool hayCitasMes(TDatos& datos, const QString& doctor, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    return hayFilas(tb.db, tb.citas, condicionMes(tb.db), {mes, anio, doctor});
}

bool hayCitasDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    return hayFilas(tb.db, tb.citas, condicionDia(tb.db), {mes, anio, dia, doctor});
}

// Returns nullopt when the month has no stored settings. Of several rows the one with the lowest
// row id is used.
std::optional<ParametrosMes> parametrosGuardados(TDatos& datos, const QString& doctor, int mes, int anio)
{
    const Tablas tb = tablas(datos);
    // The order matters: the fields are read by position further down, with the interval at 0, the
    // hours at 1 to 4 and the weekdays from 5, Monday first.
    static const char* const kCampos[] = {"INTERVALO",      "HINICIO1",         "HFINAL1",
                                          "HINICIO2",       "HFINAL2",          "ANULAR_LUNES",
                                          "ANULAR_MARTES",  "ANULAR_MIERCOLES", "ANULAR_JUEVES",
                                          "ANULAR_VIERNES", "ANULAR_SABADO",    "ANULAR_DOMINGO"};
    QStringList columnas;
    for (const char* c : kCampos)
        columnas << col(tb.db, c);
    QSqlQuery q = tb.db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                                 .arg(columnas.join(QLatin1Char(',')), tb.sistema, condicionMes(tb.db),
                                      QLatin1String(db::kRowIdColumn)),
                             {mes, anio, doctor}, tb.sistema);
    std::optional<ParametrosMes> p;
    if (q.next()) {
        auto valor = [&](int i) {
            const db::FieldDef* f = tb.defSistema.field(QLatin1String(kCampos[i]));
            // Converts by the field's declared type, so that the engine's own form of a value does
            // not reach toBool or toString directly.
            return tb.db.fromSql(f->type, q.value(i));
        };
        p.emplace();
        p->intervalo = intervaloDeGuardado(valor(0).toInt());
        p->hInicio1 = valor(1).toString();
        p->hFinal1 = valor(2).toString();
        p->hInicio2 = valor(3).toString();
        p->hFinal2 = valor(4).toString();
        for (int i = 0; i < 7; ++i)
            p->anular[size_t(i)] = valor(5 + i).toBool();
    }
    q.finish();
    return p;
}

int ocupacionMes(int diasConHuecos, int diasMes)
{
    // Prevents a division by zero.
    if (diasMes <= 0)
        return 0;
    // The factor 100.0 makes the division a floating-point one: 10 days of 31 are 32.26, shown as
    // 32.
    return qRound(100.0 * diasConHuecos / diasMes);
}

} // namespace velmora
