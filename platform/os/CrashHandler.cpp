/*
 * Turns a fatal signal into a crash report on disk before the process dies. Installation fills the
 * static setup in normal context: paths, version, UTC offset, a memory file, a ready zlib stream
 * and an alternate stack. The signal handler then only reads that setup, composes the text and
 * file name in static buffers, compresses the text into a new file and ends the process with the
 * same signal. When no file can be saved whole, the plain text goes to standard error instead. One
 * atomic thread id keeps those shared buffers in the hands of a single crashing thread.
 */
#include "platform/os/CrashHandler.h"

#include "platform/os/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace velmora::os {

namespace {

// Everything below lives in static storage and is filled at install time: the signal handler
// only formats into these buffers and calls async-signal-safe system calls (open, write, read,
// lseek, ftruncate, fsync, unlink, clock_gettime, sigaction, raise) plus zlib, whose memory is a
// static arena.

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t pathCapacity = 4096;
constexpr std::size_t versionCapacity = 256;
// Text past this size is cut, so the stack trace, which comes last, is what a full buffer loses.
constexpr std::size_t reportCapacity = 64 * 1024;
constexpr std::size_t compressedChunk = 16 * 1024;
constexpr std::size_t arenaCapacity = 320 * 1024; // deflate needs about 262 KiB (window 15, memLevel 8)
constexpr int maxFrames = 64;
constexpr std::size_t alternateStackSize = 128 * 1024;

// Holds what the handler needs but could not safely obtain inside a signal. A later install
// rewrites the texts and the offset but keeps the descriptor and the stream.
struct CrashSetup
{
    char folder[pathCapacity] = {}; // empty: the report goes to stderr only
    char program[pathCapacity] = {};
    char version[versionCapacity] = {};
    // Taken at install because localtime_r is not async-signal-safe; the handler just adds it to
    // the UTC clock.
    long utcOffsetSeconds = 0; // local time offset at install time
    int traceFd = -1;          // memory file that backtrace_symbols_fd writes the frames into
    z_stream stream{};
    bool streamReady = false;
};

CrashSetup setup;

// Aligned at its start, while arenaAlloc rounds sizes to 16, so later blocks stay aligned too.
alignas(std::max_align_t) unsigned char zlibArena[arenaCapacity];
std::size_t zlibArenaUsed = 0;

char report[reportCapacity];
// Never exceeds reportCapacity, which the room calculations rely on. The report has no terminating
// zero, so this length is its only end mark.
std::size_t reportLength = 0;
unsigned char compressed[compressedChunk];
char reportPath[pathCapacity];
void* frames[maxFrames];
alignas(16) char alternateStack[alternateStackSize];

// Zero until the first crash, then the id of the thread that owns the buffers. It is never set
// back, since that thread ends the process.
std::atomic<pid_t> crashingThread{0};

// Hands out the arena front to back, rounding each request up to 16 bytes: 5 items of 7 bytes are
// 35, and (35 + 15) with the low four bits cleared gives 48. When the arena is exhausted, Z_NULL
// makes deflateInit2 fail, streamReady stays false and reports go to standard error.
voidpf arenaAlloc(voidpf, uInt items, uInt size)
{
    const std::size_t bytes = (static_cast<std::size_t>(items) * size + 15) & ~std::size_t(15);
    if (bytes > arenaCapacity - zlibArenaUsed)
        return Z_NULL;
    void* block = zlibArena + zlibArenaUsed;
    zlibArenaUsed += bytes;
    return block;
}

// Nothing is given back: the one stream lasts as long as the process, and deflateReset reuses its
// blocks.
void arenaFree(voidpf, voidpf) {}

// --- Formatting without the C library's formatted output, which is not async-signal-safe.

void append(const char* text, std::size_t length)
{
    const std::size_t room = reportCapacity - reportLength;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(report + reportLength, text, taken);
    reportLength += taken;
}

void append(const char* text)
{
    append(text, std::strlen(text));
}

// Writes `value` in decimal into `out` (at least `width` digits, zero-padded); returns the length.
std::size_t formatDecimal(char* out, unsigned long long value, int width = 1)
{
    char digits[24];
    int count = 0;
    // Digits come out lowest first, and the loop runs at least once so that zero gives "0". For 7
    // with width 2 the buffer holds '7', then the padding '0', and the reversal below yields "07".
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < width)
        digits[count++] = '0';
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return static_cast<std::size_t>(count);
}

void appendDecimal(long long value, int width = 1)
{
    char text[32];
    std::size_t length = 0;
    if (value < 0)
        text[length++] = '-';
    // Negating the smallest long long would overflow, so one is added before the negation and
    // again afterwards as unsigned: -5 becomes -4, then 4, then 5.
    const unsigned long long magnitude = value < 0 ? static_cast<unsigned long long>(-(value + 1)) + 1
                                                   : static_cast<unsigned long long>(value);
    length += formatDecimal(text + length, magnitude, width);
    append(text, length);
}

void appendHex(std::uintptr_t value)
{
    char text[2 + 2 * sizeof value];
    text[0] = '0';
    text[1] = 'x';
    // Takes the highest four bits first and keeps leading zeros, so addresses have a fixed width:
    // with 8-byte pointers the first shift is 60 and the text is 18 characters.
    for (std::size_t i = 0; i < 2 * sizeof value; ++i)
        text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof value - 1 - i))) & 0xf];
    append(text, sizeof text);
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "?";
    }
}

struct CivilTime
{
    long long year;
    int month, day, hour, minute, second;
};

// Local civil time from seconds since the epoch (days to date after H. Hinnant's algorithm).
CivilTime civilTime(long long secondsSinceEpoch)
{
    long long days = secondsSinceEpoch / 86400;
    long long secondOfDay = secondsSinceEpoch % 86400;
    // Division truncates towards zero, so times before the epoch are moved to the previous day: -1
    // gives day -1 and second 86399.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, which puts the leap day at the end of each counted year.
    // Day 0 of the epoch gives 719468, era 4, day of era 135080, year of era 369, day of year 306
    // and month index 10, which is 1 January 1970.
    const long long shifted = days + 719468;
    const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const long long dayOfEra = shifted - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close the March-based year, so they belong to the next calendar year:
    // 369 + 1600 + 1 = 1970.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year,
            month,
            day,
            static_cast<int>(secondOfDay / 3600),
            static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

bool writeAll(int fd, const void* data, std::size_t length)
{
    return writeFully(fd, static_cast<const char*>(data), length) == 0;
}

// backtrace_symbols_fd can only write to a descriptor, but unlike backtrace_symbols it does not
// call malloc. The frames therefore go through the memory file and are read back into the report,
// so they reach the compressed file with the rest.
void appendStackTrace()
{
    const int count = backtrace(frames, maxFrames);
    const int fd = setup.traceFd;
    if (fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
        backtrace_symbols_fd(frames, count, fd);
        // Writing left the shared offset at the end; without this rewind the read would return
        // nothing.
        if (lseek(fd, 0, SEEK_SET) == 0) {
            while (reportLength < reportCapacity) {
                const ssize_t got = read(fd, report + reportLength, reportCapacity - reportLength);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                reportLength += static_cast<std::size_t>(got);
            }
            return;
        }
    }
    // No memory file: the bare addresses still locate the frames with addr2line.
    for (int i = 0; i < count; ++i) {
        appendHex(reinterpret_cast<std::uintptr_t>(frames[i]));
        append("\n");
    }
}

// Fills `report` with the text and `reportPath` with the file name; returns false without a folder.
bool composeReport(int signalNumber, const siginfo_t* info)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime local = civilTime(static_cast<long long>(now.tv_sec) + setup.utcOffsetSeconds);
    const pid_t pid = getpid();

    reportLength = 0;
    append("Informe de fallo de Velmora\n");
    append("Programa: ");
    append(setup.program);
    append("\nVersión: ");
    append(setup.version);
    append("\nFecha: ");
    appendDecimal(local.year, 4);
    append("-");
    appendDecimal(local.month, 2);
    append("-");
    appendDecimal(local.day, 2);
    append(" ");
    appendDecimal(local.hour, 2);
    append(":");
    appendDecimal(local.minute, 2);
    append(":");
    appendDecimal(local.second, 2);
    append(" (UTC");
    // The sign is written apart from the digits because an offset under one hour has a zero hour
    // part and would lose it. An offset of -12600 seconds gives "-", 12600 / 3600 = 3 and 210 % 60
    // = 30, so "-03:30".
    append(setup.utcOffsetSeconds < 0 ? "-" : "+");
    const long offset = setup.utcOffsetSeconds < 0 ? -setup.utcOffsetSeconds : setup.utcOffsetSeconds;
    appendDecimal(offset / 3600, 2);
    append(":");
    appendDecimal(offset / 60 % 60, 2);
    append(")\nProceso: ");
    appendDecimal(pid);
    append("\nHilo: ");
    appendDecimal(gettid());
    append("\nSeñal: ");
    appendDecimal(signalNumber);
    append(" (");
    append(signalName(signalNumber));
    append(")\n");
    if (info != nullptr) {
        append("Código: ");
        appendDecimal(info->si_code);
        append("\nDirección: ");
        appendHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
        append("\n");
    }
    append("Pila de llamadas:\n");
    appendStackTrace();

    // The text is already complete here, so the caller can still print it to standard error.
    if (setup.folder[0] == '\0')
        return false;
    // Nothing below checks bounds: it relies on the 64 bytes installCrashHandler reserves after
    // the folder. With a four-digit year and a ten-digit process id, the name and its final zero
    // take 49.
    char* out = reportPath;
    auto put = [&out](const char* text) {
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        out += length;
    };
    put(setup.folder);
    put("/velmora-crash-");
    out += formatDecimal(out, static_cast<unsigned long long>(local.year), 4);
    out += formatDecimal(out, static_cast<unsigned long long>(local.month), 2);
    out += formatDecimal(out, static_cast<unsigned long long>(local.day), 2);
    put("-");
    out += formatDecimal(out, static_cast<unsigned long long>(local.hour), 2);
    out += formatDecimal(out, static_cast<unsigned long long>(local.minute), 2);
    out += formatDecimal(out, static_cast<unsigned long long>(local.second), 2);
    put("-");
    out += formatDecimal(out, static_cast<unsigned long long>(pid));
    put(".txt.gz");
    *out = '\0';
    return true;
}

bool writeCompressed(int fd)
{
    // Resetting reuses the memory allocated at install, so no allocation happens in the handler.
    if (!setup.streamReady || deflateReset(&setup.stream) != Z_OK)
        return false;
    setup.stream.next_in = reinterpret_cast<Bytef*>(report);
    setup.stream.avail_in = static_cast<uInt>(reportLength);
    int status = Z_OK;
    // The whole input is offered at once with Z_FINISH; each pass drains up to one chunk of output
    // until deflate reports the end of the stream.
    do {
        setup.stream.next_out = compressed;
        setup.stream.avail_out = compressedChunk;
        status = deflate(&setup.stream, Z_FINISH);
        if (status == Z_STREAM_ERROR)
            return false;
        if (!writeAll(fd, compressed, compressedChunk - setup.stream.avail_out))
            return false;
    } while (status != Z_STREAM_END);
    return true;
}

// Restores the default action, then unblocks the signal, which is blocked while its own handler
// runs, and raises it again. The parent process thus sees the real signal as the cause of death,
// and a core dump remains possible.
[[noreturn]] void dieWithDefaultAction(int signalNumber)
{
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber); // only if the signal did not end the process
}

void onCrash(int signalNumber, siginfo_t* info, void*)
{
    const pid_t self = gettid();
    pid_t nobody = 0;
    // On failure the exchange stores the current owner in `nobody`, which tells a crash inside
    // this handler from one in another thread.
    if (!crashingThread.compare_exchange_strong(nobody, self)) {
        if (nobody == self)
            dieWithDefaultAction(signalNumber); // the handler itself failed: no second report
        // Another thread is writing its report and will end the process.
        for (;;)
            pause();
    }

    const int savedErrno = errno;
    const bool toFile = composeReport(signalNumber, info);
    // O_EXCL refuses a name that already exists, so an earlier report is never overwritten; the
    // text then goes to standard error.
    const int fd = toFile ? open(reportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1;
    // A report the disk did not take whole (full disk, failing write) is removed, and the text
    // goes to the standard error output as when there is no folder.
    bool saved = false;
    if (fd >= 0) {
        saved = writeCompressed(fd) && fsync(fd) == 0;
        // close() stands first so that it runs even when writing failed; its own failure also
        // counts as not saved.
        saved = close(fd) == 0 && saved;
        if (!saved)
            unlink(reportPath);
    }
    if (saved) {
        const char* lead = "Velmora ha fallado; informe en ";
        writeAll(STDERR_FILENO, lead, std::strlen(lead));
        writeAll(STDERR_FILENO, reportPath, std::strlen(reportPath));
        writeAll(STDERR_FILENO, "\n", 1);
    } else {
        writeAll(STDERR_FILENO, report, reportLength);
    }
    errno = savedErrno;
    dieWithDefaultAction(signalNumber);
}

// Cuts text that does not fit and always ends it with a zero; `capacity` must be at least 1.
void copyText(char* target, std::size_t capacity, const QByteArray& text)
{
    const std::size_t length = std::min(static_cast<std::size_t>(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

} // namespace

// Does all the work that allocates or takes locks, and registers the handlers last, once the setup
// they read is filled. Called before the application object exists, it leaves the program path
// empty.
void installCrashHandler(const QString& reportFolder, const QString& programVersion)
{
    // Leave room after the folder for the file name.
    const QString folder = QDir(reportFolder).absolutePath();
    const QByteArray encodedFolder = QFile::encodeName(folder);
    // A failure here only warns: opening the report later fails as well, and the text goes to
    // standard error.
    if (!QDir().mkpath(folder))
        qWarning("installCrashHandler: cannot create the report folder %s", encodedFolder.constData());
    if (encodedFolder.size() + 64 > static_cast<qsizetype>(pathCapacity)) {
        qWarning("installCrashHandler: report folder path too long, reports go to stderr");
        setup.folder[0] = '\0';
    } else {
        copyText(setup.folder, pathCapacity, encodedFolder);
    }
    copyText(setup.version, versionCapacity, programVersion.toUtf8());
    copyText(setup.program, pathCapacity,
             QFile::encodeName(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                            : QString()));

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    setup.utcOffsetSeconds = localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    if (setup.traceFd < 0)
        setup.traceFd = memfd_create("velmora-crash-trace", MFD_CLOEXEC);
    // Done once only: the arena takes nothing back, so a second initialisation would not fit in
    // what is left.
    if (!setup.streamReady) {
        setup.stream.zalloc = arenaAlloc;
        setup.stream.zfree = arenaFree;
        setup.stream.opaque = Z_NULL;
        // Window bits 15 + 16: gzip wrapping, so gunzip and zcat read the report.
        setup.streamReady = deflateInit2(&setup.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                                         Z_DEFAULT_STRATEGY) == Z_OK;
    }
    // backtrace() loads its unwinder on first use, which allocates: do it now, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    // A stack overflow leaves no stack for the handler: give it one of its own.
    stack_t current{};
    // Keeps an alternate stack that is already set. The setting applies to the calling thread
    // alone.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = alternateStack;
        own.ss_size = alternateStackSize;
        sigaltstack(&own, nullptr);
    }

    struct sigaction action
    {
    };
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The other crash signals stay unblocked during the handler, so a different fault inside it
    // enters onCrash again and is recognised there by its thread id.
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : crashSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace velmora::os
