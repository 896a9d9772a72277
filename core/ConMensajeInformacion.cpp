/*
 * Draws the rounded, shadowed message windows and runs the information dialog built on them. The
 * base window cuts the shape, paints face and shadow and supplies the title panel and buttons; the
 * information dialog adds a text box and switches between two heights. A caller sets the message
 * with PonerMensaje and then calls ShowModal, which hands the stored number and title to the
 * dialog runner. The last answer and the state of the details are kept in globals, outside the
 * dialog object.
 */
#include "core/ConMensajeInformacion.h"

#include "core/Mensajes.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

quint8 RespuestaMensaje = 0;
quint8 DetallesOcultos = 1;
TMensajeInformacion* MensajeInformacion = nullptr;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kShadow(64, 64, 64);

// Read on each call, so paintEvent picks up the application's current palette.
QColor tooltipColour()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QPainterPath roundedRect(const QRect& rect)
{
    QPainterPath path;
    // kCornerSize is the full width of a corner's ellipse while addRoundedRect takes radii, so 50
    // becomes 25.
    const qreal radius = RoundedMessageWindow::kCornerSize / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

EllipseButton::EllipseButton(const QString& caption, const QColor& fill, const QColor& textColour,
                             QWidget* parent)
    : QAbstractButton(parent), m_fill(fill), m_textColour(textColour)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void EllipseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? m_fill.darker(130) : m_fill);
    // The inset of half a pixel keeps the smoothed edge inside the widget, where it would
    // otherwise be clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(m_textColour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Limits clicks to the visible ellipse. On a 100 by 30 button the point (2, 2) lies in the
// bounding rectangle but outside the ellipse, so pressing there does nothing.
bool EllipseButton::hitButton(const QPoint& pos) const
{
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(rect()));
    return ellipse.contains(QPointF(pos));
}

RoundedMessageWindow::RoundedMessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // What Qt fills in before painting is the face's own colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, tooltipColour());
    setPalette(colours);
}

QRect RoundedMessageWindow::faceRect() const
{
    // A window of 398 by 140 gives a face of 393 by 135; the 5 pixels left at the right and bottom
    // belong to the shadow.
    return rect().adjusted(0, 0, -kShadowOffset, -kShadowOffset);
}

void RoundedMessageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadow);
    // The shadow goes first so that the face painted afterwards covers all but its right and
    // bottom edge.
    painter.drawPath(roundedRect(faceRect().translated(kShadowOffset, kShadowOffset)));
    painter.setBrush(tooltipColour());
    painter.drawPath(roundedRect(faceRect()));
}

void RoundedMessageWindow::setShapeSize(const QSize& size)
{
    // The size has to be set before the mask is built, because faceRect derives from the window's
    // current rectangle.
    setFixedSize(size);
    const QRegion face(roundedRect(faceRect()).toFillPolygon().toPolygon(), Qt::WindingFill);
    // Joining the face with its shifted copy keeps the shadow inside the mask; with the face alone
    // the shadow would be cut away.
    setMask(face.united(face.translated(kShadowOffset, kShadowOffset)));
}

QLabel* RoundedMessageWindow::addTitlePanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelMensaje"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A plain frame does not fill its background, so without this the highlight colour would not
    // appear.
    panel->setAutoFillBackground(true);
    QPalette panelColours = panel->palette();
    panelColours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Highlight));
    // The label created below inherits this palette from the panel, which is what makes its text
    // white.
    panelColours.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(panelColours);
    panel->setGeometry(14, 12, 365, 44);

    auto* label = new QLabel(panel);
    label->setObjectName(QStringLiteral("EtiquetaMensajeInformacion"));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    label->setFont(titleFont);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(label);
    return label;
}

EllipseButton* RoundedMessageWindow::addButton(const QString& name, const QString& caption, ButtonPlace place)
{
    auto* button = new EllipseButton(caption, kNavy, Qt::white, this);
    button->setObjectName(name);
    // Both places leave the same margin on the 393 pixel face: the left button starts at 40 and
    // the right one ends at 353. The top at 74 clears the title panel, which ends at 56.
    button->setGeometry(place == ButtonPlace::Left ? 40 : 253, 74, 100, 30);
    return button;
}

void RoundedMessageWindow::showEvent(QShowEvent* event)
{
    // The base class runs first because QDialog may place the window itself; the move below then
    // has the last word. Since centring happens only on showing, opening the details later makes
    // the window grow downwards from the same top edge.
    QDialog::showEvent(event);
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
}

TMensajeInformacion::TMensajeInformacion(QWidget* parent) : RoundedMessageWindow(parent)
{
    setObjectName(QStringLiteral("TMensajeInformacion"));

    EtiquetaMensajeInformacion = addTitlePanel();
    LMDShapeLabelButton1 =
        addButton(QStringLiteral("LMDShapeLabelButton1"), QStringLiteral("Aceptar"), ButtonPlace::Left);
    connect(LMDShapeLabelButton1, &QAbstractButton::clicked, this, [this] { LMDShapeLabelButton1Click(); });
    BotonDetalles =
        addButton(QStringLiteral("BotonDetalles"), QStringLiteral("Detalles"), ButtonPlace::Right);
    connect(BotonDetalles, &QAbstractButton::clicked, this, [this] { BotonDetallesClick(); });

    // Lies below the window's lower edge while the details are hidden.
    MemoDetalles = new QPlainTextEdit(this);
    MemoDetalles->setObjectName(QStringLiteral("MemoDetalles"));
    MemoDetalles->setReadOnly(true);
    MemoDetalles->setFrameShape(QFrame::NoFrame);
    MemoDetalles->setFocusPolicy(Qt::NoFocus);
    MemoDetalles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoColours = MemoDetalles->palette();
    memoColours.setColor(QPalette::Base, tooltipColour());
    memoColours.setColor(QPalette::Text, Qt::black);
    MemoDetalles->setPalette(memoColours);
    QFont detailFont(QStringLiteral("Times New Roman"));
    detailFont.setPixelSize(13);
    detailFont.setBold(true);
    MemoDetalles->setFont(detailFont);
    // The top equals the hidden height, 140, so changing the window's height is enough to hide or
    // reveal the box. When revealed it ends at 252, inside the face, which then reaches 259.
    MemoDetalles->setGeometry(14, kHeightDetailsHidden, 365, 112);

    // Gives the window its first shape and brings the global flag into line with it.
    OcultarDetalles();
}

void TMensajeInformacion::PonerMensaje(int numero, const QString& texto)
{
    // Stored before the lookup, so ShowModal passes on the requested number even when no message
    // is found for it.
    m_numeroMensaje = numero;
    MemoDetalles->clear();
    const std::optional<InformationMessage> message = informationMessage(numero, texto);
    if (!message)
        return;
    EtiquetaMensajeInformacion->setText(message->title);
    MemoDetalles->setPlainText(message->lines.join(QLatin1Char('\n')));
}

void TMensajeInformacion::OcultarDetalles()
{
    setShapeSize({kWidth, kHeightDetailsHidden});
    DetallesOcultos = 1;
}

void TMensajeInformacion::MostrarDetalles()
{
    setShapeSize({kWidth, kHeightDetailsShown});
    DetallesOcultos = 0;
}

int TMensajeInformacion::ShowModal()
{
    // RespuestaMensaje is not derived from the result here; only the two button handlers write it.
    return ui::DialogRunner::exec(*this, m_numeroMensaje, EtiquetaMensajeInformacion->text());
}

void TMensajeInformacion::LMDShapeLabelButton1Click()
{
    RespuestaMensaje = 1;
    accept();
}

void TMensajeInformacion::BotonDetallesClick()
{
    // Switches on the global flag, which both methods update together with the height. The dialog
    // stays open, and the answer remains 0 until "Aceptar" writes 1.
    if (DetallesOcultos == 1)
        MostrarDetalles();
    else
        OcultarDetalles();
    MemoDetalles->update();
    RespuestaMensaje = 0;
}

void TMensajeInformacion::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Uses click() so that key and mouse share one path. The key is not passed on, because
        // QDialog's own handling of Enter looks for a default QPushButton, which an EllipseButton
        // is not.
        LMDShapeLabelButton1->click();
        return;
    case Qt::Key_F1:
        BotonDetalles->click();
        return;
    default:
        RoundedMessageWindow::keyPressEvent(event);
    }
}

} // namespace velmora
