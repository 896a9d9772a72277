#pragma once

#include "platform/db/DbFixtures.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/InformationMode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

namespace velmora::test {

// Records what reaches the application exception handler, for one test.
class CapturedErrors
{
public:
    CapturedErrors()
    {
        ui::ApplicationErrors::installHandler(nullptr, [this](const std::exception& error, QWidget*) {
            messages << ui::errorMessage(error);
            classes << ui::errorClassName(error);
        });
    }
    ~CapturedErrors() { ui::ApplicationErrors::clearHandler(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    QStringList messages;
    QStringList classes;
};

// Shows `window` and makes it the active window, so focus and keys behave as for a person.
inline bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, 5000);
}

// Types `text` into `edit` as a person would, letters beyond ASCII included.
inline void typeText(QWidget* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A click, where a person clicks, on the line of `list` whose first column reads `text`.
inline void clickLineOf(QAbstractItemView* list, const QString& text)
{
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 0);
        if (cell.data().toString() == text) {
            list->scrollTo(cell);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
            return;
        }
    }
    ADD_FAILURE() << "no line reads " << text.toStdString();
}

// Runs the event loop until `condition` holds or `ms` pass; returns the condition.
template <class Condition> bool waitFor(Condition condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Objects freed with deleteLater() outside any event loop go only when asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Brings the main-window frame that holds `window` to the front, as a click on it does; whether
// that frame became the active one.
inline bool activateFrameOf(QWidget& window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return false;
    area->setActiveSubWindow(frame);
    return waitFor([&] { return area->activeSubWindow() == frame; });
}

// One case of a window's Ctrl+arrow moves between its fields: from `from`, Ctrl+`key` gives the
// focus to `to` (nullptr: the focus stays).
struct CtrlArrowCase
{
    QWidget* from;
    Qt::Key key;
    QWidget* to;
};

// Checks each case with the keys sent where the focus is.
inline void expectCtrlArrowMoves(std::initializer_list<CtrlArrowCase> cases)
{
    for (const CtrlArrowCase& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString() + " " + std::to_string(c.key));
        c.from->setFocus();
        ASSERT_TRUE(waitFor([&] { return c.from->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        QWidget* expected = c.to ? c.to : c.from;
        EXPECT_TRUE(waitFor([&] { return expected->hasFocus(); }))
            << "focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
    }
}

// The patient table of the data-layer tests with a few rows, open, and a data source on it.
class PatientsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        patients = std::make_unique<db::Table>(*db, patientsDef());
        patients->Open();
        const QStringList names = {QStringLiteral("ANA"), QStringLiteral("BLAS"), QStringLiteral("CARMEN")};
        for (int i = 0; i < names.size(); ++i) {
            patients->Append();
            patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))
                ->setAsString(QStringLiteral("0000%1").arg(i + 1));
            patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(names.at(i));
            patients->FieldByName(QStringLiteral("APELLIDOS"))
                ->setAsString(QStringLiteral("APELLIDO %1").arg(i + 1));
            patients->FieldByName(QStringLiteral("SALDO"))->setAsFloat(1234.5 * (i + 1));
            patients->FieldByName(QStringLiteral("FECHA_ALTA"))->setAsDate(QDate(2024, 3, i + 1));
            patients->FieldByName(QStringLiteral("TODOS"))->setAsBoolean(i % 2 == 0);
            patients->FieldByName(QStringLiteral("DOCTOR"))->setAsString(QStringLiteral("PEREZ"));
            patients->Post();
        }
        patients->First();
        source = std::make_unique<db::DataSource>(patients.get());
        ui::InformationMode::setOn(false);
    }

    void TearDown() override
    {
        source.reset();
        patients.reset();
        ui::InformationMode::setOn(false);
        EngineTest::TearDown();
    }

    // The stored value of a patient's field, read through another connection.
    QVariant storedValue(const QString& code, const QString& field)
    {
        auto other = openStore(QStringLiteral("Lector"));
        return other->scalar(QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = ?").arg(field),
                             {code});
    }

    std::unique_ptr<db::Table> patients;
    std::unique_ptr<db::DataSource> source;
};

} // namespace velmora::test
