/*
 * A masked date edit with a drop-down month calendar, and a variant bound to one database field.
 * Typed text goes through dateText, which drops the blanks, before it is converted or checked. The
 * plain edit checks it when focus leaves; the bound edit turns that off and lets its nested
 * Binding format the field's date for the mask and check the typed one before writing. Calendar
 * choices go through the virtual pickDate, so each variant handles the change its own way.
 */
#include "platform/ui/DateEdit.h"

#include "platform/db/FieldType.h"
#include "platform/ui/ApplicationErrors.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora::ui {

const QString DateEdit::kDateMask = QStringLiteral("!99/99/9999;1;_");

DateEdit::DateEdit(QWidget* parent) : MaskEdit(kDateMask, parent)
{
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("Calendario"));
    drop->setToolTip(QStringLiteral("Calendario"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
}

QString DateEdit::dateText() const
{
    QString text = Text();
    text.remove(QLatin1Char(' '));
    // Separators alone count as nothing typed: "  /  /    " shrinks to "//", has no digit and
    // gives an empty string, while " 1/ 2/2024" gives "1/2/2024".
    bool anyDigit = false;
    for (const QChar c : text)
        anyDigit = anyDigit || c.isDigit();
    return anyDigit ? text : QString();
}

QDate DateEdit::date() const
{
    try {
        return db::valueFromText(db::FieldType::Date, dateText()).toDate();
    } catch (const db::Exception&) {
        return QDate();
    }
}

void DateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void DateEdit::checkValidDate() const
{
    db::valueFromText(db::FieldType::Date, dateText()); // throws EConvertError with the text
}

bool DateEdit::calendarShown() const
{
    return m_popup && m_popup->isVisible();
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        // Shared by mouse and keyboard choices. The popup is hidden first, which also asks for the
        // focus back in the edit before the date changes.
        auto choose = [this](const QDate& picked) {
            hideCalendar();
            pickDate(picked);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, choose);
        connect(m_calendar, &QCalendarWidget::activated, this, choose);
    }
    const QDate current = date();
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::hideCalendar()
{
    if (m_popup)
        m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}

void DateEdit::pickDate(const QDate& date)
{
    // Compared before setDate, since afterwards date() would already return the picked day.
    const bool differs = date != this->date();
    setDate(date);
    if (differs)
        Q_EMIT changed();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    // Opening the calendar or switching windows also takes the focus away, and a half-typed date
    // must not raise an error then.
    const bool toOtherWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (m_checkOnExit && !toOtherWindow && isModified()) {
        try {
            checkValidDate();
        } catch (...) {
            // QLineEdit still finishes losing the focus, but MaskEdit's own exit handling is
            // skipped for a date that failed.
            QLineEdit::focusOutEvent(event);
            ApplicationErrors::handleCurrent();
            noteFailedCommit(this);
            return;
        }
    }
    MaskEdit::focusOutEvent(event);
}

// ---- data-aware date edit -------------------------------------------------------------------

class DBDateEdit::Binding : public TextBinding
{
public:
    explicit Binding(DBDateEdit* edit) : TextBinding(edit), m_edit(edit)
    {
        // QLineEdit emits textEdited for typing but not for setText, so showing the field's value
        // does not count as a user change.
        connect(edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
    }

protected:
    QString controlText() const override { return m_edit->Text(); }
    void setControlText(const QString& text) override { m_edit->setText(text); }
    // Qualified because DBDateEdit::setReadOnly would call back into this binding.
    void setControlReadOnly(bool on) override { m_edit->QLineEdit::setReadOnly(on); }
    QString textForControl(const db::Field& field, bool) const override
    {
        // The mask needs the full "dd/mm/yyyy" whatever the field's display format.
        const QDate date = field.AsDate();
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    void writeField(db::Field& field, const QString&) override
    {
        // Throws on an invalid date before the field is touched. The field then gets dateText,
        // without the mask's blanks, instead of the text passed in.
        m_edit->checkValidDate();
        field.setText(m_edit->dateText());
    }

private:
    DBDateEdit* m_edit;
};

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent), m_binding(new Binding(this))
{
    // Checking happens in the binding's writeField and changed() is relayed from the binding, so
    // the edit's own versions are switched off.
    setValidateOnExit(false);
    setCheckOnExit(false);
    setOwnChangeSignal(false);
    connect(m_binding, &TextBinding::changed, this, &MaskEdit::changed);
}

DBDateEdit::DBDateEdit(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBDateEdit(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBDateEdit::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

void DBDateEdit::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

db::Field* DBDateEdit::Field() const
{
    return m_binding->field();
}

void DBDateEdit::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

void DBDateEdit::pickDate(const QDate& date)
{
    // The row's edit must start before the text changes; if it cannot, the old date stays. The new
    // text is set by code, so noteUserChange has to be called by hand.
    if (!m_binding->beginChange())
        return;
    setDate(date);
    m_binding->noteUserChange();
}

void DBDateEdit::abandonChanges()
{
    m_binding->revertEdit();
}

} // namespace velmora::ui
