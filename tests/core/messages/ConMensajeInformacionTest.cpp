/*
 * Tests the numbered message dialog: PonerMensaje loads a title and detail lines for a number,
 * ShowModal runs the window, and a ScriptedDialogs callback clicks or types while it is open.
 * Results are read from the globals RespuestaMensaje and DetallesOcultos, from the modal result
 * and from the dialog's widgets. The fixture presets the answer to 7, so an answer that was never
 * written can be told from a written 0 or 1. Several tests load a second message into the same
 * dialog to see what carries over, and the last one checks the drawing, fonts and colours.
 */
#include "core/ConMensajeInformacion.h"

#include "support/ScriptedDialogs.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

// Splitting an empty string would give a list with one empty entry, so an empty memo is turned
// into an empty list here. Blank lines inside the text are kept as empty strings.
QStringList memoLines(const TMensajeInformacion& dialog)
{
    const QString text = dialog.MemoDetalles->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

class MensajeInformacionTest : public ::testing::Test
{
protected:
    // A value no handler writes, so a test sees whether a handler wrote the answer at all.
    void SetUp() override { RespuestaMensaje = 7; }

    // GoogleTest builds a new fixture for each test, so the dialog's widgets start fresh; what
    // carries over within a test comes from reusing this one object.
    TMensajeInformacion dialog;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(MensajeInformacionTest, MessageWithInsertedTextShowsTitleAndLinesAndAcceptAnswersOne)
{
    // The inserted text must appear in the first detail line as (27:10), while the title stays
    // without it.
    dialog.PonerMensaje(2, QStringLiteral("27:10"));
    dialogs.onDialog(QStringLiteral("TMensajeInformacion"), [this](QDialog& shown) {
        EXPECT_EQ(&shown, &dialog);
        EXPECT_EQ(dialog.EtiquetaMensajeInformacion->text(), QStringLiteral("Formato horario erróneo"));
        EXPECT_EQ(
            memoLines(dialog),
            (QStringList{QStringLiteral("  La hora  (27:10)  introducida no es correcta, ha de"),
                         QStringLiteral("seguir el formato: hh:mm (h = hora ; m = minutos)."), QString(),
                         QStringLiteral("  Ejemplos de formatos válidos: 12:25 ; 20:30 ; _9:30 "),
                         QStringLiteral("  Ejemplos de formatos erróneos: 1_:25 ; __:30 ; 27:10")}));
        QTest::mouseClick(dialog.LMDShapeLabelButton1, Qt::LeftButton);
        EXPECT_EQ(RespuestaMensaje, 1);
        return shown.result();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
    ASSERT_EQ(dialogs.seen().size(), 1);
    // The recorded number is the one given to PonerMensaje, not something read from the window's
    // text.
    EXPECT_EQ(dialogs.seen().front().messageNumber, 2);
    EXPECT_EQ(dialogs.seen().front().text, QStringLiteral("Formato horario erróneo"));
}

TEST_F(MensajeInformacionTest, DetallesTogglesTheHeightAndAnswersZeroWithoutClosing)
{
    dialog.PonerMensaje(53);
    // Counts closings: it must still be 0 after both toggles and reach 1 only with the Return key.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialogs.onDialog(QStringLiteral("TMensajeInformacion"), [this, &finished](QDialog& shown) {
        EXPECT_EQ(dialog.height(), 140);
        EXPECT_EQ(DetallesOcultos, 1);
        // The details lie below the window's lower edge.
        EXPECT_GE(dialog.MemoDetalles->geometry().top(), 140);

        // Opening the details grows the window by 124 pixels, from 140 to 264, which brings the
        // memo inside the visible face.
        QTest::mouseClick(dialog.BotonDetalles, Qt::LeftButton);
        EXPECT_EQ(dialog.height(), 264);
        EXPECT_EQ(DetallesOcultos, 0);
        EXPECT_EQ(RespuestaMensaje, 0);
        EXPECT_LE(dialog.MemoDetalles->geometry().bottom(), dialog.faceRect().bottom());

        // The click has already written 0, so the answer is set back to 7; the 0 expected after F1
        // can then only come from the key press.
        RespuestaMensaje = 7;
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(dialog.height(), 140);
        EXPECT_EQ(DetallesOcultos, 1);
        EXPECT_EQ(RespuestaMensaje, 0);
        EXPECT_EQ(finished.count(), 0);

        // Return accepts even though Detalles was used last, and its 1 replaces the 0 left by the
        // toggle.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(RespuestaMensaje, 1);
        EXPECT_EQ(finished.count(), 1);
        return shown.result();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.width(), 398);
}

TEST_F(MensajeInformacionTest, ShownDetailsStayShownForTheNextMessage)
{
    dialog.PonerMensaje(2, QStringLiteral("9:75"));
    dialogs.onDialog(QStringLiteral("TMensajeInformacion"), [this](QDialog& shown) {
        // The details are opened before accepting, so the dialog closes with them shown; that is
        // the state the next message must inherit.
        QTest::mouseClick(dialog.BotonDetalles, Qt::LeftButton);
        QTest::mouseClick(dialog.LMDShapeLabelButton1, Qt::LeftButton);
        return shown.result();
    });
    dialog.ShowModal();

    // A message without detail lines: the title only, the memo empty though shown.
    dialog.PonerMensaje(203);
    // The height is already right after PonerMensaje, without another ShowModal.
    EXPECT_EQ(dialog.height(), 264);
    EXPECT_EQ(DetallesOcultos, 0);
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->text(),
              QStringLiteral("El correo ha sido enviado satisfactoriamente."));
    EXPECT_TRUE(dialog.MemoDetalles->toPlainText().isEmpty());

    // "Detalles" again: the next message opens with its details hidden.
    QTest::mouseClick(dialog.BotonDetalles, Qt::LeftButton);
    dialog.PonerMensaje(53);
    EXPECT_EQ(dialog.height(), 140);
}

TEST_F(MensajeInformacionTest, NumberWithoutEntryKeepsThePreviousTitleAndEmptiesTheDetails)
{
    dialog.PonerMensaje(53);
    // Number 47 has no entry, so the title of 53 stays and the memo is emptied; the inserted text
    // must show up in neither.
    dialog.PonerMensaje(47, QStringLiteral("texto"));
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->text(), QStringLiteral("Registro editado por otro usuario"));
    EXPECT_TRUE(dialog.MemoDetalles->toPlainText().isEmpty());

    // The dialog is still recognised by number 47, although the title it shows belongs to 53.
    dialogs.onMessageNumber(47);
    dialog.ShowModal();
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().front().text, QStringLiteral("Registro editado por otro usuario"));
}

TEST_F(MensajeInformacionTest, EscClosesWithoutAnswering)
{
    dialog.PonerMensaje(57);
    dialogs.onDialog(QStringLiteral("TMensajeInformacion"), [this](QDialog& shown) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return shown.result();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Rejected);
    // The preset 7 survives, so after Esc only the modal result tells that the message was not
    // accepted; a caller reading just RespuestaMensaje would see its earlier value.
    EXPECT_EQ(RespuestaMensaje, 7);
}

TEST_F(MensajeInformacionTest, RoundedBorderlessWindowWithShadow)
{
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.size(), QSize(398, 140));

    // The corners are cut away; the face and the shadow band belong to the window.
    const QRegion shape = dialog.mask();
    EXPECT_FALSE(shape.contains(QPoint(1, 1)));
    // In a window of 398 by 140 the last pixel is (397, 139), so this point lies one pixel in from
    // the bottom right corner, as (1, 1) does at the top left.
    EXPECT_FALSE(shape.contains(QPoint(396, 138)));
    EXPECT_TRUE(shape.contains(QPoint(199, 70)));
    EXPECT_TRUE(shape.contains(QPoint(395, 70)));

    // Pixels are read at half height, away from the rounded corners: x = 3 falls on the face and x
    // = 396 on the dark band at the right edge.
    const QImage picture = dialog.grab().toImage();
    // Taken from the palette instead of a fixed colour, so the comparison follows the style the
    // tests run under.
    const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(picture.pixelColor(3, 70), tooltip);
    EXPECT_EQ(picture.pixelColor(396, 70), QColor(64, 64, 64));

    const QFont title = dialog.EtiquetaMensajeInformacion->font();
    // QFont::family gives the requested name, not the font actually found, so this does not depend
    // on Arial being installed.
    EXPECT_EQ(title.family(), QStringLiteral("Arial"));
    // pixelSize returns -1 for a font sized in points, so the title has to be set in pixels to
    // pass.
    EXPECT_EQ(title.pixelSize(), 13);
    EXPECT_TRUE(title.bold());
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->alignment(), Qt::AlignCenter);

    const QFont details = dialog.MemoDetalles->font();
    EXPECT_EQ(details.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(details.pixelSize(), 13);
    EXPECT_TRUE(details.bold());
    EXPECT_TRUE(dialog.MemoDetalles->isReadOnly());
    // The memo's background must match the face colour sampled above, so that the details blend
    // into the window.
    EXPECT_EQ(dialog.MemoDetalles->palette().color(QPalette::Base), tooltip);

    // Both buttons must share one look, so a change of style has to be made to the two together.
    for (const EllipseButton* button : {dialog.LMDShapeLabelButton1, dialog.BotonDetalles}) {
        EXPECT_EQ(button->fillColour(), QColor(0, 0, 128));
        EXPECT_EQ(button->textColour(), QColor(Qt::white));
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(dialog.LMDShapeLabelButton1->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(dialog.BotonDetalles->text(), QStringLiteral("Detalles"));
    EXPECT_LT(dialog.LMDShapeLabelButton1->x(), dialog.BotonDetalles->x());
}
