#pragma once

#include "platform/db/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace velmora::zip {

// An archive that could not be written or read, or one whose contents are damaged. The message
// is Spanish and names the archive.
class EZipError : public db::Exception
{
public:
    EZipError(QString message, QString fileName)
        : db::Exception(std::move(message)), m_fileName(std::move(fileName))
    {
    }
    const QString& fileName() const { return m_fileName; }
    const char* className() const override { return "EZipError"; }

private:
    QString m_fileName;
};

// How far the writing of an archive has gone: the entry being compressed (its index in the order
// the entries were added) and the part of it done, 0 to 1. Called on the writing thread.
using ZipProgress = std::function<void(int entry, double done)>;

// A new zip archive. Entries are added from files or bytes and compressed (deflate, level 0 to 9)
// when commit() writes the archive: to a temporary file beside the target, renamed over it once
// complete and flushed. Until commit() succeeds nothing exists under the target's name; a failure
// leaves no partial archive and throws EZipError (or os::EWriteError).
class ArchiveWriter
{
public:
    // Throws os::EWriteError when the temporary file cannot be created in the target's folder.
    explicit ArchiveWriter(const QString& fileName, int level = 9);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Adds the file `sourcePath` as `entryName` ("a/b.txt", UTF-8); it is read when commit() runs.
    void addFile(const QString& entryName, const QString& sourcePath);
    void addData(const QString& entryName, const QByteArray& data);
    int entryCount() const;
    // The file each entry is read from, in the order added (empty for an entry of bytes).
    QStringList sources() const;

    // Compresses and writes every entry, then puts the archive in place.
    // `beforePlacing` runs once the archive is complete, before it takes the target's name; an
    // exception it throws discards the archive and goes on to the caller.
    void commit(const ZipProgress& progress = {}, const std::function<void()>& beforePlacing = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};

struct Entry
{
    QString name;
    qint64 size = 0;
    quint32 crc = 0;
    bool directory = false;
    bool symbolicLink = false;
};

// Whether `name` is a plain relative path that stays inside the folder it is extracted to: not
// empty, not absolute, no drive letter, no backslash, no "." or ".." part.
bool isSafeEntryName(const QString& name);

// An existing archive, open for reading. Throws EZipError when the file is missing or not a
// consistent zip archive.
class ArchiveReader
{
public:
    explicit ArchiveReader(const QString& fileName);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    const QString& fileName() const { return m_fileName; }
    const QList<Entry>& entries() const { return m_entries; }
    // The entry's index, or -1.
    int find(const QString& name) const;

    // The whole entry; its checksum is checked (EZipError when it does not match).
    QByteArray read(int index) const;
    // Writes the entry to `target` through a temporary file renamed over it once the entry was
    // read whole and its checksum matched; throws EZipError or os::EWriteError, leaving `target`
    // as it was.
    void extract(int index, const QString& target) const;
    // Reads every entry to its end, checking each checksum; throws EZipError naming the first
    // damaged entry.
    void verify() const;

private:
    // Hands the entry's bytes to `sink` in blocks; throws when it cannot be read whole.
    void stream(int index, const std::function<void(const char*, qint64)>& sink) const;

    QString m_fileName;
    void* m_zip = nullptr; // zip_t*
    QList<Entry> m_entries;
};

} // namespace velmora::zip
