#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

// A local SMTP server for one test: Debian's aiosmtpd (tests/support/smtp_sink.py) on a free
// loopback port, started by the constructor and stopped by the destructor. It keeps every
// message it accepts, as received and as Python's e-mail parser reads it.
class SmtpSink
{
public:
    struct Options
    {
        QStringList refuse; // recipients answered 550
        QString stall;      // the step at which it goes silent (smtp_sink.py names them)
        double delay = 0.0; // seconds taken before accepting a message's data
    };

    // One accepted message.
    struct Received
    {
        QByteArray raw;     // the bytes received after DATA
        QJsonObject parsed; // mail_from, rcpt_tos, from, to (as parsed), raw_to (as
                            // written), subject (decoded), raw_subject, date,
                            // message_id, body (decoded), body_charset, body_transfer_encoding,
                            // attachments [{filename, content_type, transfer_encoding, file}]
        QByteArray attachment(int index) const; // the decoded bytes of attachment `index`
    };

    SmtpSink() : SmtpSink(Options{}) {}
    explicit SmtpSink(const Options& options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // 0 when the server did not start (the test has then failed).
    int port() const { return m_port; }
    // The messages accepted so far, in order.
    QList<Received> messages() const;
    int count() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// A loopback port on which a socket listens and never answers: connecting works, no greeting
// ever comes. Held for the object's life.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port on which nothing listens.
int unusedPort();

} // namespace velmora::test
