/*
 * Drives backup and restore mostly through their window, then checks the status text, the
 * archive's entries and the database. Dialog answers are queued before the click that needs them,
 * because the click runs the dialogs; the allUsed checks then prove that the expected dialog was
 * shown. Typical tests make a backup, change the data and restore, so that a restore which did
 * nothing, or a refusal which changed something, shows in the patient list. Where a second
 * workstation or a killable restore is needed, a helper process is started on the same store and
 * data folder.
 */
#include "core/CopiaSeguridadFixture.h"
#include "platform/cd/DiscWriter.h"
#include "platform/db/Table.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/zip/Archive.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TroubledFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <utime.h>

using namespace velmora;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {

// Sets a file's last-write time.
void fechar(const QString& fichero, const QDateTime& cuando)
{
    struct utimbuf t
    {
    };
    // Access and modification times get the same value in whole seconds; any fraction of a second
    // in the given time is dropped.
    t.actime = t.modtime = static_cast<time_t>(cuando.toSecsSinceEpoch());
    // A fatal assertion here leaves just this helper; the calling test goes on with the file's old
    // time.
    ASSERT_EQ(::utime(QFile::encodeName(fichero).constData(), &t), 0);
}

TEST(CopiaNombres, ProposesTheKindAndTheDayInWords)
{
    // The day is padded to two digits and the month is written in Spanish, so 7 March gives "07 de
    // marzo".
    EXPECT_EQ(copia::nombrePropuesto(copia::Tipo::Completa, QDate(2026, 3, 7)),
              QStringLiteral("Copia Completa de Seguridad del 07 de marzo"));
    EXPECT_EQ(copia::nombrePropuesto(copia::Tipo::Parcial, QDate(2026, 12, 24)),
              QStringLiteral("Copia Parcial de Seguridad del 24 de diciembre"));
}

TEST(CopiaPoda, DeletesOnlyArchivesOlderThanFiveDaysAndOnlyFromThree)
{
    QTemporaryDir dir;
    const QDate hoy(2026, 3, 10);
    // Ages are measured against the midnight that begins the given day, so the file times below
    // are set relative to it and do not depend on the hour at which the test runs.
    const QDateTime inicio(hoy, QTime(0, 0));
    auto archivo = [&](const char* nombre, const QDateTime& cuando) {
        const QString f = dir.filePath(QString::fromLatin1(nombre));
        writeFile(f, "x");
        // Set after the content is written, since writing the file would bring its time back to
        // the present.
        fechar(f, cuando);
        return f;
    };
    const QString seisDias = archivo("seis.zip", inicio.addDays(-6));
    // One minute inside the limit: 5 March 00:01 against 10 March. The six-day file, 4 March
    // 00:00, lies clearly beyond it.
    const QString cincoDias = archivo("cinco.zip", inicio.addDays(-5).addSecs(60));
    const QString ayer = archivo("ayer.zip", inicio.addSecs(-60));
    const QString hoyMismo = archivo("hoy.zip", inicio.addSecs(3600));

    EXPECT_TRUE(copia::copiasCaducadas({seisDias, cincoDias}, hoy).isEmpty())
        << "two archives are always kept";
    // With three archives the age rule applies, and the six-day one is the sole candidate. The
    // same file was spared above because it came in a list of two.
    EXPECT_EQ(copia::copiasCaducadas({seisDias, ayer, hoyMismo}, hoy), QStringList{seisDias});
    EXPECT_TRUE(copia::copiasCaducadas({cincoDias, ayer, hoyMismo}, hoy).isEmpty());
}

using test::CopiaPuestoUnicoTest;
using test::CopiaSeguridadTest;

TEST_P(CopiaSeguridadTest, ABackupRestoresTheDataAsTheyWere)
{
    // The fixture's SetUp stops early when datos is not set, before it writes "Sistema.ini" or
    // installs the dialog script, so the test has nothing to work with. The other tests on this
    // fixture begin with the same check.
    if (!datos)
        return;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    writeFile(datosPath(QStringLiteral("foto.jpg")), "imagen");
    const QString archivo = copiar(QStringLiteral("Copia Completa de Seguridad del 07 de marzo"));
    EXPECT_EQ(estado, QStringLiteral("Copia Finalizada"));
    const QStringList nombres = entradas(archivo);
    EXPECT_TRUE(nombres.contains(QStringLiteral("foto.jpg")));
    EXPECT_TRUE(nombres.contains(QString::fromLatin1(copia::kManifiesto)));
    // Files that belong to the running store and not to its content must stay out: SQLite's "-wal"
    // and "-shm" companions, the lock files, and "velmora.pgsql", which the fixture fills with the
    // store's address. Restoring them would put one moment's working state over another's.
    for (const QString& n : nombres)
        EXPECT_FALSE(n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm")) ||
                     n.endsWith(QLatin1String(".locks")) || n == QLatin1String("velmora.pgsql"))
            << n.toStdString();

    // Both kinds of data change after the backup, a table row and a loose file, so the restore has
    // to undo each of them.
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));
    writeFile(datosPath(QStringLiteral("foto.jpg")), "cambiada");
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    // A successful restore shows no numbered message; problems elsewhere in these tests come as
    // message 21.
    EXPECT_TRUE(dialogos.messageNumbers().isEmpty());
    EXPECT_EQ(pacientes(), QStringList{QStringLiteral("GARCÍA")});
    EXPECT_EQ(readFile(datosPath(QStringLiteral("foto.jpg"))), QByteArray("imagen"));
}

TEST_P(CopiaSeguridadTest, PruningCountsOnlyOurArchivesAndHappensAfterTheWrite)
{
    if (!datos)
        return;
    const QDateTime inicio(QDate::currentDate(), QTime(0, 0));
    const QString seis = copiar(QStringLiteral("seis"));
    const QString ayer = copiar(QStringLiteral("ayer"));
    const QString hoy = copiar(QStringLiteral("hoy"));
    // The three archives are made today and then given older dates, because the file's last-write
    // time is what the age is taken from.
    fechar(seis, inicio.addDays(-6));
    fechar(ayer, inicio.addSecs(-60));
    const QString ajena = QDir(copias).filePath(QStringLiteral("mis fotos.zip"));
    // An empty but well-formed ZIP: the end record alone, 22 bytes, with no entries and so no
    // manifest. At thirty days old it would be deleted if age and the ".zip" ending were enough.
    writeFile(ajena, "PK\x05\x06" + QByteArray(18, '\0'));
    fechar(ajena, inicio.addDays(-30));

    // A backup that fails deletes nothing.
    {
        test::TroubledFolder lleno(QDir(copias).filePath(QStringLiteral("lleno")));
        QString porque;
        // When the full disk cannot be set up on this machine, this part is passed over and the
        // test goes on with the ordinary backup.
        if (lleno.make(test::TroubledFolder::Trouble::Full, &porque)) {
            ModoRestaurar = 0;
            TCopiaSeguridad ventana;
            dialogos.onFile(lleno.filePath(QStringLiteral("falla"))).onMessageBox(QMessageBox::Ok);
            ventana.BitBtn1->click();
            EXPECT_NE(ventana.LCDEstado->text(), QStringLiteral("Copia Finalizada"));
            // The name typed has no ending; the archive would be "falla.zip", and not even a
            // partial one may remain.
            EXPECT_FALSE(QFile::exists(lleno.filePath(QStringLiteral("falla.zip"))));
            EXPECT_TRUE(dialogos.allUsed()) << "the error reached the error box";
        }
    }
    const QString nueva = copiar(QStringLiteral("nueva"));
    EXPECT_EQ(estado, QStringLiteral("Copia Finalizada"));
    // Three earlier archives of the program's own were present (seis, ayer, hoy), which is enough
    // for the age rule, and seis is the one past five days.
    EXPECT_FALSE(QFile::exists(seis)) << "ours, six days old";
    EXPECT_TRUE(QFile::exists(ayer));
    EXPECT_TRUE(QFile::exists(hoy));
    EXPECT_TRUE(QFile::exists(nueva));
    EXPECT_TRUE(QFile::exists(ajena)) << "the user's own archive is not ours to delete";
}

// A backup into a folder that cannot take it leaves no archive and never says "Copia Finalizada":
// a full disk reaches the error box, a read-only one is a drive that is not ready (message 24).
TEST_P(CopiaSeguridadTest, ABackupThatCannotBeWrittenIsReported)
{
    if (!datos)
        return;
    for (const auto trouble :
         {test::TroubledFolder::Trouble::Full, test::TroubledFolder::Trouble::ReadOnly}) {
        // Selects the folder name as well as the dialog expected below: an error box for the full
        // disk, numbered message 24 for the read-only folder.
        const bool full = trouble == test::TroubledFolder::Trouble::Full;
        test::TroubledFolder carpeta(
            QDir(copias).filePath(full ? QStringLiteral("llena") : QStringLiteral("lectura")));
        QString porque;
        if (!carpeta.make(trouble, &porque)) {
            std::cout << "skipped: " << porque.toStdString() << std::endl;
            // A trouble that cannot be produced here skips its own round and leaves the other one
            // to run.
            continue;
        }
        ModoRestaurar = 0;
        TCopiaSeguridad ventana;
        dialogos.onFile(carpeta.filePath(QStringLiteral("copia")));
        if (full)
            dialogos.onMessageBox(QMessageBox::Ok);
        else
            dialogos.onMessageNumber(24);
        ventana.BitBtn1->click();
        // An unused answer would mean that the backup failed without telling the user.
        EXPECT_TRUE(dialogos.allUsed()) << (full ? "full" : "read-only");
        EXPECT_NE(ventana.LCDEstado->text(), QStringLiteral("Copia Finalizada"));
        EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("copia.zip"))));
        EXPECT_TRUE(ventana.BitBtn1->isEnabled()) << "the window is free again";
    }
}

TEST_P(CopiaSeguridadTest, TwoOldArchivesAreKept)
{
    if (!datos)
        return;
    const QDateTime inicio(QDate::currentDate(), QTime(0, 0));
    const QString a = copiar(QStringLiteral("a"));
    const QString b = copiar(QStringLiteral("b"));
    fechar(a, inicio.addDays(-20));
    fechar(b, inicio.addDays(-10));
    // The copy being written does not count towards the three: a and b are two earlier archives,
    // so they stay even at 20 and 10 days old. In the pruning test above there were three earlier
    // ones and the old one went.
    copiar(QStringLiteral("c"));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
}

TEST_P(CopiaSeguridadTest, APartialBackupTakesTheMatchingTablesAndFilesOnly)
{
    if (!datos)
        return;
    // The two files differ in whether their name matches the partial selection: the patient
    // picture must go in and the other file must stay out.
    writeFile(datosPath(QStringLiteral("PACIENTE 1.jpg")), "a");
    writeFile(datosPath(QStringLiteral("Otro.txt")), "b");
    const QString archivo = copiar(QStringLiteral("parcial"), copia::Tipo::Parcial);
    const QStringList nombres = entradas(archivo);
    EXPECT_TRUE(nombres.contains(QStringLiteral("PACIENTE 1.jpg")));
    EXPECT_FALSE(nombres.contains(QStringLiteral("Otro.txt")));
    zip::ArchiveReader lector(archivo);
    // find gives the entry's index, which read takes.
    const QByteArray manifiesto = lector.read(lector.find(QString::fromLatin1(copia::kManifiesto)));
    // The quotes are part of the search, so a longer table name that merely contains "Pacientes"
    // or "Consulta" would not satisfy it.
    EXPECT_TRUE(manifiesto.contains("\"Pacientes\"")) << manifiesto.constData();
    EXPECT_TRUE(manifiesto.contains("\"Consulta\"")) << manifiesto.constData();
    EXPECT_FALSE(manifiesto.contains("\"Doctores\"")) << manifiesto.constData();

    // The partial archive restores its tables only.
    anadirPaciente(QStringLiteral("00009"), QStringLiteral("NUEVO"));
    db->exec(QStringLiteral("INSERT INTO Doctores (DOCTOR) VALUES ('OTRO')"));
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    // No patient existed when the archive was made, so restoring Pacientes removes "NUEVO". The
    // row added to Doctores after the backup survives because that table is not in the archive.
    EXPECT_TRUE(pacientes().isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Doctores WHERE DOCTOR = 'OTRO'")).toInt(), 1);
}

// Restores refused before anything changes: message 21, data as they were.
TEST_P(CopiaSeguridadTest, DamagedForeignOrHostileArchivesAreRefused)
{
    if (!datos)
        return;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    const QString buena = copiar(QStringLiteral("buena"));
    // Added after the good backup, so the data now differ from every archive built from it. Had a
    // refused restore been applied, this patient would be gone.
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));
    // Has the same base name as the "../x" entry below; its content shows whether that entry was
    // written inside the data folder with its path stripped.
    writeFile(datosPath(QStringLiteral("x")), "mio");

    QTemporaryDir dir;
    const QString fuera = dir.filePath(QStringLiteral("fuera.zip"));
    {
        zip::ArchiveReader lector(buena);
        zip::ArchiveWriter escritor(fuera);
        // All entries of the good archive are carried over, so the extra entry that follows is the
        // one reason left to refuse it.
        for (int i = 0; i < lector.entries().size(); ++i)
            escritor.addData(lector.entries().at(i).name, lector.read(i));
        // The path climbs out of the data folder. The check at the end of the loop looks for the
        // file it would have created there.
        escritor.addData(QStringLiteral("../x"), "ajeno");
        escritor.commit();
    }
    const QString ajena = dir.filePath(QStringLiteral("ajena.zip"));
    {
        zip::ArchiveWriter escritor(ajena);
        // The entry bears the name of the SQLite store, but the archive has no manifest and the
        // content is plain text.
        escritor.addData(QStringLiteral("velmora.sqlite3"), "cualquier cosa");
        escritor.commit();
    }
    const QString danada = dir.filePath(QStringLiteral("danada.zip"));
    {
        zip::ArchiveReader lector(buena);
        zip::ArchiveWriter escritor(danada, 0);
        for (int i = 0; i < lector.entries().size(); ++i)
            escritor.addData(lector.entries().at(i).name, lector.read(i));
        escritor.commit();
        QByteArray bytes = readFile(danada);
        // An exclusive-or with a non-zero value always changes the byte, so the archive is sure to
        // differ from what was written, while its size stays the same.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
        writeFile(danada, bytes);
    }
    for (const QString& archivo : {fuera, ajena, danada}) {
        // The same three checks hold for every archive: message 21 is shown, the patients are both
        // there and the loose file is untouched.
        restaurar(archivo, 21);
        EXPECT_NE(estado, QStringLiteral("Fin de Restauracion")) << archivo.toStdString();
        EXPECT_TRUE(dialogos.allUsed()) << archivo.toStdString();
        EXPECT_EQ(pacientes(), (QStringList{QStringLiteral("GARCÍA"), QStringLiteral("LÓPEZ")}));
        EXPECT_EQ(readFile(datosPath(QStringLiteral("x"))), QByteArray("mio"));
        EXPECT_FALSE(QFile::exists(QDir(folder.dataDir()).filePath(QStringLiteral("../x"))));
    }
}

// One way of spoiling a store copy. A row sets either contenido, which replaces the entry's bytes,
// or sinTabla, which drops a table from the genuine copy; when sinTabla is set, contenido is not
// looked at.
struct CasoNoAlmacen
{
    const char* entrada;   // the store copy replaced; nullptr: the shared store's
    const char* contenido; // what it holds instead, or
    const char* sinTabla;  // the table missing from it
    // Also set for the missing-table case, because that one edits the copy by opening it as a
    // SQLite file.
    bool soloSqlite;       // the local store is restored on SQLite only
    const char* porque;    // the detail after "La copia «archivo» está dañada: " (%1: the copy)
};

// An archive whose store copy is not a store (or lacks a table its manifest lists), in the single
// workstation's layout where the local store goes into the archive too: message 21, its detail in
// Spanish naming the copy (not the engine's own words), and the data as they were.
TEST_P(CopiaPuestoUnicoTest, AStoreCopyThatIsNotAStoreIsRefusedInSpanish)
{
    if (!datos)
        return;
    const bool sqlite = GetParam() == db::Engine::SQLite;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    const QString buena = copiar(QStringLiteral("buena"));
    // Checked first because one of the cases replaces this entry. If it were absent, the rebuilt
    // archive would equal the good one and be restored without complaint.
    ASSERT_TRUE(entradas(buena).contains(QString::fromLatin1(copia::kCopiaLocal)));
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));

    QTemporaryDir dir;
    const char* noEs = "«%1» no es una base de datos.";
    const CasoNoAlmacen casos[] = {
        {nullptr, "cualquier cosa", nullptr, false, noEs},
        {nullptr, "", nullptr, false, noEs},
        {copia::kCopiaLocal, "cualquier cosa", nullptr, true, noEs},
        {nullptr, nullptr, "Pacientes", true, "falta la tabla Pacientes en «%1»."}};
    for (const CasoNoAlmacen& caso : casos) {
        if (caso.soloSqlite && !sqlite)
            continue;
        // Without a given entry the shared store's copy is meant, whose name depends on the
        // engine: a database file on SQLite, a dump on PostgreSQL.
        const QString entrada = caso.entrada
                                    ? QString::fromLatin1(caso.entrada)
                                    : QString::fromLatin1(sqlite ? copia::kCopiaCompartida : copia::kVolcado);
        SCOPED_TRACE(entrada.toStdString() + ": " +
                     QString::fromUtf8(caso.porque).arg(entrada).toStdString());
        const QString archivo = dir.filePath(QStringLiteral("ajena.zip"));
        // The cases share one archive path, so the previous case's file is removed before the next
        // is written.
        QFile::remove(archivo);
        {
            zip::ArchiveReader lector(buena);
            zip::ArchiveWriter escritor(archivo);
            for (int i = 0; i < lector.entries().size(); ++i) {
                const QString nombre = lector.entries().at(i).name;
                QByteArray bytes = lector.read(i);
                // Decides how the targeted entry is altered; the remaining entries, the manifest
                // among them, pass through unchanged. The manifest therefore still lists the
                // dropped table, which is the contradiction the restore must notice.
                if (nombre == entrada && caso.sinTabla) {
                    const QString fichero = dir.filePath(QStringLiteral("sin-tabla.sqlite3"));
                    writeFile(fichero, bytes);
                    {
                        // The inner block ends the database object's life before the file is read
                        // back, so the bytes put into the archive come from a file no longer in
                        // use.
                        db::Database copia(QStringLiteral("SinTabla"));
                        copia.openSqlite(fichero);
                        copia.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(caso.sinTabla)));
                    }
                    bytes = readFile(fichero);
                } else if (nombre == entrada) {
                    bytes = caso.contenido;
                }
                escritor.addData(nombre, bytes);
            }
            escritor.commit();
        }
        restaurar(archivo, 21);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_NE(estado, QStringLiteral("Fin de Restauracion"));
        const QString detalle = informacion->MemoDetalles->toPlainText();
        // Two names appear in the detail: the archive's full path in the outer sentence and the
        // entry's name in the inner one, for example "falta la tabla Pacientes en «...»" for the
        // dropped table.
        EXPECT_TRUE(detalle.contains(QStringLiteral("  La copia «%1» está dañada: ").arg(archivo) +
                                     QString::fromUtf8(caso.porque).arg(entrada)))
            << detalle.toStdString();
        // The engine's English wording or the name of its tool would show that a raw error had
        // been passed on to the user.
        EXPECT_FALSE(detalle.contains(QStringLiteral("database")) ||
                     detalle.contains(QStringLiteral("pg_restore")))
            << detalle.toStdString();
        EXPECT_EQ(pacientes(), (QStringList{QStringLiteral("GARCÍA"), QStringLiteral("LÓPEZ")}));
    }
}

TEST_P(CopiaSeguridadTest, ARestoreIsRefusedWhileAnotherWorkstationUsesTheData)
{
    if (!datos)
        return;
    // This process announces itself as a workstation too. The restore at the end succeeds with
    // that announcement in place, so a program's own presence must not block it.
    copia::anunciarPuesto(*datos->Database1, folder.dataDir());
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    const QString archivo = copiar(QStringLiteral("copia"));
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));

    QProcess otro;
    // The helper plays the second workstation. It prints "listo" when ready, and the restore waits
    // for that; started sooner, it might find nobody else present.
    otro.start(QStringLiteral(VELMORA_COPIA_PUESTO),
               {storeAddress(), folder.dataDir(), QStringLiteral("presente")});
    ASSERT_TRUE(otro.waitForReadyRead(30000)) << otro.readAllStandardError().toStdString();
    ASSERT_TRUE(otro.readAllStandardOutput().contains("listo"));
    restaurar(archivo, 21);
    EXPECT_TRUE(dialogos.allUsed());
    // Both patients are still there, although the archive holds just the first.
    EXPECT_EQ(pacientes().size(), 2);

    // Closing its standard input lets the helper end. Once it has exited, the very archive that
    // was refused can be restored.
    otro.closeWriteChannel();
    ASSERT_TRUE(otro.waitForFinished(30000));
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    EXPECT_EQ(pacientes(), QStringList{QStringLiteral("GARCÍA")});
}

TEST_P(CopiaSeguridadTest, ARestoreKilledHalfWayLeavesTheOldDataOrTheNew)
{
    if (!datos)
        return;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    // Enough rows that the restore takes a while.
    db->exec(QStringLiteral("CREATE TABLE Relleno (N INTEGER, TEXTO VARCHAR(200))"));
    // One transaction spans the 20000 inserts, which spares a commit for every row.
    db->StartTransaction();
    for (int i = 0; i < 20000; ++i)
        db->exec(QStringLiteral("INSERT INTO Relleno (N, TEXTO) VALUES (?, ?)"),
                 {i, QString(150, QLatin1Char('a' + i % 26))});
    db->Commit();
    const QString archivo = copiar(QStringLiteral("copia"));
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));

    // The restore runs in a process of its own, because it is going to be killed and the test has
    // to outlive it.
    QProcess restaura;
    restaura.start(QStringLiteral(VELMORA_COPIA_PUESTO),
                   {storeAddress(), folder.dataDir(), QStringLiteral("restaurar"), archivo});
    ASSERT_TRUE(restaura.waitForReadyRead(30000));
    // Killed once the archive is being unpacked beside the data.
    const bool aMedias = QTest::qWaitFor(
        [&] {
            // The wait ends when the hidden ".restaurar-*" folder appears in the data folder, or
            // when the helper has already finished. The second condition keeps a fast restore from
            // using up the whole timeout; its result, the new data, is accepted below.
            // QDir::Hidden is needed because names that begin with a dot are otherwise left out.
            return restaura.state() != QProcess::Running ||
                   !QDir(folder.dataDir())
                        .entryList({QStringLiteral(".restaurar-*")}, QDir::Dirs | QDir::Hidden)
                        .isEmpty();
        },
        30000);
    ASSERT_TRUE(aMedias);
    ::kill(static_cast<pid_t>(restaura.processId()), SIGKILL);
    // SIGKILL gives the helper no chance to tidy up, so whatever it had begun is left as it stood.
    // Waiting here makes sure that it is gone before the data are read.
    restaura.waitForFinished(30000);

    // "GARCÍA" alone is the archive's state; both names are the state before the restore. Anything
    // else, an empty list included, would be a mixture.
    const QStringList ahora = pacientes();
    EXPECT_TRUE(ahora == QStringList{QStringLiteral("GARCÍA")} ||
                ahora == (QStringList{QStringLiteral("GARCÍA"), QStringLiteral("LÓPEZ")}))
        << ahora.join(QLatin1Char(',')).toStdString();
    // The filler rows number 20000 in the old data and in the archive alike, so this count holds
    // whichever state survived, and a half-filled table would fail it.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Relleno")).toInt(), 20000);
    // And the data can be restored afterwards.
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    EXPECT_EQ(pacientes(), QStringList{QStringLiteral("GARCÍA")});
}

TEST_P(CopiaSeguridadTest, AnOlderStructureIsRestoredAndUpdated)
{
    if (!datos)
        return;
    // A table the structure update creates, missing from the older data.
    ASSERT_TRUE(db->tableExists(QStringLiteral("ComisionesDoctores")));
    // Dropped before the backup, so the archive lacks the table and the running store lacks it
    // too. Its presence after the restore can come from the structure update alone.
    db->exec(QStringLiteral("DROP TABLE ComisionesDoctores"));
    const QString archivo = copiar(QStringLiteral("antigua"));
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("ComisionesDoctores")));
}

TEST_P(CopiaSeguridadTest, ABackupIsOneSnapshotWhileAnotherWorkstationWrites)
{
    if (!datos)
        return;
    // The helper writes pairs of rows that share N while the backup runs. A backup taken at one
    // instant holds both rows of a pair or neither.
    db->exec(QStringLiteral("CREATE TABLE Pares (N INTEGER, LADO INTEGER)"));
    QTemporaryDir dir;
    const QString parar = dir.filePath(QStringLiteral("parar"));
    QProcess escritor;
    escritor.start(QStringLiteral(VELMORA_COPIA_PUESTO),
                   {storeAddress(), folder.dataDir(), QStringLiteral("pares"), parar});
    // Waits for the writer's first output, so that the backup does not start before the writer is
    // running.
    ASSERT_TRUE(escritor.waitForReadyRead(30000)) << escritor.readAllStandardError().toStdString();
    const QString archivo = copiar(QStringLiteral("durante"));
    // The appearance of this file tells the writer to stop; its exit code is then checked, so that
    // a writer which failed does not pass as a clean run.
    writeFile(parar, "");
    ASSERT_TRUE(escritor.waitForFinished(60000));
    EXPECT_EQ(escritor.exitCode(), 0) << escritor.readAllStandardError().toStdString();
    EXPECT_EQ(estado, QStringLiteral("Copia Finalizada"));

    zip::ArchiveReader lector(archivo);
    // Counts the rows found for each N, whichever way the engine's copy is read.
    QMap<int, int> lados;
    if (GetParam() == db::Engine::SQLite) {
        lector.extract(lector.find(QStringLiteral("velmora.sqlite3")),
                       dir.filePath(QStringLiteral("c.sqlite3")));
        {
            // The query and the connection live in this inner block because Qt requires that none
            // is in use when removeDatabase is called with the connection's name.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pares"));
            c.setDatabaseName(dir.filePath(QStringLiteral("c.sqlite3")));
            ASSERT_TRUE(c.open());
            QSqlQuery q(QStringLiteral("SELECT N FROM Pares"), c);
            while (q.next())
                ++lados[q.value(0).toInt()];
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pares"));
    } else {
        lector.extract(lector.find(QStringLiteral("velmora.pgdump")), dir.filePath(QStringLiteral("v.dump")));
        QProcess texto;
        // Turns the dump into text on standard output. The table is named in lower case because
        // PostgreSQL folds unquoted names, so CREATE TABLE Pares made "pares".
        texto.start(QStringLiteral("pg_restore"),
                    {QStringLiteral("--data-only"), QStringLiteral("--table=pares"), QStringLiteral("-f"),
                     QStringLiteral("-"), dir.filePath(QStringLiteral("v.dump"))});
        ASSERT_TRUE(texto.waitForFinished(60000));
        bool dentro = false;
        for (const QByteArray& linea : texto.readAllStandardOutput().split('\n')) {
            // Rows stand between the "COPY " line and the line "\.". The header and the terminator
            // take their own branches and are not counted. A row has its columns separated by tabs
            // with N first, so one that begins with 7 adds one to lados[7].
            if (linea.startsWith("COPY "))
                dentro = true;
            else if (linea == "\\.")
                dentro = false;
            else if (dentro)
                ++lados[linea.split('\t').value(0).toInt()];
        }
    }
    // Without this check an empty result would pass, since the loop below would have nothing to
    // compare.
    EXPECT_FALSE(lados.isEmpty());
    for (auto it = lados.cbegin(); it != lados.cend(); ++it)
        EXPECT_EQ(it.value(), 2) << "pair " << it.key() << " is torn";
}

TEST_P(CopiaSeguridadTest, TheArchiveIsWrittenToABlankDisc)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return; // the disc does not depend on the engine
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    QTemporaryDir dir;
    const QString disco = dir.filePath(QStringLiteral("disco.iso"));
    // An empty file plays the blank disc; the "stdio:" prefix below makes the writing library
    // treat it as a drive.
    writeFile(disco, {});
    ModoRestaurar = 0;
    TCopiaSeguridad ventana;
    ventana.show();
    EXPECT_FALSE(ventana.B2->isEnabled());
    ventana.B1->click();
    EXPECT_TRUE(ventana.B2->isEnabled());
    ventana.cbDrives->addItem(QStringLiteral("imagen"), QString(QStringLiteral("stdio:") + disco));
    // The image was appended last, so count() - 1 selects it whatever real drives were listed
    // before it.
    ventana.cbDrives->setCurrentIndex(ventana.cbDrives->count() - 1);
    ventana.B3->setChecked(true);
    dialogos.onFile(QDir(copias).filePath(QStringLiteral("Copia Completa de Seguridad del 07 de marzo")));
    ventana.BitBtn1->click();
    // The writing goes on after click returns, so the status is read once the window is no longer
    // busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ventana.ocupada(); }, 60000));
    EXPECT_EQ(ventana.LCDEstado->text(), QStringLiteral("CD GRABADO CON EXITO"));
    EXPECT_FALSE(QFile::exists(ventana.ultimaCopia())) << "\"Borrar Copia de Disco Duro\"";
    QProcess lista;
    // Joliet names are listed (-J) because the plain ISO 9660 ones cannot hold this long name with
    // its spaces. If the tool fails to run, its output is empty and the check below fails.
    lista.start(QStringLiteral("isoinfo"),
                {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), disco});
    lista.waitForFinished(30000);
    EXPECT_TRUE(lista.readAllStandardOutput().contains("Copia Completa de Seguridad del 07 de marzo.zip"));

    // The disc is no longer blank: a second copy is refused and the disc left as it is.
    const QByteArray antes = readFile(disco);
    ventana.B3->setChecked(false);
    dialogos.onFile(QDir(copias).filePath(QStringLiteral("otra")));
    ventana.BitBtn1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ventana.ocupada(); }, 60000));
    EXPECT_EQ(ventana.LCDEstado->text(), QStringLiteral("ERROR EN GRABACION DE CD"));
    EXPECT_EQ(readFile(disco), antes);
    // A failed disc leaves the archive on the hard disk, where it is now the only copy.
    EXPECT_TRUE(QFile::exists(ventana.ultimaCopia()));
}

TEST_P(CopiaSeguridadTest, ADiscWithoutRoomIsReportedWithTheSizes)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return;
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    QTemporaryDir dir;
    test::TroubledFolder pequena(dir.filePath(QStringLiteral("pequena")), 64);
    // A total above 1 MiB means that the small file system was not mounted and the folder lies on
    // the ordinary disk, where the shortage could not happen.
    if (QStorageInfo(pequena.path()).bytesTotal() > 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    const QString disco = pequena.filePath(QStringLiteral("disco.iso"));
    writeFile(disco, {});
    QByteArray grande(400 * 1024, '\0');
    for (int i = 0; i < grande.size(); ++i)
        grande[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    // Placed in the data folder so that the backup takes it along. The archive itself goes to the
    // usual backup folder, so the shortage concerns the disc alone.
    writeFile(datosPath(QStringLiteral("grande.bin")), grande);
    ModoRestaurar = 0;
    TCopiaSeguridad ventana;
    ventana.B1->click();
    ventana.cbDrives->addItem(QStringLiteral("imagen"), QString(QStringLiteral("stdio:") + disco));
    ventana.cbDrives->setCurrentIndex(ventana.cbDrives->count() - 1);
    dialogos.onFile(QDir(copias).filePath(QStringLiteral("grande")));
    ventana.BitBtn1->click();
    // Read straight after the click, without waiting as the disc test above does: the lack of room
    // is expected to be known by then.
    EXPECT_EQ(ventana.LCDEstado->text(), QStringLiteral("ERROR EN GRABACION DE CD"));
    // The fixed words around the two sizes are compared; the figures themselves depend on the
    // archive and the file system.
    EXPECT_TRUE(
        ventana.Memo1->toPlainText().startsWith(QStringLiteral("INSUFICIENTE ESPACIO EN CD. REQUERIDO ")))
        << ventana.Memo1->toPlainText().toStdString();
    EXPECT_TRUE(ventana.Memo1->toPlainText().contains(QStringLiteral("KB ,  DISPONIBLE ")));
    EXPECT_TRUE(QFile::exists(ventana.ultimaCopia()));
}

TEST_P(CopiaSeguridadTest, InformationModeDescribesAndDoesNothingElse)
{
    if (!datos)
        return;
    ModoRestaurar = 0;
    TCopiaSeguridad ventana;
    // The mode is a switch shared by the whole program, so it is turned off again right after the
    // clicks, before it can affect other windows or tests.
    ui::InformationMode::setOn(true);
    ventana.BitBtn1->click();
    ventana.B1->click();
    ui::InformationMode::setOn(false);
    // In this mode the click must not toggle the button, nor enable the control that depends on
    // it.
    EXPECT_FALSE(ventana.B1->isChecked());
    EXPECT_FALSE(ventana.B2->isEnabled());
    EXPECT_TRUE(dialogos.seen().isEmpty()) << "no save dialog";
    // The backup folder may not exist at all, which also counts as no archive written.
    EXPECT_FALSE(QDir(copias).exists() && !QDir(copias).entryList({QStringLiteral("*.zip")}).isEmpty());
}

VELMORA_ENGINE_TESTS(CopiaSeguridadTest);
// googletest ties tests to the fixture class named in them, so this runs the single-workstation
// test and does not repeat those of the base fixture.
VELMORA_ENGINE_TESTS(CopiaPuestoUnicoTest);

} // namespace
