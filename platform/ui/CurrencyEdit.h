#pragma once

#include "platform/ui/EntrySelection.h"
#include "platform/ui/TextBinding.h"

#include <QLineEdit>

namespace velmora::ui {

// An amount edit, right-aligned: it shows its value in the display format ("###,##0.00") and,
// while focused, as a plain number with its decimal places, all of it selected whenever the edit
// is entered (EntrySelection), so that what is typed is the amount. Only digits, "." and "-" can
// be typed; leaving it reads the typed number (blank is 0; text that is not a number raises
// EConvertError to the application exception handler and keeps the focus).
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    static const QString kDefaultFormat;

    explicit CurrencyEdit(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format);
    int decimalPlaces() const { return m_decimals; }
    void setDecimalPlaces(int places);

    // Never narrower than an amount of five whole digits in the display format ("99,999.99").
    QSize minimumSizeHint() const override;

    // Reads the typed text into the value; throws EConvertError when it is not a number.
    void readText();
    // The typed text as a number text: blank is empty.
    QString numberText() const { return text().trimmed(); }

Q_SIGNALS:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showValue();
    // A data-aware edit shows and reads its field instead.
    void setOwnsValue(bool on) { m_ownsValue = on; }
    // Whether the edit holds typing of this visit that has not been read yet.
    virtual bool typingPending() const { return m_typed; }
    EntrySelection& entrySelection() { return m_entry; }

private:
    EntrySelection m_entry;
    double m_value = 0.0;
    QString m_format;
    int m_decimals = 2;
    bool m_ownsValue = true;
    bool m_typed = false;
};

// An amount edit of one field: it shows the field's display text (or its own format when the
// field has none) and writes the typed number through the field's set-text rule.
class DBCurrencyEdit : public CurrencyEdit
{
    Q_OBJECT

public:
    explicit DBCurrencyEdit(QWidget* parent = nullptr);
    DBCurrencyEdit(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    void setReadOnly(bool on);

protected:
    bool typingPending() const override;

private:
    class Binding;
    Binding* m_binding;
};

} // namespace velmora::ui
