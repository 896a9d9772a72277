#pragma once

#include "platform/ui/TextBinding.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <array>

class QComboBox;
class QToolButton;

namespace velmora::ui {

class MaskEdit;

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
// shown as plain text). Formatting commands and replacing the whole text, like typing, start the
// edit of the row first (taking its lock); when the row cannot be edited they change nothing.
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
    // Applies a paragraph format to the paragraphs of the selection; false as mergeFormat.
    bool mergeBlockFormat(const QTextBlockFormat& format);
    // Replaces the whole text (HTML, or plain text) as the person would: the edit of the row
    // starts first; false, changing nothing, when it cannot.
    bool replaceContent(const QString& text);
    // Whether the person changed the text since the row was last shown or written.
    bool isModified() const;

Q_SIGNALS:
    void changed();

private:
    class Binding;
    Binding* m_binding;
};

// The formatting bar of a rich-text edit, as a panel above it: bold "N", italic "C" and underline
// "S" of the selection; left or centred paragraphs; the font, its size in points (two digits,
// set when the field is left or with Enter) and one of nine named colours; and the paragraph's
// left indent, in steps of 10 points, never below 0 and never past the edit's width. When the
// selection moves, the bar shows its font, size, colour (when it is one of the nine) and styles.
// The font, size, colour and indent commands give the focus back to the edit. It works on a
// DBRichEdit (starting the edit of the row) or on any QTextEdit. With the information mode on,
// each control shows its description instead of acting (entering the size field still enters it).
class RichTextToolbar : public QFrame
{
    Q_OBJECT

public:
    explicit RichTextToolbar(QTextEdit* editor, QWidget* parent = nullptr);

    // The nine colours, in list order: their names and values.
    struct NamedColour
    {
        const char* name;
        QRgb rgb;
    };
    static const std::array<NamedColour, 9> kColours;
    static constexpr int kIndentStep = 10;  // points
    static constexpr int kInitialSize = 10; // points
    static const QString kInitialFont;      // "MS Sans Serif"

    QToolButton* BotonNegrita = nullptr;
    QToolButton* BotonCursiva = nullptr;
    QToolButton* BotonSubrayado = nullptr;
    QToolButton* BotonIzquierda = nullptr;
    QToolButton* BotonCentrar = nullptr;
    QComboBox* CampoFuentes = nullptr;
    MaskEdit* CampoTamanio = nullptr;
    QComboBox* CampoColores = nullptr;
    QToolButton* BotonIzda = nullptr; // more indent
    QToolButton* BotonDcha = nullptr; // less indent

    // The paragraph indent of the block under the cursor, in points.
    static double indentOf(const QTextEdit& editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint,
                           const QString& description);
    void styleClicked(QToolButton* button);
    void alignClicked(QToolButton* button, Qt::Alignment alignment);
    void indent(int step);
    void applySize();
    bool apply(const QTextCharFormat& format);
    void showFormat(const QTextCharFormat& format);

    QTextEdit* m_editor;
};

} // namespace velmora::ui
