#pragma once

#include "platform/ui/TextBinding.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

class QComboBox;
class QFontComboBox;

namespace velmora::ui {

// A multi-line edit of a memo or text field; Enter makes a new line. Edits and writes as
// DBEdit does (the text is stored as it is, without the set-text rule).
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DBMemo(QWidget* parent = nullptr);
    DBMemo(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    void setReadOnly(bool on);

Q_SIGNALS:
    void changed();

private:
    class Binding;
    Binding* m_binding;
};

// A rich-text edit of a formatted memo field, stored as HTML (plain text held by the field is
// shown as plain text). Formatting commands, like typing, start the edit of the row first.
class DBRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit DBRichEdit(QWidget* parent = nullptr);
    DBRichEdit(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    void setReadOnly(bool on);

    // Applies a character format to the selection (or the word under the cursor); returns
    // false, changing nothing, when the row cannot be edited.
    bool mergeFormat(const QTextCharFormat& format);
    bool setAlignmentChecked(Qt::Alignment alignment);

Q_SIGNALS:
    void changed();

private:
    class Binding;
    Binding* m_binding;
};

// The formatting bar of a rich-text edit: font, size, bold, italic, underline, colour and
// alignment of the selection. It works on a DBRichEdit (starting the edit of the row) or on any
// QTextEdit.
class RichTextToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit RichTextToolbar(QTextEdit* editor, QWidget* parent = nullptr);

    QAction* boldAction() const { return m_bold; }
    QAction* italicAction() const { return m_italic; }
    QAction* underlineAction() const { return m_underline; }
    QAction* colourAction() const { return m_colour; }
    QFontComboBox* fontBox() const { return m_font; }
    QComboBox* sizeBox() const { return m_size; }

    // What the colour button applies; asks with a colour dialog when none is preset.
    void setNextColour(const QColor& colour) { m_nextColour = colour; }

private:
    void apply(const QTextCharFormat& format);
    void align(Qt::Alignment alignment);
    void showFormat(const QTextCharFormat& format);

    QTextEdit* m_editor;
    QAction* m_bold;
    QAction* m_italic;
    QAction* m_underline;
    QAction* m_colour;
    QAction* m_left;
    QAction* m_centre;
    QAction* m_right;
    QFontComboBox* m_font;
    QComboBox* m_size;
    QColor m_nextColour;
};

} // namespace velmora::ui
