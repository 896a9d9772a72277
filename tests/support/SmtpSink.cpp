/*
 * Gives mail tests three kinds of loopback port: a working SMTP server run as a Python child
 * process, a listener that never talks, and a port without a listener. SmtpSink hands its
 * temporary folder to the script, learns the port from a line on standard output, and reads
 * accepted messages back from numbered .json and .eml files in that folder. SilentServer and
 * unusedPort() bind plain sockets and ask the kernel which port they got.
 */
#include "support/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

SmtpSink::SmtpSink(const Options& options)
{
    QStringList arguments = {QStringLiteral(VELMORA_SMTP_SINK), QStringLiteral("--dir"), m_dir.path()};
    for (const QString& address : options.refuse)
        arguments << QStringLiteral("--refuse") << address;
    if (!options.stall.isEmpty())
        arguments << QStringLiteral("--stall") << options.stall;
    if (options.delay > 0)
        arguments << QStringLiteral("--delay") << QString::number(options.delay);
    // Kept apart so error output cannot mix with the port line and can be quoted if the start
    // fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter, which has the aiosmtpd module: another python3 may come first on PATH.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    QByteArray line;
    // The line may arrive in pieces, so they are joined until a newline. Each wait lasts up to 20
    // seconds and also ends the loop if the process exits.
    while (!line.contains('\n') && m_process.waitForReadyRead(20000))
        line += m_process.readAllStandardOutput();
    // For "PORT 40123\n", mid(5) leaves "40123\n" and trimming gives 40123. Text that is not a
    // number becomes 0, which counts as a failed start.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    if (m_port == 0)
        ADD_FAILURE() << "the SMTP sink did not start (python3-aiosmtpd installed?): "
                      << m_process.readAllStandardError().toStdString();
}

SmtpSink::~SmtpSink()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A server that ignores the polite request for 5 seconds is killed. Waiting ends it before
    // m_dir is destroyed and its folder removed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int SmtpSink::count() const
{
    return QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size();
}

QList<SmtpSink::Received> SmtpSink::messages() const
{
    QList<Received> found;
    // Numbering starts at 1 and stops at the first gap: with 1, 2 and 4 present this returns two
    // messages, while count() gives 3.
    for (int n = 1;; ++n) {
        const QString base = m_dir.filePath(QString::number(n));
        if (!QFile::exists(base + QStringLiteral(".json")))
            break;
        Received r;
        r.raw = fileBytes(base + QStringLiteral(".eml"));
        r.parsed = QJsonDocument::fromJson(fileBytes(base + QStringLiteral(".json"))).object();
        found << r;
    }
    return found;
}

QByteArray SmtpSink::Received::attachment(int index) const
{
    // A missing or non-array value becomes an empty list, so each index then gives empty bytes.
    const QJsonArray list = parsed.value(QStringLiteral("attachments")).toArray();
    if (index < 0 || index >= list.size())
        return {};
    return fileBytes(list.at(index).toObject().value(QStringLiteral("file")).toString());
}

SilentServer::SilentServer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and the kernel picks a free port; getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Each step runs only if the one before succeeded. On failure the port stays 0 and the
    // destructor closes the socket if one was opened.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no listening socket";
        return;
    }
    // The kernel completes the connections; nobody accepts them or says anything.
    m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int unusedPort()
{
    // A port the system hands out and takes back at once: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // bind() alone makes the kernel assign a port, so listen() is not called. The result is 0 if a
    // step fails.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace velmora::test
