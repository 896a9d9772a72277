// The cash-book window opened by the main menu, its entry dialogs and its report dialog,
// driven with keys and clicks as a person does.
#include "CajaFixture.h"
#include "billing/ConDiarioDeCaja.h"
#include "billing/ConEntregaApuntes.h"
#include "billing/ConListadoDeCaja.h"
#include "billing/ConModificarApunte.h"
#include "billing/VentanasFacturacion.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TDrawDBGrid.h"
#include "platform/ui/UiTestSupport.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using velmora::test::CajaFixture;
using velmora::test::CapturedErrors;
using velmora::test::ScriptedDialogs;
using velmora::test::showActive;
using velmora::test::waitFor;

namespace {

// Drives the window through the main menu and the keyboard, then checks what reached the store.
// Entries are seeded first and `abrir` then runs menu command 23. Dialogs hold up the key or click
// that opens them, so a test queues its answers in ScriptedDialogs beforehand; each handler fills
// in its dialog, presses a button and hands back the result. Afterwards the stored rows are read
// by SQL, and the state of datos->Cajas, the table the window and the tests share, is checked too.
// TearDown closes the window before the data goes away.
class DiarioDeCajaTest : public CajaFixture
{
protected:
    void SetUp() override
    {
        CajaFixture::SetUp();
        registrarVentanasFacturacion();
    }

    void TearDown() override
    {
        // No main window exists when a test ended before calling `abrir`.
        if (main) {
            main->areaHijas()->closeAllSubWindows();
            // A subwindow may leave the list only after events have run, so the wait comes before
            // the base class takes down the data the window shows.
            waitFor([this] { return main->areaHijas()->subWindowList().isEmpty(); });
        }
        CajaFixture::TearDown();
    }

    // The cash book as the menu opens it, in a shown main window.
    TDiarioDeCaja* abrir()
    {
        // The main window is created once per test and reused by further calls.
        if (!main) {
            crearMain();
            showActive(*main);
        }
        main->ejecutar(23);
        const QList<QMdiSubWindow*> hijas = main->areaHijas()->subWindowList();
        // Anything but exactly one child window gives null, as does a window of another class
        // below, so callers assert on the result before using it.
        if (hijas.size() != 1)
            return nullptr;
        auto* ventana = qobject_cast<TDiarioDeCaja*>(hijas.first()->widget());
        // Focus checks need an active window, as QApplication::focusWidget reports nothing while
        // the application has none.
        if (ventana)
            QApplication::setActiveWindow(main.get());
        return ventana;
    }

    bool cerrada()
    {
        // Waits for the subwindow to go, and gives false if it is still there when the wait ends.
        return waitFor([this] { return main->areaHijas()->subWindowList().isEmpty(); });
    }
};

// Types `texto` into an amount box as a person does: the box first, then the keys.
void teclear(QLineEdit* caja, const QString& texto)
{
    caja->setFocus();
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

void teclearFecha(ui::DateEdit* caja, const QString& cifras)
{
    caja->setFocus();
    // Typing starts at the first digit and runs over the date already there. The box keeps the
    // slashes, so only digits are passed: "05062024" gives 05/06/2024.
    caja->setCursorPosition(0);
    QTest::keyClicks(caja, cifras);
}

TEST_F(DiarioDeCajaTest, OpensOnTheLastEntryAndGivesItsClaimBackOnClosing)
{
    apunte(QDate(2024, 3, 1), 10.0, QVariant(), QStringLiteral("primero"));
    apunte(QDate(2024, 3, 2), QVariant(), 5.0, QStringLiteral("segundo"));
    apunte(QDate(2024, 3, 3), 7.5, QVariant(), QStringLiteral("tercero"));
    // The rows are written before the window opens, because the entry it selects on opening is
    // what the next checks look at.
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Diario de Caja"));
    EXPECT_EQ(ventana->Panel2->text(), QStringLiteral("Diario de Caja"));
    ASSERT_TRUE(datos->Cajas->Active());
    EXPECT_EQ(datos->CajasCONCEPTO->AsString(), QStringLiteral("tercero"));
    // Rows count from 0, so the third entry is row 2.
    EXPECT_TRUE(waitFor([&] { return ventana->DrawDBGrid1->currentIndex().row() == 2; }));
    EXPECT_FALSE(main->Action(23)->isEnabled()) << "one cash book at a time";
    // Command 27 is blocked along with the cash book's own command, and both must come back once
    // the window has closed.
    EXPECT_FALSE(main->Action(27)->isEnabled());

    ui::TDrawDBGrid& grid = *ventana->DrawDBGrid1;
    ASSERT_EQ(grid.model()->columnCount(), 4);
    QStringList titulos;
    for (int c = 0; c < 4; ++c)
        titulos << grid.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Fecha", "Ingreso", "Gasto", "Concepto"}));
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("10.00"));
    // The entry is an income, so its expense is null and shows as an empty cell, not as 0.00.
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), QString());
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), QStringLiteral("5.00"));
    EXPECT_FALSE(grid.editingEnabled());
    EXPECT_TRUE(grid.rowSelect());

    // Ctrl+Delete in the grid deletes nothing.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(numeroDeApuntes(), 3);

    // Esc reaches the window through the grid and closes it.
    QTest::keyClick(&grid, Qt::Key_Escape);
    ASSERT_TRUE(cerrada());
    EXPECT_FALSE(datos->Cajas->Active()) << "the cash book's claim is given back";
    EXPECT_TRUE(datos->Empresas->Active()) << "the menu's claim of the company data stays";
    // The commands may be enabled again a little after the subwindow has gone, hence the wait.
    EXPECT_TRUE(waitFor([&] { return main->Action(23)->isEnabled() && main->Action(27)->isEnabled(); }));
}

TEST_F(DiarioDeCajaTest, NewEntryIsStoredInTheColumnOfItsTypeAndSelected)
{
    struct Caso
    {
        bool ingreso;
        const char* importe;
        double guardado;
        const char* concepto;
    };
    // Zero and a negative amount go through the keyboard as well, so the reading of the box is
    // covered along with the storing.
    const Caso casos[] = {
        {false, "25", 25.0, "Material de oficina"},
        {true, "130.75", 130.75, "Consulta"},
        {false, "0", 0.0, "Gasto a cero"},
        {true, "-40", -40.0, "Reintegro al paciente"},
    };
    // With one entry already there, a new one cannot pass the row check just by being in the first
    // row.
    apunte(QDate(2024, 1, 1), 1.0, QVariant(), QStringLiteral("anterior"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    for (const Caso& caso : casos) {
        // Each round has its own script, so allUsed speaks for this round's dialog alone.
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TEntregaApuntes"), [&](QDialog& d) {
            // Casting to a reference throws if the dialog is of another class, so a wrong dialog
            // cannot go on unnoticed.
            auto& dialogo = dynamic_cast<TEntregaApuntes&>(d);
            EXPECT_TRUE(showActive(dialogo));
            EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Introducir Apunte"));
            EXPECT_EQ(dialogo.DateEdit1->date(), QDate::currentDate());
            EXPECT_EQ(dialogo.CurrencyEdit1->text(), QString()) << "the amount box starts empty";
            EXPECT_TRUE(dialogo.CbGasto->isChecked());
            EXPECT_EQ(dialogo.GrupoTipo->title(), QStringLiteral(" Tipo de Apunte "));
            // Typed day first: 05 06 2024 is 5 June, the date expected in the stored row.
            teclearFecha(dialogo.DateEdit1, QStringLiteral("05062024"));
            teclear(dialogo.CurrencyEdit1, QString::fromUtf8(caso.importe));
            teclear(dialogo.Edit1, QString::fromUtf8(caso.concepto));
            // The dialog opens with expense chosen, so an expense needs no click and its case also
            // tests that default.
            if (caso.ingreso)
                dialogo.CbIngreso->click();
            dialogo.BotonAceptar->click();
            return dialogo.result();
        });
        // The key press returns after the dialog has closed, so the store can be checked directly
        // below.
        QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F4);
        EXPECT_TRUE(dialogs.allUsed());

        const auto filas = guardados(QString::fromUtf8(caso.concepto));
        ASSERT_EQ(filas.size(), 1) << caso.concepto;
        // An income is expected in INGRESO with GASTO null, an expense the other way round.
        const QVariant& lleno = caso.ingreso ? filas.first().ingreso : filas.first().gasto;
        const QVariant& vacio = caso.ingreso ? filas.first().gasto : filas.first().ingreso;
        EXPECT_FALSE(lleno.isNull()) << caso.concepto;
        EXPECT_DOUBLE_EQ(lleno.toDouble(), caso.guardado) << caso.concepto;
        EXPECT_TRUE(vacio.isNull()) << caso.concepto;
        EXPECT_EQ(filas.first().fecha.toDate(), QDate(2024, 6, 5));
        EXPECT_EQ(datos->CajasCONCEPTO->AsString(), QString::fromUtf8(caso.concepto));
        EXPECT_TRUE(waitFor([&] {
            // The last row is the count less one: after the first round there are two entries and
            // the grid must be on row 1.
            return ventana->DrawDBGrid1->currentIndex().row() == int(datos->Cajas->RecordCount()) - 1;
        })) << "the grid stays on the new entry";
    }
}

TEST_F(DiarioDeCajaTest, AnAmountThatIsNoNumberIsRefusedAndNeverStoredAsZero)
{
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // Collects error messages reported outside the scripted dialogs; the list must still be empty
    // at the end.
    CapturedErrors errores;
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TEntregaApuntes"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TEntregaApuntes&>(d);
        EXPECT_TRUE(showActive(dialogo));
        teclear(dialogo.CurrencyEdit1, QStringLiteral("1.2.3"));
        teclear(dialogo.Edit1, QStringLiteral("Importe mal escrito"));
        EXPECT_EQ(dialogo.CurrencyEdit1->text(), QStringLiteral("1.2.3")) << "the typing stays as typed";
        // The refusal opens a message box inside this click. The script answers it, so the click
        // returns with the dialog still open.
        dialogo.BotonAceptar->click();
        EXPECT_NE(dialogo.result(), int(QDialog::Accepted));
        EXPECT_EQ(numeroDeApuntes(), 0);
        EXPECT_EQ(QApplication::focusWidget(), dialogo.CurrencyEdit1) << "back to the amount";
        // The correction is made in the same dialog and the concept is not typed again, so storing
        // it also shows that the rest of the typing was kept.
        teclear(dialogo.CurrencyEdit1, QStringLiteral("12.50"));
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    // Queued second because the message opens while the dialog's own handler is still running.
    dialogs.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F4);
    ASSERT_TRUE(dialogs.allUsed());
    // The entry dialog is number 0 in the list of what was seen, and the message number 1.
    const auto mensaje = dialogs.seen().at(1);
    EXPECT_EQ(mensaje.title, QStringLiteral("Introducir Apunte"));
    EXPECT_EQ(mensaje.text, caja::textoImporteNoValido(QStringLiteral("1.2.3")));
    EXPECT_TRUE(errores.messages.isEmpty()) << "no engine message in English on the way";
    const auto filas = guardados(QStringLiteral("Importe mal escrito"));
    ASSERT_EQ(filas.size(), 1);
    // The type was left at its default, so the corrected 12.50 belongs in GASTO.
    EXPECT_DOUBLE_EQ(filas.first().gasto.toDouble(), 12.5);
}

TEST_F(DiarioDeCajaTest, ADateThatIsNoDayIsRefused)
{
    struct Caso
    {
        const char* cifras; // typed over the date; empty: the box is cleared
        const char* citado;
    };
    // "3213" types over day and month only. Starting from 10/01/2024 it leaves the year alone and
    // gives 32/13/2024, the text the message must quote.
    const Caso casos[] = {{"31022024", "31/02/2024"}, {"", ""}, {"3213", "32/13/2024"}};
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    CapturedErrors errores;
    for (const Caso& caso : casos) {
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TEntregaApuntes"), [&](QDialog& d) {
            auto& dialogo = dynamic_cast<TEntregaApuntes&>(d);
            EXPECT_TRUE(showActive(dialogo));
            // A fixed starting date makes the result of partial typing known; with today's date
            // the quoted year would change.
            dialogo.DateEdit1->setDate(QDate(2024, 1, 10));
            // The first character is the end mark when there are no digits to type, and the box is
            // then cleared.
            if (*caso.cifras)
                teclearFecha(dialogo.DateEdit1, QString::fromUtf8(caso.cifras));
            else
                dialogo.DateEdit1->setText(QString());
            // The amount is valid, so the date is the one thing left to refuse.
            teclear(dialogo.CurrencyEdit1, QStringLiteral("8"));
            dialogo.BotonAceptar->click();
            EXPECT_EQ(QApplication::focusWidget(), dialogo.DateEdit1);
            return dialogo.result();
        });
        dialogs.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F4);
        ASSERT_TRUE(dialogs.allUsed());
        // The message must quote the date with its slashes, or be the one for an empty date when
        // the box was cleared.
        EXPECT_EQ(dialogs.seen().at(1).text, caja::textoFechaNoValida(QString::fromUtf8(caso.citado)));
        EXPECT_EQ(numeroDeApuntes(), 0) << caso.citado;
    }
    EXPECT_TRUE(errores.messages.isEmpty());
}

TEST_F(DiarioDeCajaTest, ChangingAnIncomeIntoAnExpenseMovesItsAmount)
{
    apunte(QDate(2024, 3, 1), 40.0, QVariant(), QStringLiteral("Cobro"));
    apunte(QDate(2024, 3, 2), 3.0, QVariant(), QStringLiteral("otro"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // The window opens on the last entry, "otro", so the table is moved back to the one to change.
    datos->Cajas->First();
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TModificarApunte"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TModificarApunte&>(d);
        EXPECT_TRUE(showActive(dialogo));
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Modificar Apunte"));
        EXPECT_EQ(dialogo.DateEdit1->date(), QDate(2024, 3, 1));
        EXPECT_DOUBLE_EQ(dialogo.CurrencyEdit1->value(), 40.0);
        EXPECT_TRUE(dialogo.CbIngreso->isChecked());
        EXPECT_EQ(dialogo.Edit1->text(), QStringLiteral("Cobro"));
        // The amount is not typed again: the 40.0 loaded from INGRESO must follow the type into
        // GASTO.
        dialogo.CbGasto->click();
        teclear(dialogo.Edit1, QStringLiteral("Cobro devuelto"));
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F5);
    ASSERT_TRUE(dialogs.allUsed());
    const auto filas = guardados(QStringLiteral("Cobro devuelto"));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas.first().ingreso.isNull());
    EXPECT_DOUBLE_EQ(filas.first().gasto.toDouble(), 40.0);
    EXPECT_EQ(filas.first().fecha.toDate(), QDate(2024, 3, 1));
    // Still two entries, so the income was changed in place and not kept beside a new expense.
    EXPECT_EQ(numeroDeApuntes(), 2);
}

TEST_F(DiarioDeCajaTest, AnExpenseOfZeroStaysAnExpenseWhenChanged)
{
    apunte(QDate(2024, 3, 1), QVariant(), 0.0, QStringLiteral("Gasto sin importe"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TModificarApunte"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TModificarApunte&>(d);
        // GASTO holds 0 and INGRESO is null, so the entry must open as an expense although its
        // amount is not positive.
        EXPECT_TRUE(dialogo.CbGasto->isChecked());
        // Accepted untouched, so whatever changes in the stored row comes from reading and writing
        // it back.
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    // The button opens the same dialog as F5.
    ventana->BitBtn2->click();
    ASSERT_TRUE(dialogs.allUsed());
    const auto filas = guardados(QStringLiteral("Gasto sin importe"));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas.first().ingreso.isNull());
    // Checked before the amount, since a null would also read as 0.0.
    ASSERT_FALSE(filas.first().gasto.isNull());
    EXPECT_DOUBLE_EQ(filas.first().gasto.toDouble(), 0.0);
}

TEST_F(DiarioDeCajaTest, CancellingAChangeLeavesTheEntryAsItWas)
{
    enum class Salida { BotonCancelar, Escape };
    apunte(QDate(2024, 3, 1), 40.0, QVariant(), QStringLiteral("Cobro"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // Both ways out run on the same entry; the second round finds it as it was only if the first
    // one stored nothing.
    for (Salida salida : {Salida::BotonCancelar, Salida::Escape}) {
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TModificarApunte"), [&](QDialog& d) {
            auto& dialogo = dynamic_cast<TModificarApunte&>(d);
            EXPECT_TRUE(showActive(dialogo));
            // Amount, concept, type and date are all altered, so any one of them saved by mistake
            // would show in the checks below.
            teclear(dialogo.CurrencyEdit1, QStringLiteral("99"));
            teclear(dialogo.Edit1, QStringLiteral("otro concepto"));
            dialogo.CbGasto->click();
            // Esc gives up the dialog even from a date box with typing in it.
            teclearFecha(dialogo.DateEdit1, QStringLiteral("0202"));
            if (salida == Salida::Escape)
                QTest::keyClick(dialogo.DateEdit1, Qt::Key_Escape);
            else
                dialogo.BotonCancelar->click();
            EXPECT_FALSE(dialogo.isVisible());
            return dialogo.result();
        });
        QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F5);
        ASSERT_TRUE(dialogs.allUsed());
        // The lookup uses the old concept, so finding one row also shows that the new concept was
        // not stored.
        const auto filas = guardados(QStringLiteral("Cobro"));
        ASSERT_EQ(filas.size(), 1);
        EXPECT_EQ(filas.first().fecha.toDate(), QDate(2024, 3, 1));
        EXPECT_DOUBLE_EQ(filas.first().ingreso.toDouble(), 40.0);
        EXPECT_TRUE(filas.first().gasto.isNull());
        // A table left editing would keep hold of the entry and get in the way of the next round.
        EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);
    }
}

TEST_F(DiarioDeCajaTest, AChangeOfAnEntryLockedAtAnotherWorkstationIsRefusedAndKeepsTheTyping)
{
    apunte(QDate(2024, 3, 1), 40.0, QVariant(), QStringLiteral("Cobro"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // Another workstation is changing the same entry.
    const auto otra = openStore();
    // A second table over the same definition but on its own connection, so its edit competes with
    // the window's as another user's would.
    db::Table cajasOtra(*otra, datos->Cajas->definition());
    cajasOtra.Open();
    // Cobro is the one entry, so this edit is on the row the window will try to change. It is held
    // until Cancel is called in the handler below.
    cajasOtra.Edit();

    CapturedErrors errores;
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TModificarApunte"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TModificarApunte&>(d);
        EXPECT_TRUE(showActive(dialogo));
        teclear(dialogo.CurrencyEdit1, QStringLiteral("45"));
        // The first try fails because the other table holds the entry.
        dialogo.BotonAceptar->click();
        EXPECT_NE(dialogo.result(), int(QDialog::Accepted)) << "the dialog stays open";
        EXPECT_DOUBLE_EQ(dialogo.CurrencyEdit1->value(), 45.0) << "with what was typed";
        // The failed try must leave the window's table browsing, so that the second press can
        // begin a new edit.
        EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);

        cajasOtra.Cancel(); // the other workstation lets go: the change goes through now
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F5);
    ASSERT_TRUE(dialogs.allUsed());
    // Exactly one message: the first press reports the lock and the second, after Cancel, reports
    // nothing.
    EXPECT_EQ(errores.messages, QStringList{QStringLiteral("Record locked by another user.")});
    const auto filas = guardados(QStringLiteral("Cobro"));
    ASSERT_EQ(filas.size(), 1);
    // The 45 typed before the refusal is what the second press stores.
    EXPECT_DOUBLE_EQ(filas.first().ingreso.toDouble(), 45.0);
}

TEST_F(DiarioDeCajaTest, DeletingAsksQuestion25First)
{
    apunte(QDate(2024, 3, 1), 10.0, QVariant(), QStringLiteral("queda"));
    apunte(QDate(2024, 3, 2), 20.0, QVariant(), QStringLiteral("se borra"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    {
        ScriptedDialogs dialogs;
        // The question is answered with no, and both entries must still be there.
        dialogs.onMessageNumber(25, QDialog::Rejected);
        QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F9);
        ASSERT_TRUE(dialogs.allUsed());
        EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("¿Desea borrar el apunte seleccionado?"));
        EXPECT_EQ(numeroDeApuntes(), 2);
    }
    {
        ScriptedDialogs dialogs;
        // The same key answered with yes. The selected entry is the last one, "se borra", because
        // the window opened there and the refusal deleted nothing.
        dialogs.onMessageNumber(25, QDialog::Accepted);
        QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F9);
        ASSERT_TRUE(dialogs.allUsed());
    }
    EXPECT_EQ(numeroDeApuntes(), 1);
    EXPECT_TRUE(guardados(QStringLiteral("se borra")).isEmpty());
}

TEST_F(DiarioDeCajaTest, OnAnEmptyBookChangeAndDeleteDoNothingAndTheReportHasNoData)
{
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    ScriptedDialogs dialogs; // any dialog but the two below fails the test
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F5);
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F9);
    // Queued after the two keys above, so a dialog opened by F5 or F9 would have found no answer
    // waiting.
    dialogs.onDialog(QStringLiteral("TListadoDeCaja"), [](QDialog& d) {
        dynamic_cast<TListadoDeCaja&>(d).BotonAceptar->click();
        return d.result();
    });
    // With no entries the report ends in message 110 instead of a preview.
    dialogs.onMessageNumber(110);
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F7);
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(DiarioDeCajaTest, ARangeWithoutEntriesShowsMessage110AndNoPreview)
{
    apunte(QDate(2024, 3, 1), 10.0, QVariant(), QStringLiteral("marzo"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TListadoDeCaja"), [&](QDialog& d) {
        auto& listado = dynamic_cast<TListadoDeCaja&>(d);
        EXPECT_EQ(listado.windowTitle(), QStringLiteral("Listado del Diario de Caja"));
        // Both ends start at today, so accepting the dialog as it opens asks for a single day.
        EXPECT_EQ(listado.Calendario1->date(), QDate::currentDate());
        EXPECT_EQ(listado.Calendario2->date(), QDate::currentDate());
        // All of April, while the one entry is from March.
        listado.Calendario1->setDate(QDate(2024, 4, 1));
        listado.Calendario2->setDate(QDate(2024, 4, 30));
        listado.BotonAceptar->click();
        return listado.result();
    });
    dialogs.onMessageNumber(110);
    ventana->BitBtn3->click();
    ASSERT_TRUE(dialogs.allUsed());
    EXPECT_EQ(dialogs.seen().at(1).text, QStringLiteral("No existen datos para elaborar el Listado"));
    // The range is filtered on the table the window is showing, so switch and text must both be
    // cleared even when nothing was found.
    EXPECT_FALSE(datos->Cajas->Filtered());
    EXPECT_TRUE(datos->Cajas->Filter().isEmpty());
    EXPECT_TRUE(datos->Cajas->Active()) << "the cash book still holds it";
    EXPECT_TRUE(datos->Empresas->Active());
    // The March entry is back in view once the filter is gone.
    EXPECT_EQ(datos->Cajas->RecordCount(), 1);
}

TEST_F(DiarioDeCajaTest, TheReportOfOneDayPreviewsItsEntriesAndTotals)
{
    empresa(false);
    // Entries on the day before and the day after, with amounts of their own, would change the
    // totals if either end of the range were off by one.
    apunte(QDate(2024, 3, 14), 99.0, QVariant(), QStringLiteral("la víspera"));
    apunte(QDate(2024, 3, 15), 100.5, QVariant(), QStringLiteral("Consulta Ana"));
    apunte(QDate(2024, 3, 15), QVariant(), 20.25, QStringLiteral("Material"));
    apunte(QDate(2024, 3, 16), QVariant(), 7.0, QStringLiteral("el día siguiente"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    const QString pdf = folder.path(QStringLiteral("vista.pdf"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TListadoDeCaja"), [&](QDialog& d) {
        auto& listado = dynamic_cast<TListadoDeCaja&>(d);
        EXPECT_TRUE(showActive(listado));
        // The same day at both ends is a range of one day, not an empty one.
        teclearFecha(listado.Calendario1, QStringLiteral("15032024"));
        teclearFecha(listado.Calendario2, QStringLiteral("15032024"));
        listado.BotonAceptar->click();
        return listado.result();
    });
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
        auto& vista = dynamic_cast<report::PreviewWindow&>(d);
        EXPECT_EQ(vista.zoom(), 100);
        // The filter has to stay on while the preview is open and comes off after it has closed.
        EXPECT_TRUE(datos->Cajas->Filtered());
        EXPECT_EQ(datos->Cajas->Filter(), QStringLiteral("(FECHA>='15/03/2024')and(FECHA<='15/03/2024')"));
        EXPECT_EQ(ventana->DrawDBGrid1->model()->rowCount(), 2) << "the grid shows the entries of the range";
        // Saving asks for a file name, which the script answers with the path in `pdf`.
        vista.saveButton()->click();
        return int(QDialog::Accepted);
    });
    // Third in the queue, after the range dialog and the preview whose button asks for the file.
    dialogs.onFile(pdf);
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F7);
    ASSERT_TRUE(dialogs.allUsed());

    const QStringList paginas = test::paginasPdf(pdf);
    ASSERT_EQ(paginas.size(), 1);
    // Runs of blanks become one, so the text can be compared without the padding that keeps the
    // columns apart.
    const QString plano = paginas.first().simplified();
    EXPECT_TRUE(plano.contains(QStringLiteral("Clínica Dental Núñez")));
    EXPECT_TRUE(plano.contains(QStringLiteral("15/03/2024 Consulta Ana 100.50")));
    EXPECT_TRUE(plano.contains(QStringLiteral("15/03/2024 Material 20.25")));
    // 100.50 is the income of the day and 20.25 its expense; the 99.0 and 7.0 of the neighbouring
    // days are left out.
    EXPECT_TRUE(plano.contains(QStringLiteral("TOTALES: 100.50 20.25")));
    EXPECT_FALSE(plano.contains(QStringLiteral("víspera")));
    EXPECT_FALSE(plano.contains(QStringLiteral("siguiente")));

    EXPECT_FALSE(datos->Cajas->Filtered());
    EXPECT_EQ(datos->Cajas->RecordCount(), 4);
    // The selected entry lies outside the range, so the filter hid it and the window has to find
    // it again afterwards.
    EXPECT_EQ(datos->CajasCONCEPTO->AsString(), QStringLiteral("el día siguiente"))
        << "the entry selected before stays selected";
    EXPECT_TRUE(datos->Cajas->Active());
    EXPECT_TRUE(datos->Empresas->Active());
}

TEST_F(DiarioDeCajaTest, TheReportRefusesADateThatIsNoDay)
{
    apunte(QDate(2024, 3, 1), 10.0, QVariant(), QStringLiteral("marzo"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    CapturedErrors errores;
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TListadoDeCaja"), [&](QDialog& d) {
        auto& listado = dynamic_cast<TListadoDeCaja&>(d);
        EXPECT_TRUE(showActive(listado));
        // Only the end date is wrong; the start keeps the day it opened with.
        teclearFecha(listado.Calendario2, QStringLiteral("31022024"));
        listado.BotonAceptar->click();
        // The message box has been answered inside the click, and the range dialog is still
        // waiting for a valid date.
        EXPECT_NE(listado.result(), int(QDialog::Accepted));
        EXPECT_FALSE(datos->Cajas->Filtered()) << "nothing was filtered";
        // Esc is "Cancelar".
        QTest::keyClick(listado.Calendario1, Qt::Key_Escape);
        EXPECT_FALSE(listado.isVisible());
        return listado.result();
    });
    dialogs.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(ventana->DrawDBGrid1, Qt::Key_F7);
    ASSERT_TRUE(dialogs.allUsed());
    // The text is the one the entry dialog gives for the same date, as both come from
    // textoFechaNoValida.
    EXPECT_EQ(dialogs.seen().at(1).text, caja::textoFechaNoValida(QStringLiteral("31/02/2024")));
    EXPECT_TRUE(errores.messages.isEmpty());
}

TEST_F(DiarioDeCajaTest, InformationModeDescribesInsteadOfActing)
{
    apunte(QDate(2024, 3, 1), 10.0, QVariant(), QStringLiteral("marzo"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // The help button switches on a mode in which the keys below show a description and do not
    // carry out their action.
    ventana->BotonAyuda->click();
    ASSERT_TRUE(ui::InformationMode::isOn());
    ScriptedDialogs dialogs; // no dialog may open
    struct Caso
    {
        ui::FunctionKeyButton* boton;
        Qt::Key tecla;
        const char* texto;
    };
    // Esc comes last, so the check after the loop that the window is still open follows all five
    // keys.
    const Caso casos[] = {
        {ventana->BitBtn1, Qt::Key_F4,
         "Botón utilizado para introducir un nuevo apunte en el diario de caja. La tecla de función asignada "
         "es F4"},
        {ventana->BitBtn2, Qt::Key_F5,
         "Botón utilizado para modificar un apunte del diario de caja. La tecla de función asignada es F5"},
        {ventana->BitBtn3, Qt::Key_F7,
         "Botón utilizado para imprimir todos los apuntes de un rango de fechas. La tecla de función "
         "asignada es F7"},
        {ventana->BotonBorrarConsulta, Qt::Key_F9,
         "Botón utilizado para borrar un apunte del diario de caja. La tecla de función asignada es F9"},
        {ventana->BotonSalir, Qt::Key_Escape,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(caso.boton->functionKey(), QKeySequence(caso.tecla));
        // The key goes to the grid, yet the balloon must belong to the button that has this
        // function key.
        QTest::keyClick(ventana->DrawDBGrid1, caso.tecla);
        ui::Balloon* globo = ui::Balloon::of(caso.boton);
        // Asserted because the balloon is used on the next lines.
        ASSERT_NE(globo, nullptr);
        EXPECT_TRUE(globo->isShowing());
        EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto));
    }
    EXPECT_EQ(main->areaHijas()->subWindowList().size(), 1) << "Esc did not close the window";
    EXPECT_EQ(numeroDeApuntes(), 1);

    // Focus moves to a button first, so that giving it to the grid is a real change even if the
    // grid had it already.
    ventana->BitBtn1->setFocus();
    ventana->DrawDBGrid1->setFocus();
    ASSERT_TRUE(waitFor([&] { return ventana->DrawDBGrid1->hasFocus(); }));
    EXPECT_EQ(ui::Balloon::of(ventana->DrawDBGrid1)->text(),
              QStringLiteral("Muestra todos los apuntes del diario de caja."));
    ui::InformationMode::setOn(false);
}

TEST_F(DiarioDeCajaTest, CtrlWithAnArrowWalksTheEntryDialog)
{
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TEntregaApuntes"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TEntregaApuntes&>(d);
        EXPECT_TRUE(showActive(dialogo));
        dialogo.DateEdit1->setFocus();
        // The steps form one walk from the date through amount, concept, income, expense and
        // accept to cancel. Each starts where the one before ended, and Ctrl with Right or Down
        // moves forward.
        const std::pair<Qt::Key, QWidget*> pasos[] = {
            {Qt::Key_Right, dialogo.CurrencyEdit1}, {Qt::Key_Down, dialogo.Edit1},
            {Qt::Key_Down, dialogo.CbIngreso},      {Qt::Key_Right, dialogo.CbGasto},
            {Qt::Key_Right, dialogo.BotonAceptar},  {Qt::Key_Right, dialogo.BotonCancelar},
        };
        for (const auto& [tecla, destino] : pasos) {
            // The key is sent to whatever has the focus now, so a step that goes wrong also shows
            // in the ones after it.
            QTest::keyClick(QApplication::focusWidget(), tecla, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), destino) << destino->objectName().toStdString();
        }
        // The walk passes over the income button, and in Qt a plain arrow key between radio
        // buttons would have selected it.
        EXPECT_TRUE(dialogo.CbGasto->isChecked()) << "walking changes no choice";
        // Leaving with Esc from the cancel button stores nothing, as the count below confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return dialogo.result();
    });
    ventana->BitBtn1->click();
    ASSERT_TRUE(dialogs.allUsed());
    EXPECT_EQ(numeroDeApuntes(), 0);
}

TEST_F(DiarioDeCajaTest, ThreeDecimalSwitchShowsAmountsWithThreeDecimals)
{
    // Set before the window opens, so that the grid and the dialog are built with the switch on.
    TresDecimales = QStringLiteral("SI");
    apunte(QDate(2024, 3, 1), QVariant(), 1234.5678, QStringLiteral("tres decimales"));
    TDiarioDeCaja* ventana = abrir();
    ASSERT_NE(ventana, nullptr);
    // The stored 1234.5678 is rounded for display to 1,234.568.
    EXPECT_EQ(ventana->DrawDBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("1,234.568"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TModificarApunte"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TModificarApunte&>(d);
        EXPECT_EQ(dialogo.CurrencyEdit1->decimalPlaces(), 3);
        EXPECT_EQ(dialogo.CurrencyEdit1->displayFormat(), QStringLiteral(",0.000"));
        EXPECT_EQ(dialogo.CurrencyEdit1->text(), QStringLiteral("1,234.568"));
        // The dialog is accepted with the rounded text in its box. Reading that text back would
        // store 1234.568, so the check below shows that an amount nobody typed over keeps its full
        // value.
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    ventana->BitBtn2->click();
    ASSERT_TRUE(dialogs.allUsed());
    const auto filas = guardados(QStringLiteral("tres decimales"));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_DOUBLE_EQ(filas.first().gasto.toDouble(), 1234.5678)
        << "the amount is kept as stored, not rounded";
}

} // namespace
