#include "platform/ui/EntrySelection.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <utility>

namespace velmora::ui {

EntrySelection::EntrySelection(QLineEdit* edit, std::function<bool()> applies,
                               std::function<bool()> typingPending)
    : m_edit(edit), m_applies(std::move(applies)), m_typingPending(std::move(typingPending))
{
}

bool EntrySelection::selects() const
{
    return !m_edit->isReadOnly() && m_applies() && !m_typingPending();
}

void EntrySelection::focusIn(const QFocusEvent* event)
{
    m_clicking = false;
    m_clickEntry = false;
    // Focus that comes back from a pop-up (the edit's own context menu) finds the edit as it was.
    if (event->reason() == Qt::PopupFocusReason || !selects())
        return;
    if (event->reason() == Qt::MouseFocusReason) {
        // The press that gave the focus arrives next and would place the cursor: it selects.
        m_clickEntry = true;
        return;
    }
    m_edit->selectAll();
}

void EntrySelection::focusOut()
{
    m_clickEntry = false;
    m_clicking = false;
}

void EntrySelection::shown()
{
    if (m_edit->hasFocus() && !m_clicking && selects())
        m_edit->selectAll();
}

bool EntrySelection::mousePress(const QMouseEvent* event)
{
    if (!std::exchange(m_clickEntry, false) || !selects())
        return false;
    m_edit->selectAll();
    if (event->button() != Qt::LeftButton)
        return false; // the context menu opens on the whole amount
    m_clicking = true;
    return true;
}

bool EntrySelection::mouseMove(const QMouseEvent*)
{
    return m_clicking;
}

void EntrySelection::mouseRelease(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_clicking = false;
}

} // namespace velmora::ui
