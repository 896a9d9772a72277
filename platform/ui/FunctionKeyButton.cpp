/*
 * Paints a push button with its key's label in the bottom-right corner, shifts it while pressed,
 * and lets the keyboard run it like a click. The position is a base plus two shifts, one for
 * pressing and one that lasts; changes to either go through applyShift, while moveEvent takes in
 * positions set from outside. The information button uses the lasting shift to show the state of
 * the process-wide mode. Two free functions create a button in a row and spread buttons over a
 * grid.
 */
#include "platform/ui/FunctionKeyButton.h"

#include "platform/ui/Balloon.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/Spanish.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmora::ui {

namespace {

// Room between the caption and the key label.
constexpr int kKeyLabelGap = 4;

QFont keyLabelFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.75));
    return font;
}

} // namespace

FunctionKeyButton::FunctionKeyButton(QWidget* parent) : QPushButton(parent)
{
    // The signals drive the shift, not the mouse events, so a press through click() moves the
    // button too. released comes before clicked, so a handler of clicked finds the button moved
    // back.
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
    // sizeHint counts the label, so the layout has to ask for it again; a repaint alone would keep
    // the room of the old label.
    updateGeometry();
    update();
}

bool FunctionKeyButton::matches(const QKeyEvent* event) const
{
    if (m_key.isEmpty())
        return false;
    // Other flags are dropped, above all the keypad one: Del on the keypad still matches a button
    // bound to Key_Delete.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Only the first combination of the sequence counts, and the modifiers must be equal: a button
    // on Ctrl+F10 ignores plain F10.
    return m_key[0] == QKeyCombination(modifiers, Qt::Key(event->key()));
}

bool FunctionKeyButton::activateByKey()
{
    if (!isEnabled())
        return false;
    // When the typing can't be written the click is not made, so the command never runs without
    // it. True means that the click was made, not that its handler succeeded.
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
    // PortableText gives the same name in each locale, so spanishKeyName gets a stable input.
    return modifiers + spanishKeyName(QKeySequence(combination.key()).toString(QKeySequence::PortableText));
}

QSize FunctionKeyButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (!m_keyLabel.isEmpty())
        size.rwidth() += keyLabelWidth() + kKeyLabelGap;
    return size;
}

int FunctionKeyButton::captionWidth() const
{
    QString caption = text();
    // The & only marks the mnemonic and is not painted: "&Pantalla" is measured as "Pantalla".
    caption.remove(QLatin1Char('&'));
    return fontMetrics().horizontalAdvance(caption);
}

int FunctionKeyButton::keyLabelWidth() const
{
    return m_keyLabel.isEmpty() ? 0 : QFontMetrics(keyLabelFont(font())).horizontalAdvance(m_keyLabel);
}

QRect FunctionKeyButton::keyLabelRect() const
{
    if (m_keyLabel.isEmpty())
        return {};
    // QRect's right() and bottom() lie inside the rectangle, hence the + 1. In a button of 100 by
    // 30 the inner area ends at 95 and 26, so a label of 20 by 10 starts at 76 and 17.
    const QRect inner = rect().adjusted(3, 2, -4, -3);
    const int height = QFontMetrics(keyLabelFont(font())).height();
    const int width = keyLabelWidth();
    return QRect(inner.right() - width + 1, inner.bottom() - height + 1, width, height);
}

QRect FunctionKeyButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Never widens the style's own area: with a label starting at 76, the caption's area ends at
    // 72 or earlier.
    if (!m_keyLabel.isEmpty())
        area.setRight(std::min(area.right(), keyLabelRect().left() - kKeyLabelGap));
    return area;
}

void FunctionKeyButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The frame is drawn without text and the caption afterwards in its narrower area; in one step
    // the style would centre it over the whole button, under the key label.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    option.text = caption;
    option.rect = captionRect();
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    if (m_keyLabel.isEmpty())
        return;
    painter.setFont(keyLabelFont(font()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(keyLabelRect(), Qt::AlignRight | Qt::AlignBottom, m_keyLabel);
}

void FunctionKeyButton::mousePressEvent(QMouseEvent* event)
{
    // A control that could not write its typing keeps the focus, and the click does not
    // happen, as when leaving the control fails.
    if (takeFailedCommit(window())) {
        // The base class doesn't see the press, so neither pressed nor clicked follows and the
        // button doesn't shift.
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void FunctionKeyButton::setPressShift(const QPoint& shift)
{
    // The old total is read before the change, as applyShift needs it to work back to the base.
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
    // With both shifts on, a button based at (10, 10) stands at (16, 15). On release `before` is
    // (6, 5), which gives (10, 10) again, and the button moves to (13, 12).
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
    // A layout placing the button at (50, 5) with a shift of (3, 2) leaves it at (53, 7). The flag
    // makes the nested moveEvent return early; otherwise it would take the shifted place as the
    // base and shift again.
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
    // changed tells only of later switches, so a button created while the mode is on takes its
    // shift here.
    if (InformationMode::isOn())
        setExtraShift(kModeShift);
}

void InformationButton::toggleMode()
{
    if (Balloon* balloon = Balloon::of(this); balloon && balloon->isShowing())
        balloon->hideBalloon();
    InformationMode::toggle();
    // Comes after the toggle because isOn must already give the new state. The cursors change in
    // this window only; the shift reaches the information buttons of other windows through
    // changed.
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

void arrangeButtonRows(QGridLayout* grid, const QList<QWidget*>& buttons, int perRow)
{
    QList<QWidget*> visible;
    for (QWidget* button : buttons) {
        // Taken out first, so that the call can be repeated whenever buttons are shown or hidden.
        grid->removeWidget(button);
        // isHidden, not isVisible: before the window is shown its buttons are not visible yet, but
        // still need a place.
        if (!button->isHidden())
            visible << button;
    }
    // Both divisions round up: 5 buttons with `perRow` 4 give 2 rows and then 3 columns, so 3 + 2
    // instead of 4 + 1. The minimum of 1 keeps the second division valid when no button is
    // visible; `perRow` itself must be at least 1.
    const int rows = std::max<int>(1, (int(visible.size()) + perRow - 1) / perRow);
    const int columns = std::max<int>(1, (int(visible.size()) + rows - 1) / rows);
    for (int i = 0; i < visible.size(); ++i)
        grid->addWidget(visible.at(i), i / columns, i % columns);
    // The hidden ones stay in the layout, in a row of their own that takes no room.
    for (QWidget* button : buttons) {
        if (button->isHidden())
            grid->addWidget(button, rows, 0);
    }
}

} // namespace velmora::ui
