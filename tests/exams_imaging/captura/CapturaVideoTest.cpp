// The capture window: its settings row, the clips it records into the clip folder of the server
// folder, the stills it keeps in Imagenes2, deleting them, printing one, and the capture command
// of the exploration window that opens it.
#include "exams_imaging/imagenes/ImagenesFixture.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "exams_imaging/CapturaVideo.h"
#include "exams_imaging/ConCapturaVideo.h"
#include "exams_imaging/ConConfiguracionVideo.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ConImprimirVideo.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/media/Media.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBPicture.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// A second patient's code. Rows, clips and markers stored under it have to survive whatever is
// done for the patient under test.
constexpr const char* kOtroPaciente = "0000000002";

// Answers the description dialog with `texto` and "Continuar".
std::function<int(QDialog&)> describirCaptura(const QString& texto, const QString& titulo = {})
{
    // The texts are captured by copy because the answer runs later, when the dialog opens inside a
    // click, after this helper has returned. The cast relies on the answer being scripted for
    // "TNombreImagen" and no other dialog.
    return [texto, titulo](QDialog& d) {
        auto& dialogo = static_cast<TNombreImagen&>(d);
        // An empty title means the caller does not check it.
        if (!titulo.isEmpty()) {
            EXPECT_EQ(dialogo.windowTitle(), titulo);
        }
        dialogo.Edit1->setText(texto);
        dialogo.BotonContinuar->click();
        // The result set by the dialog's own button is passed on, so the window sees what a user's
        // click would have given it.
        return dialogo.result();
    };
}

// A file of `bytes` bytes at `ruta`.
void ficheroDe(const QString& ruta, int bytes)
{
    // The folder is made first because opening a file for writing does not create it. The content
    // is plain filler, not a playable clip, so it serves checks on names, sizes and existence. The
    // assertion is fatal to this helper alone: the calling test goes on after it.
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'v'));
}

} // namespace

// Gives each test a server folder of its own, open tables and a test camera, and then drives the
// real capture window through its buttons and keys. A test queues the answers to modal dialogs in
// ScriptedDialogs before the click that opens them, and checks the result in the database and on
// disk rather than in the window alone. Some tests call the storing and deleting functions
// directly, without a window. The window lives in the fixture so that it can be destroyed before
// the data it works on.
class CapturaVideoTest : public ImagenesTest
{
protected:
    void SetUp() override
    {
        ImagenesTest::SetUp();
        // A plain return here does not keep GoogleTest from running the test body, so the tests
        // repeat the same check before they touch the data.
        if (!datos)
            return;
        // The closing slash is needed: carpeta() appends "Videos" to this path as plain text.
        RutaNetDir = folder.path(QStringLiteral("servidor")) + QLatin1Char('/');
        QDir().mkpath(RutaNetDir);
        for (db::Table* t : {datos->Videos, datos->ConfiguracionVideo, datos->Empresas})
            t->Open();
        media::ensureInit();
        media::registerTestDevices();
        // Cameras of the machine running the tests are kept out of the list, so that entry 0 is
        // the test device wherever the tests run.
        media::hideSystemDevices(true);
        media::setTestVideoPattern(QStringLiteral("smpte"));
    }

    void TearDown() override
    {
        // The window goes first because it shows and edits tables of datos, which the base class
        // is about to take down.
        ventana.reset();
        if (datos)
            RutaNetDir.clear();
        ImagenesTest::TearDown();
    }

    // Names the folder without making it. The window makes it on opening; tests that call the
    // functions directly create it themselves.
    QString carpeta() const { return RutaNetDir + QStringLiteral("Videos"); }

    // The reference returned is good until the window is reset or replaced. A failure to show it
    // is reported without stopping, so there is still a window to return.
    TForm1& abrir()
    {
        // The new window is built before the assignment destroys an old one, so a test that opens
        // several resets ventana in between to keep two from being alive together.
        ventana = std::make_unique<TForm1>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Connects the test device and waits for its first frame.
    void conectar(TForm1& v)
    {
        // Being connected is not enough for what follows: a still needs a frame to grab, and its
        // size is compared with the last frame, so this waits until there is one.
        v.BitBtn2->click();
        ASSERT_TRUE(v.conectado());
        ASSERT_TRUE(waitFor([&] { return !v.grabber().lastFrame().isNull(); }, 30000));
    }

    // A clip row of patient `codigo`.
    void videoGuardado(const QString& codigo, int numero, const QString& ruta, const QString& nombre = {})
    {
        // Stores the row and nothing else. The file has to be made separately, and its name is
        // taken from the path, so the number given must agree with the one in the file name.
        addRow(*datos->Videos, {{"NUMERO_VIDEO", numero},
                                {"CODIGO_PACIENTE", codigo},
                                {"NOMBRE", nombre},
                                {"RUTA", ruta},
                                {"NOMBRE_REAL", QFileInfo(ruta).fileName()}});
    }

    // The patient's clips as "number|file name|path".
    QStringList videos(const QString& codigo = paciente())
    {
        // Each line ends with a fourth part, the description, as in "1|name|path|RODILLA". A clip
        // without a description ends in the bare separator. The order by number lets callers
        // compare the list by position.
        QStringList lista;
        datos->Database1->readCached(
            QStringLiteral(
                "SELECT NUMERO_VIDEO, NOMBRE_REAL, RUTA, NOMBRE FROM Videos WHERE CODIGO_PACIENTE = ? "
                "ORDER BY NUMERO_VIDEO"),
            {codigo}, QStringLiteral("Videos"), [&](QSqlQuery& q) {
                lista << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                             q.value(2).toString() + QLatin1Char('|') + q.value(3).toString();
            });
        return lista;
    }

    std::unique_ptr<TForm1> ventana;
};

// ---- the settings row ---------------------------------------------------------------------

TEST_P(CapturaVideoTest, OpeningFillsTheEmptySettingsWithTheirDefaultsAndShowsThem)
{
    if (!datos)
        return;
    // One starting state of the settings and what the window must make of it. A default QVariant
    // stores a null field, while sinFila leaves the table without a row, which is a different
    // case. The last two numbers are button ids: 3, 4 and 5 for 8, 16 and 24 bits, and 1 and 2 for
    // PREVIEW and OVERLAY.
    struct Caso
    {
        const char* nombre;
        bool sinFila;
        QVariant bits, modo, frames;
        ConfiguracionCaptura esperada;
        int radioBits, radioModo;
    };
    // Defaults go in field by field, not as a set: in the last case 16 bits and 30 frames stay as
    // stored and the empty mode alone becomes OVERLAY.
    const Caso casos[] = {
        {"empty row", false, {}, {}, {}, {24, QStringLiteral("OVERLAY"), 15}, 5, 2},
        {"no row at all", true, {}, {}, {}, {24, QStringLiteral("OVERLAY"), 15}, 5, 2},
        {"stored values stay",
         false,
         8,
         QStringLiteral("PREVIEW"),
         25,
         {8, QStringLiteral("PREVIEW"), 25},
         3,
         1},
        {"only the empty field is filled", false, 16, {}, 30, {16, QStringLiteral("OVERLAY"), 30}, 4, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        db::Table& tabla = *datos->ConfiguracionVideo;
        // Removes the row left by the case before, so that each case starts from exactly the row
        // it describes, or from none.
        datos->Database1->exec(QStringLiteral("DELETE FROM ConfiguracionVideo"), {},
                               QStringLiteral("ConfiguracionVideo"));
        if (!caso.sinFila)
            addRow(tabla, {{"BITS", caso.bits}, {"MODO", caso.modo}, {"FRAMES", caso.frames}});
        TForm1& v = abrir();
        EXPECT_EQ(v.windowTitle(), QStringLiteral(" Captura de Vídeos"));
        // One row in both situations: the window adds a row when there is none and completes the
        // existing one otherwise, without adding a second.
        EXPECT_EQ(filas(QStringLiteral("ConfiguracionVideo")), 1);
        // Read back by query, so the defaults must have reached the database and not just the
        // window's controls.
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT BITS FROM ConfiguracionVideo")).toInt(),
                  caso.esperada.bits);
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT MODO FROM ConfiguracionVideo")).toString(),
                  caso.esperada.modo);
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT FRAMES FROM ConfiguracionVideo")).toInt(),
                  caso.esperada.frames);
        EXPECT_EQ(v.Resolucion->checkedId(), caso.radioBits);
        EXPECT_EQ(v.TipoConexion->checkedId(), caso.radioModo);
        // The clip folder is made under the server folder.
        EXPECT_TRUE(QFileInfo(carpeta()).isDir());
        // Closed before the next case deletes the settings row, so no open window is still
        // standing on it.
        ventana.reset();
    }
}

TEST_P(CapturaVideoTest, TheRadioGroupsStoreEachClickAndTheParametersKeepTheFrames)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TForm1& v = abrir();
    // The clicks are checked straight afterwards with no saving step in between, so each button
    // must write its value at once: id 3 gives 8 bits and id 0 gives "NINGUNO".
    v.Resolucion->button(3)->click();
    v.TipoConexion->button(0)->click();
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT BITS FROM ConfiguracionVideo")).toInt(), 8);
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT MODO FROM ConfiguracionVideo")).toString(),
              QStringLiteral("NINGUNO"));

    TConfiguracionVideo parametros(&v.grabber(), &v);
    EXPECT_EQ(parametros.windowTitle(), QStringLiteral(" Parámetros de Vídeo"));
    EXPECT_TRUE(parametros.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showActive(parametros));
    parametros.EditFrames->setFocus();
    // Selecting the text makes the typed 25 replace the number shown. Without it the digits would
    // be inserted beside the old ones.
    parametros.EditFrames->selectAll();
    typeText(parametros.EditFrames, QStringLiteral("25"));
    // The value is read after this click, so leaving the dialog has to store an edit that is still
    // pending in the field.
    parametros.BotonSalir->click();
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT FRAMES FROM ConfiguracionVideo")).toInt(), 25);
}

TEST_P(CapturaVideoTest, TheFormatDialogOffersTheDeviceFormatsAndSetsTheCaptureSize)
{
    if (!datos)
        return;
    // The size is parsed from the text after the format's name. A format without a size yields an
    // invalid QSize, which callers can tell from a real one.
    EXPECT_EQ(tamanoDeFormato(QStringLiteral("YUY2 640x480")), QSize(640, 480));
    EXPECT_FALSE(tamanoDeFormato(QStringLiteral("YUY2")).isValid());
    media::Grabber grabber;
    ASSERT_TRUE(grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice)));
    const QStringList formatos = media::videoCaps(grabber.videoDevice()).formats;
    ScriptedDialogs guion;
    TConfiguracionVideo parametros(&grabber);
    if (formatos.isEmpty()) {
        // Nothing to choose: no dialog.
        EXPECT_FALSE(parametros.BotonFormatoClick());
        return;
    }
    // The answer is queued before the call below, because the dialog is modal and the call does
    // not return until it has been answered.
    guion.onDialog(QStringLiteral("TOpcionesCaptura"), [&](QDialog& d) {
        auto& dialogo = static_cast<TOpcionesCaptura&>(d);
        EXPECT_EQ(dialogo.listas.at(0)->count(), formatos.size());
        // Taking the last entry tells a real choice from a list left on its first entry, whenever
        // the device offers more than one format.
        dialogo.listas.at(0)->setCurrentIndex(int(formatos.size()) - 1);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(parametros.BotonFormatoClick());
    EXPECT_EQ(grabber.captureSize(), tamanoDeFormato(formatos.last()));
    EXPECT_TRUE(guion.allUsed());
}

// ---- clips ----------------------------------------------------------------------------------

TEST_P(CapturaVideoTest, KeptRecordingsAreNumberedPerPatientIntoTheirOwnFiles)
{
    if (!datos)
        return;
    QDir().mkpath(carpeta());
    // Another workstation's clip file already holds number 3; a recording that made no file, or
    // an empty one, keeps nothing.
    ficheroDe(QDir(carpeta()).filePath(paciente() + QStringLiteral("3.avi")), 10);
    ficheroDe(QDir(carpeta()).filePath(QStringLiteral("vacio.avi")), 0);
    // Three ways a recording can come to nothing: no path at all, a path without a file, and a
    // file of zero bytes. None may leave a row, since such a row would have no clip behind it.
    for (const QString& fallido : {QString(), QDir(carpeta()).filePath(QStringLiteral("no.avi")),
                                   QDir(carpeta()).filePath(QStringLiteral("vacio.avi"))})
        EXPECT_FALSE(
            guardarVideoGrabado(*datos, paciente(), QStringLiteral("X"), carpeta(), fallido).guardado);
    EXPECT_TRUE(videos().isEmpty());

    QStringList esperados;
    // The expected numbers skip 3. After clips 1 and 2 the table alone would give 3, but a file of
    // that name is already in the folder, so the next free number is 4. Numbering by the table
    // alone would overwrite the other workstation's clip.
    for (const int n : {1, 2, 4}) {
        const QString grabado = QDir(carpeta()).filePath(QStringLiteral("vg%1.avi").arg(n));
        // Each recording gets a size of its own, 101, 102 and 104 bytes, so the size found under
        // the final name shows that the right file was moved there.
        ficheroDe(grabado, 100 + n);
        const VideoCapturado video =
            guardarVideoGrabado(*datos, paciente(), QStringLiteral("CLIP %1").arg(n), carpeta(), grabado);
        ASSERT_TRUE(video.guardado);
        const QString nombre = paciente() + QString::number(n) + QStringLiteral(".avi");
        EXPECT_EQ(video.numero, n);
        EXPECT_EQ(video.nombreReal, nombre);
        EXPECT_EQ(video.ruta, QDir(carpeta()).filePath(nombre));
        EXPECT_FALSE(QFileInfo::exists(grabado));
        EXPECT_EQ(QFileInfo(video.ruta).size(), 100 + n);
        // The number fills both places marked %1. The name and the path are then put in together
        // by one call, so a percent sign inside them is not taken for another place to fill.
        esperados << QStringLiteral("%1|%2|%3|CLIP %1").arg(n).arg(nombre, video.ruta);
    }
    EXPECT_EQ(videos(), esperados);
    // The other workstation's file is untouched.
    EXPECT_EQ(QFileInfo(QDir(carpeta()).filePath(paciente() + QStringLiteral("3.avi"))).size(), 10);
}

TEST_P(CapturaVideoTest, DeletingAClipTakesOnlyAClipOfThisPatientWithItsFile)
{
    if (!datos)
        return;
    const QDir clips(carpeta());
    QDir().mkpath(carpeta());
    const QString propio = clips.filePath(paciente() + QStringLiteral("1.avi"));
    // The other patient's code followed by clip number 1, the same naming as the patient's own
    // clips.
    const QString ajeno = clips.filePath(QStringLiteral("00000000021.avi"));
    const QString suelto = clips.filePath(QStringLiteral("vg0001.avi"));
    // A file of the same name as the patient's clip, in another folder.
    const QString copia = folder.path(QStringLiteral("otra/")) + paciente() + QStringLiteral("1.avi");
    for (const QString& f : {propio, ajeno, suelto, copia})
        ficheroDe(f, 50);
    videoGuardado(paciente(), 1, propio, QStringLiteral("PROPIO"));
    videoGuardado(QString::fromLatin1(kOtroPaciente), 1, ajeno, QStringLiteral("AJENO"));

    struct Caso
    {
        const char* nombre;
        QString ruta;
        BorradoVideo esperado;
    };
    // The patient's own clip comes last, so its row is still there while the other three are
    // refused. A file without a row counts as someone else's, because nothing ties it to this
    // patient.
    const Caso casos[] = {
        {"another patient's clip", ajeno, BorradoVideo::Ajeno},
        {"a file without a row", suelto, BorradoVideo::Ajeno},
        {"the same name elsewhere", copia, BorradoVideo::Ajeno},
        {"the patient's own clip", propio, BorradoVideo::Borrado},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(borrarVideoDePaciente(*datos, paciente(), caso.ruta), caso.esperado);
        // Checks the file on disk as well as the answer: a refusal must leave it there, and a
        // deletion must take it away.
        EXPECT_EQ(QFileInfo::exists(caso.ruta), caso.esperado != BorradoVideo::Borrado);
    }
    EXPECT_TRUE(videos().isEmpty());
    EXPECT_EQ(videos(QString::fromLatin1(kOtroPaciente)).size(), 1);
    EXPECT_EQ(filas(QStringLiteral("Videos")), 1);
}

TEST_P(CapturaVideoTest, TheWindowRefusesToDeleteAnotherPatientsClipAndDeletesItsOwn)
{
    if (!datos)
        return;
    const QDir clips(carpeta());
    const QString propio = clips.filePath(paciente() + QStringLiteral("1.avi"));
    const QString ajeno = clips.filePath(QStringLiteral("00000000021.avi"));
    ficheroDe(propio, 50);
    ficheroDe(ajeno, 50);
    videoGuardado(paciente(), 1, propio, QStringLiteral("RODILLA"));
    videoGuardado(QString::fromLatin1(kOtroPaciente), 1, ajeno, QStringLiteral("AJENO"));

    ScriptedDialogs guion;
    TForm1& v = abrir();
    // The delete button appears only with a clip on show, as the check after starting playback
    // confirms.
    EXPECT_FALSE(v.BitBtn8->isVisible());
    // Queues the path that the file dialog will give back. One button starts and ends playback, so
    // its caption tells which of the two the next click does.
    guion.onFile(ajeno);
    v.BitBtn1->click();
    ASSERT_TRUE(v.reproduciendo());
    // The title carries no description, although this clip's row has one, since the row belongs to
    // another patient. The patient's own clip further down shows "(RODILLA)".
    EXPECT_EQ(v.TituloCapturas->text(), QStringLiteral("Vídeo Grabado"));
    EXPECT_EQ(v.BitBtn1->text(), QStringLiteral("Finalizar"));
    EXPECT_TRUE(v.BitBtn8->isVisible());
    EXPECT_FALSE(v.BotonBorrar->isVisible());
    EXPECT_FALSE(v.BotonImprimir->isVisible());
    // Two answers in the order they are asked: the confirmation, message 27, and then the box with
    // the refusal. Ownership is therefore checked after the user has said yes.
    guion.onMessageNumber(27);
    guion.onMessageBox(QMessageBox::Ok);
    v.BitBtn8->click();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.seen().last().text.contains(QStringLiteral("no es un vídeo de este paciente")));
    EXPECT_TRUE(QFileInfo::exists(ajeno));
    EXPECT_EQ(filas(QStringLiteral("Videos")), 2);
    // A refused deletion also ends playback and puts the title and caption back, unlike a "no" to
    // the confirmation, which leaves the clip playing.
    EXPECT_FALSE(v.reproduciendo());
    EXPECT_EQ(v.TituloCapturas->text(), QStringLiteral("Imágenes Capturadas"));
    EXPECT_EQ(v.BitBtn1->text(), QStringLiteral("Ver Vídeo"));

    // Its own clip: titled with its description; answered no, nothing goes; yes, row and file go.
    guion.onFile(propio);
    v.BitBtn1->click();
    EXPECT_EQ(v.TituloCapturas->text(), QStringLiteral("Vídeo Grabado (RODILLA)"));
    guion.onMessageNumber(27, QDialog::Rejected);
    v.BitBtn8->click();
    EXPECT_TRUE(QFileInfo::exists(propio));
    ASSERT_TRUE(v.reproduciendo());
    guion.onMessageNumber(27);
    v.BitBtn8->click();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_FALSE(QFileInfo::exists(propio));
    EXPECT_TRUE(videos().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Videos")), 1);
}

TEST_P(CapturaVideoTest, TwoRecordingsOfTheTestDeviceBecomeClipsOneAndTwo)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TForm1& v = abrir();
    ASSERT_GE(v.ListaDrivers->count(), 1);
    EXPECT_EQ(v.ListaDrivers->itemText(0),
              QStringLiteral("0 - ") + QString::fromLatin1(media::kTestVideoDevice));
    // Recording needs a connected device, so the two buttons swap: connecting is offered first,
    // and recording once there is a connection.
    EXPECT_TRUE(v.BitBtn2->isEnabled());
    EXPECT_FALSE(v.BitBtn6->isEnabled());
    conectar(v);
    EXPECT_FALSE(v.BitBtn2->isEnabled());
    for (const int n : {1, 2}) {
        // The description is asked before recording starts, so its answer must be queued before
        // the click.
        guion.onDialog(
            QStringLiteral("TNombreImagen"),
            describirCaptura(QStringLiteral("CLIP %1").arg(n), QStringLiteral("Descripción del Vídeo")));
        v.BitBtn6->click();
        ASSERT_TRUE(v.grabando());
        // While recording only "Fin Captura" acts (and the exit).
        EXPECT_TRUE(v.BitBtn5->isEnabled());
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(v.BitBtn3), static_cast<QAbstractButton*>(v.BitBtn6),
              static_cast<QAbstractButton*>(v.BitBtn1), static_cast<QAbstractButton*>(v.BitBtn4)})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Some frames go into the clip.
        QSignalSpy fotogramasGrabados(&v.grabber(), &media::Grabber::frame);
        ASSERT_TRUE(waitFor([&] { return fotogramasGrabados.count() >= 10; }, 30000));
        EXPECT_TRUE(v.TiempoCaptura->text().endsWith(QStringLiteral(" segundos")));
        // No row while the clip is being recorded.
        EXPECT_TRUE(videos().isEmpty() || n == 2);
        const QString ruta =
            QDir(carpeta()).filePath(paciente() + QString::number(n) + QStringLiteral(".avi"));
        guion.onMessageNumber(100);
        v.BitBtn5->click();
        // The message is waited for rather than expected at once, because the clip may be finished
        // after the click has returned.
        ASSERT_TRUE(waitFor([&] { return guion.allUsed(); }, 30000));
        EXPECT_EQ(MensajeInformacion->MemoDetalles->toPlainText(),
                  QStringLiteral("  Ha sido creado un nuevo vídeo : ") + ruta);
        EXPECT_FALSE(v.grabando());
        EXPECT_TRUE(v.BitBtn6->isEnabled());
        EXPECT_GT(QFileInfo(ruta).size(), 0);
    }
    const QStringList lista = videos();
    ASSERT_EQ(lista.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QString nombre = paciente() + QString::number(n) + QStringLiteral(".avi");
        EXPECT_EQ(lista.at(n - 1),
                  QStringLiteral("%1|%2|%3|CLIP %1").arg(n).arg(nombre, QDir(carpeta()).filePath(nombre)));
        // The kept file is the recording: an AVI file.
        const QByteArray cabecera = contenido(QDir(carpeta()).filePath(nombre)).left(12);
        EXPECT_TRUE(cabecera.startsWith("RIFF") && cabecera.endsWith("AVI "))
            << cabecera.toHex().toStdString();
    }
}

TEST_P(CapturaVideoTest, ClosingWhileRecordingKeepsTheClip)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TForm1& v = abrir();
    conectar(v);
    guion.onDialog(QStringLiteral("TNombreImagen"), describirCaptura(QStringLiteral("AL CERRAR")));
    v.BitBtn6->click();
    ASSERT_TRUE(v.grabando());
    // The elapsed time appears once recording is under way, so the window is not closed before
    // there is something to keep.
    ASSERT_TRUE(waitFor([&] { return !v.TiempoCaptura->text().isEmpty(); }, 30000));
    // Esc closes from any state; the clip is kept without a message.
    QTest::keyClick(&v, Qt::Key_Escape);
    // Closing has to finish the clip first, so the window may stay up for a while after the key.
    ASSERT_TRUE(waitFor([&] { return !v.isVisible(); }, 30000));
    EXPECT_TRUE(guion.allUsed());
    const QString nombre = paciente() + QStringLiteral("1.avi");
    // The clip is stored under the description given at the start, and the row holds the final
    // name and path just as after a normal stop.
    EXPECT_EQ(videos(),
              QStringList{QStringLiteral("1|%1|%2|AL CERRAR").arg(nombre, QDir(carpeta()).filePath(nombre))});
    EXPECT_GT(QFileInfo(QDir(carpeta()).filePath(nombre)).size(), 0);
}

TEST_P(CapturaVideoTest, ARecordingThatCannotStartLeavesNoRowAndSaysSo)
{
    if (!datos)
        return;
    // The clip folder cannot be made: a file stands in its place.
    ficheroDe(carpeta(), 5);
    ScriptedDialogs guion;
    TForm1& v = abrir();
    conectar(v);
    guion.onDialog(QStringLiteral("TNombreImagen"), describirCaptura(QStringLiteral("FALLIDO")));
    guion.onMessageBox(QMessageBox::Ok);
    v.BitBtn6->click();
    // The failure may show at the start or not until the recording is stopped. Both ways are
    // accepted, so long as the message comes and no row is left.
    if (v.grabando())
        v.BitBtn5->click();
    ASSERT_TRUE(waitFor([&] { return guion.allUsed(); }, 30000));
    EXPECT_TRUE(guion.seen().last().text.contains(QStringLiteral("No se ha guardado ningún vídeo")));
    EXPECT_FALSE(v.grabando());
    EXPECT_EQ(filas(QStringLiteral("Videos")), 0);
}

TEST_P(CapturaVideoTest, WithoutACameraAbrirCamaraSaysNoVideoSourceIsConnected)
{
    if (!datos)
        return;
    // No capture device on this workstation.
    media::clearTestDevices();
    media::hideSystemDevices(true);
    TForm1& v = abrir();
    ASSERT_EQ(v.ListaDrivers->count(), 0);
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    ASSERT_EQ(guion.seen().size(), 1);
    EXPECT_TRUE(
        guion.seen().first().text.contains(QStringLiteral("No hay ninguna fuente de vídeo conectada")))
        << guion.seen().first().text.toStdString();
    EXPECT_FALSE(v.conectado());
    // Connecting stays available after the failure, so the user can plug in a source and try again
    // without reopening the window.
    EXPECT_TRUE(v.BitBtn2->isEnabled());
    EXPECT_FALSE(v.BitBtn6->isEnabled()) << "nothing to record from";
    EXPECT_EQ(filas(QStringLiteral("Videos")), 0);
}

TEST_P(CapturaVideoTest, TheColourDepthChosenIsAskedOfTheDeviceOnConnecting)
{
    if (!datos)
        return;
    // One button of the group, the depth the grabber must report and the start of the device's
    // format name. The ids follow the order of the captions, counted from 0: id 3 is "8" and id 5
    // is "24". Button "4" is expected to report a depth of 0.
    struct Caso
    {
        int boton; // of " Resolución (Bits) ": "1", "2", "4", "8", "16", "24"
        int profundidad;
        const char* formato; // how the device's format starts
    };
    TForm1& v = abrir();
    for (const Caso& caso :
         {Caso{3, 8, "RGB8P "}, Caso{4, 16, "RGB16 "}, Caso{5, 24, "BGR "}, Caso{2, 0, ""}}) {
        SCOPED_TRACE(caso.profundidad);
        v.Resolucion->button(caso.boton)->click();
        // The spy is in place before the connection is made, and the format is read after a frame
        // has arrived, when the device has settled on one.
        QSignalSpy fotogramas(&v.grabber(), &media::Grabber::frame);
        v.BitBtn2->click();
        ASSERT_TRUE(v.conectado());
        ASSERT_TRUE(fotogramas.wait(30000));
        EXPECT_EQ(v.grabber().colorDepth(), caso.profundidad);
        EXPECT_TRUE(v.grabber().deviceFormat().startsWith(QString::fromLatin1(caso.formato)))
            << v.grabber().deviceFormat().toStdString();
        // Disconnected at the end of each case, because the depth is asked for on connecting: a
        // new choice needs a new connection.
        v.BitBtn3->click();
        ASSERT_FALSE(v.conectado());
    }
}

// ---- stills ---------------------------------------------------------------------------------

TEST_P(CapturaVideoTest, AStillIsKeptInTheTableAndAFailedGrabKeepsNothing)
{
    if (!datos)
        return;
    // A null image returns 0, which no kept still has as its number, and adds no row.
    EXPECT_EQ(guardarImagenCapturada(*datos, paciente(), QImage(), QStringLiteral("X")), 0);
    EXPECT_EQ(filas(QStringLiteral("Imagenes2")), 0);

    // An earlier still with number 1, so that the grabbed one must be numbered 2.
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("PREVIA"), QStringLiteral("previa.jpg"));
    ScriptedDialogs guion;
    TForm1& v = abrir();
    // Unconnected: the command does not act.
    EXPECT_FALSE(v.BitBtn4->isEnabled());
    conectar(v);
    // With the connection type "Ninguna" the live image is not shown; the device goes on.
    v.TipoConexion->button(0)->click();
    // Counting frames at the grabber separates the device from the display. With three frames gone
    // by, an empty live view means they are held back, not that none has come yet.
    QSignalSpy fotogramas(&v.grabber(), &media::Grabber::frame);
    ASSERT_TRUE(waitFor([&] { return fotogramas.count() >= 3; }, 30000));
    EXPECT_TRUE(v.VideoDirecto->currentFrame().isNull());
    v.TipoConexion->button(2)->click();
    ASSERT_TRUE(waitFor([&] { return !v.VideoDirecto->currentFrame().isNull(); }, 30000));
    guion.onDialog(QStringLiteral("TNombreImagen"), describirCaptura(QStringLiteral("LESION")));
    v.BitBtn4->click();
    EXPECT_TRUE(guion.allUsed());
    // The empty NOMBRE_IMAGEN shows that a captured still has no picture file: the image itself is
    // kept in the row.
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"),
                    QStringLiteral("NUMERO_IMAGEN = 2 AND NOMBRE = 'LESION' AND "
                                   "NOMBRE_IMAGEN IS NULL AND CODIGO_PACIENTE = ?"),
                    {paciente()}),
              1);
    // The window shows the new still, as the frame it grabbed.
    EXPECT_EQ(datos->Imagenes2NUMERO_IMAGEN->AsInteger(), 2);
    EXPECT_EQ(v.ImagenCapturada->picture().size(), v.grabber().lastFrame().size());
    // Listed by the exploration window with its number and description.
    const QList<ImagenGuardada> lista = imagenesGuardadas(*datos, OrigenImagen::Paciente, paciente());
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista.at(1).textoLista(), QStringLiteral("2.LESION"));

    // "Cancelar" in the description keeps the still, without a description.
    guion.onDialog(QStringLiteral("TNombreImagen"), [](QDialog& d) {
        auto& dialogo = static_cast<TNombreImagen&>(d);
        dialogo.Edit1->setText(QStringLiteral("NO VALE"));
        dialogo.BotonCancelar->click();
        return dialogo.result();
    });
    v.BitBtn4->click();
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("NUMERO_IMAGEN = 3 AND NOMBRE IS NULL")), 1);
}

TEST_P(CapturaVideoTest, DeletingAStillDeletesItsMarkersSoTheNextStillOfItsNumberHasNone)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    const QString otraClave = claveExploracion(kFecha, QString::fromLatin1(kOtroPaciente));
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("UNO"), QStringLiteral("uno.jpg"));
    imagenGuardada(OrigenImagen::Paciente, 2, QStringLiteral("DOS"), QStringLiteral("dos.jpg"));
    // The same number 2 for the other patient, so a deletion by number alone would take this still
    // too.
    imagenGuardada(OrigenImagen::Paciente, 2, QStringLiteral("AJENA"), QStringLiteral("ajena.jpg"),
                   QString::fromLatin1(kOtroPaciente));
    anadirConsulta(QString::fromLatin1(kOtroPaciente), kFecha, QStringLiteral("REVISION"), {},
                   {{"NUMERO_EXPLORACION", otraClave}});
    // Five markers, of which two must go: those of this exploration, on picture 2, of the
    // patient's own kind, be they text or mask. The others each differ in one respect: the
    // picture's number, its origin or the exploration.
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {10, 10}, QStringLiteral("EN UNO"));
    anadirIndicativo(*datos, clave, 2, OrigenImagen::Paciente, {20, 20}, QStringLiteral("EN DOS"));
    anadirIndicativo(*datos, clave, 2, OrigenImagen::Paciente, {30, 30}, QString::fromLatin1(kTextoMascara));
    anadirIndicativo(*datos, clave, 2, OrigenImagen::Generica, {40, 40}, QStringLiteral("GENERICA"));
    anadirIndicativo(*datos, otraClave, 2, OrigenImagen::Paciente, {50, 50}, QStringLiteral("OTRO PACIENTE"));

    ScriptedDialogs guion;
    TForm1& v = abrir();
    // It opens on the last still.
    EXPECT_EQ(datos->Imagenes2NOMBRE->AsString(), QStringLiteral("DOS"));
    // Answered no first: the count of three rows below proves that nothing is deleted before the
    // confirmation.
    guion.onMessageNumber(26, QDialog::Rejected);
    v.BotonBorrar->click();
    EXPECT_EQ(filas(QStringLiteral("Imagenes2")), 3);
    guion.onMessageNumber(26);
    v.BotonBorrar->click();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("CODIGO_PACIENTE = ?"), {paciente()}), 1);
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("CODIGO_PACIENTE = ?"),
                    {QString::fromLatin1(kOtroPaciente)}),
              1);
    // The window moves to the still that remains instead of being left on the deleted one.
    EXPECT_EQ(datos->Imagenes2NOMBRE->AsString(), QStringLiteral("UNO"));
    EXPECT_TRUE(indicativosDeImagen(*datos, clave, 2, OrigenImagen::Paciente).isEmpty());
    EXPECT_EQ(indicativosDeImagen(*datos, clave, 1, OrigenImagen::Paciente).size(), 1);
    EXPECT_EQ(indicativosDeImagen(*datos, clave, 2, OrigenImagen::Generica).size(), 1);
    EXPECT_EQ(indicativosDeImagen(*datos, otraClave, 2, OrigenImagen::Paciente).size(), 1);

    // The next still takes number 2, without markers.
    QImage frame(32, 24, QImage::Format_RGB888);
    frame.fill(Qt::green);
    // Numbers are reused: with still 1 left, the next is 2 again. Markers refer to a picture by
    // its number, so any left behind by the deleted still would show up on this new one.
    ASSERT_NE(guardarImagenCapturada(*datos, paciente(), frame, QStringLiteral("NUEVA")), 0);
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("NUMERO_IMAGEN = 2 AND NOMBRE = 'NUEVA'")),
              1);
    EXPECT_TRUE(indicativosDeImagen(*datos, clave, 2, OrigenImagen::Paciente).isEmpty());
}

TEST_P(CapturaVideoTest, PrintPreviewsTheCurrentStill)
{
    if (!datos)
        return;
    installReportTemplates(folder);
    ponerEmpresa({{"NOMBRE", QStringLiteral("CLÍNICA VELMORA")}, {"CIF", QStringLiteral("B12345678")}});
    // Two plain colours, so that a single pixel of the printed page tells which still is on it.
    for (const auto& [numero, nombre, color] :
         {std::tuple{1, "ROJA", QColor(Qt::red)}, std::tuple{2, "AZUL", QColor(Qt::blue)}}) {
        QImage imagen(64, 48, QImage::Format_RGB888);
        imagen.fill(color);
        addRow(*datos->Imagenes2, {{"NUMERO_IMAGEN", numero},
                                   {"NOMBRE", QString::fromLatin1(nombre)},
                                   {"IMAGEN", image::writeJpeg(imagen, 95)},
                                   {"CODIGO_PACIENTE", paciente()}});
    }
    ScriptedDialogs guion;
    TForm1& v = abrir();
    // From the last still back to the first one.
    v.BotonAnterior->click();
    ASSERT_EQ(datos->Imagenes2NOMBRE->AsString(), QStringLiteral("ROJA"));
    QColor centro;
    guion.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(d);
        EXPECT_EQ(preview.pageCount(), 1);
        // The still fills the width of the page below the letterhead, centred on its box.
        const QImage pagina = preview.document().pageImage(0, 50);
        // Turns millimetres into pixels at 50 dots per inch: 105 mm across, the middle of an A4
        // page, is pixel 206, and 168 mm down is pixel 330.
        centro = pagina.pixelColor(int(105 / 25.4 * 50), int(168 / 25.4 * 50));
        return int(QDialog::Accepted);
    });
    v.BotonImprimir->click();
    EXPECT_TRUE(guion.allUsed());
    // The limits leave room for JPEG compression and scaling, which shift a pure red a little.
    EXPECT_GT(centro.red(), 200);
    EXPECT_LT(centro.blue(), 80);
    EXPECT_EQ(datos->Imagenes2NOMBRE->AsString(), QStringLiteral("ROJA"));

    // The page prints the still's description and the letterhead.
    TForm4 pagina;
    const QString pdf = folder.path(QStringLiteral("still.pdf"));
    pagina.informe().setDeviceType(QStringLiteral("PDFFile"));
    pagina.informe().setOutputFileName(pdf);
    datos->Empresas->First();
    ASSERT_EQ(pagina.informe().print(), report::PrintOutcome::Printed);
    QProcess texto;
    // Needs the pdftotext program on the machine. The final dash sends the text to standard
    // output, from where it is read below.
    texto.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished());
    const QString leido = QString::fromUtf8(texto.readAllStandardOutput());
    for (const QString& esperado : {QStringLiteral("ROJA"), QStringLiteral("CLÍNICA VELMORA"),
                                    QStringLiteral("C.I.F.:"), QStringLiteral("B12345678")})
        EXPECT_TRUE(leido.contains(esperado)) << esperado.toStdString() << "\n" << leido.toStdString();
    // The other still stays off the page: one record is printed, not the whole table.
    EXPECT_FALSE(leido.contains(QStringLiteral("AZUL")));
}

TEST_P(CapturaVideoTest, WithoutStillsThePrintPageIsNotPrinted)
{
    if (!datos)
        return;
    installReportTemplates(folder);
    ScriptedDialogs guion;
    TForm1& v = abrir();
    v.BotonImprimir->click();
    // With no still to print, the click must open neither the preview nor a message.
    EXPECT_TRUE(guion.seen().isEmpty());
}

// ---- the exploration window's capture command ------------------------------------------------

TEST_P(CapturaVideoTest, TheHiddenCaptureCommandOpensTheCaptureWindow)
{
    if (!datos)
        return;
    // The exploration window finds the capture window by its registered name, so the registration
    // has to come before the click.
    registrarVentanasExploraciones();
    ASSERT_TRUE(ventanaRegistrada(QStringLiteral("TForm1")));
    situarConsulta();
    ScriptedDialogs guion;
    TExploracion exploracion;
    ASSERT_TRUE(showActive(exploracion));
    EXPECT_FALSE(exploracion.BotonVideo->isVisible());
    // Rejected closes the capture window as soon as its title has been checked, so no device is
    // involved here.
    guion.onDialog(QStringLiteral("TForm1"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Captura de Vídeos"));
        return int(QDialog::Rejected);
    });
    // Then the video consultation, which without "Video.ini" says the source must be set up.
    guion.onMessageNumber(2000);
    // Qt carries out click() on a hidden button as long as it is enabled, which lets the test
    // reach the command without showing it.
    exploracion.BotonVideo->click();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().first().objectName, QStringLiteral("TForm1"));
}

TEST_P(CapturaVideoTest, AReadOnlyConsultationDisablesTheCaptureCommand)
{
    if (!datos)
        return;
    registrarVentanasExploraciones();
    situarConsulta();
    // Set before the window is built, so that it opens already in the read-only state.
    ConsultaSoloLectura = 1;
    ScriptedDialogs guion;
    TExploracion exploracion;
    ASSERT_TRUE(showActive(exploracion));
    EXPECT_FALSE(exploracion.BotonVideo->isEnabled());
    // F5 finds neither "Nueva Imagen" nor the capture command: nothing opens.
    QTest::keyClick(&exploracion, Qt::Key_F5);
    EXPECT_TRUE(guion.seen().isEmpty());
    exploracion.close();
}

VELMORA_ENGINE_TESTS(CapturaVideoTest);

} // namespace velmora::test
