/*
 * Copies one file in blocks, with an optional progress window, then can carry over the
 * modification time and delete the source. The properties must be set before Execute, which checks
 * the paths, opens the source, loops over reads and writes, and commits the target; the time and
 * the removal follow only a successful commit. A write failure is told only through the global
 * flag, while a source that does not open throws. All copier objects share that flag, so read it
 * before the next copy starts.
 */
#include "platform/ui/TCopyFile.h"

#include "platform/db/Errors.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/DialogRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <optional>

namespace velmora::ui {

bool CopiaCompleta = false;

const QString TCopyFile::kProgressTitle = QStringLiteral("Copiando Ficheros");

// ---- progress window ------------------------------------------------------------------------

Tprogform::Tprogform(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("progform"));
    setFixedSize(275, 73);
    auto* layout = new QVBoxLayout(this);
    LFilename = new QLabel(this);
    LFilename->setObjectName(QStringLiteral("LFilename"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(LFilename);
    layout->addWidget(ProgressBar1);
    // The halves are integers, 137 and 36: an available area of 1920 by 1040 at the origin has its
    // centre at (959, 519), so the window goes to (822, 483).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// ---- copy -----------------------------------------------------------------------------------

TCopyFile::TCopyFile(QObject* parent) : QObject(parent) {}

TCopyFile::~TCopyFile() = default;

void TCopyFile::Execute()
{
    // Reset before the checks, so that each early return below and the throw leave it false.
    CopiaCompleta = false;
    const QFileInfo source(CopyFrom);
    const bool sourceExists = !CopyFrom.isEmpty() && source.exists() && source.isFile();
    if (sourceExists) {
        // A target without an existing folder ends the copy without a word.
        const QString folder = QFileInfo(CopyTo).path();
        // A bare name such as "copy.txt" must be caught here: QFileInfo gives "." as its folder,
        // which would pass the next test.
        if (!CopyTo.contains(QLatin1Char('/')) && !CopyTo.contains(QLatin1Char('\\')))
            return;
        if (!QFileInfo(folder).isDir())
            return;
    }
    if (!sourceExists || CopyTo.isEmpty()) {
        if (!OnNotExists.isEmpty())
            DialogRunner::message(QMessageBox::NoIcon, nullptr, QString(), OnNotExists);
        return;
    }

    QFile input(CopyFrom);
    if (!input.open(QIODevice::ReadOnly))
        throw db::EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(CopyFrom, input.errorString()), CopyFrom);
    // Taken once, as the measure for both the percentage and the final completeness test.
    const qint64 total = input.size();
    qint64 written = 0;

    std::unique_ptr<Tprogform> window;
    if (Progress) {
        window = std::make_unique<Tprogform>();
        window->setWindowTitle(kProgressTitle);
        window->LFilename->setText(ShowFileNames ? QFileInfo(CopyFrom).fileName() + QStringLiteral(" -> ") +
                                                       QFileInfo(CopyTo).fileName()
                                                 : QString());
        window->show();
        window->repaint();
        m_window = window.get();
    }
    auto closeWindow = [&] {
        // Cleared before the window is destroyed, so progressWindow() does not return a dangling
        // pointer.
        m_window = nullptr;
        window.reset();
    };

    // Written under a temporary name beside the target, renamed over it only when complete.
    std::optional<os::AtomicFile> output;
    try {
        output.emplace(CopyTo);
    } catch (const os::EWriteError&) {
        closeWindow();
        return;
    }

    QByteArray block(kBlockSize, Qt::Uninitialized);
    bool writeFailed = false;
    for (;;) {
        const qint64 read = input.read(block.data(), kBlockSize);
        if (read > 0) {
            try {
                output->write(block.constData(), read);
                written += read;
            } catch (const os::EWriteError&) {
                writeFailed = true; // its bytes do not count: the copy is incomplete
            }
            // A source of 1300 bytes gives 39, 79 and 100 after blocks of 512, 512 and 276 bytes.
            m_processed = int(std::nearbyint(double(written) / double(total) * 100.0));
            if (window) {
                window->ProgressBar1->setValue(m_processed);
                window->repaint();
            }
            Q_EMIT progress(m_processed);
        }
        // A short block, the end (0) or a read error (-1) stops the loop; a source of exactly 1024
        // bytes needs a third read, which returns 0.
        if (read < kBlockSize || writeFailed)
            break;
    }
    input.close();

    // A read error shows up here as too few bytes written; an empty source passes with 0 of 0.
    bool complete = written == total && !writeFailed;
    if (complete) {
        try {
            output->commit();
        } catch (const os::EWriteError&) {
            complete = false; // the flag tells the caller; an older target stays as it was
        }
    }
    if (complete) {
        if (TransferTimeDate) {
            QFile target(CopyTo);
            // ReadWrite keeps the copied contents, where WriteOnly alone would truncate them;
            // setFileTime needs an open file.
            if (target.open(QIODevice::ReadWrite))
                target.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        }
        if (Movefile)
            QFile::remove(CopyFrom);
        CopiaCompleta = true;
    }
    closeWindow();
}

} // namespace velmora::ui
