// The video consultation driven as a person would: its opening, the recording commands on the
// test device, stills and clips kept with the patient, replay, and a clip written to CD.
#include "VideoFixture.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/ConVideoConsulta.h"
#include "exams_imaging/GrabacionCD.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/cd/DiscWriter.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "support/TroubledFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Answers the description dialog of a clip: `texto` typed, then `boton` ("Continuar",
// "Cancelar", or "Esc" to close it with that key).
std::function<int(QDialog&)> describirVideo(const QString& texto, const QString& boton)
{
    // Both texts are captured by value because the handler runs later, when the dialog opens. The
    // buttons and Esc finish the dialog themselves, so its own result is what goes back to the
    // caller.
    return [texto, boton](QDialog& d) {
        auto& dialogo = static_cast<TNombreImagen&>(d);
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Descripción del Vídeo"));
        EXPECT_TRUE(dialogo.Edit1->text().isEmpty());
        dialogo.Edit1->insert(texto);
        if (boton == QLatin1String("Continuar"))
            dialogo.BotonContinuar->click();
        else if (boton == QLatin1String("Cancelar"))
            dialogo.BotonCancelar->click();
        else
            QTest::keyClick(&dialogo, Qt::Key_Escape);
        return dialogo.result();
    };
}

// Keeps the order of the rows. Tests compare the whole list, so an extra, missing or misplaced row
// fails.
QStringList textosDe(const QListWidget* lista)
{
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i)
        textos << lista->item(i)->text();
    return textos;
}

// Empty lines are dropped, so sizes and indexes such as log[3] count written messages only.
QStringList lineas(const QPlainTextEdit* memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What `isoinfo` lists of the disc image (Joliet names).
QString contenidoDisco(const QString& imagen)
{
    // The disc is read back by a separate program and not by the code that wrote it. If isoinfo is
    // not installed or fails to start, the output is empty and the checks on the listing fail.
    QProcess lista;
    lista.start(QStringLiteral("isoinfo"), {QStringLiteral("-l"), QStringLiteral("-R"), QStringLiteral("-J"),
                                            QStringLiteral("-i"), imagen});
    lista.waitForFinished(30000);
    return QString::fromUtf8(lista.readAllStandardOutput());
}

} // namespace

// Runs the video window on the media layer's test device, with clips and stills in the working
// folder trabajo(). videoIni() must come before abrir(), because the window takes its source,
// compressors and CD drive from that file on opening. Commands go in mainly as function keys.
// Their effect is read from the grabber, from the log in Memo1, from the "Videos" table and from
// the files. Tests skip where GStreamer, the disc libraries or a small file system are not to be
// had.
class VentanaVideoTest : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        if (!datos)
            return;
        registrarVentanasExploraciones();
    }

    void TearDown() override
    {
        // The window goes first, because a CD write may outlive it and is waited for separately
        // below.
        ventana.reset();
        // A CD write started by a test ends before the next test.
        if (datos) {
            // qWaitFor() keeps the event loop running, which the write needs in order to report
            // its end. The base fixture is torn down after that.
            EXPECT_TRUE(QTest::qWaitFor([] { return !hayGrabacion(); }, 60000));
        }
        VideoTest::TearDown();
    }

    // A write in progress is a direct child of the application object and not of the window, which
    // is how it can survive the window. Finding no such child means that the last write has ended
    // and been deleted.
    static bool hayGrabacion()
    {
        return !QCoreApplication::instance()
                    ->findChildren<GrabacionCD*>(Qt::FindDirectChildrenOnly)
                    .isEmpty();
    }

    TVideoConsulta& abrir()
    {
        // The fixture takes ownership of the window that crear() returns. The reference given back
        // ends with ventana.reset() or the next abrir().
        ventana.reset(TVideoConsulta::crear());
        EXPECT_NE(ventana, nullptr);
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // An empty disc image: the "stdio:" pseudo-drive that takes one session.
    QString discoVacio(const QString& carpeta)
    {
        const QString disco = QDir(carpeta).filePath(QStringLiteral("disco.iso"));
        // The file has to exist but hold nothing: an image with content is refused as a disc that
        // is not blank, as ACdWriteThatCannotStartSaysWhyInTheCdBox checks.
        writeFile(disco, {});
        return disco;
    }

    std::unique_ptr<TVideoConsulta> ventana;
};

TEST_P(VentanaVideoTest, WithoutVideoIniTheExplorationsF3SaysTheSourceMustBeSetUpFirst)
{
    if (!datos)
        return;
    situarConsulta();
    ScriptedDialogs guion;
    TExploracion exploracion;
    ASSERT_TRUE(showActive(exploracion));
    // Scripted before the key is pressed, since the message is modal and has to be answered while
    // keyClick() is still running.
    guion.onMessageNumber(2000);
    QTest::keyClick(&exploracion, Qt::Key_F3);
    EXPECT_EQ(guion.messageNumbers(), QList<int>{2000});
    EXPECT_EQ(guion.seen().first().text, QStringLiteral("Debe configurar primero la fuente de vídeo"));
    EXPECT_TRUE(guion.allUsed());

    // Once the workstation has its settings, F3 opens the consultation.
    videoIni();
    guion.onDialog(QStringLiteral("TVideoConsulta"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Vídeos Exploración "));
        return int(QDialog::Rejected);
    });
    // The exploration window is the same one that refused before, so "Video.ini" is looked for at
    // each F3 and not just once.
    QTest::keyClick(&exploracion, Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(VentanaVideoTest, OpeningListsThePatientsClipsAndTakesTheDriveFromVideoIni)
{
    if (!datos)
        return;
    // The image is not created: opening takes the drive's name from the settings without needing a
    // disc in it.
    videoIni(QStringLiteral("stdio:/tmp/no-existe.iso"));
    videoGuardado(paciente(), 1, QStringLiteral("RODILLA"), rutaImagen(QStringLiteral("x1.avi")),
                  QStringLiteral("x1.avi"));
    // Another patient's clip, stored between the two expected ones and with the same number as the
    // first. It must not appear in the list.
    videoGuardado(QStringLiteral("0000000002"), 1, QStringLiteral("AJENO"),
                  rutaImagen(QStringLiteral("y1.avi")), QStringLiteral("y1.avi"));
    videoGuardado(paciente(), 2, QStringLiteral("HOMBRO"), rutaImagen(QStringLiteral("x2.avi")),
                  QStringLiteral("x2.avi"));
    TVideoConsulta& v = abrir();
    EXPECT_EQ(textosDe(v.ListaVideos),
              (QStringList{QStringLiteral("1.RODILLA"), QStringLiteral("2.HOMBRO")}));
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Vídeos"));
    EXPECT_TRUE(v.ListaVideos->isVisible());
    EXPECT_EQ(v.unidadCD(), QStringLiteral("stdio:/tmp/no-existe.iso"));
    EXPECT_TRUE(QDir(trabajo()).exists());
    EXPECT_EQ(v.Edit11->text(), QStringLiteral("100%"));
    v.TrackBar2->setValue(150);
    EXPECT_EQ(v.Edit11->text(), QStringLiteral("150%"));
    EXPECT_EQ(v.VideoGrabber->videoDevice(), QString::fromLatin1(media::kTestVideoDevice));
    EXPECT_TRUE(v.VideoGrabber->dateStamp());
}

TEST_P(VentanaVideoTest, TheRecordingIsSetUpAsVideoIniSays)
{
    if (!datos)
        return;
    using G = media::Grabber;
    // One row gives the lines added to "Video.ini" and the state they must leave in the grabber.
    // Compresion 0, 1 and 2 mean none, while capturing and after capturing. Tipo 1 and 2 mean
    // audio and both streams. Frames 1, 2 and 3 mean preview, capture and none.
    struct Caso
    {
        const char* nombre;
        QStringList lineas; // of "Video.ini", after the devices
        QString compresor, compresorAudio;
        G::Compression compresion;
        G::CompressedStreams tipo;
        G::StillSource frames;
        bool audio, optimizar;
    };
    // "Compresion" has two meanings: under [Video] it says when to compress, under [Audio] whether
    // sound is captured at all. A compressor that is not installed leaves the encoder name empty,
    // just as a missing key does.
    const Caso casos[] = {
        {"keys missing: the grabber's own, sound captured and played",
         {},
         {},
         {},
         G::Compression::WhileCapturing,
         G::CompressedStreams::Video,
         G::StillSource::Both,
         true,
         true},
        {"no compression, stills from the preview",
         {QStringLiteral("[Video]"), QStringLiteral("Compresion=0"), QStringLiteral("Frames=1"),
          QStringLiteral("Compresor=vp8enc"), QStringLiteral("[Audio]"), QStringLiteral("Compresion=SI"),
          QStringLiteral("Optimizar=NO"), QStringLiteral("Compresor=lamemp3enc"),
          QStringLiteral("[Compresion]"), QStringLiteral("Tipo=2")},
         QStringLiteral("vp8enc"),
         QStringLiteral("lamemp3enc"),
         G::Compression::None,
         G::CompressedStreams::AudioAndVideo,
         G::StillSource::Preview,
         true,
         false},
        {"after capturing, sound only compressed, stills off",
         {QStringLiteral("[Video]"), QStringLiteral("Compresion=2"), QStringLiteral("Frames=3"),
          QStringLiteral("Compresor=jpegenc"), QStringLiteral("[Compresion]"), QStringLiteral("Tipo=1")},
         QStringLiteral("jpegenc"),
         {},
         G::Compression::AfterCapturing,
         G::CompressedStreams::Audio,
         G::StillSource::None,
         true,
         true},
        {"no sound captured: the video alone is compressed, whatever the type",
         {QStringLiteral("[Video]"), QStringLiteral("Compresion=1"), QStringLiteral("Frames=2"),
          QStringLiteral("[Audio]"), QStringLiteral("Compresion=NO"), QStringLiteral("[Compresion]"),
          QStringLiteral("Tipo=2")},
         {},
         {},
         G::Compression::WhileCapturing,
         G::CompressedStreams::Video,
         G::StillSource::Capture,
         false,
         true},
        {"values that are none of the choices leave the grabber's own",
         {QStringLiteral("[Video]"), QStringLiteral("Compresion=7"), QStringLiteral("Frames=x"),
          QStringLiteral("Compresor=Códec retirado")},
         {},
         {},
         G::Compression::WhileCapturing,
         G::CompressedStreams::Video,
         G::StillSource::Both,
         true,
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        videoIni({}, caso.lineas);
        // Opened anew for each case, because the settings are applied on opening.
        TVideoConsulta& v = abrir();
        const G& g = *v.VideoGrabber;
        EXPECT_EQ(g.videoEncoder(), caso.compresor);
        EXPECT_EQ(g.audioEncoder(), caso.compresorAudio);
        EXPECT_EQ(g.compression(), caso.compresion);
        EXPECT_EQ(g.compressedStreams(), caso.tipo);
        EXPECT_EQ(g.stillSource(), caso.frames);
        EXPECT_EQ(g.audioCapture(), caso.audio);
        EXPECT_EQ(g.audioRendering(), caso.optimizar);
        // Ends the window, and with it the reference g, before the next case rewrites the
        // settings.
        ventana.reset();
    }
}

TEST_P(VentanaVideoTest, WithoutAVideoSourcePreviewAndRecordSaySoAndRecordNothing)
{
    if (!datos)
        return;
    // The camera of the settings is not connected.
    writeFile(os::programPath(QStringLiteral("Video.ini")), "[Video]\nFuente=Cámara retirada\n");
    TVideoConsulta& v = abrir();
    ScriptedDialogs guion;
    // Preview and recording must refuse in the same way: one message box, one log line and no
    // change in the grabber.
    for (const Qt::Key tecla : {Qt::Key_F9, Qt::Key_F5}) {
        SCOPED_TRACE(tecla == Qt::Key_F9 ? "F9" : "F5");
        // The log must hold exactly one line. Without clearing it, the F5 round would also find
        // the line left by F9.
        v.Memo1->clear();
        guion.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(&v, tecla);
        EXPECT_TRUE(guion.allUsed());
        ASSERT_FALSE(guion.seen().isEmpty());
        EXPECT_TRUE(guion.seen().last().text.contains(QStringLiteral("¡Fuente de Vídeo DESCONECTADA!")))
            << guion.seen().last().text.toStdString();
        EXPECT_TRUE(
            guion.seen().last().text.contains(QStringLiteral("No hay ninguna fuente de vídeo conectada")));
        EXPECT_EQ(lineas(v.Memo1), QStringList{QStringLiteral("¡Fuente de Vídeo DESCONECTADA!")});
        EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Información"));
        EXPECT_FALSE(v.VideoGrabber->previewing());
        EXPECT_FALSE(v.VideoGrabber->recording());
    }
    // A refused recording must not leave even an empty clip behind.
    EXPECT_TRUE(QDir(trabajo()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Videos")), 0);
}

TEST_P(VentanaVideoTest, CompressingAfterCapturingShowsItsGaugeAndTheWholeClipPlays)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    // Compresion=2 encodes the clip once the recording has stopped, which is what brings the gauge
    // into play. Sound is switched off, so the video is the only stream.
    videoIni({},
             {QStringLiteral("[Video]"), QStringLiteral("Compresion=2"), QStringLiteral("Compresor=vp8enc"),
              QStringLiteral("[Audio]"), QStringLiteral("Compresion=NO")});
    TVideoConsulta& v = abrir();
    EXPECT_FALSE(v.ProgresoCompresion->isVisible());
    QSignalSpy detenida(v.VideoGrabber, &media::Grabber::recordingStopped);
    QSignalSpy fotogramas(v.VideoGrabber, &media::Grabber::frame);
    QTest::keyClick(&v, Qt::Key_F9);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(v.VideoGrabber->recording());
    // The checks straight after F8 need the encoding to be still under way, so the clip is given
    // some length first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fotogramas.count() >= 30; }, 30000));
    QTest::keyClick(&v, Qt::Key_F8);
    EXPECT_TRUE(v.VideoGrabber->compressing());
    EXPECT_TRUE(v.ProgresoCompresion->isVisible());
    EXPECT_EQ(v.ProgresoCompresion->value(), 0);
    // Until it is whole there is no clip to keep.
    EXPECT_TRUE(QDir(trabajo()).entryList({QStringLiteral("*.avi")}, QDir::Files).isEmpty());
    ASSERT_TRUE(detenida.wait(30000));
    EXPECT_FALSE(v.ProgresoCompresion->isVisible());
    // This listing has no name filter, unlike the one made during the encoding. It therefore also
    // proves that no intermediate file stays next to the finished clip.
    EXPECT_EQ(QDir(trabajo()).entryList(QDir::Files), QStringList{QStringLiteral("vg0001.avi")});

    // Set before F2, so that no frame of the replay is missed.
    QSignalSpy reproducidos(v.Reproductor, &media::Player::frame);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_EQ(v.Reproductor->file(), QDir(trabajo()).filePath(QStringLiteral("vg0001.avi")));
    EXPECT_TRUE(reproducidos.wait(30000)) << v.Memo1->toPlainText().toStdString();
}

TEST_P(VentanaVideoTest, ClosingWhileCompressingWaitsForTheWholeClip)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    videoIni({},
             {QStringLiteral("[Video]"), QStringLiteral("Compresion=2"), QStringLiteral("Compresor=vp8enc")});
    TVideoConsulta& v = abrir();
    QSignalSpy fotogramas(v.VideoGrabber, &media::Grabber::frame);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(v.VideoGrabber->recording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fotogramas.count() >= 20; }, 30000));
    // Esc while recording: the recording ends and its encoding is waited for.
    QTest::keyClick(&v, Qt::Key_Escape);
    // Nothing is waited for between Esc and these checks, because the closing itself must not
    // return until the clip is whole. A wait here would hide a failure.
    EXPECT_FALSE(v.VideoGrabber->compressing());
    EXPECT_EQ(QDir(trabajo()).entryList(QDir::Files), QStringList{QStringLiteral("vg0001.avi")});
}

TEST_P(VentanaVideoTest, F12StoresTheChosenClipWithItsDescriptionAndListsItOnce)
{
    if (!datos)
        return;
    videoIni();
    TVideoConsulta& v = abrir();
    struct Caso
    {
        const char* texto;
        const char* boton;
        const char* nombre; // NOMBRE stored
    };
    // Typed descriptions are stored in capitals and cut at 30 characters. The last one ends after
    // "DE " with its space kept.
    const Caso casos[] = {
        {"rodilla izq", "Continuar", "RODILLA IZQ"},
        // "Cancelar" does not cancel storing the clip: it is stored without a description.
        {"hombro", "Cancelar", ""},
        // Closed with Esc: the proposed "Video" stays.
        {"codo", "Esc", "Video"},
        {"lesión en la cara anterior de la rodilla", "Continuar", "LESIÓN EN LA CARA ANTERIOR DE "},
    };
    ScriptedDialogs guion;
    QStringList esperados;
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.boton);
        ++numero;
        // The number is padded to four digits, so 1 gives vg0001.avi. The stored copy takes
        // another name, the patient's code followed by the clip's number.
        const QString origen = clip(QStringLiteral("vg%1.avi").arg(numero, 4, 10, QLatin1Char('0')));
        // The order is fixed: choice of file, description, then message 1000, which offers to
        // write the clip to CD. It is rejected here, so the CD box stays hidden throughout.
        guion.onFile(origen)
            .onDialog(QStringLiteral("TNombreImagen"),
                      describirVideo(QString::fromUtf8(caso.texto), QString::fromLatin1(caso.boton)))
            .onMessageNumber(1000, QDialog::Rejected);
        QTest::keyClick(&v, Qt::Key_F12);
        EXPECT_TRUE(guion.allUsed());
        const QString nombreReal = paciente() + QString::number(numero) + QStringLiteral(".avi");
        // The copy must match its source byte for byte.
        EXPECT_EQ(readFile(rutaImagen(nombreReal)), readFile(origen));
        EXPECT_EQ(
            filas(QStringLiteral("Videos"),
                  QStringLiteral("NUMERO_VIDEO = ? AND CODIGO_PACIENTE = ? AND NOMBRE_REAL = ? AND RUTA = ?"),
                  {numero, paciente(), nombreReal, rutaImagen(nombreReal)}),
            1);
        VideoGuardado guardado;
        ASSERT_TRUE(buscarVideo(*datos, paciente(), numero, guardado));
        EXPECT_EQ(guardado.nombre, QString::fromUtf8(caso.nombre));
        // The list shows the number, a dot and the description. A clip stored without a
        // description reads "2." and the one closed with Esc "3.Video".
        esperados << QString::number(numero) + QLatin1Char('.') + QString::fromUtf8(caso.nombre);
        EXPECT_EQ(textosDe(v.ListaVideos), esperados);
    }
    // Cancelling the file choice stores nothing.
    guion.onFile({});
    QTest::keyClick(&v, Qt::Key_F12);
    EXPECT_EQ(filas(QStringLiteral("Videos")), qint64(std::size(casos)));
    EXPECT_FALSE(v.MemoCD->isVisible());
}

TEST_P(VentanaVideoTest, AClipThatCannotBeCopiedGives2001AndNoRow)
{
    if (!datos)
        return;
    videoIni();
    // A file system of 64 KB, in which the clip of 300 KB below cannot fit.
    TroubledFolder lleno(folder.path(QStringLiteral("lleno")), 64);
    // If it could not be mounted, the path lies on the ordinary disk, whose total size is far
    // above 1 MB, and the copy would succeed.
    if (QStorageInfo(lleno.path()).bytesTotal() > 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    TVideoConsulta& v = abrir();
    // The copy goes to this folder, so it is redirected before F12 is pressed.
    RutaDatos = lleno.path();
    ScriptedDialogs guion;
    guion.onFile(clip(QStringLiteral("vg0001.avi"), 300 * 1024))
        .onDialog(QStringLiteral("TNombreImagen"),
                  describirVideo(QStringLiteral("rodilla"), QStringLiteral("Continuar")))
        .onMessageNumber(2001);
    QTest::keyClick(&v, Qt::Key_F12);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().last().text, QStringLiteral("Vídeo NO Guardado"));
    EXPECT_EQ(MensajeInformacion->MemoDetalles->toPlainText(),
              QStringLiteral("  El vídeo RODILLA no ha podido copiarse en el directorio Datos del programa. "
                             "Vuelva a intentarlo."));
    EXPECT_EQ(filas(QStringLiteral("Videos")), 0);
    // Hidden files are listed too, so a partial copy left under a dotted name would also be found.
    EXPECT_TRUE(QDir(lleno.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(v.ListaVideos->count(), 0);
}

TEST_P(VentanaVideoTest, F11StoresAStillAsAPatientImageUnderANameNoOtherPictureHolds)
{
    if (!datos)
        return;
    videoIni();
    // Another patient's still, taken on another workstation under the same working name.
    foto(rutaImagen(QStringLiteral("Imagen 1.jpg")), Qt::blue);
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("AJENA"), QStringLiteral("Imagen 1.jpg"),
                   QStringLiteral("0000000002"));
    const QByteArray ajena = readFile(rutaImagen(QStringLiteral("Imagen 1.jpg")));
    TVideoConsulta& v = abrir();
    // The still has the same file name as the other patient's stored picture. The first free name
    // is therefore "Imagen 1 (2).jpg", and the dialog proposes it in capitals without the
    // extension.
    const QString still = foto(QDir(trabajo()).filePath(QStringLiteral("Imagen 1.jpg")), Qt::red);
    ScriptedDialogs guion;
    guion.onFile(still).onDialog(QStringLiteral("TNombreImagen2"), [](QDialog& d) {
        auto& dialogo = static_cast<TNombreImagen2&>(d);
        EXPECT_EQ(dialogo.Edit1->text(), QStringLiteral("IMAGEN 1 (2)"));
        dialogo.Edit1->setText(QStringLiteral("LESION"));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F11);
    EXPECT_TRUE(guion.allUsed());
    const QList<ImagenGuardada> propias = imagenesGuardadas(*datos, OrigenImagen::Paciente, paciente());
    ASSERT_EQ(propias.size(), 1);
    // Numbers run per patient: the other patient's image is also number 1.
    EXPECT_EQ(propias[0].numero, 1);
    EXPECT_EQ(propias[0].nombre, QStringLiteral("LESION"));
    // The description typed in the dialog does not alter the file name, which was settled by the
    // search for a free one.
    EXPECT_EQ(propias[0].fichero, QStringLiteral("Imagen 1 (2).jpg"));
    EXPECT_EQ(readFile(rutaImagen(propias[0].fichero)), readFile(still));
    // The other patient's picture must keep its bytes, as both began with the same name.
    EXPECT_EQ(readFile(rutaImagen(QStringLiteral("Imagen 1.jpg"))), ajena);

    // Not a picture: message 112 naming it, nothing stored.
    writeFile(QDir(trabajo()).filePath(QStringLiteral("roto.jpg")), "no es una imagen");
    guion.onFile(QDir(trabajo()).filePath(QStringLiteral("roto.jpg"))).onMessageNumber(112);
    QTest::keyClick(&v, Qt::Key_F11);
    EXPECT_TRUE(MensajeInformacion->MemoDetalles->toPlainText().contains(QStringLiteral("roto.jpg")));
    EXPECT_EQ(imagenesGuardadas(*datos, OrigenImagen::Paciente, paciente()).size(), 1);
}

TEST_P(VentanaVideoTest, AClipWhoseFileIsGoneLogsItsPath)
{
    if (!datos)
        return;
    videoIni();
    const QString perdido = rutaImagen(paciente() + QStringLiteral("1.avi"));
    videoGuardado(paciente(), 1, QStringLiteral("RODILLA"), perdido, paciente() + QStringLiteral("1.avi"));
    TVideoConsulta& v = abrir();
    ASSERT_EQ(v.ListaVideos->count(), 1);
    // The row outlives its file: the clip is still listed, and playing it is what finds the file
    // missing. The log gives the full path stored in the row.
    v.reproducirVideo(v.ListaVideos->item(0));
    EXPECT_TRUE(lineas(v.Memo1).contains(QStringLiteral("Fichero NO Encontrado: ") + perdido))
        << v.Memo1->toPlainText().toStdString();
}

TEST_P(VentanaVideoTest, AClipKeptAndWrittenToCdIsReadBackFromTheDisc)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return; // the disc does not depend on the engine
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    QTemporaryDir dir;
    const QString disco = discoVacio(dir.path());
    videoIni(QStringLiteral("stdio:") + disco);
    TVideoConsulta& v = abrir();
    const QString origen = clip(QStringLiteral("vg0007.avi"), 100 * 1024);
    ScriptedDialogs guion;
    guion.onFile(origen)
        .onDialog(QStringLiteral("TNombreImagen"),
                  describirVideo(QStringLiteral("rodilla"), QStringLiteral("Continuar")))
        .onMessageNumber(1000, QDialog::Accepted)
        .onMessageNumber(2002);
    QTest::keyClick(&v, Qt::Key_F12);
    EXPECT_EQ(filas(QStringLiteral("Videos")), 1);
    // The key press returns while the disc is still being written, so the notice and the progress
    // bar can be seen here.
    EXPECT_EQ(lineas(v.MemoCD), QStringList{QStringLiteral("GRABANDO CD. POR FAVOR ESPERE")});
    EXPECT_TRUE(v.ProgresoCD->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return guion.allUsed(); }, 60000));
    EXPECT_EQ(guion.seen().last().text, QStringLiteral("CD Grabado con EXITO"));
    EXPECT_FALSE(v.ProgresoCD->isVisible());
    EXPECT_FALSE(v.MemoCD->isVisible());
    // The chosen file, under its own name, at the disc's root.
    const QString listado = contenidoDisco(disco);
    EXPECT_TRUE(listado.contains(QStringLiteral("Directory listing of /"))) << listado.toStdString();
    // The leading space keeps the name from matching the tail of a longer one.
    EXPECT_TRUE(listado.contains(QStringLiteral(" vg0007.avi"))) << listado.toStdString();
}

TEST_P(VentanaVideoTest, ClosingTheWindowDuringACdWriteLetsItFinishAndReportItsEnd)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return;
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    QTemporaryDir dir;
    const QString disco = discoVacio(dir.path());
    videoIni(QStringLiteral("stdio:") + disco);
    TVideoConsulta& v = abrir();
    // The clip has 2 MB, to give the write some work left when the window closes.
    const QString origen = clip(QStringLiteral("vg0008.avi"), 2 * 1024 * 1024);
    ScriptedDialogs guion;
    guion.onMessageNumber(2002);
    // Called directly, which skips the file, description and confirmation dialogs of F12.
    v.IniciarGrabacionCD(origen);
    ASSERT_NE(v.grabacionCD(), nullptr);
    // QPointer turns null when the object is deleted. It shows first that the write survived the
    // window, and later that it ended and cleaned itself up.
    QPointer<GrabacionCD> grabacion = v.grabacionCD();
    v.close();
    ventana.reset();
    ASSERT_FALSE(grabacion.isNull()) << "the write went with the window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabacion.isNull(); }, 60000));
    // The closing message has to appear even though there is no window left to show it in.
    EXPECT_EQ(guion.messageNumbers(), QList<int>{2002});
    EXPECT_TRUE(contenidoDisco(disco).contains(QStringLiteral(" vg0008.avi")));
}

TEST_P(VentanaVideoTest, ACdWriteThatCannotStartSaysWhyInTheCdBox)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return;
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    QTemporaryDir dir;
    const QString vacio = discoVacio(dir.path());
    const QString usado = QDir(dir.path()).filePath(QStringLiteral("usado.iso"));
    writeFile(usado, "ya grabado");
    videoIni();
    TVideoConsulta& v = abrir();
    const QString origen = clip(QStringLiteral("vg0009.avi"));
    struct Caso
    {
        const char* nombre;
        QString unidad;
        QString fichero;
        QStringList lineas;
    };
    // Each row gives the drive, the file and the exact text of the CD box. Without a drive the
    // set-up fails; with one, a used disc and a missing file both give the write error.
    const Caso casos[] = {
        {"no drive chosen", {}, origen, {QStringLiteral("Error inicializando GRABADORA CD")}},
        {"a disc that is not blank",
         QStringLiteral("stdio:") + usado,
         origen,
         {QStringLiteral("ERROR EN GRABACION DE CD")}},
        {"a file that is gone",
         QStringLiteral("stdio:") + vacio,
         QDir(trabajo()).filePath(QStringLiteral("no.avi")),
         {QStringLiteral("ERROR EN GRABACION DE CD")}},
    };
    ScriptedDialogs guion;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        v.setUnidadCD(caso.unidad);
        v.IniciarGrabacionCD(caso.fichero);
        // The refusal is known when the call returns, so there is nothing to wait for.
        EXPECT_EQ(v.grabacionCD(), nullptr);
        EXPECT_EQ(lineas(v.MemoCD), caso.lineas);
        EXPECT_TRUE(v.MemoCD->isVisible());
    }
    // Neither image may change: the write is refused before anything goes to the disc.
    EXPECT_EQ(readFile(usado), "ya grabado");
    EXPECT_TRUE(readFile(vacio).isEmpty());
    // The reasons go to the CD box only, with no dialog on top.
    EXPECT_TRUE(guion.seen().isEmpty());
    // The next command hides the CD box.
    v.ejecutar(TVideoConsulta::Orden::StopPrevio);
    EXPECT_FALSE(v.MemoCD->isVisible());
    EXPECT_FALSE(v.ProgresoCD->isVisible());
}

TEST_P(VentanaVideoTest, A700MbClipAgainst300MbFreeGivesBothSizesInKbAndTheError)
{
    if (!datos || GetParam() == db::Engine::PostgreSQL)
        return;
    if (!cd::initialise())
        GTEST_SKIP() << "no disc writing libraries";
    // The disc: an image file on a file system of 300 MB.
    TroubledFolder disco300(folder.path(QStringLiteral("cd")), 300 * 1024);
    // A larger total means that the small file system was not mounted and that the path lies on
    // the ordinary disk.
    if (QStorageInfo(disco300.path()).bytesTotal() > 301 * 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    const QString disco = discoVacio(disco300.path());
    videoIni(QStringLiteral("stdio:") + disco);
    // A clip of 700 MB (sparse: it takes no room on this disk).
    const QString grande = QDir(trabajo()).filePath(QStringLiteral("vg0700.avi"));
    QDir().mkpath(trabajo());
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(700LL * 1024 * 1024));
    }
    TVideoConsulta& v = abrir();
    ScriptedDialogs guion;
    v.IniciarGrabacionCD(grande);
    EXPECT_EQ(v.grabacionCD(), nullptr);
    const QStringList texto = lineas(v.MemoCD);
    ASSERT_EQ(texto.size(), 2) << v.MemoCD->toPlainText().toStdString();
    // The two numbers are captured so that they can be checked as ranges, since the exact sizes
    // depend on the disc's layout and on the file system.
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("^INSUFICIENTE ESPACIO EN CD\\. REQUERIDO (\\d+)KB ,  DISPONIBLE (\\d+)KB$"))
            .match(texto[0]);
    ASSERT_TRUE(m.hasMatch()) << texto[0].toStdString();
    // 2048-byte blocks written as KB: the clip and the disc's own few blocks; the room left.
    EXPECT_GE(m.captured(1).toLongLong(), 700LL * 1024);
    EXPECT_LT(m.captured(1).toLongLong(), 700LL * 1024 + 1024);
    EXPECT_LE(m.captured(2).toLongLong(), 300LL * 1024);
    // The room left must lie above 296960 KB and at most at 307200 KB, since the file system may
    // keep a little for itself.
    EXPECT_GT(m.captured(2).toLongLong(), 290LL * 1024);
    // A block is 2 KB, so a size worked out in blocks is even.
    EXPECT_EQ(m.captured(1).toLongLong() % 2, 0);
    EXPECT_EQ(texto[1], QStringLiteral("ERROR EN GRABACION DE CD"));
    EXPECT_TRUE(guion.seen().isEmpty());
    // The sizes are compared before the first block is written, so the disc stays blank.
    EXPECT_TRUE(readFile(disco).isEmpty());
}

TEST_P(VentanaVideoTest, RecordingPausedAndResumedOnTheTestDeviceMakesOnePlayableClip)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    videoIni();
    TVideoConsulta& v = abrir();
    QSignalSpy detenida(v.VideoGrabber, &media::Grabber::recordingStopped);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Información"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.Video->currentFrame().isNull(); }, 30000));
    // The preview's start is logged: the video's size, the size shown and the frame rate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineas(v.Memo1).size() >= 3; }, 30000));
    {
        const QStringList log = lineas(v.Memo1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tamaño Vídeo: \\d+x\\d+$")).match(log[0]).hasMatch())
            << log[0].toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^Visualización : \\d+x\\d+$")).match(log[1]).hasMatch())
            << log[1].toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Ratio Actual: \\d+\\.\\d\\d fps\\.$"))
                        .match(log[2])
                        .hasMatch())
            << log[2].toStdString();
    }

    QSignalSpy fotogramas(v.VideoGrabber, &media::Grabber::frame);
    // Clears the count first, so it waits for n frames that arrive from now on and not for those
    // already seen.
    const auto grabarFotogramas = [&](int n) {
        fotogramas.clear();
        return QTest::qWaitFor([&] { return fotogramas.count() >= n; }, 30000);
    };
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.VideoGrabber->recording(); }, 30000));
    ASSERT_TRUE(grabarFotogramas(10));
    // The recording's start is logged: its size and frame rate.
    {
        const QStringList log = lineas(v.Memo1);
        ASSERT_GE(log.size(), 5) << v.Memo1->toPlainText().toStdString();
        // The preview wrote three lines, so those of the recording are at 3 and 4. Its rate has
        // one decimal where the preview's has two.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Capturando \\d+x\\d+$")).match(log[3]).hasMatch())
            << log[3].toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^Ratio Actual: \\d+\\.\\d fps\\.$")).match(log[4]).hasMatch())
            << log[4].toStdString();
    }
    QTest::keyClick(&v, Qt::Key_F7);
    // Pausing depends on what the grabber can do. Where it cannot pause, this block is skipped and
    // the rest checks one unbroken recording.
    if (v.VideoGrabber->canPause()) {
        EXPECT_TRUE(v.pausada());
        EXPECT_TRUE(v.VideoGrabber->paused());
        // Frames keep arriving during the pause, so the picture goes on while the recording stands
        // still.
        ASSERT_TRUE(grabarFotogramas(5));
        // "Captura Vídeo" after a pause resumes the same recording.
        QTest::keyClick(&v, Qt::Key_F5);
        EXPECT_FALSE(v.pausada());
        EXPECT_FALSE(v.VideoGrabber->paused());
        EXPECT_TRUE(v.VideoGrabber->recording());
        ASSERT_TRUE(grabarFotogramas(10));
    }
    QTest::keyClick(&v, Qt::Key_F8);
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Vídeos"));
    // The stop may be over within the key press or come later. The count is looked at first
    // because wait() notices new signals only.
    ASSERT_TRUE(detenida.count() > 0 || detenida.wait(30000));
    const QString grabado = v.VideoGrabber->lastRecordingFile();
    EXPECT_EQ(QFileInfo(grabado).absolutePath(), QFileInfo(trabajo()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(grabado).fileName().startsWith(QStringLiteral("vg")));
    EXPECT_TRUE(grabado.endsWith(QStringLiteral(".avi")));
    // Pausing and resuming must not split the recording into two files.
    EXPECT_EQ(QDir(trabajo()).entryList({QStringLiteral("*.avi")}, QDir::Files).size(), 1);

    // "Ultima Captura" plays it: a clip with a length whose frames reach the picture.
    QTest::keyClick(&v, Qt::Key_F10);
    // Cleared before the replay, so that a picture left by the preview is not taken for one of the
    // clip.
    v.Video->clear();
    QSignalSpy reproducidos(v.Reproductor, &media::Player::frame);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_EQ(v.Reproductor->file(), grabado);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reproducidos.count() > 0; }, 30000))
        << v.Memo1->toPlainText().toStdString();
    EXPECT_FALSE(v.Video->currentFrame().isNull());
    // The length may become known later than the first frame, so it is waited for separately. The
    // position check below divides the clip by it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Reproductor->length() > 0; }, 30000));
    // Moving the position bar takes the player there.
    v.Reproductor->pause();
    const qint64 largo = v.Reproductor->length();
    // A slider reports a change only when its value differs, so 25 is used if the bar already
    // stands at 50.
    v.TrackBar1->setValue(v.TrackBar1->value() == 50 ? 25 : 50);
    // The bar is a percentage of the clip. With a length of 4000, the value 50 gives 2000, and the
    // tolerance of a fifth accepts from 1200 to 2800.
    const qint64 destino = largo * v.TrackBar1->value() / 100;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return qAbs(v.Reproductor->position() - destino) <= largo / 5; }, 30000))
        << v.Reproductor->position() << " of " << largo;
    EXPECT_FALSE(v.Memo1->toPlainText().contains(QStringLiteral("Fichero NO Encontrado")));
}

TEST_P(VentanaVideoTest, PausingWhileNotRecordingDoesNothingAndStopEndsThePause)
{
    if (!datos)
        return;
    videoIni();
    TVideoConsulta& v = abrir();
    // Nothing to pause: the flag stays clear.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_FALSE(v.pausada());
    // The label changes on F7 even with nothing to pause, and F8 puts it back.
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Información"));
    QTest::keyClick(&v, Qt::Key_F8);
    EXPECT_FALSE(v.pausada());
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Vídeos"));
}

TEST_P(VentanaVideoTest, FullScreenShowsThePreviewUntilAKeyAndTheListRunsItsCommands)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    videoIni();
    TVideoConsulta& v = abrir();
    // A double click on a command of the list runs it, as its key does.
    const auto dobleClic = [&](const QString& orden) {
        // The command is found by its exact text, which must occur once. A failed ASSERT leaves
        // this lambda only, and the test goes on.
        const QList<QListWidgetItem*> items = v.ListaBotones->findItems(orden, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << orden.toStdString();
        const QPoint centro = v.ListaBotones->visualItemRect(items.first()).center();
        // The press of the first click, then the double click, as a person's two clicks arrive.
        QTest::mouseClick(v.ListaBotones->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(v.ListaBotones->viewport(), Qt::LeftButton, {}, centro);
    };
    dobleClic(QStringLiteral("Ver Previo"));
    EXPECT_TRUE(v.VideoGrabber->previewing());
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Información"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.VideoGrabber->lastFrame().isNull(); }, 30000));

    QTest::keyClick(&v, Qt::Key_F4);
    // The full screen window deletes itself after the key, so it is followed with a QPointer and
    // its end is seen as null.
    QPointer<QWidget> completa = v.pantallaCompleta();
    ASSERT_FALSE(completa.isNull());
    EXPECT_TRUE(completa->isVisible());
    EXPECT_TRUE(completa->windowState() & Qt::WindowFullScreen);
    // The full screen has a picture widget of its own, which must receive frames too, besides the
    // one in the window.
    auto* imagen = completa->findChild<media::VideoWidget*>();
    ASSERT_NE(imagen, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !imagen->currentFrame().isNull(); }, 30000));
    QTest::keyClick(completa, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return completa.isNull(); }, 30000));
    // The key went to the full screen, not to the window.
    EXPECT_TRUE(v.isVisible());

    dobleClic(QStringLiteral("Stop Previo"));
    EXPECT_FALSE(v.VideoGrabber->previewing());
    EXPECT_EQ(v.LMDSimpleLabel5->text(), QStringLiteral("Vídeos"));
}

TEST_P(VentanaVideoTest, AFullDiskEndsTheRecordingAndLogsItWhileThePreviewGoesOn)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    TroubledFolder lleno(folder.path(QStringLiteral("lleno")), 64);
    if (QStorageInfo(lleno.path()).bytesTotal() > 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    videoIni();
    TVideoConsulta& v = abrir();
    // The recording is redirected to the 64 KB file system once the window is open, so that a few
    // frames are enough to fill it.
    v.VideoGrabber->setStoragePath(lleno.path());
    QTest::keyClick(&v, Qt::Key_F9);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lineas(v.Memo1).contains(QStringLiteral("¡DISCO LLENO!")); }, 60000))
        << v.Memo1->toPlainText().toStdString();
    EXPECT_FALSE(v.VideoGrabber->recording());
    EXPECT_TRUE(v.VideoGrabber->previewing());
    // The bus's error is logged as "[severity] message".
    EXPECT_FALSE(lineas(v.Memo1).filter(QRegularExpression(QStringLiteral("^\\[.+\\] "))).isEmpty())
        << v.Memo1->toPlainText().toStdString();
    // Set after the disk filled up, so it sees new frames only. This proves that the preview is
    // really running, beyond what its flag says.
    QSignalSpy fotogramas(v.VideoGrabber, &media::Grabber::frame);
    EXPECT_TRUE(fotogramas.wait(30000));
}

TEST_P(VentanaVideoTest, ALostSourceStopsRecordingAndPreviewAndIsLogged)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    videoIni();
    TVideoConsulta& v = abrir();
    QTest::keyClick(&v, Qt::Key_F9);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.VideoGrabber->recording(); }, 30000));
    // What the layer reports when the camera is unplugged.
    Q_EMIT v.VideoGrabber->errorLog(QStringLiteral("ERROR"), QStringLiteral("Dispositivo desaparecido"));
    Q_EMIT v.VideoGrabber->deviceLost();
    EXPECT_FALSE(v.VideoGrabber->recording());
    EXPECT_FALSE(v.VideoGrabber->previewing());
    const QStringList log = lineas(v.Memo1);
    ASSERT_GE(log.size(), 2);
    // Just the last two lines are compared, as the start of the preview and of the recording may
    // have logged others before them.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("[ERROR] Dispositivo desaparecido"),
                                                    QStringLiteral("¡Fuente de Vídeo DESCONECTADA!")}));
    // The clip recorded so far is kept whole.
    EXPECT_TRUE(QFileInfo(v.VideoGrabber->lastRecordingFile()).size() > 0);
}

TEST_P(VentanaVideoTest, CapturaImagenWritesTheStampedFrameAsAJpegInTheWorkingFolder)
{
    if (!datos)
        return;
    if (!media::ensureInit())
        GTEST_SKIP() << "no GStreamer";
    videoIni();
    // A black picture: whatever is not black is the date and time stamped on it.
    media::setTestVideoPattern(QStringLiteral("black"));
    // The pattern is shared by the whole media layer. The guard restores it even when an ASSERT
    // leaves the test early.
    const auto restaurar = qScopeGuard([] { media::setTestVideoPattern(QStringLiteral("smpte")); });
    TVideoConsulta& v = abrir();
    QTest::keyClick(&v, Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.VideoGrabber->lastFrame().isNull(); }, 30000));
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_TRUE(lineas(v.Memo1).contains(QStringLiteral("Imagen Capturada")))
        << v.Memo1->toPlainText().toStdString();
    const QStringList fotos = QDir(trabajo()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(fotos.size(), 1);
    const QImage imagen(QDir(trabajo()).filePath(fotos.first()));
    ASSERT_FALSE(imagen.isNull());
    // The still has the full size of the frame and not the size shown in the window.
    EXPECT_EQ(imagen.size(), v.VideoGrabber->lastFrame().size());
    // The stamp lies at the top left; the bottom right stays black.
    const auto claros = [&](const QRect& zona) {
        int n = 0;
        for (int y = zona.top(); y <= zona.bottom(); ++y)
            for (int x = zona.left(); x <= zona.right(); ++x)
                n += qGray(imagen.pixel(x, y)) > 128 ? 1 : 0;
        return n;
    };
    const int ancho = imagen.width();
    const int alto = imagen.height();
    // For a frame of 640x480 the first zone is the 320x120 at the top left, where the stamp must
    // give more than 20 light pixels. The second is the 320x240 at the bottom right, where there
    // must be none.
    EXPECT_GT(claros(QRect(0, 0, ancho / 2, alto / 4)), 20);
    EXPECT_EQ(claros(QRect(ancho / 2, alto / 2, ancho / 2, alto / 2)), 0);

    // Esc closes the window, which stops the preview.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.VideoGrabber->previewing());
}

// A TEST_P body runs only when its suite is instantiated, so without this line none of these tests
// would run. The parameter is the database engine that GetParam() returns, and the CD tests use it
// to leave PostgreSQL out.
VELMORA_ENGINE_TESTS(VentanaVideoTest);

} // namespace velmora::test
