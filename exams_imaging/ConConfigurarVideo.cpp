/*
 * Fills a dialog's lists from the capture devices and encoders found, then keeps those widgets in
 * step with one `media::Grabber`. Opening always loads the device lists first and only then lays
 * the values of the ini file over them, because a stored value is accepted only if it is among the
 * items. User choices travel from the widgets' signals to the grabber; values set from code mostly
 * raise no such signal, so the loading methods tell the grabber themselves. On closing,
 * `FormClose` collects the state back from widgets and grabber into a `VideoIni`, where whether a
 * widget is enabled matters as much as its value.
 */
#include "exams_imaging/ConConfigurarVideo.h"

#include "platform/cd/DiscWriter.h"
#include "platform/media/Media.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConfigurarVideo");
// Texts of a yes/no setting in the file. Reading compares with "SI" exactly, so every other text,
// "si" included, counts as off.
const QString kSi = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");

// The selected item's text; empty when none is selected.
QString seleccion(const QComboBox* caja)
{
    return caja->currentIndex() >= 0 ? caja->currentText() : QString();
}

// The selected item's text, "NO" when none is selected or the box is disabled.
QString valorCaja(const QComboBox* caja)
{
    // A box is disabled when the device lacks the feature, so its leftover text must not be
    // stored. On the next opening "NO" normally matches no item, and `seleccionarTexto` then
    // leaves the box as it is.
    return caja->isEnabled() ? textoOpcion(seleccion(caja)) : kNo;
}

// Selects the item whose text is `texto` exactly; a text that matches no item leaves the
// current one. True when it was found.
bool seleccionarTexto(QComboBox* caja, const QString& texto)
{
    const int indice = caja->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (indice < 0)
        return false;
    // `setCurrentIndex` does not emit `activated`, so the grabber hears nothing of this; callers
    // use the returned true to pass the value on.
    caja->setCurrentIndex(indice);
    return true;
}

QComboBox* nuevaLista(const QString& nombre, QWidget* padre)
{
    auto* caja = new QComboBox(padre);
    caja->setObjectName(nombre);
    // The width follows the 18 characters set below and not the longest item, so a long device
    // name cannot stretch the dialog.
    caja->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    caja->setMinimumContentsLength(18);
    return caja;
}

// Builds a titled box of radio buttons whose ids are their positions in `opciones`. Those ids are
// cast to the grabber's enums or used as size index, and are written to the file as numbers, so
// reordering the options changes the meaning of stored settings. `botones` receives the new button
// group, owned by the box.
QGroupBox* grupoOpciones(const QString& titulo, const QString& nombre, const QStringList& opciones,
                         QButtonGroup*& botones, QWidget* padre, int columnas = 1)
{
    auto* grupo = new QGroupBox(titulo, padre);
    grupo->setObjectName(nombre);
    botones = new QButtonGroup(grupo);
    auto* rejilla = new QGridLayout(grupo);
    rejilla->setVerticalSpacing(2);
    // Rounds up so that the last column may be shorter: 5 options in 2 columns give (5 + 2 - 1) /
    // 2 = 3 rows. With no options it is 0, but then the loop that divides by it does not run.
    const int filas = (int(opciones.size()) + columnas - 1) / columnas;
    for (int i = 0; i < opciones.size(); ++i) {
        auto* boton = new QRadioButton(opciones.at(i), grupo);
        boton->setObjectName(nombre + QString::number(i));
        botones->addButton(boton, i);
        // Fills downwards, column by column: with 3 rows, option 3 goes to row 0 of column 1.
        rejilla->addWidget(boton, i % filas, i / filas);
    }
    return grupo;
}

QSlider* nuevaBarra(const QString& nombre, QWidget* padre)
{
    auto* barra = new QSlider(Qt::Horizontal, padre);
    barra->setObjectName(nombre);
    // The default value 0 is still within this range, so a new bar starts at its upper end.
    barra->setRange(-10000, 0);
    barra->setPageStep(1000);
    barra->setSingleStep(100);
    return barra;
}

// Checks the button with this id; an id without a button leaves the earlier choice standing.
// `setChecked` does not emit `idClicked`, so the handlers in `conectar` do not run.
void marcar(QButtonGroup* grupo, int id)
{
    if (QAbstractButton* boton = grupo->button(id))
        boton->setChecked(true);
}

// A stored whole number, or `defecto` when the text is none.
int numero(const QString& texto, int defecto)
{
    bool ok = false;
    // Surrounding blanks are tolerated: " 3 " gives 3, while "2.5" or an empty text fails and
    // gives `defecto`.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : defecto;
}

} // namespace

// The order matters: the media layer is initialised before the grabber is made, and the widgets
// exist before they are connected. The connections are in place before loading, so slider changes
// made while loading already reach the grabber.
TConfigurarVideo::TConfigurarVideo(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TConfigurarVideo"));
    setWindowTitle(QStringLiteral(" Configuración de Captura de Vídeo"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    media::ensureInit();
    VideoGrabber = new media::Grabber(this);
    construir();
    conectar();
    m_cargando = true;
    if (existeVideoIni())
        abrirConFichero();
    else
        abrirSinFichero();
    m_cargando = false;
}

// The widgets are children of the dialog, so Qt deletes them with it and nothing is freed by hand
// here.
TConfigurarVideo::~TConfigurarVideo() = default;

// Creates the widgets and layouts only. The combo boxes stay empty and no radio button is checked
// until one of the opening methods runs, so nothing may read a choice before that.
void TConfigurarVideo::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 6, 8, 6);

    auto* arriba = new QHBoxLayout;
    auto* grupoVideo = new QGroupBox(QStringLiteral("Parámetros Vídeo"), this);
    grupoVideo->setObjectName(QStringLiteral("GrupoVideo"));
    auto* formaVideo = new QFormLayout(grupoVideo);
    FuenteVideo = nuevaLista(QStringLiteral("FuenteVideo"), grupoVideo);
    EntradaVideo = nuevaLista(QStringLiteral("EntradaVideo"), grupoVideo);
    SenalAnalogica = nuevaLista(QStringLiteral("SenalAnalogica"), grupoVideo);
    CompresorVideo = nuevaLista(QStringLiteral("CompresorVideo"), grupoVideo);
    RatioCaptura = new QLineEdit(grupoVideo);
    RatioCaptura->setObjectName(QStringLiteral("RatioCaptura"));
    // Two digits, a point and two digits; `mostrarRatio` limits and pads its number to fit this
    // mask.
    RatioCaptura->setInputMask(QStringLiteral("99.99"));
    RatioCaptura->setMaximumWidth(70);
    formaVideo->addRow(QStringLiteral("Fuente de Captura "), FuenteVideo);
    formaVideo->addRow(QStringLiteral("Entrada de Vídeo"), EntradaVideo);
    formaVideo->addRow(QStringLiteral("Señal Analógica"), SenalAnalogica);
    formaVideo->addRow(QStringLiteral("Tipo de Compresión"), CompresorVideo);
    formaVideo->addRow(QStringLiteral("Ratio Captura"), RatioCaptura);
    arriba->addWidget(grupoVideo, 1);

    auto* grupoAudio = new QGroupBox(QStringLiteral("Parámetros Audio"), this);
    grupoAudio->setObjectName(QStringLiteral("GrupoAudio"));
    auto* formaAudio = new QFormLayout(grupoAudio);
    FuenteAudio = nuevaLista(QStringLiteral("FuenteAudio"), grupoAudio);
    EntradaAudio = nuevaLista(QStringLiteral("EntradaAudio"), grupoAudio);
    FormatoAudio = nuevaLista(QStringLiteral("FormatoAudio"), grupoAudio);
    CompresorAudio = nuevaLista(QStringLiteral("CompresorAudio"), grupoAudio);
    NivelEntrada = nuevaBarra(QStringLiteral("NivelEntrada"), grupoAudio);
    Volumen = nuevaBarra(QStringLiteral("Volumen"), grupoAudio);
    CapturarAudio = new QCheckBox(QStringLiteral("Capturar Audio"), grupoAudio);
    CapturarAudio->setObjectName(QStringLiteral("CapturarAudio"));
    Optimizar = new QCheckBox(QStringLiteral("Optimizar"), grupoAudio);
    Optimizar->setObjectName(QStringLiteral("Optimizar"));
    formaAudio->addRow(QStringLiteral("Fuente de Captura "), FuenteAudio);
    formaAudio->addRow(QStringLiteral("Entrada de Audio"), EntradaAudio);
    formaAudio->addRow(QStringLiteral("Formato"), FormatoAudio);
    formaAudio->addRow(QStringLiteral("Tipo de Compresión"), CompresorAudio);
    formaAudio->addRow(QStringLiteral("Nivel de Entrada"), NivelEntrada);
    formaAudio->addRow(QStringLiteral("Volumen"), Volumen);
    auto* casillas = new QHBoxLayout;
    casillas->addWidget(CapturarAudio);
    casillas->addWidget(Optimizar);
    casillas->addStretch();
    formaAudio->addRow(casillas);
    arriba->addWidget(grupoAudio, 1);
    raiz->addLayout(arriba);

    auto* abajo = new QHBoxLayout;
    // The order must match `media::Grabber::Compression`, since the button's position is cast to
    // it; the next two groups depend on their enums in the same way.
    GrupoModoCompresion =
        grupoOpciones(QStringLiteral("Compresión"), QStringLiteral("GrupoModoCompresion"),
                      {QStringLiteral("NO Comprimir"), QStringLiteral("Comprimir al capturar"),
                       QStringLiteral("Comprimir tras capturar")},
                      ModoCompresion, this);
    GrupoTipoCompresion =
        grupoOpciones(QStringLiteral("Compresión"), QStringLiteral("GrupoTipoCompresion"),
                      {QStringLiteral("Vídeo"), QStringLiteral("Audio"), QStringLiteral("Audio+Vídeo")},
                      TipoCompresion, this);
    GrupoFrames = grupoOpciones(QStringLiteral("Grabación de Secuencias"), QStringLiteral("GrupoFrames"),
                                {QStringLiteral("Ambos modos "), QStringLiteral("modo previsualización "),
                                 QStringLiteral("modo captura "), QStringLiteral("desactivado")},
                                Frames, this);
    auto* columnaCompresion = new QVBoxLayout;
    columnaCompresion->addWidget(GrupoModoCompresion);
    columnaCompresion->addWidget(GrupoTipoCompresion);
    abajo->addLayout(columnaCompresion);
    abajo->addWidget(GrupoFrames, 0, Qt::AlignTop);

    // "Original" takes index 0, so the loop starts at 1 and each button's id equals the index that
    // `tamanioCaptura` takes.
    QStringList tamanios{QStringLiteral("Original")};
    for (int i = 1; i < kTamaniosCaptura; ++i) {
        const QSize s = tamanioCaptura(i);
        tamanios << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    }
    GrupoTamanio = grupoOpciones(QStringLiteral("Tamaño de Captura / Grabadora CD"),
                                 QStringLiteral("GrupoTamanio"), tamanios, Tamanio, this, 2);
    Grabadora = nuevaLista(QStringLiteral("Grabadora"), GrupoTamanio);
    // The cast holds because `grupoOpciones` gives its box a `QGridLayout`; another layout there
    // would break it.
    auto* rejillaTamanio = static_cast<QGridLayout*>(GrupoTamanio->layout());
    // `rowCount()` is the first row below the buttons, and the list spans both of their columns.
    rejillaTamanio->addWidget(Grabadora, rejillaTamanio->rowCount(), 0, 1, 2);
    abajo->addWidget(GrupoTamanio, 1, Qt::AlignTop);
    raiz->addLayout(abajo);
    raiz->addStretch();

    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    BotonSalir->setMinimumWidth(90);
    // There is no way to leave without saving: the button just closes, and the saving is done in
    // `FormClose`.
    connect(BotonSalir, &QAbstractButton::clicked, this, &QDialog::close);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);
}

// `activated`, `idClicked` and `clicked` come only from the user, so loading values does not
// trigger these handlers. The sliders' `valueChanged` is the exception: it also fires when code
// moves them.
void TConfigurarVideo::conectar()
{
    using Combo = void (QComboBox::*)(int);
    // The explicit type selects the overload that takes an index, in Qt versions where `activated`
    // also exists with a text.
    const Combo activada = &QComboBox::activated;
    // A device goes through `elegirVideo` or `elegirAudio` and not straight to the grabber,
    // because the lists that depend on it must be reloaded as well.
    connect(FuenteVideo, activada, this, [this](int) { elegirVideo(seleccion(FuenteVideo)); });
    connect(FuenteAudio, activada, this, [this](int) { elegirAudio(seleccion(FuenteAudio)); });
    connect(EntradaVideo, activada, this,
            [this](int) { VideoGrabber->setVideoInput(seleccion(EntradaVideo)); });
    connect(SenalAnalogica, activada, this,
            [this](int) { VideoGrabber->setVideoNorm(seleccion(SenalAnalogica)); });
    connect(EntradaAudio, activada, this,
            [this](int) { VideoGrabber->setAudioInput(seleccion(EntradaAudio)); });
    connect(FormatoAudio, activada, this,
            [this](int) { VideoGrabber->setAudioFormat(seleccion(FormatoAudio)); });
    connect(CompresorAudio, activada, this,
            [this](int) { VideoGrabber->setAudioEncoder(seleccion(CompresorAudio)); });
    connect(CompresorVideo, activada, this,
            [this](int) { VideoGrabber->setVideoEncoder(seleccion(CompresorVideo)); });
    connect(NivelEntrada, &QSlider::valueChanged, this, [this](int v) { VideoGrabber->setAudioLevel(v); });
    connect(Volumen, &QSlider::valueChanged, this, [this](int v) { VideoGrabber->setVolume(v); });
    connect(Tamanio, &QButtonGroup::idClicked, this,
            [this](int id) { VideoGrabber->setCaptureSize(tamanioCaptura(id)); });
    connect(ModoCompresion, &QButtonGroup::idClicked, this, [this](int id) {
        VideoGrabber->setCompression(media::Grabber::Compression(id));
        ActivarControles();
    });
    connect(TipoCompresion, &QButtonGroup::idClicked, this,
            [this](int id) { VideoGrabber->setCompressedStreams(media::Grabber::CompressedStreams(id)); });
    connect(Frames, &QButtonGroup::idClicked, this, [this](int id) {
        VideoGrabber->setStillSource(media::Grabber::StillSource(id));
        ActivarControles();
    });
    // `ActivarControles` reads this check box, so switching audio off here also forces the
    // compression type to video, and switching it on makes the type group available again.
    connect(CapturarAudio, &QCheckBox::clicked, this, [this](bool on) {
        VideoGrabber->setAudioCapture(on);
        ActivarControles();
    });
    connect(Optimizar, &QCheckBox::clicked, this, [this](bool on) {
        VideoGrabber->setAudioRendering(on);
        ActivarControles();
    });
}

// The grabber gets the id that is really checked and not the argument, so screen and grabber agree
// even if an argument has no button. Callers that change one mode pass the current `checkedId()`
// for the other two.
void TConfigurarVideo::marcarModos(int compresion, int tipo, int frames)
{
    marcar(ModoCompresion, compresion);
    VideoGrabber->setCompression(media::Grabber::Compression(ModoCompresion->checkedId()));
    marcar(TipoCompresion, tipo);
    VideoGrabber->setCompressedStreams(media::Grabber::CompressedStreams(TipoCompresion->checkedId()));
    marcar(Frames, frames);
    VideoGrabber->setStillSource(media::Grabber::StillSource(Frames->checkedId()));
}

void TConfigurarVideo::CargarLista(QComboBox* caja, const QStringList& lista, int indice)
{
    // Clearing and refilling change the current index several times; blocking keeps those passing
    // states from any listener.
    const QSignalBlocker bloqueo(caja);
    caja->clear();
    caja->addItems(lista);
    // The index is brought into range: 5 in a list of 3 items selects item 2. An empty list needs
    // its own branch, as `std::clamp` must not be given an upper limit of -1 below its lower limit
    // of 0.
    if (caja->count() > 0)
        caja->setCurrentIndex(std::clamp(indice, 0, caja->count() - 1));
    else
        caja->setCurrentIndex(-1);
}

// Run it again after any change of device or of `CapturarAudio`. The result also affects saving,
// because `FormClose` stores "NO" for a disabled list.
void TConfigurarVideo::ActivarControles()
{
    const media::DeviceCaps caps = media::videoCaps(VideoGrabber->videoDevice());
    RatioCaptura->setEnabled(!caps.fixedRate);
    SenalAnalogica->setEnabled(caps.hasNorms);
    EntradaVideo->setEnabled(caps.hasInputs);
    GrupoModoCompresion->setEnabled(true);
    // Enabled first and disabled again below if audio is off; otherwise the group would stay
    // disabled once audio came back.
    GrupoTipoCompresion->setEnabled(true);
    if (!CapturarAudio->isChecked()) {
        marcar(TipoCompresion, 0);
        VideoGrabber->setCompressedStreams(media::Grabber::CompressedStreams::Video);
        GrupoTipoCompresion->setEnabled(false);
    }
}

// Common start of both opening methods. Choosing the devices also fills the lists of inputs,
// standards and audio formats; with no device the selection is empty, and `elegirVideo` and
// `elegirAudio` do nothing.
void TConfigurarVideo::cargarListasPrincipales()
{
    CargarLista(FuenteVideo, media::videoDevices(), 0);
    CargarLista(FuenteAudio, media::audioDevices(), 0);
    CargarLista(CompresorAudio, media::audioEncoders(), 0);
    CargarLista(CompresorVideo, media::videoEncoders(), 0);
    // The first device of each list is the grabber's own until another is chosen.
    elegirVideo(seleccion(FuenteVideo));
    elegirAudio(seleccion(FuenteAudio));
    // `CargarLista` selects silently, so the grabber is told of the first encoders explicitly.
    VideoGrabber->setAudioEncoder(seleccion(CompresorAudio));
    VideoGrabber->setVideoEncoder(seleccion(CompresorVideo));
    CapturarAudio->setChecked(VideoGrabber->audioCapture());
    Optimizar->setChecked(VideoGrabber->audioRendering());
    // The modes come from the grabber and must be marked before `ActivarControles`, which may then
    // replace the type by video.
    marcarModos(int(VideoGrabber->compression()), int(VideoGrabber->compressedStreams()),
                int(VideoGrabber->stillSource()));
    ActivarControles();
}

// Shows each drive's description but keeps its address as item data; the address is what
// `FormClose` stores.
void TConfigurarVideo::cargarGrabadoras()
{
    const QSignalBlocker bloqueo(Grabadora);
    Grabadora->clear();
    for (const cd::Drive& unidad : cd::drives())
        Grabadora->addItem(unidad.description, unidad.address);
    if (Grabadora->count() > 0)
        Grabadora->setCurrentIndex(0);
}

// First use: shows what the devices offer and creates the file at once from the selected devices
// and encoders. If it cannot be created the user is told and the dialog still opens.
void TConfigurarVideo::abrirSinFichero()
{
    // The frame rate of the settings' default until a device gives its own.
    mostrarRatio(VideoIni{}.ratio.toDouble());
    cargarListasPrincipales();
    cargarGrabadoras();
    QString error;
    if (!crearVideoIni(seleccion(FuenteVideo), seleccion(CompresorVideo), seleccion(FuenteAudio),
                       seleccion(CompresorAudio), &error))
        avisarError(error);
}

// Loads the lists, reads the file with the present state as fallback, and applies each stored
// value. Devices come first, then what depends on them.
void TConfigurarVideo::abrirConFichero()
{
    cargarListasPrincipales();

    // Where the file has no value, what the grabber has now.
    VideoIni actual;
    actual.fuente = textoOpcion(seleccion(FuenteVideo));
    actual.entrada = textoOpcion(seleccion(EntradaVideo));
    actual.sAnalogica = textoOpcion(seleccion(SenalAnalogica));
    actual.compresor = textoOpcion(seleccion(CompresorVideo));
    actual.compresion = QString::number(ModoCompresion->checkedId());
    // `checkedId()` is -1 when nothing is checked; 0 is used instead.
    actual.frames = QString::number(std::max(0, Frames->checkedId()));
    actual.audioFuente = textoOpcion(seleccion(FuenteAudio));
    actual.audioEntrada = textoOpcion(seleccion(EntradaAudio));
    actual.audioFormato = textoOpcion(seleccion(FormatoAudio));
    actual.audioCompresor = textoOpcion(seleccion(CompresorAudio));
    actual.nivelEntrada = QString::number(VideoGrabber->audioLevel());
    actual.volumen = QString::number(VideoGrabber->volume());
    actual.tipo = QString::number(TipoCompresion->checkedId());
    const VideoIni ini = leerVideoIni(actual);

    marcarModos(ModoCompresion->checkedId(), TipoCompresion->checkedId(), indiceOpcion(ini.frames, 4, 0));
    mostrarRatio(ini.ratio.toDouble());

    // Must precede the standard and the input further down, because `elegirVideo` refills those
    // two lists and would undo their selection. A stored device that is no longer in the list is
    // skipped and the present one stays.
    if (seleccionarTexto(FuenteVideo, ini.fuente))
        elegirVideo(ini.fuente);
    // Likewise before the audio format and input, whose lists are refilled for the new device.
    if (seleccionarTexto(FuenteAudio, ini.audioFuente))
        elegirAudio(ini.audioFuente);
    if (GrupoModoCompresion->isEnabled() && !ini.compresion.isEmpty())
        marcarModos(indiceOpcion(ini.compresion, 3, ModoCompresion->checkedId()), TipoCompresion->checkedId(),
                    Frames->checkedId());
    if (GrupoFrames->isEnabled() && !ini.frames.isEmpty())
        marcarModos(ModoCompresion->checkedId(), TipoCompresion->checkedId(),
                    indiceOpcion(ini.frames, 4, Frames->checkedId()));
    ActivarControles();
    if (seleccionarTexto(CompresorAudio, ini.audioCompresor))
        VideoGrabber->setAudioEncoder(ini.audioCompresor);
    if (seleccionarTexto(FormatoAudio, ini.audioFormato))
        VideoGrabber->setAudioFormat(ini.audioFormato);
    if (seleccionarTexto(EntradaAudio, ini.audioEntrada))
        VideoGrabber->setAudioInput(ini.audioEntrada);
    if (seleccionarTexto(SenalAnalogica, ini.sAnalogica))
        VideoGrabber->setVideoNorm(ini.sAnalogica);
    if (seleccionarTexto(EntradaVideo, ini.entrada))
        VideoGrabber->setVideoInput(ini.entrada);
    // The stored video compressor is selected too: it is what the clips are recorded with, and
    // leaving the first of the list would store that one on closing.
    if (seleccionarTexto(CompresorVideo, ini.compresor))
        VideoGrabber->setVideoEncoder(ini.compresor);

    // A text that is no whole number gives 0, the "Original" size.
    const int tamanio = numero(ini.tamanio, 0);
    marcar(Tamanio, std::clamp(tamanio, 0, kTamaniosCaptura - 1));
    VideoGrabber->setCaptureSize(tamanioCaptura(tamanio));
    CapturarAudio->setChecked(ini.capturarAudio == kSi);
    // `setChecked` does not emit `clicked`, so the grabber is told directly; the same goes for
    // `Optimizar`.
    VideoGrabber->setAudioCapture(CapturarAudio->isChecked());
    Optimizar->setChecked(ini.optimizar == kSi);
    VideoGrabber->setAudioRendering(Optimizar->isChecked());
    // Limited to the slider's range: "-12000" becomes -10000 and "5" becomes 0.
    NivelEntrada->setValue(std::clamp(numero(ini.nivelEntrada, 0), -10000, 0));
    Volumen->setValue(std::clamp(numero(ini.volumen, 0), -10000, 0));
    // Not redundant with the `valueChanged` handlers: a slider already at the stored value emits
    // nothing, and the grabber would keep its own level.
    VideoGrabber->setAudioLevel(NivelEntrada->value());
    VideoGrabber->setVolume(Volumen->value());
    // Has to follow the loading of `CapturarAudio`, which decides whether the type group is
    // enabled. The stored type is applied just below only with audio on; with audio off, a stored
    // 2 is passed over and video stays marked.
    ActivarControles();
    if (GrupoTipoCompresion->isEnabled() && !ini.tipo.isEmpty())
        marcarModos(ModoCompresion->checkedId(), indiceOpcion(ini.tipo, 3, TipoCompresion->checkedId()),
                    Frames->checkedId());

    cargarGrabadoras();
}

// An empty name means nothing is selected. Choosing the device already in use returns early, which
// keeps its preview running and its dependent lists untouched; if the grabber refuses the device,
// they stay too.
void TConfigurarVideo::elegirVideo(const QString& nombre)
{
    if (nombre.isEmpty() || nombre == VideoGrabber->videoDevice())
        return;
    if (!VideoGrabber->setVideoDevice(nombre))
        return;
    // The settings window previews the device it configures, unseen.
    VideoGrabber->startPreview();
    cambioDispositivoVideo();
}

void TConfigurarVideo::elegirAudio(const QString& nombre)
{
    if (nombre.isEmpty() || nombre == VideoGrabber->audioDevice())
        return;
    if (!VideoGrabber->setAudioDevice(nombre))
        return;
    cambioDispositivoAudio();
}

// Brings the screen up to date after the grabber took a new device: its name, frame rate, enabled
// controls, standards and inputs.
void TConfigurarVideo::cambioDispositivoVideo()
{
    const QString dispositivo = VideoGrabber->videoDevice();
    seleccionarTexto(FuenteVideo, dispositivo);
    const media::DeviceCaps caps = media::videoCaps(dispositivo);
    mostrarRatio(caps.frameRate);
    ActivarControles();
    // `indexOf` gives -1 for a standard the device does not list, and `std::max` turns that into
    // the first item; an empty list ends with nothing selected.
    CargarLista(SenalAnalogica, caps.norms, std::max(0, int(caps.norms.indexOf(VideoGrabber->videoNorm()))));
    CargarLista(EntradaVideo, caps.inputs, std::max(0, int(caps.inputs.indexOf(VideoGrabber->videoInput()))));
}

void TConfigurarVideo::cambioDispositivoAudio()
{
    const QString dispositivo = VideoGrabber->audioDevice();
    const QStringList formatos = media::audioFormats(dispositivo);
    const QStringList entradas = media::audioInputs(dispositivo);
    CargarLista(FormatoAudio, formatos, std::max(0, int(formatos.indexOf(VideoGrabber->audioFormat()))));
    CargarLista(EntradaAudio, entradas, std::max(0, int(entradas.indexOf(VideoGrabber->audioInput()))));
    // The lists may have fallen back to their first item, so what is shown is handed to the
    // grabber to keep both equal.
    VideoGrabber->setAudioFormat(seleccion(FormatoAudio));
    VideoGrabber->setAudioInput(seleccion(EntradaAudio));
    // Moving the sliders sends the same level back to the grabber through `valueChanged`.
    NivelEntrada->setValue(VideoGrabber->audioLevel());
    Volumen->setValue(VideoGrabber->volume());
}

void TConfigurarVideo::mostrarRatio(double fps)
{
    const double acotado = std::clamp(fps, 0.0, 99.99);
    // Always five characters with leading zeros, as the mask expects: 7.5 is shown as "07.50", 25
    // as "25.00", and 120 is first cut to 99.99.
    RatioCaptura->setText(QStringLiteral("%1").arg(acotado, 5, 'f', 2, QLatin1Char('0')));
}

double TConfigurarVideo::ratio() const
{
    QString texto = RatioCaptura->text();
    texto.replace(QLatin1Char(' '), QLatin1Char('0'));
    return texto.toDouble();
}

void TConfigurarVideo::avisarError(const QString& error)
{
    ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle().trimmed(), error);
}

// Disabled lists and check boxes are stored as "NO" and unchecked groups as 0. Levels are taken
// from the grabber and not from the sliders.
void TConfigurarVideo::FormClose()
{
    VideoIni v;
    v.audioCompresor = valorCaja(CompresorAudio);
    v.audioFormato = valorCaja(FormatoAudio);
    v.audioEntrada = valorCaja(EntradaAudio);
    v.audioFuente = valorCaja(FuenteAudio);
    v.tamanio = QString::number(std::max(0, Tamanio->checkedId()));
    v.compresor = valorCaja(CompresorVideo);
    v.sAnalogica = valorCaja(SenalAnalogica);
    v.entrada = valorCaja(EntradaVideo);
    v.fuente = valorCaja(FuenteVideo);
    v.tipo = QString::number(std::max(0, TipoCompresion->checkedId()));
    v.ratio = textoRatio(ratio());
    v.nivelEntrada = QString::number(VideoGrabber->audioLevel());
    v.volumen = QString::number(VideoGrabber->volume());
    v.compresion = QString::number(std::max(0, ModoCompresion->checkedId()));
    v.frames = QString::number(std::max(0, Frames->checkedId()));
    v.capturarAudio = CapturarAudio->isChecked() && CapturarAudio->isEnabled() ? kSi : kNo;
    v.optimizar = Optimizar->isChecked() && Optimizar->isEnabled() ? kSi : kNo;
    // Stores the drive's address, not the description shown; empty when no drive was found.
    v.grabadora = Grabadora->currentIndex() >= 0 ? Grabadora->currentData().toString() : QString();
    // Tells the writer which compression groups are enabled; the type group is not while audio
    // capture is off, when its value was forced to video.
    VideoIniEscritura escritura;
    escritura.tipo = GrupoTipoCompresion->isEnabled();
    escritura.compresion = GrupoModoCompresion->isEnabled();
    // Stopped before writing, so that a warning about the file does not hold the dialog open with
    // the preview still running.
    VideoGrabber->stopPreview();
    QString error;
    // Closing always saves; a file that cannot be written is said, the window closes anyway.
    if (!escribirVideoIni(v, escritura, &error))
        avisarError(error);
}

} // namespace velmora
