/*
 * Supplies table definitions, a bulk row inserter, a page-to-PNG helper and a GoogleTest fixture
 * for report tests. The fixture's SetUp copies the templates and opens the SQLite store; a test
 * then passes a definition and its rows to createTable, which creates the table, fills it through
 * insertRows and returns it open. Row values are matched to fields purely by position, so
 * reordering the fields of a definition also means reordering the rows written for it.
 */
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/RenderedDocument.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ZipText.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {

using db::FieldType;

// Movements of a cash book: grouped by doctor, amounts, flags, notes and a picture.
inline db::TableDef movementsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Movimientos");
    def.fields = {
        {QStringLiteral("CODIGO"), FieldType::Integer},
        {QStringLiteral("FECHA"), FieldType::Date},
        {QStringLiteral("DOCTOR"), FieldType::String, 30},
        {QStringLiteral("CONCEPTO"), FieldType::String, 100},
        {QStringLiteral("INGRESO"), FieldType::Currency, 0, false, QStringLiteral("###,##0.00")},
        {QStringLiteral("GASTO"), FieldType::Currency, 0, false, QStringLiteral("###,##0.00")},
        {QStringLiteral("PAGADO"), FieldType::Boolean},
        {QStringLiteral("ESTADO"), FieldType::String, 2},
        {QStringLiteral("NOTAS"), FieldType::Memo},
        {QStringLiteral("INFORME"), FieldType::FormattedMemo},
        {QStringLiteral("FOTO"), FieldType::Graphic},
    };
    def.primaryKey = {QStringLiteral("CODIGO")};
    // Ordering by this index keeps each doctor's rows together, by date within a doctor, which is
    // what grouping by doctor needs.
    def.indexes = {{QStringLiteral("INDICE_DOCTOR"), {QStringLiteral("DOCTOR"), QStringLiteral("FECHA")}}};
    return def;
}

// One row per patient history: a long plain text and a long formatted one.
inline db::TableDef historyDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Historias");
    def.fields = {
        {QStringLiteral("CODIGO"), FieldType::Integer},
        {QStringLiteral("PACIENTE"), FieldType::String, 60},
        {QStringLiteral("TEXTO"), FieldType::Memo},
        {QStringLiteral("INFORME"), FieldType::FormattedMemo},
    };
    def.primaryKey = {QStringLiteral("CODIGO")};
    return def;
}

// Budget headers in series and their lines.
inline db::TableDef headersDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Cabeceras");
    def.fields = {
        {QStringLiteral("NUMERO"), FieldType::String, 10},
        {QStringLiteral("GRUPO"), FieldType::String, 30},
        {QStringLiteral("FECHA"), FieldType::Date},
        {QStringLiteral("PACIENTE"), FieldType::String, 60},
        {QStringLiteral("TOTAL"), FieldType::Currency},
    };
    def.primaryKey = {QStringLiteral("NUMERO")};
    def.indexes = {{QStringLiteral("INDICE_GRUPO"), {QStringLiteral("GRUPO"), QStringLiteral("NUMERO")}}};
    return def;
}

// Lines belong to a header through NUMERO, declared with the same type and size as in headersDef.
// No link is declared here, so the test data itself must keep the numbers matching.
inline db::TableDef linesDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Lineas");
    def.fields = {
        {QStringLiteral("NUMERO"), FieldType::String, 10},   {QStringLiteral("LINEA"), FieldType::Integer},
        {QStringLiteral("CONCEPTO"), FieldType::String, 60}, {QStringLiteral("CANTIDAD"), FieldType::Integer},
        {QStringLiteral("PRECIO"), FieldType::Currency},     {QStringLiteral("IMPORTE"), FieldType::Currency},
    };
    // LINEA may repeat across budgets but not within one: ("A1", 1) and ("A2", 1) can coexist, a
    // second ("A1", 1) cannot.
    def.primaryKey = {QStringLiteral("NUMERO"), QStringLiteral("LINEA")};
    return def;
}

// Appends rows (values in field order, typed or null) in one transaction.
inline void insertRows(db::Database& store, const db::TableDef& def, const std::vector<QVariantList>& rows)
{
    QStringList names;
    QStringList marks;
    // Names and marks grow in step, so column i, mark i and def.fields[i] always correspond;
    // linesDef gives six names and "?,?,?,?,?,?".
    for (const db::FieldDef& f : def.fields) {
        names << store.identifier(f.name);
        marks << QStringLiteral("?");
    }
    store.StartTransaction();
    QSqlQuery query(store.connection());
    // Prepared once and executed again for each row with new bindings. The three-argument arg()
    // substitutes in a single pass, so a percent sign inside a name is not taken for a
    // placeholder.
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(store.identifier(def.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QVariantList& row : rows) {
        // The definition sets the count, not the row: with linesDef, a five-value row passes an
        // invalid QVariant for i = 5, and a seventh value would be ignored.
        for (int i = 0; i < int(def.fields.size()); ++i)
            query.bindValue(i, store.toSql(def.fields[size_t(i)].type, row.value(i)));
        // A non-fatal failure: the test is marked failed, but the remaining rows are still tried
        // and the commit still runs.
        if (!query.exec())
            ADD_FAILURE() << query.lastError().text().toStdString();
    }
    query.finish();
    store.Commit();
}

// Visual checks: the page as a PNG picture. Saved in VELMORA_REPORT_PNG_DIR when set (to look
// at), else next to `fallbackFolder`. Returns the file's path.
inline QString savePagePng(const report::RenderedDocument& doc, int page, const QString& name,
                           const QString& fallbackFolder, double dpi = 100)
{
    const QString folder = qEnvironmentVariableIsSet("VELMORA_REPORT_PNG_DIR")
                               ? qEnvironmentVariable("VELMORA_REPORT_PNG_DIR")
                               : fallbackFolder;
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A failed save is reported without stopping, so the path is returned even when no file was
    // written.
    EXPECT_TRUE(doc.pageImage(page, dpi).save(path, "PNG")) << path.toStdString();
    return path;
}

// A fresh program folder whose "Datos" folder holds the catalogue templates, and a shared
// SQLite store.
class ReportFixture : public ::testing::Test
{
protected:
    // Runs before each test. The folders come first because neither the file copy nor SQLite
    // creates them. A failed copy leaves SetUp at once, with store still null, and GoogleTest then
    // skips the test body.
    void SetUp() override
    {
        QDir().mkpath(folder.localDataDir());
        QDir().mkpath(folder.dataDir());
        const QDir catalogue(QStringLiteral(VELMORA_REPORT_TEMPLATES));
        for (const QString& name : catalogue.entryList({QStringLiteral("*.rtm")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(catalogue.filePath(name), datos(name))) << name.toStdString();
        store = std::make_unique<db::Database>(QStringLiteral("Database1"));
        store->openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    }

    QString datos(const QString& name) const { return QDir(folder.localDataDir()).filePath(name); }
    QString output(const QString& name) const { return folder.path(name); }

    std::unique_ptr<db::Table> createTable(const db::TableDef& def,
                                           const std::vector<QVariantList>& rows = {})
    {
        db::createTable(*store, def);
        // Rows go in before Open, so the table already has its data when it is opened.
        if (!rows.empty())
            insertRows(*store, def, rows);
        auto table = std::make_unique<db::Table>(*store, def);
        table->Open();
        return table;
    }

    // Replaces any file of that name, including a template copied by SetUp. ASSERT_TRUE requires a
    // void function and leaves only this one, so the calling test continues after a failure.
    void writeDatos(const QString& name, const QByteArray& content) const
    {
        QFile file(datos(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Declared before store because members are destroyed in reverse order: the database object
    // goes before the folder holding its file.
    ProgramFolder folder;
    std::unique_ptr<db::Database> store;
};

} // namespace velmora::test
