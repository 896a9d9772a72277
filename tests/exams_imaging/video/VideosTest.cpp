// Clips kept with a patient: numbered per patient under names no other file or clip holds, stored
// whole or not at all, by two workstations at once.
#include "VideoFixture.h"

#include "platform/ui/TCopyFile.h"
#include "support/TroubledFolder.h"

#include <QStorageInfo>
#include <gtest/gtest.h>

namespace velmora::test {

class VideosReglasTest : public VideoTest
{
protected:
    VideoAlmacenado guardar(const QString& origen, const QString& descripcion,
                            const QString& codigo = QString::fromLatin1(kPaciente))
    {
        ui::TCopyFile copia;
        copia.Progress = false;
        return guardarVideo(*datos, codigo, origen, descripcion, copia);
    }

    QStringList textosLista(const QString& codigo = QString::fromLatin1(kPaciente))
    {
        QStringList textos;
        for (const VideoGuardado& v : videosGuardados(*datos, codigo))
            textos << v.textoLista();
        return textos;
    }
};

TEST_P(VideosReglasTest, ClipsAreNumberedPerPatientEachInItsOwnFile)
{
    if (!datos)
        return;
    const QString primero = clip(QStringLiteral("vg0001.avi"));
    const QString segundo = clip(QStringLiteral("vg0002.avi"));
    const VideoAlmacenado uno = guardar(primero, QStringLiteral("RODILLA"));
    const VideoAlmacenado dos = guardar(segundo, QStringLiteral("HOMBRO"));
    ASSERT_TRUE(uno.copiado);
    ASSERT_TRUE(dos.copiado);
    EXPECT_EQ(uno.numero, 1);
    EXPECT_EQ(dos.numero, 2);
    EXPECT_EQ(uno.nombreReal, paciente() + QStringLiteral("1.avi"));
    EXPECT_EQ(dos.nombreReal, paciente() + QStringLiteral("2.avi"));
    EXPECT_EQ(readFile(rutaImagen(uno.nombreReal)), readFile(primero));
    EXPECT_EQ(readFile(rutaImagen(dos.nombreReal)), readFile(segundo));
    // The chosen files stay where they were.
    EXPECT_TRUE(QFile::exists(primero));

    const QList<VideoGuardado> lista = videosGuardados(*datos, paciente());
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[1].ruta, RutaDatos + QStringLiteral("/") + dos.nombreReal);
    EXPECT_EQ(lista[1].nombreReal, dos.nombreReal);
    EXPECT_EQ(textosLista(), (QStringList{QStringLiteral("1.RODILLA"), QStringLiteral("2.HOMBRO")}));
    VideoGuardado hallado;
    ASSERT_TRUE(buscarVideo(*datos, paciente(), 2, hallado));
    EXPECT_EQ(hallado.nombre, QStringLiteral("HOMBRO"));
    EXPECT_FALSE(buscarVideo(*datos, paciente(), 3, hallado));
    // Another patient's numbers start again from 1.
    EXPECT_EQ(guardar(primero, QStringLiteral("OTRO"), QStringLiteral("0000000002")).numero, 1);
    EXPECT_EQ(textosLista(), (QStringList{QStringLiteral("1.RODILLA"), QStringLiteral("2.HOMBRO")}));
}

TEST_P(VideosReglasTest, TheNextNumberNeverNamesAFileOrClipThatExists)
{
    if (!datos)
        return;
    struct Clip
    {
        const char* codigo;
        int numero;
        const char* nombreReal;
        bool conFichero;
    };
    struct Caso
    {
        const char* nombre;
        const char* paciente;
        std::vector<Clip> guardados;
        std::vector<const char*> ficheros; // files of the data folder without a row
        int numero;
        const char* nombreReal;
    };
    const std::vector<Caso> casos = {
        {"the first clip", "7", {}, {}, 1, "71.avi"},
        {"after the highest number",
         "7",
         {{"7", 1, "71.avi", true}, {"7", 4, "74.avi", true}},
         {},
         5,
         "75.avi"},
        {"a file of that name is already there", "7", {}, {"71.avi", "72.avi"}, 3, "73.avi"},
        {"another patient's clip spells the name",
         "12",
         {{"1", 23, "123.avi", true}, {"12", 2, "122.avi", true}},
         {},
         4,
         "124.avi"},
        {"a row holds the name though its file is gone",
         "12",
         {{"1", 23, "123.avi", false}, {"12", 2, "122.avi", true}},
         {},
         4,
         "124.avi"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Videos"));
        datos->Videos->Refresh();
        for (const QString& f : QDir(RutaDatos).entryList({QStringLiteral("*.avi")}, QDir::Files))
            QFile::remove(QDir(RutaDatos).filePath(f));
        for (const Clip& c : caso.guardados) {
            const QString nombre = QString::fromLatin1(c.nombreReal);
            videoGuardado(QString::fromLatin1(c.codigo), c.numero, QStringLiteral("VIEJO"),
                          rutaImagen(nombre), nombre);
            if (c.conFichero)
                writeFile(rutaImagen(nombre), "viejo");
        }
        for (const char* f : caso.ficheros)
            writeFile(rutaImagen(QString::fromLatin1(f)), "viejo");

        const QString origen = clip(QStringLiteral("nuevo.avi"));
        const VideoAlmacenado nuevo =
            guardar(origen, QStringLiteral("NUEVO"), QString::fromLatin1(caso.paciente));
        ASSERT_TRUE(nuevo.copiado);
        EXPECT_EQ(nuevo.numero, caso.numero);
        EXPECT_EQ(nuevo.nombreReal, QString::fromLatin1(caso.nombreReal));
        EXPECT_EQ(readFile(rutaImagen(nuevo.nombreReal)), readFile(origen));
        // No file that was there is written over.
        for (const Clip& c : caso.guardados) {
            if (c.conFichero) {
                EXPECT_EQ(readFile(rutaImagen(QString::fromLatin1(c.nombreReal))), "viejo") << c.nombreReal;
            }
        }
        for (const char* f : caso.ficheros)
            EXPECT_EQ(readFile(rutaImagen(QString::fromLatin1(f))), "viejo") << f;
    }
}

TEST_P(VideosReglasTest, TwoWorkstationsStoringAtOnceGetTheirOwnNumbersAndFiles)
{
    if (!datos)
        return;
    std::unique_ptr<TDatos> puesto2 = segundoPuesto();
    puesto2->Videos->Open();
    const QString propio = clip(folder.path(QStringLiteral("camara1/vg0001.avi")), 40000);
    const QString ajeno = clip(folder.path(QStringLiteral("camara2/vg0001.avi")), 30000);

    // While this workstation copies its clip, the other stores one of the same patient.
    ui::TCopyFile copia;
    copia.Progress = false;
    VideoAlmacenado delOtro;
    bool hecho = false;
    QObject::connect(&copia, &ui::TCopyFile::progress, [&](int) {
        if (hecho)
            return;
        hecho = true;
        ui::TCopyFile otra;
        otra.Progress = false;
        delOtro = guardarVideo(*puesto2, paciente(), ajeno, QStringLiteral("DEL OTRO"), otra);
    });
    const VideoAlmacenado delPropio =
        guardarVideo(*datos, paciente(), propio, QStringLiteral("PROPIO"), copia);
    ASSERT_TRUE(delPropio.copiado);
    ASSERT_TRUE(delOtro.copiado);
    EXPECT_NE(delPropio.numero, delOtro.numero);
    EXPECT_NE(delPropio.nombreReal, delOtro.nombreReal);
    EXPECT_EQ(readFile(rutaImagen(delPropio.nombreReal)), readFile(propio));
    EXPECT_EQ(readFile(rutaImagen(delOtro.nombreReal)), readFile(ajeno));
    EXPECT_EQ(filas(QStringLiteral("Videos"), QStringLiteral("NOMBRE = 'PROPIO' AND NUMERO_VIDEO = ?"),
                    {delPropio.numero}),
              1);
    EXPECT_EQ(filas(QStringLiteral("Videos"), QStringLiteral("NOMBRE = 'DEL OTRO' AND NUMERO_VIDEO = ?"),
                    {delOtro.numero}),
              1);
}

TEST_P(VideosReglasTest, AClipThatCannotBeCopiedWholeLeavesNeitherFileNorRow)
{
    if (!datos)
        return;
    // A data folder of 64 KiB, too small for the clip.
    TroubledFolder lleno(folder.path(QStringLiteral("lleno")), 64);
    if (QStorageInfo(lleno.path()).bytesTotal() > 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    const QString datosReales = RutaDatos;
    RutaDatos = lleno.path();
    const VideoAlmacenado guardado =
        guardar(clip(QStringLiteral("vg0001.avi"), 300 * 1024), QStringLiteral("RODILLA"));
    EXPECT_FALSE(guardado.copiado);
    EXPECT_FALSE(ui::CopiaCompleta);
    EXPECT_TRUE(QDir(lleno.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    RutaDatos = datosReales;
    EXPECT_EQ(filas(QStringLiteral("Videos")), 0);
}

VELMORA_ENGINE_TESTS(VideosReglasTest);

} // namespace velmora::test
