#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <vector>

namespace velmora::mail {

// A mail server spoken to in plain SMTP, without encryption and without a login: a relay that
// takes mail from the practice's network (an in-house server, or the access provider's relay).
struct Server
{
    QString host; // name or address
    int port = 25;
};

// How long a sending waits for a server that says nothing. `connect`: for the connection and the
// server's greeting; `stall`: for any answer of the server (to each command, to the end of the
// message's data, to the goodbye), and for the message's bytes to move at all while they are
// sent. A silent server is given up at most about two seconds after the wait that applies. The
// program sends with these values, so that whatever step a server goes silent at, the person
// waits less than a minute for the outcome; tests shorten them.
struct Timeouts
{
    std::chrono::milliseconds connect{30'000};
    std::chrono::milliseconds stall{50'000};
};

// A file sent with the message.
struct Attachment
{
    QString fileName;    // the name the receiver sees ("Pedido.pdf")
    QString contentType; // "application/pdf"
    QByteArray data;     // sent in base64
};

// One message. The envelope (sender and recipients) is what the server delivers by; the From,
// To and Subject headers are what the receiver reads. The body is one plain-text part in
// `charset` (quoted-printable); the attachments follow it in a multipart/mixed message. Date and
// Message-ID headers are added when it is sent. A non-ASCII subject travels as an RFC 2047
// encoded word; line breaks in header texts become blanks.
struct Message
{
    QString envelopeSender;
    QStringList recipients; // one address each
    QString from;
    QString to;
    QString subject;
    QString body;
    QByteArray charset = "iso-8859-1";
    std::vector<Attachment> attachments;
};

enum class SendStatus {
    Sent,             // the server took the message for delivery
    ConnectionFailed, // no connection, or no greeting from the server in time
    Refused,          // the server refused a command (a recipient, the sender, the data), or
                      // stopped answering after its greeting: nothing was delivered
    Cancelled,        // the sending was stopped by the caller
};

struct SendResult
{
    SendStatus status = SendStatus::Sent;
    QString detail; // the library's description of a failure, for logs
};

// Sends `message` to `server` and waits for the outcome: meant for a thread of its own. When
// `cancel` becomes true the sending stops within about a second. Several sendings may run at
// once on different threads.
SendResult send(const Server& server, const Message& message, const Timeouts& timeouts = {},
                const std::atomic_bool* cancel = nullptr);

// The Subject header's value for `text`: the text itself when it is printable ASCII, else
// RFC 2047 encoded words in UTF-8 (base64), each within 75 characters.
QByteArray encodedHeaderText(const QString& text);

// "Sun, 13 Dec 2026 08:32:04 +0000": the Date header's value for the current time.
QByteArray dateHeaderValue();

} // namespace velmora::mail
