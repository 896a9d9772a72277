// Data-aware controls over a real table: editing, record locks, set-text rules, change events.
#include "UiTestSupport.h"

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBPicture.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"
#include <QCalendarWidget>

#include <QAbstractItemView>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#ifndef VELMORA_LOCK_HOLDER
#error "VELMORA_LOCK_HOLDER must name the lock_holder executable"
#endif

using namespace velmora;
using namespace velmora::test;

namespace {

// A window with the control under test and a plain edit to move the focus to.
class BoundForm : public ui::FormBase
{
public:
    // `other` goes into the layout first, and add() puts each control above it, so it stays at the
    // bottom.
    BoundForm() : FormBase(QStringLiteral("Prueba"))
    {
        layout = new QVBoxLayout(this);
        other = new QLineEdit(this);
        layout->addWidget(other);
    }
    // Takes ownership through the Qt parent: the control must come from new and is deleted with
    // the form. It returns the same pointer with its own type, so a test can create and keep it in
    // one statement. What the control is bound to has to outlive the form, which is why the tests
    // declare local tables and sources before it.
    template <class Control> Control* add(Control* control)
    {
        control->setParent(this);
        layout->insertWidget(0, control);
        return control;
    }
    QVBoxLayout* layout;
    QLineEdit* other;
};

// Another workstation in a process of its own: lock_holder takes the lock of one row of the
// test's store and keeps it until its input is closed.
class LockHolder
{
public:
    LockHolder() = default;
    // Each object owns one running process and its lock, so a copy would have two owners ending
    // the same holder.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    // Ends the process even when a failed ASSERT leaves the test early, so its lock does not stay
    // behind for later tests.
    ~LockHolder() { release(); }

    // Starts the holder and waits for its "locked" line.
    ::testing::AssertionResult hold(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        // The environment must be set before start; a process already running would not see it.
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VELMORA_LOCK_HOLDER), arguments);
        if (!m_process.waitForStarted(kDeadlineMs))
            return ::testing::AssertionFailure()
                   << "lock_holder did not start: " << m_process.errorString().toStdString();
        // One deadline covers the whole wait for the line: each read gets only the time left, so
        // output that trickles in cannot stretch the wait beyond it.
        const QDeadlineTimer deadline(kDeadlineMs);
        QByteArray output;
        // The line may arrive in pieces, so the output is gathered until the newline is there.
        while (!output.contains('\n')) {
            if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
                return ::testing::AssertionFailure()
                       << "lock_holder printed no line; errors \""
                       << m_process.readAllStandardError().toStdString() << "\"";
            output += m_process.readAllStandardOutput();
        }
        // Success means the lock is really taken, because this exact line is what the caller
        // relies on. Any other text is reported together with the holder's error output.
        if (output != "locked\n")
            return ::testing::AssertionFailure()
                   << "lock_holder printed \"" << output.toStdString() << "\", errors \""
                   << m_process.readAllStandardError().toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    // Lets a test show that the holder was still alive, and not gone by itself, when the keystroke
    // was refused.
    bool running() const { return m_process.state() == QProcess::Running; }

    // Closes the holder's input, which ends it and frees its lock; true once it has ended.
    bool release()
    {
        // Covers a holder that never started and one already released, so the destructor can call
        // this again after a test has done so.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(kDeadlineMs))
            return true;
        // The holder ignored the end of its input. It is killed so the lock does not outlive the
        // test, but the answer is still false, because it did not end as it should.
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
        return false;
    }

private:
    // Applies separately to starting, to waiting for the line and to ending, in milliseconds.
    static constexpr int kDeadlineMs = 5000;
    QProcess m_process;
};

// The libpq variables that point lock_holder at the test's PostgreSQL server, read from the
// connection parameters "host=... user=... dbname=..." (values may be single-quoted).
QProcessEnvironment postgresEnvironment(const QString& parameters)
{
    static const QHash<QString, QString> variables = {
        {QStringLiteral("host"), QStringLiteral("PGHOST")},
        {QStringLiteral("port"), QStringLiteral("PGPORT")},
        {QStringLiteral("user"), QStringLiteral("PGUSER")},
        {QStringLiteral("password"), QStringLiteral("PGPASSWORD")},
        {QStringLiteral("dbname"), QStringLiteral("PGDATABASE")}};
    // Starts from the environment of the test itself, so the holder keeps what it needs to run,
    // and only the variables named in the parameters are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const qsizetype size = parameters.size();
    qsizetype at = 0;
    const auto skipSpaces = [&] {
        while (at < size && parameters[at].isSpace())
            ++at;
    };
    // Each turn reads one key=value pair and the loop step skips the spaces up to the next. With
    // "host=db1 user='ana b'", the first turn takes host and db1 and stops at the space; the
    // second takes user and, inside the quotes, "ana b" with its space.
    for (skipSpaces(); at < size; skipSpaces()) {
        const qsizetype equals = parameters.indexOf(QLatin1Char('='), at);
        // What is left has no equals sign and so holds no further pair; it is ignored.
        if (equals < 0)
            break;
        // Spaces around the equals sign are allowed: trimmed() drops those before it and
        // skipSpaces those after it.
        const QString key = parameters.mid(at, equals - at).trimmed();
        at = equals + 1;
        skipSpaces();
        const bool quoted = at < size && parameters[at] == QLatin1Char('\'');
        if (quoted)
            ++at;
        QString value;
        // A quoted value ends at the closing quote and a bare one at the first space; either also
        // ends with the text, so an unclosed quote takes all the rest.
        while (at < size && (quoted ? parameters[at] != QLatin1Char('\'') : !parameters[at].isSpace())) {
            // A backslash makes the next character part of the value, even a quote: 'it\'s' gives
            // it's. A backslash at the very end has nothing to protect and is kept.
            if (parameters[at] == QLatin1Char('\\') && at + 1 < size)
                ++at;
            value += parameters[at++];
        }
        // Steps over the closing quote. If it was missing, `at` goes one past the size, which the
        // comparisons with size still treat as the end.
        if (quoted)
            ++at;
        // Keys outside the table are read, so that the position moves past them, but set nothing.
        if (variables.contains(key))
            environment.insert(variables.value(key), value);
    }
    return environment;
}

// Each test runs once per database engine, which GetParam() tells. The `patients` table starts on
// its first row, code 00001, with ANA as NOMBRE and PEREZ as DOCTOR, and `source` links the
// controls to it.
class BoundControlsTest : public PatientsTest
{
protected:
    // Makes lock_holder take the lock of the patient the table stands on.
    ::testing::AssertionResult holdCurrentRowInAnotherProcess(LockHolder& holder)
    {
        // Table and row id together name the lock. They must be the ones the application itself
        // uses, or the holder would lock something else and the keystroke would go through.
        const QString rowId = QString::number(patients->currentRowId());
        const QString table = db->lockName(patients->TableName());
        if (GetParam() == db::Engine::SQLite) {
            // With SQLite the locks live in a file beside the database, named like it with .locks
            // added. The absolute path makes it independent of the holder's working folder.
            const QString lockFile =
                QFileInfo(folder.dataDir() + QStringLiteral("/velmora.sqlite3")).absoluteFilePath() +
                QStringLiteral(".locks");
            return holder.hold({QStringLiteral("file"), lockFile, table, rowId},
                               QProcessEnvironment::systemEnvironment());
        }
        // The arguments name only the table and the row; the server and database reach the holder
        // through its environment.
        return holder.hold({QStringLiteral("pgsql"), table, rowId},
                           postgresEnvironment(qEnvironmentVariable("VELMORA_TEST_PGSQL")));
    }

    // With the first patient's row locked by another workstation, one keystroke in a bound edit
    // raises the lock error and leaves the text as it was; once `release` lets the row go,
    // typing edits it.
    void expectKeystrokeRefusedUntil(const std::function<void()>& release)
    {
        CapturedErrors errors;
        BoundForm form;
        auto* nombre = form.add(new ui::DBEdit(source.get(), QStringLiteral("NOMBRE")));
        // The keystrokes and the focus changes need an active window, so there is no point in
        // going on without one.
        ASSERT_TRUE(showActive(form));
        nombre->setFocus();
        ASSERT_EQ(nombre->text(), QStringLiteral("ANA"));
        QTest::keyClick(nombre, Qt::Key_X);

        EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Record locked by another user.")});
        EXPECT_EQ(errors.classes, QStringList{QStringLiteral("EDBEngineError")});
        EXPECT_EQ(nombre->text(), QStringLiteral("ANA"));
        // The refusal comes before anything changes: the table never entered Edit, so there is no
        // half-started edit to cancel.
        EXPECT_EQ(patients->State(), db::DataSetState::Browse);
        EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("ANA"));

        release();
        // Puts the caret at the end, so the next key appends: ANA becomes ANAx, in lower case
        // because no Shift is sent.
        QTest::keyClick(nombre, Qt::Key_End);
        QTest::keyClick(nombre, Qt::Key_X);
        EXPECT_EQ(nombre->text(), QStringLiteral("ANAx"));
        EXPECT_EQ(patients->State(), db::DataSetState::Edit);
        // Still only the error of the first keystroke; the second one raised none.
        EXPECT_EQ(errors.messages.size(), 1);
    }
};

TEST_P(BoundControlsTest, KeystrokeOnARowLockedElsewhereIsDroppedWithTheLockError)
{
    // Another workstation's connection edits the first patient.
    auto other = openStore(QStringLiteral("OtroPuesto"));
    db::Table elsewhere(*other, patientsDef());
    elsewhere.Open();
    // A table just opened stands on its first row, the same one `patients` is on, and Edit locks
    // it for this other connection.
    elsewhere.Edit();
    // Cancel gives the lock back without writing, so the row still holds ANA when the typing is
    // tried again.
    expectKeystrokeRefusedUntil([&] { elsewhere.Cancel(); });
}

TEST_P(BoundControlsTest, KeystrokeOnARowLockedByAnotherProcessIsDroppedWithTheLockError)
{
    LockHolder holder;
    // Returns only once the holder has confirmed its lock, so the keystroke cannot get there
    // first.
    ASSERT_TRUE(holdCurrentRowInAnotherProcess(holder));
    expectKeystrokeRefusedUntil([&] {
        EXPECT_TRUE(holder.running()) << "the refused keystroke must not depend on the holder going away";
        // ASSERT_TRUE here leaves only the lambda: if the release fails, the helper still sends
        // its last keystrokes and their checks fail too.
        ASSERT_TRUE(holder.release());
    });
}

TEST_P(BoundControlsTest, TypingGoesThroughTheSetTextRuleAndLeavingTheRowPostsIt)
{
    db::Field* nombre = patients->FieldByName(QStringLiteral("NOMBRE"));
    // The rule gets the typed text and puts the value in the field itself, here in capitals, so
    // "beatriz" ends up as BEATRIZ.
    nombre->OnSetText = [](db::Field& field, const QString& text) { field.setAsString(text.toUpper()); };
    BoundForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("NOMBRE")));
    ASSERT_TRUE(showActive(form));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("beatriz"));
    EXPECT_EQ(nombre->AsString(), QStringLiteral("ANA")) << "the field takes the text when the edit is left";
    // Losing the focus is what writes the text to the field. The edit then shows what the field
    // kept, so the capitals appear in it as well.
    form.other->setFocus();
    EXPECT_EQ(nombre->AsString(), QStringLiteral("BEATRIZ"));
    EXPECT_EQ(edit->text(), QStringLiteral("BEATRIZ"));
    // Writing the field changes only the row in memory; the database keeps ANA until the row is
    // posted.
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));

    patients->Next(); // leaving the row posts it
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("BEATRIZ"));
    EXPECT_EQ(edit->text(), QStringLiteral("BLAS"));
}

TEST_P(BoundControlsTest, FunctionKeyWritesTheFocusedEditBeforeItsCommandRuns)
{
    BoundForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("APELLIDOS")));
    auto* siguiente =
        form.add(new ui::FunctionKeyButton(QStringLiteral("Siguiente"), QKeySequence(Qt::Key_F7)));
    // The command only moves to the next row. It does not write the edit itself, so whatever
    // reaches the database was written before it ran.
    QObject::connect(siguiente, &QPushButton::clicked, &form, [&] { ui::guard([&] { patients->Next(); }); });
    ASSERT_TRUE(showActive(form));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("GARCIA"));
    // The key goes to the edit, which keeps the focus, so no loss of focus writes the text here:
    // the button has to see to it. Without that, Next would leave the row with GARCIA still only
    // on the screen.
    QTest::keyClick(edit, Qt::Key_F7);
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("APELLIDOS")).toString(),
              QStringLiteral("GARCIA"));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00002"));
}

TEST_P(BoundControlsTest, ChangeEventFiresOnTypingAndWhenTheRowChanges)
{
    BoundForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("DOCTOR")));
    int changes = 0;
    QObject::connect(edit, &ui::DBEdit::changed, &form, [&] { ++changes; });
    ASSERT_TRUE(showActive(form));
    patients->Next(); // same doctor on every row: the text does not change, the event fires
    EXPECT_EQ(changes, 1);
    // One more event for one more move, so the count goes from 1 to 2.
    patients->Last();
    EXPECT_EQ(changes, 2);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("Z"));
    // At least one more event: the test does not fix how many events a keystroke gives.
    EXPECT_GE(changes, 3);
}

TEST_P(BoundControlsTest, EditShowsTheDisplayFormatAndEditsTheEditText)
{
    db::Field* saldo = patients->FieldByName(QStringLiteral("SALDO"));
    saldo->DisplayFormat = QStringLiteral("###,##0.00");
    BoundForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("SALDO")));
    ASSERT_TRUE(showActive(form));
    // The value 1234.5 without the focus: thousands separated and two decimals, as the format
    // asks.
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    edit->setFocus();
    // With the focus the separator and the filling zero go away, so what is edited is the plain
    // number.
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5"));
    QTest::keyClick(edit, Qt::Key_A); // not a number character: refused before any edit starts
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    // With all the text selected, the first character typed replaces the old number instead of
    // adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99.9"));
    form.other->setFocus();
    EXPECT_DOUBLE_EQ(saldo->AsFloat(), 99.9);
    // The field holds 99.9; leaving the edit brings the display format back and with it the second
    // decimal.
    EXPECT_EQ(edit->text(), QStringLiteral("99.90"));
}

TEST_P(BoundControlsTest, BadTextKeepsTheFocusAndTheClickDoesNotAct)
{
    CapturedErrors errors;
    BoundForm form;
    auto* fecha = form.add(new ui::DBEdit(source.get(), QStringLiteral("FECHA_ALTA")));
    auto* aceptar = form.add(new ui::FunctionKeyButton(QStringLiteral("Aceptar"), QKeySequence(Qt::Key_F10)));
    int accepted = 0;
    QObject::connect(aceptar, &QPushButton::clicked, &form, [&] { ++accepted; });
    ASSERT_TRUE(showActive(form));
    fecha->setFocus();
    fecha->selectAll();
    QTest::keyClicks(fecha, QStringLiteral("31/02/2024"));
    // Pressing the button takes the focus from the edit, which tries to write its text first.
    // February has no 31st, so the write fails and the click must not reach the command.
    QTest::mouseClick(aceptar, Qt::LeftButton);
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("'31/02/2024' is not a valid date")});
    EXPECT_EQ(accepted, 0);
    // The focus may come back later than the click returns, so the test waits for it instead of
    // looking once.
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == fecha; }));
    QTest::keyClick(fecha, Qt::Key_F10);
    EXPECT_EQ(accepted, 0) << "the key writes the text first, and it still fails";
    // The text was not thrown away after the first failure, so trying again raises the same kind
    // of error a second time.
    EXPECT_EQ(errors.messages.size(), 2);
}

TEST_P(BoundControlsTest, MaskedEditRefusesIncompleteTextWithTheMaskMessage)
{
    CapturedErrors errors;
    BoundForm form;
    // DOCTOR is a plain text field, used here to hold an hour. In the mask the first digit may be
    // left out and the other three are required.
    auto* hora =
        form.add(new ui::DBMaskEdit(source.get(), QStringLiteral("DOCTOR"), QStringLiteral("!90:00;1;_")));
    ASSERT_TRUE(showActive(form));
    EXPECT_EQ(hora->editText(), QStringLiteral("__:__")) << "PEREZ is no hour: the mask shows blanks";
    hora->setFocus();
    hora->setCursorPosition(0);
    // Leaves 1_:__, with required positions still blank, so the text cannot be written when the
    // focus goes.
    QTest::keyClicks(hora, QStringLiteral("1"));
    form.other->setFocus();
    EXPECT_EQ(errors.messages,
              QStringList{QStringLiteral("Invalid input value.  Use escape key to abandon changes")});
    EXPECT_EQ(errors.classes, QStringList{QStringLiteral("EDBEditError")});
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == hora; }));

    // Goes on from the second position: 9 fills it, the colon is skipped, and 3 and 0 fill the
    // minutes, which makes 19:30.
    hora->setCursorPosition(1);
    QTest::keyClicks(hora, QStringLiteral("930"));
    EXPECT_EQ(hora->editText(), QStringLiteral("19:30"));
    form.other->setFocus();
    // The corrected text raised no new error; the one counted is the refusal above.
    EXPECT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("19:30"));
}

TEST_P(BoundControlsTest, MemoAndRichTextStoreWhatIsTyped)
{
    BoundForm form;
    auto* memo = form.add(new ui::DBMemo(source.get(), QStringLiteral("NOTAS")));
    ASSERT_TRUE(showActive(form));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("linea uno"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("linea dos"));
    form.other->setFocus();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOTAS"))->AsString(),
              QStringLiteral("linea uno\nlinea dos"));

    // Posting takes the table out of Edit, so the later check of the state proves that formatting
    // alone starts an edit.
    patients->Post();
    auto* rich = form.add(new ui::DBRichEdit(source.get(), QStringLiteral("NOTAS")));
    // The form is already on screen, and Qt does not show a child added to a visible parent by
    // itself.
    rich->show();
    ui::RichTextToolbar toolbar(rich);
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("linea uno\nlinea dos"));
    rich->setFocus();
    QTextCursor all = rich->textCursor();
    all.select(QTextCursor::Document);
    // textCursor() gives a copy, so the selection has no effect on the editor until the cursor is
    // set back.
    rich->setTextCursor(all);
    toolbar.BotonNegrita->click();
    EXPECT_EQ(patients->State(), db::DataSetState::Edit) << "formatting starts the edit";
    form.other->setFocus();
    const QString stored = patients->FieldByName(QStringLiteral("NOTAS"))->AsString();
    EXPECT_TRUE(Qt::mightBeRichText(stored));
    // Both weights are accepted, because the HTML that Qt writes for bold can carry either number.
    EXPECT_TRUE(stored.contains(QStringLiteral("font-weight:700")) ||
                stored.contains(QStringLiteral("font-weight:600")))
        << stored.toStdString();
}

TEST_P(BoundControlsTest, CheckBoxAndRadioGroupWriteAtOnceAndFollowTheRow)
{
    BoundForm form;
    auto* todos =
        form.add(new ui::DBCheckBox(QStringLiteral("Todos"), source.get(), QStringLiteral("TODOS")));
    auto* si =
        form.add(new ui::DBCheckBox(QStringLiteral("Realizado"), source.get(), QStringLiteral("NOMBRE")));
    // The values stored for checked and unchecked: SI and an empty text. Any text field will do,
    // so NOMBRE serves here.
    si->setValues(QStringLiteral("SI"), QString());
    auto* doctor =
        form.add(new ui::DBRadioGroup(QStringLiteral(" Doctor "), source.get(), QStringLiteral("DOCTOR")));
    // Captions and stored values are matched by position: PEREZ selects the first button, shown as
    // Pérez, and GOMEZ the second.
    doctor->setItems({QStringLiteral("Pérez"), QStringLiteral("Gómez")},
                     {QStringLiteral("PEREZ"), QStringLiteral("GOMEZ")});
    int boxChanges = 0;
    QObject::connect(todos, &ui::DBCheckBox::changed, &form, [&] { ++boxChanges; });
    ASSERT_TRUE(showActive(form));

    EXPECT_TRUE(todos->isChecked());
    EXPECT_EQ(doctor->itemIndex(), 0);
    patients->Next();
    EXPECT_FALSE(todos->isChecked());
    // One event for the move to the next row, where the box goes from checked to unchecked.
    EXPECT_EQ(boxChanges, 1);

    // Unlike an edit, the box writes its field at the click; the focus never has to leave it.
    todos->click();
    EXPECT_TRUE(patients->FieldByName(QStringLiteral("TODOS"))->AsBoolean());
    si->click();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("SI"));
    doctor->button(1)->click();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("GOMEZ"));
    // The buttons exclude each other, so choosing the second clears the first.
    EXPECT_FALSE(doctor->button(0)->isChecked());
    patients->Post();
    // Code 00002, because Next moved to the second patient before the clicks.
    EXPECT_EQ(storedValue(QStringLiteral("00002"), QStringLiteral("DOCTOR")).toString(),
              QStringLiteral("GOMEZ"));
}

TEST_P(BoundControlsTest, CheckBoxOnALockedRowStaysAsItWas)
{
    auto other = openStore(QStringLiteral("OtroPuesto"));
    db::Table elsewhere(*other, patientsDef());
    elsewhere.Open();
    // Takes the lock of the first patient, the row the check box is showing.
    elsewhere.Edit();
    CapturedErrors errors;
    BoundForm form;
    auto* todos =
        form.add(new ui::DBCheckBox(QStringLiteral("Todos"), source.get(), QStringLiteral("TODOS")));
    ASSERT_TRUE(showActive(form));
    todos->click();
    // The click would have cleared the box. As the row could not be edited, it goes back to what
    // the field holds.
    EXPECT_TRUE(todos->isChecked());
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Record locked by another user.")});
}

TEST_P(BoundControlsTest, LookupComboShowsTheListRowAndWritesItsKey)
{
    db::TableDef doctorsDef;
    doctorsDef.name = QStringLiteral("Doctores");
    doctorsDef.fields = {{QStringLiteral("DOCTOR"), db::FieldType::String, 30},
                         {QStringLiteral("NOMBRE"), db::FieldType::String, 60}};
    doctorsDef.primaryKey = {QStringLiteral("DOCTOR")};
    db::createTable(*db, doctorsDef);
    // PEREZ is the doctor of the patient on show. GOMEZ comes first in the list, so index 0 below
    // picks the other one and the field really changes.
    for (const auto& [key, name] : {std::pair{"GOMEZ", "Dra. Gómez"}, std::pair{"PEREZ", "Dr. Pérez"}})
        db->exec(QStringLiteral("INSERT INTO Doctores (DOCTOR, NOMBRE) VALUES (?, ?)"),
                 {QString::fromUtf8(key), QString::fromUtf8(name)})
            .finish();
    db::Table doctors(*db, doctorsDef);
    doctors.Open();
    db::DataSource doctorsSource(&doctors);

    BoundForm form;
    auto* combo = form.add(new ui::DBLookupComboBox);
    combo->setListSource(&doctorsSource);
    combo->setLookupField(QStringLiteral("DOCTOR"));
    combo->setLookupDisplay(QStringLiteral("NOMBRE"));
    combo->setDataField(QStringLiteral("DOCTOR"));
    combo->setDataSource(source.get());
    int changes = 0;
    QObject::connect(combo, &ui::DBLookupComboBox::changed, &form, [&] { ++changes; });
    ASSERT_TRUE(showActive(form));
    // The name is already shown although the list has not been read: the key PEREZ is looked up
    // for the display alone.
    EXPECT_EQ(combo->displayText(), QStringLiteral("Dr. Pérez"));
    EXPECT_FALSE(combo->listLoaded()) << "the list is read when it drops down";

    combo->setFocus();
    // Opening the list is what reads it; from here the combo holds both doctors.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(doctors.RecNo(), 1) << "reading the list does not move it";
    combo->hidePopup();
    combo->setCurrentIndex(0);
    // Choosing an index from code does not send activated, which Qt keeps for the user's own
    // choice, so the test sends it to stand in for a pick in the list.
    Q_EMIT combo->activated(0);
    // The field gets the key of the chosen row, while the combo shows its name.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("GOMEZ"));
    EXPECT_EQ(combo->displayText(), QStringLiteral("Dra. Gómez"));
    EXPECT_EQ(changes, 1);
}

TEST_P(BoundControlsTest, DateEditWritesTypedAndPickedDates)
{
    CapturedErrors errors;
    BoundForm form;
    auto* fecha = form.add(new ui::DBDateEdit(source.get(), QStringLiteral("FECHA_ALTA")));
    ASSERT_TRUE(showActive(form));
    EXPECT_EQ(fecha->editText(), QStringLiteral("01/03/2024"));
    fecha->setFocus();
    fecha->setCursorPosition(0);
    // Only digits are typed, since the mask skips the slashes: 31022024 becomes 31/02/2024. The
    // mask is complete, so what fails is the date itself.
    QTest::keyClicks(fecha, QStringLiteral("31022024"));
    form.other->setFocus();
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("'31/02/2024' is not a valid date")});
    // An ASSERT, because the digits that follow are meant for the edit that has the focus again.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == fecha; }));

    fecha->setCursorPosition(0);
    QTest::keyClicks(fecha, QStringLiteral("15042024"));
    form.other->setFocus();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("FECHA_ALTA"))->AsDate(), QDate(2024, 4, 15));

    fecha->showCalendar();
    ASSERT_TRUE(fecha->calendarShown());
    // Sent by hand in place of a mouse click on a day. The pick closes the calendar and puts the
    // date in the edit, day first: 02/05/2024.
    Q_EMIT fecha->calendar()->clicked(QDate(2024, 5, 2));
    EXPECT_FALSE(fecha->calendarShown());
    EXPECT_EQ(fecha->editText(), QStringLiteral("02/05/2024"));
    // The picked date is checked in the field after leaving the edit, the same way as a typed one.
    form.other->setFocus();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("FECHA_ALTA"))->AsDate(), QDate(2024, 5, 2));
    // Only the impossible date raised an error; the typed and the picked one went through.
    EXPECT_EQ(errors.messages.size(), 1);
}

TEST_P(BoundControlsTest, CurrencyEditShowsMoneyAndWritesTheNumber)
{
    BoundForm form;
    auto* saldo = form.add(new ui::DBCurrencyEdit(source.get(), QStringLiteral("SALDO")));
    ASSERT_TRUE(showActive(form));
    EXPECT_EQ(saldo->text(), QStringLiteral("1,234.50"));
    saldo->setFocus();
    // With the focus the thousands separator goes away but both decimals stay, unlike a plain
    // DBEdit, which shows 1234.5.
    EXPECT_EQ(saldo->text(), QStringLiteral("1234.50"));
    saldo->selectAll();
    // The x is dropped and the rest goes on, so 12x5.5 leaves 125.5.
    QTest::keyClicks(saldo, QStringLiteral("12x5.5"));
    EXPECT_EQ(saldo->text(), QStringLiteral("125.5"));
    form.other->setFocus();
    EXPECT_DOUBLE_EQ(patients->FieldByName(QStringLiteral("SALDO"))->AsFloat(), 125.5);
    EXPECT_EQ(saldo->text(), QStringLiteral("125.50"));
}

TEST_P(BoundControlsTest, PictureStoresJpegOrBmpAndShowsIt)
{
    db::TableDef logosDef;
    logosDef.name = QStringLiteral("Empresas");
    logosDef.fields = {{QStringLiteral("EMPRESA"), db::FieldType::Integer},
                       {QStringLiteral("LOGO"), db::FieldType::Graphic}};
    logosDef.primaryKey = {QStringLiteral("EMPRESA")};
    db::createTable(*db, logosDef);
    // The row has no logo, so the first picture read is the null one of an empty column.
    db->exec(QStringLiteral("INSERT INTO Empresas (EMPRESA) VALUES (1)")).finish();
    db::Table empresas(*db, logosDef);
    empresas.Open();
    db::DataSource empresasSource(&empresas);

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ui::DBPicture logo(&empresasSource, QStringLiteral("LOGO"));
    EXPECT_TRUE(logo.picture().isNull());
    // No Edit is called here: the control puts the table in Edit by itself, and Post then saves
    // the row.
    logo.setPicture(picture);
    empresas.Post();
    // Kept for the rest of the test: these bytes become the file loaded below and the value that
    // refused files must leave in place.
    const QByteArray jpeg = empresas.FieldByName(QStringLiteral("LOGO"))->AsBytes();
    EXPECT_TRUE(image::isJpeg(jpeg));
    // Only the size is compared, because JPEG does not keep colours exactly. The BMP below loses
    // nothing, so there one pixel is checked.
    EXPECT_EQ(logo.picture().size(), QSize(40, 30));

    logo.setStorage(ui::DBPicture::Storage::Bmp);
    logo.setPicture(picture);
    empresas.Post();
    EXPECT_TRUE(image::isBmp(empresas.FieldByName(QStringLiteral("LOGO"))->AsBytes()));
    EXPECT_EQ(logo.picture().pixelColor(5, 5), QColor(200, 30, 30));

    const QString file = folder.path(QStringLiteral("logo.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeg);
    // Closed before loading, so the bytes are all in the file and not still in the buffer.
    out.close();
    logo.setStorage(ui::DBPicture::Storage::Jpeg);
    logo.loadFromFile(file);
    // Bytes equal to the file's show that it was not decoded and compressed again, which would
    // lose quality.
    EXPECT_EQ(empresas.FieldByName(QStringLiteral("LOGO"))->AsBytes(), jpeg)
        << "a JPEG file is kept as it is";
    EXPECT_THROW(logo.loadFromFile(folder.path(QStringLiteral("no-existe.jpg"))), db::EFOpenError);
    // A JPEG cut short inside its pixels is refused and the stored picture stays.
    const QString cut = folder.path(QStringLiteral("cortado.jpg"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // Cuts halfway between the marker that starts the pixel data, FF DA, and the end. With the
    // marker at 600 in 1000 bytes, the first 800 stay. The headers are whole, so the file still
    // looks like a JPEG and only reading its pixels shows that it is broken.
    cutFile.write(jpeg.left((jpeg.indexOf("\xFF\xDA") + jpeg.size()) / 2));
    cutFile.close();
    EXPECT_THROW(logo.loadFromFile(cut), db::EFOpenError);
    EXPECT_EQ(empresas.FieldByName(QStringLiteral("LOGO"))->AsBytes(), jpeg);
    logo.clearPicture();
    EXPECT_TRUE(logo.picture().isNull());
}

// The tests above are parameterized, so they need this line to be given their engines; without it
// none of them would run.
VELMORA_ENGINE_TESTS(BoundControlsTest);

// ---- masks, without data --------------------------------------------------------------------

TEST(EditMask, ReadsTheClassicNotation)
{
    // The part before the first semicolon gives the positions: 9 is an optional digit, 0 a
    // required one, and the colon a literal, five in all, as the exclamation mark takes none. The
    // 1 keeps the literals in the stored text, and the last part is the character shown for a
    // blank.
    const ui::EditMask hour(QStringLiteral("!90:00;1;_"));
    EXPECT_EQ(hour.length(), 5);
    EXPECT_EQ(hour.emptyEditText(), QStringLiteral("__:__"));
    EXPECT_TRUE(hour.isLiteral(2));
    EXPECT_FALSE(hour.isRequired(0));
    EXPECT_TRUE(hour.isRequired(1));
    // Each row gives the text on screen, whether it is complete, and the text stored, where blanks
    // become spaces. _9:30 is complete because its first digit is optional; 1_:25 is not, because
    // the second is required. 27:10 passes, since the mask checks the kind of each character and
    // not whether the hour exists.
    const struct
    {
        const char* edit;
        bool complete;
        const char* text;
    } cases[] = {
        {"12:25", true, "12:25"},  {"20:30", true, "20:30"},  {"_9:30", true, " 9:30"},
        {"1_:25", false, "1 :25"}, {"__:30", false, "  :30"}, {"27:10", true, "27:10"},
    };
    for (const auto& c : cases) {
        const QString edit = QString::fromLatin1(c.edit);
        EXPECT_EQ(hour.isComplete(edit), c.complete) << c.edit;
        EXPECT_EQ(hour.textFor(edit), QString::fromLatin1(c.text)) << c.edit;
    }
    // The text is laid against the right end, so the 9 falls on the second position and the
    // optional first one stays blank.
    EXPECT_EQ(hour.editTextFor(QStringLiteral("9:30")), QStringLiteral("_9:30")) << "optional positions lead";

    // Here a space is the blank and both digits are optional, so an edit with nothing typed is
    // already complete.
    const ui::EditMask size(QStringLiteral("99;1; "));
    EXPECT_EQ(size.emptyEditText(), QStringLiteral("  "));
    EXPECT_TRUE(size.isComplete(QStringLiteral("  ")));
    // The > turns letters into capitals, each L needs a letter, and the 0 in the second part
    // leaves the literals out of the stored text.
    const ui::EditMask code(QStringLiteral(">LL-000;0;_"));
    EXPECT_EQ(code.accept(0, QLatin1Char('a')), QLatin1Char('A'));
    // A null character means refused: position 0 takes letters only.
    EXPECT_TRUE(code.accept(0, QLatin1Char('1')).isNull());
    EXPECT_EQ(code.textFor(QStringLiteral("AB-123")), QStringLiteral("AB123"));
    // The way back from the stored text: the dash that was left out is put in again at its place.
    EXPECT_EQ(code.editTextFor(QStringLiteral("XY987")), QStringLiteral("XY-987"));
}

TEST(MaskEditTyping, OverwritesSkipsLiteralsAndRefusesWrongCharacters)
{
    ui::MaskEdit edit(QStringLiteral("!90:00;1;_"));
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("0930"));
    EXPECT_EQ(edit.editText(), QStringLiteral("09:30"));
    EXPECT_TRUE(edit.isModified());
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.editText(), QStringLiteral("09:30"));
    // The caret stands just after the colon. Backspace steps over the colon, which cannot be
    // deleted, and blanks the digit before it.
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace); // the blank goes before the literal
    EXPECT_EQ(edit.editText(), QStringLiteral("0_:30"));
    QTest::keyClicks(&edit, QStringLiteral(" "));
    EXPECT_EQ(edit.editText(), QStringLiteral("0_:30")) << "a required position takes no blank";
    edit.selectAll();
    // Deleting the whole selection blanks the digits but keeps the colon, so the text never gets
    // shorter than the mask.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.editText(), QStringLiteral("__:__"));
    // Typing lets the text be incomplete; only validation refuses it, here because the required
    // digits are blank.
    EXPECT_THROW(edit.validateEdit(), ui::EDBEditError);
}

// A masked edit emptied by any way, its own clear() or QLineEdit's setters, takes typing and
// deleting on the mask's positions instead of writing past its text.
TEST(MaskEditTyping, TypingAfterTheTextWasEmptiedFillsTheMask)
{
    // One edit serves all the cases, so each also starts from what the one before left in it.
    ui::DateEdit edit;
    edit.show();
    edit.setFocus();
    using Vaciar = std::function<void(ui::DateEdit&)>;
    // The casts matter: clear() and setText() of QLineEdit are not virtual, so a call through the
    // base class goes past the mask's own versions and can leave a text shorter than the mask,
    // empty or just "1".
    const std::pair<const char*, Vaciar> casos[] = {
        {"clear()", [](ui::DateEdit& e) { e.clear(); }},
        {"QLineEdit::clear()", [](ui::DateEdit& e) { static_cast<QLineEdit&>(e).clear(); }},
        {"QLineEdit::setText(\"1\")",
         [](ui::DateEdit& e) { static_cast<QLineEdit&>(e).setText(QStringLiteral("1")); }},
    };
    for (const auto& [nombre, vaciar] : casos) {
        SCOPED_TRACE(nombre);
        // Puts a full date back, so each way of emptying starts from the same filled mask.
        edit.setText(QStringLiteral("01/02/2026"));
        vaciar(edit);
        edit.setCursorPosition(0);
        // Eight digits fill the eight positions between the slashes. A 1 left by setText must not
        // push them along, or the date would not come out as 03/04/2026.
        QTest::keyClicks(&edit, QStringLiteral("03042026"));
        EXPECT_EQ(edit.Text(), QStringLiteral("03/04/2026"));
        QTest::keyClicks(&edit, QStringLiteral("9")); // past the last position: refused
        EXPECT_EQ(edit.Text(), QStringLiteral("03/04/2026"));
        vaciar(edit);
        // The caret may not reach 2 in a text this short; neither key may then count on a
        // character being there.
        edit.setCursorPosition(2);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Delete);
        // Whatever the keys did, the text must be as long as the mask again, because each position
        // in it stands for one in the mask.
        EXPECT_EQ(edit.editText().size(), edit.mask().length());
    }
}

} // namespace
