/*
 * Previews and records a video source, plays clips back, and files chosen pictures and clips under
 * the patient. VideoGrabber and Reproductor both draw into the same Video widget and report their
 * events to the Memo1 log. The list and its function keys meet in ejecutar, which also keeps the
 * pause state in m_pausada and chooses the side panel; the four buttons have methods of their own.
 * The constructor must build the widgets before it applies settings or connects signals, and
 * FormClose ends playback, recording, preview and compression in that order.
 */
#include "exams_imaging/ConVideoConsulta.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/PacienteActual.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/GrabacionCD.h"
#include "exams_imaging/Imagenes.h"
#include "exams_imaging/VideoIni.h"
#include "exams_imaging/Videos.h"
#include "platform/media/Media.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TCopyFile.h"

#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// In a Qt file filter the patterns inside the parentheses, separated by spaces, do the matching;
// the text before them is only what the user reads.
const QString kFiltroVideos =
    QStringLiteral("*.mpg;*.mpeg;*.avi;*.wav;*.mp3;*.asf;*.wmv (*.mpg *.mpeg *.avi *.wav *.mp3 *.asf *.wmv)");
const QString kFiltroImagen = QStringLiteral("*.jpg (*.jpg)");

// Ties a command to its text in the list and to the key that runs it.
struct DefOrden
{
    TVideoConsulta::Orden orden;
    const char* texto;
    int tecla;
};
// Read twice: construir makes the list from it and FormKeyDown looks keys up in it. FormKeyDown
// searches it before its own switch, so a row using F2, F3, F11 or F12 would take that key from
// its button. A new row also needs its case in ejecutar.
constexpr DefOrden kOrdenes[] = {
    {TVideoConsulta::Orden::VerPrevio, "Ver Previo", Qt::Key_F9},
    {TVideoConsulta::Orden::StopPrevio, "Stop Previo", Qt::Key_F10},
    {TVideoConsulta::Orden::CapturaVideo, "Captura Vídeo", Qt::Key_F5},
    {TVideoConsulta::Orden::PausaCaptura, "Pausa Captura", Qt::Key_F7},
    {TVideoConsulta::Orden::StopCaptura, "Stop Captura", Qt::Key_F8},
    {TVideoConsulta::Orden::PantallaCompleta, "Pant. Completa", Qt::Key_F4},
    {TVideoConsulta::Orden::CapturaImagen, "Captura Imagen", Qt::Key_F6},
};

// The preview over the whole screen; any key or click returns to the window.
class VistaCompleta : public QWidget
{
public:
    // Has no parent, so it is a window of its own and Qt does not destroy it with the consultation
    // window.
    VistaCompleta() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("PantallaCompleta"));
        // Closing also deletes the view, which is why m_pantallaCompleta is tested before use and
        // a new view is made when there is none.
        setAttribute(Qt::WA_DeleteOnClose);
        video = new media::VideoWidget(this);
        video->setZoom(0);
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(video);
    }
    // Public so that the consultation window can push frames straight into it.
    media::VideoWidget* video;

protected:
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }
};

// Makes a player button owned by padre; the caller connects it and places it. Without focus, a
// click leaves the keyboard where it was.
QToolButton* botonReproductor(QWidget* padre, const QString& nombre, const QString& texto,
                              const QString& pista)
{
    auto* boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setToolTip(pista);
    boton->setFocusPolicy(Qt::NoFocus);
    return boton;
}

} // namespace

// The way in for callers: without the settings file it shows message 2000 and returns null, so the
// result must be tested before use. With a null parent the caller owns the window.
TVideoConsulta* TVideoConsulta::crear(QWidget* parent)
{
    if (!existeVideoIni()) {
        MensajeInformacion->PonerMensaje(2000);
        MensajeInformacion->ShowModal();
        return nullptr;
    }
    return new TVideoConsulta(parent);
}

TVideoConsulta::TVideoConsulta(QWidget* parent) : ui::FormBase(QStringLiteral("VideoConsulta"), parent)
{
    setObjectName(QStringLiteral("TVideoConsulta"));
    setWindowTitle(QStringLiteral(" Vídeos Exploración "));
    setModal(true);
    setWindowState(Qt::WindowMaximized);

    VideoGrabber = new media::Grabber(this);
    Reproductor = new media::Player(this);
    CopyFile1 = new ui::TCopyFile(this);
    construir();

    m_pausada = false;
    // Without Datos the patient stays blank, and CargarVideos then leaves the list empty.
    m_paciente = Datos ? PacienteActual(*Datos) : QString();
    // The window's own settings of the grabber: date and time on every frame; how it records,
    // from "Video.ini".
    if (existeVideoIni())
        aplicarVideoIni();
    // Kept as well as passed to the grabber, because the file dialogs open in this folder.
    m_carpeta = carpetaTrabajoVideo();
    VideoGrabber->setStoragePath(m_carpeta);
    VideoGrabber->setDateStamp(true);
    // Needed once by hand: construir sets the slider to 100 before connecting valueChanged, so no
    // signal has applied that zoom yet.
    ponerZoom(TrackBar2->value());

    // Live frames go to the window and, while it is open, to the full-screen view. The cast holds
    // because verPantallaCompleta stores a VistaCompleta there.
    connect(VideoGrabber, &media::Grabber::frame, this, [this](const QImage& imagen) {
        Video->setFrame(imagen);
        if (m_pantallaCompleta)
            static_cast<VistaCompleta*>(m_pantallaCompleta.data())->video->setFrame(imagen);
    });
    // The preview rate is logged with two decimals and the capture rate below with one: 25 reads
    // "25.00 fps." here and "25.0 fps." there.
    connect(
        VideoGrabber, &media::Grabber::previewStarted, this, [this](QSize video, QSize vista, double fps) {
            log(QStringLiteral("Tamaño Vídeo: %1x%2").arg(video.width()).arg(video.height()));
            log(QStringLiteral("Visualización : %1x%2").arg(vista.width()).arg(vista.height()));
            log(QStringLiteral("Ratio Actual: ") + QString::number(fps, 'f', 2) + QStringLiteral(" fps."));
        });
    connect(VideoGrabber, &media::Grabber::captureStarted, this, [this](QSize tamano, double fps) {
        log(QStringLiteral("Capturando %1x%2").arg(tamano.width()).arg(tamano.height()));
        log(QStringLiteral("Ratio Actual: ") + QString::number(fps, 'f', 1) + QStringLiteral(" fps."));
    });
    connect(VideoGrabber, &media::Grabber::deviceLost, this, [this] {
        VideoGrabber->stopRecording();
        VideoGrabber->stopPreview();
        log(QStringLiteral("¡Fuente de Vídeo DESCONECTADA!"));
    });
    connect(VideoGrabber, &media::Grabber::diskFull, this, [this] { log(QStringLiteral("¡DISCO LLENO!")); });
    connect(VideoGrabber, &media::Grabber::errorLog, this,
            [this](const QString& gravedad, const QString& texto) {
                log(QLatin1Char('[') + gravedad + QStringLiteral("] ") + texto);
            });
    // Compressing after capturing, the gauge shows the encoding until its clip is whole.
    connect(VideoGrabber, &media::Grabber::compressionProgress, this, [this](int hecho) {
        ProgresoCompresion->setValue(hecho);
        ProgresoCompresion->show();
    });
    // This signal can come while the clip is still being compressed, so the gauge is hidden only
    // once compressing() is false.
    connect(VideoGrabber, &media::Grabber::recordingStopped, this, [this] {
        if (!VideoGrabber->compressing())
            ProgresoCompresion->hide();
    });
    connect(Reproductor, &media::Player::errorLog, this,
            [this](const QString& gravedad, const QString& texto) {
                log(QLatin1Char('[') + gravedad + QStringLiteral("] ") + texto);
            });
    connect(Reproductor, &media::Player::fileNotFound, this,
            [this](const QString& fichero) { log(QStringLiteral("Fichero NO Encontrado: ") + fichero); });
    // The slider follows playback from here, one update per frame shown, with no timer.
    connect(Reproductor, &media::Player::frame, this, [this](const QImage& imagen) {
        Video->setFrame(imagen);
        seguirReproductor();
    });

    // The list is filled before its page is shown, so the window opens on the patient's stored
    // clips.
    CargarVideos();
    mostrarVideos();
}

TVideoConsulta::~TVideoConsulta()
{
    // Repeated here for a window destroyed without passing through FormClose; the parentless view
    // would otherwise stay on screen.
    cerrarPantallaCompleta();
}

// Makes the widgets the other methods rely on, in two columns: picture, player, gauges and buttons
// on the left, commands and side panel on the right. Most connections to the grabber and player
// are made later, in the constructor.
void TVideoConsulta::construir()
{
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);

    // The picture, its zoom and the player.
    auto* izquierda = new QVBoxLayout;
    auto* imagen = new QHBoxLayout;
    Video = new media::VideoWidget(this);
    Video->setObjectName(QStringLiteral("Video"));
    Video->setMinimumSize(320, 240);
    imagen->addWidget(Video, 1);
    auto* zoom = new QVBoxLayout;
    TrackBar2 = new QSlider(Qt::Vertical, this);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setRange(0, 300);
    TrackBar2->setValue(100);
    // A vertical slider normally has its minimum at the bottom; inverted, 0 is at the top and 300
    // at the bottom.
    TrackBar2->setInvertedAppearance(true);
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int valor) { ponerZoom(valor); });
    Edit11 = new QLineEdit(this);
    Edit11->setObjectName(QStringLiteral("Edit11"));
    Edit11->setReadOnly(true);
    Edit11->setMaximumWidth(50);
    Edit11->setFocusPolicy(Qt::NoFocus);
    zoom->addWidget(TrackBar2, 1);
    zoom->addWidget(Edit11);
    imagen->addLayout(zoom);
    izquierda->addLayout(imagen, 1);

    auto* reproductor = new QHBoxLayout;
    BotonPlay =
        botonReproductor(this, QStringLiteral("BotonPlay"), QStringLiteral("▶"), QStringLiteral("play"));
    BotonPlayAtras = botonReproductor(this, QStringLiteral("BotonPlayAtras"), QStringLiteral("◀"),
                                      QStringLiteral("play backwards"));
    BotonStop =
        botonReproductor(this, QStringLiteral("BotonStop"), QStringLiteral("■"), QStringLiteral("stop"));
    BotonPausa =
        botonReproductor(this, QStringLiteral("BotonPausa"), QStringLiteral("❚❚"), QStringLiteral("pause"));
    BotonRebobinar = botonReproductor(this, QStringLiteral("BotonRebobinar"), QStringLiteral("◀◀"),
                                      QStringLiteral("rewinds"));
    BotonAvanzar = botonReproductor(this, QStringLiteral("BotonAvanzar"), QStringLiteral("▶▶"),
                                    QStringLiteral("fast forwards"));
    connect(BotonPlay, &QToolButton::clicked, this, [this] { Reproductor->play(); });
    connect(BotonPlayAtras, &QToolButton::clicked, this, [this] { Reproductor->playBackwards(); });
    connect(BotonStop, &QToolButton::clicked, this, [this] { Reproductor->stop(); });
    connect(BotonPausa, &QToolButton::clicked, this, [this] { Reproductor->pause(); });
    connect(BotonRebobinar, &QToolButton::clicked, this, [this] { Reproductor->rewind(); });
    connect(BotonAvanzar, &QToolButton::clicked, this, [this] { Reproductor->fastForward(); });
    for (QToolButton* b : {BotonPlay, BotonPlayAtras, BotonStop, BotonPausa, BotonRebobinar, BotonAvanzar})
        reproductor->addWidget(b);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    // Turns a percentage into a position: at 40 with a length of 5000 it seeks to 5000 * 40 / 100
    // = 2000. Multiplying first matters, since 40 / 100 in whole numbers is 0. The flag tells
    // moves made by seguirReproductor from those made by the user, and a length of zero or less is
    // left alone.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int valor) {
        if (m_moviendoPosicion || !Reproductor->isOpen() || Reproductor->length() <= 0)
            return;
        Reproductor->seek(Reproductor->length() * valor / 100);
    });
    reproductor->addWidget(TrackBar1, 1);
    izquierda->addLayout(reproductor);

    ProgresoCompresion = new QProgressBar(this);
    ProgresoCompresion->setObjectName(QStringLiteral("ProgresoCompresion"));
    ProgresoCompresion->setRange(0, 100);
    // Qt replaces %p with the percentage done, so 40 reads "Comprimiendo vídeo 40%".
    ProgresoCompresion->setFormat(QStringLiteral("Comprimiendo vídeo %p%"));
    ProgresoCompresion->hide();
    izquierda->addWidget(ProgresoCompresion);
    ProgresoCD = new QProgressBar(this);
    ProgresoCD->setObjectName(QStringLiteral("ProgresoCD"));
    ProgresoCD->hide();
    izquierda->addWidget(ProgresoCD);
    MemoCD = new QPlainTextEdit(this);
    MemoCD->setObjectName(QStringLiteral("MemoCD"));
    MemoCD->setReadOnly(true);
    MemoCD->setMaximumHeight(80);
    MemoCD->setFocusPolicy(Qt::NoFocus);
    MemoCD->hide();
    izquierda->addWidget(MemoCD);

    auto* botones = new QHBoxLayout;
    // Creates one function-key button, stores it through the reference in its member and appends
    // it to the row, so the order of the calls below is the order on screen. The click handler
    // copies accion, because it runs long after this local lambda and its parameters are gone.
    const auto boton = [&](ui::FunctionKeyButton*& destino, const QString& nombre, const QString& texto,
                           int tecla, void (TVideoConsulta::*accion)()) {
        destino = new ui::FunctionKeyButton(texto, QKeySequence(tecla), this);
        destino->setObjectName(nombre);
        connect(destino, &QPushButton::clicked, this,
                [this, accion] { ui::guard([&] { (this->*accion)(); }); });
        botones->addWidget(destino);
    };
    boton(BUltimaCaptura, QStringLiteral("BUltimaCaptura"), QStringLiteral("Ultima Captura"), Qt::Key_F2,
          &TVideoConsulta::BUltimaCapturaClick);
    boton(BAbrirVideo, QStringLiteral("BAbrirVideo"), QStringLiteral("Vídeo Capturado"), Qt::Key_F3,
          &TVideoConsulta::BAbrirVideoClick);
    boton(BGuardarImagen, QStringLiteral("BGuardarImagen"), QStringLiteral("Guardar Imagen"), Qt::Key_F11,
          &TVideoConsulta::BGuardarImagenClick);
    boton(BGuardarVideo, QStringLiteral("BGuardarVideo"), QStringLiteral("Guardar Vídeo"), Qt::Key_F12,
          &TVideoConsulta::BGuardarVideoClick);
    izquierda->addLayout(botones);
    raiz->addLayout(izquierda, 1);

    // The commands and the side panel: the log or the clip list.
    auto* derecha = new QVBoxLayout;
    ListaBotones = new QListWidget(this);
    ListaBotones->setObjectName(QStringLiteral("ListaBotones"));
    for (const DefOrden& d : kOrdenes) {
        auto* item = new QListWidgetItem(QString::fromUtf8(d.texto), ListaBotones);
        // The command travels with the item as an int and is cast back on a double click, so
        // neither the text nor the row decides what runs.
        item->setData(Qt::UserRole, int(d.orden));
    }
    // Fits the list to its rows: with 18 pixels a row, 18 * 7 + 8 = 134. It must follow the loop,
    // since an empty list has no row 0 to measure.
    ListaBotones->setMaximumHeight(ListaBotones->sizeHintForRow(0) * int(std::size(kOrdenes)) + 8);
    connect(ListaBotones, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ui::guard([&] { ejecutar(Orden(item->data(Qt::UserRole).toInt())); });
    });
    derecha->addWidget(ListaBotones);
    LMDSimpleLabel5 = new QLabel(this);
    LMDSimpleLabel5->setObjectName(QStringLiteral("LMDSimpleLabel5"));
    derecha->addWidget(LMDSimpleLabel5);
    // Shows one page at a time; mostrarInformacion and mostrarVideos change the page together with
    // the label above it.
    PanelLateral = new QStackedWidget(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ListaVideos = new QListWidget(this);
    ListaVideos->setObjectName(QStringLiteral("ListaVideos"));
    connect(ListaVideos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ui::guard([&] { reproducirVideo(item); }); });
    PanelLateral->addWidget(Memo1);
    PanelLateral->addWidget(ListaVideos);
    derecha->addWidget(PanelLateral, 1);
    auto* lado = new QWidget(this);
    lado->setLayout(derecha);
    lado->setFixedWidth(200);
    raiz->addWidget(lado);
}

// Works in three steps: take the grabber's present values, let leerVideoIni lay the file's over
// them, then apply the result. Devices are set before formats, inputs and norms, because those
// choices depend on the device in use.
void TVideoConsulta::aplicarVideoIni()
{
    // A key the file lacks keeps what the grabber has now.
    VideoIni actual;
    actual.fuente = VideoGrabber->videoDevice();
    actual.entrada = VideoGrabber->videoInput();
    actual.sAnalogica = VideoGrabber->videoNorm();
    actual.audioFuente = VideoGrabber->audioDevice();
    actual.audioEntrada = VideoGrabber->audioInput();
    actual.audioFormato = VideoGrabber->audioFormat();
    actual.audioCompresor = VideoGrabber->audioEncoder();
    actual.compresor = VideoGrabber->videoEncoder();
    // The fields of VideoIni are texts, so numbers and enumerators are written as decimal digits.
    actual.compresion = QString::number(int(VideoGrabber->compression()));
    actual.tipo = QString::number(int(VideoGrabber->compressedStreams()));
    actual.frames = QString::number(int(VideoGrabber->stillSource()));
    actual.nivelEntrada = QString::number(VideoGrabber->audioLevel());
    actual.volumen = QString::number(VideoGrabber->volume());
    const VideoIni ini = leerVideoIni(actual);

    // Each stored text selects the item of the same text; one that matches none (a device gone
    // since, or "NO") leaves the current choice.
    if (media::videoDevices().contains(ini.fuente))
        VideoGrabber->setVideoDevice(ini.fuente);
    if (media::audioDevices().contains(ini.audioFuente))
        VideoGrabber->setAudioDevice(ini.audioFuente);
    // The encoders, the compression mode and type, sound, stills and the sound played while
    // recording.
    aplicarGrabacion(*VideoGrabber, ini);
    // Read back from the grabber instead of from ini, since the stored device may not have been
    // found. Formats and inputs are then checked against the device really in use; with no device
    // there is nothing to ask.
    const QString audio = VideoGrabber->audioDevice();
    if (!audio.isEmpty() && media::audioFormats(audio).contains(ini.audioFormato))
        VideoGrabber->setAudioFormat(ini.audioFormato);
    if (!audio.isEmpty() && media::audioInputs(audio).contains(ini.audioEntrada))
        VideoGrabber->setAudioInput(ini.audioEntrada);
    const QString video = VideoGrabber->videoDevice();
    if (!video.isEmpty()) {
        const media::DeviceCaps caps = media::videoCaps(video);
        // The norm and the input are set only if the device reports having such a choice and lists
        // the stored text.
        if (caps.hasNorms && caps.norms.contains(ini.sAnalogica))
            VideoGrabber->setVideoNorm(ini.sAnalogica);
        if (caps.hasInputs && caps.inputs.contains(ini.entrada))
            VideoGrabber->setVideoInput(ini.entrada);
    }
    // toInt rewrites bien on both uses, and the condition is tested after the conversion. A text
    // that is not a whole number therefore leaves the level or volume as it was.
    bool bien = false;
    if (const int nivel = ini.nivelEntrada.toInt(&bien); bien)
        VideoGrabber->setAudioLevel(nivel);
    if (const int volumen = ini.volumen.toInt(&bien); bien)
        VideoGrabber->setVolume(volumen);
    // Only kept here; IniciarGrabacionCD uses it when a clip is written.
    m_unidadCD = ini.grabadora;
}

// ---- side panel and log ---------------------------------------------------------------------

void TVideoConsulta::log(const QString& linea)
{
    // Lines are added even while the clip list is in front, so they are there when the log page is
    // next shown.
    Memo1->appendPlainText(linea);
}

void TVideoConsulta::mostrarInformacion()
{
    LMDSimpleLabel5->setText(QStringLiteral("Información"));
    PanelLateral->setCurrentWidget(Memo1);
}

void TVideoConsulta::mostrarVideos()
{
    LMDSimpleLabel5->setText(QStringLiteral("Vídeos"));
    PanelLateral->setCurrentWidget(ListaVideos);
}

// Hides the display only; a write under way is not stopped.
void TVideoConsulta::ocultarCD()
{
    ProgresoCD->hide();
    MemoCD->hide();
}

void TVideoConsulta::CargarVideos()
{
    // Cleared first, so a reload never doubles entries, and done before the Datos test, so without
    // data the list is empty.
    ListaVideos->clear();
    if (!Datos)
        return;
    // reproducirVideo reads the clip's number back from the start of this text, up to the first
    // dot, so the two must change together.
    for (const VideoGuardado& video : videosGuardados(*Datos, m_paciente))
        ListaVideos->addItem(video.textoLista());
}

// Keeps the grabber, the picture and the label in step. The label shows what the grabber holds
// after the call, not the value asked for.
void TVideoConsulta::ponerZoom(int zoom)
{
    VideoGrabber->setZoom(zoom);
    Video->setZoom(zoom);
    Edit11->setText(QString::number(VideoGrabber->zoom()) + QLatin1Char('%'));
}

// ---- commands -------------------------------------------------------------------------------

bool TVideoConsulta::FormKeyDown(QKeyEvent* event)
{
    // Combinations are left to others: without this test Alt+F4 would count as F4 and open the
    // full-screen view.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    // The commands of the table come first; the keys of the four buttons are handled in the switch
    // below. Returning true marks the key as used.
    for (const DefOrden& d : kOrdenes)
        if (event->key() == d.tecla) {
            ui::guard([&] { ejecutar(d.orden); });
            return true;
        }
    switch (event->key()) {
    case Qt::Key_F2:
        ui::guard([&] { BUltimaCapturaClick(); });
        return true;
    case Qt::Key_F3:
        ui::guard([&] { BAbrirVideoClick(); });
        return true;
    case Qt::Key_F11:
        ui::guard([&] { BGuardarImagenClick(); });
        return true;
    case Qt::Key_F12:
        ui::guard([&] { BGuardarVideoClick(); });
        return true;
    default:
        return false;
    }
}

void TVideoConsulta::ejecutar(Orden orden)
{
    // The next command clears away what a CD write left on screen, including the lines of one that
    // could not start.
    ocultarCD();
    switch (orden) {
    case Orden::VerPrevio:
        // The log is brought forward before starting, so the sizes and rate, or the failure, are
        // seen as they arrive.
        mostrarInformacion();
        arrancarPrevio();
        break;
    case Orden::StopPrevio:
        VideoGrabber->stopPreview();
        mostrarVideos();
        break;
    case Orden::CapturaVideo:
        mostrarInformacion();
        // One command both starts and resumes. After F5 then F7, m_pausada is true and a second F5
        // continues the same recording; otherwise the preview must start first, and if it cannot,
        // nothing is recorded.
        if (m_pausada)
            VideoGrabber->resumeRecording();
        else if (arrancarPrevio())
            VideoGrabber->startRecording();
        m_pausada = false;
        break;
    case Orden::PausaCaptura:
        // A second F7 does nothing, and a source that cannot pause never sets the flag, so the
        // next F5 does not try to resume.
        if (VideoGrabber->canPause() && !m_pausada) {
            VideoGrabber->pauseRecording();
            m_pausada = true;
        }
        mostrarInformacion();
        break;
    case Orden::StopCaptura:
        VideoGrabber->stopRecording();
        // A recording stopped while paused is over: the next "Captura Vídeo" starts a new one.
        m_pausada = false;
        mostrarVideos();
        break;
    case Orden::PantallaCompleta:
        verPantallaCompleta();
        mostrarInformacion();
        break;
    case Orden::CapturaImagen:
        // An empty result means no picture was taken, so only a real capture is logged.
        if (!VideoGrabber->captureStill().isEmpty())
            log(QStringLiteral("Imagen Capturada"));
        mostrarInformacion();
        break;
    }
}

// Starts the preview and reports a failure itself, so a caller that gets false has only to stop.
bool TVideoConsulta::arrancarPrevio()
{
    if (VideoGrabber->startPreview())
        return true;
    avisarSinFuente();
    return false;
}

void TVideoConsulta::avisarSinFuente()
{
    // Told twice: the log keeps a trace and the warning gets the user's attention.
    log(QStringLiteral("¡Fuente de Vídeo DESCONECTADA!"));
    avisarFuenteDesconectada(this);
}

void TVideoConsulta::verPantallaCompleta()
{
    // A view still open is used again, so there is never a second one.
    if (!m_pantallaCompleta)
        m_pantallaCompleta = new VistaCompleta;
    auto* vista = static_cast<VistaCompleta*>(m_pantallaCompleta.data());
    // Shows the latest picture at once; without it the view would wait for the grabber's next
    // frame.
    vista->video->setFrame(VideoGrabber->lastFrame());
    vista->showFullScreen();
}

void TVideoConsulta::cerrarPantallaCompleta()
{
    // close() is enough, as the view deletes itself; with no view open nothing happens.
    if (m_pantallaCompleta)
        m_pantallaCompleta->close();
}

void TVideoConsulta::reproducir(const QString& fichero)
{
    // Playback starts only if the file opened, so a failed open does not call play on it.
    if (Reproductor->open(fichero))
        Reproductor->play();
}

void TVideoConsulta::seguirReproductor()
{
    // Also keeps the division below from meeting a length of zero.
    if (!Reproductor->isOpen() || Reproductor->length() <= 0)
        return;
    // setValue sends valueChanged before it returns, so the slider's handler runs while the flag
    // is up and does not seek. Without it playback would be pulled back: position 1550 of 6000
    // gives 25, and 25 percent seeks to 1500.
    m_moviendoPosicion = true;
    TrackBar1->setValue(int(Reproductor->position() * 100 / Reproductor->length()));
    m_moviendoPosicion = false;
}

void TVideoConsulta::BUltimaCapturaClick()
{
    // Blank when there is no recording to play, and the button then does nothing.
    const QString ultima = VideoGrabber->lastRecordingFile();
    if (!ultima.isEmpty())
        reproducir(ultima);
}

void TVideoConsulta::BAbrirVideoClick()
{
    const QString elegido =
        ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"), m_carpeta, kFiltroVideos);
    // A cancelled dialog gives an empty name, and what is playing goes on.
    if (!elegido.isEmpty())
        reproducir(elegido);
}

void TVideoConsulta::BGuardarImagenClick()
{
    // The starting path carries a file name, so the dialog opens in the working folder with
    // "Imagen 1" proposed.
    const QString elegido = ui::DialogRunner::openFileName(
        this, QStringLiteral("Abrir"), QDir(m_carpeta).filePath(QStringLiteral("Imagen 1")), kFiltroImagen);
    if (elegido.isEmpty())
        return;
    // Stored as the exploration window stores a loaded picture: under a name no other picture
    // of the data folder holds, with the patient's next number.
    const ImagenCargada carga =
        cargarImagen(*Datos, OrigenImagen::Paciente, m_paciente, elegido, *CopyFile1,
                     [this](const QString& propuesta) { return pedirDescripcionImagen(this, propuesta); });
    // The user hears only of a failed copy, with the picture's bare name in the message.
    if (!carga.copiada) {
        MensajeInformacion->PonerMensaje(112, carga.nombreDesnudo);
        MensajeInformacion->ShowModal();
    }
}

void TVideoConsulta::BGuardarVideoClick()
{
    const QString elegido =
        ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"), m_carpeta, kFiltroVideos);
    if (elegido.isEmpty())
        return;
    // DescripcionImagen is a global shared with the dialog: it carries the proposed text in and
    // the user's text out, so it must be set before the dialog runs.
    DescripcionImagen = QStringLiteral("Video");
    {
        TNombreImagen dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Descripción del Vídeo"));
        ui::DialogRunner::exec(dialogo);
    }
    // Copied at once, so the stored description and the one in the error message are the same
    // whatever later changes the global.
    const QString descripcion = DescripcionImagen;
    const VideoAlmacenado guardado = guardarVideo(*Datos, m_paciente, elegido, descripcion, *CopyFile1);
    // Without a stored copy the CD question is not asked; the list is still reloaded to match the
    // table.
    if (!guardado.copiado) {
        MensajeInformacion->PonerMensaje(2001, descripcion);
        MensajeInformacion->ShowModal();
        CargarVideos();
        return;
    }
    // The answer comes back in the global RespuestaMensaje. Only 1 starts a CD write; other
    // answers go straight to reloading the list.
    MensajePregunta->PonerMensaje(1000);
    MensajePregunta->ShowModal();
    // The file chosen is written, not the copy.
    if (RespuestaMensaje == 1)
        IniciarGrabacionCD(elegido);
    CargarVideos();
}

void TVideoConsulta::reproducirVideo(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString texto = item->text();
    bool bien = false;
    // The number is what stands before the first dot: "12. Rodilla" gives 12. With no dot indexOf
    // returns -1 and left(-1) keeps the whole text, so "12" still works, while "Rodilla" fails to
    // convert and nothing is played.
    const int numero = texto.left(texto.indexOf(QLatin1Char('.'))).toInt(&bien);
    VideoGuardado video;
    // The path is looked up again for this patient and number, and used only when buscarVideo
    // finds the clip.
    if (bien && buscarVideo(*Datos, m_paciente, numero, video))
        reproducir(video.ruta);
}

// ---- CD -------------------------------------------------------------------------------------

GrabacionCD* TVideoConsulta::grabacionCD() const
{
    // What the last IniciarGrabacionCD obtained, so callers must allow for null.
    return m_grabacion;
}

void TVideoConsulta::IniciarGrabacionCD(const QString& fichero)
{
    // The display is readied before iniciar is called, because the callback given to it writes
    // into MemoCD.
    ProgresoCD->setValue(0);
    ProgresoCD->show();
    MemoCD->clear();
    MemoCD->show();
    m_grabacion = GrabacionCD::iniciar(m_unidadCD, fichero, this,
                                       [this](const QString& linea) { MemoCD->appendPlainText(linea); });
    // If the write did not start, the memo stays visible with whatever was reported, until the
    // next command hides it.
    if (!m_grabacion)
        return;
    // The bar counts blocks, not percent, so its range can be set only once the write knows its
    // total.
    ProgresoCD->setRange(0, int(m_grabacion->bloquesTotales()));
    // The total is ignored, being already the bar's range. Both connections have the window as
    // context and end with it.
    connect(m_grabacion, &GrabacionCD::progreso, this,
            [this](qint64 escritos, qint64) { ProgresoCD->setValue(int(escritos)); });
    connect(m_grabacion, &GrabacionCD::terminada, this, [this] { ocultarCD(); });
}

// ---- closing --------------------------------------------------------------------------------

void TVideoConsulta::FormClose()
{
    // A CD write goes on to its end, which is still reported.
    cerrarPantallaCompleta();
    // Stopped first, so playback no longer draws into Video while the rest is closed down.
    Reproductor->stop();
    // A recording under way is ended, so its file is complete; one being compressed after
    // capturing is waited for, its gauge shown, so the clip is whole.
    if (VideoGrabber->recording())
        VideoGrabber->stopRecording();
    // Comes after the recording has been ended, never before, since recording here starts from a
    // running preview.
    VideoGrabber->stopPreview();
    // The loop is entered only while a compression is running; otherwise it could wait for a
    // signal that never comes.
    if (VideoGrabber->compressing()) {
        QEventLoop espera;
        // The end of the capture may send this signal too, so compressing() is asked again before
        // leaving. With espera as context, the connection disappears together with the loop.
        connect(VideoGrabber, &media::Grabber::recordingStopped, &espera, [this, &espera] {
            if (!VideoGrabber->compressing())
                espera.quit();
        });
        // Holds FormClose here but keeps handling events, so the gauge still moves.
        espera.exec();
    }
}

} // namespace velmora
