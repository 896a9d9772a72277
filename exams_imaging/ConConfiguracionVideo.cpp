/*
 * Edits the video capture settings in two ways that run side by side. The frame rate is bound by a
 * data-aware edit to the first `ConfiguracionVideo` row and is posted only when the window closes.
 * Input, analog standard, encoder and frame size belong to the grabber instead: each button
 * gathers what is on offer as OpcionCaptura lists and hands them, with a callback, to ofrecer.
 * That helper drops the empty lists, runs a TOpcionesCaptura and calls back on acceptance, so
 * device settings change one dialog at a time, before the window is closed.
 */
#include "exams_imaging/ConConfiguracionVideo.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/media/Media.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

// ---- choices ------------------------------------------------------------------------------------

TOpcionesCaptura::TOpcionesCaptura(const QString& titulo, const std::vector<OpcionCaptura>& opciones,
                                   QWidget* parent)
    : ui::FormBase(QStringLiteral("OpcionesCaptura"), parent)
{
    setObjectName(QStringLiteral("TOpcionesCaptura"));
    setWindowTitle(titulo);
    auto* capa = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    for (const OpcionCaptura& opcion : opciones) {
        auto* lista = new QComboBox(this);
        // The size is read before the append, so the first combo is named Lista0 and the number in
        // the name equals the index that elegido takes.
        lista->setObjectName(QStringLiteral("Lista%1").arg(listas.size()));
        lista->addItems(opcion.elementos);
        const qsizetype actual = opcion.elementos.indexOf(opcion.actual);
        // A current value that is not among the offered items selects the first one, so accepting
        // without touching the list applies that first item.
        lista->setCurrentIndex(actual >= 0 ? int(actual) : 0);
        campos->addRow(opcion.rotulo, lista);
        listas << lista;
    }
    capa->addLayout(campos);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setDefault(true);
    connect(BotonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    connect(BotonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);
    capa->addLayout(botones);
}

// The index counts the combos shown, in the order of the options passed to the constructor, and
// must not be negative. Past the last combo the result is an empty string.
QString TOpcionesCaptura::elegido(int indice) const
{
    return indice < listas.size() ? listas.at(indice)->currentText() : QString();
}

QSize tamanoDeFormato(const QString& formato)
{
    // The first digits-x-digits pair counts, wherever it stands. In "YUY2 640x480" the 2 is
    // followed by a space, so the match moves on and captures 640 and 480.
    static const QRegularExpression tamano(QStringLiteral("(\\d+)x(\\d+)"));
    const QRegularExpressionMatch hallado = tamano.match(formato);
    // A default QSize is -1 x -1, which isValid() rejects; BotonFormatoClick relies on this to
    // leave the capture size alone.
    if (!hallado.hasMatch())
        return {};
    return QSize(hallado.captured(1).toInt(), hallado.captured(2).toInt());
}

// ---- the window ---------------------------------------------------------------------------------

TConfiguracionVideo::TConfiguracionVideo(media::Grabber* grabber, QWidget* parent)
    : ui::FormBase(QStringLiteral("ConfiguracionVideo"), parent,
                   Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_grabber(grabber)
{
    setObjectName(QStringLiteral("TConfiguracionVideo"));
    setWindowTitle(QStringLiteral(" Parámetros de Vídeo"));
    claimTable(*Datos->ConfiguracionVideo);
    // The edit created below works on the table's current record, so the cursor is placed on the
    // first row beforehand.
    Datos->ConfiguracionVideo->First();

    auto* capa = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Frames x Segundo"), this);
    EditFrames = new ui::DBEdit(Datos->ConfiguracionVideoSource, QStringLiteral("FRAMES"), this);
    EditFrames->setObjectName(QStringLiteral("EditFrames"));
    rotulo->setBuddy(EditFrames);
    fila->addWidget(rotulo);
    fila->addWidget(EditFrames);
    capa->addLayout(fila);

    const auto boton = [&](const QString& texto, const QString& nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in EditFrames
        // would then press one of them.
        b->setAutoDefault(false);
        capa->addWidget(b);
        return b;
    };
    BotonOrigen = boton(QStringLiteral("Origen / Brillo ..."), QStringLiteral("BotonOrigen"));
    BotonCompresion = boton(QStringLiteral("Compresión"), QStringLiteral("BotonCompresion"));
    BotonFormato = boton(QStringLiteral("Formato"), QStringLiteral("BotonFormato"));
    BotonSalir = boton(QStringLiteral("Salir"), QStringLiteral("BotonSalir"));
    connect(BotonOrigen, &QPushButton::clicked, this, [this] { ui::guard([&] { BotonOrigenClick(); }); });
    connect(BotonCompresion, &QPushButton::clicked, this,
            [this] { ui::guard([&] { BotonCompresionClick(); }); });
    connect(BotonFormato, &QPushButton::clicked, this, [this] { ui::guard([&] { BotonFormatoClick(); }); });
    connect(BotonSalir, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

// Shows the choices; on "Aceptar" hands them to `aplicar`. A short beep follows a shown dialog.
bool ofrecer(QWidget* padre, const QString& titulo, const std::vector<OpcionCaptura>& opciones,
             const std::function<void(const TOpcionesCaptura&)>& aplicar)
{
    // Dropping empty lists closes up the indexes: a list behind a dropped one moves forward, and
    // callbacks must count the same way.
    std::vector<OpcionCaptura> conElementos;
    for (const OpcionCaptura& opcion : opciones)
        if (!opcion.elementos.isEmpty())
            conElementos.push_back(opcion);
    if (conElementos.empty())
        return false;
    TOpcionesCaptura dialogo(titulo, conElementos, padre);
    if (ui::DialogRunner::exec(dialogo) == QDialog::Accepted)
        aplicar(dialogo);
    // Reached after "Cancelar" too, so a true result means that the dialog was shown, not that
    // anything was changed.
    QApplication::beep();
    return true;
}

} // namespace

bool TConfiguracionVideo::BotonOrigenClick()
{
    if (!m_grabber)
        return false;
    const media::DeviceCaps caps = media::videoCaps(m_grabber->videoDevice());
    std::vector<OpcionCaptura> opciones;
    if (caps.hasInputs)
        opciones.push_back({QStringLiteral("Entrada de Vídeo"), caps.inputs, m_grabber->videoInput()});
    if (caps.hasNorms)
        opciones.push_back({QStringLiteral("Señal Analógica"), caps.norms, m_grabber->videoNorm()});
    return ofrecer(this, QStringLiteral("Origen"), opciones, [&](const TOpcionesCaptura& d) {
        // Repeats the filter of ofrecer, so that i advances only past lists that were shown. With
        // inputs and norms both on offer they are read at 0 and 1; with norms alone, the norm is
        // read at 0.
        int i = 0;
        if (caps.hasInputs && !caps.inputs.isEmpty())
            m_grabber->setVideoInput(d.elegido(i++));
        if (caps.hasNorms && !caps.norms.isEmpty())
            m_grabber->setVideoNorm(d.elegido(i++));
    });
}

bool TConfiguracionVideo::BotonCompresionClick()
{
    if (!m_grabber)
        return false;
    // With a single list, index 0 is certain to exist in the callback: had there been no encoders,
    // ofrecer would have returned before showing anything.
    return ofrecer(
        this, QStringLiteral("Compresión"),
        {{QStringLiteral("Tipo de Compresión"), media::videoEncoders(), m_grabber->videoEncoder()}},
        [&](const TOpcionesCaptura& d) { m_grabber->setVideoEncoder(d.elegido(0)); });
}

bool TConfiguracionVideo::BotonFormatoClick()
{
    if (!m_grabber)
        return false;
    const media::DeviceCaps caps = media::videoCaps(m_grabber->videoDevice());
    // The current format is recognised by size alone. If "YUY2 640x480" and "MJPG 640x480" are
    // both listed, the later one is selected; if no size matches, the text stays empty and the
    // dialog starts on the first format.
    QString actual;
    for (const QString& formato : caps.formats)
        if (tamanoDeFormato(formato) == m_grabber->captureSize())
            actual = formato;
    return ofrecer(this, QStringLiteral("Formato"), {{QStringLiteral("Formato"), caps.formats, actual}},
                   [&](const TOpcionesCaptura& d) {
                       // Only the size goes to the grabber; the rest of the chosen text is not
                       // used.
                       const QSize tamano = tamanoDeFormato(d.elegido(0));
                       if (tamano.isValid())
                           m_grabber->setCaptureSize(tamano);
                   });
}

void TConfiguracionVideo::FormClose()
{
    // A state other than Browse means that the row has a change under way, which Post writes. In
    // Browse there is nothing to post.
    db::Table& tabla = *Datos->ConfiguracionVideo;
    if (tabla.State() != db::DataSetState::Browse)
        tabla.Post();
}

} // namespace velmora
