#pragma once

#include "platform/ui/DialogRunner.h"

#include <QDialog>
#include <QList>
#include <deque>
#include <functional>

namespace velmora::test {

// Scripts the program's modal interactions for one test. Expectations are consumed in order;
// a dialog that no expectation answers fails the test at once and is answered with "cancel",
// so a test never waits on a modal loop. Installed for the object's lifetime.
class ScriptedDialogs : public ui::DialogScript
{
public:
    using Kind = ui::DialogRequest::Kind;

    struct Seen
    {
        Kind kind;
        QString objectName;
        QString title;
        QString text;
        int messageNumber = 0;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // The next modal dialog must be `objectName` (object or class name); `act` may fill or
    // click it and returns the result code.
    ScriptedDialogs& onDialog(const QString& objectName, std::function<int(QDialog&)> act);
    // The next modal dialog must show numbered message `number`; it answers `result`.
    ScriptedDialogs& onMessageNumber(int number, int result = QDialog::Accepted);
    // The next plain message box is answered with `button`.
    ScriptedDialogs& onMessageBox(QMessageBox::StandardButton button);
    // The next file or folder dialog answers `path` (empty = cancelled).
    ScriptedDialogs& onFile(const QString& path);

    const QList<Seen>& seen() const { return m_seen; }
    QList<int> messageNumbers() const;
    bool allUsed() const { return m_expected.empty(); }

    int answer(ui::DialogRequest& request, QString& answerPath) override;

private:
    struct Expectation
    {
        QString description;
        std::function<bool(const ui::DialogRequest&)> matches;
        std::function<int(ui::DialogRequest&, QString&)> respond;
    };
    std::deque<Expectation> m_expected;
    QList<Seen> m_seen;
    ui::DialogScript* m_previous = nullptr;
};

} // namespace velmora::test
