#pragma once

#include <QMessageBox>
#include <QString>
#include <limits>

class QDialog;
class QWidget;

namespace velmora::ui {

// What a modal interaction is about to ask the person. Message dialogs fill the number and
// text they show, so tests can assert on them.
struct DialogRequest
{
    enum class Kind { Dialog, MessageBox, OpenFile, SaveFile, Directory };

    Kind kind = Kind::Dialog;
    QDialog* dialog = nullptr; // Kind::Dialog: the dialog, ready to be shown
    QString objectName;        // the dialog's object or class name
    QString title;
    QString text;          // message text, or the file dialog's start folder
    QString filter;        // file dialogs: the filter text
    int messageNumber = 0; // numbered messages; 0 otherwise
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
};

// A replacement for the modal loop, installed by tests. It answers one request: for
// Kind::Dialog the dialog's result code, for MessageBox a QMessageBox::StandardButton, for
// file dialogs it stores the chosen path in `answer` and returns 1 (0 = cancelled).
// DialogRunner::kRealLoop instead lets the request run its real modal loop.
class DialogScript
{
public:
    virtual ~DialogScript() = default;
    virtual int answer(DialogRequest& request, QString& answerPath) = 0;
};

// Every modal dialog, message box and file dialog of the program runs through here, so that
// a test can script the answers instead of entering a real modal loop. Once the program is asked
// to end (os::terminateRequested), nothing opens any more and whatever was open or asked counts
// as cancelled: dialogs return QDialog::Rejected, messages their cancelling button (Cancel, No,
// ...; Ok for a message with Ok alone), file dialogs an empty path.
class DialogRunner
{
public:
    // A script's answer that runs the request's real modal loop.
    static constexpr int kRealLoop = std::numeric_limits<int>::min();

    // Runs a modal dialog; returns its result code (QDialog::Accepted/Rejected or done()'s value).
    // `messageNumber` and `text` describe numbered message dialogs for scripts and logs.
    static int exec(QDialog& dialog, int messageNumber = 0, const QString& text = {});

    static QMessageBox::StandardButton
    message(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Empty string when cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& dir = {},
                                const QString& filter = {});
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir = {},
                                const QString& filter = {});
    static QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir = {});

    // Installs a script (nullptr restores real modal loops). Not owned.
    static void setScript(DialogScript* script);
    static DialogScript* script();

private:
    static QString askPath(DialogRequest::Kind kind, QWidget* parent, const QString& caption,
                           const QString& dir, const QString& filter);
};

} // namespace velmora::ui
