/*
 * Checks each way of answering the appointment warning, looking at both the global
 * RespuestaMensaje and the result of ShowModal. Each AnswerCase pairs an Action with the expected
 * answer; the parameterised test registers a ScriptedDialogs callback, and act performs the action
 * from inside it while ShowModal is running. Because the answer is a global shared with the
 * dialog's code, every run first gives it the opposite of the expected value. A separate test
 * covers the text, the window shape and the buttons without a modal run.
 */
#include "core/ConMensajeInformacion2.h"

#include "support/ScriptedDialogs.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

enum class Action { ClickAnular, ClickCancelar, Enter, F1, Esc, CloseWindow };

struct AnswerCase
{
    const char* name;
    Action action;
    // Expected RespuestaMensaje; 1 also requires ShowModal to return Accepted, and 0 requires
    // Rejected.
    quint8 answer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase; failures then print the case name instead of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class AgendaWarningAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

void act(TMensajeInformacion2& dialog, Action action)
{
    switch (action) {
    case Action::ClickAnular:
        QTest::mouseClick(dialog.BotonAnular, Qt::LeftButton);
        break;
    case Action::ClickCancelar:
        QTest::mouseClick(dialog.BotonCancelar, Qt::LeftButton);
        break;
    // Keys are sent to the dialog itself, not to a button, so these cases depend on how the window
    // routes them.
    case Action::Enter:
        QTest::keyClick(&dialog, Qt::Key_Return);
        break;
    case Action::F1:
        QTest::keyClick(&dialog, Qt::Key_F1);
        break;
    case Action::Esc:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Action::CloseWindow:
        dialog.show();
        // close() returns false when the close event is refused, so this also requires the dialog
        // to let itself be closed.
        EXPECT_TRUE(dialog.close());
        break;
    }
}

} // namespace

TEST_P(AgendaWarningAnswers, AnswerIsWrittenByTheDialogsOwnHandlers)
{
    const AnswerCase& c = GetParam();
    // The caller sets 1 before asking; a stale 1 must not survive a close that is not "Anular".
    RespuestaMensaje = c.answer == 1 ? 0 : 1;
    TMensajeInformacion2 dialog;
    dialog.PonerMensaje(QStringLiteral("10:30"));
    ScriptedDialogs dialogs;
    // Must be registered before ShowModal, which does not return until the dialog has been
    // answered.
    dialogs.onDialog(QStringLiteral("TMensajeInformacion2"), [&](QDialog& shown) {
        EXPECT_EQ(&shown, &dialog);
        act(dialog, c.action);
        // Checked before ShowModal returns, so the value cannot come from code that runs after the
        // modal loop.
        EXPECT_EQ(RespuestaMensaje, c.answer) << "written by the handler";
        EXPECT_FALSE(shown.isVisible());
        return shown.result();
    });
    EXPECT_EQ(dialog.ShowModal(), c.answer == 1 ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(RespuestaMensaje, c.answer);
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().front().text,
              QStringLiteral("Para las 10:30 Hrs. existe una cita establecida."));
}

INSTANTIATE_TEST_SUITE_P(Mensajes, AgendaWarningAnswers,
                         ::testing::Values(AnswerCase{"AnularClick", Action::ClickAnular, 1},
                                           AnswerCase{"AnularEnter", Action::Enter, 1},
                                           AnswerCase{"CancelarClick", Action::ClickCancelar, 0},
                                           AnswerCase{"CancelarF1", Action::F1, 0},
                                           AnswerCase{"Esc", Action::Esc, 0},
                                           AnswerCase{"WindowClosed", Action::CloseWindow, 0}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             // The name becomes the test name's suffix, so it must be unique in
                             // the list and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(MensajeInformacion2, TextNamesTheHourAndTheWindowIsRoundedAndBorderless)
{
    TMensajeInformacion2 dialog;
    dialog.PonerMensaje(QStringLiteral("09:00"));
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->text(),
              QStringLiteral("Para las 09:00 Hrs. existe una cita establecida."));
    // A second call on the same dialog must replace the hour, not add to the earlier text.
    dialog.PonerMensaje(QStringLiteral("17:15"));
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->text(),
              QStringLiteral("Para las 17:15 Hrs. existe una cita establecida."));

    EXPECT_EQ(dialog.objectName(), QStringLiteral("TMensajeInformacion2"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A point one pixel in from the top left corner falls outside the mask, which is what makes
    // the corner round.
    EXPECT_FALSE(dialog.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(dialog.mask().contains(dialog.rect().center()));
    EXPECT_EQ(dialog.BotonAnular->text(), QStringLiteral("Anular"));
    EXPECT_EQ(dialog.BotonCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_LT(dialog.BotonAnular->x(), dialog.BotonCancelar->x());
    EXPECT_EQ(dialog.EtiquetaMensajeInformacion->font().family(), QStringLiteral("Arial"));
}
