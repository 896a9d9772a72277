/*
 * Shows a pale yellow speech bubble beside a control, with one bubble shared by a whole window.
 * of() finds or creates it, showAt() fills and sizes it and has place() work out its screen
 * position, and paintEvent() draws body and pointer as one shape. The position is worked out once
 * per showAt(), so a control that moves later needs another call.
 */
#include "platform/ui/Balloon.h"

#include "platform/ui/FormBase.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora::ui {

namespace {
constexpr int kPointer = 10; // width of the pointer towards the control
constexpr int kMaxTextWidth = 320;
const QColor kBalloonColour(255, 255, 225);
} // namespace

Balloon::Balloon(QWidget* window) : QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Balloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // paintEvent() fills only the bubble's outline; the corners and the strip around the pointer
    // must let the window behind show through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The left margin is 10 + 8 = 18, which keeps the text clear of the pointer strip and 8 pixels
    // inside the body, as on the right.
    layout->setContentsMargins(kPointer + 8, 6, 8, 6);
    layout->setSpacing(2);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(kMaxTextWidth);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    hide();
}

Balloon* Balloon::of(QWidget* control)
{
    QWidget* window = formOf(control);
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<Balloon*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Balloon(window);
}

void Balloon::showAt(QWidget* control, const QString& text, const QString& title)
{
    m_control = control;
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_text->setText(text);
    // The size must follow the new texts before place() runs, because place() reckons with width()
    // and height().
    adjustSize();
    place();
    show();
    raise();
}

void Balloon::hideBalloon()
{
    hide();
}

QString Balloon::text() const
{
    return m_text->text();
}

QString Balloon::title() const
{
    return m_title->text();
}

void Balloon::place()
{
    // m_control is a QPointer, so it is null once the control has been destroyed.
    if (!m_control)
        return;
    // Beside the control's right edge, pointing at its middle; to its left when the screen
    // has no room on the right.
    const QPoint rightMiddle = m_control->mapToGlobal(QPoint(m_control->width(), m_control->height() / 2));
    QPoint topLeft(rightMiddle.x(), rightMiddle.y() - height() / 2);
    if (const QScreen* screen = m_control->screen()) {
        const QRect available = screen->availableGeometry();
        if (topLeft.x() + width() > available.right())
            topLeft.setX(std::max(available.left(), m_control->mapToGlobal(QPoint(0, 0)).x() - width()));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the balloon is taller than the screen.
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() - height())));
    }
    move(topLeft);
}

void Balloon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kPointer + 0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    const qreal middle = height() / 2.0;
    QPainterPath pointer;
    // The pointer's base reaches one pixel into the body, so that united() merges both into a
    // single outline without a line between them.
    pointer.moveTo(body.left() + 1, middle - kPointer / 2.0);
    pointer.lineTo(0.5, middle);
    pointer.lineTo(body.left() + 1, middle + kPointer / 2.0);
    pointer.closeSubpath();
    path = path.united(pointer);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(kBalloonColour);
    painter.drawPath(path);
}

} // namespace velmora::ui
