#include "platform/mail/Mail.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QSysInfo>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace velmora::mail {

namespace {

struct EasyDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter
{
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter
{
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// What the transfer's callbacks watch: whether the server has greeted us, its answers, when it
// last showed life, and the caller's cancellation.
struct Watch
{
    bool greeted = false;
    QByteArray lastReply;
    QByteArray firstRefusal; // the first 4xx or 5xx answer
    const std::atomic_bool* cancel = nullptr;
    std::chrono::milliseconds stall{0};
    // The last answer of the server or the last bytes of the message it took.
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    curl_off_t uploaded = 0;
};

bool initialiseLibrary()
{
    static std::once_flag once;
    static CURLcode started = CURLE_FAILED_INIT;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return started == CURLE_OK;
}

// Server lines arrive as "header" data on the debug channel; the first complete answer (220) is
// the greeting, the first refusal says why a command failed.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* watch = static_cast<Watch*>(user);
    watch->lastProgress = std::chrono::steady_clock::now();
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.startsWith("220"))
        watch->greeted = true;
    watch->lastReply = line;
    if (watch->firstRefusal.isEmpty() && (line.startsWith('4') || line.startsWith('5')))
        watch->firstRefusal = line;
    return 0;
}

// Stops the transfer when the caller cancels, or when the server has shown no life for the stall
// time. The library's own waits end a stalled command too, but then it says goodbye (QUIT) and
// would wait as long again for an answer that will not come; this cuts that wait short.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* watch = static_cast<Watch*>(user);
    if (watch->cancel && watch->cancel->load())
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (uploaded != watch->uploaded) {
        watch->uploaded = uploaded;
        watch->lastProgress = now;
    }
    return now - watch->lastProgress > watch->stall ? 1 : 0;
}

// A header's text on one line: a line break in a stored value would start a header of its own.
QByteArray oneLine(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.toUtf8();
}

bool isHostName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return pattern.match(name).hasMatch();
}

// The name we greet the server with, and the right-hand side of our Message-ID.
QString localName()
{
    const QString host = QSysInfo::machineHostName();
    return isHostName(host) ? host : QStringLiteral("localhost");
}

QByteArray messageId(const QString& sender)
{
    const QString domain = sender.section(QLatin1Char('@'), -1).trimmed();
    const QString right = sender.contains(QLatin1Char('@')) && isHostName(domain) ? domain : localName();
    return "<" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + right.toUtf8() + ">";
}

// An envelope address as SMTP writes it: within angle brackets.
QByteArray envelopeAddress(const QString& address)
{
    const QByteArray a = oneLine(address.trimmed());
    return a.startsWith('<') ? a : "<" + a + ">";
}

QByteArray encodeBody(const QString& body, const QByteArray& charset)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder encoder(charset.constData());
    if (!encoder.isValid())
        return text.toUtf8();
    return encoder.encode(text);
}

} // namespace

QByteArray encodedHeaderText(const QString& text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain)
        return text.toLatin1();
    // "=?UTF-8?B?" and "?=" leave 63 characters of a word's 75: 60 of base64, 45 bytes of text.
    // A word ends between characters, never inside one.
    constexpr qsizetype kBytesPerWord = 45;
    QByteArrayList words;
    QByteArray chunk;
    const QString clean = QString::fromUtf8(oneLine(text));
    for (qsizetype i = 0; i < clean.size();) {
        const qsizetype length = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > kBytesPerWord) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
        i += length;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArrayList encoded;
    for (const QByteArray& word : words)
        encoded << "=?UTF-8?B?" + word.toBase64() + "?=";
    return encoded.join(' ');
}

QByteArray dateHeaderValue()
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const int offset = now.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

SendResult send(const Server& server, const Message& message, const Timeouts& timeouts,
                const std::atomic_bool* cancel)
{
    if (!initialiseLibrary())
        return {SendStatus::ConnectionFailed, QStringLiteral("libcurl could not start")};
    // A message nobody is to receive is not sent at all.
    if (message.recipients.isEmpty())
        return {SendStatus::Refused, QStringLiteral("no recipients")};

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!easy || !url)
        return {SendStatus::ConnectionFailed, QStringLiteral("libcurl could not start")};

    // The host is set as a host, not pasted into a URL: a stored text cannot change the rest.
    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    const QByteArray path = "/" + localName().toLatin1();
    if (host.isEmpty() || curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, hostBytes.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path.constData(), 0) != CURLUE_OK)
        return {SendStatus::ConnectionFailed, QStringLiteral("no valid server name: «%1»").arg(server.host)};

    CURL* c = easy.get();
    Watch watch;
    watch.cancel = cancel;
    watch.stall = timeouts.stall;
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    // Plain SMTP as the relay takes it: no TLS (not even when offered) and no proxy.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The connection ends within the sending, where the progress callback still runs: a connection
    // left for the handle's cleanup would say goodbye to a silent server and wait unwatched.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    const long stallSeconds = std::max<long>(1, long((timeouts.stall.count() + 999) / 1000));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &watch);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);

    const QByteArray sender = envelopeAddress(message.envelopeSender);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    for (const QString& recipient : message.recipients) {
        curl_slist* grown = curl_slist_append(recipients.get(), envelopeAddress(recipient).constData());
        if (!grown)
            return {SendStatus::ConnectionFailed, QStringLiteral("out of memory")};
        (void)recipients.release();
        recipients.reset(grown);
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    // The library adds neither Date nor Message-ID; receivers and filters expect both.
    const QByteArrayList headerLines = {
        "Date: " + dateHeaderValue(),
        "Message-ID: " + messageId(message.envelopeSender),
        "From: " + oneLine(message.from),
        "To: " + oneLine(message.to),
        "Subject: " + encodedHeaderText(message.subject),
    };
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray& line : headerLines) {
        curl_slist* grown = curl_slist_append(headers.get(), line.constData());
        if (!grown)
            return {SendStatus::ConnectionFailed, QStringLiteral("out of memory")};
        (void)headers.release();
        headers.reset(grown);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray body = encodeBody(message.body, message.charset);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    const QByteArray textType = "text/plain; charset=" + message.charset;
    curl_mime_type(text, textType.constData());
    curl_mime_encoder(text, "quoted-printable");
    for (const Attachment& attachment : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_data(part, attachment.data.constData(), size_t(attachment.data.size()));
        curl_mime_filename(part, oneLine(attachment.fileName).constData());
        curl_mime_type(part, attachment.contentType.toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {SendStatus::Sent, {}};
    QString detail = QString::fromUtf8(curl_easy_strerror(code));
    const QByteArray& reply = watch.firstRefusal.isEmpty() ? watch.lastReply : watch.firstRefusal;
    if (!reply.isEmpty())
        detail += QStringLiteral(" (") + QString::fromUtf8(reply) + QLatin1Char(')');
    if (code == CURLE_ABORTED_BY_CALLBACK && cancel && cancel->load())
        return {SendStatus::Cancelled, detail};
    return {watch.greeted ? SendStatus::Refused : SendStatus::ConnectionFailed, detail};
}

} // namespace velmora::mail
