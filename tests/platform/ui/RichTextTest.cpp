// The rich-text edit's formatting bar and ".rtf" files.
#include "UiTestSupport.h"

#include "platform/db/Errors.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Rtf.h"
#include "support/ProgramFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// One run of text as a reader sees it: the text and the formats that matter.
struct Tramo
{
    QString texto;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    // The first family of the run's list, or empty if the format names none.
    QString fuente;
    // Stays 0 when the run has no point size of its own.
    double puntos = 0;
    QColor color; // invalid: no colour of its own
};

// Flattens a document into runs so the tests can look at formats without walking blocks. Qt starts
// a new fragment where the character format changes, so each fragment becomes one entry, and a "¶"
// entry separates the paragraphs.
std::vector<Tramo> tramosDe(const QTextDocument& documento)
{
    std::vector<Tramo> tramos;
    for (QTextBlock bloque = documento.begin(); bloque.isValid(); bloque = bloque.next()) {
        // The mark goes before each block but the first, so three paragraphs give two marks. An
        // empty paragraph adds no run, only its mark.
        if (bloque != documento.begin())
            tramos.push_back({QStringLiteral("¶")});
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // The threshold takes DemiBold and heavier weights as bold, not just the exact Bold
            // value.
            Tramo t{it.fragment().text(), f.fontWeight() >= QFont::DemiBold, f.fontItalic(),
                    f.fontUnderline()};
            const QStringList familias = f.fontFamilies().toStringList();
            t.fuente = familias.isEmpty() ? QString() : familias.first();
            t.puntos = f.fontPointSize();
            // Without a brush of its own a format still answers with a default colour. Testing the
            // property first keeps color invalid, which is how the tests recognise the automatic
            // colour.
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                t.color = f.foreground().color();
            tramos.push_back(t);
        }
    }
    return tramos;
}

// Returns the first run containing the text, or null. The pointer leads into the vector passed in,
// so that vector must outlive it and stay unchanged; a temporary would not do.
const Tramo* tramoCon(const std::vector<Tramo>& tramos, const QString& texto)
{
    for (const Tramo& t : tramos)
        if (t.texto.contains(texto))
            return &t;
    return nullptr;
}

// Feeds small RTF texts to the reader, compares the whole text and then the formats of one run.
// Among the rules covered: formats end with their group, the destinations in these cases that hold
// no document text are left out, and \bin6 makes the next six bytes raw data. Those six are }{\}{
// and a space, so counting their braces as groups would lose the text after the picture.
TEST(RtfTest, ReadsTheFormatsAndCharactersOfItsFixtures)
{
    struct Caso
    {
        const char* nombre;
        QByteArray rtf;
        QString texto;                               // the document's plain text
        QString buscado;                             // a run that must exist ...
        // May be empty for cases where only the text matters; the loop tests for that before
        // calling it.
        std::function<void(const Tramo&)> comprobar; // ... with these formats
    };
    // The colour table's empty first entry is number 0, the automatic colour. In the "oliva" case
    // \cf2 therefore means the entry after black, while \cf0 gives the text no colour of its own.
    const QColor oliva(128, 128, 0);
    const std::vector<Caso> casos = {
        {"negrita",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}\\f0\\fs20 normal "
         "{\\b negrita} fin\\par}",
         QStringLiteral("normal negrita fin"), QStringLiteral("negrita"),
         [](const Tramo& t) {
             EXPECT_TRUE(t.negrita);
             EXPECT_EQ(t.fuente, QStringLiteral("Arial"));
             // \fs counts half-points, so \fs20 is 10 points.
             EXPECT_EQ(t.puntos, 10);
         }},
        {"negrita termina con el grupo",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}normal {\\b negrita} fin\\par}",
         QStringLiteral("normal negrita fin"), QStringLiteral(" fin"),
         [](const Tramo& t) { EXPECT_FALSE(t.negrita); }},
        {"oliva",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;\\red128\\green128\\blue0;}"
         "\\cf2 oliva\\cf0  auto\\par}",
         QStringLiteral("oliva auto"), QStringLiteral("oliva"),
         [oliva](const Tramo& t) { EXPECT_EQ(t.color, oliva); }},
        {"color automatico",
         "{\\rtf1\\ansi{\\colortbl ;\\red128\\green128\\blue0;}\\cf1 oliva\\cf0  auto\\par}",
         QStringLiteral("oliva auto"), QStringLiteral("auto"),
         [](const Tramo& t) { EXPECT_FALSE(t.color.isValid()); }},
        {"cursiva y subrayado", "{\\rtf1\\ansi\\i\\ul ambos\\i0 solo\\ulnone  nada\\par}",
         QStringLiteral("ambossolo nada"), QStringLiteral("solo"),
         [](const Tramo& t) {
             EXPECT_FALSE(t.cursiva);
             EXPECT_TRUE(t.subrayado);
         }},
        {"enie de la pagina de codigos", "{\\rtf1\\ansi\\ansicpg1252 Espa\\'f1a \\'80\\par}",
         QStringLiteral("España €"), QStringLiteral("España"), nullptr},
        {"unicode con sustituto", "{\\rtf1\\ansi\\uc1 \\u8364?uro y \\u241\\'f1\\par}",
         QStringLiteral("€uro y ñ"), QStringLiteral("€uro"), nullptr},
        {"unicode sin sustituto", "{\\rtf1\\ansi{\\uc0 \\u8364 uro}\\par}", QStringLiteral("€uro"),
         QStringLiteral("€uro"), nullptr},
        {"unicode con dos sustitutos", "{\\rtf1\\ansi\\uc2\\u8364\\'80\\'80uro\\par}", QStringLiteral("€uro"),
         QStringLiteral("€uro"), nullptr},
        {"unicode fuera del plano basico", "{\\rtf1\\ansi\\uc1\\u-10179?\\u-8704? cara\\par}",
         QString::fromUtf8("\xF0\x9F\x98\x80 cara"), QStringLiteral("cara"), nullptr},
        {"destinos omitidos",
         "{\\rtf1\\ansi{\\*\\generator Riched20 10.0;}{\\info{\\title T\\'edtulo}}{\\stylesheet{\\s0 "
         "Normal;}}"
         "texto{\\*\\unknown oculto} visible\\par}",
         QStringLiteral("texto visible"), QStringLiteral("visible"), nullptr},
        {"imagen con datos binarios",
         "{\\rtf1\\ansi antes {\\pict\\pngblip\\bin6 }{\\}{ 89504e47} despues\\par}",
         QStringLiteral("antes  despues"), QStringLiteral("despues"), nullptr},
        {"simbolos de control", "{\\rtf1\\ansi a\\{b\\}c\\\\d\\~e\\tab f\\line g\\par}",
         QStringLiteral("a{b}c\\d\u00A0e\tf\u2028g"), QStringLiteral("a{b}"), nullptr},
        {"campo con resultado",
         "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt enlace}}\\par}",
         QStringLiteral("enlace"), QStringLiteral("enlace"), nullptr},
        {"fichero danado", "{\\rtf1\\ansi abc {\\b def", QStringLiteral("abc def"), QStringLiteral("def"),
         [](const Tramo& t) { EXPECT_TRUE(t.negrita); }},
    };
    for (const Caso& caso : casos) {
        // Names the case in the failure message, since all of them share the same checks.
        SCOPED_TRACE(caso.nombre);
        // A new document for each case, so that no text or format is carried over from the one
        // before.
        QTextDocument documento;
        ui::readRtf(caso.rtf, documento);
        // The raw text keeps non-breaking spaces and line breaks as they were read.
        EXPECT_EQ(documento.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), caso.texto);
        const std::vector<Tramo> tramos = tramosDe(documento);
        const Tramo* tramo = tramoCon(tramos, caso.buscado);
        // Stops before the pointer is used. A failed ASSERT leaves the whole test, so the
        // remaining cases do not run either.
        ASSERT_NE(tramo, nullptr);
        if (caso.comprobar)
            caso.comprobar(*tramo);
    }
}

// Each \pard returns the paragraph to its defaults. The second must therefore lose the centring
// and the third the indent, or the formats would run on to the end of the document.
TEST(RtfTest, ParagraphsKeepTheirAlignmentAndIndent)
{
    QTextDocument documento;
    ui::readRtf("{\\rtf1\\ansi\\pard\\qc centrado\\par\\pard\\li400 sangrado\\par\\pard izquierda\\par}",
                documento);
    ASSERT_EQ(documento.blockCount(), 3) << "the closing \\par ends the last paragraph";
    EXPECT_TRUE(documento.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHCenter);
    // A twip is a twentieth of a point, so \li400 is 400 / 20 = 20.
    EXPECT_EQ(documento.findBlockByNumber(1).blockFormat().leftMargin(), 20.0) << "twips to points";
    EXPECT_TRUE(documento.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignLeft);
    EXPECT_EQ(documento.findBlockByNumber(2).blockFormat().leftMargin(), 0.0);
}

// Builds a document in memory, writes it as RTF, reads it into a second one and compares text,
// paragraphs and formats. The sample has what needs special care in RTF: braces, a backslash, a
// tab, accented letters, the euro sign and a character beyond 16 bits.
TEST(RtfTest, WhatIsWrittenReadsBackTheSame)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    QTextCharFormat negrita;
    negrita.setFontWeight(QFont::Bold);
    negrita.setFontFamilies({QStringLiteral("Arial")});
    negrita.setFontPointSize(14);
    cursor.insertText(QStringLiteral("Otitis {media} "), negrita);
    QTextCharFormat oliva;
    // No font family is set for this run, while the first one sets no colour, so the writer is
    // also tried with formats that are only partly filled in.
    oliva.setForeground(QColor(128, 128, 0));
    oliva.setFontItalic(true);
    oliva.setFontUnderline(true);
    oliva.setFontPointSize(10);
    cursor.insertText(QStringLiteral("niño \\ 5 € ") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                          QStringLiteral("\tfin"),
                      oliva);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignHCenter);
    centrado.setLeftMargin(20);
    cursor.insertBlock(centrado);
    // The empty format is passed explicitly. Otherwise the cursor would go on with the olive
    // italics of the text before it.
    cursor.insertText(QStringLiteral("Segundo párrafo"), QTextCharFormat());
    // Leaves a third paragraph with no text. It must survive the trip even though the \par that
    // closes a file starts no paragraph of its own.
    cursor.insertBlock(QTextBlockFormat());

    const QByteArray rtf = ui::writeRtf(original);
    EXPECT_TRUE(ui::isRtf(rtf));
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison unnoticed.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF is written in 7-bit text";
    QTextDocument leido;
    ui::readRtf(rtf, leido);
    EXPECT_EQ(leido.toPlainText(), original.toPlainText());
    ASSERT_EQ(leido.blockCount(), 3) << "an empty last paragraph is kept";
    EXPECT_TRUE(leido.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(leido.findBlockByNumber(1).blockFormat().leftMargin(), 20.0);

    const std::vector<Tramo> tramos = tramosDe(leido);
    const Tramo* otitis = tramoCon(tramos, QStringLiteral("Otitis"));
    ASSERT_NE(otitis, nullptr);
    EXPECT_TRUE(otitis->negrita);
    EXPECT_EQ(otitis->fuente, QStringLiteral("Arial"));
    EXPECT_EQ(otitis->puntos, 14);
    // Black as an explicit colour would fail here: a run written without a colour must come back
    // without one.
    EXPECT_FALSE(otitis->color.isValid());
    // Runs are looked up by one word and not by their full text, so the check still holds if the
    // reader splits a run into several pieces.
    const Tramo* nino = tramoCon(tramos, QStringLiteral("niño"));
    ASSERT_NE(nino, nullptr);
    EXPECT_FALSE(nino->negrita);
    EXPECT_TRUE(nino->cursiva);
    EXPECT_TRUE(nino->subrayado);
    EXPECT_EQ(nino->color, QColor(128, 128, 0));
    EXPECT_EQ(nino->puntos, 10);
}

// Follows the three outcomes of richTextFromFile: an RTF file comes back as HTML, another text as
// HTML that displays it literally, and a missing file as an EFOpenError.
TEST(RtfTest, AFileGivesRichTextOrPlainTextAndAMissingOneAnError)
{
    QTemporaryDir carpeta;
    const QString rtf = carpeta.filePath(QStringLiteral("plantilla.rtf"));
    writeFile(rtf, "{\\rtf1\\ansi {\\b Exploraci\\'f3n:}\\par}");
    const QString html = ui::richTextFromFile(rtf);
    // The result has to be recognisable as rich text and not be the RTF source, whose commands
    // would otherwise appear as text.
    EXPECT_TRUE(Qt::mightBeRichText(html));
    QTextDocument documento;
    documento.setHtml(html);
    EXPECT_EQ(documento.toPlainText(), QStringLiteral("Exploración:"));

    struct Caso
    {
        const char* nombre;
        QByteArray contenido;
        QString texto;
    };
    // Nothing in the files tells their encoding. The first is valid UTF-8; in the second 0xF1 is
    // followed by a space, which UTF-8 does not allow, so the bytes must be read in code page 1252
    // as ñ and €.
    for (const Caso& caso : {Caso{"utf-8", "Otitis <b>media</b>\ncon ni\xc3\xb1o",
                                  QStringLiteral("Otitis <b>media</b>\ncon niño")},
                             Caso{"pagina de codigos", "ni\xf1o \x80", QStringLiteral("niño €")}}) {
        SCOPED_TRACE(caso.nombre);
        // Both cases use one file name, the second content taking the place of the first.
        const QString fichero = carpeta.filePath(QStringLiteral("texto.txt"));
        writeFile(fichero, caso.contenido);
        QTextDocument plano;
        // setHtml would take a bare <b> as markup and drop it from the plain text. Finding it
        // there proves that the angle brackets were escaped.
        plano.setHtml(ui::richTextFromFile(fichero));
        EXPECT_EQ(plano.toPlainText(), caso.texto)
            << "text that is no RTF is shown as it is, markup included";
    }

    EXPECT_THROW(ui::richTextFromFile(carpeta.filePath(QStringLiteral("no-existe.rtf"))), db::EFOpenError);
}

// ---- the formatting bar ---------------------------------------------------------------------

class FormattingBarTest : public PatientsTest
{
protected:
    void SetUp() override
    {
        PatientsTest::SetUp();
        // The base SetUp can end early by a skip or a failed ASSERT without stopping this one, and
        // source is needed just below.
        if (IsSkipped() || HasFatalFailure())
            return;
        form = std::make_unique<ui::FormBase>(QStringLiteral("Prueba"));
        auto* capa = new QVBoxLayout(form.get());
        // The editor is made before the bar, which takes it as the edit it works on.
        editor = new ui::DBRichEdit(source.get(), QStringLiteral("NOTAS"), form.get());
        bar = new ui::RichTextToolbar(editor, form.get());
        // A second field to move the focus to. The tests rely on leaving the editor or the size
        // box to have its contents taken over.
        otro = new QLineEdit(form.get());
        capa->addWidget(bar);
        capa->addWidget(editor);
        capa->addWidget(otro);
        form->resize(700, 400);
        ASSERT_TRUE(showActive(*form));
    }

    void TearDown() override
    {
        // Destroying the form also deletes the editor, the bar and the extra field. It has to
        // happen while the data source they use still exists, so before the base TearDown.
        form.reset();
        PatientsTest::TearDown();
    }

    // Types `texto` into the editor and selects it.
    void teclearYSeleccionar(const QString& texto)
    {
        editor->setFocus();
        QTest::keyClicks(editor, texto);
        // textCursor() returns a copy. Selecting in it changes nothing on screen until it is
        // handed back with setTextCursor.
        QTextCursor todo = editor->textCursor();
        todo.select(QTextCursor::Document);
        editor->setTextCursor(todo);
    }

    std::unique_ptr<ui::FormBase> form;
    // This and the next two pointers belong to the form as its children: they are not deleted here
    // and must not be used after form.reset().
    ui::DBRichEdit* editor = nullptr;
    ui::RichTextToolbar* bar = nullptr;
    QLineEdit* otro = nullptr;
};

// Only looks at the bar and presses nothing, so the final check on the state shows that filling in
// font, size and colour at the start does not count as an edit.
TEST_P(FormattingBarTest, StartsInTheBarsFontSizeAndColourWithoutEditingTheRow)
{
    EXPECT_EQ(bar->CampoFuentes->currentText(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(bar->CampoTamanio->Text(), QStringLiteral("10"));
    EXPECT_EQ(bar->CampoColores->currentText(), QStringLiteral("Negro"));
    QStringList colores;
    for (int i = 0; i < bar->CampoColores->count(); ++i)
        colores << bar->CampoColores->itemText(i);
    EXPECT_EQ(colores, (QStringList{"Negro", "Azul Marino", "Azul", "Rojo", "Marrón", "Verde", "Oliva",
                                    "Rosa", "Amarillo"}));
    EXPECT_EQ(bar->BotonNegrita->text(), QStringLiteral("N"));
    EXPECT_EQ(bar->BotonCursiva->text(), QStringLiteral("C"));
    EXPECT_EQ(bar->BotonSubrayado->text(), QStringLiteral("S"));
    // Mind the names: BotonIzda increases the indent and BotonDcha decreases it. The indent test
    // depends on this.
    EXPECT_EQ(bar->BotonIzda->toolTip(), QStringLiteral("Aumentar Sangría"));
    EXPECT_EQ(bar->BotonDcha->toolTip(), QStringLiteral("Disminuir Sangría"));
    EXPECT_EQ(patients->State(), db::DataSetState::Browse) << "showing the bar changes nothing";
}

// Each style button is clicked twice, and both the text's format and the button's pressed look are
// checked each time. The second click removes the style, so the next button starts with plain
// text.
TEST_P(FormattingBarTest, StyleButtonsFormatTheSelectionAndShowIt)
{
    teclearYSeleccionar(QStringLiteral("texto"));
    struct Caso
    {
        QToolButton* boton;
        std::function<bool(const QTextCharFormat&)> formato;
    };
    for (const Caso& caso :
         {Caso{bar->BotonNegrita, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
          Caso{bar->BotonCursiva, [](const QTextCharFormat& f) { return f.fontItalic(); }},
          Caso{bar->BotonSubrayado, [](const QTextCharFormat& f) { return f.fontUnderline(); }}}) {
        SCOPED_TRACE(caso.boton->objectName().toStdString());
        caso.boton->click();
        // With a selection, the cursor's format is that of the character just before its position,
        // here the last letter selected.
        EXPECT_TRUE(caso.formato(editor->textCursor().charFormat()));
        EXPECT_TRUE(caso.boton->isChecked());
        caso.boton->click();
        EXPECT_FALSE(caso.formato(editor->textCursor().charFormat()));
        EXPECT_FALSE(caso.boton->isChecked());
    }
    // The alignment buttons exclude one another: choosing one must release the other, so the test
    // checks the one that was not pressed.
    bar->BotonCentrar->click();
    EXPECT_TRUE(editor->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(bar->BotonIzquierda->isChecked());
    bar->BotonIzquierda->click();
    EXPECT_TRUE(editor->alignment() & Qt::AlignLeft);
    EXPECT_FALSE(bar->BotonCentrar->isChecked());
}

TEST_P(FormattingBarTest, ANamedColourShowsByItsNameAndAnyOtherLeavesTheList)
{
    teclearYSeleccionar(QStringLiteral("oliva gris negro"));
    // Puts the anchor at desde and extends the selection to hasta, the end not included. In "oliva
    // gris negro" the words are at 0 to 5, 6 to 10 and 11 to 16.
    auto seleccionar = [this](int desde, int hasta) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(desde);
        cursor.setPosition(hasta, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    };
    seleccionar(0, 5);
    const int oliva = bar->CampoColores->findText(QStringLiteral("Oliva"));
    bar->CampoColores->setCurrentIndex(oliva);
    // Setting the index by code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    Q_EMIT bar->CampoColores->activated(oliva);
    EXPECT_EQ(editor->textCursor().charFormat().foreground().color(), QColor(128, 128, 0));
    seleccionar(6, 10);
    QTextCharFormat gris;
    // A colour that matches none of the names in the list.
    gris.setForeground(QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(editor->mergeFormat(gris));

    struct Caso
    {
        const char* nombre;
        int desde;
        int hasta;
        QString color;
    };
    // The order of the cases matters. An unlisted colour leaves the name already shown, so the
    // same word "gris" reads Oliva after the olive word and Negro after the black one.
    for (const Caso& caso : {Caso{"oliva", 0, 5, QStringLiteral("Oliva")},
                             Caso{"otro color deja el anterior", 6, 10, QStringLiteral("Oliva")},
                             Caso{"sin color es negro", 11, 16, QStringLiteral("Negro")},
                             Caso{"otro color tras negro", 6, 10, QStringLiteral("Negro")}}) {
        SCOPED_TRACE(caso.nombre);
        seleccionar(caso.desde, caso.hasta);
        EXPECT_EQ(bar->CampoColores->currentText(), caso.color);
    }
}

// Sets a starting indent directly in the paragraph, clicks once and reads the result. A step that
// would pass either limit is refused whole and not shortened: from 5, one step down would give -5,
// so the indent stays at 5 instead of going to 0.
TEST_P(FormattingBarTest, TheIndentMovesInStepsOfTenAndNeverBelowZero)
{
    teclearYSeleccionar(QStringLiteral("sangria"));
    struct Paso
    {
        const char* nombre;
        double antes;
        bool mas;
        double despues;
    };
    for (const Paso& paso :
         {Paso{"de 0 a 10", 0, true, 10}, Paso{"de 10 a 20", 10, true, 20}, Paso{"de 20 a 10", 20, false, 10},
          Paso{"de 10 a 0", 10, false, 0}, Paso{"a 5 no baja", 5, false, 5}, Paso{"a 0 no baja", 0, false, 0},
          Paso{"de 5 a 15", 5, true, 15}}) {
        SCOPED_TRACE(paso.nombre);
        QTextBlockFormat formato;
        formato.setLeftMargin(paso.antes);
        // The cursor is a temporary copy, but a format merged through it changes the document
        // itself.
        editor->textCursor().mergeBlockFormat(formato);
        (paso.mas ? bar->BotonIzda : bar->BotonDcha)->click();
        EXPECT_EQ(ui::RichTextToolbar::indentOf(*editor), paso.despues);
    }
    // Never past the edit's width.
    const double ancho = editor->viewport()->width() * 72.0 / editor->logicalDpiX();
    QTextBlockFormat casiAlFinal;
    // Five points short of the edge, so a step of ten would overshoot. With a width of 360 the
    // indent is 355, and 365 must be refused.
    casiAlFinal.setLeftMargin(std::floor(ancho) - 5);
    editor->textCursor().mergeBlockFormat(casiAlFinal);
    bar->BotonIzda->click();
    EXPECT_EQ(ui::RichTextToolbar::indentOf(*editor), std::floor(ancho) - 5);
}

TEST_P(FormattingBarTest, TheSizeIsSetWhenTheFieldIsLeftAndABlankOneIsAnError)
{
    teclearYSeleccionar(QStringLiteral("grande"));
    bar->CampoTamanio->setFocus();
    // Selects the old size so that the typing replaces it; otherwise the digits would be added to
    // the 10 already there.
    bar->CampoTamanio->selectAll();
    QTest::keyClicks(bar->CampoTamanio, QStringLiteral("18"));
    // Moving the focus away is what applies the size. Until then the editor's text keeps the old
    // one.
    otro->setFocus();
    EXPECT_EQ(editor->textCursor().charFormat().fontPointSize(), 18);

    CapturedErrors errores;
    bar->CampoTamanio->setFocus();
    bar->CampoTamanio->selectAll();
    QTest::keyClick(bar->CampoTamanio, Qt::Key_Delete);
    otro->setFocus();
    // A blank field cannot be turned into a number. The error is reported as it would be to the
    // user, and then both the text and the field must go back to 18.
    EXPECT_EQ(errores.classes, QStringList{QStringLiteral("EConvertError")});
    EXPECT_EQ(editor->textCursor().charFormat().fontPointSize(), 18) << "the size stays as it was";
    EXPECT_EQ(bar->CampoTamanio->Text(), QStringLiteral("18"));
}

// Starts from a stored, unedited row, so the change to Edit can only come from the format button,
// no key having been typed.
TEST_P(FormattingBarTest, FormattingStartsTheEditAndIsStored)
{
    patients->Edit();
    patients->FieldByName(QStringLiteral("NOTAS"))->setAsString(QStringLiteral("texto guardado"));
    patients->Post();
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("texto guardado"));
    ASSERT_EQ(patients->State(), db::DataSetState::Browse);
    editor->setFocus();
    QTextCursor todo = editor->textCursor();
    todo.select(QTextCursor::Document);
    editor->setTextCursor(todo);
    bar->BotonSubrayado->click();
    EXPECT_EQ(patients->State(), db::DataSetState::Edit)
        << "a format command starts the edit as a keystroke does";
    EXPECT_TRUE(editor->isModified());
    // Leaving the editor is what hands its contents to the field, so it must come before the Post
    // or the underline would not be stored.
    otro->setFocus();
    patients->Post();
    // Looks for the word that HTML uses for the style, which shows that the formatting is stored
    // and not just the text.
    EXPECT_TRUE(storedValue(QStringLiteral("00001"), QStringLiteral("NOTAS"))
                    .toString()
                    .contains(QStringLiteral("underline")));
}

TEST_P(FormattingBarTest, InTheInformationModeTheBarDescribesItselfAndChangesNothing)
{
    teclearYSeleccionar(QStringLiteral("texto"));
    // Ends the edit begun by the typing: the focus leaves the editor and the row is posted. Only
    // then does the check for Browse at the end say anything about the buttons.
    otro->setFocus();
    patients->Post();
    ui::InformationMode::setOn(true);
    bar->BotonNegrita->click();
    // A button that can be checked changes its own state before its clicked signal is sent, so the
    // bar has to undo that when the click was only a question.
    EXPECT_FALSE(bar->BotonNegrita->isChecked());
    EXPECT_EQ(
        form->balloon()->text(),
        QStringLiteral(
            "Botones utilizados para cambiar el estilo de la fuente por negrita, subrayado o cursiva."));
    bar->BotonIzda->click();
    EXPECT_EQ(form->balloon()->text(),
              QStringLiteral("Botón utilizado para desplazar el texto hacia la derecha."));
    EXPECT_EQ(ui::RichTextToolbar::indentOf(*editor), 0);
    // The colour box is a list and has no click() like the buttons, so it gets a real mouse press.
    QTest::mouseClick(bar->CampoColores, Qt::LeftButton);
    EXPECT_EQ(form->balloon()->text(),
              QStringLiteral("Seleccione el color de la fuente entre los existentes."));
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
}

// Makes the same call twice, first with the row locked by another connection and then free, to
// show that a refusal leaves nothing behind that would hinder the second try.
TEST_P(FormattingBarTest, ReplacingTheTextStartsTheEditOrChangesNothingOnALockedRow)
{
    {
        // The inner block limits the life of the second connection and its table. Their end lets
        // go of the row, without which the call after the block would be refused as well.
        auto other = openStore(QStringLiteral("OtroPuesto"));
        db::Table elsewhere(*other, patientsDef());
        elsewhere.Open();
        elsewhere.Edit();
        CapturedErrors errores;
        // The edit has to be obtained before the text is replaced. If the text came first, the
        // editor would show content that the locked row cannot take.
        EXPECT_FALSE(editor->replaceContent(QStringLiteral("<b>importada</b>")));
        EXPECT_EQ(errores.messages, QStringList{QStringLiteral("Record locked by another user.")});
        EXPECT_EQ(editor->toPlainText(), QString());
        EXPECT_FALSE(editor->isModified());
        EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    }
    EXPECT_TRUE(editor->replaceContent(QStringLiteral("<b>importada</b>")));
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
    EXPECT_TRUE(editor->isModified());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("importada"));
    // As with typed text, the new content reaches the field when the focus leaves the editor, so
    // this precedes the Post.
    otro->setFocus();
    patients->Post();
    EXPECT_TRUE(storedValue(QStringLiteral("00001"), QStringLiteral("NOTAS"))
                    .toString()
                    .contains(QStringLiteral("importada")));
}

VELMORA_ENGINE_TESTS(FormattingBarTest);

} // namespace
