#include "platform/ui/DialogRunner.h"

#include <QDialog>
#include <QFileDialog>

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

int DialogRunner::exec(QDialog& dialog, int messageNumber, const QString& text)
{
    if (!g_script)
        return dialog.exec();

    DialogRequest request;
    request.kind = DialogRequest::Kind::Dialog;
    request.dialog = &dialog;
    request.objectName =
        dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName();
    request.title = dialog.windowTitle();
    request.text = text;
    request.messageNumber = messageNumber;
    QString unused;
    const int result = g_script->answer(request, unused);
    dialog.setResult(result);
    if (dialog.isVisible())
        dialog.hide();
    return result;
}

QMessageBox::StandardButton DialogRunner::message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                  const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    if (!g_script) {
        QMessageBox box(icon, title, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    DialogRequest request;
    request.kind = DialogRequest::Kind::MessageBox;
    request.objectName = QStringLiteral("QMessageBox");
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    QString unused;
    return static_cast<QMessageBox::StandardButton>(g_script->answer(request, unused));
}

QString DialogRunner::askPath(DialogRequest::Kind kind, QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    if (!g_script) {
        switch (kind) {
        case DialogRequest::Kind::OpenFile:
            return QFileDialog::getOpenFileName(parent, caption, dir, filter);
        case DialogRequest::Kind::SaveFile:
            return QFileDialog::getSaveFileName(parent, caption, dir, filter);
        default:
            return QFileDialog::getExistingDirectory(parent, caption, dir);
        }
    }
    DialogRequest request;
    request.kind = kind;
    request.objectName = QStringLiteral("QFileDialog");
    request.title = caption;
    request.text = dir;
    request.filter = filter;
    QString path;
    return g_script->answer(request, path) ? path : QString();
}

QString DialogRunner::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return askPath(DialogRequest::Kind::OpenFile, parent, caption, dir, filter);
}

QString DialogRunner::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return askPath(DialogRequest::Kind::SaveFile, parent, caption, dir, filter);
}

QString DialogRunner::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return askPath(DialogRequest::Kind::Directory, parent, caption, dir, {});
}

} // namespace velmora::ui
