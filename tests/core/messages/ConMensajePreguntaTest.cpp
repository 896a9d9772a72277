/*
 * Drives the two question dialogs with clicks, key presses and a window close, and checks the
 * answer each of these leaves in the shared variable RespuestaMensaje. A dialog is prepared with
 * PonerMensaje and then run with ShowModal, while a ScriptedDialogs object created beforehand
 * supplies the reaction and records the number and text that were shown. Accepting must leave 1
 * and cancelling 0, in step with the QDialog result. RespuestaMensaje outlives the dialogs, so the
 * tests that read it give it a known value first. Two further tests cover numbers without text and
 * the appearance common to both dialogs.
 */
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"

#include "support/ScriptedDialogs.h"
#include "support/QtPrinters.h"

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

enum class Which { Pregunta, Pregunta2 };

// The dialog under test with question `number` set, as a caller prepares it.
std::unique_ptr<QuestionDialog> questionDialog(Which which, int number)
{
    // PonerMensaje is called on the concrete type, before the pointer is converted to the
    // QuestionDialog base that the tests work with.
    if (which == Which::Pregunta) {
        auto dialog = std::make_unique<TMensajePregunta>();
        dialog->PonerMensaje(number);
        return dialog;
    }
    auto dialog = std::make_unique<TMensajePregunta2>();
    dialog->PonerMensaje(number);
    return dialog;
}

// The script picks the dialog by this name, and the appearance test checks that the dialog really
// carries it.
QString objectNameOf(Which which)
{
    return which == Which::Pregunta ? QStringLiteral("TMensajePregunta")
                                    : QStringLiteral("TMensajePregunta2");
}

enum class Action { ClickLeft, ClickCancelar, Enter, Esc, CloseWindow };

// One way of ending one dialog. The answer also decides the expected result code: 1 goes with
// QDialog::Accepted and 0 with QDialog::Rejected.
struct AnswerCase
{
    const char* name;
    Which which;
    int number;
    QString question;
    QString leftCaption;
    Action action;
    quint8 answer;
};

// GoogleTest finds this overload through the argument's namespace, so a failing case is reported
// by its name and not as a dump of bytes.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuestionAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

// Keys go to the dialog itself, not to one of its buttons, so Enter and Escape are tested as the
// dialog's own ways of accepting and cancelling.
void act(QuestionDialog& dialog, Action action)
{
    switch (action) {
    case Action::ClickLeft:
        QTest::mouseClick(dialog.LMDShapeLabelButton1, Qt::LeftButton);
        break;
    case Action::ClickCancelar:
        QTest::mouseClick(dialog.BotonCancelar, Qt::LeftButton);
        break;
    case Action::Enter:
        QTest::keyClick(&dialog, Qt::Key_Return);
        break;
    case Action::Esc:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Action::CloseWindow:
        // As the window manager closes a shown window.
        dialog.show();
        EXPECT_TRUE(dialog.close());
        break;
    }
}

} // namespace

// RespuestaMensaje is checked twice: in the callback, straight after the action, and again when
// ShowModal has returned. The first check shows that the action itself wrote the answer, the
// second that ShowModal left it alone afterwards.
TEST_P(QuestionAnswers, AnswerIsWrittenByTheDialogsOwnHandlers)
{
    const AnswerCase& c = GetParam();
    // The opposite answer is left over from an earlier question.
    RespuestaMensaje = c.answer == 1 ? 0 : 1;
    std::unique_ptr<QuestionDialog> dialog = questionDialog(c.which, c.number);
    ScriptedDialogs dialogs;
    dialogs.onDialog(objectNameOf(c.which), [&](QDialog& shown) {
        EXPECT_EQ(dialog->EtiquetaMensaje->text(), c.question);
        EXPECT_EQ(dialog->LMDShapeLabelButton1->text(), c.leftCaption);
        act(*dialog, c.action);
        EXPECT_EQ(RespuestaMensaje, c.answer) << "written by the handler";
        EXPECT_FALSE(shown.isVisible());
        // Returns the result the dialog already holds, so the value compared after ShowModal comes
        // from the action and not from a code chosen by the script.
        return shown.result();
    });
    const int result = dialog->ShowModal();
    EXPECT_EQ(result, c.answer == 1 ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(RespuestaMensaje, c.answer);
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().front().messageNumber, c.number);
    EXPECT_EQ(dialogs.seen().front().text, c.question);
}

// The function at the end supplies the test name suffixes. GoogleTest needs them to be unique and
// limited to letters, digits and underscores, so CancelarClick and Pregunta2CancelarClick have to
// stay different.
INSTANTIATE_TEST_SUITE_P(
    Mensajes, QuestionAnswers,
    ::testing::Values(
        AnswerCase{"AceptarClick", Which::Pregunta, 1,
                   QStringLiteral("¿Borrar el paciente actualmente activo?"), QStringLiteral("Aceptar"),
                   Action::ClickLeft, 1},
        AnswerCase{"AceptarEnter", Which::Pregunta, 13,
                   QStringLiteral("¿Terminar la ejecución del Programa?"), QStringLiteral("Aceptar"),
                   Action::Enter, 1},
        AnswerCase{"CancelarClick", Which::Pregunta, 4, QStringLiteral("¿Desea anular la cita actual?"),
                   QStringLiteral("Aceptar"), Action::ClickCancelar, 0},
        AnswerCase{"CancelarEsc", Which::Pregunta, 8,
                   QStringLiteral("¿Desea borrar la consulta seleccionada?"), QStringLiteral("Aceptar"),
                   Action::Esc, 0},
        AnswerCase{"PreguntaWindowClosed", Which::Pregunta, 22, QStringLiteral("¿Borrar las Citas Antiguas?"),
                   QStringLiteral("Aceptar"), Action::CloseWindow, 0},
        AnswerCase{"ContinuarClick", Which::Pregunta2, 2, QStringLiteral("¿Aceptar el pedido seleccionado?"),
                   QStringLiteral("Continuar"), Action::ClickLeft, 1},
        AnswerCase{"ContinuarEnter", Which::Pregunta2, 4,
                   QStringLiteral("¿Aceptar el presupuesto seleccionado?"), QStringLiteral("Continuar"),
                   Action::Enter, 1},
        AnswerCase{"Pregunta2CancelarClick", Which::Pregunta2, 3,
                   QStringLiteral("¿Está realmente seguro de aceptarlo?"), QStringLiteral("Continuar"),
                   Action::ClickCancelar, 0},
        AnswerCase{"Pregunta2CancelarEsc", Which::Pregunta2, 1,
                   QStringLiteral("Código de Paciente NULO, ¿Desea continuar?"), QStringLiteral("Continuar"),
                   Action::Esc, 0},
        AnswerCase{"Pregunta2WindowClosed", Which::Pregunta2, 2,
                   QStringLiteral("¿Aceptar el pedido seleccionado?"), QStringLiteral("Continuar"),
                   Action::CloseWindow, 0}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(MensajePregunta, ScriptAnsweringWithAResultCodeLeavesTheSameAnswer)
{
    TMensajePregunta dialog;
    dialog.PonerMensaje(9);
    ScriptedDialogs dialogs;
    // Two answers are queued for the same number and used up in order: the first ShowModal is
    // accepted, the second rejected.
    dialogs.onMessageNumber(9, QDialog::Accepted).onMessageNumber(9, QDialog::Rejected);
    // Starting from 0 means the 1 expected after the first run must have been written by it; the
    // second run then has to turn that 1 back into 0.
    RespuestaMensaje = 0;
    dialog.ShowModal();
    EXPECT_EQ(RespuestaMensaje, 1);
    dialog.ShowModal();
    EXPECT_EQ(RespuestaMensaje, 0);
}

// Numbers 999 and 5 have no entry in their tables, so PonerMensaje leaves the label as the call
// before it set it.
TEST(MensajePregunta, NumberWithoutTextShowsThePreviousQuestion)
{
    TMensajePregunta pregunta;
    pregunta.PonerMensaje(40);
    pregunta.PonerMensaje(999);
    EXPECT_EQ(pregunta.EtiquetaMensaje->text(),
              QStringLiteral("¿Desea borrar el tipo de tarifa seleccionado?"));

    TMensajePregunta2 pregunta2;
    pregunta2.PonerMensaje(2);
    pregunta2.PonerMensaje(5);
    EXPECT_EQ(pregunta2.EtiquetaMensaje->text(), QStringLiteral("¿Aceptar el pedido seleccionado?"));

    ScriptedDialogs dialogs;
    // The script is matched on 5, the number last set, although the text on show still belongs to
    // 2: the number changes even when the text does not.
    dialogs.onMessageNumber(5, QDialog::Rejected);
    pregunta2.ShowModal();
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().front().text, QStringLiteral("¿Aceptar el pedido seleccionado?"));
}

TEST(MensajePregunta, LooksOfBothQuestionDialogs)
{
    const QColor paleYellow(255, 255, 176);
    for (Which which : {Which::Pregunta, Which::Pregunta2}) {
        std::unique_ptr<QuestionDialog> dialog = questionDialog(which, 1);
        // Adds the dialog's name to failures in this pass of the loop, which would otherwise look
        // the same for both dialogs.
        SCOPED_TRACE(objectNameOf(which).toStdString());
        EXPECT_EQ(dialog->objectName(), objectNameOf(which));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(dialog->size(), QSize(393, 137));
        EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(160, 160, 164));
        EXPECT_EQ(dialog->PanelMensaje->palette().color(QPalette::Window), paleYellow);
        EXPECT_EQ(dialog->EtiquetaMensaje->alignment(), Qt::AlignCenter);
        EXPECT_EQ(dialog->EtiquetaMensaje->font().pixelSize(), 13);
        EXPECT_TRUE(dialog->EtiquetaMensaje->font().bold());
        EXPECT_EQ(dialog->BotonCancelar->text(), QStringLiteral("Cancelar"));
        for (const EllipseButton* button : {dialog->LMDShapeLabelButton1, dialog->BotonCancelar}) {
            EXPECT_EQ(button->fillColour(), paleYellow);
            EXPECT_EQ(button->textColour(), QColor(Qt::black));
            EXPECT_TRUE(button->font().bold());
        }
        EXPECT_LT(dialog->LMDShapeLabelButton1->x(), dialog->BotonCancelar->x());
    }
}
