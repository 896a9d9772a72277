#include "platform/ui/FunctionKeyButton.h"

#include "platform/ui/Balloon.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/Spanish.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmora::ui {

namespace {

QFont keyLabelFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.75));
    return font;
}

} // namespace

FunctionKeyButton::FunctionKeyButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QAbstractButton::pressed, this, [this] { setPressShift(kPressShift); });
    connect(this, &QAbstractButton::released, this, [this] { setPressShift({}); });
}

FunctionKeyButton::FunctionKeyButton(const QString& caption, const QKeySequence& key, QWidget* parent,
                                     const QString& keyLabel)
    : FunctionKeyButton(parent)
{
    setText(caption);
    setFunctionKey(key, keyLabel);
}

void FunctionKeyButton::setFunctionKey(const QKeySequence& key, const QString& keyLabel)
{
    m_key = key;
    setKeyLabel(keyLabel.isEmpty() ? keyLabelFor(key) : keyLabel);
}

void FunctionKeyButton::setKeyLabel(const QString& label)
{
    m_keyLabel = label;
    updateGeometry();
    update();
}

bool FunctionKeyButton::matches(const QKeyEvent* event) const
{
    if (m_key.isEmpty())
        return false;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return m_key[0] == QKeyCombination(modifiers, Qt::Key(event->key()));
}

bool FunctionKeyButton::activateByKey()
{
    if (!isEnabled())
        return false;
    if (!commitFocusedEdit(window()))
        return false;
    click();
    return true;
}

QString FunctionKeyButton::keyLabelFor(const QKeySequence& key)
{
    if (key.isEmpty())
        return QString();
    const QKeyCombination combination = key[0];
    QString modifiers;
    if (combination.keyboardModifiers() & Qt::ControlModifier)
        modifiers += spanishKeyName(QStringLiteral("Ctrl")) + QLatin1Char('+');
    if (combination.keyboardModifiers() & Qt::AltModifier)
        modifiers += spanishKeyName(QStringLiteral("Alt")) + QLatin1Char('+');
    if (combination.keyboardModifiers() & Qt::ShiftModifier)
        modifiers += spanishKeyName(QStringLiteral("Shift")) + QLatin1Char('+');
    return modifiers + spanishKeyName(QKeySequence(combination.key()).toString(QKeySequence::PortableText));
}

QSize FunctionKeyButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (!m_keyLabel.isEmpty()) {
        const QFontMetrics metrics(keyLabelFont(font()));
        size.rwidth() += metrics.horizontalAdvance(m_keyLabel) + 6;
    }
    return size;
}

void FunctionKeyButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (m_keyLabel.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(keyLabelFont(font()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect area = rect().adjusted(3, 2, -4, -3);
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, m_keyLabel);
}

void FunctionKeyButton::mousePressEvent(QMouseEvent* event)
{
    // A control that could not write its typing keeps the focus, and the click does not
    // happen, as when leaving the control fails.
    if (takeFailedCommit(window())) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void FunctionKeyButton::setPressShift(const QPoint& shift)
{
    const QPoint before = this->shift();
    m_pressShift = shift;
    applyShift(before);
}

void FunctionKeyButton::setExtraShift(const QPoint& shift)
{
    const QPoint before = this->shift();
    m_extraShift = shift;
    applyShift(before);
}

void FunctionKeyButton::applyShift(const QPoint& before)
{
    if (before == shift())
        return;
    m_base = pos() - before;
    m_selfMove = true;
    move(m_base + shift());
    m_selfMove = false;
}

void FunctionKeyButton::moveEvent(QMoveEvent* event)
{
    QPushButton::moveEvent(event);
    if (m_selfMove)
        return;
    // The layout placed the button: that is its new base, and the shift stays on top of it.
    m_base = pos();
    if (!shift().isNull()) {
        m_selfMove = true;
        move(m_base + shift());
        m_selfMove = false;
    }
}

// ---- information button ---------------------------------------------------------------------

const QString InformationButton::kHint =
    QStringLiteral("Pulse este botón para activar/desactivar la información acerca de los elementos que "
                   "componen la pantalla.");

InformationButton::InformationButton(const QString& caption, QWidget* parent) : FunctionKeyButton(parent)
{
    setObjectName(QStringLiteral("BotonAyuda"));
    setText(caption);
    setToolTip(kHint);
    connect(this, &QAbstractButton::clicked, this, [this] { toggleMode(); });
    connect(&InformationMode::instance(), &InformationMode::changed, this,
            [this](bool on) { followMode(on); });
    if (InformationMode::isOn())
        setExtraShift(kModeShift);
}

void InformationButton::toggleMode()
{
    if (Balloon* balloon = Balloon::of(this); balloon && balloon->isShowing())
        balloon->hideBalloon();
    InformationMode::toggle();
    InformationMode::applyHelpCursors(formOf(this), InformationMode::isOn());
}

void InformationButton::followMode(bool on)
{
    setExtraShift(on ? kModeShift : QPoint());
}

FunctionKeyButton* addFunctionKeyButton(QWidget* parent, QBoxLayout* row, const QString& objectName,
                                        const QString& caption, const QKeySequence& key,
                                        const QString& keyLabel)
{
    auto* button = new FunctionKeyButton(caption, key, parent, keyLabel);
    button->setObjectName(objectName);
    row->addWidget(button);
    return button;
}

} // namespace velmora::ui
