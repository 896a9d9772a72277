// The update of an older store's structure, on each engine: the dated steps from the marker on,
// each to the store its table belongs to, passed over when their effect is there; a store with
// every step undone comes back to the data model's structure with its data and its index plans;
// a held table stops the run with a message and keeps the marker; two workstations at once make
// each change once; and the window, its bar, "Finalizado" and the users table.
#include "core/ActualizacionBD.h"
#include "core/Arranque.h"
#include "core/ConActualizacionBD.h"
#include "core/DatosMotorFixture.h"
#include "core/TableDefinitions.h"
#include "core/VentanasCore.h"
#include "core/VerificacionBD.h"
#include "platform/db/Errors.h"
#include "platform/db/RowIds.h"
#include "platform/db/Table.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <latch>
#include <map>
#include <thread>

using namespace velmora;
using Tipo = Operacion::Tipo;
using Clase = UnidadActualizacion::Clase;

namespace {

// Exactly 70 characters, the full width of a widened NOMBRE_PRUEBA and well past the old 40, so
// passing it through a 40-character field would cut it. A test asserts the length before relying
// on it.
const QString kNombreLargo =
    QStringLiteral("REVISIÓN COMPLETA CON ESTUDIO RADIOLÓGICO Y ANALÍTICA DE SANGRE, NIÑOS");
// Fits in the old 40 characters, so it survives both the narrowing that deshacer does and the
// widening back.
const QString kNombreCorto = QStringLiteral("CONSULTA");

// Looks a table up by name, without regard to case, among the definitions of the shared store and
// then of the local one. An undeclared name throws, which the unit test uses as its check that
// each step works on a declared table.
const TableDefinition& declarada(const QString& tabla)
{
    for (const char* base : {kSharedDatabase, kLocalDatabase})
        for (const TableDefinition* def : storedTables(QString::fromLatin1(base)))
            if (def->table.name.compare(tabla, Qt::CaseInsensitive) == 0)
                return *def;
    throw db::EDatabaseError(QStringLiteral("sin declarar: ") + tabla);
}

// Whether a unit changes every table of both stores rather than one table.
bool deTodasLasTablas(const UnidadActualizacion& u)
{
    // Such a unit has no single table to look up, so callers ask this before passing
    // operacion.tabla to declarada, which would throw.
    return u.operacion.tipo == Tipo::NumerarFilas;
}

// An SQLite store as versions before the row id counter made it: each table's row id declared
// "INTEGER PRIMARY KEY" (their CREATE TABLE text), and no counter kept. The rows are stored the
// same way with either declaration.
void conIdsReutilizables(db::Database& db)
{
    // Only SQLite keeps the declaration as editable text in its schema table; on PostgreSQL the
    // store is left as it is.
    if (db.engine() != db::Engine::SQLite)
        return;
    // Read before the edit so that it can be put back one higher afterwards.
    const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    db.exec(QStringLiteral("PRAGMA writable_schema=ON"));
    // Only the declaration's text changes. The match is literal, so a table whose CREATE TABLE is
    // worded differently keeps its counter.
    db.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'vrow_id INTEGER PRIMARY KEY "
                           "AUTOINCREMENT', 'vrow_id INTEGER PRIMARY KEY') WHERE type = 'table'"));
    // SQLite does not notice a direct edit of sqlite_master. A changed schema version makes the
    // connections parse the schema again; without it they would go on with the old declaration.
    db.exec(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
    db.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table and does not let it be
    // dropped, so it is emptied instead. Where it was never created the DELETE would fail, hence
    // the check.
    if (db.tableExists(QStringLiteral("sqlite_sequence")))
        db.exec(QStringLiteral("DELETE FROM sqlite_sequence"));
}

// The step's number counted from 1, as the messages and the tests count, found by the exact text
// of its sentence; 0 when no step has it. ResultadoActualizacion::pasos counts from 0, so its
// index is this number less one.
int numeroPaso(const char* sentencia)
{
    const std::vector<PasoActualizacion>& pasos = pasosActualizacion();
    for (size_t i = 0; i < pasos.size(); ++i)
        if (qstrcmp(pasos[i].sentencia, sentencia) == 0)
            return int(i) + 1;
    return 0;
}

// One sentence and what reading it must give. For a dropped or copied field only the name in
// campos counts; its type and size are not compared.
struct CasoSentencia
{
    const char* sentencia;
    Tipo tipo;
    const char* tabla;
    std::vector<db::FieldDef> campos; // the new field, or the new table's fields
    const char* clave;                // the new table's key, "A;B"
};

// Runs interpretarSentencia on text alone, with no store behind it: first the forms that give
// fields, then an index, a row, and sentences that must be refused.
TEST(ActualizacionBDSentencias, EachFormIsReadIntoItsOperation)
{
    using db::FieldType;
    // One case for each field type the comparison covers, plus a table with a two-field key and
    // one with none. BLOB(20,1) must come out as a Memo of size 20.
    const CasoSentencia casos[] = {
        {"ALTER TABLE Busquedas ADD BUSCAR_MATERIAL CHAR(8)",
         Tipo::AnadirCampo,
         "Busquedas",
         {{"BUSCAR_MATERIAL", FieldType::String, 8}},
         ""},
        {"ALTER TABLE Doctores ADD DIRECTOR BOOLEAN",
         Tipo::AnadirCampo,
         "Doctores",
         {{"DIRECTOR", FieldType::Boolean, 0}},
         ""},
        {"ALTER TABLE Doctores ADD COMISION FLOAT",
         Tipo::AnadirCampo,
         "Doctores",
         {{"COMISION", FieldType::Float, 0}},
         ""},
        {"ALTER TABLE Contadores DROP NUMERO_REGISTRO",
         Tipo::QuitarCampo,
         "Contadores",
         {{"NUMERO_REGISTRO"}},
         ""},
        {"CREATE TABLE SalidasArticulosLineas (NUMERO_SALIDA CHAR(10), CAMPO_AUTO AUTOINC, FECHA DATE, "
         "CANTIDAD "
         "INTEGER, PRIMARY KEY(NUMERO_SALIDA,CAMPO_AUTO))",
         Tipo::CrearTabla,
         "SalidasArticulosLineas",
         {{"NUMERO_SALIDA", FieldType::String, 10},
          {"CAMPO_AUTO", FieldType::AutoInc, 0},
          {"FECHA", FieldType::Date, 0},
          {"CANTIDAD", FieldType::Integer, 0}},
         "NUMERO_SALIDA;CAMPO_AUTO"},
        {"CREATE TABLE AuxAgendaListado (PACIENTE CHAR(100), OBSERVACIONES BLOB(20,1))",
         Tipo::CrearTabla,
         "AuxAgendaListado",
         {{"PACIENTE", FieldType::String, 100}, {"OBSERVACIONES", FieldType::Memo, 20}},
         ""},
        {"UPDATE Pruebas SET NOMBRE_PRUEBA2=NOMBRE_PRUEBA",
         Tipo::CopiarCampo,
         "Pruebas",
         {{"NOMBRE_PRUEBA2"}},
         ""},
    };
    for (const CasoSentencia& c : casos) {
        SCOPED_TRACE(c.sentencia);
        const Operacion op = interpretarSentencia(QString::fromLatin1(c.sentencia));
        EXPECT_EQ(op.tipo, c.tipo);
        EXPECT_EQ(op.tabla, QLatin1String(c.tabla));
        // Brings both shapes to one list: a new table's fields, or the single field of the other
        // operations. The conditional yields a temporary vector, which the reference keeps alive
        // to the end of the loop's body.
        const std::vector<db::FieldDef>& leidos =
            c.tipo == Tipo::CrearTabla ? op.definicion.fields : std::vector<db::FieldDef>{op.campo};
        // An ASSERT, because the loop below indexes both lists with the same i and would run past
        // the shorter one.
        ASSERT_EQ(leidos.size(), c.campos.size());
        for (size_t i = 0; i < leidos.size(); ++i) {
            EXPECT_EQ(leidos[i].name, c.campos[i].name);
            // Dropping and copying name a field without declaring it, so there is no type or size
            // in the sentence to compare.
            if (c.tipo != Tipo::QuitarCampo && c.tipo != Tipo::CopiarCampo) {
                EXPECT_EQ(leidos[i].type, c.campos[i].type) << leidos[i].name.toStdString();
                EXPECT_EQ(leidos[i].size, c.campos[i].size) << leidos[i].name.toStdString();
            }
        }
        // Checked for each form: the operations that create no table must leave the key without
        // fields, which joins to nothing.
        EXPECT_EQ(op.definicion.primaryKey.join(QLatin1Char(';')), QLatin1String(c.clave));
    }

    // Indexes and rows are checked apart, since their results lie in members that CasoSentencia
    // has no place for. The order of the index's fields matters and is compared too.
    const Operacion indice = interpretarSentencia(
        QStringLiteral("CREATE INDEX INDICE_CONCEPTO ON ComisionesConsulta (CODIGO_PACIENTE,FECHA)"));
    EXPECT_EQ(indice.tipo, Tipo::CrearIndice);
    EXPECT_EQ(indice.indice.name, QLatin1String("INDICE_CONCEPTO"));
    EXPECT_EQ(indice.indice.fields,
              QStringList({QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA")}));
    const Operacion fila = interpretarSentencia(QStringLiteral(
        R"(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("ExploracionesC","",False,1))"));
    EXPECT_EQ(fila.tipo, Tipo::AnadirFila);
    // Each value gets the type its spelling implies: quoted text a string, False a boolean, a bare
    // number a 64-bit integer.
    EXPECT_EQ(fila.valores, QVariantList({QStringLiteral("ExploracionesC"), QString(), false, qint64(1)}));

    // An unknown statement, an unknown type and a BLOB of another subtype (2, where 1 is accepted)
    // must throw. A sentence that was passed over in silence would leave a store lacking a change
    // while the run counted as complete.
    for (const char* mala : {"DELETE FROM Pacientes", "ALTER TABLE Pacientes ADD X VARCHAR(10)",
                             "ALTER TABLE Pacientes ADD X BLOB(20,2)"}) {
        SCOPED_TRACE(mala);
        EXPECT_THROW(interpretarSentencia(QString::fromLatin1(mala)), db::EDatabaseError);
    }
}

// Checks the fixed list of steps and its grouping into units, which the tests below rely on for
// their step numbers.
TEST(ActualizacionBDSentencias, TheStepsFormTheirUnitsOnDeclaredTables)
{
    const std::vector<PasoActualizacion>& pasos = pasosActualizacion();
    // The tests below use 108 as the last step and 109 as "none", and name steps by number. A new
    // step moves these figures, here and there.
    ASSERT_EQ(pasos.size(), 108u);
    // A run takes the steps from the marker's date on, so the list must be in date order for
    // "before the marker" to be a plain prefix. Dates are compared as text, year first, and equal
    // dates are allowed.
    for (size_t i = 1; i < pasos.size(); ++i)
        EXPECT_LE(qstrcmp(pasos[i - 1].fecha, pasos[i].fecha), 0) << "step " << i + 1;

    QStringList ensanches;
    QStringList cambios;
    int pasosCubiertos = 0;
    for (const UnidadActualizacion& u : unidadesActualizacion()) {
        // The units must cover the list without gap or overlap. Both ends count from 0 and are
        // inclusive: the unit of steps 72-77 has primero 71 and ultimo 76, which leaves 77 here,
        // the primero of the unit that starts at step 78.
        EXPECT_EQ(u.primero, pasosCubiertos);
        pasosCubiertos = u.ultimo + 1;
        if (!deTodasLasTablas(u)) {
            EXPECT_NO_THROW(declarada(u.operacion.tabla)) << u.operacion.tabla.toStdString();
        }
        // A widening groups several steps into one unit that stands or falls as a whole; its
        // operation carries the field at its final width, 70.
        if (u.clase == Clase::Ensanche) {
            ensanches
                << QStringLiteral("%1 %2-%3").arg(u.operacion.tabla).arg(u.primero + 1).arg(u.ultimo + 1);
            EXPECT_EQ(u.operacion.campo.name, QLatin1String("NOMBRE_PRUEBA"));
            EXPECT_EQ(u.operacion.campo.size, 70);
        }
        if (u.clase == Clase::CambioIndice)
            cambios << QStringLiteral("%1.%2").arg(u.operacion.tabla, u.operacion.indice.name);
    }
    EXPECT_EQ(pasosCubiertos, 108);
    // The row id unit closes the list. The tests below count on it when they read pasos.back() and
    // when they expect "el paso 108".
    EXPECT_TRUE(deTodasLasTablas(unidadesActualizacion().back()));
    // Four widenings of six steps each, steps 72 to 95 without a break.
    EXPECT_EQ(ensanches,
              QStringList({QStringLiteral("Pruebas 72-77"), QStringLiteral("TarifasCompanias 78-83"),
                           QStringLiteral("Presupuestos 84-89"), QStringLiteral("Trabajos 90-95")}));
    EXPECT_EQ(cambios, QStringList({QStringLiteral("AgendaConsulta.INDICE_CODIGO_PACIENTE")}));
}

// The indexes of a store as the engine keeps their definitions.
std::map<QString, QString> indices(db::Database& db)
{
    // Keyed by name, so two snapshots compare equal whatever order the engine lists its indexes
    // in, and differ as soon as one definition does.
    std::map<QString, QString> out;
    // SQLite gives the indexes it makes itself for keys a null sql, so they are left out. On
    // PostgreSQL the schema condition keeps out the indexes of other schemas in the same database.
    QSqlQuery q =
        db.exec(db.engine() == db::Engine::SQLite
                    ? QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS "
                                     "NOT NULL")
                    : QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                                     "current_schema()"));
    while (q.next())
        out[q.value(0).toString()] = q.value(1).toString();
    // Ends the statement, so that no open read is left on the store when the update starts
    // changing its structure.
    q.finish();
    return out;
}

// Starts from two newly created stores, takes them back to an older structure with deshacer, and
// compares what the update makes of them with the declared tables.
class ActualizacionBDTest : public test::DatosMotorTest
{
protected:
    ActualizacionBDTest() : DatosMotorTest(Almacenes::Creados) {}

    db::Database& compartida() { return *datos->Database1; }
    db::Database& local() { return *datos->Database2; }
    bool sqlite() const { return GetParam() == db::Engine::SQLite; }

    // Sends a table to the store that holds it, by the same isShared() question deshacer asks.
    db::Database& baseDe(const TableDefinition& def) { return def.isShared() ? compartida() : local(); }

    // Puts the stores back as they were before step `u`: what the step adds goes, what it drops
    // comes back, the widened names are 40 characters wide again, the agenda's patient index
    // has its old fields.
    static void deshacer(const UnidadActualizacion& u, db::Database& compartida, db::Database& local)
    {
        const Operacion& op = u.operacion;
        // Comes before declarada, which would throw for a unit without a table of its own.
        if (deTodasLasTablas(u)) {
            conIdsReutilizables(compartida);
            conIdsReutilizables(local);
            return;
        }
        const TableDefinition& def = declarada(op.tabla);
        db::Database& db = def.isShared() ? compartida : local;
        if (u.clase == Clase::Ensanche) {
            // The names stored at this moment must fit in 40 characters, which is why anadirDatos
            // writes the short one.
            db::setTextColumnSize(db, op.tabla, op.campo.name, 40);
            return;
        }
        if (u.clase == Clase::CambioIndice) {
            // The name stays the same and only the fields differ, so the update can't tell the old
            // index from the new by name alone.
            db::dropIndex(db, def.table, op.indice.name);
            db::createIndex(db, def.table, {op.indice.name, {QStringLiteral("CODIGO_PACIENTE")}});
            return;
        }
        switch (op.tipo) {
        case Tipo::AnadirCampo:
            db::dropColumn(db, op.tabla, op.campo.name);
            break;
        case Tipo::QuitarCampo:
            // The step names the field without a type, so Integer stands in for it here. What
            // matters to the update is that the column is there to be dropped.
            db::addColumn(db, op.tabla, {op.campo.name, db::FieldType::Integer});
            break;
        case Tipo::CrearTabla:
            db.exec(QStringLiteral("DROP TABLE %1").arg(op.tabla));
            // Dropping the table leaves its rows in velmora_autoinc, where tables are kept by
            // lower-case name: for SalidasArticulosLineas, "salidasarticuloslineas". Left there,
            // they would carry over to the table when the step creates it again. A store without
            // that table has nothing to clear.
            if (db.tableExists(QStringLiteral("velmora_autoinc")))
                db.exec(QStringLiteral("DELETE FROM velmora_autoinc WHERE tbl = ?"), {op.tabla.toLower()});
            break;
        case Tipo::CrearIndice:
            db::dropIndex(db, def.table, op.indice.name);
            break;
        case Tipo::AnadirFila:
            // The first value is the row's NOMBRE_TABLA, following the column order of the INSERT
            // sentence.
            db.exec(QStringLiteral("DELETE FROM Tablas WHERE NOMBRE_TABLA = ?"), {op.valores.first()});
            break;
        case Tipo::QuitarIndice:
        case Tipo::CopiarCampo:
        case Tipo::NumerarFilas:
            // These kinds occur only inside a widening or an index change, or were dealt with
            // above. FAIL returns from the function, which is why deshacer has to return void.
            FAIL() << "no step of this kind stands alone";
        }
    }

    // Undoes the steps `cual` chooses (every one without it), the last first.
    static void deshacerEn(db::Database& compartida, db::Database& local,
                           const std::function<bool(const UnidadActualizacion&)>& cual = {})
    {
        // Walked backwards because a later step can build on an earlier one: a field or index
        // added to a table must go while the table that an earlier step created is still there.
        // The local copy gives both ends of the loop the same vector.
        std::vector<UnidadActualizacion> unidades = unidadesActualizacion();
        for (auto it = unidades.rbegin(); it != unidades.rend(); ++it)
            if (!cual || cual(*it))
                deshacer(*it, compartida, local);
    }

    void deshacerTodo(const std::function<bool(const UnidadActualizacion&)>& cual = {})
    {
        deshacerEn(compartida(), local(), cual);
    }

    // A practice's rows in the columns no step touches, and test names in the widened ones.
    void anadirDatos()
    {
        compartida().exec(
            QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, NIF) VALUES "
                           "(?, ?, ?, ?)"),
            {QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("PEÑA GIL"),
             QStringLiteral("12345678Z")});
        compartida().exec(
            QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, "
                           "CODIGO_PACIENTE) VALUES (?, ?, ?, ?, ?, ?)"),
            {3, 14, 2024, QStringLiteral("10:30"), QStringLiteral("ADMIN"), QStringLiteral("00001")});
        // The four tables whose NOMBRE_PRUEBA is widened; each gets a single row, which
        // nombrePrueba relies on.
        for (const char* tabla : {"Pruebas", "TarifasCompanias", "Presupuestos", "Trabajos"}) {
            const db::TableDef& def = declarada(QString::fromLatin1(tabla)).table;
            // The two lists grow together, name and value, since the placeholders below are
            // counted from campos. With two more key fields A and B the statement becomes INSERT
            // INTO T (NOMBRE_PRUEBA,A,B) VALUES (?,?,?).
            QStringList campos{QStringLiteral("NOMBRE_PRUEBA")};
            QVariantList valores{kNombreCorto};
            for (const QString& clave : def.primaryKey) {
                // Already put in above; a second mention of the column would make the INSERT fail
                // where the name is part of the key.
                if (clave == QLatin1String("NOMBRE_PRUEBA"))
                    continue;
                campos << clave;
                const db::FieldType tipo = def.field(clave)->type;
                // A key field can't stay blank, so each gets a plain value its type accepts: 1, a
                // date, or the text "1".
                valores << (db::isIntegerType(tipo)       ? QVariant(1)
                            : tipo == db::FieldType::Date ? QVariant(QStringLiteral("2024-03-14"))
                                                          : QVariant(QStringLiteral("1")));
            }
            compartida().exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(tabla), campos.join(QLatin1Char(',')),
                         QStringList(campos.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                valores);
        }
    }

    // The name in the table's only row. Another connection can be given to see what a different
    // workstation reads.
    QString nombrePrueba(const char* tabla, db::Database* db = nullptr)
    {
        return (db ? *db : compartida())
            .scalar(QStringLiteral("SELECT NOMBRE_PRUEBA FROM %1").arg(QLatin1String(tabla)))
            .toString();
    }

    // What separates either store from the declared tables; an empty list means that the structure
    // is whole.
    QStringList diferencias()
    {
        QStringList out;
        for (const char* base : {kSharedDatabase, kLocalDatabase})
            for (const TableDefinition* def : storedTables(QString::fromLatin1(base)))
                out << db::tableDifferences(baseDe(*def), def->table);
        return out;
    }

    // Counts the steps in one state between two step numbers, both included and counted from 1;
    // hasta 0 means up to the last. With 72 and 95 it looks at pasos[71] to pasos[94], 24 entries.
    static int contar(const ResultadoActualizacion& r, EstadoPaso estado, int desde = 1, int hasta = 0)
    {
        if (hasta == 0)
            hasta = int(r.pasos.size());
        int n = 0;
        for (int paso = desde; paso <= hasta; ++paso)
            n += r.pasos[paso - 1] == estado;
        return n;
    }
};

TEST_P(ActualizacionBDTest, AStoreWithEveryStepUndoneComesBackWholeAndASecondRunChangesNothing)
{
    // The stores are reached through datos, so without it the test ends before touching them. The
    // tests below begin in the same way.
    if (!datos)
        return;
    // The rows go in before the steps are undone, so that they pass through the narrowing and the
    // whole update.
    anadirDatos();
    const std::map<QString, QString> indicesNuevos = indices(compartida());
    const std::map<QString, QString> indicesLocalesNuevos = indices(local());
    deshacerTodo();
    // Makes sure that the undoing took hold. Otherwise the update would find nothing to do and the
    // structure checks below would prove nothing.
    ASSERT_FALSE(diferencias().isEmpty());
    ASSERT_EQ(
        db::storedColumn(compartida(), QStringLiteral("Pruebas"), QStringLiteral("NOMBRE_PRUEBA"))->size, 40);

    int avance = 0;
    // The marker lies no later than the first step, so all 108 are due. The callback gets the
    // number of steps dealt with so far, and its last call must report them all.
    const ResultadoActualizacion primera = actualizarEstructura(
        compartida(), local(), QStringLiteral("20040317"), [&](int pasos) { avance = pasos; });
    ASSERT_TRUE(primera.completa()) << primera.error.toStdString();
    EXPECT_EQ(contar(primera, EstadoPaso::Ejecutado), 108);
    EXPECT_EQ(avance, 108);

    EXPECT_EQ(diferencias(), QStringList());
    // The index plans are those of a new store: same indexes, same definitions.
    EXPECT_EQ(indices(compartida()), indicesNuevos);
    EXPECT_EQ(indices(local()), indicesLocalesNuevos);
    for (const char* tabla : {"Pruebas", "TarifasCompanias", "Presupuestos", "Trabajos"})
        EXPECT_EQ(nombrePrueba(tabla), kNombreCorto) << tabla;
    EXPECT_EQ(compartida().scalar(QStringLiteral("SELECT APELLIDOS FROM Pacientes WHERE NIF = ?"),
                                  {QStringLiteral("12345678Z")}),
              QVariant(QStringLiteral("PEÑA GIL")));
    // The agenda's row must outlast the exchange of its patient index, as the patient's row
    // outlasts the new columns.
    EXPECT_EQ(
        compartida().scalar(QStringLiteral("SELECT CODIGO_PACIENTE FROM AgendaConsulta WHERE DIA = 14")),
        QVariant(QStringLiteral("00001")));
    // The registry rows make the new tables claimable: free, with no claimer (a null, as every
    // blank), in the local store.
    QSqlQuery registro = local().exec(QStringLiteral("SELECT FORMULARIO, ACTIVA, DIR FROM Tablas WHERE "
                                                     "NOMBRE_TABLA = ?"),
                                      {QStringLiteral("SalidasArticulosLineas")});
    ASSERT_TRUE(registro.next());
    EXPECT_TRUE(registro.value(0).isNull());
    EXPECT_FALSE(registro.value(1).toBool());
    EXPECT_EQ(registro.value(2).toInt(), 1);
    registro.finish();

    // The marker is the same, so all steps are due again, but each finds its effect in place and
    // is passed over.
    const ResultadoActualizacion segunda =
        actualizarEstructura(compartida(), local(), QStringLiteral("20040317"));
    ASSERT_TRUE(segunda.completa()) << segunda.error.toStdString();
    EXPECT_EQ(contar(segunda, EstadoPaso::Omitido), 108);
    EXPECT_EQ(diferencias(), QStringList());
    EXPECT_EQ(indices(compartida()), indicesNuevos);
    // A repeated INSERT step would leave two registry rows; one shows that the step recognises its
    // own row.
    EXPECT_EQ(local().scalar(QStringLiteral("SELECT count(*) FROM Tablas WHERE NOMBRE_TABLA = ?"),
                             {QStringLiteral("ExploracionesC")}),
              QVariant(1));
}

// A store made by a version that gave the id of a deleted last row again: the update makes every
// table of both stores count on past its highest id, whole (a store held elsewhere stops it with
// nothing changed), and leaves the tables, indexes and rows as they were, so the verification
// takes the store as sound.
TEST_P(ActualizacionBDTest, RowIdsOfAnOlderStoreAreNeverGivenAgainOnceUpdated)
{
    if (!datos)
        return;
    anadirDatos();
    for (const char* codigo : {"00002", "00003"})
        compartida().exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, 'X')"),
                          {QString::fromLatin1(codigo)});
    // Taken before the declarations are changed, to show at the end that neither that nor the
    // update touched an index.
    const std::map<QString, QString> indicesAntes = indices(compartida());
    conIdsReutilizables(compartida());
    conIdsReutilizables(local());
    const auto idDe = [&](db::Database& base, const char* codigo) {
        return base
            .scalar(QStringLiteral("SELECT vrow_id FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                    {QString::fromLatin1(codigo)})
            .toLongLong();
    };
    // Deletes the row with the highest id and adds another. If 00003 held id 3, a store that
    // reuses ids gives 3 to the new row, and one that counts on gives 4.
    const auto cambiarUltimo = [&](db::Database& base, const char* borrado, const char* nuevo) {
        base.exec(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                  {QString::fromLatin1(borrado)});
        base.exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, 'NUEVO')"),
                  {QString::fromLatin1(nuevo)});
    };
    const qint64 ultimo = idDe(compartida(), "00003");
    cambiarUltimo(compartida(), "00003", "00004");
    if (sqlite()) {
        // Confirms that the older layout was really imitated. Only SQLite has it, so PostgreSQL
        // skips this part for the shared store.
        ASSERT_EQ(idDe(compartida(), "00004"), ultimo) << "the older layout gives the number again";
        ASSERT_TRUE(db::tablesReusingRowIds(compartida()).contains(QStringLiteral("Pacientes")));
        ASSERT_TRUE(db::tablesReusingRowIds(local()).contains(QStringLiteral("Busquedas")));

        // Held by another workstation, the shared store is left as it was, and so is the local one.
        std::unique_ptr<db::Database> otro = openStore(QStringLiteral("Otro"));
        // The uncommitted write holds SQLite's only write lock on the shared store until the
        // Rollback below.
        otro->StartTransaction();
        otro->exec(QStringLiteral("UPDATE Pacientes SET NOMBRE = 'OTRO' WHERE CODIGO_PACIENTE = '00001'"));
        const QStringList antes = db::tablesReusingRowIds(compartida());
        // This marker leaves only step 108 due, and the last argument keeps the wait for the held
        // store short.
        const ResultadoActualizacion parada =
            actualizarEstructura(compartida(), local(), QStringLiteral("20261214"), {}, 200);
        EXPECT_FALSE(parada.completa());
        EXPECT_TRUE(parada.error.contains(QLatin1String("el paso 108"))) << parada.error.toStdString();
        otro->Rollback();
        EXPECT_EQ(db::tablesReusingRowIds(compartida()), antes);
        // The local store was free, yet it must not be changed either: the step does both stores
        // or neither.
        EXPECT_FALSE(db::tablesReusingRowIds(local()).isEmpty());
    }

    // Read again on both engines, since only SQLite is sure to have given 00004 the old number.
    const qint64 dado = idDe(compartida(), "00004");
    const ResultadoActualizacion r = actualizarEstructura(compartida(), local(), QStringLiteral("20261214"));
    ASSERT_TRUE(r.completa()) << r.error.toStdString();
    // PostgreSQL's sequences never give a number twice; the workstation's local store is SQLite.
    EXPECT_EQ(r.pasos.back(), EstadoPaso::Ejecutado);
    EXPECT_EQ(db::tablesReusingRowIds(compartida()), QStringList());
    EXPECT_EQ(db::tablesReusingRowIds(local()), QStringList());

    // On this connection and on another workstation's, the number of a deleted last row stays
    // given.
    cambiarUltimo(compartida(), "00004", "00005");
    const qint64 quinto = idDe(compartida(), "00005");
    EXPECT_GT(quinto, dado);
    // The counter lives in the store and not in the connection, so another connection must count
    // on from the same number.
    std::unique_ptr<db::Database> otro = openStore(QStringLiteral("Otro"));
    cambiarUltimo(*otro, "00005", "00006");
    EXPECT_GT(idDe(compartida(), "00006"), quinto);
    // With the table emptied the maximum is null and coalesce gives 0. The first new row gets at
    // least 1 and is deleted, so the second must get more than 1; the older layout would give 1
    // again.
    local().exec(QStringLiteral("DELETE FROM Busquedas"));
    const qint64 busquedas =
        local().scalar(QStringLiteral("SELECT coalesce(max(vrow_id), 0) FROM Busquedas")).toLongLong();
    local().exec(QStringLiteral("INSERT INTO Busquedas (BUSCAR_DOCTOR) VALUES ('ANA')"));
    local().exec(QStringLiteral("DELETE FROM Busquedas"));
    local().exec(QStringLiteral("INSERT INTO Busquedas (BUSCAR_DOCTOR) VALUES ('LUIS')"));
    EXPECT_GT(local().scalar(QStringLiteral("SELECT vrow_id FROM Busquedas")).toLongLong(), busquedas + 1);

    // Tables, indexes and rows as they were; the verification finds every table sound.
    EXPECT_EQ(diferencias(), QStringList());
    EXPECT_EQ(indices(compartida()), indicesAntes);
    EXPECT_EQ(compartida().scalar(
                  QStringLiteral("SELECT APELLIDOS FROM Pacientes WHERE CODIGO_PACIENTE = '00001'")),
              QVariant(QStringLiteral("PEÑA GIL")));
    // Runs the verification's own examination on each table, as a second opinion beside
    // tableDifferences.
    for (const char* base : {kSharedDatabase, kLocalDatabase})
        for (const TableDefinition* def : storedTables(QString::fromLatin1(base))) {
            const ExamenTabla examen = examinarTabla(baseDe(*def), *def, {});
            EXPECT_TRUE(examen.tablaCorrecta) << def->table.name.toStdString();
        }
    if (sqlite()) {
        // Rewriting declarations could leave a file that SQLite itself finds inconsistent; its own
        // check must find nothing.
        EXPECT_EQ(compartida().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
    }

    const ResultadoActualizacion otraVez =
        actualizarEstructura(compartida(), local(), QStringLiteral("20261214"));
    EXPECT_EQ(otraVez.pasos.back(), EstadoPaso::Omitido);
}

// A marker and the step at which a run from it begins.
struct CasoMarca
{
    const char* marca;
    int primerPaso; // the first step that runs; 109: none
};

TEST_P(ActualizacionBDTest, StepsRunFromTheMarkersDateOnEqualDatesAgain)
{
    if (!datos)
        return;
    // Steps sharing the marker's date run again, so a marker equal to the last step's date still
    // gives 108, and one day later gives none.
    const CasoMarca casos[] = {{"20040101", 1},   {"20050615", 78},  {"20051123", 104},
                               {"20051124", 108}, {"20261214", 108}, {"20261215", 109}};
    for (const CasoMarca& c : casos) {
        SCOPED_TRACE(c.marca);
        // Undoes only what this marker makes due, turning primero into a step number. Each pass
        // starts from a whole store, because the one before ended with no differences.
        deshacerTodo([&](const UnidadActualizacion& u) { return u.primero + 1 >= c.primerPaso; });
        const ResultadoActualizacion r = actualizarEstructura(compartida(), local(), QLatin1String(c.marca));
        ASSERT_TRUE(r.completa()) << r.error.toStdString();
        // The two counts add up to 108: from step 78 there are 77 earlier steps and 31 executed,
        // and from 109 there are 108 and 0.
        EXPECT_EQ(contar(r, EstadoPaso::Anterior), c.primerPaso - 1);
        EXPECT_EQ(contar(r, EstadoPaso::Ejecutado), 109 - c.primerPaso);
        EXPECT_EQ(diferencias(), QStringList());
    }
    // A step dated before the marker is not run even when its effect is missing.
    deshacerTodo([](const UnidadActualizacion& u) { return u.primero == 0; });
    const ResultadoActualizacion r = actualizarEstructura(compartida(), local(), QStringLiteral("20050615"));
    EXPECT_EQ(r.pasos[0], EstadoPaso::Anterior);
    EXPECT_FALSE(db::storedColumn(local(), QStringLiteral("Busquedas"), QStringLiteral("BUSCAR_MATERIAL")));
}

TEST_P(ActualizacionBDTest, AColumnAlreadyThereIsPassedOverAndTheNextStepRuns)
{
    if (!datos)
        return;
    deshacerTodo();
    // Puts back just the one column, as if somebody had already added it to an otherwise old
    // store.
    db::addColumn(compartida(), QStringLiteral("Doctores"),
                  {QStringLiteral("DIRECTOR"), db::FieldType::Boolean});
    const int director = numeroPaso("ALTER TABLE Doctores ADD DIRECTOR BOOLEAN");
    // Guards the indexing below: a sentence not in the list would give 0, and director - 1 would
    // then fall outside pasos.
    ASSERT_EQ(director, 9);
    const ResultadoActualizacion r = actualizarEstructura(compartida(), local(), QStringLiteral("20040621"));
    ASSERT_TRUE(r.completa()) << r.error.toStdString();
    // Step 9 is at index 8. The one after it, at index 9, must still run: finding an effect in
    // place is no reason to stop.
    EXPECT_EQ(r.pasos[director - 1], EstadoPaso::Omitido);
    EXPECT_EQ(r.pasos[director], EstadoPaso::Ejecutado);
    EXPECT_TRUE(db::storedColumn(compartida(), QStringLiteral("Doctores"), QStringLiteral("ESPECIALIDAD")));
}

TEST_P(ActualizacionBDTest, NamesLongerThanTheCopyStayWholeWhenTheWideningRunsAgain)
{
    if (!datos)
        return;
    // The name has to fill the widened column to the last character, or a cut would go unnoticed.
    ASSERT_EQ(kNombreLargo.size(), 70);
    anadirDatos();
    compartida().exec(QStringLiteral("UPDATE Pruebas SET NOMBRE_PRUEBA = ?"), {kNombreLargo});
    compartida().exec(QStringLiteral("UPDATE Trabajos SET NOMBRE_PRUEBA = ?"), {kNombreLargo});
    const ResultadoActualizacion r = actualizarEstructura(compartida(), local(), QStringLiteral("20050614"));
    ASSERT_TRUE(r.completa()) << r.error.toStdString();
    // The column is already 70 wide, so the 24 steps from 72 to 95 are passed over. Running them
    // would take the names through the narrower copy field and cut them.
    EXPECT_EQ(contar(r, EstadoPaso::Omitido, 72, 95), 24);
    EXPECT_EQ(nombrePrueba("Pruebas"), kNombreLargo);
    EXPECT_EQ(nombrePrueba("Trabajos"), kNombreLargo);

    // A copy field that an earlier, interrupted widening left behind gives its names back.
    db::dropColumn(compartida(), QStringLiteral("TarifasCompanias"), QStringLiteral("NOMBRE_PRUEBA"));
    db::addColumn(compartida(), QStringLiteral("TarifasCompanias"),
                  {QStringLiteral("NOMBRE_PRUEBA2"), db::FieldType::String, 40});
    compartida().exec(QStringLiteral("UPDATE TarifasCompanias SET NOMBRE_PRUEBA2 = ?"), {kNombreCorto});
    const ResultadoActualizacion recuperada =
        actualizarEstructura(compartida(), local(), QStringLiteral("20050614"));
    ASSERT_TRUE(recuperada.completa()) << recuperada.error.toStdString();
    // The step that adds the column again at its new width counts as executed, although other
    // steps of its unit had been done before.
    EXPECT_EQ(recuperada.pasos[numeroPaso("ALTER TABLE TarifasCompanias ADD NOMBRE_PRUEBA CHAR(70)") - 1],
              EstadoPaso::Ejecutado);
    EXPECT_EQ(nombrePrueba("TarifasCompanias"), kNombreCorto);
    // Also shows that the copy field is gone, since a column left over would count as a
    // difference.
    EXPECT_EQ(diferencias(), QStringList());
}

TEST_P(ActualizacionBDTest, ATableHeldElsewhereStopsTheRunKeepsTheNamesAndTheMarker)
{
    if (!datos)
        return;
    anadirDatos();
    // Only the widenings are undone, so the first table to need work is Pruebas, the one held
    // below.
    deshacerTodo([](const UnidadActualizacion& u) { return u.clase == Clase::Ensanche; });
    FechaActualizacion = QStringLiteral("20050614");
    const QString marcador = folder.programDir() + QStringLiteral("/Actualizacion.dat");
    test::writeFile(marcador, {});
    // The marker file's time is moved a month back, so that a rewrite shows as a later time
    // however fast the test runs.
    const QDateTime antigua = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(marcador);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(antigua, QFileDevice::FileModificationTime));
    }
    registrarVentanasCore();

    // Another workstation is writing a test name, its transaction open.
    std::unique_ptr<db::Database> otro = openStore();
    // The open transaction on Pruebas keeps the update from changing that table until the
    // Rollback.
    otro->StartTransaction();
    otro->exec(QStringLiteral("UPDATE Pruebas SET NOMBRE_PRUEBA = ?"), {QStringLiteral("OTRO PUESTO")});

    test::ScriptedDialogs dialogos;
    // The answers are given in the order the dialogs must appear: the update's window first, then
    // the message about the held table.
    dialogos
        .onDialog(QStringLiteral("TActualizacionBD"),
                  [](QDialog& dialogo) {
                      auto& ventana = static_cast<TActualizacionBD&>(dialogo);
                      // Set before the run starts, so that the held table is given up after a
                      // short wait.
                      ventana.esperaMs = 200;
                      // Called directly, so the script does not depend on the window's own timer.
                      ventana.ActualizarBaseDatos();
                      // The button must work after a failure too, or the user could not leave the
                      // window; completada() tells the two endings apart.
                      EXPECT_TRUE(ventana.BotonAceptar->isEnabled());
                      EXPECT_FALSE(ventana.completada());
                      QTest::mouseClick(ventana.BotonAceptar, Qt::LeftButton);
                      return ventana.result();
                  })
        .onMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(actualizarEstructuraYMarcar(folder.programDir()));
    ASSERT_EQ(dialogos.seen().size(), 2);
    EXPECT_TRUE(
        dialogos.seen().at(1).text.contains(QLatin1String("los pasos 72 a 77 (NOMBRE_PRUEBA de Pruebas")))
        << dialogos.seen().at(1).text.toStdString();
    // Compared in whole seconds, because file systems store times with differing precision.
    EXPECT_EQ(QFileInfo(marcador).lastModified().toSecsSinceEpoch(), antigua.toSecsSinceEpoch());

    // Once released, the table must be as it was: the old name, and the column still 40 wide, with
    // no step of the unit left half done.
    otro->Rollback();
    EXPECT_EQ(nombrePrueba("Pruebas", otro.get()), kNombreCorto);
    EXPECT_EQ(
        db::storedColumn(compartida(), QStringLiteral("Pruebas"), QStringLiteral("NOMBRE_PRUEBA"))->size, 40);

    // With the table free the next start completes it, and only then is the marker rewritten.
    dialogos.onDialog(QStringLiteral("TActualizacionBD"), [](QDialog& dialogo) {
        auto& ventana = static_cast<TActualizacionBD&>(dialogo);
        ventana.ActualizarBaseDatos();
        QTest::mouseClick(ventana.BotonAceptar, Qt::LeftButton);
        return ventana.result();
    });
    EXPECT_TRUE(actualizarEstructuraYMarcar(folder.programDir()));
    EXPECT_GT(QFileInfo(marcador).lastModified(), antigua);
    EXPECT_EQ(nombrePrueba("Pruebas"), kNombreCorto);
    EXPECT_EQ(diferencias(), QStringList());
    // These hooks are global, so they are cleared for the tests that follow.
    ActualizarEstructuraBD = nullptr;
    VerificarDatos = nullptr;
}

TEST_P(ActualizacionBDTest, TwoWorkstationsUpdatingAtOnceMakeEachChangeOnce)
{
    if (!datos)
        return;
    anadirDatos();
    deshacerTodo();
    // Each workstation has a local store of its own, while both share the one shared store.
    const QString otraCarpeta = folder.path(QStringLiteral("puesto2/Datos"));
    createLocalDataFolder(otraCarpeta);
    // The second workstation's local store starts as old as the first one's.
    {
        // Lives in its own block so that this connection is closed before the thread opens the
        // same file.
        db::Database otroLocal(QStringLiteral("Database2"));
        otroLocal.openSqlite(QDir(otraCarpeta).filePath(QLatin1String(kLocalStoreFile)));
        conIdsReutilizables(otroLocal);
        // deshacerTodo has already undone the shared tables' steps; undoing them twice would fail
        // on columns that are gone. So only the local tables' steps are chosen, and the row ids
        // were dealt with just above for this store alone.
        deshacerEn(compartida(), otroLocal, [](const UnidadActualizacion& u) {
            return !deTodasLasTablas(u) && !declarada(u.operacion.tabla).isShared();
        });
    }
    // The fixture's own connections are closed so that they can't hold a table against the
    // threads, and the global pointer is cleared because what it pointed to is gone.
    datos.reset();
    Datos = nullptr;

    const QStringList locales = {QDir(folder.localDataDir()).filePath(QLatin1String(kLocalStoreFile)),
                                 QDir(otraCarpeta).filePath(QLatin1String(kLocalStoreFile))};
    std::vector<ResultadoActualizacion> resultados(2);
    // Both threads open their stores first and wait here for each other, so that the two updates
    // really overlap.
    std::latch salida(2);
    std::vector<std::thread> puestos;
    for (int i = 0; i < 2; ++i) {
        puestos.emplace_back([&, i] {
            // Opened inside the thread, because a Qt SQL connection may be used only from the
            // thread that created it.
            std::unique_ptr<db::Database> compartidaPuesto = openStore();
            db::Database localPuesto(QStringLiteral("Database2"));
            localPuesto.openSqlite(locales.at(i));
            salida.arrive_and_wait();
            // Each thread writes its own element of a vector sized beforehand, so no lock is
            // needed; the results are read after both joins.
            resultados[i] = actualizarEstructura(*compartidaPuesto, localPuesto, QStringLiteral("20040101"));
        });
    }
    for (std::thread& t : puestos)
        t.join();

    for (const ResultadoActualizacion& r : resultados)
        ASSERT_TRUE(r.completa()) << r.error.toStdString();
    for (const UnidadActualizacion& u : unidadesActualizacion()) {
        // A unit's first step stands for the unit. A shared table's change must be executed by one
        // workstation and found done by the other, giving 1. A local table's change, like that of
        // Busquedas, is made in each local store, giving 2.
        const int hechos = int(resultados[0].pasos[u.primero] == EstadoPaso::Ejecutado) +
                           int(resultados[1].pasos[u.primero] == EstadoPaso::Ejecutado);
        // Each workstation makes the row ids of its own local store unique.
        const bool compartido = !deTodasLasTablas(u) && declarada(u.operacion.tabla).isShared();
        EXPECT_EQ(hechos, compartido ? 1 : 2) << "step " << u.primero + 1;
    }
    // A new connection is needed, since the fixture's were closed above.
    std::unique_ptr<db::Database> despues = openStore();
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kSharedDatabase)))
        EXPECT_EQ(db::tableDifferences(*despues, def->table), QStringList());
    // The widening moves names through a copy field, so two runs mixing their steps could lose
    // them.
    EXPECT_EQ(nombrePrueba("Presupuestos", despues.get()), kNombreCorto);
}

// One opening of the window: the marker it starts from and whether the users table is open
// beforehand.
struct CasoVentana
{
    const char* nombre;
    const char* marca;
    bool doctoresAbierta;
};

TEST_P(ActualizacionBDTest, TheWindowRunsOnItsFirstTickAndLeavesTheUsersTableAsItFoundIt)
{
    if (!datos)
        return;
    // One case has work to do and the other has none, paired with the two states of the users
    // table.
    const CasoVentana casos[] = {{"users table closed, the last steps to run", "20050615", false},
                                 {"users table open, nothing to run", "20051124", true}};
    for (const CasoVentana& c : casos) {
        SCOPED_TRACE(c.nombre);
        const bool ejecuta = qstrcmp(c.marca, "20050615") == 0;
        // Undoes steps 78 to 108, which are the 31 counted below.
        if (ejecuta)
            deshacerTodo([](const UnidadActualizacion& u) { return u.primero + 1 >= 78; });
        FechaActualizacion = QLatin1String(c.marca);
        db::Table& doctores = *datos->Doctores;
        if (c.doctoresAbierta)
            doctores.Open();
        {
            TActualizacionBD ventana;
            // The constructor closes the users table, so that the window's own program does not
            // hold a table it is about to change.
            EXPECT_FALSE(doctores.Active());
            EXPECT_FALSE(ventana.BotonAceptar->isEnabled());
            ventana.show();
            // Waits with the event loop running, because the update starts from a timer tick after
            // show() and enables the button when it ends.
            ASSERT_TRUE(test::waitFor([&] { return ventana.BotonAceptar->isEnabled(); }));
            EXPECT_TRUE(ventana.Label1->isHidden());
            // The bar must reach the end even when no step had anything to do.
            EXPECT_EQ(ventana.Progreso->value(), 100);
            EXPECT_TRUE(ventana.completada());
            const int ejecutados = int(std::count(ventana.resultado().pasos.begin(),
                                                  ventana.resultado().pasos.end(), EstadoPaso::Ejecutado));
            EXPECT_EQ(ejecutados, ejecuta ? 31 : 0);
            EXPECT_FALSE(doctores.Active());
            QTest::keyClick(ventana.BotonAceptar, Qt::Key_Return);
            // Leaving the window by the button opens the users table again if it was open before,
            // and leaves it closed otherwise.
            EXPECT_TRUE(ventana.isHidden());
            EXPECT_EQ(doctores.Active(), c.doctoresAbierta);
        }
        // Asked again once the window is destroyed: its destructor must not change the table's
        // state a second time.
        EXPECT_EQ(doctores.Active(), c.doctoresAbierta);
        // The next case starts with the table closed.
        doctores.Close();
    }
}

// Instantiates the parameterised tests for the engines; a TEST_P body does not run without an
// instantiation.
VELMORA_ENGINE_TESTS(ActualizacionBDTest);

} // namespace
