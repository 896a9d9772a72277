#include "platform/ui/TextBinding.h"

#include "platform/ui/ApplicationErrors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmora::ui {

TextBinding::TextBinding(QWidget* control) : QObject(control), m_control(control), m_link(this)
{
    registerWidget(control, this);
    control->installEventFilter(this);
    connect(&m_link, &FieldLink::dataChanged, this, [this] { load(true); });
    connect(&m_link, &FieldLink::stateChanged, this, [this] { updateReadOnly(); });
}

void TextBinding::setReadOnly(bool on)
{
    m_readOnly = on;
    updateReadOnly();
}

void TextBinding::updateReadOnly()
{
    setControlReadOnly(m_readOnly || !m_link.canModify());
}

QString TextBinding::textForControl(const db::Field& field, bool focused) const
{
    return focused && !m_readOnly && m_link.canModify() ? field.Text() : field.DisplayText();
}

void TextBinding::writeField(db::Field& field, const QString& text)
{
    field.setText(text);
}

void TextBinding::load(bool rowChanged)
{
    updateReadOnly();
    const db::Field* field = m_link.field();
    const QString text = field ? textForControl(*field, m_control->hasFocus()) : QString();
    // Compared with what was shown last, not with the control's text: a rich-text control
    // does not give back the text it was given, and setting it again would move the cursor.
    const bool differs = m_modified || text != m_shown || controlText() != m_shownControl;
    if (differs) {
        m_loading = true;
        setControlText(text);
        m_loading = false;
        m_shownControl = controlText();
    }
    m_modified = false;
    m_shown = text;
    if (rowChanged || differs)
        Q_EMIT changed();
}

void TextBinding::noteUserChange()
{
    if (m_loading)
        return;
    if (!m_link.editing()) {
        // A change that did not come through a key (a paste from the menu, a drop): start the
        // edit now and keep what the person made of the text.
        const QString made = controlText();
        if (!beginChange()) {
            load(false);
            return;
        }
        if (controlText() != made) {
            m_loading = true;
            setControlText(made);
            m_loading = false;
        }
    }
    m_modified = true;
    Q_EMIT changed();
}

bool TextBinding::beginChange()
{
    if (m_readOnly || !m_link.canModify())
        return false;
    if (m_link.editing())
        return true;
    return guard([this] { m_link.edit(); });
}

void TextBinding::commitEdit()
{
    if (!m_modified)
        return;
    db::Field* field = m_link.field();
    if (!field) {
        m_modified = false;
        return;
    }
    writeField(*field, controlText());
    m_modified = false;
    clearFailedCommit(m_control);
    // The field may read the text differently (upper case, a format): show what it holds.
    load(false);
}

void TextBinding::revertEdit()
{
    load(false);
}

bool TextBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isEditingKey(key, multiLine()))
            return false;
        if (m_readOnly || !m_link.canModify())
            return false; // the read-only control ignores it
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            (!isValidCharForField(m_link.field(), text.at(0)) || !acceptsChar(text.at(0)))) {
            QApplication::beep();
            return true;
        }
        // The first keystroke starts the edit; when the row cannot be edited the key is lost.
        return !beginChange();
    }
    case QEvent::FocusIn:
        clearFailedCommit(m_control);
        if (!m_modified)
            load(false);
        return false;
    case QEvent::FocusOut: {
        if (!m_modified) {
            load(false);
            return false;
        }
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false; // another window or a pop-up took the focus: the person is still here
        try {
            commitEdit();
        } catch (...) {
            ApplicationErrors::handleCurrent();
            noteFailedCommit(m_control);
        }
        return false;
    }
    default:
        return false;
    }
}

// ---- line edits -----------------------------------------------------------------------------

LineEditBinding::LineEditBinding(QLineEdit* edit) : TextBinding(edit), m_edit(edit)
{
    connect(edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
}

QString LineEditBinding::controlText() const
{
    return m_edit->text();
}

void LineEditBinding::setControlText(const QString& text)
{
    m_edit->setText(text);
}

void LineEditBinding::setControlReadOnly(bool on)
{
    m_edit->setReadOnly(on);
}

} // namespace velmora::ui
