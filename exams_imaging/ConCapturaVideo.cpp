/*
 * Drives a capture device to record clips and grab stills for the current patient, and plays clips
 * back. Frames from m_grabber reach mostrarFrame, while the end of a recording reaches
 * terminarGrabacion, which files the clip; stopping is therefore a request and the saving happens
 * when the signal arrives. The flags m_conectado, m_grabando and m_reproduciendo hold the state,
 * and actualizarOrdenes turns them into enabled and visible buttons, so it must follow a change to
 * them while the window is in use. Stills are rows of Imagenes2, limited to the patient for as
 * long as the window is open.
 */
#include "exams_imaging/ConCapturaVideo.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "exams_imaging/ConConfiguracionVideo.h"
#include "exams_imaging/ConImprimirVideo.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/Imagenes.h"
#include "exams_imaging/PanelImagen.h"
#include "exams_imaging/Videos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/media/Media.h"
#include "platform/ui/DBPicture.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("Form1");
const QString kTituloCapturas = QStringLiteral("Imágenes Capturadas");
const QString kTituloGrabado = QStringLiteral("Vídeo Grabado");

// The depths of the " Resolución (Bits) " group, in its order.
constexpr int kBits[] = {1, 2, 4, 8, 16, 24};

// How long closing waits for a recording in progress to finish its file.
constexpr int kEsperaCierreMs = 15000;

// Two decimals with a point, whatever the system's language: 1.5 gives "1.50".
QString segundos(double valor)
{
    return QString::number(valor, 'f', 2);
}

} // namespace

// The widgets are built first, because the rest of the constructor fills them. The patient must be
// known before the range on Imagenes2 is set, and the signals are connected once the widgets they
// update exist.
TForm1::TForm1(QWidget* parent)
    : TVentanaFicha(kFormulario, &TDatos::Imagenes2, parent), m_grabber(std::make_unique<media::Grabber>()),
      m_player(std::make_unique<media::Player>())
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral(" Captura de Vídeos"));
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    construir();

    claimTable(*Datos->Pacientes);
    m_paciente = PacienteActual(*Datos);
    const QString nombre =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {m_paciente}, QStringLiteral("NOMBRE"))
            .toString();
    const QString apellidos =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {m_paciente}, QStringLiteral("APELLIDOS"))
            .toString();
    PanelPaciente->setText(nombre + QLatin1Char(' ') + apellidos);

    // The settings row: empty fields take their defaults; the radio groups show it and store it.
    claimTable(*Datos->ConfiguracionVideo);
    m_configuracion = completarConfiguracionCaptura(*Datos);
    // A button's id is its position in kBits, so a stored depth of 16 checks button 4. A depth
    // that is not in the list leaves the group with nothing checked.
    for (int i = 0; i < int(std::size(kBits)); ++i)
        if (kBits[i] == m_configuracion.bits)
            Resolucion->button(i)->setChecked(true);
    // The same scheme for the display mode: "OVERLAY" is at position 2 of modosConexion. An
    // unknown text gives -1 and checks nothing.
    const qsizetype modo = modosConexion().indexOf(m_configuracion.modo);
    if (modo >= 0)
        TipoConexion->button(int(modo))->setChecked(true);
    // setChecked does not emit idClicked, so the handlers have not run and the value is stored
    // here. With nothing checked the id is -1, which must not be used as an index; the row then
    // keeps what it had.
    if (Resolucion->checkedId() >= 0)
        guardarBitsCaptura(*Datos, kBits[Resolucion->checkedId()]);
    if (TipoConexion->checkedId() >= 0)
        guardarModoCaptura(*Datos, modosConexion().at(TipoConexion->checkedId()));

    m_carpeta = carpetaVideos(RutaNetDir);
    QDir().mkpath(m_carpeta);

    // The patient's stills, from the last one.
    for (db::Table* tabla : {Datos->Imagenes2, Datos->Videos, Datos->Exploraciones})
        claimTable(*tabla);
    // m_imagenes is created before the filter, index and range of the table are changed, and
    // FormClose lets it go after everything else.
    m_imagenes = std::make_unique<db::CursorState>(*Datos->Imagenes2);
    Datos->Imagenes2->setFiltered(false);
    // The index has to be chosen before SetRange, whose keys are compared with the fields of the
    // active index. The same patient as both lower and upper bound leaves just that patient's
    // pictures.
    Datos->Imagenes2->setIndexName(QStringLiteral("INDICE_IMAGEN"));
    Datos->Imagenes2->SetRange({m_paciente}, {m_paciente});
    Datos->Imagenes2->Last();

    media::ensureInit();
    const QStringList dispositivos = media::videoDevices();
    // The text shows the number and the name ("0 - ..."), but the item's data holds the bare name,
    // which is what BitBtn2Click gives to the grabber.
    for (int i = 0; i < dispositivos.size(); ++i)
        ListaDrivers->addItem(QStringLiteral("%1 - %2").arg(i).arg(dispositivos.at(i)), dispositivos.at(i));
    if (ListaDrivers->count() > 0)
        ListaDrivers->setCurrentIndex(0);

    connect(m_grabber.get(), &media::Grabber::frame, this,
            [this](const QImage& frame) { mostrarFrame(frame); });
    // This is the path on which a clip gets stored, whether the user, a lost device or the
    // recording itself brought it to an end.
    connect(m_grabber.get(), &media::Grabber::recordingStopped, this,
            [this](const QString& fichero) { ui::guard([&] { terminarGrabacion(fichero); }); });
    connect(m_grabber.get(), &media::Grabber::deviceLost, this, [this] {
        ui::guard([&] {
            // The recording is stopped before desconectar clears m_grabando. m_esperandoGrabacion
            // stays set, so the file is still kept when its signal comes.
            if (m_grabando)
                m_grabber->stopRecording();
            desconectar();
        });
    });
    connect(m_player.get(), &media::Player::frame, VideoGrabado, &media::VideoWidget::setFrame);
    m_reloj = new QTimer(this);
    // The clock runs during playback only. Position and length come in milliseconds: 1500 of 12000
    // reads "1.50  /  12.00 Segundos".
    m_reloj->setInterval(1000);
    connect(m_reloj, &QTimer::timeout, this, [this] {
        TiempoReproduccion->setText(segundos(m_player->position() / 1000.0) + QStringLiteral("  /  ") +
                                    segundos(m_player->length() / 1000.0) + QStringLiteral(" Segundos"));
    });
    // Sets the buttons for a window that is neither connected, recording nor playing.
    actualizarOrdenes();
}

TForm1::~TForm1() = default;

void TForm1::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 6, 8, 6);
    raiz->setSpacing(6);

    PanelPaciente = crearPanelPaciente(this);
    raiz->addWidget(PanelPaciente);

    auto* centro = new QHBoxLayout;
    auto* directo = new QVBoxLayout;
    TituloDirecto = new QLabel(QStringLiteral("Vídeo en Directo"), this);
    TituloDirecto->setObjectName(QStringLiteral("TituloDirecto"));
    VideoDirecto = new media::VideoWidget(this);
    VideoDirecto->setObjectName(QStringLiteral("VideoDirecto"));
    VideoDirecto->setMinimumSize(352, 288);
    VideoDirecto->setZoom(0);
    TiempoCaptura = new QLabel(this);
    TiempoCaptura->setObjectName(QStringLiteral("TiempoCaptura"));
    directo->addWidget(TituloDirecto);
    directo->addWidget(VideoDirecto, 1);
    directo->addWidget(TiempoCaptura);
    centro->addLayout(directo, 1);

    auto* capturas = new QVBoxLayout;
    TituloCapturas = new QLabel(kTituloCapturas, this);
    TituloCapturas->setObjectName(QStringLiteral("TituloCapturas"));
    AreaCapturas = new QStackedWidget(this);
    AreaCapturas->setObjectName(QStringLiteral("AreaCapturas"));
    // The picture is bound to the table's source, so moving Imagenes2 is enough to show another
    // still.
    ImagenCapturada = new ui::DBPicture(Datos->Imagenes2Source, QStringLiteral("IMAGEN"), AreaCapturas);
    ImagenCapturada->setObjectName(QStringLiteral("ImagenCapturada"));
    ImagenCapturada->setStretch(true);
    ImagenCapturada->setMinimumSize(352, 288);
    VideoGrabado = new media::VideoWidget(AreaCapturas);
    VideoGrabado->setObjectName(QStringLiteral("VideoGrabado"));
    VideoGrabado->setZoom(0);
    // The first page added to a QStackedWidget is the current one, so the window opens on the
    // stills.
    AreaCapturas->addWidget(ImagenCapturada);
    AreaCapturas->addWidget(VideoGrabado);
    TiempoReproduccion = new QLabel(this);
    TiempoReproduccion->setObjectName(QStringLiteral("TiempoReproduccion"));
    capturas->addWidget(TituloCapturas);
    capturas->addWidget(AreaCapturas, 1);
    capturas->addWidget(TiempoReproduccion);
    centro->addLayout(capturas, 1);
    raiz->addLayout(centro, 1);

    auto* opciones = new QHBoxLayout;
    // Builds one radio group and hands it back through botones. Each button gets its position as
    // id, and those ids later index kBits and modosConexion, so the texts passed must stay in the
    // same order as those lists.
    const auto grupo = [&](const QString& titulo, const QString& nombre, const QStringList& textos,
                           QButtonGroup*& botones) {
        auto* caja = new QGroupBox(titulo, this);
        caja->setObjectName(nombre);
        auto* fila = new QHBoxLayout(caja);
        botones = new QButtonGroup(caja);
        for (int i = 0; i < textos.size(); ++i) {
            auto* radio = new QRadioButton(textos.at(i), caja);
            radio->setObjectName(nombre + QString::number(i));
            botones->addButton(radio, i);
            fila->addWidget(radio);
        }
        opciones->addWidget(caja);
    };
    grupo(QStringLiteral(" Tipo de Conexión "), QStringLiteral("GrupoConexion"),
          {QStringLiteral("Ninguna"), QStringLiteral("Preview"), QStringLiteral("Overlay")}, TipoConexion);
    grupo(QStringLiteral(" Resolución (Bits) "), QStringLiteral("GrupoResolucion"),
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
           QStringLiteral("16"), QStringLiteral("24")},
          Resolucion);
    // idClicked answers to the user's clicks and not to setChecked, so loading the settings in the
    // constructor does not trigger these handlers.
    connect(TipoConexion, &QButtonGroup::idClicked, this,
            [this](int id) { ui::guard([&] { TipoConexionClick(id); }); });
    connect(Resolucion, &QButtonGroup::idClicked, this,
            [this](int id) { ui::guard([&] { ResolucionClick(id); }); });
    ListaDrivers = new QComboBox(this);
    ListaDrivers->setObjectName(QStringLiteral("ListaDrivers"));
    // The list works as a store for the devices found; the constructor leaves it on the first one.
    ListaDrivers->hide();
    opciones->addWidget(ListaDrivers);
    opciones->addStretch(1);
    raiz->addLayout(opciones);

    raiz->addLayout(crearOrdenes({{&BitBtn2,
                                   QStringLiteral("BitBtn2"),
                                   QStringLiteral("Abrir Cámara"),
                                   QKeySequence(Qt::Key_F2),
                                   {},
                                   [this] { BitBtn2Click(); }},
                                  {&BitBtn3,
                                   QStringLiteral("BitBtn3"),
                                   QStringLiteral("Cerrar Cámara"),
                                   QKeySequence(Qt::Key_F4),
                                   {},
                                   [this] { BitBtn3Click(); }},
                                  {&BitBtn6,
                                   QStringLiteral("BitBtn6"),
                                   QStringLiteral("Inicio Captura"),
                                   QKeySequence(Qt::Key_F5),
                                   {},
                                   [this] { BitBtn6Click(); }},
                                  {&BitBtn5,
                                   QStringLiteral("BitBtn5"),
                                   QStringLiteral("Fin Captura"),
                                   QKeySequence(Qt::Key_F8),
                                   {},
                                   [this] { BitBtn5Click(); }},
                                  {&BitBtn1,
                                   QStringLiteral("BitBtn1"),
                                   QStringLiteral("Ver Vídeo"),
                                   QKeySequence(Qt::Key_F11),
                                   {},
                                   [this] { BitBtn1Click(); }},
                                  {&BitBtn4,
                                   QStringLiteral("BitBtn4"),
                                   QStringLiteral("Grabar Imágen"),
                                   QKeySequence(Qt::Key_F12),
                                   {},
                                   [this] { BitBtn4Click(); }},
                                  {&BitBtn7,
                                   QStringLiteral("BitBtn7"),
                                   QStringLiteral("Parámetros"),
                                   {},
                                   {},
                                   [this] { BitBtn7Click(); }},
                                  {&BotonBorrar,
                                   QStringLiteral("BotonBorrar"),
                                   QStringLiteral("Borrar Imagen"),
                                   {},
                                   {},
                                   [this] { BotonBorrarClick(); }},
                                  {&BotonImprimir,
                                   QStringLiteral("BotonImprimir"),
                                   QStringLiteral("Imprimir"),
                                   {},
                                   {},
                                   [this] { BotonImprimirClick(); }},
                                  navegacion(Paso::Anterior, {}),
                                  navegacion(Paso::Siguiente, {}),
                                  {&BitBtn8,
                                   QStringLiteral("BitBtn8"),
                                   QStringLiteral("Borrar Vídeo"),
                                   {},
                                   {},
                                   [this] { BitBtn8Click(); }},
                                  navegacion(Paso::Salir, {})},
                                 false));
    // The arrows have no key of their own.
    BotonAnterior->setFunctionKey({});
    BotonSiguiente->setFunctionKey({});
}

// ---- state ------------------------------------------------------------------------------------

void TForm1::actualizarOrdenes()
{
    // Opening and closing the camera exclude each other. While a recording runs, the camera cannot
    // be closed, a second recording started, a clip played or the parameters changed; the user has
    // to end it first.
    BitBtn2->setEnabled(!m_conectado);
    BitBtn3->setEnabled(m_conectado && !m_grabando);
    BitBtn6->setEnabled(m_conectado && !m_grabando);
    BitBtn5->setEnabled(m_grabando);
    BitBtn1->setEnabled(!m_grabando);
    // A still also needs playback to be over, because the area that would show it is then taken by
    // the clip.
    BitBtn4->setEnabled(m_conectado && !m_grabando && !m_reproduciendo);
    BitBtn7->setEnabled(m_conectado && !m_grabando);
    // These four act on the still shown, so they give way to "Borrar Vídeo" while a clip covers
    // it.
    for (QWidget* orden : {static_cast<QWidget*>(BotonBorrar), static_cast<QWidget*>(BotonImprimir),
                           static_cast<QWidget*>(BotonAnterior), static_cast<QWidget*>(BotonSiguiente)})
        orden->setVisible(!m_reproduciendo);
    BitBtn8->setVisible(m_reproduciendo);
    // One button starts and ends playback; BitBtn1Click makes the same choice from the same flag.
    BitBtn1->setText(m_reproduciendo ? QStringLiteral("Finalizar") : QStringLiteral("Ver Vídeo"));
}

// Ids 1 and 2 show the frame; 0 ("NINGUNO") and -1 (nothing checked) do not. The elapsed time is
// refreshed with each frame during a recording, so it needs no timer of its own.
void TForm1::mostrarFrame(const QImage& frame)
{
    // With no display mode the device keeps running (stills and recordings), unseen.
    if (TipoConexion->checkedId() > 0)
        VideoDirecto->setFrame(frame);
    if (m_grabando && m_tiempoGrabacion.isValid())
        TiempoCaptura->setText(segundos(m_tiempoGrabacion.elapsed() / 1000.0) + QStringLiteral(" segundos"));
}

void TForm1::avisar(const QString& texto)
{
    ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), texto);
}

// The answer comes back through the global DescripcionImagen, not through the dialog's result, so
// the caller goes on with whatever it holds however the dialog was closed. An empty titulo keeps
// the dialog's own caption.
QString TForm1::pedirDescripcion(const QString& titulo)
{
    TNombreImagen dialogo(this);
    if (!titulo.isEmpty())
        dialogo.setWindowTitle(titulo);
    ui::DialogRunner::exec(dialogo);
    return DescripcionImagen;
}

// ---- the device ---------------------------------------------------------------------------------

void TForm1::BitBtn2Click()
{
    if (m_conectado)
        return;
    // Without a device, or with one that cannot be connected, the window stays as it was and
    // says that no video source is connected.
    if (ListaDrivers->currentIndex() < 0 ||
        !m_grabber->setVideoDevice(ListaDrivers->currentData().toString())) {
        avisarFuenteDesconectada(this);
        return;
    }
    // Path and depth are set before the preview starts. The path is the clip folder, the same one
    // terminarGrabacion passes on when the clip is filed.
    m_grabber->setStoragePath(m_carpeta);
    // The colour depth chosen: 8, 16 and 24 bits are asked of the device; the others leave its
    // own format.
    const int resolucion = Resolucion->checkedId();
    // Id 5 asks for 24 bits; with nothing checked the depth passed is 0.
    m_grabber->setColorDepth(resolucion >= 0 ? kBits[resolucion] : 0);
    if (!m_grabber->startPreview()) {
        // The half-started preview is stopped and m_conectado stays false, so the user can try
        // again.
        m_grabber->stopPreview();
        avisarFuenteDesconectada(this);
        return;
    }
    m_conectado = true;
    actualizarOrdenes();
}

// Shared by the close button and the loss of the device, which is why it resets m_grabando too.
// The view is cleared so that the last frame does not stay there like a live picture.
void TForm1::desconectar()
{
    m_grabber->stopPreview();
    m_conectado = false;
    m_grabando = false;
    VideoDirecto->clear();
    actualizarOrdenes();
}

void TForm1::BitBtn3Click()
{
    if (m_conectado && !m_grabando)
        desconectar();
}

void TForm1::TipoConexionClick(int indice)
{
    guardarModoCaptura(*Datos, modosConexion().at(indice));
    // From now on mostrarFrame passes no frames to the view; without the clear, the last one would
    // stay frozen on it.
    if (indice == 0)
        VideoDirecto->clear();
}

void TForm1::ResolucionClick(int indice)
{
    // Only stores the choice. The grabber is given the depth in BitBtn2Click, so with a camera
    // already open it applies from the next opening.
    guardarBitsCaptura(*Datos, kBits[indice]);
}

void TForm1::BitBtn7Click()
{
    // The dialog works on the window's own grabber and borrows the pointer; m_grabber remains the
    // owner.
    TConfiguracionVideo parametros(m_grabber.get(), this);
    ui::DialogRunner::exec(parametros);
}

// ---- recording --------------------------------------------------------------------------------

void TForm1::BitBtn6Click()
{
    if (!m_conectado || m_grabando)
        return;
    // Asked before the recording starts, so the time spent typing is not filmed. The text waits in
    // m_descripcionVideo until terminarGrabacion stores the clip.
    m_descripcionVideo = pedirDescripcion(QStringLiteral("Descripción del Vídeo"));
    if (!m_grabber->startRecording()) {
        avisar(QStringLiteral(
            "No se ha podido iniciar la grabación del vídeo. No se ha guardado ningún vídeo."));
        return;
    }
    // The two flags end at different moments: m_grabando when the recording stops,
    // m_esperandoGrabacion when its file has been reported.
    m_grabando = true;
    m_esperandoGrabacion = true;
    m_tiempoGrabacion.start();
    actualizarOrdenes();
}

void TForm1::BitBtn5Click()
{
    if (!m_grabando)
        return;
    // Cleared before stopRecording, so that terminarGrabacion does not take this for a recording
    // that ended by itself. The clip is not stored here but when recordingStopped arrives.
    m_grabando = false;
    actualizarOrdenes();
    m_grabber->stopRecording();
    TiempoCaptura->clear();
}

void TForm1::terminarGrabacion(const QString& fichero)
{
    // The file is kept as the patient's clip once the recording has ended and written it.
    if (!m_esperandoGrabacion)
        return;
    // Cleared before anything else, so a further signal for the same recording returns above and
    // does not file a second clip.
    m_esperandoGrabacion = false;
    if (m_grabando) {
        // The recording ended by itself (a full disk): the device stays connected.
        m_grabando = false;
        TiempoCaptura->clear();
        actualizarOrdenes();
    }
    const VideoCapturado video =
        guardarVideoGrabado(*Datos, m_paciente, m_descripcionVideo, m_carpeta, fichero);
    // While the window closes, the clip is still stored but neither message is shown, since
    // FormClose is waiting for this to finish.
    if (isClosing())
        return;
    if (!video.guardado) {
        avisar(QStringLiteral("No se ha podido grabar el vídeo. No se ha guardado ningún vídeo."));
        return;
    }
    MensajeInformacion->PonerMensaje(100, video.ruta);
    MensajeInformacion->ShowModal();
}

// ---- stills -----------------------------------------------------------------------------------

void TForm1::BitBtn4Click()
{
    // Repeats the conditions under which actualizarOrdenes enables the button, so a call by
    // another route is held to them as well.
    if (!m_conectado || m_grabando || m_reproduciendo)
        return;
    // The frame is taken before the description is asked for, so the picture stored is the one
    // from the moment of the click, however long the dialog stays open.
    const QImage frame = m_grabber->lastFrame();
    if (frame.isNull()) {
        avisar(QStringLiteral("No se ha podido capturar la imagen. No se ha guardado ninguna imagen."));
        return;
    }
    QApplication::clipboard()->setImage(frame);
    // Goes straight to the view, past mostrarFrame, so the still appears even with the display
    // mode "NINGUNO".
    VideoDirecto->setFrame(frame);
    const QString descripcion = pedirDescripcion({});
    const qint64 fila = guardarImagenCapturada(*Datos, m_paciente, frame, descripcion);
    // The refresh brings the new row into the table's view, and irAFila then moves to it so that
    // ImagenCapturada shows the new still. A row of 0 means nothing was stored, and there is
    // nowhere to go.
    Datos->Imagenes2->Refresh();
    if (fila != 0)
        irAFila(*Datos->Imagenes2, fila);
}

void TForm1::BotonBorrarClick()
{
    db::Table& imagenes = *Datos->Imagenes2;
    if (imagenes.IsEmpty())
        return;
    MensajePregunta->PonerMensaje(26);
    MensajePregunta->ShowModal();
    // The answer is left in a global by the question window; anything but 1 deletes nothing.
    if (RespuestaMensaje != 1)
        return;
    // The row id is read from the table's current position, so the still deleted is the one on
    // show.
    borrarImagenPaciente(*Datos, m_paciente, imagenes.currentRowId());
    imagenes.Refresh();
    // After deleting the last still the table may stand past the end; going to Last shows the one
    // before it.
    if (imagenes.Eof())
        imagenes.Last();
}

void TForm1::BotonImprimirClick()
{
    if (Datos->Imagenes2->IsEmpty())
        return;
    TForm4 pagina(this);
    pagina.previsualizar();
}

// ---- clips --------------------------------------------------------------------------------------

void TForm1::BitBtn1Click()
{
    // During playback the button reads "Finalizar", and this branch is what it does.
    if (m_reproduciendo) {
        finalizarReproduccion();
        return;
    }
    const QString elegido = ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"), m_carpeta,
                                                           QStringLiteral("avi (*.avi)"));
    if (elegido.isEmpty())
        return;
    const QString descripcion = descripcionVideo(*Datos, m_paciente, elegido);
    // The dialog lets the user open clips that are not this patient's. They play under the plain
    // title, while the patient's own add their description: "Vídeo Grabado (...)".
    const bool delPaciente = filaVideoDePaciente(*Datos, m_paciente, elegido) != 0;
    TituloCapturas->setText(delPaciente
                                ? kTituloGrabado + QStringLiteral(" (") + descripcion + QLatin1Char(')')
                                : kTituloGrabado);
    // Kept for BitBtn8Click, which deletes the clip being played without asking for the file
    // again.
    m_video = elegido;
    m_reproduciendo = true;
    AreaCapturas->setCurrentWidget(VideoGrabado);
    // Removes what an earlier clip left in the view before the first new frame comes.
    VideoGrabado->clear();
    actualizarOrdenes();
    if (m_player->open(elegido))
        m_player->play();
    m_reloj->start();
}

// Undoes what BitBtn1Click set up and returns to the stills, on the last one. BitBtn8Click uses it
// too, before deleting.
void TForm1::finalizarReproduccion()
{
    m_player->stop();
    m_reloj->stop();
    TiempoReproduccion->clear();
    m_reproduciendo = false;
    AreaCapturas->setCurrentWidget(ImagenCapturada);
    Datos->Imagenes2->Last();
    TituloCapturas->setText(kTituloCapturas);
    actualizarOrdenes();
}

void TForm1::BitBtn8Click()
{
    if (!m_reproduciendo)
        return;
    MensajePregunta->PonerMensaje(27);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    // Playback ends before the deletion because a file that is still open for playing may refuse
    // to be removed. The path is copied first, so the deletion does not depend on the playback
    // state.
    const QString video = m_video;
    finalizarReproduccion();
    switch (borrarVideoDePaciente(*Datos, m_paciente, video)) {
    case BorradoVideo::Borrado:
        break;
    case BorradoVideo::Ajeno:
        avisar(QStringLiteral("El vídeo seleccionado no es un vídeo de este paciente. No se ha borrado."));
        break;
    case BorradoVideo::NoBorrado:
        avisar(QStringLiteral("No se ha podido borrar el fichero del vídeo. No se ha borrado."));
        break;
    }
}

// ---- closing ------------------------------------------------------------------------------------

void TForm1::FormClose()
{
    // Order of closing: the recording is finished and filed while the tables are still in use by
    // the window, then player and camera stop, and only then does the base class close.
    if (m_grabando) {
        // A recording in progress is ended and kept: wait, for a bounded time, for its file.
        m_grabando = false;
        m_grabber->stopRecording();
        // If the signal already came during stopRecording, the flag is clear and there is nothing
        // to wait for.
        if (m_esperandoGrabacion) {
            QEventLoop espera;
            // The wait gives up after 15000 ms, that is 15 seconds, so a recording that never
            // reports its end cannot keep the window open for good.
            QTimer::singleShot(kEsperaCierreMs, &espera, &QEventLoop::quit);
            // The queued connection lets the loop quit after terminarGrabacion, connected earlier,
            // has handled the signal; the clip is thus stored before closing goes on.
            connect(m_grabber.get(), &media::Grabber::recordingStopped, &espera, &QEventLoop::quit,
                    Qt::QueuedConnection);
            espera.exec();
        }
    }
    if (m_reproduciendo) {
        m_player->stop();
        m_reloj->stop();
    }
    if (m_conectado)
        m_grabber->stopPreview();
    m_conectado = false;
    TVentanaFicha::FormClose();
    // Let go last, once the base class has finished with the Imagenes2 table it was given in the
    // constructor.
    m_imagenes.reset();
}

} // namespace velmora
