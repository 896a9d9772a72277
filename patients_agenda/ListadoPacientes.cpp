/*
 * Builds one parameterised SELECT over Pacientes from the ticked filters, runs it, and ties the
 * open result to a report template whose handlers compose the texts of each row while it prints.
 * The calls follow that order: abrirListadoPacientes builds and runs the statement, then
 * prepararListadoPacientes takes the open query. The remaining functions load and store the
 * choices between runs, so the flags and the mark that guardarEleccion writes are what
 * ordenGuardado and plantillaMarcada read back.
 */
#include "patients_agenda/ListadoPacientes.h"

#include "core/Datos.h"
#include "core/TableDefinitions.h"
#include "core/ColumnaIndexada.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QSqlQuery>
#include <memory>

namespace velmora::listado {

namespace {

// The typed text anywhere in a column, as typed: "%" and "_" keep their pattern meaning; the
// backslash is the pattern's escape character on both engines, so one typed is doubled.
QString patronTexto(const QString& tecleado, const QString& columna)
{
    const QString buscado =
        db::searchedText(tecleado.trimmed(), fieldSize(QStringLiteral("Pacientes"), columna));
    // A text A\B leaves here as %A\\B%, which the ESCAPE clause of the statement reads as one
    // plain backslash. Undoubled, the backslash would be taken as the escape of the B and drop out
    // of the match.
    return QLatin1Char('%') + QString(buscado).replace(QLatin1Char('\\'), QLatin1String("\\\\")) +
           QLatin1Char('%');
}

// The position of each name equals the value of its OrdenPacientes, which guardarEleccion relies
// on when it writes the flags. ordenGuardado spells the same sequence in its own SELECT, so a
// change of order here must be made there and in the enum too.
const char* const kCamposOrden[] = {"ORDEN_PACIENTE_CODIGO", "ORDEN_PACIENTE_NOMBRE",
                                    "ORDEN_PACIENTE_DIRECCION", "ORDEN_PACIENTE_LOCALIDAD"};

// Every name of a table whose rows are few (companies, provinces), by key, read once per print.
QHash<QString, QString> nombres(db::Database& database, const QString& tabla, const QString& clave)
{
    QHash<QString, QString> resultado;
    // Table and key are pasted into the text of the statement, not bound, so they have to be names
    // fixed in the code and never typed text.
    QSqlQuery q = database.exec(QStringLiteral("SELECT %1, NOMBRE FROM %2").arg(clave, tabla), {}, tabla);
    // If a key came twice, insert() would replace the earlier name, so the last row read would
    // win.
    while (q.next())
        resultado.insert(q.value(0).toString(), q.value(1).toString());
    q.finish();
    return resultado;
}

} // namespace

SentenciaListado sentenciaPacientes(const db::Database& database, const FiltrosPacientes& filtros)
{
    using db::FieldType;
    // One expression serves both the code range and the ORDER BY, so the two compare codes in the
    // same form.
    const QString codigo = columnaIndexada(database, QStringLiteral("CODIGO_PACIENTE"), FieldType::String);
    SentenciaListado s;
    QStringList condiciones;
    // The names are kept without the colon of the placeholder, the form in which
    // abrirListadoPacientes passes them to ParamByName.
    auto valor = [&s](const char* nombre, const QVariant& v) {
        s.valores.emplace_back(QString::fromLatin1(nombre), v);
    };
    if (filtros.codigos) {
        // Both ends belong to the range; one typed backwards, such as 00200 to 00100, matches no
        // patient.
        condiciones << QStringLiteral("%1>=:DE_PACIENTE AND %1<=:A_PACIENTE").arg(codigo);
        valor("DE_PACIENTE", filtros.codigos->first);
        valor("A_PACIENTE", filtros.codigos->second);
    }
    if (filtros.apellidos) {
        // The engine receives ESCAPE '\', the same character that patronTexto doubles; the two
        // have to change together.
        condiciones << QStringLiteral("APELLIDOS LIKE :APELLIDOS ESCAPE '\\'");
        valor("APELLIDOS", patronTexto(*filtros.apellidos, QStringLiteral("APELLIDOS")));
    }
    if (filtros.poblacion) {
        condiciones << QStringLiteral("POBLACION LIKE :POBLACION ESCAPE '\\'");
        valor("POBLACION", patronTexto(*filtros.poblacion, QStringLiteral("POBLACION")));
    }
    if (filtros.nacimiento) {
        // Both days count. A patient with no birth date stored is left out once this filter is
        // ticked, since a comparison with null is not true; the next-visit filter behaves alike.
        condiciones << QStringLiteral("FECHA_NACIMIENTO>=:DE_NACIMIENTO AND FECHA_NACIMIENTO<=:A_NACIMIENTO");
        valor("DE_NACIMIENTO", filtros.nacimiento->desde);
        valor("A_NACIMIENTO", filtros.nacimiento->hasta);
    }
    if (filtros.proximaVisita) {
        condiciones << QStringLiteral("PROXIMA_VISITA>=:DE_VISITA AND PROXIMA_VISITA<=:A_VISITA");
        valor("DE_VISITA", filtros.proximaVisita->desde);
        valor("A_VISITA", filtros.proximaVisita->hasta);
    }
    if (filtros.compania) {
        condiciones << QStringLiteral("COMPANIA = :COMPANIA");
        valor("COMPANIA", *filtros.compania);
    }
    s.sql = QStringLiteral("SELECT * FROM Pacientes ");
    // With surnames and company ticked this gives WHERE APELLIDOS LIKE ... and then AND COMPANIA =
    // ...; with nothing ticked there is no WHERE and every patient is listed. The conditions are
    // joined without parentheses, so one containing an OR would have to bring its own.
    for (int i = 0; i < condiciones.size(); ++i)
        s.sql +=
            QLatin1Char('\n') + (i == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + condiciones[i];
    // The order by code and by surnames runs on their indexes; patients that tie follow their code.
    QStringList orden;
    switch (filtros.orden) {
    case OrdenPacientes::Codigo:
        // Nothing to add: the code appended after the switch is then the whole order.
        break;
    case OrdenPacientes::Nombre:
        orden << columnaIndexada(database, QStringLiteral("APELLIDOS"), FieldType::String)
              << columnaIndexada(database, QStringLiteral("NOMBRE"), FieldType::String);
        break;
    case OrdenPacientes::Direccion:
        orden << QStringLiteral("DIRECCION");
        break;
    case OrdenPacientes::Localidad:
        orden << QStringLiteral("POBLACION");
        break;
    }
    // Appended for every order, so by name the sort is surnames, name, code, and two patients of
    // the same name keep a fixed sequence from one print to the next.
    orden << codigo;
    s.sql += QStringLiteral("\nORDER BY ") + orden.join(QStringLiteral(", "));
    return s;
}

bool abrirListadoPacientes(db::Query& consulta, const FiltrosPacientes& filtros)
{
    const SentenciaListado s = sentenciaPacientes(consulta.database(), filtros);
    consulta.Close();
    // The text goes in before the values because the parameters belong to the new statement, and
    // the values before Open because that runs it.
    consulta.setSQL(s.sql);
    for (const auto& [nombre, v] : s.valores)
        consulta.ParamByName(nombre)->Value = v;
    // The query stays open on return, whether or not it found rows, ready to be given to
    // prepararListadoPacientes.
    consulta.Open();
    return !consulta.IsEmpty();
}

std::optional<Formato> formatoDe(const QString& plantilla)
{
    // The four numbered templates share one handler, which addresses the same component names in
    // each of them.
    for (int i = 1; i <= 4; ++i)
        if (plantilla == QStringLiteral("Listado Pacientes%1.rtm").arg(i))
            return Formato::Columnas;
    if (plantilla == QLatin1String("Listado Pacientes5.rtm"))
        return Formato::ProximaVisita;
    if (plantilla == QLatin1String("Formato Etiquetas Pacientes.rtm"))
        return Formato::Etiquetas;
    return std::nullopt;
}

bool prepararListadoPacientes(report::Report& informe, const QString& plantilla, TDatos& datos,
                              db::Query& pacientes, bool certificados)
{
    const std::optional<Formato> formato = formatoDe(plantilla);
    if (!formato)
        return false;
    informe.loadTemplate(plantilla);
    informe.bindPipeline(QStringLiteral("Pacientes"), &pacientes);
    // Opened only when closed, so a cursor already in use keeps its row. It is left open
    // afterwards because the report reads it while printing.
    if (!datos.Empresas->Active())
        datos.Empresas->Open();
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);

    db::Database& compartida = *datos.Database1;
    // Reads the row on which the query stands at the moment of the call, which is how one handler
    // serves every printed row. It holds a reference, so the query, like the report, must outlive
    // the handlers set below.
    auto texto = [&pacientes](const char* campo) {
        return pacientes.FieldByName(QLatin1String(campo))->AsString();
    };
    switch (*formato) {
    case Formato::Columnas: {
        if (certificados)
            informe.component(QStringLiteral("ppTituloCompania"))->setCaption(QStringLiteral("TARIFA"));
        // The handler runs after this function has returned, so it shares ownership of the names.
        // They are read here once; a company renamed later does not show until the listing is
        // prepared again.
        auto companias = std::make_shared<QHash<QString, QString>>(
            nombres(compartida, QStringLiteral("Companias"), QStringLiteral("COMPANIA")));
        informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&informe, texto, companias] {
            informe.component(QStringLiteral("ppPaciente"))
                ->setCaption(texto("APELLIDOS") + QLatin1Char(' ') + texto("NOMBRE"));
            // A company that is not found prints nothing rather than the row before's.
            informe.component(QStringLiteral("ppCompania"))->setCaption(companias->value(texto("COMPANIA")));
        });
        break;
    }
    case Formato::ProximaVisita:
        if (certificados)
            informe.component(QStringLiteral("ppTituloProximaVisita"))
                ->setCaption(QStringLiteral("PROX. RENOVACIÓN"));
        informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&informe, texto] {
            informe.component(QStringLiteral("ppPaciente"))
                ->setCaption(texto("APELLIDOS") + QLatin1Char(' ') + texto("NOMBRE"));
        });
        break;
    case Formato::Etiquetas: {
        // Three labels a row: the detail band prints with the third patient of each row, the
        // summary with the one or two left at the end.
        auto provincias = std::make_shared<QHash<QString, QString>>(
            nombres(compartida, QStringLiteral("Provincias"), QStringLiteral("PROVINCIA")));
        // Shared by both handlers: the detail band fills it and the summary prints what remains.
        // With 7 patients the detail band shows at the third and the sixth, and the summary prints
        // the seventh.
        auto pendientes = std::make_shared<QStringList>();
        informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&informe, texto, provincias,
                                                                        pendientes] {
            // The trim removes the stray blank when the postal code or the town is empty.
            QStringList lineas{
                texto("NOMBRE") + QLatin1Char(' ') + texto("APELLIDOS"), texto("DIRECCION"),
                QString(texto("CODIGO_POSTAL") + QLatin1Char(' ') + texto("POBLACION")).trimmed()};
            // Looked up with constFind because value() would give an empty text for an unknown
            // province, and the label would gain a blank last line.
            const auto provincia = provincias->constFind(texto("PROVINCIA"));
            if (provincia != provincias->cend())
                lineas << *provincia;
            pendientes->append(lineas.join(QLatin1Char('\n')));
            const bool llena = pendientes->size() == 3;
            // Set both ways for each patient: the band hidden for the first two of a row has to
            // show again for the third.
            informe.band(QStringLiteral("ppDetailBand1"))->setVisible(llena);
            if (!llena)
                return;
            for (int i = 0; i < 3; ++i)
                informe.component(QStringLiteral("ppEtiqueta%1").arg(i + 1))->setCaption(pendientes->at(i));
            // Without this the count would pass 3, no later row would be full, and the summary
            // would repeat labels already printed.
            pendientes->clear();
        });
        informe.setHandler(QStringLiteral("ppSummaryBand1BeforePrint"), [&informe, pendientes] {
            // When the patients are an exact multiple of three nothing is left over and the
            // summary does not show.
            informe.band(QStringLiteral("ppSummaryBand1"))->setVisible(!pendientes->isEmpty());
            // value() gives an empty text past the end of the list, so with one label left the
            // other two captions are blanked; at() would read out of range.
            for (int i = 0; i < 3; ++i)
                informe.component(QStringLiteral("ppResto%1").arg(i + 1))->setCaption(pendientes->value(i));
            pendientes->clear();
        });
        break;
    }
    }
    return true;
}

OrdenPacientes ordenGuardado(TDatos& datos)
{
    QSqlQuery q = datos.Database1->exec(
        QStringLiteral("SELECT ORDEN_PACIENTE_CODIGO, ORDEN_PACIENTE_NOMBRE, ORDEN_PACIENTE_DIRECCION, "
                       "ORDEN_PACIENTE_LOCALIDAD FROM Configuracion"),
        {}, QStringLiteral("Configuracion"));
    OrdenPacientes orden = OrdenPacientes::Codigo;
    // No row, or four flags that are false or null, leaves the order by code. When several are
    // set, the first in column order wins.
    if (q.next())
        for (int i = 0; i < 4; ++i)
            if (q.value(i).toBool()) {
                orden = OrdenPacientes(i);
                break;
            }
    q.finish();
    return orden;
}

QString plantillaMarcada(TDatos& datos)
{
    db::Database& local = datos.ListadosPacientes->database();
    QSqlQuery q = local.exec(QStringLiteral("SELECT NOMBRE, MARCADO FROM ListadosPacientes"), {},
                             QStringLiteral("ListadosPacientes"));
    QString primera;
    QString marcada;
    while (q.next()) {
        if (primera.isEmpty())
            primera = q.value(0).toString();
        // The first marked layout wins if several are marked. An empty table gives an empty name,
        // which formatoDe does not recognise.
        if (marcada.isEmpty() && q.value(1).toBool())
            marcada = q.value(0).toString();
    }
    q.finish();
    return marcada.isEmpty() ? primera : marcada;
}

std::pair<QString, QString> codigosExtremos(TDatos& datos)
{
    QSqlQuery q = datos.Database1->exec(
        QStringLiteral("SELECT MIN(CODIGO_PACIENTE), MAX(CODIGO_PACIENTE) FROM Pacientes"), {},
        QStringLiteral("Pacientes"));
    std::pair<QString, QString> extremos;
    // An aggregate without GROUP BY returns one row even for an empty table; its nulls then become
    // the empty texts.
    if (q.next())
        extremos = {q.value(0).toString(), q.value(1).toString()};
    q.finish();
    return extremos;
}

void guardarEleccion(TDatos& datos, const EleccionListado& eleccion)
{
    // A choice left empty is stored as null rather than as an empty text.
    auto nulo = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    db::Database& compartida = *datos.Database1;
    {
        db::TransactionGuard transaccion(compartida);
        // Bound by position in both the UPDATE and the INSERT below, so both must name their
        // columns in this sequence.
        const QVariantList rango{nulo(eleccion.dePaciente), nulo(eleccion.aPaciente),
                                 nulo(eleccion.plantilla)};
        QSqlQuery q = compartida.execWrite(
            QStringLiteral("UPDATE Auxiliar SET DE_PACIENTE = ?, A_PACIENTE = ?, NOMBRE = ?"), rango,
            QStringLiteral("Auxiliar"));
        // Read before finish(), since an inactive query reports -1 affected rows and the missing
        // row would then never be inserted. The UPDATE has no WHERE, so 0 means that the table is
        // empty.
        const bool sinFila = q.numRowsAffected() == 0;
        q.finish();
        if (sinFila)
            compartida
                .execWrite(
                    QStringLiteral("INSERT INTO Auxiliar (DE_PACIENTE, A_PACIENTE, NOMBRE) VALUES (?, ?, ?)"),
                    rango, QStringLiteral("Auxiliar"))
                .finish();
        QVariantList orden;
        // Exactly one flag is true: Direccion, value 2, gives false, false, true, false. Writing
        // all four also clears the previous order.
        for (int i = 0; i < 4; ++i)
            orden << (int(eleccion.orden) == i);
        QSqlQuery c =
            compartida.execWrite(QStringLiteral("UPDATE Configuracion SET %1 = ?, %2 = ?, %3 = ?, %4 = ?")
                                     .arg(QLatin1String(kCamposOrden[0]), QLatin1String(kCamposOrden[1]),
                                          QLatin1String(kCamposOrden[2]), QLatin1String(kCamposOrden[3])),
                                 orden, QStringLiteral("Configuracion"));
        const bool sinConfiguracion = c.numRowsAffected() == 0;
        c.finish();
        if (sinConfiguracion)
            compartida
                .execWrite(QStringLiteral("INSERT INTO Configuracion (%1, %2, %3, %4) VALUES (?, ?, ?, ?)")
                               .arg(QLatin1String(kCamposOrden[0]), QLatin1String(kCamposOrden[1]),
                                    QLatin1String(kCamposOrden[2]), QLatin1String(kCamposOrden[3])),
                           orden, QStringLiteral("Configuracion"))
                .finish();
        // Committed before the workstation's transaction begins, so a failure there leaves the
        // range and the order stored and only the mark unchanged.
        transaccion.commit();
    }
    db::Database& local = datos.ListadosPacientes->database();
    db::TransactionGuard transaccion(local);
    // All marks are cleared before the chosen one is set; in the opposite order this statement
    // would wipe the new mark.
    local
        .execWrite(QStringLiteral("UPDATE ListadosPacientes SET MARCADO = ?"), {false},
                   QStringLiteral("ListadosPacientes"))
        .finish();
    // A name that is not in the table marks nothing, and plantillaMarcada then falls back on the
    // first layout.
    local
        .execWrite(QStringLiteral("UPDATE ListadosPacientes SET MARCADO = ? WHERE NOMBRE = ?"),
                   {true, eleccion.plantilla}, QStringLiteral("ListadosPacientes"))
        .finish();
    transaccion.commit();
}

} // namespace velmora::listado
