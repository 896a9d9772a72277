#pragma once

#include "platform/ui/EditBinding.h"

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace velmora::ui {

// What the data-aware text controls share: the control shows the field (its edit text while
// focused, its display text otherwise); the first keystroke starts the edit of the row (taking
// its lock; when that fails the keystroke is dropped and the error reported); the typing is
// written into the field when the control is left or a command runs; the control's change
// signal fires on typing and whenever the row changes.
class TextBinding : public QObject, public PendingEdit
{
    Q_OBJECT

public:
    explicit TextBinding(QWidget* control);

    FieldLink& link() { return m_link; }
    const FieldLink& link() const { return m_link; }
    db::Field* field() const { return m_link.field(); }

    // A read-only control never edits, whatever its field allows.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    bool hasPendingEdit() const override { return m_modified; }
    void commitEdit() override;
    void revertEdit() override;
    QWidget* editWidget() const override { return m_control; }

    // Puts the row in edit mode before a change by the person (typing, a picked date, a
    // formatting command); false when that failed (the error has been reported).
    bool beginChange();
    // The person changed the control's text.
    void noteUserChange();
    // Shows the field again.
    void reload() { load(false); }

Q_SIGNALS:
    void changed();

protected:
    virtual QString controlText() const = 0;
    virtual void setControlText(const QString& text) = 0;
    virtual void setControlReadOnly(bool on) = 0;
    virtual bool multiLine() const { return false; }
    // The field's text for the control: its edit text while the control has the focus and may
    // edit, else its display text.
    virtual QString textForControl(const db::Field& field, bool focused) const;
    // Writes the control's text into the field; by default through the field's set-text rule.
    virtual void writeField(db::Field& field, const QString& text);
    // Whether the control accepts the typed character (besides the field's own rule).
    virtual bool acceptsChar(QChar) const { return true; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void load(bool rowChanged);
    bool loading() const { return m_loading; }

private:
    void updateReadOnly();

    QWidget* m_control;
    FieldLink m_link;
    bool m_modified = false;
    bool m_loading = false;
    bool m_readOnly = false;
    QString m_shown;        // the field's text as last shown
    QString m_shownControl; // the control's text just after it was shown
};

// The binding of a single-line edit; the line edit's textEdited signal is the person's typing.
class LineEditBinding : public TextBinding
{
    Q_OBJECT

public:
    explicit LineEditBinding(QLineEdit* edit);

protected:
    QString controlText() const override;
    void setControlText(const QString& text) override;
    void setControlReadOnly(bool on) override;

    QLineEdit* m_edit;
};

} // namespace velmora::ui
