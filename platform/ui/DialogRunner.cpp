#include "platform/ui/DialogRunner.h"

#include "platform/os/QuitOnTerminate.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>

namespace velmora::ui {

namespace {
DialogScript* g_script = nullptr;
}

void DialogRunner::setScript(DialogScript* script)
{
    g_script = script;
}

DialogScript* DialogRunner::script()
{
    return g_script;
}

namespace {

// The answer that stands for "cancel" among `buttons`, for a message the termination of the
// program closed or kept from opening: never one that agrees to something.
QMessageBox::StandardButton cancelAnswer(QMessageBox::StandardButtons buttons)
{
    for (const QMessageBox::StandardButton button :
         {QMessageBox::Cancel, QMessageBox::No, QMessageBox::NoToAll, QMessageBox::Abort, QMessageBox::Close,
          QMessageBox::Ignore, QMessageBox::Discard})
        if (buttons.testFlag(button))
            return button;
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
}

// The list of a file dialog with its dates and sizes written in the program's locale: Qt's own list
// writes them in the machine's ("13 Dec 2023"), whatever the program's locale is.
class FileListInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        enum { Size = 1, Modified = 3 };
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && (index.column() == Size || index.column() == Modified)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == Modified)
                return QLocale().toString(files->lastModified(source), QStringLiteral("dd/MM/yyyy HH:mm"));
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Asks for a path in Qt's own file dialog, which speaks the program's language whatever the
// desktop's (a desktop's dialog follows the machine's locale).
QString askPathInDialog(DialogRequest::Kind kind, QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileListInProgramLocale(&dialog));
    switch (kind) {
    case DialogRequest::Kind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case DialogRequest::Kind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    default:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // The window the person was in gets the keys back once the dialog closes: without a window
    // manager nobody hands them back, and Esc and the function keys would reach no window.
    const QPointer<QWidget> ventana = QApplication::activeWindow() ? QApplication::activeWindow()
                                      : parent                     ? parent->window()
                                                                   : nullptr;
    const QPointer<QWidget> foco = QApplication::focusWidget();
    const auto devolver = qScopeGuard([&] {
        if (!ventana || !ventana->isVisible())
            return;
        ventana->activateWindow();
        if (foco && foco->window() == ventana)
            foco->setFocus(Qt::OtherFocusReason);
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

int DialogRunner::exec(QDialog& dialog, int messageNumber, const QString& text)
{
    // Once the program is asked to end, no modal loop starts and one that the request ended
    // counts as cancelled, so the caller unwinds to the end.
    if (os::terminateRequested()) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    int result = kRealLoop;
    if (g_script) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Dialog;
        request.dialog = &dialog;
        request.objectName = dialog.objectName().isEmpty()
                                 ? QString::fromLatin1(dialog.metaObject()->className())
                                 : dialog.objectName();
        request.title = dialog.windowTitle();
        request.text = text;
        request.messageNumber = messageNumber;
        QString unused;
        result = g_script->answer(request, unused);
        if (result != kRealLoop) {
            dialog.setResult(result);
            if (dialog.isVisible())
                dialog.hide();
        }
    }
    if (result == kRealLoop)
        result = dialog.exec();
    if (os::terminateRequested()) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return result;
}

QMessageBox::StandardButton DialogRunner::message(QMessageBox::Icon icon, QWidget* parent,
                                                  const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    if (os::terminateRequested())
        return cancelAnswer(buttons);
    int answer = kRealLoop;
    if (g_script) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::MessageBox;
        request.objectName = QStringLiteral("QMessageBox");
        request.title = title;
        request.text = text;
        request.buttons = buttons;
        QString unused;
        answer = g_script->answer(request, unused);
    }
    if (answer == kRealLoop) {
        QMessageBox box(icon, title, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        answer = box.exec();
    }
    if (os::terminateRequested())
        return cancelAnswer(buttons);
    return static_cast<QMessageBox::StandardButton>(answer);
}

QString DialogRunner::askPath(DialogRequest::Kind kind, QWidget* parent, const QString& caption,
                              const QString& dir, const QString& filter)
{
    if (os::terminateRequested())
        return {};
    QString path;
    int answer = kRealLoop;
    if (g_script) {
        DialogRequest request;
        request.kind = kind;
        request.objectName = QStringLiteral("QFileDialog");
        request.title = caption;
        request.text = dir;
        request.filter = filter;
        answer = g_script->answer(request, path);
        if (answer == 0)
            path.clear();
    }
    if (answer == kRealLoop)
        path = askPathInDialog(kind, parent, caption, dir, filter);
    return os::terminateRequested() ? QString() : path;
}

QString DialogRunner::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter)
{
    return askPath(DialogRequest::Kind::OpenFile, parent, caption, dir, filter);
}

QString DialogRunner::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter)
{
    return askPath(DialogRequest::Kind::SaveFile, parent, caption, dir, filter);
}

QString DialogRunner::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return askPath(DialogRequest::Kind::Directory, parent, caption, dir, {});
}

} // namespace velmora::ui
