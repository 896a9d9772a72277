/*
 * Reads the diagnoses given in a period's consultations from the shared store, turns them into
 * listing rows or totals, and leaves these in local scratch tables that the reports print.
 * sentencia builds the one statement behind the three readings; llenarListado, estadisticaGlobal
 * and estadisticaEdades run it and refill their tables in a local transaction. The preparar
 * functions then load a layout and bind it to the tables, so the matching fill has to run before
 * them. Apart from the scratch tables, the stored age of patients is the one thing written here.
 */
#include "clinical/ListadosDiagnosticos.h"

#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace velmora::diagnosticos {

namespace {

// Up to this many chosen numbers travel in the statement as bound values; a larger choice (most
// of a large catalogue) is read whole and kept by number as the rows come.
constexpr int kNumerosEnSentencia = 500;

// A column of a statement's table as the store's indexes hold it, so that a join or an order on
// it runs on those indexes.
QString indexada(const db::Database& database, const char* alias, const char* columna, db::FieldType tipo)
{
    // The column is looked up in the expression under its identifier() spelling and the alias is
    // put before its first appearance; whatever the expression wraps around the column stays. This
    // relies on sortExpression spelling the name the same way.
    const QString nombre = database.identifier(QLatin1String(columna));
    QString expresion = database.sortExpression(QLatin1String(columna), tipo);
    return expresion.replace(expresion.indexOf(nombre), nombre.size(),
                             QLatin1String(alias) + QLatin1Char('.') + nombre);
}

// The numbers a run keeps as the rows come; empty: every number.
class Filtro
{
public:
    explicit Filtro(const Eleccion& eleccion)
    {
        if (eleccion)
            m_numeros = QSet<QString>(eleccion->cbegin(), eleccion->cend());
        // Only an absent choice keeps every number. A choice that is present but has no numbers
        // leaves m_todos false with an empty set, so guarda refuses each one.
        m_todos = !eleccion.has_value();
    }
    bool guarda(const QString& numero) const { return m_todos || m_numeros.contains(numero); }

private:
    QSet<QString> m_numeros;
    bool m_todos = true;
};

QVariant nuloSiVacio(const QString& texto)
{
    // An invalid QVariant is the null value, so a blank column is handed to the scratch tables as
    // null and not as an empty string.
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

namespace {

// The catalogue in the order of INDICE_DESCRIPCION; `limite` rows at most (0: all).
std::vector<LineaDiagnostico> leerCatalogo(db::Database& compartida, int limite)
{
    std::vector<LineaDiagnostico> lineas;
    // The number breaks ties between equal texts, so the order is the same on each read and a
    // limit of 1 gives the very line that a full read puts first.
    QString sql =
        QStringLiteral("SELECT NUMERO_DIAGNOSTICO, DIAGNOSTICO FROM Diagnosticos ORDER BY %1, %2")
            .arg(compartida.sortExpression(QStringLiteral("DIAGNOSTICO"), db::FieldType::String),
                 compartida.sortExpression(QStringLiteral("NUMERO_DIAGNOSTICO"), db::FieldType::String));
    if (limite > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limite);
    QSqlQuery q = compartida.exec(sql, {}, QStringLiteral("Diagnosticos"));
    while (q.next())
        lineas.push_back({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    return lineas;
}

} // namespace

QString primerDiagnostico(TDatos& datos)
{
    const std::vector<LineaDiagnostico> primero = leerCatalogo(*datos.Database1, 1);
    return primero.empty() ? QString() : primero.front().numero;
}

std::vector<LineaDiagnostico> cargarDiagnosticos(TDatos& datos)
{
    // The catalogue is read before the local transaction opens, so an error in that read leaves
    // AuxEstadistica with the rows it had.
    const std::vector<LineaDiagnostico> lineas = leerCatalogo(*datos.Database1, 0);

    db::Database& local = datos.AuxEstadistica->database();
    db::TransactionGuard transaccion(local);
    local.execWrite(QStringLiteral("DELETE FROM AuxEstadistica"), {}, QStringLiteral("AuxEstadistica"))
        .finish();
    BulkInsert filas(local, datos.AuxEstadistica->definition(), {QStringLiteral("CODIGO")});
    for (const LineaDiagnostico& linea : lineas)
        filas.add({nuloSiVacio(linea.numero)});
    // finish() goes before commit() so that anything it still has to write falls inside the same
    // transaction as the delete.
    filas.finish();
    transaccion.commit();
    // A cursor already open on the table was positioned on the deleted rows; it is refreshed once
    // the new ones are committed. A closed table is left closed.
    if (datos.AuxEstadistica->Active())
        datos.AuxEstadistica->Refresh();
    return lineas;
}

Periodo periodoInicial(const QDate& hoy)
{
    // Both ends count, so the period spans 31 days: from the 1st to the 31st when `hoy` is the
    // 31st of a month.
    return {hoy.addDays(-30), hoy};
}

Sentencia sentencia(const db::Database& database, Lectura lectura, const Periodo& periodo,
                    const Eleccion& eleccion)
{
    using db::FieldType;
    const QString tratamientoConsulta = indexada(database, "c", "NUMERO_TRATAMIENTO", FieldType::String);
    const QString tratamientoDiagnostico = indexada(database, "d", "NUMERO_TRATAMIENTO", FieldType::String);
    const QString diagnostico = indexada(database, "d", "NUMERO_DIAGNOSTICO", FieldType::String);
    const QString pacienteConsulta = indexada(database, "c", "CODIGO_PACIENTE", FieldType::String);
    const QString pacienteFicha = indexada(database, "p", "CODIGO_PACIENTE", FieldType::String);

    Sentencia s;
    QString columnas;
    QString uniones;
    switch (lectura) {
    case Lectura::Filas:
        // FICHA and HAY_COMPANIA repeat the joined keys so that the reader can tell a row that was
        // not found (null key) from one that was found with an empty name. Columns are read by
        // position, so their order here must match the q.value() indexes in llenarListado.
        columnas = QStringLiteral("d.NUMERO_DIAGNOSTICO, g.DIAGNOSTICO, c.FECHA, c.CODIGO_PACIENTE, "
                                  "p.CODIGO_PACIENTE AS FICHA, p.NOMBRE, p.APELLIDOS, "
                                  "co.COMPANIA AS HAY_COMPANIA, co.NOMBRE AS NOMBRE_COMPANIA");
        // The catalogue is joined without LEFT, its condition being added to the WHERE further
        // down: a diagnosis row whose number is not in the catalogue drops out of the listing.
        // Patients and companies are LEFT joins, so a missing one keeps the row.
        uniones = QStringLiteral(" CROSS JOIN Diagnosticos g"
                                 " LEFT JOIN Pacientes p ON %1 = %2"
                                 " LEFT JOIN Companias co ON co.COMPANIA = p.COMPANIA")
                      .arg(pacienteFicha, pacienteConsulta);
        break;
    case Lectura::Total:
        columnas = QStringLiteral("d.NUMERO_DIAGNOSTICO, COUNT(*) AS TOTAL");
        break;
    case Lectura::Edades:
        // Read by position in estadisticaEdades: code, the patient's key (null when he is
        // missing), birth date and stored age.
        columnas =
            QStringLiteral("c.CODIGO_PACIENTE, p.CODIGO_PACIENTE AS FICHA, p.FECHA_NACIMIENTO, p.EDAD");
        uniones = QStringLiteral(" LEFT JOIN Pacientes p ON %1 = %2").arg(pacienteFicha, pacienteConsulta);
        break;
    }
    // The period's consultations first, each reaching its diagnoses on their key.
    s.sql = QStringLiteral("SELECT %1 FROM Consulta c CROSS JOIN DiagnosticosPacientes d%2"
                           " WHERE c.FECHA >= ? AND c.FECHA <= ? AND c.NUMERO_TRATAMIENTO IS NOT NULL"
                           " AND %3 = %4")
                .arg(columnas, uniones, tratamientoDiagnostico, tratamientoConsulta);
    // Values are bound by position, so the two dates must go in before the chosen numbers, whose
    // marks come later in the text.
    s.valores << periodo.desde << periodo.hasta;
    if (lectura == Lectura::Filas)
        s.sql += QStringLiteral(" AND %1 = %2")
                     .arg(indexada(database, "g", "NUMERO_DIAGNOSTICO", FieldType::String), diagnostico);
    // A choice of 500 numbers goes into the statement; one of 501 adds no condition here, and the
    // rows come for all diagnoses. Callers that may pass such a choice must therefore run each
    // number through Filtro.
    if (eleccion && eleccion->size() <= kNumerosEnSentencia) {
        // An empty choice has no marks to put in an IN list, so a condition that is false for each
        // row stands in and the reading comes back empty.
        if (eleccion->isEmpty()) {
            s.sql += QStringLiteral(" AND 1 = 0");
        } else {
            QStringList marcas;
            for (const QString& numero : *eleccion) {
                marcas << QStringLiteral("?");
                s.valores << numero;
            }
            s.sql += QStringLiteral(" AND d.NUMERO_DIAGNOSTICO IN (%1)").arg(marcas.join(QLatin1Char(',')));
        }
    }
    // The totals need no order: estadisticaGlobal looks them up by number and takes the order from
    // its catalogue lines.
    if (lectura == Lectura::Total)
        s.sql += QStringLiteral(" GROUP BY d.NUMERO_DIAGNOSTICO");
    else
        s.sql += QStringLiteral(" ORDER BY %1, %2").arg(diagnostico, tratamientoDiagnostico);
    return s;
}

bool llenarListado(TDatos& datos, const Periodo& periodo, const Eleccion& eleccion)
{
    db::Database& compartida = *datos.Database1;
    db::Database& local = datos.AuxDiagnosticos->database();
    // Repeats the choice on the rows as they come. It changes nothing when the numbers travelled
    // in the statement, and does the whole selection when there were too many of them.
    const Filtro filtro(eleccion);
    const Sentencia s = sentencia(compartida, Lectura::Filas, periodo, eleccion);

    // Names and companies are cut to the width of their scratch fields before they are stored.
    const int tamanoNombre = datos.AuxDiagnosticos2NOMBRE->Size();
    const int tamanoCompania = datos.AuxDiagnosticos2COMPANIA->Size();
    bool hayFilas = false;
    {
        // The block ends the transaction guard's life before the cursors are refreshed below. Both
        // tables are emptied and refilled in this one transaction, so titles and rows change
        // together.
        db::TransactionGuard transaccion(local);
        local.execWrite(QStringLiteral("DELETE FROM AuxDiagnosticos"), {}, QStringLiteral("AuxDiagnosticos"))
            .finish();
        local
            .execWrite(QStringLiteral("DELETE FROM AuxDiagnosticos2"), {}, QStringLiteral("AuxDiagnosticos2"))
            .finish();
        BulkInsert titulos(local, datos.AuxDiagnosticos->definition(), {QStringLiteral("DIAGNOSTICO")});
        BulkInsert filas(local, datos.AuxDiagnosticos2->definition(),
                         {QStringLiteral("DIAGNOSTICO"), QStringLiteral("FECHA"), QStringLiteral("NOMBRE"),
                          QStringLiteral("COMPANIA"), QStringLiteral("CODIGO_PACIENTE")});
        // Both sets work on texts, not numbers. Rows come ordered by number, so two numbers
        // sharing a text may lie apart, and comparing with the previous row alone would miss the
        // repetition.
        QSet<QString> diagnosticosVistos;
        QSet<QString> filasVistas;
        QSqlQuery q = compartida.exec(s.sql, s.valores, QStringLiteral("Consulta"));
        while (q.next()) {
            if (!filtro.guarda(q.value(0).toString()))
                continue;
            const QString texto = q.value(1).toString();
            const QDate fecha = q.value(2).toDate();
            const QString codigo = q.value(3).toString();
            // A patient missing from the file has no name: he is told apart by his code.
            const QString nombre =
                q.value(4).isNull()
                    ? QString()
                    : QString(q.value(5).toString() + QLatin1Char(' ') + q.value(6).toString())
                          .left(tamanoNombre);
            // Two catalogue numbers with the same text share one title, and the rows of both are
            // listed under it.
            const bool primera = !diagnosticosVistos.contains(texto);
            if (primera) {
                diagnosticosVistos.insert(texto);
                titulos.add({nuloSiVacio(texto)});
            }
            // The control character between the parts keeps them apart: without it "AB" followed
            // by "C" would give the same key as "A" followed by "BC". Two consultations of one
            // patient on the same day with the same diagnosis give equal keys and one row. The
            // company is not part of the key.
            const QString clave = texto + QChar(0x1f) + fecha.toString(Qt::ISODate) + QChar(0x1f) + nombre +
                                  QChar(0x1f) + codigo;
            if (filasVistas.contains(clave))
                continue;
            filasVistas.insert(clave);
            QString compania;
            // The key of the company decides, not its name: a company found with an empty name
            // stays blank, while the fallback text is for one that was not found, which includes
            // the case of a missing patient.
            if (!q.value(7).isNull())
                compania = q.value(8).toString();
            else
                compania = QString::fromUtf8(primera ? kSinCompaniaPrimera : kSinCompania);
            filas.add({nuloSiVacio(texto), fecha, nuloSiVacio(nombre),
                       nuloSiVacio(compania.left(tamanoCompania)), nuloSiVacio(codigo)});
        }
        q.finish();
        titulos.finish();
        filas.finish();
        // Titles are enough to tell: the first row of each text adds its title and cannot be a
        // repetition, so there are titles exactly when there are rows.
        hayFilas = titulos.rowCount() > 0;
        transaccion.commit();
    }
    for (db::Table* t : {datos.AuxDiagnosticos, datos.AuxDiagnosticos2})
        if (t->Active())
            t->Refresh();
    return hayFilas;
}

QString plantillaTratamientos(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Impreso Listado Tratamientos.rtm")
                       : QStringLiteral("Impreso Listado Tratamientos2.rtm");
}

QString plantillaDiagnosticos(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Impreso Listado Diagnosticos.rtm")
                       : QStringLiteral("Impreso Listado Diagnosticos2.rtm");
}

QString plantillaEstadistica(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Informe Estadistica.rtm")
                       : QStringLiteral("Informe Estadistica2.rtm");
}

namespace {

void abrir(db::Table& tabla)
{
    // A table that is already open is left as it stands, with its row and conditions.
    if (!tabla.Active())
        tabla.Open();
}

void enlazarEmpresa(report::Report& informe, TDatos& datos)
{
    abrir(*datos.Empresas);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
}

} // namespace

void prepararListado(report::Report& informe, TDatos& datos, bool sinMembrete)
{
    db::Table& diagnosticos = *datos.AuxDiagnosticos;
    db::Table& filas = *datos.AuxDiagnosticos2;
    abrir(diagnosticos);
    abrir(filas);
    // The range set in the handler below gives a single value, the diagnosis text, so it needs the
    // table's own key order and not a named index.
    if (!filas.IndexName().isEmpty())
        filas.setIndexName(QString());
    // The layout is loaded first because the pipelines, handlers and components named below belong
    // to it.
    informe.loadTemplate(plantillaDiagnosticos(sinMembrete));
    informe.bindPipeline(QStringLiteral("AuxDiagnosticos"), &diagnosticos);
    informe.bindPipeline(QStringLiteral("AuxDiagnosticos2"), &filas);
    enlazarEmpresa(informe, datos);
    db::Field* texto = datos.AuxDiagnosticosDIAGNOSTICO;
    // This runs while the report prints, after this function has returned. The captured reference
    // leads to the table held by `datos`, so `datos` must outlive the printing.
    informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"),
                       [&filas, texto] { filas.SetRange({texto->Value()}, {texto->Value()}); });
    // The count is that of the range the detail handler left, that is, the rows of the diagnosis
    // being printed. The handler also keeps a reference to the report, which must stay in place
    // until it has printed.
    informe.setHandler(QStringLiteral("ppSummaryBand2BeforePrint"), [&informe, &filas] {
        informe.component(QStringLiteral("ppSubtotales"))->setCaption(QString::number(filas.RecordCount()));
    });
}

void prepararTratamientos(report::Report& informe, TDatos& datos, bool sinMembrete)
{
    db::Table& diagnosticos = *datos.Diagnosticos;
    db::Table& tratamientos = *datos.Tratamientos;
    abrir(diagnosticos);
    abrir(tratamientos);
    // As in prepararListado, the range by diagnosis number runs on the key, so a named index is
    // dropped first. These are the tables `datos` holds, not copies: the index change and the
    // ranges act on the cursor itself.
    if (!tratamientos.IndexName().isEmpty())
        tratamientos.setIndexName(QString());
    informe.loadTemplate(plantillaTratamientos(sinMembrete));
    informe.bindPipeline(QStringLiteral("Diagnosticos"), &diagnosticos);
    informe.bindPipeline(QStringLiteral("Tratamientos"), &tratamientos);
    enlazarEmpresa(informe, datos);
    db::Field* numero = datos.DiagnosticosNUMERO_DIAGNOSTICO;
    informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&tratamientos, numero] {
        tratamientos.SetRange({numero->Value()}, {numero->Value()});
    });
}

int estadisticaGlobal(TDatos& datos, const Periodo& periodo, const Eleccion& eleccion,
                      const std::vector<LineaDiagnostico>& lineas)
{
    db::Database& compartida = *datos.Database1;
    const Filtro filtro(eleccion);
    const Sentencia s = sentencia(compartida, Lectura::Total, periodo, eleccion);
    // Totals are gathered in full and the query is finished before the local transaction starts,
    // so a failed read leaves AuxEstadistica2 untouched.
    QHash<QString, qint64> totales;
    QSqlQuery q = compartida.exec(s.sql, s.valores, QStringLiteral("Consulta"));
    while (q.next())
        totales.insert(q.value(0).toString(), q.value(1).toLongLong());
    q.finish();

    db::Database& local = datos.AuxEstadistica2->database();
    db::TransactionGuard transaccion(local);
    local.execWrite(QStringLiteral("DELETE FROM AuxEstadistica2"), {}, QStringLiteral("AuxEstadistica2"))
        .finish();
    BulkInsert filas(local, datos.AuxEstadistica2->definition(),
                     {QStringLiteral("CODIGO"), QStringLiteral("DIAGNOSTICO"), QStringLiteral("TOTAL")});
    for (const LineaDiagnostico& linea : lineas) {
        const qint64 total = totales.value(linea.numero);
        // A number met twice in the lines is counted once.
        if (total > 0 && filtro.guarda(linea.numero)) {
            filas.add({nuloSiVacio(linea.numero), nuloSiVacio(linea.texto), total});
            totales.remove(linea.numero);
        }
    }
    filas.finish();
    transaccion.commit();
    if (datos.AuxEstadistica2->Active())
        datos.AuxEstadistica2->Refresh();
    return int(filas.rowCount());
}

QString edad(const QDate& nacimiento, const QDate& hoy)
{
    // Leap days are not allowed for and the result is rounded, not cut: 7300 days give "20", while
    // 7487 days give 20.51 and so "21", about half a year before the birthday.
    return db::formatFloat(QStringLiteral("#,##0"), double(nacimiento.daysTo(hoy)) / 365.0);
}

namespace {

// Writes `edad` into the patient's EDAD through the patient file's cursor, whatever range, filter
// or index another window left on it (they are back afterwards).
void guardarEdades(TDatos& datos, const QList<std::pair<QString, QString>>& edades)
{
    // With no age to store, the patient cursor is neither opened nor moved.
    if (edades.isEmpty())
        return;
    db::Table& pacientes = *datos.Pacientes;
    abrir(pacientes);
    // Must be built before the filter, range and index are changed, since it is what brings them
    // back when the function ends, by an error too.
    db::CursorState estado(pacientes, db::CursorState::KeepRow);
    if (pacientes.Filtered())
        pacientes.setFiltered(false);
    // A filter or range left on would hide patients from FindKey, and their ages would be skipped
    // without notice; the search by code also needs the key order.
    pacientes.CancelRange();
    if (!pacientes.IndexName().isEmpty())
        pacientes.setIndexName(QString());
    for (const auto& [codigo, texto] : edades) {
        // The patient may have been deleted since the query read him; he is passed over.
        if (!pacientes.FindKey({codigo}))
            continue;
        // Edit stays outside the try: if it throws, for instance because the row is held
        // elsewhere, there is no edit of ours to cancel.
        pacientes.Edit();
        try {
            datos.PacientesEDAD->setAsString(texto);
            pacientes.Post();
        } catch (...) {
            // The row must not stay in edit after a failed Post. Cancel runs under ui::guard so
            // that an error of its own does not replace the one rethrown below.
            if (editando(pacientes))
                ui::guard([&] { pacientes.Cancel(); });
            throw;
        }
    }
}

} // namespace

int estadisticaEdades(TDatos& datos, const Periodo& periodo, const LineaDiagnostico& diagnostico,
                      const QDate& hoy)
{
    db::Database& compartida = *datos.Database1;
    // A choice of one number fits in the statement, so no Filtro is needed on the rows.
    const Sentencia s = sentencia(compartida, Lectura::Edades, periodo, QStringList{diagnostico.numero});

    // Each patient's group, worked out once; the groups in the order they are first met.
    QHash<QString, QString> grupoDe;
    QList<std::pair<QString, QString>> aGuardar;
    QStringList grupos;
    QHash<QString, qint64> totales;
    QSqlQuery q = compartida.exec(s.sql, s.valores, QStringLiteral("Consulta"));
    while (q.next()) {
        const QString codigo = q.value(0).toString();
        // A patient with several rows is worked out on the first one, so his age is queued for
        // storing at most once.
        auto grupo = grupoDe.constFind(codigo);
        if (grupo == grupoDe.cend()) {
            QString texto;
            // A null key means that the patient is missing from the file; his text stays empty and
            // forms a group of its own.
            if (!q.value(1).isNull()) {
                const QString guardada = q.value(3).toString();
                texto = guardada;
                if (!q.value(2).isNull()) {
                    texto = edad(q.value(2).toDate(), hoy);
                    if (texto != guardada)
                        aGuardar.append({codigo, texto});
                }
            }
            grupo = grupoDe.insert(codigo, texto);
        }
        if (!totales.contains(*grupo))
            grupos << *grupo;
        // Rows are counted, not patients. If patient A is 40 and B is 35, the rows A, B, A give
        // the groups 40 and 35, in that order, with totals 2 and 1.
        ++totales[*grupo];
    }
    q.finish();

    // Comes after the query is finished and before AuxEstadistica2 is touched: an error while
    // storing an age leaves the scratch table with its previous rows.
    guardarEdades(datos, aGuardar);

    db::Database& local = datos.AuxEstadistica2->database();
    db::TransactionGuard transaccion(local);
    local.execWrite(QStringLiteral("DELETE FROM AuxEstadistica2"), {}, QStringLiteral("AuxEstadistica2"))
        .finish();
    BulkInsert filas(local, datos.AuxEstadistica2->definition(),
                     {QStringLiteral("CODIGO"), QStringLiteral("DIAGNOSTICO"), QStringLiteral("TOTAL"),
                      QStringLiteral("EDAD")});
    // The order comes from the list because a QHash keeps none.
    for (const QString& grupo : grupos)
        filas.add({nuloSiVacio(diagnostico.numero), nuloSiVacio(diagnostico.texto), totales.value(grupo),
                   nuloSiVacio(grupo)});
    filas.finish();
    transaccion.commit();
    if (datos.AuxEstadistica2->Active())
        datos.AuxEstadistica2->Refresh();
    return int(filas.rowCount());
}

void prepararEstadistica(report::Report& informe, TDatos& datos, bool sinMembrete, bool porEdades)
{
    db::Table& filas = *datos.AuxEstadistica2;
    abrir(filas);
    informe.loadTemplate(plantillaEstadistica(sinMembrete));
    informe.bindPipeline(QStringLiteral("AuxEstadistica2"), &filas);
    enlazarEmpresa(informe, datos);
    // The components to change carry the layout's number at the end of their name: 1 in the layout
    // without letterhead, 2 in the one with it.
    const QString sufijo = sinMembrete ? QStringLiteral("1") : QStringLiteral("2");
    report::Component* titulo = informe.component(QStringLiteral("campodiagnostico") + sufijo);
    titulo->setVisible(porEdades);
    // By diagnosis, the caption and field of the first column stay as the layout defines them.
    if (!porEdades)
        return;
    // Any row would do for the title, since estadisticaEdades writes the same diagnosis on each
    // one. `porEdades` must match the last fill: estadisticaGlobal does not write EDAD, which the
    // column is pointed at below.
    filas.First();
    titulo->setCaption(datos.AuxEstadistica2DIAGNOSTICO->AsString());
    informe.component(QStringLiteral("ENombre") + sufijo)->setCaption(QStringLiteral("EDAD"));
    informe.component(QStringLiteral("Campodescripcion") + sufijo)->field = QStringLiteral("EDAD");
}

} // namespace velmora::diagnosticos
