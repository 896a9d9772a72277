// Velmora: program entry.
#include "app/VentanasPrograma.h"
#include "core/Programa.h"
#include "exams_imaging/ConImpresionCC.h"
#include "platform/os/CrashHandler.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/QuitOnTerminate.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/Spanish.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <cstdio>
#include <memory>

namespace {

// Unattended runs (automated checks of the start-up): with VELMORA_DIALOG_LOG naming a file,
// every dialog is answered "Aceptar" without being shown and written to that file as
// "number|title|text", one line each. A dialog whose line contains the text of VELMORA_DIALOG_SHOW
// is shown for real once its line is written, so a check can act while it is open.
class UnattendedDialogs : public velmora::ui::DialogScript
{
public:
    UnattendedDialogs(QString path, QString shown) : m_path(std::move(path)), m_shown(std::move(shown)) {}
    int answer(velmora::ui::DialogRequest& request, QString&) override
    {
        const QString line =
            QStringLiteral("%1|%2|%3").arg(request.messageNumber).arg(request.title, request.text);
        QFile log(m_path);
        if (log.open(QIODevice::Append))
            log.write((line + QLatin1Char('\n')).toUtf8());
        log.close();
        if (!m_shown.isEmpty() && line.contains(m_shown))
            return velmora::ui::DialogRunner::kRealLoop;
        if (request.kind == velmora::ui::DialogRequest::Kind::MessageBox)
            return QMessageBox::Ok;
        return request.kind == velmora::ui::DialogRequest::Kind::Dialog ? int(QDialog::Accepted) : 0;
    }

private:
    QString m_path;
    QString m_shown;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    // Qt's own buttons, key names and context menus in Spanish too.
    if (!velmora::ui::installSpanish())
        std::fprintf(stderr, "Velmora: no se encuentra la traducción de Qt al español\n");
    velmora::os::installCrashHandler(velmora::os::programPath(QStringLiteral("Informes de error")),
                                     QStringLiteral(VELMORA_VERSION));
    velmora::os::installQuitOnTerminate();

    std::unique_ptr<UnattendedDialogs> unattended;
    const QString dialogLog = qEnvironmentVariable("VELMORA_DIALOG_LOG");
    if (!dialogLog.isEmpty()) {
        unattended =
            std::make_unique<UnattendedDialogs>(dialogLog, qEnvironmentVariable("VELMORA_DIALOG_SHOW"));
        velmora::ui::DialogRunner::setScript(unattended.get());
    }
    velmora::registrarVentanasPrograma();
    velmora::registrarImpresionCC();
    return velmora::ejecutarPrograma(app);
}
