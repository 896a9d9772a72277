/*
 * Writes and reads zip archives through libzip. The writer only queues names, paths and bytes;
 * sources are read and compressed inside commit(), which builds the archive in the temporary file
 * of an os::AtomicFile and commits that file last. The reader copies the archive's directory into
 * a list whose positions equal libzip's indexes, and read, extract and verify all pull an entry's
 * bytes through stream(). What goes wrong in libzip is reported as an EZipError with a Spanish
 * message.
 */
#include "platform/zip/Archive.h"

#include "platform/os/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace velmora::zip {

namespace {

// Gives the clause that callers put after a colon in their own message.
QString zipErrorText(zip_error_t* error)
{
    // An errno tells more than libzip's own code, so it wins: a failed open with errno set is
    // described by os::fileErrorCause, and only with errno 0 does it become "no se puede leer".
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return os::fileErrorCause(zip_error_code_system(error));
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
        return QStringLiteral("no es un archivo zip válido");
    case ZIP_ER_CRC:
        return QStringLiteral("su contenido está dañado (la suma de control no coincide)");
    case ZIP_ER_NOENT:
        return QStringLiteral("el archivo no existe");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return QStringLiteral("no se puede leer");
    case ZIP_ER_MEMORY:
        return QStringLiteral("no queda memoria");
    default:
        // The text belongs to `error`; the QString copies it before the caller releases the error.
        return QString::fromUtf8(zip_error_strerror(error));
    }
}

[[noreturn]] void throwReadError(const QString& fileName, const QString& cause)
{
    throw EZipError(QStringLiteral("No se pudo leer el archivo «%1»: %2.").arg(fileName, cause), fileName);
}

// The header keeps the handle as void* so that it need not include zip.h.
zip_t* asZip(void* zip)
{
    return static_cast<zip_t*>(zip);
}

// The end record of an archive without entries: libzip removes such an archive instead of
// writing it.
QByteArray emptyArchive()
{
    // 4 signature bytes and 18 zero bytes, which stand for no entries, no directory and no
    // comment.
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

} // namespace

struct ArchiveWriter::State
{
    QString fileName;
    int level = 9;
    std::unique_ptr<os::AtomicFile> file;
    struct Item
    {
        QString name;
        QString source; // a file, or
        QByteArray data;
        // Decides which of `source` and `data` commit() uses; the other is left empty.
        bool fromFile = false;
    };
    std::vector<Item> items;
};

ArchiveWriter::ArchiveWriter(const QString& fileName, int level) : m_state(std::make_unique<State>())
{
    m_state->fileName = fileName;
    // Out of range levels are accepted and limited: 12 becomes 9, -3 becomes 0.
    m_state->level = std::clamp(level, 0, 9);
    m_state->file = std::make_unique<os::AtomicFile>(fileName);
}

// Defined here because the unique_ptr needs the complete State to delete it.
ArchiveWriter::~ArchiveWriter() = default;

// Nothing is checked yet: a missing source shows up only in commit().
void ArchiveWriter::addFile(const QString& entryName, const QString& sourcePath)
{
    m_state->items.push_back({entryName, sourcePath, {}, true});
}

void ArchiveWriter::addData(const QString& entryName, const QByteArray& data)
{
    m_state->items.push_back({entryName, {}, data, false});
}

int ArchiveWriter::entryCount() const
{
    return static_cast<int>(m_state->items.size());
}

// An entry of bytes still takes its place in the list, so positions follow the order of adding.
QStringList ArchiveWriter::sources() const
{
    QStringList list;
    for (const State::Item& item : m_state->items)
        list << (item.fromFile ? item.source : QString());
    return list;
}

namespace {

struct ProgressState
{
    const ZipProgress* progress;
    int entries;
};

// Splits libzip's single fraction for the whole archive into equal shares, one per entry whatever
// its size. With 4 entries, 0.625 scales to 2.5: entry 2, half done.
void reportProgress(zip_t*, double fraction, void* data)
{
    const auto* state = static_cast<ProgressState*>(data);
    // Without entries the index computed below would be -1.
    if (!state->progress || !*state->progress || state->entries == 0)
        return;
    const double scaled = std::clamp(fraction, 0.0, 1.0) * state->entries;
    // At fraction 1.0 with 4 entries the floor is 4, one past the last; the limit gives entry 3,
    // and the part done comes out as 1.0.
    const int entry = std::min(static_cast<int>(std::floor(scaled)), state->entries - 1);
    (*state->progress)(entry, std::clamp(scaled - entry, 0.0, 1.0));
}

} // namespace

void ArchiveWriter::commit(const ZipProgress& progress, const std::function<void()>& beforePlacing)
{
    State& s = *m_state;
    // This path bypasses libzip, so `progress` is not called.
    if (s.items.empty()) {
        s.file->write(emptyArchive());
        if (beforePlacing)
            beforePlacing();
        s.file->commit();
        return;
    }
    const QByteArray path = QFile::encodeName(s.file->temporaryFileName());
    int code = 0;
    // ZIP_TRUNCATE makes libzip start from an empty archive instead of parsing the temporary file.
    zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString fileName = s.fileName;
        zip_error_fini(&error);
        throw EZipError(QStringLiteral("No se pudo crear el archivo «%1».").arg(fileName), fileName);
    }
    // Never returns. The text is taken first because the error lives inside `zip`, which
    // zip_discard frees.
    auto fail = [&](zip_error_t* error) {
        const QString text = zipErrorText(error);
        zip_discard(zip);
        s.file->discard();
        throw EZipError(QStringLiteral("No se pudo escribir el archivo «%1»: %2.").arg(s.fileName, text),
                        s.fileName);
    };
    for (const State::Item& item : s.items) {
        zip_source_t* source = nullptr;
        if (item.fromFile) {
            // Checked here so that the message can name the source; a folder is refused as well.
            if (!QFileInfo(item.source).isFile()) {
                zip_discard(zip);
                s.file->discard();
                throw EZipError(QStringLiteral("No se pudo escribir el archivo «%1»: no se puede leer «%2».")
                                    .arg(s.fileName, item.source),
                                s.fileName);
            }
            // From offset 0 to the end of the file. Its contents are read in zip_close, so it must
            // still be there then.
            source = zip_source_file(zip, QFile::encodeName(item.source).constData(), 0, -1);
        } else {
            // The last 0 leaves the buffer's ownership with the item. libzip reads it in
            // zip_close, so `items` must not change before that.
            source =
                zip_source_buffer(zip, item.data.constData(), static_cast<zip_uint64_t>(item.data.size()), 0);
        }
        if (!source)
            fail(zip_get_error(zip));
        const QByteArray name = item.name.toUtf8();
        // A name added twice replaces the earlier entry: the archive keeps the later contents.
        const zip_int64_t index =
            zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            zip_source_free(source);
            fail(zip_get_error(zip));
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(s.level)) != 0)
            fail(zip_get_error(zip));
    }
    ProgressState state{&progress, static_cast<int>(s.items.size())};
    // `state` is on the stack and is used until zip_close returns, so no function to free it is
    // passed.
    zip_register_progress_callback_with_state(zip, 0.001, reportProgress, nullptr, &state);
    // The reading and compressing happen here. A failed close leaves `zip` open, so fail() can
    // still discard it; after success it must not be used.
    if (zip_close(zip) != 0)
        fail(zip_get_error(zip));
    if (beforePlacing)
        beforePlacing(); // the AtomicFile discards the archive when this throws
    s.file->commit();
}

bool isSafeEntryName(const QString& name)
{
    // The colon test looks only at the second character, so "a:b" is refused like "C:b".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    QString path = name;
    // A folder entry such as "a/b/" is judged as "a/b"; otherwise its last part would be empty.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Whole parts are compared: "a//b" and "a/../b" are refused, "a..b" passes.
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

ArchiveReader::ArchiveReader(const QString& fileName) : m_fileName(fileName)
{
    int code = 0;
    // ZIP_CHECKCONS makes the open fail when the archive's records disagree with each other.
    m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t error;
        // There is no handle to ask for the error. For system errors this call picks up the
        // current errno, so it must follow the failed open closely.
        zip_error_init_with_code(&error, code);
        const QString cause = zipErrorText(&error);
        zip_error_fini(&error);
        throwReadError(fileName, cause);
    }
    const zip_int64_t count = zip_get_num_entries(asZip(m_zip), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_GUESS has libzip convert names in other encodings to UTF-8, which fromUtf8
        // below relies on.
        if (zip_stat_index(asZip(m_zip), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0) {
            const QString cause = zipErrorText(zip_get_error(asZip(m_zip)));
            // The destructor does not run when a constructor throws, so the handle is released
            // here.
            zip_discard(asZip(m_zip));
            m_zip = nullptr;
            throwReadError(fileName, cause);
        }
        Entry entry;
        entry.name = QString::fromUtf8(st.name);
        entry.size = static_cast<qint64>(st.size);
        entry.crc = st.crc;
        entry.directory = entry.name.endsWith(QLatin1Char('/'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Unix archives keep the file mode in the upper 16 bits: 0xA1FF0000 gives octal 120777,
        // whose type bits mark a link. Entries made on other systems keep false.
        if (zip_file_get_external_attributes(asZip(m_zip), static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX)
            entry.symbolicLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
        m_entries.append(entry);
    }
}

ArchiveReader::~ArchiveReader()
{
    if (m_zip)
        zip_discard(asZip(m_zip));
}

// Exact, case-sensitive match; of equal names the first is returned.
int ArchiveReader::find(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            return i;
    return -1;
}

// `index` must be valid for m_entries. libzip checks the checksum as the data ends, so the loop
// has to read until it gets 0. The sink may therefore have received blocks before an error is
// thrown, and must not treat them as final.
void ArchiveReader::stream(int index, const std::function<void(const char*, qint64)>& sink) const
{
    const QString& name = m_entries.at(index).name;
    // Always throws, so the code after a call to it is not reached.
    auto damaged = [&](const QString& cause) {
        throwReadError(m_fileName, QStringLiteral("«%1»: %2").arg(name, cause));
    };
    zip_file_t* file = zip_fopen_index(asZip(m_zip), static_cast<zip_uint64_t>(index), 0);
    if (!file)
        damaged(zipErrorText(zip_get_error(asZip(m_zip))));
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            const QString cause = zipErrorText(zip_file_get_error(file));
            zip_fclose(file);
            damaged(cause);
        }
        if (got == 0)
            break;
        total += got;
        // The sink may throw, for example on a failed write; the entry is closed before the
        // exception goes on.
        try {
            sink(buffer.data(), got);
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    const int closed = zip_fclose(file);
    if (closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        const QString cause = zipErrorText(&error);
        zip_error_fini(&error);
        damaged(cause);
    }
    // Compares the bytes delivered with the size the directory declared.
    if (total != m_entries.at(index).size)
        damaged(QStringLiteral("su tamaño no coincide"));
}

QByteArray ArchiveReader::read(int index) const
{
    QByteArray bytes;
    // The declared size is only a hint: at most 64 MiB is reserved ahead, and a larger entry grows
    // the array as its data arrives.
    bytes.reserve(static_cast<qsizetype>(std::min<qint64>(m_entries.at(index).size, 1 << 26)));
    stream(index, [&](const char* data, qint64 size) { bytes.append(data, static_cast<qsizetype>(size)); });
    return bytes;
}

// An exception from stream() skips commit(), which is what leaves `target` untouched. The entry's
// name is not examined here; a caller that builds the path from it must check it first.
void ArchiveReader::extract(int index, const QString& target) const
{
    os::AtomicFile file(target);
    stream(index, [&](const char* data, qint64 size) { file.write(data, size); });
    file.commit();
}

// The empty sink is enough, since stream() does the checking while it reads.
void ArchiveReader::verify() const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (!m_entries.at(i).directory)
            stream(i, [](const char*, qint64) {});
}

} // namespace velmora::zip
