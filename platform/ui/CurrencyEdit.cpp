/*
 * Edits an amount that reads as a formatted text at rest and as a plain number while focused. In
 * CurrencyEdit the typed text stays apart from m_value until focusOutEvent() calls readText(),
 * with m_typed marking text not yet read. DBCurrencyEdit switches that path off through
 * setOwnsValue(false) and leaves showing and writing to its Binding, which works on a database
 * field. Both share the key filter and the EntrySelection that receives focus and mouse events.
 */
#include "platform/ui/CurrencyEdit.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FieldWidth.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

bool isAmountChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

} // namespace

const QString CurrencyEdit::kDefaultFormat = QStringLiteral("###,##0.00");

// The second callback goes through the virtual typingPending(), so a data-aware edit answers for
// its binding.
CurrencyEdit::CurrencyEdit(QWidget* parent)
    : QLineEdit(parent), m_entry(
                             this, [] { return true; }, [this] { return typingPending(); }),
      m_format(kDefaultFormat)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes only from the person's editing, not from setText(), so showValue() never
    // marks the text as typed. changed() goes out at each edit, while value() keeps the old amount
    // until readText().
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        if (m_ownsValue)
            Q_EMIT changed();
    });
    showValue();
}

void CurrencyEdit::setValue(double value)
{
    const bool differs = value != m_value;
    m_value = value;
    // A value set by the program discards any typing not yet read.
    m_typed = false;
    showValue();
    if (differs && m_ownsValue)
        Q_EMIT changed();
}

void CurrencyEdit::setDisplayFormat(const QString& format)
{
    m_format = format;
    showValue();
}

void CurrencyEdit::setDecimalPlaces(int places)
{
    m_decimals = std::clamp(places, 0, 10);
    showValue();
}

QSize CurrencyEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    ensurePolished();
    const qsizetype point = m_format.indexOf(QLatin1Char('.'));
    // For "###,##0.00" this is 10 - 7 - 1 = 2 decimals, so the sample below is 99999 + 0.99; a
    // format without a point gives 99999.
    const int decimals = point < 0 ? 0 : int(m_format.size() - point - 1);
    QString widest = db::formatFloat(m_format, 99999.0 + (1.0 - std::pow(10.0, -decimals)));
    // Digits can differ in width in a font, so each 9 gives way to the widest one before
    // measuring.
    widest.replace(QLatin1Char('9'), widestDigit(fontMetrics()));
    size.setWidth(std::max(size.width(), lineEditWidthFor(*this, widest)));
    return size;
}

void CurrencyEdit::showValue()
{
    if (!m_ownsValue)
        return;
    // 1234.5 shows as "1234.50" with focus and as "1,234.50" without, in the default format.
    setText(hasFocus() ? QString::number(m_value, 'f', m_decimals) : db::formatFloat(m_format, m_value));
    m_entry.shown();
}

void CurrencyEdit::readText()
{
    const QString text = numberText();
    const double value = text.isEmpty() ? 0.0 : db::valueFromText(db::FieldType::Float, text).toDouble();
    // Cleared only after the conversion: when that throws, m_typed stays true and m_value keeps
    // its old amount.
    m_typed = false;
    const bool differs = value != m_value;
    m_value = value;
    if (differs && m_ownsValue)
        Q_EMIT changed();
}

void CurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys without printable text, such as Backspace, and shortcuts with Ctrl, Alt or Meta pass on
    // to QLineEdit.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !isAmountChar(text.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CurrencyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    clearFailedCommit(this);
    // After a failed read the typed text is still there to be corrected; showing the value would
    // wipe it out.
    if (!m_typed)
        showValue();
    m_entry.focusIn(event);
}

void CurrencyEdit::mousePressEvent(QMouseEvent* event)
{
    // When m_entry reports the press as handled, QLineEdit must not see it, or it would place the
    // cursor and drop the selection.
    if (!m_entry.mousePress(event))
        QLineEdit::mousePressEvent(event);
}

void CurrencyEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_entry.mouseMove(event))
        QLineEdit::mouseMoveEvent(event);
}

void CurrencyEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_entry.mouseRelease(event);
    QLineEdit::mouseReleaseEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    m_entry.focusOut();
    QLineEdit::focusOutEvent(event);
    const bool toOtherWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // Switching windows or opening a popup does not end the entry: the typing stays unread and is
    // still there on return.
    if (!m_ownsValue || toOtherWindow)
        return;
    if (m_typed) {
        try {
            readText();
        } catch (...) {
            ApplicationErrors::handleCurrent();
            noteFailedCommit(this);
            // Leaving before showValue() keeps the faulty text in view.
            return;
        }
    }
    showValue();
}

// ---- data-aware amount edit -----------------------------------------------------------------

class DBCurrencyEdit::Binding : public LineEditBinding
{
public:
    explicit Binding(DBCurrencyEdit* edit) : LineEditBinding(edit), m_owner(edit) {}

protected:
    QString textForControl(const db::Field& field, bool focused) const override
    {
        // A null field shows blank rather than an amount of zero.
        if (field.IsNull())
            return QString();
        // The plain form appears only when typing could be written; a focused edit that is
        // read-only keeps the display text.
        if (focused && !isReadOnly() && link().canModify())
            return field.EditFormat.isEmpty()
                       ? QString::number(field.AsFloat(), 'f', m_owner->decimalPlaces())
                       : field.Text();
        return field.DisplayFormat.isEmpty() ? db::formatFloat(m_owner->displayFormat(), field.AsFloat())
                                             : field.DisplayText();
    }
    bool acceptsChar(QChar c) const override { return isAmountChar(c); }
    void writeField(db::Field& field, const QString& text) override { field.setText(text.trimmed()); }

private:
    DBCurrencyEdit* m_owner;
};

DBCurrencyEdit::DBCurrencyEdit(QWidget* parent) : CurrencyEdit(parent), m_binding(new Binding(this))
{
    // From here on showValue() does nothing, focusOutEvent() does not read the text, and changed()
    // comes from the binding alone.
    setOwnsValue(false);
    connect(m_binding, &TextBinding::changed, this, &CurrencyEdit::changed);
    // Another row, or the field's value read back, is an amount to type over again.
    connect(m_binding, &TextBinding::changed, this, [this] { entrySelection().shown(); });
}

bool DBCurrencyEdit::typingPending() const
{
    // m_typed will not do here, since focusOutEvent() returns before it could be cleared.
    return m_binding->hasPendingEdit();
}

DBCurrencyEdit::DBCurrencyEdit(db::DataSource* source, const QString& fieldName, QWidget* parent)
    : DBCurrencyEdit(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBCurrencyEdit::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

void DBCurrencyEdit::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

db::Field* DBCurrencyEdit::Field() const
{
    return m_binding->field();
}

void DBCurrencyEdit::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

} // namespace velmora::ui
