// Test main for every test program: headless Qt, one QApplication, then GoogleTest.
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Outside a ScriptedDialogs, a dialog no test expected fails the test and is cancelled at once,
// so a test program never waits on a modal loop that nobody will answer.
class UnexpectedDialogs : public velmora::ui::DialogScript
{
public:
    int answer(velmora::ui::DialogRequest& request, QString&) override
    {
        ADD_FAILURE() << "unexpected dialog '" << request.objectName.toStdString()
                      << "': " << request.title.toStdString() << " " << request.text.toStdString();
        if (request.kind == velmora::ui::DialogRequest::Kind::MessageBox)
            return QMessageBox::Cancel;
        return request.kind == velmora::ui::DialogRequest::Kind::Dialog ? int(QDialog::Rejected) : 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; CI has no desktop session to give one.
        const QString runtime = QDir::tempPath() + QStringLiteral("/velmora-runtime-%1").arg(::getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    QApplication app(argc, argv);
    // Qt's locale as the program's start sets it (ui::installSpanish), whatever the machine's, so
    // every test sees dates, names and numbers as the program does.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ::testing::InitGoogleTest(&argc, argv);
    UnexpectedDialogs unexpected;
    velmora::ui::DialogRunner::setScript(&unexpected);
    const int result = RUN_ALL_TESTS();
    velmora::ui::DialogRunner::setScript(nullptr);
    return result;
}
