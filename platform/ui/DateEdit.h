#pragma once

#include "platform/ui/MaskEdit.h"

#include <QDate>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace velmora::ui {

// A date edit: "dd/mm/yyyy" typed through the mask "!99/99/9999;1;_", with a button that drops
// down a month calendar (weeks from Monday). Leaving it with text that is not a date raises
// EConvertError "'<text>' is not a valid date"; blank text is no date.
class DateEdit : public MaskEdit
{
    Q_OBJECT

public:
    static const QString kDateMask;

    explicit DateEdit(QWidget* parent = nullptr);

    // The date typed; null when blank or not a date.
    QDate date() const;
    void setDate(const QDate& date);
    // Throws EConvertError when the text is neither blank nor a date.
    void checkValidDate() const;
    // The typed text as a date text ("1/2/2024"): blanks dropped; empty when nothing is typed.
    QString dateText() const;

    void showCalendar();
    void hideCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }
    bool calendarShown() const;

protected:
    // The date picked in the calendar; a data-aware edit starts the row's edit first.
    virtual void pickDate(const QDate& date);
    void focusOutEvent(QFocusEvent* event) override;
    void setCheckOnExit(bool on) { m_checkOnExit = on; }

private:
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_checkOnExit = true;
};

// A date edit of one field; the date is written through the field's set-text rule.
class DBDateEdit : public DateEdit
{
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    DBDateEdit(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    void setReadOnly(bool on);

protected:
    void pickDate(const QDate& date) override;
    void abandonChanges() override;

private:
    class Binding;
    Binding* m_binding;
};

} // namespace velmora::ui
