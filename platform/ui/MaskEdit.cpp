/*
 * Parses edit masks, enforces them on a line edit and ties such an edit to a database field.
 * EditMask turns the mask text into one slot per shown character and converts between the value
 * text and the edit text, where blanks are visible. MaskEdit passes typing, pasting, deleting and
 * input-method text through the mask by position; each change ends in noteEdited, which marks the
 * text modified. Validation looks at that flag, on leaving the edit or, in DBMaskEdit, when the
 * binding writes the field. Loading text with setText clears the flag and moves the point that
 * reset() returns to.
 */
#include "platform/ui/MaskEdit.h"

#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FieldWidth.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace velmora::ui {

// ---- the mask -------------------------------------------------------------------------------

namespace {

// The sections of "mask;save;blank"; a ";" after "\" belongs to the mask.
QStringList maskSections(const QString& text)
{
    // The list starts with one empty section, so an empty text still has a mask section.
    // "00\;00;0; " splits into "00\;00", "0" and a single space.
    QStringList sections(1);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The backslash stays in the section because the EditMask constructor needs it to
        // recognise the escaped character. In the later sections it has no special meaning.
        if (c == QLatin1Char('\\') && i + 1 < text.size() && sections.size() == 1) {
            sections.last() += c;
            sections.last() += text.at(++i);
        } else if (c == QLatin1Char(';') && sections.size() < 3) {
            // Only two separators split. Once the third section has begun a ";" is ordinary text,
            // so "00;1;;" makes ";" the blank character.
            sections << QString();
        } else {
            sections.last() += c;
        }
    }
    return sections;
}

} // namespace

// "!90:00;1;_" becomes five slots: an optional digit, a required digit, the literal ":" and two
// required digits. Directives such as "!" and ">" skip the push_back with `continue`, so length()
// counts shown characters only.
EditMask::EditMask(const QString& maskText)
{
    const QStringList sections = maskSections(maskText);
    const QString mask = sections.value(0);
    // Anything other than "0", an empty section included, keeps the literals in the value.
    if (sections.size() > 1 && sections.at(1).trimmed() == QLatin1String("0"))
        m_saveLiterals = false;
    // The section is not trimmed, so a space can serve as the blank.
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        m_blank = sections.at(2).at(0);

    // The case in force is copied into each slot as it is made, so a case directive affects only
    // the positions after it.
    Case letterCase = Case::Keep;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        Slot slot;
        slot.letterCase = letterCase;
        switch (c.unicode()) {
        case '!':
            // This applies to the whole mask, wherever the "!" stands.
            m_leadingBlanks = true;
            continue;
        case '>':
            letterCase = Case::Upper;
            continue;
        case '<':
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = Case::Lower;
            }
            continue;
        // A slot starts out as Literal, so this case, "_" and the default only need to fill in the
        // character.
        case '\\':
            if (i + 1 < mask.size())
                slot.literal = mask.at(++i);
            break;
        case 'L':
        case 'l':
            slot.kind = Kind::Letter;
            slot.required = c == QLatin1Char('L');
            break;
        case 'A':
        case 'a':
            slot.kind = Kind::LetterOrDigit;
            slot.required = c == QLatin1Char('A');
            break;
        case 'C':
        case 'c':
            slot.kind = Kind::Any;
            slot.required = c == QLatin1Char('C');
            break;
        case '0':
        case '9':
            slot.kind = Kind::Digit;
            slot.required = c == QLatin1Char('0');
            break;
        case '#':
            slot.kind = Kind::DigitOrSign;
            break;
        case '_':
            slot.literal = QLatin1Char(' ');
            break;
        default:
            slot.literal = c;
        }
        m_slots.push_back(slot);
    }
}

// Positions outside the mask count as not literal. nextEditable and previousEditable rely on this
// to stop at length() and at -1.
bool EditMask::isLiteral(int pos) const
{
    return pos >= 0 && pos < length() && m_slots[size_t(pos)].kind == Kind::Literal;
}

bool EditMask::isRequired(int pos) const
{
    return pos >= 0 && pos < length() && m_slots[size_t(pos)].required;
}

QChar EditMask::accept(int pos, QChar typed) const
{
    if (pos < 0 || pos >= length())
        return QChar();
    const Slot& slot = m_slots[size_t(pos)];
    if (slot.kind == Kind::Literal)
        return QChar();
    // This comes before the test of the kind, so even a required "C" position refuses a space. On
    // an optional position the result is the blank character, not null, which lets callers tell
    // blanking from refusal.
    if (typed == QLatin1Char(' ') || typed == m_blank)
        return slot.required ? QChar() : m_blank; // a blank only where nothing is required
    bool fits = false;
    switch (slot.kind) {
    case Kind::Digit:
        fits = typed.isDigit();
        break;
    case Kind::DigitOrSign:
        fits = typed.isDigit() || typed == QLatin1Char('+') || typed == QLatin1Char('-');
        break;
    case Kind::Letter:
        fits = typed.isLetter();
        break;
    case Kind::LetterOrDigit:
        fits = typed.isLetterOrNumber();
        break;
    case Kind::Any:
        fits = typed.isPrint();
        break;
    case Kind::Literal:
        break;
    }
    if (!fits)
        return QChar();
    if (slot.letterCase == Case::Upper)
        return typed.toUpper();
    if (slot.letterCase == Case::Lower)
        return typed.toLower();
    return typed;
}

QString EditMask::emptyEditText() const
{
    QString text;
    for (const Slot& slot : m_slots)
        text += slot.kind == Kind::Literal ? slot.literal : m_blank;
    return text;
}

// Starts from the empty edit text and overwrites only editable positions, so the literals come
// from the mask whatever the value holds there. A character its position refuses is shown as a
// blank, without an error.
QString EditMask::editTextFor(const QString& value) const
{
    QString edit = emptyEditText();
    if (value.isEmpty())
        return edit;
    // The characters that fill editable positions, aligned right when optional positions are
    // leading blanks.
    QString chars;
    // With saved literals the value is matched position by position, literals included. Under
    // "!90:00;1;_" the value "8:30" is padded to " 8:30" and shown as "_8:30".
    if (m_saveLiterals) {
        chars = value.left(length());
        if (chars.size() < length())
            chars = m_leadingBlanks ? chars.rightJustified(length(), QLatin1Char(' '))
                                    : chars.leftJustified(length(), QLatin1Char(' '));
        for (int pos = 0; pos < length(); ++pos) {
            if (isLiteral(pos))
                continue;
            const QChar kept = accept(pos, chars.at(pos));
            edit[pos] = kept.isNull() ? m_blank : kept;
        }
        return edit;
    }
    // Without saved literals the value holds only the editable characters, so cutting and padding
    // go by their count, not by length(). Under "!90:00;0;_" the value "830" becomes " 830" and is
    // shown as "_8:30".
    int editable = 0;
    for (int pos = 0; pos < length(); ++pos)
        editable += isLiteral(pos) ? 0 : 1;
    chars = value.left(editable);
    if (chars.size() < editable)
        chars = m_leadingBlanks ? chars.rightJustified(editable, QLatin1Char(' '))
                                : chars.leftJustified(editable, QLatin1Char(' '));
    int next = 0;
    for (int pos = 0; pos < length(); ++pos) {
        if (isLiteral(pos))
            continue;
        const QChar kept = accept(pos, chars.at(next++));
        edit[pos] = kept.isNull() ? m_blank : kept;
    }
    return edit;
}

// Each editable position yields a character, so the value keeps its width. Under "!90:00;1;_" the
// shown "_8:30" gives " 8:30", and an empty edit gives spaces around the ":" rather than an empty
// string.
QString EditMask::textFor(const QString& editText) const
{
    QString text;
    for (int pos = 0; pos < length() && pos < editText.size(); ++pos) {
        if (isLiteral(pos)) {
            if (m_saveLiterals)
                text += m_slots[size_t(pos)].literal;
            continue;
        }
        const QChar c = editText.at(pos);
        text += c == m_blank ? QLatin1Char(' ') : c;
    }
    return text;
}

// A required position beyond the end of a short text counts as empty. `badPos` is written only on
// failure.
bool EditMask::isComplete(const QString& editText, int* badPos) const
{
    for (int pos = 0; pos < length(); ++pos) {
        if (!isRequired(pos))
            continue;
        if (pos >= editText.size() || editText.at(pos) == m_blank || editText.at(pos) == QLatin1Char(' ')) {
            if (badPos)
                *badPos = pos;
            return false;
        }
    }
    return true;
}

// ---- masked edit ----------------------------------------------------------------------------

const QString MaskEdit::kInvalidInputMessage =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent)
{
    // Only plain edits are handled here. For a masked edit noteEdited emits textEdited and then
    // changed() itself, so without the test changed() would be raised twice.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!isMasked()) {
            m_modified = true;
            if (m_ownChangeSignal)
                Q_EMIT changed();
        }
    });
}

MaskEdit::MaskEdit(const QString& mask, QWidget* parent) : MaskEdit(parent)
{
    setEditMask(mask);
}

void MaskEdit::setEditMask(const QString& maskText)
{
    // The value has to be read through the old mask before m_mask is replaced; the closing setText
    // shows it through the new one. That call also clears the modified flag, so pending typing
    // then counts as loaded text.
    const QString value = Text();
    m_maskText = maskText;
    m_mask = EditMask(maskText);
    // Typing goes through the mask only; the menu and drops would bypass it.
    setContextMenuPolicy(isMasked() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setDragEnabled(!isMasked());
    setAcceptDrops(!isMasked());
    // QLineEdit cuts text to its maximum length, so the limit is set before the text. 32767 is
    // QLineEdit's default.
    setMaxLength(isMasked() ? m_mask.length() : 32767);
    setText(value);
}

QString MaskEdit::Text() const
{
    return isMasked() ? m_mask.textFor(QLineEdit::text()) : QLineEdit::text();
}

// The flag and m_resetText are updated before changed() is raised, so a slot that calls
// isModified() or reset() meets the new state.
void MaskEdit::setText(const QString& text)
{
    const QString edit = isMasked() ? m_mask.editTextFor(text) : text;
    const bool differs = edit != QLineEdit::text();
    QLineEdit::setText(edit);
    m_modified = false;
    m_resetText = edit;
    if (differs && m_ownChangeSignal)
        Q_EMIT changed();
}

// Text not edited since it was loaded passes even with required positions empty, so the user can
// move through an empty edit without filling it.
void MaskEdit::validateEdit()
{
    int badPos = 0;
    if (!isMasked() || !m_modified || m_mask.isComplete(QLineEdit::text(), &badPos))
        return;
    setCursorPosition(badPos);
    throw EDBEditError(kInvalidInputMessage);
}

// m_resetText holds edit text, blanks shown, so it goes back without another pass through the
// mask.
void MaskEdit::reset()
{
    const bool differs = m_resetText != QLineEdit::text();
    QLineEdit::setText(m_resetText);
    m_modified = false;
    if (differs && m_ownChangeSignal)
        Q_EMIT changed();
}

// Returns length() when only literals follow; accept() refuses that position.
int MaskEdit::nextEditable(int pos) const
{
    while (pos < m_mask.length() && m_mask.isLiteral(pos))
        ++pos;
    return pos;
}

// Returns -1 when no editable position comes before. Backspace at the start of the text passes in
// -1 and gets it back.
int MaskEdit::previousEditable(int pos) const
{
    while (pos >= 0 && m_mask.isLiteral(pos))
        --pos;
    return pos;
}

// QLineEdit::setText moves the cursor to the end, so the cursor is placed afterwards.
// MaskEdit::setText would not do here: it clears the modified flag and moves the reset point.
void MaskEdit::setEditText(const QString& text, int cursor)
{
    QLineEdit::setText(text);
    setCursorPosition(cursor);
}

// QLineEdit::setText does not emit textEdited, so it is emitted by hand; DBMaskEdit's binding
// learns of the user's changes from it.
void MaskEdit::noteEdited()
{
    m_modified = true;
    Q_EMIT textEdited(QLineEdit::text());
    if (m_ownChangeSignal)
        Q_EMIT changed();
}

// Under a mask shown empty as "__:__", a text "12" becomes "12:__": the missing tail is taken from
// the empty edit text.
QString MaskEdit::textOfMask() const
{
    const QString text = QLineEdit::text();
    if (text.size() == m_mask.length())
        return text;
    return text.size() > m_mask.length() ? text.left(m_mask.length())
                                         : text + m_mask.emptyEditText().mid(text.size());
}

// Characters are blanked in place and nothing shifts. Backspace on "12:34" with the cursor just
// after ":" skips the literal and gives "1_:34" with the cursor at 1. Delete leaves the cursor
// where it is.
void MaskEdit::clearSelectionOrAt(bool backwards)
{
    QString text = textOfMask();
    int cursor = cursorPosition();
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + int(selectedText().size());
        for (int pos = start; pos < end && pos < text.size(); ++pos)
            if (!m_mask.isLiteral(pos))
                text[pos] = m_mask.blank();
        cursor = start;
    } else {
        const int pos = backwards ? previousEditable(cursor - 1) : nextEditable(cursor);
        // There is nothing to blank in that direction, so the edit is not marked as modified.
        if (pos < 0 || pos >= text.size())
            return;
        text[pos] = m_mask.blank();
        cursor = backwards ? pos : cursor;
    }
    setEditText(text, cursor);
    noteEdited();
}

// Works on a copy of the text and shows it once, so a paste of several characters raises its
// signals once. "1234" typed into "__:__" gives "12:34", as the cursor steps over the ":" after
// the second digit.
void MaskEdit::typeText(const QString& typed)
{
    QString text = textOfMask();
    int cursor = cursorPosition();
    bool changedText = false;
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + int(selectedText().size());
        for (int pos = start; pos < end && pos < text.size(); ++pos)
            if (!m_mask.isLiteral(pos))
                text[pos] = m_mask.blank();
        cursor = start;
        // The blanked selection counts as a change even if none of the typed characters is
        // accepted.
        changedText = true;
    }
    for (const QChar c : typed) {
        int pos = cursor;
        // Typing a literal moves past it; other characters go to the next editable position.
        if (m_mask.isLiteral(pos) && text.at(pos) == c) {
            cursor = pos + 1;
            continue;
        }
        // At the end of the mask this returns length(), which accept() refuses, so a surplus
        // character beeps too.
        pos = nextEditable(pos);
        const QChar kept = m_mask.accept(pos, c);
        if (kept.isNull()) {
            // The first refused character ends the run: those before it stay, the rest are
            // dropped.
            QApplication::beep();
            break;
        }
        text[pos] = kept;
        changedText = true;
        cursor = nextEditable(pos + 1);
    }
    // At most the cursor has moved over a literal, which must not mark the text as modified.
    if (!changedText) {
        setCursorPosition(cursor);
        return;
    }
    setEditText(text, cursor);
    noteEdited();
}

// Paste, cut and the plain delete keys are handled ahead of isEditingKey, whose branch returns
// without calling QLineEdit. QLineEdit would insert or remove characters without regard to the
// mask.
void MaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isMasked() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_modified) {
            abandonChanges();
            event->accept();
        } else {
            // An ignored key event goes on to the parent widget, so Esc with nothing to give up
            // can still serve the window.
            event->ignore();
        }
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        // Without a selection clearSelectionOrAt would blank the next position, which Cut must not
        // do.
        if (hasSelectedText())
            clearSelectionOrAt(false);
        return;
    }
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        clearSelectionOrAt(true);
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clearSelectionOrAt(false);
        return;
    }
    if (isEditingKey(event)) {
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            typeText(text);
        return; // undo, redo and word deletions do not apply to masked text
    }
    QLineEdit::keyPressEvent(event);
}

// Gaps between typed characters do not count: "1_:3_" gives 4. "12:__" gives 2, moved on to 3 past
// the literal, and a full edit gives length().
int MaskEdit::firstFreePosition() const
{
    const QString text = textOfMask();
    int free = 0;
    for (int pos = 0; pos < text.size(); ++pos)
        if (!m_mask.isLiteral(pos) && text.at(pos) != m_mask.blank())
            free = pos + 1;
    return nextEditable(free);
}

QString MaskEdit::widestText() const
{
    if (!isMasked())
        return {};
    const QFontMetrics metrics = fontMetrics();
    const QString candidates = QString(widestDigit(metrics)) + QStringLiteral("WMwm");
    QString text = m_mask.emptyEditText();
    for (int pos = 0; pos < m_mask.length() && pos < text.size(); ++pos) {
        if (m_mask.isLiteral(pos))
            continue;
        QChar widest;
        // Each candidate goes through accept(), so the mask's own rules select it: a digit
        // position takes only the digit, and an upper-case position turns "w" into "W" before it
        // is measured.
        for (const QChar candidate : candidates) {
            const QChar taken = m_mask.accept(pos, candidate);
            if (!taken.isNull() && taken != m_mask.blank() &&
                (widest.isNull() || metrics.horizontalAdvance(taken) > metrics.horizontalAdvance(widest)))
                widest = taken;
        }
        if (!widest.isNull())
            text[pos] = widest;
    }
    return text;
}

QSize MaskEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    if (!isMasked())
        return size;
    // The style may change the font, so it has to be applied before the text is measured.
    ensurePolished();
    size.setWidth(std::max(size.width(), lineEditWidthFor(*this, widestText())));
    return size;
}

void MaskEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (!isMasked() || event->button() != Qt::LeftButton || hasSelectedText())
        return;
    // Blanks after the cursor are no place to start typing: the digits would go there and the
    // ones that do not fit before the end would be lost.
    const int free = firstFreePosition();
    // The cursor is only ever moved back; a click within the typed text stays where it fell.
    if (cursorPosition() > free)
        setCursorPosition(free);
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isMasked()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only committed text enters the mask; text still being composed is not shown.
    if (!event->commitString().isEmpty() && !isReadOnly())
        typeText(event->commitString());
    event->accept();
}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // With changes pending the old reset text is kept, so returning from another window does not
    // make half-typed text the one Esc goes back to.
    if (!m_modified)
        m_resetText = QLineEdit::text();
    clearFailedCommit(this);
    Q_EMIT entered();
}

void MaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const bool toOtherWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // After a switch of window or the opening of a popup the user may come back to finish typing,
    // so the text is not judged then; exited() is still raised.
    if (m_validateOnExit && !toOtherWindow) {
        try {
            validateEdit();
        } catch (...) {
            // The exception is handled here because it must not travel through Qt's event
            // dispatch. The return keeps exited() from being raised for refused text.
            ApplicationErrors::handleCurrent();
            noteFailedCommit(this);
            return;
        }
    }
    Q_EMIT exited();
}

// ---- data-aware masked edit -----------------------------------------------------------------

class DBMaskEdit::Binding : public TextBinding
{
public:
    explicit Binding(DBMaskEdit* edit) : TextBinding(edit), m_edit(edit)
    {
        // A masked edit reaches this through noteEdited, a plain one through QLineEdit's own
        // typing.
        connect(edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
    }

protected:
    QString controlText() const override { return m_edit->Text(); }
    void setControlText(const QString& text) override { m_edit->setText(text); }
    // DBMaskEdit::setReadOnly would hand the call back to the binding, so QLineEdit's version is
    // named explicitly.
    void setControlReadOnly(bool on) override { m_edit->QLineEdit::setReadOnly(on); }
    void writeField(db::Field& field, const QString& text) override
    {
        // Throws on incomplete text, so the field is not touched in that case.
        m_edit->validateEdit();
        field.setText(text);
    }

private:
    DBMaskEdit* m_edit;
};

// Validation is left to the binding's writeField, and changed() is forwarded from the binding;
// with the edit's own signal on as well, one change could be announced twice.
DBMaskEdit::DBMaskEdit(QWidget* parent) : MaskEdit(parent), m_binding(new Binding(this))
{
    setValidateOnExit(false);
    setOwnChangeSignal(false);
    connect(m_binding, &TextBinding::changed, this, &MaskEdit::changed);
}

DBMaskEdit::DBMaskEdit(db::DataSource* source, const QString& fieldName, const QString& mask, QWidget* parent)
    : DBMaskEdit(parent)
{
    // The mask goes in before the source is attached, so the text rewrite in setEditMask happens
    // with no record behind it and later field text is shown through the mask.
    setEditMask(mask);
    setDataField(fieldName);
    setDataSource(source);
}

void DBMaskEdit::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

db::DataSource* DBMaskEdit::dataSource() const
{
    return m_binding->link().dataSource();
}

void DBMaskEdit::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

QString DBMaskEdit::dataField() const
{
    return m_binding->link().fieldName();
}

db::Field* DBMaskEdit::Field() const
{
    return m_binding->field();
}

void DBMaskEdit::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

// Esc on a modified masked edit arrives here from keyPressEvent and is handed to the binding
// instead of reset().
void DBMaskEdit::abandonChanges()
{
    m_binding->revertEdit();
}

} // namespace velmora::ui
