#pragma once

#include <functional>

class QFocusEvent;
class QLineEdit;
class QMouseEvent;

namespace velmora::ui {

// How an amount edit takes the person in: whenever it is entered (by a click anywhere in it, by
// Tab, Shift+Tab or Enter, by the program) and whenever it shows another value while it has the
// focus, its whole text is selected, so that what is typed replaces the amount shown instead of
// joining it. The click that enters the edit selects rather than placing the cursor (and the
// mouse moving a little before the button is let go changes nothing); the clicks that follow
// place the cursor as usual. While the edit holds typing of the present visit that has not been
// read yet (the focus coming back from a message about it, say), nothing is selected.
//
// The edit calls the handlers from its own event handlers, after its own handling of the focus
// (which shows the text to select).
class EntrySelection
{
public:
    // `applies` says whether the edit selects at all now (a data-aware edit: while its field is a
    // number); `typingPending` whether it holds typing not read yet. A read-only edit never
    // selects.
    EntrySelection(QLineEdit* edit, std::function<bool()> applies, std::function<bool()> typingPending);

    void focusIn(const QFocusEvent* event);
    void focusOut();
    // The edit shows another value (another row, a value set by the program).
    void shown();
    // Whether the edit's own handling of the press or move is to be skipped: it belongs to the
    // click that entered the edit.
    bool mousePress(const QMouseEvent* event);
    bool mouseMove(const QMouseEvent* event);
    void mouseRelease(const QMouseEvent* event);

private:
    bool selects() const;

    QLineEdit* m_edit;
    std::function<bool()> m_applies;
    std::function<bool()> m_typingPending;
    bool m_clickEntry = false; // the focus came with a click whose press is still to come
    bool m_clicking = false;   // between the entering press and its release
};

} // namespace velmora::ui
