// The import of the previous Cutora version: the search of the disk for its database, and both
// variants of the import on each engine, read through unixODBC's SQLite driver.
#include "CutoraFixture.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/UiTestSupport.h"
#include "support/Rows.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using namespace velmora;
using velmora::test::CutoraTest;
using velmora::test::waitFor;

namespace {

// Creates an empty file, making the missing folders above it first. A failed open is a fatal
// failure, but ASSERT_TRUE returns only from this helper: the calling test goes on to its next
// line.
void crearFichero(const QString& ruta)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile fichero(ruta);
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
}

// The order asked for is depth first: what lies under a subfolder is listed before the files of
// the folder itself, and folders of one level go by name. The tree holds a match at three depths
// and in two letter cases, a file of another name, a link to a folder, a link to a file and a
// folder closed to reading.
TEST(BuscarFicheroTest, WalksSubfoldersFirstInNameOrderWithoutFollowingLinks)
{
    QTemporaryDir disco;
    const QString raiz = disco.path();
    crearFichero(raiz + QStringLiteral("/b/DI.DAT"));
    crearFichero(raiz + QStringLiteral("/a/di.dat"));
    crearFichero(raiz + QStringLiteral("/a/sub/di.dat"));
    crearFichero(raiz + QStringLiteral("/a/sub/otro.dat"));
    // A link back to the top would loop; a link to a file is not the file.
    ASSERT_EQ(::symlink(qPrintable(raiz), qPrintable(raiz + QStringLiteral("/a/bucle"))), 0);
    QDir().mkpath(raiz + QStringLiteral("/c"));
    // /c holds nothing but this link, so the folder must add no entry to the list even though the
    // link bears the name searched for.
    ASSERT_EQ(::symlink(qPrintable(raiz + QStringLiteral("/a/di.dat")),
                        qPrintable(raiz + QStringLiteral("/c/di.dat"))),
              0);
    // A folder that cannot be read is passed over (root reads it all the same).
    crearFichero(raiz + QStringLiteral("/cerrada/di.dat"));
    // Taken away after the file is made, since nothing could be created inside the folder
    // afterwards. The empty set leaves no read, write or enter bit for anyone.
    QFile::setPermissions(raiz + QStringLiteral("/cerrada"), QFileDevice::Permissions());
    // The kernel does not hold root to the permission bits, so under root the closed folder is
    // read and its file has to be expected.
    const bool rootLee = ::geteuid() == 0;

    // One call of the search: where it starts, whether it goes down into subfolders, and the exact
    // list, order included, that it must give.
    struct Caso
    {
        const char* nombre;
        QString carpeta;
        bool recursivo;
        QStringList esperada;
    };
    // /a/sub comes before /a's own file because subfolders go first, and /a before /b by name.
    // DI.DAT counts as a match: the name is compared without regard to case, and the path comes
    // back in the letters it has on disk. otro.dat and both links are absent.
    QStringList todas = {raiz + QStringLiteral("/a/sub/di.dat"), raiz + QStringLiteral("/a/di.dat"),
                         raiz + QStringLiteral("/b/DI.DAT")};
    // "cerrada" sorts after "a", "b" and "c", so its file goes at the end of the list.
    if (rootLee)
        todas << raiz + QStringLiteral("/cerrada/di.dat");
    const Caso casos[] = {
        {"the whole disk", raiz, true, todas},
        {"one folder without its subfolders",
         raiz + QStringLiteral("/a"),
         false,
         {raiz + QStringLiteral("/a/di.dat")}},
        {"a folder given with its slash",
         raiz + QStringLiteral("/a/"),
         false,
         {raiz + QStringLiteral("/a/di.dat")}},
        {"the top alone", raiz, false, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QStringList lista;
        int pasos = 0;
        // The callback is told of the walk's progress and answers whether to go on. Here it agrees
        // each time, so whatever is missing from the list was left out by the walk itself.
        const bool entera = BuscarFichero(caso.carpeta, QStringLiteral("di.dat"), caso.recursivo, lista,
                                          [&pasos](const QString&) {
                                              ++pasos;
                                              return true;
                                          });
        // An unreadable folder does not count as an interruption: the walk still reports that it
        // got to its end.
        EXPECT_TRUE(entera);
        EXPECT_EQ(lista, caso.esperada);
        // A search of one folder does not call back at all, while one with subfolders does. Code
        // that relies on the callback to stop the search can therefore rely on it in the recursive
        // form.
        EXPECT_EQ(pasos > 0, caso.recursivo);
    }
    // The owner's rights are given back so that QTemporaryDir can empty and remove the folder when
    // it goes out of scope.
    QFile::setPermissions(raiz + QStringLiteral("/cerrada"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// On Linux each process has a file called "status" under /proc, so an empty list there means that
// the folder was refused, not that nothing matched. "/sys/" is written with its slash to show that
// the refusal does not depend on how the path ends.
TEST(BuscarFicheroTest, SystemFoldersAreNotSearched)
{
    for (const char* carpeta : {"/proc", "/sys/", "/dev"}) {
        QStringList lista;
        int pasos = 0;
        BuscarFichero(QString::fromLatin1(carpeta), QStringLiteral("status"), true, lista,
                      [&pasos](const QString&) {
                          ++pasos;
                          return true;
                      });
        EXPECT_TRUE(lista.isEmpty()) << carpeta;
        // Not one entry may be read: the folder is turned away before the walk starts, not
        // filtered afterwards.
        EXPECT_EQ(pasos, 0) << carpeta;
    }
}

// The walk says which folder it reads, and ends at the entry where it is told to stop, in
// whatever depth of subfolders.
TEST(BuscarFicheroTest, StopsWhereItIsToldAndSaysWhichFolderItReads)
{
    QTemporaryDir disco;
    const QString raiz = disco.path();
    crearFichero(raiz + QStringLiteral("/a/b/c/x.txt"));
    crearFichero(raiz + QStringLiteral("/a/b/c/y.txt"));
    crearFichero(raiz + QStringLiteral("/z/di.dat"));
    // pasosHastaParar is the number of the call that answers false; that call is itself recorded,
    // so carpetas has exactly that many paths when the walk is stopped.
    struct Caso
    {
        const char* nombre;
        int pasosHastaParar; // 0: never stops
        bool entera;
        QStringList carpetas;
        QStringList lista;
    };
    // The paths carry a closing slash, as the callback receives them. Mind the letters: a is the
    // top folder, b is /a/, c is /a/b/ and d is /a/b/c/.
    const QString a = raiz + QStringLiteral("/"), b = raiz + QStringLiteral("/a/"),
                  c = raiz + QStringLiteral("/a/b/"), d = raiz + QStringLiteral("/a/b/c/"),
                  z = raiz + QStringLiteral("/z/");
    // The full walk makes seven calls: entry "a" of the top, "b" of /a/, "c" of /a/b/, x.txt and
    // y.txt of /a/b/c/ (hence d twice), then "z" of the top, and last di.dat in /z/. Stopping at
    // the seventh leaves the list empty because the answer is asked for before the match is added.
    const Caso casos[] = {
        {"to its end", 0, true, {a, b, c, d, d, a, z}, {raiz + QStringLiteral("/z/di.dat")}},
        {"stopped at the first entry", 1, false, {a}, {}},
        {"stopped deep down", 4, false, {a, b, c, d}, {}},
        {"stopped just before the match", 7, false, {a, b, c, d, d, a, z}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QStringList carpetas, lista;
        const bool entera =
            BuscarFichero(raiz, QStringLiteral("di.dat"), true, lista, [&](const QString& carpeta) {
                carpetas << carpeta;
                // The size already counts the present call: with 4, the sizes 1, 2 and 3 go on and
                // the fourth call stops the walk.
                return caso.pasosHastaParar == 0 || carpetas.size() < caso.pasosHastaParar;
            });
        EXPECT_EQ(entera, caso.entera);
        EXPECT_EQ(carpetas, caso.carpetas);
        EXPECT_EQ(lista, caso.lista);
    }
}

// The search on its thread: it finds the first old database of the walk; stopped, even before it
// starts, it finds nothing, whatever lies on the disk.
TEST(BusquedaCutoraTest, FindsTheFirstFileOrNothingOnceStopped)
{
    QTemporaryDir disco;
    const QString raiz = disco.path();
    crearFichero(raiz + QStringLiteral("/b/di.dat"));
    crearFichero(raiz + QStringLiteral("/a/sub/DI.DAT"));
    // The folder to search is taken from the global configuration, so it must be set before a
    // BusquedaCutora is made: carpeta() already gives it before iniciar().
    configuracionCutora().raiz = raiz;
    {
        BusquedaCutora busqueda;
        EXPECT_EQ(busqueda.carpeta(), raiz);
        busqueda.iniciar();
        // The walk runs on another thread, so the test waits for its end before reading the
        // result.
        ASSERT_TRUE(waitFor([&] { return busqueda.terminada(); }));
        EXPECT_FALSE(busqueda.detenida());
        // /a is walked before /b, so the deeper file wins over /b/di.dat.
        EXPECT_EQ(busqueda.fichero(), raiz + QStringLiteral("/a/sub/DI.DAT"));
        EXPECT_GT(busqueda.entradas(), 0);
    }
    {
        // Stopped before it starts: terminada() has to be true at once, with no wait, so whoever
        // polls for the end is not left hanging by a search that had nothing to do.
        BusquedaCutora busqueda;
        busqueda.detener();
        busqueda.iniciar();
        EXPECT_TRUE(busqueda.terminada());
        EXPECT_TRUE(busqueda.detenida());
        EXPECT_TRUE(busqueda.fichero().isEmpty());
    }
    {
        // The thread may have got to any point of the walk when detener() arrives, so the test
        // asks just for what must hold in each case: the search ends, and it offers no file.
        BusquedaCutora busqueda;
        busqueda.iniciar();
        busqueda.detener();
        ASSERT_TRUE(waitFor([&] { return busqueda.terminada(); }));
        EXPECT_TRUE(busqueda.fichero().isEmpty());
    }
    // The configuration is global to the process; left as it is, it would point later tests at a
    // folder that is about to be deleted.
    configuracionCutora() = {};
}

// Adds to the shared fixture the one step these tests repeat: an import from the test's old
// database into the program's store.
class ImportacionCutoraTest : public CutoraTest
{
protected:
    // The ODBC source has to name the test's file before the import opens it, so registering comes
    // first. An ETraspasoDetenido passes through to the test, and datos must not be null here.
    void importar(VarianteTraspaso variante)
    {
        registrarOrigenCutora(base());
        TraspasarDatos(*datos, variante);
    }
};

// Gives one patient with all the fields that are mapped and another with hardly any, so that both
// the mapping and what is done with missing values can be read from the stored rows.
TEST_P(ImportacionCutoraTest, IntoAnEmptyStoreEveryRowComesMappedAsANewPatient)
{
    // SetUp returns early when there is no store, and then there is no old database either:
    // without this check the first paciente() would go through a null pointer. The same holds for
    // the check at the top of the other tests.
    if (!datos)
        return;
    // The tail " España ñ" has 9 characters, which makes 70,000 in all. With the accented letters
    // at the very end, a cut or a count of bytes taken for characters would show.
    const QString memo = QString(70000 - 9, QLatin1Char('m')) + QStringLiteral(" España ñ");
    paciente(7, {{QStringLiteral("historia"), QStringLiteral("H-77")},
                 {QStringLiteral("nombre"), QString(50, QLatin1Char('N'))},
                 {QStringLiteral("apellidos"), QStringLiteral("Muñoz Peña")},
                 {QStringLiteral("fecha de nacimiento"), QDateTime(QDate(1961, 3, 9), QTime(23, 30))},
                 {QStringLiteral("sexo"), true},
                 {QStringLiteral("domicilio"), QStringLiteral("Calle Mayor 1")},
                 {QStringLiteral("localidad"), QStringLiteral("Ávila")},
                 {QStringLiteral("cp"), QStringLiteral("05001")},
                 {QStringLiteral("telefono1"), QStringLiteral("920111111")},
                 {QStringLiteral("telefono2"), QStringLiteral("600222222")},
                 {QStringLiteral("email"), QStringLiteral("a@b.es")},
                 {QStringLiteral("idCompañia"), 3},
                 {QStringLiteral("numSS"), QStringLiteral("SS-1")},
                 {QStringLiteral("observaciones"), memo},
                 {QStringLiteral("remitidoPor"), QStringLiteral("Dr. López")},
                 {QStringLiteral("antecedentes personales"), QStringLiteral("asma")},
                 {QStringLiteral("antecedentes familiares"), QStringLiteral("psoriasis")}});
    // No company, no sex, no history number, no memos.
    paciente(8, {{QStringLiteral("sexo"), false}});
    // Its number is the idCompañia of patient 7, and the number is kept, so the patient's COMPANIA
    // still leads to it after the import.
    compania(3, QStringLiteral("Aseguradora del Norte"));
    consulta(7, QDateTime(QDate(2003, 11, 4), QTime(10, 15)),
             {{QStringLiteral("comentarios"), QStringLiteral("picor")},
              {QStringLiteral("tratamiento"), QStringLiteral("crema")},
              {QStringLiteral("estudio"), QStringLiteral("biopsia")}});

    importar(VarianteTraspaso::PrimeraEjecucion);

    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 2);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    // The new patients must leave no row in PacientesP, and SinCopiaPaciente must be back at 0
    // when the import ends.
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
    EXPECT_EQ(SinCopiaPaciente, 0);

    db::Table& p = *datos->Pacientes;
    // The old key is a number, the new one a text: 7 is stored, and must be looked up, as "7".
    const QVariantList siete{QStringLiteral("7")};
    EXPECT_EQ(campo(p, siete, QStringLiteral("NUM_HIST_CLINICA")).toString(), QStringLiteral("H-77"));
    // The old name has 50 characters and the field takes 30; the excess is cut and the row is not
    // refused.
    EXPECT_EQ(campo(p, siete, QStringLiteral("NOMBRE")).toString(), QString(30, QLatin1Char('N')));
    EXPECT_EQ(campo(p, siete, QStringLiteral("APELLIDOS")).toString(), QStringLiteral("Muñoz Peña"));
    // Only the day is kept. The 23:30 of the old value must not push it to the next one.
    EXPECT_EQ(campo(p, siete, QStringLiteral("FECHA_NACIMIENTO")).toDate(), QDate(1961, 3, 9));
    EXPECT_EQ(campo(p, siete, QStringLiteral("SEXO")).toString(), QStringLiteral("V"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("DIRECCION")).toString(), QStringLiteral("Calle Mayor 1"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("POBLACION")).toString(), QStringLiteral("Ávila"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("CODIGO_POSTAL")).toString(), QStringLiteral("05001"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("TELEFONO")).toString(), QStringLiteral("920111111"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("MOVIL")).toString(), QStringLiteral("600222222"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("E_MAIL")).toString(), QStringLiteral("a@b.es"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("COMPANIA")).toInt(), 3);
    EXPECT_EQ(campo(p, siete, QStringLiteral("NUMERO_MUTUA")).toString(), QStringLiteral("SS-1"));
    EXPECT_EQ(campo(p, siete, QStringLiteral("REFERENCIA")).toString(), QStringLiteral("Dr. López"));
    // Two old memos become one field: each heading, a carriage return, its text, and two more
    // returns between the parts. Lines are parted by a bare \r, with no \n.
    EXPECT_EQ(campo(p, siete, QStringLiteral("ANTECEDENTES")).toString(),
              QStringLiteral("ANTECEDENTES PERSONALES: \rasma\r\rANTECEDENTES FAMILIARES: \rpsoriasis"));
    const QString agenda = campo(p, siete, QStringLiteral("AGENDA")).toString();
    EXPECT_EQ(agenda.size(), memo.size());
    // Compared with == inside EXPECT_TRUE so that a failure prints this short message and not both
    // memos in full.
    EXPECT_TRUE(agenda == memo) << "the 70,000-character memo came back changed";
    // This and the next two values have no counterpart in the old row above: the import sets them
    // itself, the date being the day it runs.
    EXPECT_EQ(campo(p, siete, QStringLiteral("FECHA_ALTA")).toDate(), QDate::currentDate());
    EXPECT_EQ(campo(p, siete, QStringLiteral("TODOS")), QVariant(true));
    EXPECT_EQ(campo(p, siete, QStringLiteral("FILTRO_TODOS")).toString(), QStringLiteral("SI"));

    const QVariantList ocho{QStringLiteral("8")};
    EXPECT_EQ(campo(p, ocho, QStringLiteral("SEXO")).toString(), QStringLiteral("H"));
    // What the old row lacks stays null in the new one; it does not turn into 0 or an empty text.
    EXPECT_TRUE(campo(p, ocho, QStringLiteral("COMPANIA")).isNull());
    EXPECT_TRUE(campo(p, ocho, QStringLiteral("NUM_HIST_CLINICA")).isNull());
    // The headings are written even with nothing under them: the empty text leaves the return
    // after the heading and the two that part the sections, three in a row.
    EXPECT_EQ(campo(p, ocho, QStringLiteral("ANTECEDENTES")).toString(),
              QStringLiteral("ANTECEDENTES PERSONALES: \r\r\rANTECEDENTES FAMILIARES: \r"));

    EXPECT_EQ(campo(*datos->Companias, {3}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("Aseguradora del Norte"));

    db::Table& c = *datos->Consulta;
    // The key takes the day alone, without the 10:15 of the old visit.
    const QVariantList visita{QStringLiteral("7"), QDate(2003, 11, 4)};
    EXPECT_EQ(campo(c, visita, QStringLiteral("DIAGNOSTICO")).toString(),
              QStringLiteral("CONSULTAS ANTERIORES"));
    // The four sections come in a fixed order and each ends in two returns, the last one too. The
    // visit gave no "analisis", so its heading is followed by three.
    EXPECT_EQ(campo(c, visita, QStringLiteral("CONSULTA")).toString(),
              QStringLiteral("COMENTARIOS : \rpicor\r\rTRATAMIENTO : \rcrema\r\rANALISIS : \r\r\r"
                             "ESTUDIO : \rbiopsia\r\r"));
}

// A consultation is known by its patient and its day: one the store (or the old data itself)
// already has on that day is passed over, and one without patient or date has no place.
TEST_P(ImportacionCutoraTest, ConsultationsOnADayThePatientHasAndIncompleteOnesAreSkipped)
{
    if (!datos)
        return;
    test::addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("5")}});
    test::addRow(*datos->Consulta, {{"CODIGO_PACIENTE", QStringLiteral("5")},
                                    {"FECHA", QDate(2002, 2, 1)},
                                    {"CONSULTA", QStringLiteral("la de ahora")}});
    paciente(5);
    consulta(5, QDateTime(QDate(2002, 2, 1), QTime(9, 0)),
             {{QStringLiteral("comentarios"), QStringLiteral("vieja")}});
    consulta(5, QDateTime(QDate(2002, 3, 1), QTime(9, 0)),
             {{QStringLiteral("comentarios"), QStringLiteral("primera")}});
    consulta(5, QDateTime(QDate(2002, 3, 1), QTime(17, 0)),
             {{QStringLiteral("comentarios"), QStringLiteral("segunda")}});
    consulta(QVariant(), QDateTime(QDate(2002, 4, 1), QTime(9, 0)));
    consulta(5, QVariant());

    // The store is not emptied between the two rounds. The first adds the visit of 1 March and the
    // second finds it there, so the count is 2 both times and neither variant touches the visit
    // the store had.
    for (VarianteTraspaso variante : {VarianteTraspaso::Posterior, VarianteTraspaso::PrimeraEjecucion}) {
        importar(variante);
        EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);
        EXPECT_EQ(
            campo(*datos->Consulta, {QStringLiteral("5"), QDate(2002, 2, 1)}, QStringLiteral("CONSULTA"))
                .toString(),
            QStringLiteral("la de ahora"));
        // Checked with contains() because the comment is stored among the section headings, not
        // alone.
        EXPECT_TRUE(
            campo(*datos->Consulta, {QStringLiteral("5"), QDate(2002, 3, 1)}, QStringLiteral("CONSULTA"))
                .toString()
                .contains(QStringLiteral("primera")));
    }
}

// Old data as a damaged or hand-mended database leaves them: keys that repeat (two of them only
// once cut to the code's ten characters), quotes, NUL characters and texts longer than their
// fields. Either variant, into an empty store, brings the first row of each key and passes over
// the rest, as the later import passes over what the store has; nothing stops and nothing is said.
TEST_P(ImportacionCutoraTest, KeysTheOldDataRepeatArePassedOverAndEveryOtherRowComes)
{
    if (!datos)
        return;
    // The source made by SetUp has unique keys and would not take the repeated rows below. This
    // has to come before any row is added, since it deletes the file and starts another.
    nuevaFuente({}, test::ClavesFuente::Repetibles);
    const QChar nul(0);
    auto en = [](int anyo, int mes, int dia, int hora) {
        return QDateTime(QDate(anyo, mes, dia), QTime(hora, 0));
    };
    // The NUL stands in the middle of the surname and of the memo, with text after it, to show
    // where each one is cut.
    paciente(1, {{QStringLiteral("nombre"), QStringLiteral("O'Donnell \"el Viejo\"")},
                 {QStringLiteral("apellidos"), QString(QStringLiteral("Pé") + nul + QStringLiteral("rez"))},
                 {QStringLiteral("observaciones"),
                  QString(QStringLiteral("dijo \"basta\"") + nul + QStringLiteral(" y 'fin'"))}});
    paciente(2, {{QStringLiteral("nombre"), QString(60, QLatin1Char('L'))}});
    paciente(1, {{QStringLiteral("nombre"), QStringLiteral("REPETIDO")}});
    // The old random numbering: eleven characters each, the same ten once cut.
    paciente(-1234567890, {{QStringLiteral("nombre"), QStringLiteral("NEGATIVO")}});
    paciente(-1234567891, {{QStringLiteral("nombre"), QStringLiteral("IGUAL AL CORTARLO")}});
    paciente(3, {{QStringLiteral("nombre"), QStringLiteral("ÚLTIMO")}});
    compania(5, QStringLiteral("UNA"));
    compania(5, QStringLiteral("REPETIDA"));
    compania(6, QStringLiteral("O'Brien \"Seguros\""));
    // Six visits leave five. Those of 2 February belong to two old patients whose codes become the
    // same once cut, so the second, at 18:00, falls on a day already taken; that of 3 March comes
    // in under the shared code.
    consulta(
        1, en(2003, 1, 1, 9),
        {{QStringLiteral("comentarios"), QString(QStringLiteral("a'b\"c") + nul + QStringLiteral("d"))}});
    consulta(2, en(2003, 1, 1, 10));
    consulta(-1234567890, en(2003, 2, 2, 9));
    consulta(-1234567891, en(2003, 2, 2, 18));
    consulta(-1234567891, en(2003, 3, 3, 9));
    consulta(3, en(2003, 4, 4, 9));

    // Both variants start from empty tables. Without the DELETE the second round would find each
    // key already stored and would prove nothing about repeated ones.
    for (VarianteTraspaso variante : {VarianteTraspaso::PrimeraEjecucion, VarianteTraspaso::Posterior}) {
        SCOPED_TRACE(variante == VarianteTraspaso::PrimeraEjecucion ? "first run" : "later");
        for (const char* tabla : {"Pacientes", "Companias", "Consulta"})
            datos->Database1->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla))).finish();
        // Made before the import so that it records any dialog the import might open; none is
        // expected, as passing over a repeated row is not an error.
        test::ScriptedDialogs dialogos;
        importar(variante);
        EXPECT_TRUE(dialogos.seen().isEmpty());
        EXPECT_EQ(SinCopiaPaciente, 0);
        // The patients are 1, 2, -123456789 and 3; the companies, 5 and 6.
        EXPECT_EQ(filas(QStringLiteral("Pacientes")), 4);
        EXPECT_EQ(filas(QStringLiteral("Companias")), 2);
        EXPECT_EQ(filas(QStringLiteral("Consulta")), 5);

        db::Table& p = *datos->Pacientes;
        auto nombre = [&](const char* codigo) {
            return campo(p, {QString::fromLatin1(codigo)}, QStringLiteral("NOMBRE")).toString();
        };
        EXPECT_EQ(nombre("1"), QStringLiteral("O'Donnell \"el Viejo\""));
        EXPECT_EQ(nombre("2"), QString(30, QLatin1Char('L')));
        // -1234567890 cut to ten characters, sign included. The name shows that the first of the
        // two rows that share this code was the one kept.
        EXPECT_EQ(nombre("-123456789"), QStringLiteral("NEGATIVO"));
        EXPECT_EQ(nombre("3"), QStringLiteral("ÚLTIMO"));
        // The old database's driver (here SQLite's) gives a text up to its first NUL; the rest of the
        // row comes all the same.
        EXPECT_EQ(campo(p, {QStringLiteral("1")}, QStringLiteral("APELLIDOS")).toString(),
                  QStringLiteral("Pé"));
        EXPECT_EQ(campo(p, {QStringLiteral("1")}, QStringLiteral("AGENDA")).toString(),
                  QStringLiteral("dijo \"basta\""));
        EXPECT_EQ(campo(*datos->Companias, {5}, QStringLiteral("NOMBRE")).toString(), QStringLiteral("UNA"));
        EXPECT_EQ(campo(*datos->Companias, {6}, QStringLiteral("NOMBRE")).toString(),
                  QStringLiteral("O'Brien \"Seguros\""));
        // The comment stops at its NUL, yet the \r that closes the section follows: the cut
        // affects the text read, not the field put together from it.
        EXPECT_TRUE(
            campo(*datos->Consulta, {QStringLiteral("1"), QDate(2003, 1, 1)}, QStringLiteral("CONSULTA"))
                .toString()
                .startsWith(QStringLiteral("COMENTARIOS : \ra'b\"c\r")));
        // campo() gives an empty value when the key is not found, so a date that is not null
        // proves that the row is there.
        for (const QDate dia : {QDate(2003, 2, 2), QDate(2003, 3, 3)})
            EXPECT_FALSE(campo(*datos->Consulta, {QStringLiteral("-123456789"), dia}, QStringLiteral("FECHA"))
                             .isNull())
                << dia.toString(Qt::ISODate).toStdString();
    }
}

// The second run finds each patient, company and visit by its key and leaves it alone, so the
// counts do not move.
TEST_P(ImportacionCutoraTest, TheLaterImportRunTwiceAddsNothingTheSecondTime)
{
    if (!datos)
        return;
    for (int id = 1; id <= 3; ++id) {
        paciente(id, {{QStringLiteral("nombre"), QStringLiteral("P%1").arg(id)}});
        consulta(id, QDateTime(QDate(2001, 1, id), QTime(8, 0)));
    }
    compania(1, QStringLiteral("UNA"));
    compania(2, QStringLiteral("OTRA"));
    importar(VarianteTraspaso::Posterior);
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 3);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 2);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 3);
    // What a person changed since stays as he left it.
    datos->Pacientes->Open();
    ASSERT_TRUE(datos->Pacientes->FindKey({QStringLiteral("2")}));
    datos->Pacientes->Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("CAMBIADO"));
    datos->Pacientes->Post();
    datos->Pacientes->Close();

    importar(VarianteTraspaso::Posterior);
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 3);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 2);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 3);
    EXPECT_EQ(campo(*datos->Pacientes, {QStringLiteral("2")}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("CAMBIADO"));
    EXPECT_EQ(SinCopiaPaciente, 0);
}

// The first run only means the settings file was missing: the data folder may hold the
// practice's data. Nothing of it is deleted or replaced; only what is missing comes.
TEST_P(ImportacionCutoraTest, TheFirstRunImportOverAStoreWithDataDeletesNothing)
{
    if (!datos)
        return;
    test::addRow(*datos->Pacientes,
                 {{"CODIGO_PACIENTE", QStringLiteral("1")}, {"NOMBRE", QStringLiteral("ACTUAL")}});
    test::addRow(*datos->Pacientes,
                 {{"CODIGO_PACIENTE", QStringLiteral("9")}, {"NOMBRE", QStringLiteral("SOLO AQUI")}});
    test::addRow(*datos->Companias, {{"COMPANIA", 1}, {"NOMBRE", QStringLiteral("ACTUAL")}});
    test::addRow(*datos->Consulta, {{"CODIGO_PACIENTE", QStringLiteral("9")}, {"FECHA", QDate(2004, 5, 5)}});
    paciente(1, {{QStringLiteral("nombre"), QStringLiteral("VIEJO")}});
    paciente(2, {{QStringLiteral("nombre"), QStringLiteral("NUEVO")}});
    compania(1, QStringLiteral("VIEJA"));
    compania(2, QStringLiteral("NUEVA"));
    consulta(2, QDateTime(QDate(2003, 1, 1), QTime(12, 0)));

    importar(VarianteTraspaso::PrimeraEjecucion);

    // Three patients: 1 and 9 from the store and 2 from the old data. Two companies, and two
    // visits, one from each side.
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 3);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 2);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);
    EXPECT_EQ(campo(*datos->Pacientes, {QStringLiteral("1")}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ACTUAL"));
    EXPECT_EQ(campo(*datos->Pacientes, {QStringLiteral("9")}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("SOLO AQUI"));
    EXPECT_EQ(campo(*datos->Pacientes, {QStringLiteral("2")}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("NUEVO"));
    EXPECT_EQ(campo(*datos->Companias, {1}, QStringLiteral("NOMBRE")).toString(), QStringLiteral("ACTUAL"));
    EXPECT_EQ(campo(*datos->Companias, {2}, QStringLiteral("NOMBRE")).toString(), QStringLiteral("NUEVA"));
}

// A source table the old database lacks: the import stops and says where and with what brought
// over, what came before it stays, patients may be copied into the history again afterwards, and
// a second run completes the rest.
TEST_P(ImportacionCutoraTest, AnImportThatStopsSaysWhereAndWhatCameAndKeepsIt)
{
    if (!datos)
        return;
    nuevaFuente(QStringLiteral("Consulta"));
    paciente(1);
    paciente(2);
    compania(4, QStringLiteral("CUARTA"));
    try {
        importar(VarianteTraspaso::Posterior);
        // Reached only if nothing was thrown; without it the test would pass with none of the
        // checks below having run.
        ADD_FAILURE() << "the import did not stop";
    } catch (const ETraspasoDetenido& detenido) {
        EXPECT_EQ(detenido.tabla(), QStringLiteral("Consulta"));
        // No row had been read yet, which is what 0 means. The message then speaks of reading the
        // table and names no row.
        EXPECT_EQ(detenido.fila(), 0);
        EXPECT_EQ(detenido.traspasados().pacientes, 2);
        EXPECT_EQ(detenido.traspasados().companias, 1);
        EXPECT_EQ(detenido.traspasados().consultas, 0);
        EXPECT_TRUE(detenido.causa().contains(QStringLiteral("Consulta"))) << detenido.causa().toStdString();
        // The whole text is compared, with the engine's own cause in the middle. Each count agrees
        // with its noun: "1 compañía", but "0 consultas".
        EXPECT_EQ(
            detenido.message(),
            QStringLiteral("El traspaso de datos de la versión anterior se ha detenido al leer la tabla "
                           "\"Consulta\".\n") +
                detenido.causa() +
                QStringLiteral("\nSe han traspasado 2 pacientes, 1 compañía y 0 consultas, que se "
                               "conservan; al repetir el traspaso se añade lo que falta."));
    }
    // The exception must not leave things half done: SinCopiaPaciente is back at 0 and the table
    // is closed, so the program can go on and the import can be repeated.
    EXPECT_EQ(SinCopiaPaciente, 0);
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 2);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    EXPECT_FALSE(datos->Pacientes->Active());

    // Supplies the table that was missing. The next run passes over the patients and the company
    // it already has and adds just the visit.
    fuente->exec(R"(CREATE TABLE "Consulta" ("idPaciente" INTEGER, "fecha" DATETIME, "comentarios" TEXT,
                    "tratamiento" TEXT, "analisis" TEXT, "estudio" TEXT))");
    consulta(1, QDateTime(QDate(2000, 6, 6), QTime(6, 0)));
    importar(VarianteTraspaso::Posterior);
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 2);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
}

// A row the store refuses (a trigger of the test's own stands for any engine error): the import
// stops at that row of the old table and says which, why and what this run brought over; the rows
// before it stay. Run again, it stops at the same row having brought nothing new.
TEST_P(ImportacionCutoraTest, ARowTheStoreRefusesStopsTheImportAtThatRow)
{
    if (!datos)
        return;
    // SQLite can refuse the row within the trigger itself; PostgreSQL needs a function, which must
    // exist before the trigger that names it. Both give the same text, so the check of the cause
    // serves for either engine.
    if (GetParam() == db::Engine::SQLite) {
        datos->Database1->exec(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Pacientes "
                                              "WHEN NEW.NOMBRE = 'ROMPE' BEGIN SELECT RAISE(ABORT, "
                                              "'fila rechazada'); END"));
    } else {
        datos->Database1->exec(QStringLiteral(
            "CREATE FUNCTION rechazo() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.nombre = "
            "'ROMPE' THEN RAISE EXCEPTION 'fila rechazada'; END IF; RETURN NEW; END $$"));
        datos->Database1->exec(QStringLiteral(
            "CREATE TRIGGER rechazo BEFORE INSERT ON pacientes FOR EACH ROW EXECUTE FUNCTION rechazo()"));
    }
    // The third of four patients is refused. The fourth is a good row that must not get in, since
    // the import does not skip the bad one and go on.
    paciente(1);
    paciente(2);
    paciente(3, {{QStringLiteral("nombre"), QStringLiteral("ROMPE")}});
    paciente(4);
    compania(1, QStringLiteral("UNA"));
    consulta(1, QDateTime(QDate(2003, 1, 1), QTime(9, 0)));

    // traidos is what this run alone adds, not what the store holds.
    struct Caso
    {
        VarianteTraspaso variante;
        qint64 traidos;
    };
    // The first run stores patients 1 and 2 before it stops. The second finds them there, passes
    // over them and meets the same refusal, so it reports 0 although the store still has 2.
    for (const Caso caso :
         {Caso{VarianteTraspaso::PrimeraEjecucion, 2}, Caso{VarianteTraspaso::Posterior, 0}}) {
        SCOPED_TRACE(caso.traidos);
        try {
            importar(caso.variante);
            ADD_FAILURE() << "the import did not stop";
        } catch (const ETraspasoDetenido& detenido) {
            // The name is that of the old table, "Paciente", not of the "Pacientes" that refused
            // the row.
            EXPECT_EQ(detenido.tabla(), QStringLiteral("Paciente"));
            // Rows are counted from 1 in the old table, those passed over included: the second run
            // also says 3, having added none.
            EXPECT_EQ(detenido.fila(), 3);
            EXPECT_TRUE(detenido.causa().contains(QStringLiteral("fila rechazada"))) << detenido.what();
            EXPECT_EQ(detenido.traspasados().pacientes, caso.traidos);
            EXPECT_EQ(detenido.traspasados().companias, 0);
            EXPECT_EQ(detenido.traspasados().consultas, 0);
            EXPECT_TRUE(detenido.message().startsWith(
                QStringLiteral("El traspaso de datos de la versión anterior se ha detenido en la fila 3 de "
                               "la tabla \"Paciente\" (idPaciente 3).\n")))
                << detenido.what();
            EXPECT_TRUE(detenido.message().endsWith(
                QStringLiteral("\nSe han traspasado %1, 0 compañías y 0 consultas, que se conservan; al "
                               "repetir el traspaso se añade lo que falta.")
                    .arg(caso.traidos == 2 ? QStringLiteral("2 pacientes") : QStringLiteral("0 pacientes"))))
                << detenido.what();
        }
        // The same state after both runs. The old data has a company and a visit, but patients go
        // first, so neither of the two is reached.
        EXPECT_EQ(SinCopiaPaciente, 0);
        EXPECT_EQ(filas(QStringLiteral("Pacientes")), 2);
        EXPECT_EQ(filas(QStringLiteral("Companias")), 0);
        EXPECT_EQ(filas(QStringLiteral("Consulta")), 0);
        EXPECT_FALSE(datos->Pacientes->Active());
    }
}

// Registers the source without importing and reads the odbc.ini in the test's folder, where the
// entry must give the old file's path and the driver that SetUp put in the configuration.
TEST_P(ImportacionCutoraTest, TheDataSourceNamesTheFileFoundAndNoPassword)
{
    if (!datos)
        return;
    registrarOrigenCutora(base());
    const QString ini = odbcIniTexto();
    EXPECT_TRUE(ini.contains(QStringLiteral("[CUTOR2]"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(base())) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("SQLite3"))) << ini.toStdString();
    EXPECT_FALSE(ini.contains(QStringLiteral("cu204"))) << ini.toStdString();
}

// Gives the TEST_P tests above the engines to run on, the value that GetParam() returns; without
// it they would have no parameter to run with.
VELMORA_ENGINE_TESTS(ImportacionCutoraTest);

} // namespace
