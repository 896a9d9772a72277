// The video capture settings window driven as a person would, on the media layer's test devices:
// what "Video.ini" holds after a first opening, after choices and after reopening.
#include "core/ConMain.h"
#include "core/ProgramaMotorFixture.h"
#include "exams_imaging/ConConfigurarVideo.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "exams_imaging/VideoIni.h"
#include "platform/media/Media.h"
#include "platform/os/IniFile.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "support/TroubledFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Checks that choices made in the capture settings window reach the grabber at once and
// "Video.ini" on closing, and that reopening restores them. The fixture hides the machine's
// devices, and a test registers its own with conDispositivos() before abrir(), because the window
// fills its lists and writes a first file while it opens. salir() closes and destroys the window,
// after which clave() reads the file from disk again. Values that must be there beforehand go in
// through escribir(), also before opening.
const QString kVideoPrueba = QString::fromLatin1(media::kTestVideoDevice);
const QString kVideoPrueba2 = QStringLiteral("Velmora Test Video 2");
const QString kAudioPrueba = QString::fromLatin1(media::kTestAudioDevice);

} // namespace

// Holds one window at a time and clears the test devices round each test, since the media layer's
// device list is shared and one test's devices would otherwise show up in the next.
class ConfigurarVideoTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        // The media layer has to be up before the device calls below. A fatal failure in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(media::ensureInit());
        // Whatever this machine has, the window sees only the devices a test gives it.
        media::clearTestDevices();
        media::hideSystemDevices(true);
        // Needed before abrir(), which asks for the window by its class name.
        registrarVentanasExploraciones();
    }

    void TearDown() override
    {
        // The window goes before the devices are cleared, as its grabber may still be previewing
        // one of them.
        ventana.reset();
        media::clearTestDevices();
        ProgramaMotorTest::TearDown();
    }

    // Leaves two video devices, kVideoPrueba first and kVideoPrueba2 second. The tests of the
    // default choice and of reopening rely on that order.
    static void conDispositivos()
    {
        media::registerTestDevices();
        media::addTestVideoDevice(kVideoPrueba2);
    }

    TConfigurarVideo& abrir()
    {
        // The new window is created before reset() destroys the old one. A test that needs the old
        // window's choices on disk must therefore call salir() first. The reference returned lasts
        // until the next abrir() or salir().
        ventana.reset(
            static_cast<TConfigurarVideo*>(crearVentana(QStringLiteral("TConfigurarVideo"), nullptr)));
        EXPECT_NE(ventana, nullptr);
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Esc, as the person leaves the window.
    void salir()
    {
        QTest::keyClick(ventana.get(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !ventana->isVisible(); }));
        // Destroying the window ends the reference that abrir() gave, so a test must not touch its
        // v after salir().
        ventana.reset();
    }

    // Loads the file anew on each call, so a test compares what is on disk and not a copy read
    // earlier.
    static os::IniFile fichero()
    {
        os::IniFile ini(rutaVideoIni());
        EXPECT_TRUE(ini.load());
        return ini;
    }

    static QString clave(const char* seccion, const char* nombre)
    {
        // "<ninguno>" comes back for a missing key, which tells it apart from a key stored empty,
        // as "Grabadora" is expected to be on a machine with no CD drive.
        return fichero().readString(QString::fromLatin1(seccion), QString::fromLatin1(nombre),
                                    QStringLiteral("<ninguno>"));
    }

    static void escribir(const QList<std::tuple<const char*, const char*, QString>>& valores)
    {
        os::IniFile ini(rutaVideoIni());
        // Loading first keeps the keys that are already in the file when it is saved. A failed
        // ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(ini.load());
        for (const auto& [seccion, nombre, valor] : valores)
            ini.writeString(QString::fromLatin1(seccion), QString::fromLatin1(nombre), valor);
        ASSERT_TRUE(ini.save());
    }

    // A choice in a closed list with the arrow keys.
    static void bajar(QComboBox* lista, int veces = 1)
    {
        // Keys are sent instead of setting the index because QComboBox emits activated() only for
        // a person's choice. Each Down moves one entry, so going from entry 0 to entry n takes n
        // presses.
        lista->setFocus();
        for (int i = 0; i < veces; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
    }

    std::unique_ptr<TConfigurarVideo> ventana;
};

TEST_P(ConfigurarVideoTest, FirstOpeningWithoutDevicesWritesNoForBothDevicesAndCompressors)
{
    // With the encoders hidden as well as the devices, neither the sources nor the compressors
    // have anything to offer, hence "NO" in four keys.
    media::hideEncoders(true);
    ASSERT_FALSE(existeVideoIni());
    TConfigurarVideo& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configuración de Captura de Vídeo"));
    EXPECT_EQ(v.FuenteVideo->count(), 0);
    EXPECT_EQ(v.CompresorAudio->count(), 0);
    // No device gives a frame rate: the box shows the stored default in its form.
    EXPECT_EQ(v.RatioCaptura->displayText(), QStringLiteral("00.00"));

    ASSERT_TRUE(existeVideoIni()) << "created on opening";
    // Read while the window is still open. Opening writes just the two sources and two
    // compressors; "Entrada", "Tamanio" and the others appear after salir(). Whole key lists are
    // compared, so an extra key fails as well as a missing one.
    const os::IniFile ini = fichero();
    EXPECT_EQ(ini.keys(QStringLiteral("Video")),
              (QStringList{QStringLiteral("Fuente"), QStringLiteral("Compresor")}));
    EXPECT_EQ(ini.keys(QStringLiteral("Audio")),
              (QStringList{QStringLiteral("Fuente"), QStringLiteral("Compresor")}));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Compresion")));
    for (const auto& [seccion, nombre] : {std::pair{"Video", "Fuente"}, std::pair{"Video", "Compresor"},
                                          std::pair{"Audio", "Fuente"}, std::pair{"Audio", "Compresor"}})
        EXPECT_EQ(clave(seccion, nombre), QStringLiteral("NO")) << seccion << " " << nombre;

    salir();
    EXPECT_EQ(clave("Video", "Fuente"), QStringLiteral("NO"));
    EXPECT_EQ(clave("Video", "Entrada"), QStringLiteral("NO"));
    EXPECT_EQ(clave("Video", "SAnalogica"), QStringLiteral("NO"));
    EXPECT_EQ(clave("Audio", "Formato"), QStringLiteral("NO"));
    EXPECT_EQ(clave("Video", "Tamanio"), QStringLiteral("0"));
    EXPECT_EQ(clave("Video", "Grabadora"), QString()) << "no CD drive here";
}

TEST_P(ConfigurarVideoTest, FirstOpeningWithDevicesWritesTheFirstOfEachList)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    EXPECT_EQ(v.FuenteVideo->currentText(), kVideoPrueba);
    EXPECT_EQ(v.VideoGrabber->videoDevice(), kVideoPrueba);
    EXPECT_TRUE(v.VideoGrabber->previewing()) << "every choice is tried on the device";
    // Read before salir(), so these are the values written by the opening itself: the first entry
    // of each list, where a machine with empty lists gets "NO".
    EXPECT_EQ(clave("Video", "Fuente"), kVideoPrueba);
    EXPECT_EQ(clave("Video", "Compresor"), QStringLiteral("jpegenc"));
    EXPECT_EQ(clave("Audio", "Fuente"), kAudioPrueba);
    salir();
}

// The rate is rounded to the nearest whole number: 29.97 gives 30, 12.49 gives 12 and 00.00 gives
// 0. Each round opens the window on the value that the round before left in the file.
TEST_P(ConfigurarVideoTest, FrameRateIsStoredAsAWholeNumber)
{
    conDispositivos();
    struct Caso
    {
        QString tecleado;
        QString guardado;
    };
    for (const Caso& caso : {Caso{QStringLiteral("29.97"), QStringLiteral("30")},
                             Caso{QStringLiteral("12.49"), QStringLiteral("12")},
                             Caso{QStringLiteral("00.00"), QStringLiteral("0")}}) {
        SCOPED_TRACE(caso.tecleado.toStdString());
        TConfigurarVideo& v = abrir();
        ASSERT_TRUE(v.RatioCaptura->isEnabled());
        // The box already holds a rate in the form 00.00, so it is selected whole for the typed
        // digits to replace it from the first position.
        v.RatioCaptura->selectAll();
        QTest::keyClicks(v.RatioCaptura, caso.tecleado);
        EXPECT_EQ(v.RatioCaptura->text(), caso.tecleado);
        salir();
        EXPECT_EQ(clave("Video", "Ratio"), caso.guardado);
    }
    // Reopened, the box shows what was stored.
    TConfigurarVideo& v = abrir();
    EXPECT_EQ(v.RatioCaptura->text(), QStringLiteral("00.00"));
}

TEST_P(ConfigurarVideoTest, ChosenSizeIsTriedOnTheDeviceAndStoredByItsIndex)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    // The preview begun on opening may still report its start after the spy is set, so the wait
    // below looks for a last start at 640x480 and not just for any start.
    QSignalSpy arranques(v.VideoGrabber, &media::Grabber::previewStarted);
    // The number is the button's id in the group, and that id is what the file stores: Tamanio=5
    // means 640x480. Renumbering the buttons would change the meaning of files already written.
    QAbstractButton* boton = v.Tamanio->button(5);
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->text(), QStringLiteral("640x480"));
    // The click lands near the left edge, on the button's mark, because the empty space to the
    // right of the text need not react.
    QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(6, boton->height() / 2));
    EXPECT_EQ(v.VideoGrabber->captureSize(), QSize(640, 480));
    // The preview runs again, at the chosen size.
    EXPECT_TRUE(waitFor(
        [&] { return !arranques.isEmpty() && arranques.last().at(0).toSize() == QSize(640, 480); }, 20000));
    salir();
    EXPECT_EQ(clave("Video", "Tamanio"), QStringLiteral("5"));

    // Reopened: the stored size is selected and given to the grabber.
    TConfigurarVideo& otra = abrir();
    EXPECT_TRUE(otra.Tamanio->button(5)->isChecked());
    EXPECT_EQ(otra.VideoGrabber->captureSize(), QSize(640, 480));
}

TEST_P(ConfigurarVideoTest, AudioCaptureOffStoresNoAndKeepsTheStoredCompressionType)
{
    conDispositivos();
    // Starts with sound captured and type 2, audio and video, so that the fall to type 0 below can
    // be told from a default.
    escribir({{"Audio", "Compresion", QStringLiteral("SI")}, {"Compresion", "Tipo", QStringLiteral("2")}});
    TConfigurarVideo& v = abrir();
    ASSERT_TRUE(v.CapturarAudio->isChecked());
    EXPECT_TRUE(v.VideoGrabber->audioCapture());
    EXPECT_TRUE(v.GrupoTipoCompresion->isEnabled());
    EXPECT_EQ(v.TipoCompresion->checkedId(), 2);

    QTest::mouseClick(v.CapturarAudio, Qt::LeftButton, {}, QPoint(6, v.CapturarAudio->height() / 2));
    EXPECT_FALSE(v.CapturarAudio->isChecked());
    EXPECT_FALSE(v.VideoGrabber->audioCapture());
    EXPECT_EQ(v.TipoCompresion->checkedId(), 0) << "video alone";
    EXPECT_FALSE(v.GrupoTipoCompresion->isEnabled());
    salir();
    EXPECT_EQ(clave("Audio", "Compresion"), QStringLiteral("NO"));
    // The window showed type 0 when it closed, yet the file keeps 2: the type forced by switching
    // sound off does not replace the person's stored choice.
    EXPECT_EQ(clave("Compresion", "Tipo"), QStringLiteral("2"));

    // With audio capture on again the type is chosen and stored.
    TConfigurarVideo& otra = abrir();
    EXPECT_FALSE(otra.CapturarAudio->isChecked());
    QTest::mouseClick(otra.CapturarAudio, Qt::LeftButton, {}, QPoint(6, otra.CapturarAudio->height() / 2));
    ASSERT_TRUE(otra.GrupoTipoCompresion->isEnabled());
    otra.TipoCompresion->button(1)->click();
    salir();
    EXPECT_EQ(clave("Audio", "Compresion"), QStringLiteral("SI"));
    EXPECT_EQ(clave("Compresion", "Tipo"), QStringLiteral("1"));
}

TEST_P(ConfigurarVideoTest, ReopeningSelectsTheStoredDeviceNotTheFirst)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    ASSERT_EQ(v.FuenteVideo->count(), 2);
    EXPECT_EQ(v.FuenteVideo->currentText(), kVideoPrueba);
    // One key press goes from the first device to the second, and the grabber must follow at once,
    // before anything is stored.
    bajar(v.FuenteVideo);
    EXPECT_EQ(v.FuenteVideo->currentText(), kVideoPrueba2);
    EXPECT_EQ(v.VideoGrabber->videoDevice(), kVideoPrueba2);
    salir();
    EXPECT_EQ(clave("Video", "Fuente"), kVideoPrueba2);

    TConfigurarVideo& otra = abrir();
    EXPECT_EQ(otra.FuenteVideo->currentText(), kVideoPrueba2);
    EXPECT_EQ(otra.VideoGrabber->videoDevice(), kVideoPrueba2);
    // Closing again without a new choice must not put the first device back in the file.
    salir();
    EXPECT_EQ(clave("Video", "Fuente"), kVideoPrueba2);
}

TEST_P(ConfigurarVideoTest, CompressionFrameGrabbingAndOptimizarAreTriedOnTheGrabberAndStored)
{
    conDispositivos();
    using G = media::Grabber;
    TConfigurarVideo& v = abrir();
    // A new workstation: compressing while capturing, the video, stills of both streams.
    EXPECT_EQ(v.ModoCompresion->checkedId(), 1);
    EXPECT_EQ(v.TipoCompresion->checkedId(), 0);
    EXPECT_EQ(v.Frames->checkedId(), 0);
    const auto clic = [](QAbstractButton* boton) {
        QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(6, boton->height() / 2));
    };
    // The compression type can be chosen only while sound is captured, so without this the click
    // on type 2 would have no effect.
    if (!v.CapturarAudio->isChecked())
        clic(v.CapturarAudio);
    clic(v.ModoCompresion->button(2));
    EXPECT_EQ(v.VideoGrabber->compression(), G::Compression::AfterCapturing);
    clic(v.TipoCompresion->button(2));
    EXPECT_EQ(v.VideoGrabber->compressedStreams(), G::CompressedStreams::AudioAndVideo);
    clic(v.Frames->button(3));
    EXPECT_EQ(v.VideoGrabber->stillSource(), G::StillSource::None);
    // The starting state is read and not assumed, and the click inverts it. A ticked box, audio
    // rendering on and "SI" go together: starting unticked, the click gives audioRendering() true
    // and "SI" in the file.
    const bool optimizar = v.Optimizar->isChecked();
    clic(v.Optimizar);
    EXPECT_EQ(v.VideoGrabber->audioRendering(), !optimizar);
    salir();
    EXPECT_EQ(clave("Video", "Compresion"), QStringLiteral("2"));
    EXPECT_EQ(clave("Compresion", "Tipo"), QStringLiteral("2"));
    EXPECT_EQ(clave("Video", "Frames"), QStringLiteral("3"));
    EXPECT_EQ(clave("Audio", "Optimizar"), optimizar ? QStringLiteral("NO") : QStringLiteral("SI"));

    // Reopened: the stored choices are shown and given to the grabber.
    TConfigurarVideo& otra = abrir();
    EXPECT_EQ(otra.ModoCompresion->checkedId(), 2);
    EXPECT_EQ(otra.TipoCompresion->checkedId(), 2);
    EXPECT_EQ(otra.Frames->checkedId(), 3);
    EXPECT_EQ(otra.VideoGrabber->compression(), G::Compression::AfterCapturing);
    EXPECT_EQ(otra.VideoGrabber->compressedStreams(), G::CompressedStreams::AudioAndVideo);
    EXPECT_EQ(otra.VideoGrabber->stillSource(), G::StillSource::None);
    EXPECT_EQ(otra.VideoGrabber->audioRendering(), !optimizar);
}

TEST_P(ConfigurarVideoTest, TheCompressorListsOfferTheInstalledEncoders)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    const auto elementos = [](const QComboBox* lista) {
        QStringList textos;
        for (int i = 0; i < lista->count(); ++i)
            textos << lista->itemText(i);
        return textos;
    };
    const QStringList video = elementos(v.CompresorVideo);
    const QStringList audio = elementos(v.CompresorAudio);
    // The first entry matters because it is what a first opening stores. The others are looked for
    // by name, as the rest of the list depends on the encoders installed. value(0) gives an empty
    // text for an empty list, so the check fails cleanly.
    EXPECT_EQ(video.value(0), QStringLiteral("jpegenc"));
    EXPECT_TRUE(video.contains(QStringLiteral("vp8enc")));
    EXPECT_EQ(audio.value(0), QStringLiteral("PCM"));
    EXPECT_TRUE(audio.contains(QStringLiteral("lamemp3enc")));
}

TEST_P(ConfigurarVideoTest, ReopeningKeepsTheChosenVideoCompressor)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    const int vp8 = v.CompresorVideo->findText(QStringLiteral("vp8enc"));
    // Above 0 and not just found: as the first entry, vp8enc could not be told from the default
    // choice.
    ASSERT_GT(vp8, 0);
    // The entry's index is also the number of Down presses needed from entry 0.
    bajar(v.CompresorVideo, vp8);
    EXPECT_EQ(v.VideoGrabber->videoEncoder(), QStringLiteral("vp8enc"));
    salir();
    EXPECT_EQ(clave("Video", "Compresor"), QStringLiteral("vp8enc"));

    // Reopened and closed: the chosen compressor is shown, given to the grabber and kept.
    TConfigurarVideo& otra = abrir();
    EXPECT_EQ(otra.CompresorVideo->currentText(), QStringLiteral("vp8enc"));
    EXPECT_EQ(otra.VideoGrabber->videoEncoder(), QStringLiteral("vp8enc"));
    salir();
    EXPECT_EQ(clave("Video", "Compresor"), QStringLiteral("vp8enc"));
}

// "Cámara retirada" is not in the list, so the first device stays current and closing stores it
// over the old name. The rate is independent of that: 25 is shown as 25.00 and goes back as 25.
TEST_P(ConfigurarVideoTest, StoredDeviceThatIsGoneLeavesTheCurrentOne)
{
    conDispositivos();
    escribir(
        {{"Video", "Fuente", QStringLiteral("Cámara retirada")}, {"Video", "Ratio", QStringLiteral("25")}});
    TConfigurarVideo& v = abrir();
    EXPECT_EQ(v.FuenteVideo->currentText(), kVideoPrueba);
    EXPECT_EQ(v.RatioCaptura->text(), QStringLiteral("25.00"));
    salir();
    EXPECT_EQ(clave("Video", "Fuente"), kVideoPrueba);
    EXPECT_EQ(clave("Video", "Ratio"), QStringLiteral("25"));
}

TEST_P(ConfigurarVideoTest, LevelsAreStoredFromTheGrabber)
{
    conDispositivos();
    // The input level lies inside the scale and must come back unchanged. The volume of -20000
    // lies below the lowest value, -10000, and is brought up to it.
    escribir({{"Audio", "Nivel Entrada", QStringLiteral("-2500")},
              {"Audio", "Volumen", QStringLiteral("-20000")}});
    TConfigurarVideo& v = abrir();
    EXPECT_EQ(v.NivelEntrada->value(), -2500);
    EXPECT_EQ(v.Volumen->value(), -10000) << "kept within the scale";
    EXPECT_EQ(v.VideoGrabber->audioLevel(), -2500);
    v.Volumen->setFocus();
    QTest::keyClick(v.Volumen, Qt::Key_End); // the highest value
    // The grabber follows the slider from -10000 to 0, and 0 is then what closing stores.
    EXPECT_EQ(v.VideoGrabber->volume(), 0);
    salir();
    EXPECT_EQ(clave("Audio", "Nivel Entrada"), QStringLiteral("-2500"));
    EXPECT_EQ(clave("Audio", "Volumen"), QStringLiteral("0"));
}

TEST_P(ConfigurarVideoTest, FileThatCannotBeWrittenIsSaidOnOpeningAndOnClosing)
{
    conDispositivos();
    TroubledFolder carpeta(folder.path(QStringLiteral("programa-protegido")));
    QString porque;
    if (!carpeta.make(TroubledFolder::Trouble::ReadOnly, &porque))
        GTEST_SKIP() << porque.toStdString();
    // The old value is kept to be put back below. The variable is changed after the skip check, so
    // a skipped test leaves the environment as it was.
    const QByteArray casa = qgetenv("VELMORA_HOME");
    qputenv("VELMORA_HOME", carpeta.path().toUtf8());
    {
        ScriptedDialogs dialogos;
        // One message is expected for the failed write on opening and a second for the one on
        // closing. Both must name the file.
        dialogos.onMessageBox(QMessageBox::Ok).onMessageBox(QMessageBox::Ok);
        TConfigurarVideo& v = abrir();
        EXPECT_EQ(v.FuenteVideo->currentText(), kVideoPrueba) << "the window works all the same";
        salir();
        EXPECT_TRUE(dialogos.allUsed());
        ASSERT_EQ(dialogos.seen().size(), 2);
        for (const auto& visto : dialogos.seen())
            EXPECT_TRUE(visto.text.contains(QStringLiteral("Video.ini"))) << visto.text.toStdString();
    }
    // The variable belongs to the whole process, so it is restored before later tests look for
    // their program folder.
    qputenv("VELMORA_HOME", casa);
    EXPECT_FALSE(QFileInfo::exists(carpeta.filePath(QStringLiteral("Video.ini"))));
}

TEST_P(ConfigurarVideoTest, FitsAnEightHundredBySixHundredScreen)
{
    conDispositivos();
    TConfigurarVideo& v = abrir();
    // The minimum size hint is the least room that the layout accepts, so this checks that the
    // contents can fit at all, whatever size the window opens with. The height allowed is 600 - 40
    // = 560.
    const QSize minimo = v.minimumSizeHint();
    EXPECT_LE(minimo.width(), 800);
    EXPECT_LE(minimo.height(), 600 - 40) << "room for the title bar";
}

VELMORA_ENGINE_TESTS(ConfigurarVideoTest);

} // namespace velmora::test
