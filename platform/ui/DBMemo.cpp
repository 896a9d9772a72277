#include "platform/ui/DBMemo.h"

#include "platform/ui/DialogRunner.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace velmora::ui {

// ---- memo -----------------------------------------------------------------------------------

class DBMemo::Binding : public TextBinding
{
public:
    explicit Binding(DBMemo* memo) : TextBinding(memo), m_memo(memo)
    {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { noteUserChange(); });
    }

protected:
    QString controlText() const override { return m_memo->toPlainText(); }
    void setControlText(const QString& text) override { m_memo->setPlainText(text); }
    void setControlReadOnly(bool on) override
    {
        if (m_memo->isReadOnly() != on)
            m_memo->QPlainTextEdit::setReadOnly(on);
    }
    bool multiLine() const override { return true; }
    QString textForControl(const db::Field& field, bool) const override { return field.AsString(); }
    void writeField(db::Field& field, const QString& text) override { field.setAsString(text); }

private:
    DBMemo* m_memo;
};

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_binding(new Binding(this))
{
    connect(m_binding, &TextBinding::changed, this, &DBMemo::changed);
}

DBMemo::DBMemo(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBMemo(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBMemo::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

db::DataSource* DBMemo::dataSource() const
{
    return m_binding->link().dataSource();
}

void DBMemo::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

db::Field* DBMemo::Field() const
{
    return m_binding->field();
}

void DBMemo::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

// ---- rich text ------------------------------------------------------------------------------

class DBRichEdit::Binding : public TextBinding
{
public:
    explicit Binding(DBRichEdit* edit) : TextBinding(edit), m_edit(edit)
    {
        connect(edit, &QTextEdit::textChanged, this, [this] { noteUserChange(); });
    }

protected:
    QString controlText() const override
    {
        return m_edit->document()->isEmpty() ? QString() : m_edit->toHtml();
    }
    void setControlText(const QString& text) override
    {
        if (Qt::mightBeRichText(text))
            m_edit->setHtml(text);
        else
            m_edit->setPlainText(text);
    }
    void setControlReadOnly(bool on) override
    {
        if (m_edit->isReadOnly() != on)
            m_edit->QTextEdit::setReadOnly(on);
    }
    bool multiLine() const override { return true; }
    QString textForControl(const db::Field& field, bool) const override { return field.AsString(); }
    void writeField(db::Field& field, const QString& text) override { field.setAsString(text); }

private:
    DBRichEdit* m_edit;
};

DBRichEdit::DBRichEdit(QWidget* parent) : QTextEdit(parent), m_binding(new Binding(this))
{
    setAcceptRichText(true);
    connect(m_binding, &TextBinding::changed, this, &DBRichEdit::changed);
}

DBRichEdit::DBRichEdit(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBRichEdit(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBRichEdit::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

db::DataSource* DBRichEdit::dataSource() const
{
    return m_binding->link().dataSource();
}

void DBRichEdit::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

db::Field* DBRichEdit::Field() const
{
    return m_binding->field();
}

void DBRichEdit::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

bool DBRichEdit::mergeFormat(const QTextCharFormat& format)
{
    if (isReadOnly() || !m_binding->beginChange())
        return false;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
    return true;
}

bool DBRichEdit::setAlignmentChecked(Qt::Alignment alignment)
{
    if (isReadOnly() || !m_binding->beginChange())
        return false;
    setAlignment(alignment);
    return true;
}

// ---- formatting bar -------------------------------------------------------------------------

RichTextToolbar::RichTextToolbar(QTextEdit* editor, QWidget* parent) : QToolBar(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("RichTextToolbar"));
    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("Fuente"));
    addWidget(m_font);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("Tamanio"));
    m_size->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        m_size->addItem(QString::number(size));
    addWidget(m_size);
    addSeparator();

    auto makeToggle = [this](const QString& text, const QString& tip) {
        QAction* action = addAction(text);
        action->setToolTip(tip);
        action->setCheckable(true);
        return action;
    };
    m_bold = makeToggle(QStringLiteral("N"), QStringLiteral("Negrita"));
    QFont boldFont = font();
    boldFont.setBold(true);
    m_bold->setFont(boldFont);
    m_italic = makeToggle(QStringLiteral("K"), QStringLiteral("Cursiva"));
    QFont italicFont = font();
    italicFont.setItalic(true);
    m_italic->setFont(italicFont);
    m_underline = makeToggle(QStringLiteral("S"), QStringLiteral("Subrayado"));
    QFont underlineFont = font();
    underlineFont.setUnderline(true);
    m_underline->setFont(underlineFont);
    m_colour = addAction(QStringLiteral("Color"));
    m_colour->setToolTip(QStringLiteral("Color del texto"));
    addSeparator();
    m_left = makeToggle(QStringLiteral("Izq."), QStringLiteral("Alinear a la izquierda"));
    m_centre = makeToggle(QStringLiteral("Centro"), QStringLiteral("Centrar"));
    m_right = makeToggle(QStringLiteral("Der."), QStringLiteral("Alinear a la derecha"));

    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        apply(format);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        apply(format);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        apply(format);
    });
    connect(m_colour, &QAction::triggered, this, [this] {
        QColor colour = m_nextColour;
        if (!colour.isValid()) {
            QColorDialog dialog(m_editor->textColor(), this);
            if (DialogRunner::exec(dialog) != QDialog::Accepted)
                return;
            colour = dialog.selectedColor();
        }
        if (!colour.isValid())
            return;
        QTextCharFormat format;
        format.setForeground(colour);
        apply(format);
    });
    connect(m_font, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        apply(format);
    });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString& text) {
        const double points = text.toDouble();
        if (points <= 0)
            return;
        QTextCharFormat format;
        format.setFontPointSize(points);
        apply(format);
    });
    connect(m_left, &QAction::triggered, this, [this] { align(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(m_centre, &QAction::triggered, this, [this] { align(Qt::AlignHCenter); });
    connect(m_right, &QAction::triggered, this, [this] { align(Qt::AlignRight | Qt::AlignAbsolute); });
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &RichTextToolbar::showFormat);
    connect(editor, &QTextEdit::cursorPositionChanged, this,
            [this] { showFormat(m_editor->currentCharFormat()); });
    showFormat(editor->currentCharFormat());
}

void RichTextToolbar::apply(const QTextCharFormat& format)
{
    if (auto* bound = qobject_cast<DBRichEdit*>(m_editor)) {
        bound->mergeFormat(format);
    } else if (!m_editor->isReadOnly()) {
        QTextCursor cursor = m_editor->textCursor();
        if (!cursor.hasSelection())
            cursor.select(QTextCursor::WordUnderCursor);
        cursor.mergeCharFormat(format);
        m_editor->mergeCurrentCharFormat(format);
    }
    showFormat(m_editor->currentCharFormat());
    m_editor->setFocus();
}

void RichTextToolbar::align(Qt::Alignment alignment)
{
    if (auto* bound = qobject_cast<DBRichEdit*>(m_editor))
        bound->setAlignmentChecked(alignment);
    else if (!m_editor->isReadOnly())
        m_editor->setAlignment(alignment);
    showFormat(m_editor->currentCharFormat());
    m_editor->setFocus();
}

void RichTextToolbar::showFormat(const QTextCharFormat& format)
{
    m_bold->setChecked(format.fontWeight() >= QFont::Bold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        m_font->setCurrentFont(QFont(families.first()));
    if (format.fontPointSize() > 0)
        m_size->setEditText(QString::number(format.fontPointSize()));
    const Qt::Alignment alignment = m_editor->alignment();
    m_left->setChecked(alignment & Qt::AlignLeft);
    m_centre->setChecked(alignment & Qt::AlignHCenter);
    m_right->setChecked(alignment & Qt::AlignRight);
}

} // namespace velmora::ui
