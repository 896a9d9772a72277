// New data stores on both engines: every table and index as declared, the shipped look-up rows,
// the one-row tables, the registry of the local store, and all-or-nothing creation.
#include "Manifest.h"
#include "platform/db/DbTestSupport.h"

#include "core/DataFolder.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <QFileInfo>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds new shared and local stores and checks what is in them with plain SQL, against the table
// definitions, fixed literals and the seed manifest. The shared cases fill the engine fixture's
// open database in SetUp; the local ones create a folder first and then open the file inside it.
// Refused or failed creations are judged by what remains: row counts, existing tables and, on the
// shared store, no open transaction. countRows passes the table name through the store's
// identifier() but joins the condition as raw SQL, so values belong in its placeholders; an empty
// condition counts the whole table.
qint64 countRows(db::Database& store, const QString& table, const QString& where = {},
                 const QVariantList& values = {})
{
    return store
        .scalar(QStringLiteral("SELECT count(*) FROM %1%2")
                    .arg(store.identifier(table),
                         where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                values)
        .toLongLong();
}

// Reads just the first selected column, as text and in the order the engine returns the rows, so
// callers must sort in the query or afterwards. A null comes out as an empty string. The statement
// is finished before returning so that it does not stay open on the connection.
QStringList column(db::Database& store, const QString& sql)
{
    QStringList out;
    QSqlQuery q = store.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    return out;
}

class SharedStoreTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp ends only that function, so it has to be
        // checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        createSharedStore(*db);
    }
};

TEST_P(SharedStoreTest, HasEveryDeclaredTableAndIndexWithItsTypesAndSizes)
{
    // tableDifferences gives a list of mismatches, so an empty list means that the stored table
    // agrees with its definition.
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kSharedDatabase))) {
        SCOPED_TRACE(def->component.toStdString());
        EXPECT_EQ(db::tableDifferences(*db, def->table), QStringList());
    }
    // Local tables stay out of the shared store.
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kLocalDatabase)))
        EXPECT_FALSE(db->tableExists(def->table.name)) << def->table.name.toStdString();
}

TEST_P(SharedStoreTest, HoldsTheFiftyTwoProvincesWithTheirPostalPrefixes)
{
    EXPECT_EQ(countRows(*db, QStringLiteral("Provincias")), 52);
    // The key is the province's number; CODIGO its two-digit postal prefix.
    EXPECT_EQ(
        countRows(*db, QStringLiteral("Provincias"), QStringLiteral("CAST(CODIGO AS INTEGER) <> PROVINCIA")),
        0);
    struct Case
    {
        int province;
        const char* name;
        const char* code;
    };
    // The first case guards the leading zero: CAST turns both "01" and "1" into 1, so the count
    // above would pass either way, and only comparing the text "01" tells them apart. Names go
    // through fromUtf8 because of their accents; the codes are plain ASCII.
    for (const Case& c : {Case{1, "ARABA/ÁLAVA", "01"}, Case{15, "A CORUÑA", "15"}, Case{28, "MADRID", "28"},
                          Case{46, "VALENCIA/VALÈNCIA", "46"}, Case{52, "MELILLA", "52"}}) {
        SCOPED_TRACE(c.name);
        QSqlQuery q = db->exec(QStringLiteral("SELECT NOMBRE, CODIGO FROM Provincias WHERE PROVINCIA = ?"),
                               {c.province});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(q.value(1).toString(), QLatin1String(c.code));
        q.finish();
    }
}

TEST_P(SharedStoreTest, HoldsTownsForEveryProvinceCapitalAndTheTwoSexes)
{
    // Every provincial capital's first postal code, named in upper case.
    for (int province = 1; province <= 52; ++province) {
        // Two digits of province and then 001: province 1 gives 01001 and province 28 gives 28001.
        const QString code = QString::asprintf("%02d001", province);
        const QString town =
            db->scalar(QStringLiteral("SELECT POBLACION FROM Pueblos WHERE CODIGO_POSTAL = ?"), {code})
                .toString();
        // A missing town arrives as an empty string, which equals its own upper case, so the next
        // check alone would let it pass.
        EXPECT_FALSE(town.isEmpty()) << code.toStdString();
        EXPECT_EQ(town, town.toUpper()) << code.toStdString();
    }
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT POBLACION FROM Pueblos WHERE CODIGO_POSTAL = '28001'")).toString(),
        QLatin1String("MADRID"));
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT POBLACION FROM Pueblos WHERE CODIGO_POSTAL = '15001'")).toString(),
        QStringLiteral("A CORUÑA"));
    // Every town's postal prefix is a province.
    EXPECT_EQ(countRows(*db, QStringLiteral("Pueblos"),
                        QStringLiteral("substr(CODIGO_POSTAL, 1, 2) NOT IN (SELECT CODIGO FROM Provincias)")),
              0);
    // Descending order fixes the sequence as V, H. The whole list is compared, so an extra or
    // repeated row fails too.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT SEXO FROM Sexos ORDER BY SEXO DESC")),
              (QStringList{QStringLiteral("V"), QStringLiteral("H")}));
}

TEST_P(SharedStoreTest, OneRowTablesHaveTheirSingleRowAndCountersStartEmpty)
{
    // The counts come first because the counter reads below have no WHERE: with one row in the
    // table, the value can only be that row's.
    for (const char* table : {"Contadores", "ContadoresDental", "ContadoresP", "Auxiliar", "Configuracion",
                              "Empresas", "ConfiguracionVideo"})
        EXPECT_EQ(countRows(*db, QString::fromLatin1(table)), 1) << table;
    // An empty counter gives 1 as the first number.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT CODIGO_PACIENTE FROM Contadores")).isNull());
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT NUMERO_PEDIDO FROM ContadoresDental")).isNull());
    // The listing order used last: exactly one True.
    EXPECT_EQ(countRows(*db, QStringLiteral("Configuracion"),
                        QStringLiteral("ORDEN_PACIENTE_CODIGO = ? AND ORDEN_PACIENTE_NOMBRE = ? AND "
                                       "ORDEN_PACIENTE_DIRECCION = ? AND ORDEN_PACIENTE_LOCALIDAD = ?"),
                        {db->toSql(db::FieldType::Boolean, true), db->toSql(db::FieldType::Boolean, false),
                         db->toSql(db::FieldType::Boolean, false), db->toSql(db::FieldType::Boolean, false)}),
              1);
    // No user ships: the first-run wizard creates the first one.
    EXPECT_EQ(countRows(*db, QStringLiteral("Doctores")), 0);
}

TEST_P(SharedStoreTest, AStoreThatHoldsTablesIsRefusedAndKeepsItsRows)
{
    // This patient is not part of what a creation puts in, so the count of 1 below shows that the
    // table was neither emptied nor made again.
    db->exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE) VALUES ('00001', 'ANA')"));
    EXPECT_THROW(createSharedStore(*db), db::EDatabaseError);
    EXPECT_EQ(countRows(*db, QStringLiteral("Pacientes")), 1);
    // Still 52 and not 104: the refused call added no second set of look-up rows.
    EXPECT_EQ(countRows(*db, QStringLiteral("Provincias")), 52);
    // The refusal must not leave the caller's connection inside a transaction.
    EXPECT_FALSE(db->InTransaction());
}

// The row counts the seed manifest states for the tables of one database.
void expectSeedCounts(db::Database& store, const char* database)
{
    for (const ManifestRow& row : readManifest(QStringLiteral("seed.tsv"))) {
        bool isCount = false;
        // A cell that is empty or not a number clears isCount, and the row is then passed over.
        // Rows that belong to the other database are skipped as well, so one manifest serves both
        // stores.
        const qint64 expected = row.value(QStringLiteral("rows")).toLongLong(&isCount);
        if (!isCount || row.value(QStringLiteral("database")) != QLatin1String(database))
            continue;
        const TableDefinition* def = findTableDefinition(row.value(QStringLiteral("component")));
        // A fatal assertion leaves only this helper, not the test that called it; it also requires
        // the helper to return void.
        ASSERT_NE(def, nullptr) << row.value(QStringLiteral("component")).toStdString();
        EXPECT_EQ(countRows(store, def->table.name), expected) << def->component.toStdString();
    }
}

TEST_P(SharedStoreTest, HoldsTheRowsTheSeedManifestStates)
{
    expectSeedCounts(*db, kSharedDatabase);
}

VELMORA_ENGINE_TESTS(SharedStoreTest);

// Unlike SharedStoreTest, this fixture does not create the store in SetUp, because the test must
// put its obstacle in place before the creation runs.
class StoreCreationTest : public EngineTest
{
};

TEST_P(StoreCreationTest, AFailureHalfWayLeavesNoTableBehind)
{
    // An index that already has the name of one the store creates makes the creation fail after
    // many tables were made.
    const TableDefinition* towns = findTableDefinition(QStringLiteral("Pueblos"));
    db->exec(QStringLiteral("CREATE TABLE estorbo (x INTEGER)"));
    // Index names are shared by the whole schema on both engines, so an index on another table is
    // enough to clash. The name comes from sqlIndexName, the form that an index takes in the
    // store, and not from the bare INDICE_POBLACION.
    db->exec(QStringLiteral("CREATE INDEX %1 ON estorbo (x)")
                 .arg(db::sqlIndexName(towns->table, QStringLiteral("INDICE_POBLACION"))));
    EXPECT_THROW(createSharedStore(*db), db::EDatabaseError);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_FALSE(db->tableExists(QStringLiteral("Provincias")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pacientes")));
    // The obstacle existed before the call, so it has to survive: only the creation's own work is
    // undone.
    EXPECT_TRUE(db->tableExists(QStringLiteral("estorbo")));
}

VELMORA_ENGINE_TESTS(StoreCreationTest);

// The local store is an SQLite file in the "Datos" folder beside the program.
class LocalStoreTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The folder must be created before the connection is opened, since the store file comes
        // from that call.
        createLocalDataFolder(folder.localDataDir());
        local.openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
    }

    // Open for the length of a test, except where the test closes it to try a second creation.
    db::Database local{QStringLiteral("Database2")};
};

TEST_F(LocalStoreTest, HasEveryLocalTableAndIndexAsDeclared)
{
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kLocalDatabase))) {
        SCOPED_TRACE(def->component.toStdString());
        EXPECT_EQ(db::tableDifferences(local, def->table), QStringList());
    }
    // Pacientes stands for the shared tables, which must not appear in the local store.
    EXPECT_FALSE(local.tableExists(QStringLiteral("Pacientes")));
}

TEST_F(LocalStoreTest, RegistryHasOneFreeRowPerClaimableTable)
{
    QStringList expected;
    // The registry is local but covers the tables of both databases; the one table left out is
    // Tablas, the registry itself.
    for (const char* database : {kSharedDatabase, kLocalDatabase})
        for (const TableDefinition* def : storedTables(QString::fromLatin1(database)))
            if (def->table.name != QLatin1String("Tablas"))
                expected << def->table.name;
    // Both lists are sorted in memory, so row order does not matter, while a missing, extra or
    // repeated name still makes them differ.
    expected.sort();
    QStringList names = column(local, QStringLiteral("SELECT NOMBRE_TABLA FROM Tablas"));
    names.sort();
    EXPECT_EQ(names, expected);
    // File names, not component names: the audiometry tables are registered by their files.
    EXPECT_TRUE(names.contains(QLatin1String("Audiometria")));
    EXPECT_TRUE(names.contains(QLatin1String("AudiometriaP")));
    EXPECT_TRUE(names.contains(QLatin1String("AuxComisiones")));
    EXPECT_FALSE(names.contains(QLatin1String("Audiometrias")));
    // Free: no claiming form, not active.
    EXPECT_EQ(
        countRows(local, QStringLiteral("Tablas"), QStringLiteral("FORMULARIO IS NOT NULL OR ACTIVA <> 0")),
        0);
}

TEST_F(LocalStoreTest, HoldsTheSearchRowAndThePatientListingLayouts)
{
    EXPECT_EQ(countRows(local, QStringLiteral("Busquedas")), 1);
    QStringList layouts = column(local, QStringLiteral("SELECT NOMBRE FROM ListadosPacientes"));
    layouts.sort();
    EXPECT_EQ(layouts,
              (QStringList{QStringLiteral("Formato Etiquetas Pacientes.rtm"),
                           QStringLiteral("Listado Pacientes1.rtm"), QStringLiteral("Listado Pacientes2.rtm"),
                           QStringLiteral("Listado Pacientes3.rtm"), QStringLiteral("Listado Pacientes4.rtm"),
                           QStringLiteral("Listado Pacientes5.rtm")}));
    // Exactly one of the six layouts is marked; none or two would fail.
    EXPECT_EQ(countRows(local, QStringLiteral("ListadosPacientes"), QStringLiteral("MARCADO = 1")), 1);
    // Each layout needs a description, though an empty text would still pass this check.
    EXPECT_EQ(countRows(local, QStringLiteral("ListadosPacientes"), QStringLiteral("DESCRIPCION IS NULL")),
              0);
}

TEST_F(LocalStoreTest, HoldsTheRowsTheSeedManifestStates)
{
    expectSeedCounts(local, kLocalDatabase);
}

TEST_F(LocalStoreTest, ASecondCreationIsRefused)
{
    // The connection is closed so that the second creation meets only the files of the first.
    // Opening the store again afterwards shows that it is still readable and that its search row
    // was neither lost nor doubled.
    local.close();
    EXPECT_THROW(createLocalDataFolder(folder.localDataDir()), db::EDatabaseError);
    local.openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
    EXPECT_EQ(countRows(local, QStringLiteral("Busquedas")), 1);
}

// Uses the base fixture directly, because this test needs a program folder but no local store.
TEST_F(ProgramFolderTest, NewDataFolderIsCreatedWithItsStore)
{
    // The path goes two levels deep and has spaces in its last name, so both have to work.
    const QString dataFolder = folder.path(QStringLiteral("nueva/carpeta de datos"));
    createDataFolder(dataFolder);
    EXPECT_TRUE(QFileInfo::exists(dataFolder + QStringLiteral("/velmora.sqlite3")));
    db::Database shared(QStringLiteral("Database1"));
    // openFolder is given the folder and finds the store in it, whereas openSqlite takes the path
    // of the file.
    shared.openFolder(dataFolder);
    EXPECT_TRUE(shared.tableExists(QStringLiteral("Pacientes")));
}

} // namespace
