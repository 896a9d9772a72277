// The window base: Esc, function keys, table claims, closing, the exception handler slot and
// the keyboard filter.
#include "UiTestSupport.h"

#include "platform/ui/Balloon.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using ui::FormBase;
using ui::FunctionKeyButton;

namespace {

// Records claims and releases by table name and claim name.
class RecordingClaims : public ui::TableClaims
{
public:
    // Both overrides only write to the log, so a table claimed through this registry is not opened
    // by it. The log keeps the order of calls, and a test that compares the whole list therefore
    // checks the order of claims and releases too.
    void claim(db::Table& table, const QString& name) override
    {
        log << QStringLiteral("claim ") + table.TableName() + QLatin1Char(' ') + name;
    }
    void release(db::Table& table, const QString& name) override
    {
        log << QStringLiteral("release ") + table.TableName() + QLatin1Char(' ') + name;
    }
    QStringList log;
};

// Holds two edits, a memo and a function-key button, plus counters and switches that the tests
// read and set directly. The controls are created in the order first, second, memo, borrar, which
// is also Qt's default tab order for them.
class TestForm : public FormBase
{
public:
    // The name passed to the base is the one the claims log shows, as in "claim Pacientes Prueba".
    // Two TestForms therefore claim under the same name.
    explicit TestForm(QWidget* parent = nullptr) : FormBase(QStringLiteral("Prueba"), parent)
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        borrar = new FunctionKeyButton(QStringLiteral("Borrar"), QKeySequence(Qt::Key_F9), this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(memo);
        layout->addWidget(borrar);
        // Counting on the clicked signal means that a key press raises the number only if it
        // really ends as a click on the button.
        connect(borrar, &QPushButton::clicked, this, [this] { ++deletions; });
    }

    // Gives a test all three outcomes of the question: an exception, a refusal or consent.
    // closeQueryFails is looked at first, so it wins whatever mayClose says.
    bool FormCloseQuery() override
    {
        if (closeQueryFails)
            throw db::EDatabaseError(QStringLiteral("Record locked by another user."));
        return mayClose;
    }
    // A close that was refused must leave this at 0 and a completed one must leave exactly 1, so
    // the tests catch both a missed and a repeated closing step.
    void FormClose() override { ++closes; }

    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* memo;
    FunctionKeyButton* borrar;
    int deletions = 0;
    int closes = 0;
    bool mayClose = true;
    bool closeQueryFails = false;
};

class FormBaseTest : public ::testing::Test
{
protected:
    // The claims registry and the error handler are static and outlive a test, while the tests
    // point them at local recorders and at lambdas that capture locals by reference. Those locals
    // are gone once the body returns, so both slots are emptied before the next test can reach
    // them. Within a body, declare the recorder before the windows, so that it is destroyed after
    // them.
    void TearDown() override
    {
        FormBase::setTableClaims(nullptr);
        ui::ApplicationErrors::clearHandler();
    }
};

TEST_F(FormBaseTest, EscClosesTheWindowAndRunsItsCloseHandler)
{
    TestForm form;
    ASSERT_TRUE(showActive(form));
    form.first->setFocus();
    // The key goes to the focused edit and not to the window, because Esc has to work from
    // wherever the person is typing.
    QTest::keyClick(form.first, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.closes, 1);
}

TEST_F(FormBaseTest, CloseQueryCanKeepTheWindowOpen)
{
    TestForm form;
    ASSERT_TRUE(showActive(form));
    // FormCloseQuery now returns false, and FormClose must then not run at all: the window stays
    // visible and closes stays 0.
    form.mayClose = false;
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.closes, 0);
}

TEST_F(FormBaseTest, ACloseQueryThatFailsReportsAndKeepsTheWindowOpen)
{
    TestForm form;
    ASSERT_TRUE(showActive(form));
    QStringList reported;
    // The exception leaves FormCloseQuery in the middle of a key event. It has to arrive here
    // exactly once, and a query that failed counts as a refusal, not as consent.
    ui::ApplicationErrors::installHandler(
        nullptr, [&](const std::exception& e, QWidget*) { reported << QString::fromUtf8(e.what()); });
    form.closeQueryFails = true;
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.closes, 0);
    EXPECT_EQ(reported.size(), 1);
    // The second Esc shows that the failed attempt left nothing behind that blocks a later close.
    form.closeQueryFails = false;
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormBaseTest, FunctionKeyActsOnlyWhileItsButtonIsEnabled)
{
    TestForm form;
    ASSERT_TRUE(showActive(form));
    form.first->setFocus();
    // The edit has the focus, so the key has to find its button through the window. The count goes
    // from 0 to 1 here and must stay at 1 through the disabled and hidden cases below.
    QTest::keyClick(form.first, Qt::Key_F9);
    EXPECT_EQ(form.deletions, 1);

    form.borrar->setEnabled(false);
    QTest::keyClick(form.first, Qt::Key_F9);
    EXPECT_EQ(form.deletions, 1);

    // The button is enabled again before it is hidden, so that being hidden is the only reason
    // left for the key to do nothing.
    form.borrar->setEnabled(true);
    form.borrar->hide();
    QTest::keyClick(form.first, Qt::Key_F9);
    EXPECT_EQ(form.deletions, 1) << "a hidden button's key does nothing";
}

TEST_F(FormBaseTest, EscClicksAnEnabledExitButtonAndADisabledOneStopsIt)
{
    TestForm form;
    // Here Esc is both the key that closes a window and the key of a button. The button takes
    // precedence, and its handler only counts, so the window remains open after the first press.
    auto* salir = new FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), &form);
    form.layout()->addWidget(salir);
    int exits = 0;
    QObject::connect(salir, &QPushButton::clicked, &form, [&] { ++exits; });
    ASSERT_TRUE(showActive(form));

    QTest::keyClick(form.first, Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(form.isVisible()) << "the button's handler decides whether to close";

    // A disabled exit button must not make Esc fall back to closing the window: neither the count
    // nor the visibility changes.
    salir->setEnabled(false);
    QTest::keyClick(form.first, Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormBaseTest, ChangedMaskedEditTakesEscToAbandonItsChanges)
{
    TestForm form;
    auto* hour = new ui::MaskEdit(QStringLiteral("!90:00;1;_"), &form);
    form.layout()->addWidget(hour);
    // The text is set before the person types, so it is the value that Esc has to bring back.
    hour->setText(QStringLiteral("09:00"));
    ASSERT_TRUE(showActive(form));
    hour->setFocus();
    hour->setCursorPosition(0);
    // Typing at position 0 overwrites the first digit, which turns 09:00 into 19:00 and marks the
    // edit as changed. The first Esc is used up restoring 09:00. The second finds nothing to
    // abandon and goes on to close the window.
    QTest::keyClicks(hour, QStringLiteral("1"));
    EXPECT_EQ(hour->Text(), QStringLiteral("19:00"));
    QTest::keyClick(hour, Qt::Key_Escape);
    EXPECT_EQ(hour->Text(), QStringLiteral("09:00"));
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(hour, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormBaseTest, ClaimsAreReleasedUnderTheFormNameWhenTheWindowCloses)
{
    ProgramFolder folder;
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    db::createTable(store, patientsDef());
    db::createTable(store, visitsDef());
    db::Table patients(store, patientsDef());
    db::Table visits(store, visitsDef());
    RecordingClaims claims;
    FormBase::setTableClaims(&claims);
    {
        // The inner scope destroys the form while the recorder is still alive, so that a release
        // made by the destructor would show in the log.
        TestForm form;
        form.claimTable(patients);
        form.claimTable(visits);
        form.claimTable(patients); // once is enough
        EXPECT_EQ(form.claimedTables().size(), 2);
        ASSERT_TRUE(showActive(form));
        // Closing releases each table once, in the order of the first claims. The repeated claim
        // of patients still reaches the registry, which gives three claim lines, but claimedTables
        // holds two tables and only two releases follow.
        form.close();
        EXPECT_EQ(
            claims.log,
            QStringList({QStringLiteral("claim Pacientes Prueba"), QStringLiteral("claim Visitas Prueba"),
                         QStringLiteral("claim Pacientes Prueba"), QStringLiteral("release Pacientes Prueba"),
                         QStringLiteral("release Visitas Prueba")}));
    }
    // Three claims and two releases make 5. A sixth entry would mean that destroying the form had
    // released a table again after close() had done so.
    EXPECT_EQ(claims.log.size(), 5) << "nothing is released twice";
}

TEST_F(FormBaseTest, WindowsOfOneNameReleaseATableOnlyWhenTheLastOfThemCloses)
{
    ProgramFolder folder;
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    db::createTable(store, patientsDef());
    db::Table patients(store, patientsDef());
    RecordingClaims claims;
    FormBase::setTableClaims(&claims);
    const QString release = QStringLiteral("release Pacientes Prueba");
    // Closed in the order they opened, and in the other order.
    for (const bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "first closes first" : "second closes first");
        // The recorder is shared by both rounds, so the log must start empty or the release
        // counted in the first round would be counted again in the second.
        claims.log.clear();
        TestForm first;
        // Both windows carry the name Prueba, so the registry cannot tell their claims apart. A
        // release passed on when the first of them closes would take the table away from the
        // other, which is why it must wait for the last holder.
        TestForm second;
        first.claimTable(patients);
        second.claimTable(patients);
        // A second claim by the same window must not call for a second release. In the round where
        // this window closes last, a single releaseTable has to be enough.
        second.claimTable(patients);
        ASSERT_TRUE(showActive(first));
        ASSERT_TRUE(showActive(second));
        (firstClosesFirst ? first : second).close();
        EXPECT_FALSE(claims.log.contains(release)) << "the other window still uses the table";
        (firstClosesFirst ? second : first).releaseTable(patients);
        // The remaining window gives the table up by hand while still open, and that is the moment
        // the release goes out. Its later close() must find nothing left to release, so the count
        // stays at 1.
        EXPECT_EQ(claims.log.count(release), 1);
        (firstClosesFirst ? second : first).close();
        EXPECT_EQ(claims.log.count(release), 1) << "nothing is released twice";
    }
}

// A window of a kind that may be open twice: it shows the visits of its patient, and keeps its
// own view of the shared visits cursor.
class VisitsForm : public FormBase
{
public:
    // Claims the table, registers for a view of its own and only then narrows the cursor. The
    // table is held by reference, so it has to outlive the window.
    VisitsForm(db::Table& visits, const QString& patient)
        : FormBase(QStringLiteral("Visitas")), m_visits(visits)
    {
        claimTable(visits);
        keepOwnView(visits);
        // Equal start and end values leave only the visits of one patient. The range is set on the
        // shared table object, so it also changes what another window on that table sees until
        // that window gets its own view back.
        visits.SetRange({patient}, {patient});
        visits.First();
    }
    db::Table& m_visits;
};

// One table object with one cursor serves two windows, so each window's range and current row have
// to be put away and brought back as the windows take turns in front. The test moves the cursor
// while one window is in front and reads it after switching.
TEST_F(FormBaseTest, AWindowComingBackToTheFrontShowsItsOwnRowsWithItsSelection)
{
    ProgramFolder folder;
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    db::createTable(store, visitsDef());
    db::Table visits(store, visitsDef());
    visits.Open();
    for (const char* patient : {"A", "B"})
        for (const char* reason : {"UNO", "DOS", "TRES"}) {
            visits.Append();
            visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(patient));
            // The reason starts with the patient's letter, as in AUNO or BTRES, so a single field
            // tells both the row and its owner.
            visits.FieldByName(QStringLiteral("MOTIVO"))
                ->setAsString(QString::fromLatin1(patient) + QString::fromLatin1(reason));
            visits.Post();
        }
    // Gives the current row and the number of rows in view, for instance ADOS/3. Six visits are
    // stored, so a count of 3 shows that the patient's range is in force again and not just the
    // right row.
    const auto shown = [&]() -> QString {
        return visits.FieldByName(QStringLiteral("MOTIVO"))->AsString() + QLatin1Char('/') +
               QString::number(visits.RecordCount());
    };

    QMdiArea area;
    area.resize(600, 400);
    ASSERT_TRUE(showActive(area));
    auto* first = new VisitsForm(visits, QStringLiteral("A"));
    first->showChild(&area);
    visits.Next(); // the person selects A's second visit
    // Building this window moves the shared cursor to B's rows. A's view, standing on ADOS, must
    // have been kept by then, or there is nothing to restore when the first window returns.
    auto* second = new VisitsForm(visits, QStringLiteral("B"));
    second->showChild(&area);
    visits.Last();
    EXPECT_EQ(shown(), QStringLiteral("BTRES/3"));

    ASSERT_TRUE(activateFrameOf(*first));
    EXPECT_EQ(shown(), QStringLiteral("ADOS/3")) << "A's visits, his selection kept";
    EXPECT_TRUE(first->holdsOwnView(visits));
    EXPECT_FALSE(second->holdsOwnView(visits));
    ASSERT_TRUE(activateFrameOf(*second));
    EXPECT_EQ(shown(), QStringLiteral("BTRES/3"));

    // Closing the window in front gives the other one its view back at once.
    visits.Prior();
    // Prior has moved B from BTRES to BDOS, and this switch has to store that new position. First
    // then moves A from ADOS to AUNO.
    ASSERT_TRUE(activateFrameOf(*first));
    visits.First();
    // Takes the view back without bringing the window's frame to the front, and the cursor shows
    // BDOS, the row B was left on.
    second->takeOwnView();
    EXPECT_EQ(shown(), QStringLiteral("BDOS/3"));
    // The closing window holds the view at this point, so the cursor has to pass to the remaining
    // window straight away. AUNO is the row last selected there.
    ASSERT_TRUE(second->close());
    EXPECT_EQ(shown(), QStringLiteral("AUNO/3"));
    EXPECT_TRUE(first->holdsOwnView(visits));
    ASSERT_TRUE(first->close());
    // The frames are removed through the event loop. Waiting for that here lets both windows go
    // while the table they refer to still exists.
    EXPECT_TRUE(waitFor([&] { return area.subWindowList().isEmpty(); }));
}

TEST_F(FormBaseTest, WithoutARegistryAClaimOpensTheTable)
{
    ProgramFolder folder;
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    db::createTable(store, patientsDef());
    db::Table patients(store, patientsDef());
    TestForm form;
    // No registry is installed here, so the claim has to open the table itself. The test never
    // calls Open, which makes the claim the only cause of Active() being true.
    form.claimTable(patients);
    EXPECT_TRUE(patients.Active());
}

TEST_F(FormBaseTest, ModalAcceptRunsTheClosingStepsOnce)
{
    RecordingClaims claims;
    FormBase::setTableClaims(&claims);
    ProgramFolder folder;
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(folder.dataDir() + QStringLiteral("/velmora.sqlite3"));
    db::createTable(store, patientsDef());
    db::Table patients(store, patientsDef());
    TestForm form;
    form.claimTable(patients);
    ScriptedDialogs dialogs;
    // The script acts on the dialog by its object name, so the name has to be set on the form
    // before exec is called. The callback accepts the dialog and hands back its result as the
    // answer of the run.
    dialogs.onDialog(QStringLiteral("TestForm"), [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    });
    form.setObjectName(QStringLiteral("TestForm"));
    EXPECT_EQ(ui::DialogRunner::exec(form), QDialog::Accepted);
    // Accepting ends a modal window without a call to close() in the test, yet the same steps have
    // to run: FormClose once, and the release of the claimed table.
    EXPECT_EQ(form.closes, 1);
    EXPECT_TRUE(claims.log.contains(QStringLiteral("release Pacientes Prueba")));
}

TEST_F(FormBaseTest, ChildWindowTakesItsFrameWhenItCloses)
{
    QMdiArea area;
    ASSERT_TRUE(showActive(area));
    // The form is created with new and without a parent, because closing it is expected to delete
    // both the form and its frame. A form on the stack would be destroyed twice.
    auto* form = new TestForm;
    QPointer<QMdiSubWindow> frame = form->showChild(&area);
    QPointer<TestForm> alive = form;
    ASSERT_EQ(area.subWindowList().size(), 1);
    form->close();
    // The deletion needs the event loop, so the test waits instead of checking at once. Both
    // QPointers turn null when their objects are destroyed.
    EXPECT_TRUE(waitFor([&] { return frame.isNull() && alive.isNull(); }));
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormBaseTest, ClosingTheFrameClosesTheWindow)
{
    QMdiArea area;
    ASSERT_TRUE(showActive(area));
    auto* form = new TestForm;
    QPointer<QMdiSubWindow> frame = form->showChild(&area);
    int closes = 0;
    QObject::connect(form, &QObject::destroyed, &area, [&] { ++closes; });
    // This points into the form itself, so it may be read only while the form exists. The check
    // directly after frame->close() comes before the event loop gets to run the deletion; the wait
    // after it watches only the frame and the destroyed signal.
    const int* formCloses = &form->closes;
    frame->close();
    EXPECT_EQ(*formCloses, 1);
    EXPECT_TRUE(waitFor([&] { return frame.isNull() && closes == 1; }));
}

TEST_F(FormBaseTest, ChildWindowKeepsTheSizeItSetAsFarAsTheAreaAllows)
{
    struct Caso
    {
        QSize area;
        QSize pedido;
    };
    // The first request, 500 by 300, fits into 800 by 600 and must be kept exactly. The second,
    // 500 by 360, is larger than its 400 by 300 area, so there the test asks only that the whole
    // frame be visible.
    for (const Caso& caso : {Caso{{800, 600}, {500, 300}}, Caso{{400, 300}, {500, 360}}}) {
        QMdiArea area;
        area.resize(caso.area);
        ASSERT_TRUE(showActive(area));
        auto* form = new TestForm;
        // The size is set before showChild, since that is the request the frame has to respect
        // when it is fitted into the area.
        form->resize(caso.pedido);
        QMdiSubWindow* frame = form->showChild(&area);
        // A subwindow's geometry is given in the coordinates of the viewport, so the two
        // rectangles can be compared directly.
        const QRect visible = area.viewport()->rect();
        EXPECT_TRUE(visible.contains(frame->geometry())) << "the whole frame shows";
        // The exact size is checked only when the request leaves room to spare. In the first case
        // 500 < 780 and 300 < 560 hold; in the second 500 < 380 fails and the check is skipped.
        if (caso.pedido.width() < caso.area.width() - 20 && caso.pedido.height() < caso.area.height() - 40) {
            EXPECT_EQ(form->size(), caso.pedido);
        }
        form->close();
    }
}

// ---- exception handler slot -----------------------------------------------------------------

TEST_F(FormBaseTest, HandlerStaysUntilAnotherWindowInstallsOne)
{
    QStringList seen;
    // Held by a pointer so that the window can be destroyed in the middle of the test while its
    // handler stays installed.
    auto first = std::make_unique<TestForm>();
    // The lambda captures only the list, never the form, because it is called again after the form
    // is gone. The installer argument is the window while it lives and null afterwards, which the
    // suffixes abierta and cerrada record.
    first->installExceptionHandler([&](const std::exception& error, QWidget* installer) {
        seen << QStringLiteral("primera:") + ui::errorMessage(error) +
                    (installer ? QStringLiteral(":abierta") : QStringLiteral(":cerrada"));
    });
    TestForm second; // installs none: errors go to the first window's handler
    ui::guard([] { throw db::EDBEngineError::recordLocked(QStringLiteral("Pacientes")); });
    first.reset(); // closing a window does not remove its handler
    ui::guard([] { throw db::EConvertError(QStringLiteral("'31/02/2024' is not a valid date")); });
    // Installing replaces the previous handler instead of adding to it: the last error appears
    // once, under segunda only.
    second.installExceptionHandler([&](const std::exception& error, QWidget*) {
        seen << QStringLiteral("segunda:") + ui::errorMessage(error);
    });
    ui::guard([] { throw db::EDatabaseError(QStringLiteral("Key violation")); });
    EXPECT_EQ(seen, QStringList({QStringLiteral("primera:Record locked by another user.:abierta"),
                                 QStringLiteral("primera:'31/02/2024' is not a valid date:cerrada"),
                                 QStringLiteral("segunda:Key violation")}));
}

TEST_F(FormBaseTest, WithoutHandlerTheDefaultErrorBoxShowsTheMessage)
{
    ScriptedDialogs dialogs;
    dialogs.onMessageBox(QMessageBox::Ok);
    // guard returns false because the function threw. The handler in the test above received "Key
    // violation" unchanged, whereas the default box puts the same error into Spanish.
    EXPECT_FALSE(ui::guard([] { throw db::EDatabaseError(QStringLiteral("Key violation")); }));
    ASSERT_EQ(dialogs.seen().size(), 1);
    // The engine's text, as a person reads it.
    EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("Ya existe un registro con esa clave."));
}

TEST_F(FormBaseTest, AbortIsNeverShownAndAFailingHandlerFallsBackToTheBox)
{
    int calls = 0;
    ui::ApplicationErrors::installHandler(nullptr, [&](const std::exception&, QWidget*) {
        ++calls;
        throw db::EDatabaseError(QStringLiteral("handler failed"));
    });
    ScriptedDialogs dialogs;
    // An abort is a silent way out: the handler is not called, and the single box counted at the
    // end shows that this error opened none.
    ui::guard([] { throw db::EAbort(); });
    EXPECT_EQ(calls, 0);
    dialogs.onMessageBox(QMessageBox::Ok);
    // The handler is called once and throws in its turn. The box then shows the handler's own
    // error, not the "Key violation" that started it, and the handler is not called again for it.
    ui::guard([] { throw db::EDatabaseError(QStringLiteral("Key violation")); });
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("handler failed"));
}

// ---- keyboard filter ------------------------------------------------------------------------

TEST_F(FormBaseTest, EnterMovesToTheNextFieldInEditsButNotInMemos)
{
    TestForm form;
    auto* check = new QCheckBox(QStringLiteral("Todos"), &form);
    form.layout()->addWidget(check);
    // The check box was created after the other controls and would come last. These two calls make
    // the chain first, second, check, memo, which the three moves below follow.
    QWidget::setTabOrder(form.second, check);
    QWidget::setTabOrder(check, form.memo);
    ASSERT_TRUE(showActive(form));
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);
    // The Enter key of the keypad has a key code of its own, so it is tried separately from
    // Return.
    QTest::keyClick(form.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), check);
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
    // In the memo Return has to reach the text, so typing a, Return and b gives two lines and the
    // focus stays where it is.
    QTest::keyClicks(form.memo, QStringLiteral("a"));
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, QStringLiteral("b"));
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(form.isVisible()) << "Enter is no default button's key";
}

TEST_F(FormBaseTest, EnterInAFileDialogTakesTheFileTyped)
{
    ui::KeyboardFilter::install(); // as the program runs it, Enter moving on in edits
    QFileDialog dialog(nullptr, QStringLiteral("Guardar"), QDir::tempPath());
    // Qt's own dialog is needed here, since a native one would have no fileNameEdit child to find
    // and type into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // open() returns at once, unlike exec(), so the test can go on to type into the dialog.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* nombre = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    nombre->setFocus();
    QTest::keyClicks(nombre, QStringLiteral("copia.zip"));
    // If the filter took this Return as a move to the next field, the dialog would stay open and
    // its result would not be Accepted.
    QTest::keyClick(nombre, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().first()).fileName(), QStringLiteral("copia.zip"));
}

// A file dialog opened from a window, closed either way, gives the keys back to that window and
// to the control that had them: Esc then closes the window.
TEST_F(FormBaseTest, AfterAFileDialogTheKeysComeBackToTheWindow)
{
    using Kind = ui::DialogRequest::Kind;
    // The file dialogs run their real modal loop.
    struct BucleReal : ui::DialogScript
    {
        // Answering kRealLoop tells the runner to show the dialog for real instead of taking a
        // scripted result, so the focus changes are those of an actual modal dialog.
        int answer(ui::DialogRequest&, QString&) override { return ui::DialogRunner::kRealLoop; }
    } bucleReal;
    ui::DialogScript* const anterior = ui::DialogRunner::script();
    ui::DialogRunner::setScript(&bucleReal);
    // Puts the previous script back on every way out, including a failed ASSERT, which returns
    // early. The guard is declared after bucleReal, so the runner has let go of it before it is
    // destroyed.
    const auto restaurar = qScopeGuard([anterior] { ui::DialogRunner::setScript(anterior); });
    struct Caso
    {
        const char* nombre;
        Kind clase;
        bool aceptar;
    };
    const Caso casos[] = {{"open, cancelled", Kind::OpenFile, false},
                          {"save, cancelled", Kind::SaveFile, false},
                          {"folder, chosen", Kind::Directory, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TestForm form;
        ASSERT_TRUE(showActive(form));
        form.second->setFocus();
        bool visto = false;
        // The dialog is closed with its own keys once it is up, as a person would.
        QTimer::singleShot(0, &form, [&] {
            // This runs inside the dialog's modal loop, because the call that opens the dialog
            // blocks below. A failed ASSERT here leaves only the lambda, and visto then stays
            // false for the check after the dialog.
            ASSERT_TRUE(
                waitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            visto = true;
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            if (caso.aceptar)
                static_cast<QDialog*>(dialogo)->accept();
            else
                QTest::keyClick(dialogo, Qt::Key_Escape);
        });
        const QString titulo = QStringLiteral("Elegir");
        // The dialog is opened on behalf of form.first while form.second has the focus. The later
        // focus check thus tells the control that had the keys from the one that was passed in.
        const QString ruta = caso.clase == Kind::OpenFile
                                 ? ui::DialogRunner::openFileName(form.first, titulo, QDir::tempPath())
                             : caso.clase == Kind::SaveFile
                                 ? ui::DialogRunner::saveFileName(form.first, titulo, QDir::tempPath())
                                 : ui::DialogRunner::existingDirectory(form.first, titulo, QDir::tempPath());
        EXPECT_TRUE(visto);
        EXPECT_EQ(ruta.isEmpty(), !caso.aceptar);
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &form; }));
        EXPECT_EQ(QApplication::focusWidget(), form.second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.closes, 1);
    }
}

TEST_F(FormBaseTest, DownOpensAClosedLookupCombo)
{
    class CountingCombo : public ui::DBLookupComboBox
    {
    public:
        // Counts without calling the base, so no list really opens. The combo is still closed when
        // Return is pressed, which is the case the last check is about.
        void showPopup() override { ++opened; }
        int opened = 0;
    };
    TestForm form;
    auto* combo = new CountingCombo;
    form.layout()->addWidget(combo);
    ASSERT_TRUE(showActive(form));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->opened, 1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), combo) << "Enter in a closed look-up combo moves on";
}

TEST_F(FormBaseTest, EscInAnOpenListClosesTheListOnly)
{
    TestForm form;
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("Mañana"), QStringLiteral("Tarde")});
    form.layout()->addWidget(combo);
    ASSERT_TRUE(showActive(form));
    combo->setFocus();
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    // While the list is open it has the keyboard, so the key is sent to the view. Esc must be used
    // up there; if it went on to the window, closes would become 1.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.closes, 0);
}

} // namespace
