/*
 * Tests scripted dialog answers through DialogRunner, covering both answered requests and the
 * failures raised when script and program disagree. Failing cases sit in helper functions that own
 * their ScriptedDialogs, so failures from its destructor also fall inside EXPECT_NONFATAL_FAILURE.
 * That macro wants exactly one failure containing the given text. Tests of answered requests queue
 * expectations first and then show the dialogs in the same order.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using velmora::test::ScriptedDialogs;
using velmora::ui::DialogRunner;
using velmora::ui::DialogScript;

namespace {

// A dialog shown with no script entry: the runner must fail the test and return at once.
int runUnscriptedDialog()
{
    // With nothing queued, answer() reports one failure and the destructor has none to add.
    ScriptedDialogs dialogs;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TDialogoSinGuion"));
    return DialogRunner::exec(dialog);
}

void runUnscriptedMessageBox()
{
    ScriptedDialogs dialogs;
    // Cancel is among the buttons offered, so the unscripted request is answered with Cancel
    // rather than NoButton.
    DialogRunner::message(QMessageBox::Question, nullptr, QStringLiteral("Pregunta"),
                          QStringLiteral("¿Seguro?"), QMessageBox::Yes | QMessageBox::Cancel);
}

void leaveExpectationUnused()
{
    ScriptedDialogs dialogs;
    // The entry is still queued when the function returns, so the failure comes from the
    // destructor.
    dialogs.onMessageNumber(39);
}

} // namespace

TEST(ScriptedDialogs, UnscriptedDialogFailsTheTestWithoutWaiting)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_NONFATAL_FAILURE(runUnscriptedDialog(), "unscripted dialog 'TDialogoSinGuion'");
    EXPECT_NONFATAL_FAILURE(runUnscriptedMessageBox(), "unscripted message box");
    // The limit covers both calls together; a modal loop would have nobody to close it.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(ScriptedDialogs, ExpectationNeverShownFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(leaveExpectationUnused(), "message 39 was never shown");
}

TEST(ScriptedDialogs, DialogIsDrivenByItsScriptAndReturnsItsResult)
{
    ScriptedDialogs dialogs;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TClaveUsuario"));
    // Being a child of the dialog lets the script's findChild reach the field, and leaves its
    // deletion to the dialog.
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("EditClave"));
    (new QVBoxLayout(&dialog))->addWidget(edit);

    dialogs.onDialog(QStringLiteral("TClaveUsuario"), [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("EditClave"))->setText(QStringLiteral("secreta"));
        // accept() sets the dialog's result to Accepted, and returning that result hands the same
        // code to exec(), so the two checks below agree.
        d.accept();
        return d.result();
    });
    EXPECT_EQ(DialogRunner::exec(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("secreta"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.allUsed());
}

TEST(ScriptedDialogs, NumberedMessagesAreCapturedWithTheirText)
{
    ScriptedDialogs dialogs;
    // The first exec must show 53 and gets Accepted, the second must show 39 and gets Rejected;
    // swapping them would fail on the first.
    dialogs.onMessageNumber(53, QDialog::Accepted).onMessageNumber(39, QDialog::Rejected);
    QDialog first;
    QDialog second;
    EXPECT_EQ(DialogRunner::exec(first, 53, QStringLiteral("Registro editado por otro usuario")),
              QDialog::Accepted);
    EXPECT_EQ(DialogRunner::exec(second, 39, QStringLiteral("Cierre las ventanas")), QDialog::Rejected);
    EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{53, 39}));
    EXPECT_EQ(dialogs.seen().front().text, QStringLiteral("Registro editado por otro usuario"));
}

TEST(ScriptedDialogs, MessageBoxesAndFileDialogsAreAnswered)
{
    ScriptedDialogs dialogs;
    // Four answers for four requests in this order: Yes for the message box, a path for saving, an
    // empty path that cancels opening, and a folder path.
    dialogs.onMessageBox(QMessageBox::Yes)
        .onFile(QStringLiteral("/tmp/copia.zip"))
        .onFile(QString())
        .onFile(QStringLiteral("/tmp/carpeta"));

    EXPECT_EQ(DialogRunner::message(QMessageBox::Question, nullptr, QStringLiteral("T"),
                                    QStringLiteral("¿Borrar?"), QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    EXPECT_EQ(
        DialogRunner::saveFileName(nullptr, QStringLiteral("Guardar"), {}, QStringLiteral("*.zip|*.zip")),
        QStringLiteral("/tmp/copia.zip"));
    EXPECT_EQ(DialogRunner::openFileName(nullptr, QStringLiteral("Abrir")), QString());
    EXPECT_EQ(DialogRunner::existingDirectory(nullptr, QStringLiteral("Carpeta")),
              QStringLiteral("/tmp/carpeta"));
    // Fatal on a wrong size, because at(1) below needs at least two entries. Index 0 is the
    // message box, index 1 the save dialog.
    ASSERT_EQ(dialogs.seen().size(), 4);
    EXPECT_EQ(dialogs.seen().at(1).title, QStringLiteral("Guardar"));
}

// Outside any script, a dialog fails the test at once instead of waiting for a person.
TEST(ScriptedDialogs, DialogOutsideAnyScriptFailsWithoutWaiting)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TDialogoSuelto"));
    // The inner comparison must hold as well: if it failed, there would be two failures and the
    // outer macro would reject them.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(DialogRunner::exec(dialog), int(QDialog::Rejected)),
                            "unexpected dialog 'TDialogoSuelto'");
}

TEST(ScriptedDialogs, RemovingTheScriptRestoresThePreviousOne)
{
    // The test main's own script answers dialogs no test scripted.
    DialogScript* const base = DialogRunner::script();
    ASSERT_NE(base, nullptr);
    {
        ScriptedDialogs outer;
        {
            ScriptedDialogs inner;
            EXPECT_EQ(DialogRunner::script(), &inner);
        }
        // The inner object saved the outer one when it was built, so its destructor restores that
        // and not the base script.
        EXPECT_EQ(DialogRunner::script(), &outer);
    }
    EXPECT_EQ(DialogRunner::script(), base);
}
