/*
 * Ties a plain and a rich text editor to a dataset field, and provides a formatting bar for rich
 * text. Each editor owns a Binding that turns field content into editor text and back, and that is
 * told of changes through the editor's textChanged signal. The rich editor's formatting methods
 * ask the binding with beginChange before they touch the document, and do nothing when it refuses.
 * The bar uses those methods when its editor is a DBRichEdit and edits any other QTextEdit
 * directly unless it is read-only. After a change showFormat sets the bar from the text at the
 * cursor, so the bar shows what the document holds and not what was clicked.
 */
#include "platform/ui/DBMemo.h"

#include "platform/db/Errors.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/MaskEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QToolButton>

namespace velmora::ui {

// ---- memo -----------------------------------------------------------------------------------

class DBMemo::Binding : public TextBinding
{
public:
    explicit Binding(DBMemo* memo) : TextBinding(memo), m_memo(memo)
    {
        // Qt emits textChanged for setPlainText as well as for typing, so this signal alone does
        // not prove that a person made the change.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { noteUserChange(); });
    }

protected:
    QString controlText() const override { return m_memo->toPlainText(); }
    void setControlText(const QString& text) override { m_memo->setPlainText(text); }
    void setControlReadOnly(bool on) override
    {
        // The qualified call reaches the widget's own flag. DBMemo::setReadOnly would hand the
        // request back to the binding instead.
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
    // The field name is set first, so the link already knows its field when the source arrives.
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

// Goes through the binding, which holds the request and reaches the widget by setControlReadOnly.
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
        // toHtml returns a full HTML skeleton even for an empty document; the empty string keeps
        // that markup out of a field whose text was deleted.
        return m_edit->document()->isEmpty() ? QString() : m_edit->toHtml();
    }
    void setControlText(const QString& text) override
    {
        // A field may hold HTML or plain text. Plain text such as two lines without tags keeps its
        // line break this way, which setHtml would fold into a blank. Since controlText returns
        // HTML, the field holds HTML once such a text is edited and written.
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

// Returns false, with the document untouched, when the editor is read-only or the binding does not
// let the change begin. Otherwise the format is merged, so properties it does not set stay as they
// are.
bool DBRichEdit::mergeFormat(const QTextCharFormat& format)
{
    if (isReadOnly() || !m_binding->beginChange())
        return false;
    // textCursor returns a copy, so selecting the word under it does not change the selection the
    // person sees.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Also sets the format for what is typed next, which matters when the cursor stands on no
    // word.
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

// Works on whole paragraphs, those the selection touches or the one with the cursor. Properties
// missing from the format, such as the alignment when only a margin is given, are kept.
bool DBRichEdit::mergeBlockFormat(const QTextBlockFormat& format)
{
    if (isReadOnly() || !m_binding->beginChange())
        return false;
    textCursor().mergeBlockFormat(format);
    return true;
}

// Replaces the whole document, choosing between HTML and plain text by the same test as the
// binding. Qt clears the undo history here, so the former content cannot be brought back with
// undo.
bool DBRichEdit::replaceContent(const QString& text)
{
    if (isReadOnly() || !m_binding->beginChange())
        return false;
    // The binding sees the change as the person's own and writes it with the row.
    if (Qt::mightBeRichText(text))
        setHtml(text);
    else
        setPlainText(text);
    return true;
}

bool DBRichEdit::isModified() const
{
    return m_binding->hasPendingEdit();
}

// ---- formatting bar -------------------------------------------------------------------------

namespace {

// These texts are given to InformationMode as the descriptions of the bar's controls; the three
// style buttons share one, and so do the two alignment buttons.
const QString kDescripcionFuente = QStringLiteral("Seleccione el tipo de fuente entre las existentes");
const QString kDescripcionTamanio = QStringLiteral("Muestra el tamaño de la fuente, es modificable.");
const QString kDescripcionColor = QStringLiteral("Seleccione el color de la fuente entre los existentes.");
const QString kDescripcionEstilo = QStringLiteral(
    "Botones utilizados para cambiar el estilo de la fuente por negrita, subrayado o cursiva.");
const QString kDescripcionAlineacion =
    QStringLiteral("Botones utilizados para alinear el texto a la izquierda o al centro.");
const QString kDescripcionMasSangria =
    QStringLiteral("Botón utilizado para desplazar el texto hacia la derecha.");
const QString kDescripcionMenosSangria =
    QStringLiteral("Botón utilizado para desplazar el texto hacia la izquierda.");

} // namespace

// The position in this table is also the item's index in CampoColores: the constructor adds the
// items in this order, and both the choice handler and showFormat rely on it. Names are read as
// UTF-8.
const std::array<RichTextToolbar::NamedColour, 9> RichTextToolbar::kColours = {{
    {"Negro", qRgb(0, 0, 0)},
    {"Azul Marino", qRgb(0, 0, 128)},
    {"Azul", qRgb(0, 0, 255)},
    {"Rojo", qRgb(255, 0, 0)},
    {"Marrón", qRgb(128, 0, 0)},
    {"Verde", qRgb(0, 128, 0)},
    {"Oliva", qRgb(128, 128, 0)},
    {"Rosa", qRgb(255, 0, 255)},
    {"Amarillo", qRgb(255, 255, 0)},
}};

const QString RichTextToolbar::kInitialFont = QStringLiteral("MS Sans Serif");

RichTextToolbar::RichTextToolbar(QTextEdit* editor, QWidget* parent) : QFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("RichTextToolbar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 2, 4, 2);
    fila->setSpacing(2);

    CampoFuentes = new QComboBox(this);
    CampoFuentes->setObjectName(QStringLiteral("CampoFuentes"));
    CampoFuentes->setToolTip(QStringLiteral("Tipo de letra"));
    CampoFuentes->addItems(QFontDatabase::families());
    // The combo is not editable, so setCurrentText can select only an existing item; the initial
    // font is therefore added when the system does not have it.
    if (CampoFuentes->findText(kInitialFont) < 0)
        CampoFuentes->insertItem(0, kInitialFont);
    CampoFuentes->setCurrentText(kInitialFont);
    CampoFuentes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CampoFuentes->setMinimumContentsLength(14);
    CampoFuentes->setMaxVisibleItems(16);
    InformationMode::setDescription(CampoFuentes, kDescripcionFuente);
    fila->addWidget(CampoFuentes);

    CampoTamanio = new MaskEdit(QStringLiteral("99;1; "), this);
    CampoTamanio->setObjectName(QStringLiteral("CampoTamanio"));
    CampoTamanio->setToolTip(QStringLiteral("Tamaño del tipo de letra"));
    CampoTamanio->setText(QString::number(kInitialSize));
    CampoTamanio->setFixedWidth(CampoTamanio->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    InformationMode::setDescription(CampoTamanio, kDescripcionTamanio);
    fila->addWidget(CampoTamanio);

    CampoColores = new QComboBox(this);
    CampoColores->setObjectName(QStringLiteral("CampoColores"));
    CampoColores->setToolTip(QStringLiteral("Color del tipo de letra"));
    for (const NamedColour& colour : kColours) {
        QPixmap muestra(12, 12);
        muestra.fill(QColor(colour.rgb));
        CampoColores->addItem(QIcon(muestra), QString::fromUtf8(colour.name));
    }
    InformationMode::setDescription(CampoColores, kDescripcionColor);
    fila->addWidget(CampoColores);
    fila->addSpacing(6);

    BotonNegrita = addButton(QStringLiteral("BotonNegrita"), QStringLiteral("N"),
                             QStringLiteral("Letra negrita"), kDescripcionEstilo);
    BotonCursiva = addButton(QStringLiteral("BotonCursiva"), QStringLiteral("C"),
                             QStringLiteral("Letra cursiva"), kDescripcionEstilo);
    BotonSubrayado = addButton(QStringLiteral("BotonSubrayado"), QStringLiteral("S"),
                               QStringLiteral("Letra subrayada"), kDescripcionEstilo);
    QFont negrita = BotonNegrita->font();
    negrita.setBold(true);
    BotonNegrita->setFont(negrita);
    QFont cursiva = BotonCursiva->font();
    cursiva.setItalic(true);
    BotonCursiva->setFont(cursiva);
    QFont subrayada = BotonSubrayado->font();
    subrayada.setUnderline(true);
    BotonSubrayado->setFont(subrayada);
    for (QToolButton* boton : {BotonNegrita, BotonCursiva, BotonSubrayado}) {
        fila->addWidget(boton);
        connect(boton, &QToolButton::clicked, this, guarded([this, boton] { styleClicked(boton); }));
    }
    fila->addSpacing(6);

    BotonIzquierda = addButton(QStringLiteral("BotonIzquierda"), QStringLiteral("Izda."),
                               QStringLiteral("Alinear a la izquierda el texto"), kDescripcionAlineacion);
    BotonCentrar = addButton(QStringLiteral("BotonCentrar"), QStringLiteral("Centro"),
                             QStringLiteral("Centrar el texto"), kDescripcionAlineacion);
    // Being exclusive, the group unchecks one button when the other is checked, and a click on the
    // checked button does not release it.
    auto* alineacion = new QButtonGroup(this);
    alineacion->setExclusive(true);
    alineacion->addButton(BotonIzquierda);
    alineacion->addButton(BotonCentrar);
    fila->addWidget(BotonIzquierda);
    fila->addWidget(BotonCentrar);
    // AlignAbsolute keeps this at the physical left; without it Qt would swap left and right in
    // right-to-left paragraphs.
    connect(BotonIzquierda, &QToolButton::clicked, this,
            guarded([this] { alignClicked(BotonIzquierda, Qt::AlignLeft | Qt::AlignAbsolute); }));
    connect(BotonCentrar, &QToolButton::clicked, this,
            guarded([this] { alignClicked(BotonCentrar, Qt::AlignHCenter); }));
    fila->addSpacing(6);

    // BotonIzda has the right arrow and increases the indent, while BotonDcha has the left arrow
    // and decreases it. Go by the arrow and the sign of the step, not by the names. Both are plain
    // push buttons, so the checkable state set by addButton is turned off again.
    BotonIzda = addButton(QStringLiteral("BotonIzda"), QString(), QStringLiteral("Aumentar Sangría"),
                          kDescripcionMasSangria);
    BotonIzda->setArrowType(Qt::RightArrow);
    BotonIzda->setCheckable(false);
    BotonDcha = addButton(QStringLiteral("BotonDcha"), QString(), QStringLiteral("Disminuir Sangría"),
                          kDescripcionMenosSangria);
    BotonDcha->setArrowType(Qt::LeftArrow);
    BotonDcha->setCheckable(false);
    fila->addWidget(BotonIzda);
    fila->addWidget(BotonDcha);
    connect(BotonIzda, &QToolButton::clicked, this, guarded([this] { indent(kIndentStep); }));
    connect(BotonDcha, &QToolButton::clicked, this, guarded([this] { indent(-kIndentStep); }));
    fila->addStretch();

    // textActivated is emitted for a person's choice and not when showFormat sets the index, so
    // showing a format never applies it. The focus goes back to the editor so that typing can go
    // on.
    connect(CampoFuentes, &QComboBox::textActivated, this, [this](const QString& family) {
        guard([this, &family] {
            QTextCharFormat format;
            format.setFontFamilies({family});
            apply(format);
            m_editor->setFocus();
        });
    });
    connect(CampoColores, &QComboBox::activated, this, [this](int index) {
        guard([this, index] {
            if (index < 0 || size_t(index) >= kColours.size())
                return;
            QTextCharFormat format;
            format.setForeground(QColor(kColours[size_t(index)].rgb));
            apply(format);
            m_editor->setFocus();
        });
    });
    // The size is applied on leaving the field, not at each digit; otherwise typing 12 would first
    // set the text to size 1.
    connect(CampoTamanio, &MaskEdit::exited, this, guarded([this] { applySize(); }));
    // Only these three need the filter; the buttons ask InformationMode in their click handlers.
    for (QWidget* control : std::initializer_list<QWidget*>{CampoFuentes, CampoColores, CampoTamanio})
        control->installEventFilter(this);

    // New text starts in the bar's font and size; the document's text keeps its own.
    QFont inicial = editor->document()->defaultFont();
    inicial.setFamily(kInitialFont);
    inicial.setPointSize(kInitialSize);
    editor->document()->setDefaultFont(inicial);

    connect(editor, &QTextEdit::currentCharFormatChanged, this, &RichTextToolbar::showFormat);
    // The second signal is needed for the alignment: moving between two paragraphs with the same
    // character format but different alignment does not emit currentCharFormatChanged.
    connect(editor, &QTextEdit::cursorPositionChanged, this,
            [this] { showFormat(m_editor->currentCharFormat()); });
    showFormat(editor->currentCharFormat());
}

// Makes a checkable button with its description. It does not place the button in the layout or
// connect it; the constructor does both.
QToolButton* RichTextToolbar::addButton(const QString& name, const QString& text, const QString& hint,
                                        const QString& description)
{
    auto* boton = new QToolButton(this);
    boton->setObjectName(name);
    boton->setText(text);
    boton->setToolTip(hint);
    boton->setCheckable(true);
    boton->setAutoRaise(false);
    boton->setMinimumWidth(24);
    InformationMode::setDescription(boton, description);
    return boton;
}

// The indent is the left margin of the paragraph with the cursor; if several are selected, the
// others are not looked at.
double RichTextToolbar::indentOf(const QTextEdit& editor)
{
    return editor.textCursor().blockFormat().leftMargin();
}

// Qt has already toggled the button when clicked arrives, so isChecked gives the wanted state.
// When InformationMode takes the click, showFormat undoes that toggle.
void RichTextToolbar::styleClicked(QToolButton* button)
{
    if (InformationMode::intercept(button)) {
        showFormat(m_editor->currentCharFormat());
        return;
    }
    const bool on = button->isChecked();
    QTextCharFormat format;
    if (button == BotonNegrita)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (button == BotonCursiva)
        format.setFontItalic(on);
    else
        format.setFontUnderline(on);
    apply(format);
}

void RichTextToolbar::alignClicked(QToolButton* button, Qt::Alignment alignment)
{
    if (!InformationMode::intercept(button)) {
        if (auto* bound = qobject_cast<DBRichEdit*>(m_editor))
            bound->setAlignmentChecked(alignment);
        else if (!m_editor->isReadOnly())
            m_editor->setAlignment(alignment);
    }
    // Runs on each path, so a click that was intercepted or refused leaves the button matching the
    // paragraph's real alignment.
    showFormat(m_editor->currentCharFormat());
}

// Adds the step to the current paragraph's margin and merges the result into all selected
// paragraphs, which therefore end up with the same indent.
void RichTextToolbar::indent(int step)
{
    if (InformationMode::intercept(step > 0 ? BotonIzda : BotonDcha))
        return;
    const double actual = indentOf(*m_editor);
    const double nuevo = actual + step;
    if (step > 0) {
        // The indent, in points, stays inside the edit's width.
        const double ancho = m_editor->viewport()->width() * 72.0 / std::max(1, m_editor->logicalDpiX());
        if (nuevo >= ancho)
            return;
    } else if (actual < kIndentStep) {
        // With less than one full step left nothing is taken away, so a decrease cannot make the
        // margin negative.
        return;
    }
    QTextBlockFormat format;
    format.setLeftMargin(nuevo);
    if (auto* bound = qobject_cast<DBRichEdit*>(m_editor))
        bound->mergeBlockFormat(format);
    else if (!m_editor->isReadOnly())
        m_editor->textCursor().mergeBlockFormat(format);
    m_editor->setFocus();
}

void RichTextToolbar::applySize()
{
    // Merely passing through the field must not apply its size: the selection may hold several
    // sizes, and they would all become one.
    if (!CampoTamanio->isModified())
        return;
    const QString texto = CampoTamanio->Text();
    bool numero = false;
    // Blanks around the number are accepted, so " 8" gives 8. An empty or blank field is not a
    // number and takes the error path.
    const int puntos = texto.trimmed().toInt(&numero);
    if (!numero) {
        // The size stays as it was.
        CampoTamanio->setText({});
        // The bar is refreshed before the throw, as nothing after it would run. The exception goes
        // to the guarded wrapper around this slot.
        showFormat(m_editor->currentCharFormat());
        throw db::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    }
    // Zero is a valid integer but no usable font size, so it is dropped without an error.
    if (puntos <= 0) {
        CampoTamanio->setText({});
        showFormat(m_editor->currentCharFormat());
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(puntos);
    apply(format);
}

// Returns whether the format was applied. The bar is refreshed either way: after a click on bold
// in a read-only editor, the button goes back to the state of the text.
bool RichTextToolbar::apply(const QTextCharFormat& format)
{
    bool aplicado = false;
    if (auto* bound = qobject_cast<DBRichEdit*>(m_editor)) {
        aplicado = bound->mergeFormat(format);
    } else if (!m_editor->isReadOnly()) {
        QTextCursor cursor = m_editor->textCursor();
        if (!cursor.hasSelection())
            cursor.select(QTextCursor::WordUnderCursor);
        cursor.mergeCharFormat(format);
        m_editor->mergeCurrentCharFormat(format);
        aplicado = true;
    }
    showFormat(m_editor->currentCharFormat());
    return aplicado;
}

// Does its work only while InformationMode is on; otherwise events go straight to the base class.
// Returning true keeps an event from the control, returning false lets it through.
bool RichTextToolbar::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !InformationMode::isOn())
        return QFrame::eventFilter(watched, event);
    if (control == CampoTamanio) {
        // Entering the size field describes it; the field still works.
        if (event->type() == QEvent::FocusIn)
            InformationMode::intercept(control);
        return false;
    }
    // A list describes itself instead of opening.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        InformationMode::intercept(control);
        return true;
    // Swallowed like the press, so the list does not receive the rest of a click whose start it
    // never saw.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

// Sets the bar from the given character format and the editor's current alignment without changing
// the document. The two combos are blocked while their index is set, and setChecked does not emit
// clicked, to which the button handlers are connected.
void RichTextToolbar::showFormat(const QTextCharFormat& format)
{
    const QTextDocument* documento = m_editor->document();
    const QSignalBlocker bloqueoFuentes(CampoFuentes);
    const QSignalBlocker bloqueoColores(CampoColores);

    const QStringList familias = format.fontFamilies().toStringList();
    const QString familia = !familias.isEmpty() && !familias.first().isEmpty()
                                ? familias.first()
                                : documento->defaultFont().family();
    if (!familia.isEmpty()) {
        int indice = CampoFuentes->findText(familia);
        // A font used in the text but not in the list is added at the top, so that the bar can
        // name it.
        if (indice < 0) {
            CampoFuentes->insertItem(0, familia);
            indice = 0;
        }
        CampoFuentes->setCurrentIndex(indice);
    }

    // A size being typed is left alone, since the cursor or format signals may arrive before it is
    // applied.
    if (!CampoTamanio->hasFocus()) {
        // fontPointSize is 0 when the text sets no size, and the document's default is shown
        // instead. Sizes are rounded for display: 10.5 shows as 11.
        const double puntos =
            format.fontPointSize() > 0 ? format.fontPointSize() : documento->defaultFont().pointSizeF();
        if (puntos > 0)
            CampoTamanio->setText(QString::number(qRound(puntos)));
    }

    // The colour shows by its name when it is one of the nine; text without a colour of its own
    // is black. Any other colour leaves the list as it was.
    const QRgb rgb =
        format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush
            ? format.foreground().color().rgb()
            : qRgb(0, 0, 0);
    for (size_t i = 0; i < kColours.size(); ++i) {
        // Only an exact match counts: (0, 0, 128) selects index 1, Azul Marino, while (0, 0, 200)
        // matches no entry.
        if (qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)) == kColours[i].rgb) {
            CampoColores->setCurrentIndex(int(i));
            break;
        }
    }

    // Weights from DemiBold up show as bold, although the button itself writes Bold.
    BotonNegrita->setChecked(format.fontWeight() >= QFont::DemiBold);
    BotonCursiva->setChecked(format.fontItalic());
    BotonSubrayado->setChecked(format.fontUnderline());
    // Alignment belongs to the paragraph and is not part of the character format, so it is read
    // from the editor. The bar has two alignment buttons, so right-aligned and justified text also
    // shows as left.
    const Qt::Alignment alineacion = m_editor->alignment();
    if (alineacion & Qt::AlignHCenter)
        BotonCentrar->setChecked(true);
    else
        BotonIzquierda->setChecked(true);
}

} // namespace velmora::ui
