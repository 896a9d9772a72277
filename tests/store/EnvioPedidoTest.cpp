// The material order sent by e-mail, on each engine, to a local aiosmtpd server: the recipients
// and headers a supplier's stored addresses give, the subject and text as a receiver decodes
// them, the attached PDF against the written "Emails/Pedido.pdf", the layouts, the refusals
// before printing, and the order window's outcomes (203, 202, 204) while it stays usable.
#include "AlmacenFixture.h"

#include "core/ConMain.h"
#include "platform/os/AtomicFile.h"
#include "platform/report/ReportError.h"
#include "store/Almacen.h"
#include "store/ConPedidoMaterial.h"
#include "store/EnvioPedido.h"
#include "store/LineasAlmacen.h"
#include "store/VentanasAlmacen.h"
#include "support/SmtpSink.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Gives the tests a practice with a mail server and address, one material, the printed layouts and
// open tables. The plain tests prepare an order and send it at once with enviar; the window tests
// go through the menu and wait for the outcome. The mail settings and the decimals are global, so
// what a test changes there outlives it unless it is put back.
class EnvioPedidoTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // one has to stop by itself when there is no database to work on.
        if (!datos)
            return;
        registrarVentanasAlmacen();
        addRow(*datos->Materiales, {{"CODIGO", QStringLiteral("00001")},
                                    {"DESCRIPCION", QStringLiteral("GASAS ESTÉRILES")},
                                    {"FUNGIBLE", QStringLiteral("SI")},
                                    {"PRECIO", 2.0},
                                    {"IVA", 0}});
        prepararImpresos();
        empresa(QStringLiteral("127.0.0.1"), QStringLiteral("clinica@pena.es"));
        // Some of these tables may already be open, Empresas for one, which empresa opens when it
        // needs to.
        for (db::Table* t : {datos->Empresas, datos->Proveedores, datos->Materiales, datos->PedidoArticulo,
                             datos->PedidoArticulosLineas})
            if (!t->Active())
                t->Open();
        almacen::ajustesCorreo() = {};
        // Short limits let the cases with a silent or stalled server end in seconds. They are set
        // after the reset, which would wipe them.
        almacen::ajustesCorreo().tiempos = {2000ms, 1000ms};
    }

    // The order matters: the window goes first, then any sending still running is waited for, with
    // the hourglass as its sign, and after that the settings are reset and the base class takes
    // its data away. A sending that outlived the folder or the settings would disturb the next
    // test.
    void TearDown() override
    {
        if (ventana)
            ventana->close();
        ventana.reset();
        // A sending still on its way ends before the folder goes.
        waitFor([] { return QApplication::overrideCursor() == nullptr; }, 20000);
        almacen::ajustesCorreo() = {};
        AlmacenTest::TearDown();
    }

    // The practice's mail server and address (the window's print may have closed Empresas).
    void empresa(const QVariant& smtp, const QVariant& correo)
    {
        if (!datos->Empresas->Active())
            datos->Empresas->Open();
        datos->Empresas->First();
        datos->Empresas->Edit();
        datos->EmpresasSMTP->setValue(smtp);
        datos->EmpresasE_MAIL->setValue(correo);
        datos->Empresas->Post();
    }

    // Changes a single field of the practice's row and leaves the mail server and address from
    // SetUp in place.
    void conEmpresa(const char* campo, const QVariant& valor)
    {
        setFirstRow(*datos->Empresas, {{campo, valor}});
    }

    // The address text is stored just as given, with its semicolons and blanks, because the tests
    // are about what is made of it later. The code field is CODIGO_PROVEEDORES here, but
    // CODIGO_PROVEEDOR in the orders.
    void proveedorConCorreo(const QString& codigo, const QString& nombre, const QVariant& correo)
    {
        addRow(*datos->Proveedores,
               {{"CODIGO_PROVEEDORES", codigo}, {"DESCRIPCION", nombre}, {"E_MAIL", correo}});
    }

    // Order `numero` of supplier `codigo` with one line of 3 × 1.2345 of "GASAS ESTÉRILES".
    void pedidoConLinea(const QString& numero, const QVariant& codigo)
    {
        pedido(numero, QDate(2024, 3, 1), codigo, {});
        // The line is added to the order shown, so the order has to be the current one first.
        mostrar(numero);
        // The line is worth 3 × 1.2345 = 3.7035, which reads 3.704 at three decimals and 3.70 at
        // two. The tests tell the two print settings apart by that.
        NumeroDecimales = 3;
        almacen::anadirLineaPedido(*datos, QStringLiteral("00001"), {3, 1.2345, 0, 0});
    }

    // The header moves first and the lines follow it; the other way round the lines of the former
    // order would stay in view.
    void mostrar(const QString& numero)
    {
        datos->PedidoArticulo->FindKey({numero});
        almacen::seguirLineas(*datos, almacen::pedidoMaterial());
    }

    // Prepares the shown order and sends it as the window's sending does, at once.
    mail::SendResult enviar(const almacen::EnvioPedido& envio, int puerto)
    {
        // A refused order is reported with its reason. EXPECT is used because ASSERT cannot return
        // from a function that gives a value.
        EXPECT_TRUE(envio.rechazo.isEmpty()) << envio.rechazo.toStdString();
        // The prepared order is const, so the port of the test server goes into a copy; the host,
        // the message and the rest are sent as prepared.
        mail::Server servidor = envio.servidor;
        servidor.port = puerto;
        return mail::send(servidor, envio.mensaje, almacen::ajustesCorreo().tiempos);
    }

    // The name is the same for every order, so a test has to read the file before it prepares the
    // next one.
    QString fichero() const { return folder.programDir() + QStringLiteral("/Emails/Pedido.pdf"); }

    // The window belongs to the fixture, so TearDown closes it even when an ASSERT ends the test
    // early. The reference returned is good until ventana is reset or replaced.
    TPedidoMaterial& abrirVentana()
    {
        ventana = std::make_unique<TPedidoMaterial>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The choice is taken by its position, the third in the print menu, and its text is checked as
    // well, so that a menu put in another order is reported here.
    static QAction* accionCorreo(TPedidoMaterial& v)
    {
        QAction* accion = v.MenuImprimir->actions().value(2);
        EXPECT_TRUE(accion && accion->text() == QStringLiteral("Formato e-mail"));
        return accion;
    }

    std::unique_ptr<TPedidoMaterial> ventana;
};

TEST(EnvioPedidoReglas, RecipientsAreTheTrimmedNonEmptyPartsInOrder)
{
    struct Caso
    {
        const char* guardado;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"a@x.es; b@y.es", {QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}},
        {"a@x.es;", {QStringLiteral("a@x.es")}},
        {" ; a@x.es ;; b@y.es ; ", {QStringLiteral("a@x.es"), QStringLiteral("b@y.es")}},
        {"a@x.es", {QStringLiteral("a@x.es")}},
        {" ; ", {}},
        {"", {}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(almacen::destinatariosPedido(QString::fromUtf8(caso.guardado)), caso.esperados)
            << caso.guardado;
    // The number goes into the subject as its stored text, so the zeros on the left are kept.
    EXPECT_EQ(almacen::asuntoPedido(QStringLiteral("0012"), QStringLiteral("X")),
              QStringLiteral("Pedido Nro. 0012 de X"));
}

// The stored text goes to the To header as it is; the envelope has each address once.
TEST_P(EnvioPedidoTest, TheSuppliersAddressesGiveTheRecipientsAndTheToHeaderKeepsTheStoredText)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    const char* const guardados[] = {"a@x.es; b@y.es", "a@x.es;"};
    int n = 0;
    for (const char* guardado : guardados) {
        // Each round has its own supplier and order, P1 with 0001 and then P2 with 0002, so the
        // second cannot pass on what the first left behind.
        const QString codigo = QStringLiteral("P%1").arg(++n);
        proveedorConCorreo(codigo, QStringLiteral("DEPÓSITO %1").arg(n), QString::fromLatin1(guardado));
        pedidoConLinea(QStringLiteral("000%1").arg(n), codigo);
        const almacen::EnvioPedido envio = almacen::prepararEnvioPedido(*datos);
        ASSERT_EQ(enviar(envio, sink.port()).status, mail::SendStatus::Sent) << guardado;
        ASSERT_EQ(sink.count(), n);
        // The sink keeps all it receives, so the message of this round is the last one, at n - 1.
        const QJsonObject recibido = sink.messages().at(n - 1).parsed;
        EXPECT_EQ(recibido.value(QStringLiteral("rcpt_tos")).toArray().toVariantList(),
                  QVariant(almacen::destinatariosPedido(QString::fromLatin1(guardado))).toList())
            << guardado;
        EXPECT_EQ(recibido.value(QStringLiteral("raw_to")).toString(), QString::fromLatin1(guardado));
        EXPECT_EQ(recibido.value(QStringLiteral("mail_from")).toString(), QStringLiteral("clinica@pena.es"));
        EXPECT_EQ(recibido.value(QStringLiteral("from")).toString(), QStringLiteral("clinica@pena.es"));
    }
}

TEST_P(EnvioPedidoTest, SubjectTextAndAttachmentReadBackAsSentAndAsWritten)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    // An accented name makes the subject need encoding, and it also marks the letterhead in the
    // PDF.
    conEmpresa("NOMBRE", QStringLiteral("Clínica Núñez"));
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    pedidoConLinea(QStringLiteral("0012"), QStringLiteral("P1"));
    const almacen::EnvioPedido envio = almacen::prepararEnvioPedido(*datos);
    EXPECT_EQ(envio.fichero, fichero());
    EXPECT_EQ(envio.servidor.host, QStringLiteral("127.0.0.1"));
    // The prepared order carries port 25; the sink's port is put in later, in the copy that enviar
    // sends.
    EXPECT_EQ(envio.servidor.port, 25);
    ASSERT_EQ(enviar(envio, sink.port()).status, mail::SendStatus::Sent);
    ASSERT_EQ(sink.count(), 1);
    const SmtpSink::Received recibido = sink.messages().at(0);
    EXPECT_EQ(recibido.parsed.value(QStringLiteral("subject")).toString(),
              QStringLiteral("Pedido Nro. 0012 de Clínica Núñez"));
    // The text is trimmed because the line break that ends a mail body is not part of the wording.
    EXPECT_EQ(recibido.parsed.value(QStringLiteral("body")).toString().trimmed(),
              QStringLiteral("Muy Sres. Nuestros, sírvanse remitirnos el pedido adjunto en formato PDF:"));
    EXPECT_EQ(recibido.parsed.value(QStringLiteral("body_charset")).toString(), QStringLiteral("iso-8859-1"));
    const QJsonArray adjuntos = recibido.parsed.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos.at(0).toObject().value(QStringLiteral("filename")).toString(),
              QStringLiteral("Pedido.pdf"));
    EXPECT_EQ(recibido.attachment(0), readFile(fichero())) << "the bytes written are the bytes sent";
    const QString texto = pdfPages(fichero()).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("0012")));
    EXPECT_TRUE(texto.contains(QStringLiteral("GASAS ESTÉRILES")));
    EXPECT_TRUE(texto.contains(QStringLiteral("DEPÓSITO DENTAL")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Clínica Núñez"))) << "the letterhead layout";
    EXPECT_TRUE(texto.contains(QStringLiteral("3.70"))) << "valued, two decimals";
    // "3.70" is also the beginning of "3.704", so the check above would pass with three decimals
    // too. This one makes sure that two were printed.
    EXPECT_FALSE(texto.contains(QStringLiteral("3.704")));
}

// CHECK_EMPRESA picks the layout without letterhead and TresDecimales the number of decimals in
// the print. Nothing is sent: the prepared PDF is enough to see both.
TEST_P(EnvioPedidoTest, WithoutLetterheadTheE2LayoutAndThreeDecimalsWhenSwitchedOn)
{
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    pedidoConLinea(QStringLiteral("0001"), QStringLiteral("P1"));
    conEmpresa("CHECK_EMPRESA", true);
    TresDecimales = QStringLiteral("SI");
    almacen::prepararEnvioPedido(*datos);
    // Put back as soon as the file is written, because the value is global and later prints read
    // it.
    TresDecimales = QStringLiteral("NO");
    const QString texto = pdfPages(fichero()).join(QLatin1Char('\n'));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLÍNICA PEÑA"))) << "no letterhead";
    EXPECT_TRUE(texto.contains(QStringLiteral("GASAS ESTÉRILES")));
    EXPECT_TRUE(texto.contains(QStringLiteral("3.704"))) << texto.toStdString();
}

// Each sending writes the file again in the folder the first one made; an accepted order and
// one without lines are sent too.
TEST_P(EnvioPedidoTest, SendingAgainOverwritesTheFileAndAcceptedOrEmptyOrdersAreSent)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    pedidoConLinea(QStringLiteral("0001"), QStringLiteral("P1"));
    almacen::aceptarPedido(*datos);
    ASSERT_EQ(enviar(almacen::prepararEnvioPedido(*datos), sink.port()).status, mail::SendStatus::Sent);
    // A file of another name is left in the folder. If a second sending removed the folder and
    // made it anew, this file would be gone.
    writeFile(folder.programDir() + QStringLiteral("/Emails/otro.txt"), "sigue");

    // The second order has a supplier but no lines, and is prepared over the PDF of the first.
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2), QStringLiteral("P1"));
    mostrar(QStringLiteral("0002"));
    ASSERT_EQ(enviar(almacen::prepararEnvioPedido(*datos), sink.port()).status, mail::SendStatus::Sent);
    ASSERT_EQ(sink.count(), 2);
    EXPECT_EQ(readFile(folder.programDir() + QStringLiteral("/Emails/otro.txt")), QByteArray("sigue"))
        << "the folder was made once";
    EXPECT_EQ(sink.messages().at(1).attachment(0), readFile(fichero()));
    const QString texto = pdfPages(fichero()).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("0002")));
    // The article was in the first order's PDF, so its absence also shows that the file was
    // replaced and not added to.
    EXPECT_FALSE(texto.contains(QStringLiteral("GASAS ESTÉRILES"))) << "no lines";
}

// A folder, template or PDF failure stops before the message exists.
TEST_P(EnvioPedidoTest, AFolderOrTemplateThatFailsIsAnErrorBeforeAnySending)
{
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    pedidoConLinea(QStringLiteral("0001"), QStringLiteral("P1"));
    // A plain file takes the name that the folder needs, so the folder cannot be made and the
    // first step of the preparation fails.
    writeFile(folder.programDir() + QStringLiteral("/Emails"), "un fichero, no una carpeta");
    EXPECT_THROW(almacen::prepararEnvioPedido(*datos), os::EWriteError);
    // The obstacle goes before the template does, so the second error can come from the template
    // alone.
    QFile::remove(folder.programDir() + QStringLiteral("/Emails"));
    QFile::remove(folder.localDataDir() + QStringLiteral("/Impreso Pedido MaterialE.rtm"));
    EXPECT_THROW(almacen::prepararEnvioPedido(*datos), report::TemplateError);
    EXPECT_FALSE(QFile::exists(fichero()));
}

// An empty class gives the window tests a suite name of their own, with the same data and helpers
// as the tests without a window.
class VentanaEnvioPedidoTest : public EnvioPedidoTest
{
};

// No supplier (shown after an order that has one) or a supplier without address: a plain
// message says why; nothing is printed and no connection is made.
TEST_P(VentanaEnvioPedidoTest, AnOrderWithoutSupplierOrAddressIsRefusedBeforePrinting)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0);
    // The window starts the sending itself, so the test server's port has to come from the
    // settings; enviar, which replaces it in the other tests, is not used here.
    almacen::ajustesCorreo().puerto = sink.port();
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    // The field is not empty, yet it holds no address. The refusal has to go by the recipients
    // found and not by whether the field has text.
    proveedorConCorreo(QStringLiteral("P2"), QStringLiteral("SIN CORREO"), QStringLiteral(" ; "));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"),
           QStringLiteral("DEPÓSITO DENTAL"));
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2));
    pedido(QStringLiteral("0003"), QDate(2024, 3, 3), QStringLiteral("P2"), QStringLiteral("SIN CORREO"));
    TPedidoMaterial& v = abrirVentana();
    struct Caso
    {
        const char* numero;
        const char* dice;
    };
    const Caso casos[] = {{"0002", "no tiene proveedor"}, {"0003", "no tiene dirección de correo"}};
    for (const Caso& caso : casos) {
        // The supplier look-up stands on the previous order's supplier.
        datos->PedidoArticulo->FindKey({QStringLiteral("0001")});
        datos->Proveedores->Locate(QStringLiteral("CODIGO_PROVEEDORES"), {QStringLiteral("P1")});
        datos->PedidoArticulo->FindKey({QString::fromLatin1(caso.numero)});
        ScriptedDialogs dialogos;
        // The answer is prepared before the trigger, because the message box opens inside it and
        // waits there for a button.
        dialogos.onMessageBox(QMessageBox::Ok);
        accionCorreo(v)->trigger();
        ASSERT_EQ(dialogos.seen().size(), 1) << caso.numero;
        EXPECT_TRUE(dialogos.seen().at(0).text.contains(QString::fromUtf8(caso.dice)))
            << dialogos.seen().at(0).text.toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << caso.numero;
        EXPECT_TRUE(accionCorreo(v)->isEnabled());
    }
    // Preparing an order makes this folder for its PDF, so its absence shows that the refusal came
    // earlier.
    EXPECT_FALSE(QFileInfo::exists(folder.programDir() + QStringLiteral("/Emails"))) << "nothing printed";
    EXPECT_EQ(sink.count(), 0);
}

// The window stays usable while the order travels: the hourglass shows and the choice waits
// disabled until the outcome is shown, once.
TEST_P(VentanaEnvioPedidoTest, OutcomesOfTheSendingAreShownOnceAndTheCursorComesBack)
{
    // The half second of delay keeps the accepted sending under way long enough to be seen. The
    // second server refuses one of the supplier's two addresses, the third stops answering at the
    // end of the data, and the last never greets.
    SmtpSink acepta({.delay = 0.5});
    SmtpSink rechaza({.refuse = {QStringLiteral("b@y.es")}});
    SmtpSink paraEnData({.stall = QStringLiteral("end")});
    SilentServer mudo;
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"),
                       QStringLiteral("a@x.es; b@y.es"));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"),
           QStringLiteral("DEPÓSITO DENTAL"));
    struct Caso
    {
        const char* nombre;
        QString smtp;
        int puerto;
        SmtpSink* sink;
        int mensaje;
        int entregados;
    };
    const Caso casos[] = {
        {"accepted", QStringLiteral("127.0.0.1"), acepta.port(), &acepta, 203, 1},
        {"empty SMTP", QString(), acepta.port(), nullptr, 202, 0},
        {"nothing listening", QStringLiteral("127.0.0.1"), unusedPort(), nullptr, 202, 0},
        {"no greeting", QStringLiteral("127.0.0.1"), mudo.port(), nullptr, 202, 0},
        {"a recipient refused", QStringLiteral("127.0.0.1"), rechaza.port(), &rechaza, 204, 0},
        {"the server stalls", QStringLiteral("127.0.0.1"), paraEnData.port(), &paraEnData, 204, 0},
    };
    TPedidoMaterial& v = abrirVentana();
    for (const Caso& caso : casos) {
        empresa(caso.smtp, QStringLiteral("clinica@pena.es"));
        almacen::ajustesCorreo().puerto = caso.puerto;
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(caso.mensaje);
        accionCorreo(v)->trigger();
        // Checked right after the trigger, with no waiting: the choice has returned while the
        // order is still on its way.
        EXPECT_NE(QApplication::overrideCursor(), nullptr) << caso.nombre << ": the hourglass";
        EXPECT_FALSE(accionCorreo(v)->isEnabled()) << caso.nombre;
        accionCorreo(v)->trigger(); // a second choice meanwhile does nothing
        EXPECT_TRUE(v.isEnabled());
        // waitFor lets the events run, and the outcome can reach the window through them.
        ASSERT_TRUE(waitFor([&] { return !dialogos.seen().isEmpty(); }, 20000)) << caso.nombre;
        // The message can be noted before the choice is enabled again, so this is a wait of its
        // own. Without it the next case could trigger a disabled choice.
        ASSERT_TRUE(waitFor([&] { return accionCorreo(v)->isEnabled(); })) << caso.nombre;
        // A list of exactly one number also shows that the second choice made meanwhile started no
        // other sending.
        EXPECT_EQ(dialogos.messageNumbers(), QList<int>{caso.mensaje}) << caso.nombre;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << caso.nombre;
        if (caso.sink) {
            EXPECT_EQ(caso.sink->count(), caso.entregados) << caso.nombre;
        }
        EXPECT_TRUE(QFile::exists(fichero())) << caso.nombre << ": printed before connecting";
    }
}

// The window is closed and destroyed while the server holds its answer for half a second, so the
// sending and its outcome must not depend on the window being there.
TEST_P(VentanaEnvioPedidoTest, ClosingTheWindowWhileSendingStillShowsTheOutcomeOnce)
{
    SmtpSink sink({.delay = 0.5});
    ASSERT_NE(sink.port(), 0);
    almacen::ajustesCorreo().puerto = sink.port();
    proveedorConCorreo(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"), QStringLiteral("a@x.es"));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"),
           QStringLiteral("DEPÓSITO DENTAL"));
    TPedidoMaterial& v = abrirVentana();
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(203);
    accionCorreo(v)->trigger();
    ventana->close();
    ventana.reset();
    // The menu choice went with the window, so the hourglass is the sign left to wait for. The
    // outcome has to be on record by the time the cursor comes back, since it is read straight
    // after.
    ASSERT_TRUE(waitFor([&] { return QApplication::overrideCursor() == nullptr; }, 20000));
    EXPECT_EQ(dialogos.messageNumbers(), QList<int>{203});
    EXPECT_EQ(sink.count(), 1);
}

// Each suite needs its own line: the window suite inherits the helpers of EnvioPedidoTest but not
// its tests, so those are not run twice.
VELMORA_ENGINE_TESTS(EnvioPedidoTest);
VELMORA_ENGINE_TESTS(VentanaEnvioPedidoTest);

} // namespace
