/*
 * Makes a folder in which writing fails, because its file system is full or because it is
 * read-only. The constructor creates the folder and, when run as root, mounts a small tmpfs there;
 * make() fills that mount or remounts it read-only. Without a mount, the read-only case falls back
 * on folder permissions and the full case is refused. The destructor detaches the mount or gives
 * the owner access again.
 */
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TroubledFolder::TroubledFolder(QString path, int kibibytes) : m_path(std::move(path))
{
    QDir().mkpath(m_path);
    if (::geteuid() != 0) {
        m_mountError = QStringLiteral("a full file system needs root, to mount a small tmpfs");
        return;
    }
    // For 64 kibibytes the options read "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    if (!m_mounted)
        m_mountError = systemError("cannot mount a tmpfs");
}

TroubledFolder::~TroubledFolder()
{
    // MNT_DETACH takes the mount away even while files in it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    if (m_permissionsChanged)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// `why` is written on failure without a null check, so it must point to a string; on success it is
// left alone.
bool TroubledFolder::make(Trouble trouble, QString* why)
{
    const QByteArray path = QFile::encodeName(m_path);
    if (trouble == Trouble::Full) {
        // Without the tmpfs the filler would eat up the file system that holds the folder.
        if (!m_mounted) {
            *why = m_mountError;
            return false;
        }
        // Fill every block that is left.
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("relleno"))).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            *why = systemError("cannot create the filler file");
            return false;
        }
        const QByteArray block(4096, 'x');
        // A short write still counts as progress; the loop ends when a write returns 0 or an
        // error.
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        if (!full)
            *why = systemError("the filler stopped before the disk was full");
        return full;
    }
    if (m_mounted) {
        // A remount replaces the flags, so nosuid and nodev are given again.
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                    nullptr) == 0)
            return true;
        *why = systemError("cannot remount the tmpfs read-only");
        return false;
    }
    m_permissionsChanged = true;
    ::chmod(path.constData(), 0555);
    // Root writes whatever the permissions say.
    const QByteArray probe = QFile::encodeName(filePath(QStringLiteral(".sonda")));
    // Creating a file is the real test: if it works, the permissions do not bind this user and the
    // trouble was not made.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    *why = QStringLiteral("folder permissions do not stop this user, and %1").arg(m_mountError);
    return false;
}

} // namespace velmora::test
