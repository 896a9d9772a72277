#pragma once

#include "platform/ui/TextBinding.h"

#include <QLineEdit>
#include <vector>

namespace velmora::ui {

// An edit mask in the classic notation "mask;save literals;blank", e.g. "!90:00;1;_":
// 0 digit required, 9 digit optional, # digit or sign optional, L/l letter required/optional,
// A/a letter or digit required/optional, C/c any character required/optional, > upper case,
// < lower case, <> no case change, \ the next character is a literal, _ a literal blank,
// ! optional characters are leading blanks; anything else is a literal. The second section
// (default 1) keeps the literals in the text, the third is the character shown for blanks
// (default "_").
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool isEmpty() const { return m_slots.empty(); }
    int length() const { return int(m_slots.size()); }
    QChar blank() const { return m_blank; }
    bool savesLiterals() const { return m_saveLiterals; }

    bool isLiteral(int pos) const;
    bool isRequired(int pos) const;
    // The character typed at `pos` as it is kept (case rule applied); null when refused.
    QChar accept(int pos, QChar typed) const;

    // The edit text (blanks shown) of nothing typed.
    QString emptyEditText() const;
    // The edit text that shows the value text `text`.
    QString editTextFor(const QString& text) const;
    // The value text of an edit text: blanks become spaces; literals are dropped unless kept.
    QString textFor(const QString& editText) const;
    // Whether every required position is filled; `badPos` gets the first that is not.
    bool isComplete(const QString& editText, int* badPos = nullptr) const;

private:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };
    struct Slot
    {
        Kind kind = Kind::Literal;
        bool required = false;
        Case letterCase = Case::Keep;
        QChar literal;
    };
    std::vector<Slot> m_slots;
    bool m_saveLiterals = true;
    bool m_leadingBlanks = false;
    QChar m_blank = QLatin1Char('_');
};

// A single-line edit with an edit mask. Typing overwrites the position under the cursor and
// skips the literals; a position takes only what its mask character allows. A click past what
// was typed (anywhere in an empty edit) puts the cursor just after the last character typed (at
// the first position of an empty edit), so the digits typed next fill the mask from there. Leaving the edit
// with text that does not fill the mask raises EDBEditError "Invalid input value.  Use escape
// key to abandon changes" (to the application exception handler) and keeps the focus in it;
// Esc gives up the changes. Without a mask it is a plain edit.
class MaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    static const QString kInvalidInputMessage;

    explicit MaskEdit(QWidget* parent = nullptr);
    MaskEdit(const QString& mask, QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return m_maskText; }
    const EditMask& mask() const { return m_mask; }
    bool isMasked() const { return !m_mask.isEmpty(); }

    // The value text (blanks as spaces, literals as the mask keeps them); the edit text shows
    // the blanks with the mask's blank character.
    QString Text() const;
    void setText(const QString& text);
    // Empties the value: a masked edit shows its blanks, as after setText("").
    void clear() { setText(QString()); }
    QString editText() const { return QLineEdit::text(); }

    bool isModified() const { return m_modified; }
    // A masked edit is never narrower than its mask filled with its widest characters (a whole
    // date, hour or code), the buttons inside it (a date's calendar button) besides.
    QSize minimumSizeHint() const override;
    // The mask filled with the widest character each position takes in the edit's font; empty
    // without a mask.
    QString widestText() const;

    // Raises EDBEditError when the text was changed and does not fill the mask; the cursor
    // goes to the first empty required position.
    void validateEdit();
    // Gives up the changes made since the text was last set or the edit was entered.
    void reset();

Q_SIGNALS:
    void changed();
    void entered();
    void exited();

protected:
    // Whether leaving the edit validates it (a data-aware edit validates when it writes).
    void setValidateOnExit(bool on) { m_validateOnExit = on; }
    // Esc on a changed masked edit: gives up the changes.
    virtual void abandonChanges() { reset(); }
    // A data-aware edit raises changed() from its binding instead.
    void setOwnChangeSignal(bool on) { m_ownChangeSignal = on; }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The position just after the last character typed: the first editable position when
    // nothing is typed.
    int firstFreePosition() const;
    // The shown text as long as the mask: whatever set it bypassing the mask (QLineEdit's own
    // setters), typing and deleting work on one position per mask slot.
    QString textOfMask() const;
    void typeText(const QString& typed);
    void clearSelectionOrAt(bool backwards);
    int nextEditable(int pos) const;
    int previousEditable(int pos) const;
    void setEditText(const QString& text, int cursor);
    void noteEdited();

    QString m_maskText;
    EditMask m_mask;
    bool m_modified = false;
    bool m_validateOnExit = true;
    bool m_ownChangeSignal = true;
    QString m_resetText; // the edit text to go back to on Esc
};

// A masked edit of one field: as DBEdit, and the text is validated against the mask before it
// is written into the field.
class DBMaskEdit : public MaskEdit
{
    Q_OBJECT

public:
    explicit DBMaskEdit(QWidget* parent = nullptr);
    DBMaskEdit(db::DataSource* source, const QString& fieldName, const QString& mask,
               QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* Field() const;
    void setReadOnly(bool on);

protected:
    void abandonChanges() override;

private:
    class Binding;
    Binding* m_binding;
};

} // namespace velmora::ui
