#include "platform/os/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::os {

// The temporary file seen as a device. Writers that take a device write many small pieces, so
// they are gathered into blocks. It is sequential: writers that would go back and patch earlier
// bytes cannot use it, and say so by failing to seek.
class AtomicFile::Device : public QIODevice
{
public:
    explicit Device(AtomicFile& file) : m_file(file) {}
    bool isSequential() const override { return true; }

    // 0, or the error number of the write that failed.
    int flushBlock()
    {
        const int error = m_file.writeAll(m_block.constData(), m_block.size());
        m_block.clear();
        return error;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        int error = m_file.m_failure;
        if (error == 0 && m_block.size() + size > kBlockSize)
            error = flushBlock();
        if (error == 0 && size >= kBlockSize)
            error = m_file.writeAll(data, size);
        else if (error == 0)
            m_block.append(data, size);
        if (error != 0) {
            setErrorString(fileErrorCause(error));
            return -1;
        }
        return size;
    }

private:
    static constexpr qsizetype kBlockSize = 64 * 1024;
    AtomicFile& m_file;
    QByteArray m_block;
};

QString fileErrorCause(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se ha agotado la cuota de disco del usuario");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para escribir en él o en su carpeta");
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("hay una carpeta con ese nombre");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EFBIG:
        return QStringLiteral("el fichero supera el tamaño máximo permitido");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados ficheros abiertos");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("el fichero está en uso");
    default:
        return QStringLiteral("error del sistema %1 (%2)")
            .arg(errorNumber)
            .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

AtomicFile::AtomicFile(const QString& fileName) : m_fileName(fileName), m_target(fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink())
        m_target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray target = QFile::encodeName(m_target);
    struct stat old
    {
    };
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        fail(EISDIR);
    // A file the user may not write is not replaced behind his back.
    if (exists && ::access(target.constData(), W_OK) != 0)
        fail(errno);

    const QFileInfo targetInfo(m_target);
    const QString folder = targetInfo.path();
    for (int attempt = 0; m_fd < 0; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(folder, targetInfo.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100))
            fail(errno);
        if (m_fd >= 0)
            m_temporary = name;
    }
    m_pending = true;
    if (exists)
        ::fchmod(m_fd, old.st_mode & 07777); // not vital: the new file keeps the usual mode otherwise
    m_device = std::make_unique<Device>(*this);
    m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicFile::~AtomicFile()
{
    discard();
}

int writeFully(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}

int AtomicFile::writeAll(const char* data, qint64 size)
{
    if (m_failure == 0)
        m_failure =
            m_fd < 0 ? EBADF : writeFully(m_fd, data, std::size_t(size)); // EBADF: committed or discarded
    return m_failure;
}

void AtomicFile::write(const char* data, qint64 size)
{
    int error = m_device->flushBlock(); // what the device gathered goes first
    if (error == 0)
        error = writeAll(data, size);
    if (error != 0)
        fail(error);
}

bool AtomicFile::failed()
{
    if (m_failure == 0 && m_fd >= 0)
        m_device->flushBlock();
    return m_failure != 0;
}

QIODevice& AtomicFile::device()
{
    return *m_device;
}

void AtomicFile::commit()
{
    if (m_fd >= 0)
        m_device->flushBlock();
    if (m_failure != 0 || m_fd < 0)
        fail(m_failure != 0 ? m_failure : EBADF);
    const QByteArray temporary = QFile::encodeName(m_temporary);

    // A library that wrote the temporary file by name may have made a new file under it: the
    // file to flush is the one the name holds now.
    int syncFd = m_fd;
    struct stat own
    {
    }, named{};
    if (::fstat(m_fd, &own) != 0 || ::stat(temporary.constData(), &named) != 0)
        fail(errno);
    if (own.st_ino != named.st_ino || own.st_dev != named.st_dev) {
        syncFd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
        if (syncFd < 0)
            fail(errno);
    }
    const int synced = ::fsync(syncFd) == 0 ? 0 : errno;
    if (syncFd != m_fd)
        ::close(syncFd);
    if (synced != 0)
        fail(synced);
    // close() can report a write the file system delayed (network folders).
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);

    if (::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(errno);
    m_pending = false;

    // The new name lasts through a power cut only once the folder is on the disk too. A file
    // system that cannot flush a folder says EINVAL: there is nothing more to do there. Any
    // other failure is reported: the new file is in place, but its saving is not assured.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_target).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        const int folderSynced = ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
        ::close(folder);
        if (folderSynced != 0)
            fail(folderSynced);
    }
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_pending) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_pending = false;
    }
}

void AtomicFile::fail(int cause)
{
    discard();
    throw EWriteError(
        QStringLiteral("No se pudo guardar el fichero «%1»: %2.").arg(m_fileName, fileErrorCause(cause)),
        m_fileName);
}

void writeFileAtomically(const QString& fileName, const QByteArray& data)
{
    AtomicFile file(fileName);
    file.write(data);
    file.commit();
}

} // namespace velmora::os
