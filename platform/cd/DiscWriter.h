#pragma once

#include "platform/db/Errors.h"

#include <QList>
#include <QString>
#include <memory>

namespace velmora::cd {

// The disc writing libraries could not be started, or a drive could not be taken.
class ECdError : public db::Exception
{
public:
    using db::Exception::Exception;
    const char* className() const override { return "ECdError"; }
};

// A disc writer: its address ("/dev/sr0", or "stdio:/path/to/file" for an image file that acts as
// a blank disc) and the text a list shows for it.
struct Drive
{
    QString address;
    QString description;
};

// Starts the libraries once per process; false (with the reason) when they cannot start.
bool initialise(QString* why = nullptr);

// The optical writers of this machine (none where there is no drive).
QList<Drive> drives();

// One file written to a disc as a new session, in the root folder, under its own name (Joliet
// and Rock Ridge names beside the ISO 9660 ones). A blank disc gets the first session; an
// appendable one gets a session that also holds the files of its earlier sessions (a file of the
// same name is replaced); any other disc is refused and left alone. The writing runs in the
// library's own thread: start() returns at once and poll() tells how far it has gone.
class DiscWriter
{
public:
    // Takes the drive; throws ECdError when it cannot be taken.
    explicit DiscWriter(const QString& address);
    // Waits for a writing still running, then gives the drive back.
    ~DiscWriter();
    DiscWriter(const DiscWriter&) = delete;
    DiscWriter& operator=(const DiscWriter&) = delete;

    enum class Preparation {
        Ready,      // start() may be called
        NoFile,     // the image would hold no file (the file cannot be read)
        NotWritable // the disc is neither blank nor appendable (or there is no disc)
    };
    // Builds the image holding `file`. `closeDisc`: no further session may be added afterwards.
    Preparation prepare(const QString& file, bool closeDisc);

    // Sizes in 2048-byte blocks, once prepare() returned Ready.
    qint64 requiredBlocks() const;
    qint64 freeBlocks() const;
    bool fits() const { return requiredBlocks() <= freeBlocks(); }

    // Starts writing at the drive's highest speed; throws ECdError when it cannot start.
    void start();

    struct Status
    {
        bool busy = false;    // still writing (or closing the session or disc)
        bool closing = false; // the session or disc is being closed
        qint64 bytesWritten = 0;
    };
    Status poll();
    // Blocks until the writer is idle again.
    void waitUntilIdle();
    // Once idle: whether everything was written without error.
    bool wroteWell();
    // The libraries' last messages, for a log.
    QString lastMessages();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace velmora::cd
