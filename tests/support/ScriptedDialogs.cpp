/*
 * Answers the program's modal dialogs from a queue that a test fills beforehand. Each expectation
 * holds a description, a match test and a response; answer() records the request, then compares it
 * with the front entry alone, so order matters. A match is removed and its response runs, while a
 * mismatch fails the test and leaves the queue as it was. The constructor installs the object as
 * the current script, and the destructor puts the former one back and fails the test for each
 * entry left over.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace velmora::test {

namespace {
const char* kindName(ui::DialogRequest::Kind kind)
{
    switch (kind) {
    case ui::DialogRequest::Kind::Dialog:
        return "dialog";
    case ui::DialogRequest::Kind::MessageBox:
        return "message box";
    case ui::DialogRequest::Kind::OpenFile:
        return "open-file dialog";
    case ui::DialogRequest::Kind::SaveFile:
        return "save-file dialog";
    case ui::DialogRequest::Kind::Directory:
        return "folder dialog";
    }
    return "?";
}

bool isFileKind(ui::DialogRequest::Kind kind)
{
    return kind == ui::DialogRequest::Kind::OpenFile || kind == ui::DialogRequest::Kind::SaveFile ||
           kind == ui::DialogRequest::Kind::Directory;
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
    : m_previous(ui::DialogRunner::script())
{
    // The initializer list has already saved the former script. Nested objects must be destroyed
    // in reverse order of creation, or an older script would be put back too late.
    ui::DialogRunner::setScript(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    ui::DialogRunner::setScript(m_previous);
    for (const Expectation& e : m_expected)
        ADD_FAILURE() << "scripted " << e.description.toStdString() << " was never shown";
}

ScriptedDialogs& ScriptedDialogs::onDialog(const QString& objectName, std::function<int(QDialog&)> act)
{
    m_expected.push_back({QStringLiteral("dialog '%1'").arg(objectName),
                          [objectName](const ui::DialogRequest& r) {
                              return r.kind == Kind::Dialog && r.objectName == objectName;
                          },
                          [act](ui::DialogRequest& r, QString&) { return act(*r.dialog); }});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onMessageNumber(int number, int result)
{
    m_expected.push_back({QStringLiteral("message %1").arg(number),
                          [number](const ui::DialogRequest& r) {
                              // Numbered messages arrive with Kind::Dialog too, and the number
                              // tells them apart from other dialogs.
                              return r.kind == Kind::Dialog && r.messageNumber == number;
                          },
                          [result](ui::DialogRequest&, QString&) { return result; }});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onMessageBox(QMessageBox::StandardButton button)
{
    m_expected.push_back({QStringLiteral("message box"),
                          [](const ui::DialogRequest& r) { return r.kind == Kind::MessageBox; },
                          [button](ui::DialogRequest&, QString&) { return int(button); }});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onFile(const QString& path)
{
    // One expectation fits open, save and folder dialogs alike; which of them was shown can be
    // checked through seen().
    m_expected.push_back({QStringLiteral("file dialog answering '%1'").arg(path),
                          [](const ui::DialogRequest& r) { return isFileKind(r.kind); },
                          [path](ui::DialogRequest&, QString& answer) {
                              answer = path;
                              return path.isEmpty() ? 0 : 1;
                          }});
    return *this;
}

QList<int> ScriptedDialogs::messageNumbers() const
{
    // 0 marks a request without a number and is skipped. Numbers of unscripted messages are
    // included, because answer() records before it matches.
    QList<int> numbers;
    for (const Seen& s : m_seen)
        if (s.messageNumber != 0)
            numbers.append(s.messageNumber);
    return numbers;
}

int ScriptedDialogs::answer(ui::DialogRequest& request, QString& answerPath)
{
    m_seen.append({request.kind, request.objectName, request.title, request.text, request.messageNumber});
    // The empty test comes first because front() on an empty deque is undefined.
    if (m_expected.empty() || !m_expected.front().matches(request)) {
        ADD_FAILURE() << "unscripted " << kindName(request.kind) << " '" << request.objectName.toStdString()
                      << "' title '" << request.title.toStdString() << "' text '" << request.text.toStdString()
                      << "' message " << request.messageNumber
                      << (m_expected.empty() ? std::string()
                                             : ", expected " + m_expected.front().description.toStdString());
        // Answer "cancel" so the code under test goes on without a modal loop.
        if (request.kind == Kind::MessageBox)
            return request.buttons.testFlag(QMessageBox::Cancel) ? int(QMessageBox::Cancel)
                                                                 : int(QMessageBox::NoButton);
        // For a dialog 0 is QDialog::Rejected, for a file request it is the cancelled code;
        // answerPath stays untouched.
        return 0;
    }
    // Taken off the queue before it responds: the response may click something that opens another
    // dialog, and that nested answer() call must find the next expectation in front.
    Expectation e = std::move(m_expected.front());
    m_expected.pop_front();
    return e.respond(request, answerPath);
}

} // namespace velmora::test
