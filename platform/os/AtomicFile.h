#pragma once

#include "platform/db/Errors.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

class QIODevice;

namespace velmora::os {

// A file that could not be written. The message names the file and the cause in Spanish
// ("No se pudo guardar el fichero «…»: no queda espacio en el disco."); the file that stood
// under that name before is as it was.
class EWriteError : public db::Exception
{
public:
    EWriteError(QString message, QString fileName)
        : db::Exception(std::move(message)), m_fileName(std::move(fileName))
    {
    }
    const QString& fileName() const { return m_fileName; }
    const char* className() const override { return "EWriteError"; }

private:
    QString m_fileName;
};

// A whole file written safely: the bytes go to a temporary file in the target's folder, every
// write is checked, the file is flushed to the disk, renamed over the target and the folder
// flushed too. Until commit() succeeds the target keeps its old contents; on any failure the
// temporary file is removed and EWriteError is thrown. An existing target keeps its permissions;
// a symbolic link keeps pointing where it pointed and the file it names is replaced.
class AtomicFile
{
public:
    // Creates the temporary file; throws EWriteError when it cannot be created.
    explicit AtomicFile(const QString& fileName);
    // Without a successful commit() the temporary file is removed and the target left alone.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& fileName() const { return m_fileName; }
    // The temporary file, for a library that writes a file by name itself; commit() puts what
    // it wrote in place.
    const QString& temporaryFileName() const { return m_temporary; }

    // Appends bytes, written to the file at once; throws EWriteError when they cannot all be
    // written.
    void write(const char* data, qint64 size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    // The temporary file as a device, open for writing, for writers that take one (PDF); it
    // gathers small writes into blocks. A failed write returns -1 there and makes commit() throw.
    QIODevice& device();
    // Whether a write has failed, what the device gathered included (commit() will then throw).
    bool failed();

    // Flushes the file to the disk and renames it over the target; throws EWriteError.
    void commit();
    // Leaves the target as it is and removes the temporary file (the destructor does it too).
    void discard();

    // Throws the EWriteError for this file with `cause` (a system error number) and discards.
    [[noreturn]] void fail(int cause);

private:
    class Device;
    // 0, or the error number of the write that failed; once one failed, every later one fails.
    int writeAll(const char* data, qint64 size);

    QString m_fileName;  // as given: the name the messages show
    QString m_target;    // the file replaced: the given name, or what its symbolic link names
    QString m_temporary; // beside m_target
    int m_fd = -1;
    bool m_pending = false; // the temporary file exists and is ours to remove
    int m_failure = 0;      // the first failed write's error number
    std::unique_ptr<Device> m_device;
};

// Writes `data` as the whole contents of `fileName` through an AtomicFile; throws EWriteError.
void writeFileAtomically(const QString& fileName, const QByteArray& data);

// Writes all `size` bytes to the open file `fd`, going on after short writes and interrupted
// ones: 0, or the error number of the write that failed. Safe in a signal handler.
int writeFully(int fd, const char* data, std::size_t size);

// The Spanish text of a file system error number, for messages ("no queda espacio en el
// disco", "el disco es de solo lectura").
QString fileErrorCause(int errorNumber);

} // namespace velmora::os
