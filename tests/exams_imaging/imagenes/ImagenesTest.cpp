// The rules of the exploration pictures without a window: the consultation's key, the marker
// colours and options, markers found and changed by their row, pictures loaded into the shared
// data folder under names and numbers no other workstation takes, and the catalogue's deletion.
#include "ImagenesFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/TCopyFile.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Answers for the description dialog with an empty text. The load then stores the proposal it drew
// from the file name, in capitals: lesion.jpg gives the row LESION. A name that proposes nothing
// leaves the description empty.
QString sinDescripcion(const QString&)
{
    return {};
}

} // namespace

// Adds the one call the loading tests share. They go through cargarImagen with the fixture's
// tables and patient, and vary only the file, the answer to the description and the list the
// picture goes to.
class ImagenesReglasTest : public ImagenesTest
{
protected:
    ImagenCargada cargar(const QString& ruta,
                         const std::function<QString(const QString&)>& describir = sinDescripcion,
                         OrigenImagen destino = OrigenImagen::Paciente)
    {
        // A new copier for each load, so no state passes from one picture to the next, with its
        // progress display off because these tests have no window.
        ui::TCopyFile copia;
        copia.Progress = false;
        return cargarImagen(*datos, destino, paciente(), ruta, copia, describir);
    }
};

// The key is the consultation's date as ddMMyy followed by the patient's code: 10 December 2026
// and 0000000001 give 1012260000000001. situarConsulta both moves Consulta to the row and asks for
// the key, so each call here tries the write again.
TEST_P(ImagenesReglasTest, TheKeyOfTheConsultationIsWrittenOnceFromItsDateAndPatient)
{
    // SetUp stops early when datos is null, before it adds the patient or opens a table, so a test
    // body that uses datos has to leave here too.
    if (!datos)
        return;
    EXPECT_EQ(situarConsulta(), QString(QStringLiteral("101226") + paciente()));
    // The returned text alone would not prove that anything was stored; this counts the rows that
    // hold the key.
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("NUMERO_EXPLORACION = ?"),
                    {QString(QStringLiteral("101226") + paciente())}),
              1);

    // A key already stored (another workstation gave it first) is kept as it is.
    datos->Consulta->Edit();
    // situarConsulta left Consulta on the patient's row, so the edit lands there. The value does
    // not have the form of a date and a patient, so a key worked out again would differ from it in
    // the next check.
    datos->ConsultaNUMERO_EXPLORACION->setAsString(QStringLiteral("999999X"));
    datos->Consulta->Post();
    EXPECT_EQ(situarConsulta(), QStringLiteral("999999X"));

    // No consultation in hand: no key, nothing written.
    datos->Consulta->SetRange({QStringLiteral("NADIE"), kFecha}, {QStringLiteral("NADIE"), kFecha});
    EXPECT_EQ(asegurarClaveExploracion(*datos), QString());
}

TEST(ColorIndicativoTest, TheFirstNineMarkersTakeTheirColoursAndTheRestAreRed)
{
    // 0 lies just before the first marker, and 10 and 11 just past the ninth, so both edges of the
    // colour list are tried. Marker 1 is red as well, by its own entry.
    const std::vector<std::pair<int, QColor>> casos = {
        {1, QColor(255, 0, 0)},   {2, QColor(0, 128, 0)},  {3, QColor(0, 0, 128)},   {4, QColor(128, 0, 128)},
        {5, QColor(0, 128, 128)}, {6, QColor(0, 255, 0)},  {7, QColor(255, 255, 0)}, {8, QColor(255, 0, 255)},
        {9, QColor(0, 0, 255)},   {10, QColor(255, 0, 0)}, {11, QColor(255, 0, 0)},  {0, QColor(255, 0, 0)}};
    for (const auto& [n, color] : casos)
        EXPECT_EQ(ColorIndicativo(n), color) << n;
}

TEST_P(ImagenesReglasTest, MarkerOptionsAreOneRowCreatedOnTheFirstSaveWhicheverWorkstationSaves)
{
    if (!datos)
        return;
    // No row exists yet, and reading the options then gives both as false.
    EXPECT_EQ(leerIndicativos(*datos), (OpcionesIndicativos{false, false}));
    guardarIndicativos(*datos, {true, true});
    std::unique_ptr<TDatos> puesto2 = segundoPuesto();
    // SetUp opens the tables of datos only; the second workstation has its own and must open the
    // ones it uses.
    puesto2->Indicativos->Open();
    EXPECT_EQ(leerIndicativos(*puesto2), (OpcionesIndicativos{true, true}));
    // Each workstation saves over a row that is already there. The last save wins, so the second
    // workstation must read true and false, and the count of 1 shows that neither save added a row
    // of its own.
    guardarIndicativos(*puesto2, {false, true});
    guardarIndicativos(*datos, {true, false});
    EXPECT_EQ(filas(QStringLiteral("Indicativos")), 1);
    EXPECT_EQ(leerIndicativos(*puesto2), (OpcionesIndicativos{true, false}));
}

TEST_P(ImagenesReglasTest, TheOptionsWaitForTheWorkstationThatHoldsTheTable)
{
    if (!datos)
        return;
    std::unique_ptr<TDatos> puesto2 = segundoPuesto();
    // Takes the whole-table lock on the first workstation's connection and gives it back as the
    // lambda returns, so a call that succeeds leaves nothing held for the next step.
    const auto tomar = [&] {
        db::RecordLockGuard tabla(*datos->Database1, QStringLiteral("Indicativos"),
                                  db::RecordLockGuard::kWholeTable);
    };
    {
        // The transaction is opened outside the guard's block, so the guard can end while the
        // transaction is still open. That is the state the second attempt below needs.
        db::TransactionGuard transaccion(*puesto2->Database1);
        {
            db::RecordLockGuard tabla(*puesto2->Database1, QStringLiteral("Indicativos"),
                                      db::RecordLockGuard::kWholeTable);
            // Caught by hand because the error's code matters as well as its type: the refusal
            // must be RecordLocked and not some other engine error.
            try {
                tomar();
                ADD_FAILURE() << "two workstations held the whole table";
            } catch (const db::EDBEngineError& error) {
                EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked);
            }
        }
        // Given back inside the transaction: still held until it ends.
        EXPECT_THROW(tomar(), db::EDBEngineError);
        // The commit is what frees the table for the other connection; the same call that threw
        // just before it must succeed after it.
        transaccion.commit();
    }
    EXPECT_NO_THROW(tomar());
    guardarIndicativos(*datos, {true, true});
    EXPECT_EQ(leerIndicativos(*datos), (OpcionesIndicativos{true, true}));
}

TEST_P(ImagenesReglasTest, MarkersAreFoundChangedAndDeletedByTheirRow)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    // The returned Indicativo carries the marker's row in fila, and the later calls are given that
    // object. Picture number, list and point are not enough to tell markers apart here, as the
    // mask below shares all three with this one.
    const Indicativo primera =
        anadirIndicativo(*datos, clave, 3, OrigenImagen::Paciente, {10, 10}, QStringLiteral("A"));
    const Indicativo segunda =
        anadirIndicativo(*datos, clave, 3, OrigenImagen::Paciente, {20, 20}, QStringLiteral("B"));
    anadirIndicativo(*datos, clave, 3, OrigenImagen::Paciente, {30, 30}, QStringLiteral("C"));
    // A mask at the very point of the first marker, and markers of other pictures and lists.
    const Indicativo mascara = anadirIndicativo(*datos, clave, 3, OrigenImagen::Paciente, {10, 10},
                                                QString::fromLatin1(kTextoMascara));
    anadirIndicativo(*datos, clave, 3, OrigenImagen::Generica, {10, 10}, QStringLiteral("G"));
    anadirIndicativo(*datos, clave, 4, OrigenImagen::Paciente, {10, 10}, QStringLiteral("OTRA"));

    // The middle marker goes first, so the change and the deletion that follow must still reach
    // the first marker after the set has shrunk. Deleting by point would also take the mask at
    // (10, 10).
    borrarIndicativo(*datos, segunda);
    EXPECT_TRUE(cambiarTextoIndicativo(*datos, primera, QStringLiteral("NEVUS")));
    borrarIndicativo(*datos, primera);
    // Deleted already (by another workstation): nothing to do, nothing to change.
    borrarIndicativo(*datos, primera);
    EXPECT_FALSE(cambiarTextoIndicativo(*datos, primera, QStringLiteral("X")));

    // Four markers were put on the patient's picture 3 and two were deleted, which leaves C and
    // the mask, read back in the order they were added.
    const QList<Indicativo> quedan = indicativosDeImagen(*datos, clave, 3, OrigenImagen::Paciente);
    ASSERT_EQ(quedan.size(), 2);
    EXPECT_EQ(quedan[0].texto, QStringLiteral("C"));
    EXPECT_EQ(quedan[0].posicion, QPoint(30, 30));
    EXPECT_EQ(quedan[1].fila, mascara.fila);
    EXPECT_TRUE(quedan[1].esMascara());
    EXPECT_EQ(indicativosDeImagen(*datos, clave, 3, OrigenImagen::Generica).size(), 1);
}

TEST_P(ImagenesReglasTest, ALoadedPictureTakesTheNextNumberAndItsNameProposesTheDescription)
{
    if (!datos)
        return;
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("UNO"), QStringLiteral("uno.jpg"));
    imagenGuardada(OrigenImagen::Paciente, 2, QStringLiteral("DOS"), QStringLiteral("dos.jpg"));
    // Another patient's pictures do not count.
    imagenGuardada(OrigenImagen::Paciente, 7, QStringLiteral("OTRO"), QStringLiteral("otro.jpg"),
                   QStringLiteral("0000000002"));
    QString propuesta;
    // The callback receives the proposal, already in capitals, and returns an empty answer. The
    // row checked below still says LESION, so an empty answer keeps the proposal.
    const ImagenCargada carga = cargar(foto(QStringLiteral("lesion.jpg"), Qt::red), [&](const QString& p) {
        propuesta = p;
        return QString();
    });
    ASSERT_TRUE(carga.copiada);
    EXPECT_EQ(propuesta, QStringLiteral("LESION"));
    // The patient's last number is 2, so the next is 3. Counting the other patient's picture 7
    // would have given 8.
    EXPECT_EQ(carga.numero, 3);
    EXPECT_EQ(carga.fichero, QStringLiteral("lesion.jpg"));
    EXPECT_EQ(contenido(rutaImagen(QStringLiteral("lesion.jpg"))),
              contenido(QDir(origen()).filePath(QStringLiteral("lesion.jpg"))));
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"),
                    QStringLiteral("CODIGO_PACIENTE = ? AND NUMERO_IMAGEN = 3 AND NOMBRE = 'LESION' AND "
                                   "NOMBRE_IMAGEN = 'lesion.jpg'"),
                    {paciente()}),
              1);
}

TEST_P(ImagenesReglasTest, ASecondPictureOfTheSameNameKeepsTheFirst)
{
    if (!datos)
        return;
    ASSERT_TRUE(cargar(foto(QStringLiteral("lesion.jpg"), Qt::red)).copiada);
    const QByteArray primera = contenido(rutaImagen(QStringLiteral("lesion.jpg")));
    // The name has a folder, so foto writes it there and not over the first source. The other
    // colour makes the bytes differ, so an overwritten first copy would show in the comparison
    // below.
    const ImagenCargada segunda = cargar(foto(folder.path(QStringLiteral("camara/lesion.jpg")), Qt::blue));
    ASSERT_TRUE(segunda.copiada);
    EXPECT_EQ(segunda.fichero, QStringLiteral("lesion (2).jpg"));
    EXPECT_EQ(contenido(rutaImagen(QStringLiteral("lesion.jpg"))), primera);
    EXPECT_EQ(contenido(rutaImagen(segunda.fichero)),
              contenido(folder.path(QStringLiteral("camara/lesion.jpg"))));
    // Its description is proposed from the name chosen, as the first one's.
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("NOMBRE = 'LESION' AND NUMERO_IMAGEN = 2")),
              1);
}

// One name to load: the label for the trace, the name chosen, the file name expected in the data
// folder and the description expected in the row.
struct CasoNombre
{
    const char* nombre;
    QString elegido;
    QString guardado;
    QString descripcion;
};

TEST_P(ImagenesReglasTest, NamesAreCutToTheStoredLengthAndANameWithoutDotHasNoDescription)
{
    if (!datos)
        return;
    const QString largo = QString(41, QLatin1Char('a')) + QStringLiteral(".jpg"); // 45 characters
    // The stored name holds 40 characters and the cut falls on the stem, never on the extension:
    // 36 letters and .jpg make 40. When that name is taken, " (2).jpg" needs 8, which leaves 32
    // letters. The second case depends on the first having run. Descriptions are cut apart from
    // this, at 30.
    const std::vector<CasoNombre> casos = {
        {"LongName", largo, QString(36, QLatin1Char('a')) + QStringLiteral(".jpg"),
         QString(30, QLatin1Char('A'))},
        {"LongNameTakenAlready", largo, QString(32, QLatin1Char('a')) + QStringLiteral(" (2).jpg"),
         QString(30, QLatin1Char('A'))},
        {"NoDot", QStringLiteral("radiografia"), QStringLiteral("radiografia"), QString()},
    };
    for (const CasoNombre& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString ruta = QDir(origen()).filePath(caso.elegido);
        // The path has a folder, so foto uses it as it stands. The content is a JPEG even for the
        // name without an extension, and that file is loaded too.
        foto(ruta);
        const ImagenCargada carga = cargar(ruta);
        ASSERT_TRUE(carga.copiada);
        EXPECT_EQ(carga.fichero, caso.guardado);
        EXPECT_LE(carga.fichero.size(), 40);
        EXPECT_TRUE(QFile::exists(rutaImagen(caso.guardado)));
        EXPECT_EQ(filas(QStringLiteral("Imagenes2"),
                        QStringLiteral("NUMERO_IMAGEN = ? AND NOMBRE_IMAGEN = ?"),
                        {carga.numero, caso.guardado}),
                  1);
        // The number alone finds the row because this test loads pictures for one patient only.
        EXPECT_EQ(datos->Database1
                      ->scalar(QStringLiteral("SELECT NOMBRE FROM Imagenes2 WHERE NUMERO_IMAGEN = ?"),
                               {carga.numero})
                      .toString(),
                  caso.descripcion);
    }
}

TEST_P(ImagenesReglasTest, AFileThatIsNoPictureOrCannotBeCopiedLeavesNoFileAndNoRow)
{
    if (!datos)
        return;
    // Not a picture: refused before any copy.
    os::writeFileAtomically(QDir(origen()).filePath(QStringLiteral("notas.jpg")), "no es una imagen");
    EXPECT_FALSE(cargar(QDir(origen()).filePath(QStringLiteral("notas.jpg"))).copiada);
    // This file is never created; a missing source gives the same refusal as one that is no
    // picture.
    EXPECT_FALSE(cargar(QDir(origen()).filePath(QStringLiteral("falta.jpg"))).copiada);

    // A data folder that cannot be written.
    TroubledFolder carpeta(folder.path(QStringLiteral("soloLectura")));
    QString motivo;
    // Where the folder cannot be made read-only the rest is skipped, but the two refusals above
    // have already been checked.
    if (!carpeta.make(TroubledFolder::Trouble::ReadOnly, &motivo))
        GTEST_SKIP() << motivo.toStdString();
    const QString datosReales = RutaDatos;
    // RutaDatos is shared by the loading code and the fixture's helpers, so pointing it elsewhere
    // redirects the copy. It is put back below before ficherosDatos reads it, so that the real
    // data folder is the one found empty.
    RutaDatos = carpeta.path();
    const ImagenCargada carga = cargar(foto(QStringLiteral("lesion.jpg")));
    EXPECT_FALSE(carga.copiada);
    // A failed copy still returns the bare name of the file chosen.
    EXPECT_EQ(carga.nombreDesnudo, QStringLiteral("lesion.jpg"));
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files).isEmpty());
    RutaDatos = datosReales;
    EXPECT_TRUE(ficherosDatos().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Imagenes2")), 0);
}

// A picture the decoder finds cut short or corrupt is refused as a file that is no picture is:
// nothing copied, no row. A sound picture of each kind is taken.
TEST_P(ImagenesReglasTest, ADamagedPictureIsRefusedAndASoundOneIsTaken)
{
    if (!datos)
        return;
    // This local hides the fixture's foto, so the files of this test are written with fichero.
    const QByteArray foto = fotografia();
    const QByteArray emf = dibujoEmf();
    const QByteArray wmf = dibujoWmf();
    // An end marker in the middle of the coded pixels; bytes of rubbish before the real one.
    QByteArray interrumpida = foto;
    // FF D9 is the JPEG end-of-image marker. Two bytes are replaced, not inserted, so the length
    // stays the same and the real marker still closes the file.
    interrumpida.replace(foto.size() / 2, 2, "\xFF\xD9");
    QByteArray conBasura = foto;
    // The rubbish goes in before the last two bytes, so the file still ends with its marker and
    // looking only at the end would not find the damage.
    conBasura.insert(foto.size() - 2, QByteArray(10, 'x'));
    struct Caso
    {
        const char* que;
        QString nombre;
        QByteArray bytes;
        bool copiada;
    };
    const Caso casos[] = {
        {"photograph", QStringLiteral("sana.jpg"), foto, true},
        {"its first 40 %", QStringLiteral("cortada.jpg"), foto.left(foto.size() * 40 / 100), false},
        {"an end marker inside its pixels", QStringLiteral("interrumpida.jpg"), interrumpida, false},
        {"rubbish before its end", QStringLiteral("basura.jpg"), conBasura, false},
        {"emf drawing", QStringLiteral("esquema.emf"), emf, true},
        {"its first 40 %", QStringLiteral("esquema cortado.emf"), emf.left(emf.size() * 40 / 100), false},
        {"wmf drawing", QStringLiteral("esquema.wmf"), wmf, true},
        {"its first 40 %", QStringLiteral("esquema cortado.wmf"), wmf.left(wmf.size() * 40 / 100), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // Rows pile up from one case to the next, so each case is measured against the count just
        // before it: one more for a sound picture, none for a damaged one.
        const qint64 antes = filas(QStringLiteral("Imagenes2"));
        const ImagenCargada carga = cargar(fichero(caso.nombre, caso.bytes));
        EXPECT_EQ(carga.copiada, caso.copiada);
        EXPECT_EQ(QFile::exists(rutaImagen(caso.nombre)), caso.copiada);
        EXPECT_EQ(filas(QStringLiteral("Imagenes2")), antes + (caso.copiada ? 1 : 0));
    }
}

TEST_P(ImagenesReglasTest, TwoWorkstationsLoadingAtOnceGetTheirOwnFilesAndNumbers)
{
    if (!datos)
        return;
    std::unique_ptr<TDatos> puesto2 = segundoPuesto();
    puesto2->Imagenes2->Open();
    const QString camara1 = foto(folder.path(QStringLiteral("camara1/lesion.jpg")), Qt::red);
    const QString camara2 = foto(folder.path(QStringLiteral("camara2/lesion.jpg")), Qt::blue);
    ImagenCargada deOtro;
    // While this workstation's description dialog is open, the other loads a picture of the same
    // name for the same patient and stores it first.
    const ImagenCargada propia = cargar(camara1, [&](const QString&) {
        ui::TCopyFile copia;
        copia.Progress = false;
        deOtro = cargarImagen(*puesto2, OrigenImagen::Paciente, paciente(), camara2, copia,
                              [](const QString&) { return QStringLiteral("DEL OTRO"); });
        return QStringLiteral("PROPIA");
    });
    ASSERT_TRUE(propia.copiada);
    ASSERT_TRUE(deOtro.copiada);
    EXPECT_NE(propia.fichero, deOtro.fichero);
    EXPECT_NE(propia.numero, deOtro.numero);
    // Red and blue sources have different bytes, so these two checks show that each result names
    // the file holding its own picture.
    EXPECT_EQ(contenido(rutaImagen(propia.fichero)), contenido(camara1));
    EXPECT_EQ(contenido(rutaImagen(deOtro.fichero)), contenido(camara2));
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("NOMBRE = 'PROPIA' AND NOMBRE_IMAGEN = ?"),
                    {propia.fichero}),
              1);
}

TEST_P(ImagenesReglasTest, GenericPicturesAreNumberedAfterTheLastAndDeletedWithTheirOwnMarkers)
{
    if (!datos)
        return;
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(
            cargar(foto(QStringLiteral("g%1.jpg").arg(n)), sinDescripcion, OrigenImagen::Generica).copiada);
    QList<ImagenGuardada> genericas = imagenesGuardadas(*datos, OrigenImagen::Generica);
    ASSERT_EQ(genericas.size(), 3);
    // Deletes picture 3, the last one, so that the highest number left is 2.
    EXPECT_TRUE(borrarImagenGenerica(*datos, genericas[2]));
    // The last row's number plus one: 3 again.
    EXPECT_EQ(cargar(foto(QStringLiteral("g4.jpg")), sinDescripcion, OrigenImagen::Generica).numero, 3);

    // Generic picture 2 carries markers in two consultations; patient picture 2 one.
    const QString clave = situarConsulta();
    anadirConsulta(paciente(), kFecha.addDays(1), QStringLiteral("OTRA"));
    // Moves Consulta to the next day's consultation and gives it a key of its own. The markers
    // below are tied to a consultation by the key passed in, not by where Consulta stands.
    const QString otraClave = situarConsulta(paciente(), kFecha.addDays(1));
    anadirIndicativo(*datos, clave, 2, OrigenImagen::Generica, {1, 1}, QStringLiteral("A"));
    anadirIndicativo(*datos, otraClave, 2, OrigenImagen::Generica, {2, 2},
                     QString::fromLatin1(kTextoMascara));
    anadirIndicativo(*datos, clave, 2, OrigenImagen::Paciente, {3, 3}, QStringLiteral("P"));
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Generica, {4, 4}, QStringLiteral("UNO"));

    // Read again because the list has changed since: number 3 now belongs to g4.jpg. The second
    // entry is picture 2.
    genericas = imagenesGuardadas(*datos, OrigenImagen::Generica);
    EXPECT_TRUE(borrarImagenGenerica(*datos, genericas[1]));
    EXPECT_EQ(filas(QStringLiteral("Imagenes"), QStringLiteral("NUMERO_IMAGEN = 2")), 0);
    // DE_PACIENTE tells the two lists apart, since both number their pictures from 1. Deleting by
    // number alone would also take the marker on the patient's picture 2, which the next check
    // expects to find.
    EXPECT_EQ(
        filas(QStringLiteral("Exploraciones"), QStringLiteral("DE_PACIENTE = 'NO' AND NUMERO_IMAGEN = 2")),
        0);
    EXPECT_EQ(
        filas(QStringLiteral("Exploraciones"), QStringLiteral("DE_PACIENTE = 'SI' AND NUMERO_IMAGEN = 2")),
        1);
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("NUMERO_IMAGEN = 1")), 1);
    // The picture file stays.
    EXPECT_TRUE(QFile::exists(rutaImagen(QStringLiteral("g2.jpg"))));
}

// GoogleTest runs TEST_P cases only for a suite that is instantiated with parameters; the plain
// TEST cases in this file do not depend on this line.
VELMORA_ENGINE_TESTS(ImagenesReglasTest);

TEST(NombreReservadoTest, TheClaimedFileGoesUnlessItIsKept)
{
    QTemporaryDir carpeta;
    {
        NombreReservado reserva(carpeta.path(), QStringLiteral("a.jpg"), 40);
        EXPECT_EQ(reserva.nombre(), QStringLiteral("a.jpg"));
        // The first claim is still alive, so its name counts as taken although no picture has been
        // written to it.
        NombreReservado otra(carpeta.path(), QStringLiteral("a.jpg"), 40);
        EXPECT_EQ(otra.nombre(), QStringLiteral("a (2).jpg"));
        // Both claims end with this block. Only the one marked here leaves its file, so a.jpg
        // disappears and a (2).jpg stays.
        otra.conservar();
    }
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{QStringLiteral("a (2).jpg")});
}

TEST(NombresImagenTest, BareNamesAndProposedDescriptions)
{
    // Both kinds of slash end a folder, and spaces around the name are dropped.
    const std::vector<std::pair<QString, QString>> desnudos = {
        {QStringLiteral("C:\\Fotos\\lesion.jpg"), QStringLiteral("lesion.jpg")},
        {QStringLiteral("/home/ana/fotos/ lesion.jpg "), QStringLiteral("lesion.jpg")},
        {QStringLiteral("lesion.jpg"), QStringLiteral("lesion.jpg")}};
    for (const auto& [ruta, nombre] : desnudos)
        EXPECT_EQ(nombreDesnudo(ruta), nombre) << ruta.toStdString();
    // The proposal is the text before the first dot, not the last: a.b.jpg gives a. Without a dot
    // there is none. The case is left as it is here; the capitals seen in stored descriptions come
    // in during the load.
    const std::vector<std::pair<QString, QString>> propuestas = {
        {QStringLiteral("lesion.jpg"), QStringLiteral("lesion")},
        {QStringLiteral("lesion (2).jpg"), QStringLiteral("lesion (2)")},
        {QStringLiteral("a.b.jpg"), QStringLiteral("a")},
        {QStringLiteral("radiografia"), QString()}};
    for (const auto& [nombre, propuesta] : propuestas)
        EXPECT_EQ(descripcionPropuesta(nombre), propuesta) << nombre.toStdString();
}

} // namespace velmora::test
