// Mail sent to a local aiosmtpd server and read back with Python's e-mail parser: the envelope,
// the headers, the text part and the attachment as a receiver decodes them; the outcomes of a
// server that is not there, stays silent, refuses a recipient or stops answering; and a sending
// run away from the calling thread.
#include "platform/mail/Mail.h"
#include "platform/mail/SendJob.h"
#include "platform/ui/UiTestSupport.h"
#include "support/SmtpSink.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

QByteArray pdfLikeBytes()
{
    // Every byte value, so that nothing but base64 would carry it intact.
    QByteArray bytes = "%PDF-1.4\n";
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

mail::Message pedido(const QStringList& recipients, const QString& to)
{
    mail::Message m;
    m.envelopeSender = QStringLiteral("clinica@ejemplo.es");
    m.from = QStringLiteral("clinica@ejemplo.es");
    m.recipients = recipients;
    m.to = to;
    m.subject = QStringLiteral("Pedido Nro. 0012 de Clínica Núñez");
    m.body = QStringLiteral("Muy Sres. Nuestros, sírvanse remitirnos el pedido adjunto en formato PDF:");
    m.attachments.push_back(
        {QStringLiteral("Pedido.pdf"), QStringLiteral("application/pdf"), pdfLikeBytes()});
    return m;
}

QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

TEST(MailTest, ReceiverReadsEnvelopeHeadersTextAndAttachmentIntact)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    const mail::Message m =
        pedido({QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}, QStringLiteral("a@x.es; b@y.es"));
    const mail::SendResult r = mail::send({QStringLiteral("127.0.0.1"), sink.port()}, m);
    ASSERT_EQ(r.status, mail::SendStatus::Sent) << r.detail.toStdString();
    ASSERT_EQ(sink.count(), 1);
    const SmtpSink::Received got = sink.messages().at(0);
    const QJsonObject& p = got.parsed;

    EXPECT_EQ(text(p, "mail_from"), QStringLiteral("clinica@ejemplo.es"));
    EXPECT_EQ(p.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray({"a@x.es", "b@y.es"}));
    EXPECT_EQ(text(p, "from"), QStringLiteral("clinica@ejemplo.es"));
    EXPECT_EQ(text(p, "raw_to"), QStringLiteral("a@x.es; b@y.es"));
    EXPECT_EQ(text(p, "subject"), QStringLiteral("Pedido Nro. 0012 de Clínica Núñez"));
    EXPECT_TRUE(text(p, "raw_subject").startsWith(QStringLiteral("=?UTF-8?B?"))) << "an encoded word";
    EXPECT_FALSE(text(p, "date").isEmpty());
    EXPECT_TRUE(text(p, "message_id").endsWith(QStringLiteral("@ejemplo.es>")))
        << text(p, "message_id").toStdString();
    EXPECT_EQ(text(p, "content_type"), QStringLiteral("multipart/mixed"));

    EXPECT_EQ(text(p, "body").trimmed(), m.body);
    EXPECT_EQ(text(p, "body_charset"), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(text(p, "body_transfer_encoding"), QStringLiteral("quoted-printable"));
    EXPECT_TRUE(got.raw.contains("s=EDrvanse")) << "í as one Latin-1 byte, quoted";

    const QJsonArray adjuntos = p.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(text(adjuntos.at(0).toObject(), "filename"), QStringLiteral("Pedido.pdf"));
    EXPECT_EQ(text(adjuntos.at(0).toObject(), "content_type"), QStringLiteral("application/pdf"));
    EXPECT_EQ(text(adjuntos.at(0).toObject(), "transfer_encoding"), QStringLiteral("base64"));
    EXPECT_EQ(got.attachment(0), m.attachments.at(0).data);
}

// A stored text with a line break must not add a header of its own (a hidden copy, say).
TEST(MailTest, LineBreaksInHeaderTextsAddNoHeader)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    mail::Message m = pedido({QStringLiteral("a@x.es")}, QStringLiteral("a@x.es\r\nBcc: espia@z.es"));
    m.subject = QStringLiteral("Pedido\r\nBcc: espia@z.es");
    ASSERT_EQ(mail::send({QStringLiteral("127.0.0.1"), sink.port()}, m).status, mail::SendStatus::Sent);
    ASSERT_EQ(sink.count(), 1);
    const QByteArray raw = sink.messages().at(0).raw;
    EXPECT_FALSE(raw.contains("\nBcc:"));
    EXPECT_TRUE(raw.contains("To: a@x.es  Bcc: espia@z.es\r\n"));
}

TEST(MailTest, EncodedWordsStayWithinTheirLengthAndNeverSplitACharacter)
{
    EXPECT_EQ(mail::encodedHeaderText(QStringLiteral("Pedido Nro. 0012 de X")),
              QByteArray("Pedido Nro. 0012 de X"));
    const QString largo =
        QStringLiteral("Pedido Nro. 0012 de Clínica Dental Núñez y Peñalver, Señoras y Señores ñññ €€€");
    const QByteArray encoded = mail::encodedHeaderText(largo);
    QString decoded;
    for (const QByteArray& word : encoded.split(' ')) {
        EXPECT_LE(word.size(), 75) << word.constData();
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        const QString part = QString::fromUtf8(bytes);
        EXPECT_EQ(part.toUtf8(), bytes) << "each word is whole UTF-8";
        decoded += part;
    }
    EXPECT_EQ(decoded, largo);
}

TEST(MailTest, DateHeaderIsInTheInternetFormat)
{
    const QString date = QString::fromLatin1(mail::dateHeaderValue());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "\\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
                    .match(date)
                    .hasMatch())
        << date.toStdString();
}

// Before the server's greeting nothing is connected; after it, a failure is the server's refusal.
TEST(MailTest, FailuresSayWhetherTheServerWasReachedAndNothingIsDelivered)
{
    const mail::Timeouts cortos{1000ms, 1000ms};
    SilentServer mudo;
    SmtpSink rechaza({.refuse = {QStringLiteral("b@y.es")}});
    SmtpSink paraEnRcpt({.stall = QStringLiteral("rcpt")});
    SmtpSink paraEnData({.stall = QStringLiteral("end")});
    struct Caso
    {
        const char* nombre;
        QString host;
        int port;
        SmtpSink* sink;
        mail::SendStatus esperado;
    };
    const Caso casos[] = {
        {"nothing listening", QStringLiteral("127.0.0.1"), unusedPort(), nullptr,
         mail::SendStatus::ConnectionFailed},
        {"no server name", QString(), 25, nullptr, mail::SendStatus::ConnectionFailed},
        {"a name that is no host", QStringLiteral("mal/servidor"), 25, nullptr,
         mail::SendStatus::ConnectionFailed},
        {"no greeting", QStringLiteral("127.0.0.1"), mudo.port(), nullptr,
         mail::SendStatus::ConnectionFailed},
        {"a recipient refused", QStringLiteral("127.0.0.1"), rechaza.port(), &rechaza,
         mail::SendStatus::Refused},
        {"no answer to a recipient", QStringLiteral("127.0.0.1"), paraEnRcpt.port(), &paraEnRcpt,
         mail::SendStatus::Refused},
        {"no answer to the data", QStringLiteral("127.0.0.1"), paraEnData.port(), &paraEnData,
         mail::SendStatus::Refused},
    };
    for (const Caso& caso : casos) {
        QElapsedTimer reloj;
        reloj.start();
        const mail::SendResult r = mail::send(
            {caso.host, caso.port},
            pedido({QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}, QStringLiteral("a@x.es;b@y.es")),
            cortos);
        EXPECT_EQ(r.status, caso.esperado) << caso.nombre << ": " << r.detail.toStdString();
        EXPECT_LT(reloj.elapsed(), 10000) << caso.nombre;
        if (caso.sink) {
            EXPECT_EQ(caso.sink->count(), 0) << caso.nombre << ": nothing delivered";
        }
    }
}

// How late a wait for a silent server ends at most: the library looks at its clock about once a
// second, and after a command it gave up it says goodbye and waits up to a second more.
constexpr std::chrono::milliseconds kRetraso = 2500ms;

// A server that goes silent at any step of the dialogue is given up once its wait has passed, at
// most kRetraso later (never after a second whole wait, say for the goodbye to a server that has
// stopped answering): before its greeting the sending did not connect; after it, the message was
// not taken, unless the silence comes once the server has accepted it (at the goodbye). The steps
// run side by side, each against its own server.
TEST(MailTest, ASilentServerIsGivenUpAtEveryStepOnceItsWaitHasPassed)
{
    const mail::Timeouts tiempos{3000ms, 3000ms};
    struct Caso
    {
        const char* paso;
        mail::SendStatus esperado;
        int entregados;
    };
    const Caso casos[] = {
        {"greeting", mail::SendStatus::ConnectionFailed, 0},
        {"ehlo", mail::SendStatus::Refused, 0},
        {"mail", mail::SendStatus::Refused, 0},
        {"rcpt", mail::SendStatus::Refused, 0},
        {"data", mail::SendStatus::Refused, 0},
        {"end", mail::SendStatus::Refused, 0},
        {"quit", mail::SendStatus::Sent, 1},
    };
    struct Envio
    {
        std::unique_ptr<SmtpSink> servidor;
        std::future<std::pair<mail::SendResult, qint64>> resultado;
    };
    std::vector<Envio> envios;
    for (const Caso& caso : casos) {
        Envio envio;
        envio.servidor = std::make_unique<SmtpSink>(SmtpSink::Options{.stall = QLatin1String(caso.paso)});
        ASSERT_NE(envio.servidor->port(), 0) << caso.paso;
        envio.resultado = std::async(std::launch::async, [&tiempos, port = envio.servidor->port()] {
            QElapsedTimer reloj;
            reloj.start();
            mail::SendResult r = mail::send(
                {QStringLiteral("127.0.0.1"), port},
                pedido({QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}, QStringLiteral("a@x.es;b@y.es")),
                tiempos);
            return std::pair{r, reloj.elapsed()};
        });
        envios.push_back(std::move(envio));
    }
    for (size_t i = 0; i < envios.size(); ++i) {
        const Caso& caso = casos[i];
        const auto [r, ms] = envios[i].resultado.get();
        EXPECT_EQ(r.status, caso.esperado) << caso.paso << ": " << r.detail.toStdString();
        EXPECT_GE(ms, 2900) << caso.paso << ": given up before its wait";
        EXPECT_LT(ms, (3000ms + kRetraso).count()) << caso.paso << ": one wait, not two";
        EXPECT_EQ(envios[i].servidor->count(), caso.entregados) << caso.paso;
    }
}

// The waits the program sends with (the order window takes them as they are): whatever step a
// server goes silent at, the hourglass is gone and the outcome shown within a minute.
TEST(MailTest, TheProgramGivesASilentServerUpWithinAMinute)
{
    const mail::Timeouts programa;
    EXPECT_LE(programa.connect + kRetraso, 60s);
    EXPECT_LE(programa.stall + kRetraso, 60s);
}

TEST(MailTest, AJobSendsAwayFromTheCallingThreadAndReportsBackOnIt)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    mail::SendJob job({QStringLiteral("127.0.0.1"), sink.port()},
                      pedido({QStringLiteral("a@x.es")}, QStringLiteral("a@x.es")));
    std::optional<mail::SendResult> recibido;
    QThread* hilo = nullptr;
    QObject::connect(&job, &mail::SendJob::finished, [&](const mail::SendResult& r) {
        recibido = r;
        hilo = QThread::currentThread();
    });
    job.start();
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(waitFor([&] { return recibido.has_value(); }, 20000));
    EXPECT_EQ(recibido->status, mail::SendStatus::Sent) << recibido->detail.toStdString();
    EXPECT_EQ(hilo, QThread::currentThread());
    EXPECT_FALSE(job.running());
    EXPECT_EQ(sink.count(), 1);
}

// A job given up while the server keeps it waiting stops at once and reports nothing.
TEST(MailTest, DestroyingARunningJobStopsItWithoutReporting)
{
    SmtpSink sink({.stall = QStringLiteral("end")});
    ASSERT_NE(sink.port(), 0);
    bool informado = false;
    QElapsedTimer reloj;
    {
        auto job =
            std::make_unique<mail::SendJob>(mail::Server{QStringLiteral("127.0.0.1"), sink.port()},
                                            pedido({QStringLiteral("a@x.es")}, QStringLiteral("a@x.es")));
        QObject::connect(job.get(), &mail::SendJob::finished, [&] { informado = true; });
        job->start();
        reloj.start();
    }
    EXPECT_LT(reloj.elapsed(), 5000) << "stopped, not left to its wait";
    QCoreApplication::processEvents();
    EXPECT_FALSE(informado);
    EXPECT_EQ(sink.count(), 0);
}

} // namespace
