// The export of patients' pictures: the search by words, the masks burned in where they lay on
// the display, the file names in the chosen folder.
#include "ImagenesFixture.h"

#include "core/ModuloConsultas.h"
#include "exams_imaging/ExportacionImagenes.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace velmora::test {

// Stores pictures and masks as the program would, exports them into a folder of the test's own and
// reads the written files back pixel by pixel. The search runs on the query CImagenes2 of
// ModuloConsultas, which is opened on the same data as the tables. Pictures made by
// imagenConMascara come back as the ImagenExportable that the export functions take.
class ExportacionTest : public ImagenesTest
{
protected:
    void SetUp() override
    {
        ImagenesTest::SetUp();
        if (!datos)
            return;
        consultas.abrir(*datos);
        salida = folder.path(QStringLiteral("exportadas"));
        QDir().mkpath(salida);
    }

    void TearDown() override
    {
        // Closed before the base class takes down the data it was opened on. This also runs when
        // SetUp returned early, so closing has to be harmless without an opening.
        consultas.cerrar();
        ImagenesTest::TearDown();
    }

    QStringList descripciones(const QString& tecleado)
    {
        QStringList lista;
        for (const ImagenExportable& imagen : buscarImagenes(*consultas->CImagenes2, tecleado))
            lista << imagen.nombre;
        // Sorted, so the expected lists do not depend on the order in which the query returns its
        // rows.
        lista.sort();
        return lista;
    }

    // A white picture of `tamano` stored as patient picture `numero`, with a mask at `mascara` in
    // the patient's consultation.
    ImagenExportable imagenConMascara(const QString& codigo, int numero, const QSize& tamano,
                                      const QPoint& mascara, const QString& fichero)
    {
        foto(rutaImagen(fichero), Qt::white, tamano);
        imagenGuardada(OrigenImagen::Paciente, numero, QStringLiteral("NEVUS"), fichero, codigo);
        // A consultation is added for other patients only. The marker is stored under an
        // exploration key, so there must be a consultation of that patient to take the key from.
        if (codigo != paciente())
            anadirConsulta(codigo, kFecha, QStringLiteral("REVISION"));
        // Leaves this patient's consultation as the current one. A test that goes on with the
        // first patient has to call situarConsulta() again.
        const QString clave = situarConsulta(codigo);
        anadirIndicativo(*datos, clave, numero, OrigenImagen::Paciente, mascara,
                         QString::fromLatin1(kTextoMascara));
        return {codigo, numero, QStringLiteral("NEVUS"), fichero};
    }

    // Dark rather than exactly black, because JPEG compression alters the values slightly, most of
    // all along the edges of a mask.
    static bool negro(const QImage& imagen, int x, int y) { return qGray(imagen.pixel(x, y)) < 60; }

    ModuloConsultas consultas;
    QString salida;
};

TEST_P(ExportacionTest, TheSearchFindsTheTypedWordsAnywhereInAnyCaseAndTakesEveryCharacterAsText)
{
    if (!datos)
        return;
    int numero = 0;
    // Names chosen to catch a wrong match: "LESIVO" shares only the beginning of "lesion", and
    // "PIEL IZQUIERDA" would be found by "pie_" if the underscore stood for any character. The
    // picture file is not needed, since the search looks at descriptions.
    for (const char* nombre : {"LESION ESPALDA", "NUEVA LESION", "LESIVO", "O'NEIL", "100% SANO",
                               "PIE_IZQUIERDO", "PIEL IZQUIERDA"})
        imagenGuardada(OrigenImagen::Paciente, ++numero, QString::fromUtf8(nombre), QStringLiteral("x.jpg"));
    // Blanks around the text are ignored, the quote, percent sign and underscore count as
    // themselves, and a text longer than any description finds nothing instead of failing.
    const std::vector<std::pair<QString, QStringList>> casos = {
        {QStringLiteral("lesion"), {QStringLiteral("LESION ESPALDA"), QStringLiteral("NUEVA LESION")}},
        {QStringLiteral("  lesion "), {QStringLiteral("LESION ESPALDA"), QStringLiteral("NUEVA LESION")}},
        {QStringLiteral("o'neil"), {QStringLiteral("O'NEIL")}},
        {QStringLiteral("%"), {QStringLiteral("100% SANO")}},
        {QStringLiteral("pie_"), {QStringLiteral("PIE_IZQUIERDO")}},
        {QStringLiteral("NADA"), {}},
        {QString(40, QLatin1Char('A')), {}},
    };
    for (const auto& [tecleado, esperadas] : casos)
        EXPECT_EQ(descripciones(tecleado), esperadas) << tecleado.toStdString();
}

TEST_P(ExportacionTest, AMaskBlacksTheAreaItCoveredOnTheDisplay)
{
    if (!datos)
        return;
    // The mask's rectangle starts 5 pixels left of and above its stored point and measures 40 x
    // 18. For (100, 50) that is 95 to 134 across and 45 to 62 down; a picture this small is not
    // scaled.
    const ImagenExportable imagen =
        imagenConMascara(paciente(), 1, {300, 200}, {100, 50}, QStringLiteral("nevus.jpg"));
    const QImage dibujo = imagenConMascaras(*datos, imagen);
    ASSERT_EQ(dibujo.size(), QSize(300, 200));
    // From 95 to 134 across and 45 to 62 down, and nothing around it.
    for (const QPoint& dentro : {QPoint(95, 45), QPoint(134, 45), QPoint(95, 62), QPoint(134, 62)})
        EXPECT_TRUE(negro(dibujo, dentro.x(), dentro.y())) << dentro.x() << "," << dentro.y();
    for (const QPoint& fuera : {QPoint(94, 50), QPoint(135, 50), QPoint(100, 44), QPoint(100, 63)})
        EXPECT_FALSE(negro(dibujo, fuera.x(), fuera.y())) << fuera.x() << "," << fuera.y();
}

TEST_P(ExportacionTest, OnALargePictureTheMaskCoversWhatItCoveredOnTheShrunkDisplay)
{
    if (!datos)
        return;
    // 2000 x 1500 was shown at 425 / 1500 of its size: the mask's 40 x 18 pixels are 141 x 64 here.
    const ImagenExportable imagen =
        imagenConMascara(paciente(), 1, {2000, 1500}, {100, 50}, QStringLiteral("grande.jpg"));
    // The edges on the display, 95 and 135 across and 45 and 63 down, are multiplied by 1500 / 425
    // and cut to whole pixels: 335, 476, 158 and 222. Height sets the scale here, as the width
    // comes to about 567 and fits within 569.
    EXPECT_EQ(areaMascara({100, 50}, {2000, 1500}), QRect(QPoint(335, 158), QPoint(476, 222)));
    const QImage dibujo = imagenConMascaras(*datos, imagen);
    ASSERT_EQ(dibujo.size(), QSize(2000, 1500));
    EXPECT_TRUE(negro(dibujo, 335, 158));
    EXPECT_TRUE(negro(dibujo, 476, 222));
    // Checked two pixels outside the edge, since compression blurs the border of the mask.
    EXPECT_FALSE(negro(dibujo, 333, 190));
    EXPECT_FALSE(negro(dibujo, 478, 190));
    // A picture that fits the display keeps the rectangle as it was; one at the edge is cut.
    EXPECT_EQ(areaMascara({100, 50}, {569, 425}), QRect(95, 45, 40, 18));
    // From (560, 420) the rectangle would reach 594 across and 432 down. It is cut at the
    // picture's last pixel, (568, 424).
    EXPECT_EQ(areaMascara({560, 420}, {569, 425}), QRect(QPoint(555, 415), QPoint(568, 424)));
}

TEST_P(ExportacionTest, EachPatientsPictureTakesOnlyItsOwnPatientsMasks)
{
    if (!datos)
        return;
    // Both pictures have number 3 and the same size and differ in patient and mask position, so
    // masks looked up by number alone would appear on both.
    const ImagenExportable propia =
        imagenConMascara(paciente(), 3, {300, 200}, {100, 50}, QStringLiteral("propia.jpg"));
    const ImagenExportable ajena = imagenConMascara(QStringLiteral("0000000002"), 3, {300, 200}, {200, 150},
                                                    QStringLiteral("ajena.jpg"));
    const QImage dePropia = imagenConMascaras(*datos, propia);
    const QImage deAjena = imagenConMascaras(*datos, ajena);
    EXPECT_TRUE(negro(dePropia, 100, 50));
    EXPECT_FALSE(negro(dePropia, 200, 150));
    EXPECT_TRUE(negro(deAjena, 200, 150));
    EXPECT_FALSE(negro(deAjena, 100, 50));
    // A text marker and a generic picture's mask of the same number burn nothing.
    const QString clave = situarConsulta();
    anadirIndicativo(*datos, clave, 3, OrigenImagen::Paciente, {20, 20}, QStringLiteral("NEVUS"));
    anadirIndicativo(*datos, clave, 3, OrigenImagen::Generica, {250, 20}, QString::fromLatin1(kTextoMascara));
    const QImage otraVez = imagenConMascaras(*datos, propia);
    EXPECT_FALSE(negro(otraVez, 20, 20));
    EXPECT_FALSE(negro(otraVez, 250, 20));
}

TEST_P(ExportacionTest, ExportedFilesAreNumberedJpegsNamedAfterTheirDescriptionInsideTheFolder)
{
    if (!datos)
        return;
    // The last four have no row in the table. The export works from the list it is given and the
    // files on disk.
    const QList<ImagenExportable> imagenes = {
        imagenConMascara(paciente(), 1, {300, 200}, {100, 50}, QStringLiteral("uno.jpg")),
        {paciente(), 2, QStringLiteral("NEVUS"), QStringLiteral("dos.bmp")},
        {paciente(), 3, QStringLiteral("NEVUS"), QStringLiteral("tres.gif")},
        {paciente(), 4, QStringLiteral("A/B"), QStringLiteral("cuatro.jpg")},
        {paciente(), 5, QStringLiteral(".."), QStringLiteral("cinco.jpg")},
    };
    QImage blanco(64, 48, QImage::Format_RGB888);
    blanco.fill(Qt::white);
    ASSERT_TRUE(blanco.save(rutaImagen(QStringLiteral("dos.bmp")), "BMP"));
    // One white pixel: Qt reads GIF but does not write it.
    os::writeFileAtomically(
        rutaImagen(QStringLiteral("tres.gif")),
        QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                   "\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                   35));
    foto(rutaImagen(QStringLiteral("cuatro.jpg")));
    foto(rutaImagen(QStringLiteral("cinco.jpg")));

    EXPECT_EQ(exportarImagenes(*datos, imagenes, salida), 5);
    QStringList escritos = QDir(salida).entryList(QDir::Files);
    escritos.sort();
    // A name is made of the description, the position in the list counted from 0 and the extension
    // of the source file. The position keeps the three "NEVUS" apart. Slashes and dots in a
    // description become underscores, so "A/B" gives "A_B3" and ".." gives "__4", and neither can
    // lead out of the folder.
    EXPECT_EQ(escritos, (QStringList{QStringLiteral("A_B3.jpg"), QStringLiteral("NEVUS0.jpg"),
                                     QStringLiteral("NEVUS1.bmp"), QStringLiteral("NEVUS2.gif"),
                                     QStringLiteral("__4.jpg")}));
    for (const QString& escrito : escritos) {
        const QByteArray datosFichero = contenido(QDir(salida).filePath(escrito));
        // The content is JPEG even under .bmp and .gif: the extension is kept, the format is not.
        EXPECT_TRUE(image::isJpeg(datosFichero)) << escrito.toStdString();
    }
    const QImage primera = image::readJpeg(contenido(QDir(salida).filePath(QStringLiteral("NEVUS0.jpg"))));
    EXPECT_TRUE(negro(primera, 110, 54));
    EXPECT_FALSE(negro(primera, 20, 20));
}

// A drawing is exported as a photograph is: JPEG data under its own extension, its masks burned
// in where they lay on the display.
TEST_P(ExportacionTest, DrawingsAreExportedAsJpegsWithTheirMasksBurnedIn)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    const std::pair<QString, QByteArray> dibujos[] = {{QStringLiteral("torax.emf"), dibujoEmf()},
                                                      {QStringLiteral("torax.wmf"), dibujoWmf()}};
    QList<ImagenExportable> imagenes;
    // Picture numbers start at 1, while the numbers in the exported names start at 0: picture 1
    // becomes "TORAX0.emf".
    int numero = 1;
    for (const auto& [fichero, bytes] : dibujos) {
        os::writeFileAtomically(rutaImagen(fichero), bytes);
        imagenGuardada(OrigenImagen::Paciente, numero, QStringLiteral("TORAX"), fichero);
        anadirIndicativo(*datos, clave, numero, OrigenImagen::Paciente, {100, 300},
                         QString::fromLatin1(kTextoMascara));
        imagenes.push_back({paciente(), numero, QStringLiteral("TORAX"), fichero});
        ++numero;
    }
    EXPECT_EQ(exportarImagenes(*datos, imagenes, salida), 2);
    // 600 x 400 was shown at 569 / 600 of its size.
    const QRect mascara = areaMascara({100, 300}, {600, 400});
    for (const QString& escrito : {QStringLiteral("TORAX0.emf"), QStringLiteral("TORAX1.wmf")}) {
        SCOPED_TRACE(escrito.toStdString());
        const QByteArray datosFichero = contenido(QDir(salida).filePath(escrito));
        ASSERT_TRUE(image::isJpeg(datosFichero));
        const QImage exportada = image::readJpeg(datosFichero);
        ASSERT_EQ(exportada.size(), QSize(600, 400));
        EXPECT_TRUE(negro(exportada, mascara.left(), mascara.top()));
        EXPECT_TRUE(negro(exportada, mascara.right(), mascara.bottom()));
        EXPECT_FALSE(negro(exportada, mascara.right() + 3, mascara.center().y()));
        // A red point outside the mask shows that the drawing itself was rendered, not just a
        // blank page with a mask on it.
        EXPECT_GT(qRed(exportada.pixel(50, 50)), 200);
        EXPECT_LT(qGreen(exportada.pixel(50, 50)), 60);
    }
}

TEST_P(ExportacionTest, AMissingPictureStopsTheExportKeepingTheFilesWritten)
{
    if (!datos)
        return;
    foto(rutaImagen(QStringLiteral("uno.jpg")));
    // The third entry points to a file that exists. If the export skipped the absent second one
    // and went on, a "NEVUS2.jpg" would be found below.
    const QList<ImagenExportable> imagenes = {
        {paciente(), 1, QStringLiteral("NEVUS"), QStringLiteral("uno.jpg")},
        {paciente(), 2, QStringLiteral("NEVUS"), QStringLiteral("falta.jpg")},
        {paciente(), 3, QStringLiteral("NEVUS"), QStringLiteral("uno.jpg")}};
    // The error reaches the caller, and the file written before it stays in the folder: an export
    // that fails halfway is not rolled back.
    EXPECT_THROW(exportarImagenes(*datos, imagenes, salida), db::EFOpenError);
    EXPECT_EQ(QDir(salida).entryList(QDir::Files), QStringList{QStringLiteral("NEVUS0.jpg")});
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters, so a
// new fixture needs a line like this one.
VELMORA_ENGINE_TESTS(ExportacionTest);

} // namespace velmora::test
