/*
 * Turns the current material order into an e-mail ready to send. prepararEnvioPedido checks the
 * order, its supplier and the addresses, and returns early with `rechazo` filled in if one is
 * lacking; it then prints the order to PDF, writes the file and fills in the message. The small
 * functions above it give the fixed texts, the recipients and the path. Nothing is sent here: the
 * caller must look at `rechazo` before using the rest.
 */
#include "store/EnvioPedido.h"

#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/ProgramFolder.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "store/Almacen.h"
#include "store/ImpresosAlmacen.h"

#include <QDir>

namespace velmora::almacen {

QString cuerpoPedidoCorreo()
{
    return QStringLiteral("Muy Sres. Nuestros, sírvanse remitirnos el pedido adjunto en formato PDF:");
}

// For example "uno; ;dos;" gives "uno" and "dos". Blank text gives an empty list, which
// prepararEnvioPedido treats as a supplier without an address.
QStringList destinatariosPedido(const QString& direcciones)
{
    QStringList destinatarios;
    for (const QString& parte : direcciones.split(QLatin1Char(';'))) {
        const QString direccion = parte.trimmed();
        if (!direccion.isEmpty())
            destinatarios << direccion;
    }
    return destinatarios;
}

QString asuntoPedido(const QString& numero, const QString& empresa)
{
    return QStringLiteral("Pedido Nro. ") + numero + QStringLiteral(" de ") + empresa;
}

QString ficheroPedidoCorreo()
{
    return os::programPath(QStringLiteral("Emails/Pedido.pdf"));
}

// One object for the whole process: a change made through the reference holds for the orders
// prepared afterwards.
AjustesCorreo& ajustesCorreo()
{
    static AjustesCorreo ajustes;
    return ajustes;
}

EnvioPedido prepararEnvioPedido(TDatos& datos)
{
    EnvioPedido envio;
    db::Table& pedidos = cabecera(datos, pedidoMaterial());
    if (!pedidos.Active() || pedidos.IsEmpty()) {
        envio.rechazo = QStringLiteral("No hay ningún pedido que enviar.");
        return envio;
    }
    const QString numero = datos.PedidoArticuloNUMERO_PEDIDO->AsString();

    // The order's own supplier, read apart: the shared Proveedores may stand on any row.
    db::Query proveedor(*datos.Database1);
    proveedor.setSQL(
        QStringLiteral("SELECT DESCRIPCION, E_MAIL FROM Proveedores WHERE CODIGO_PROVEEDORES = :CODIGO"));
    proveedor.ParamByName(QStringLiteral("CODIGO"))->Value = datos.PedidoArticuloCODIGO_PROVEEDOR->Value();
    proveedor.Open();
    // The code is tested apart from the query, so a blank code is refused even if a supplier row
    // with a blank code exists.
    if (datos.PedidoArticuloCODIGO_PROVEEDOR->AsString().trimmed().isEmpty() || proveedor.IsEmpty()) {
        envio.rechazo = QStringLiteral("El pedido %1 no tiene proveedor: elija uno antes de enviarlo por "
                                       "correo electrónico.")
                            .arg(numero);
        return envio;
    }
    const QString nombreProveedor = proveedor.FieldByName(QStringLiteral("DESCRIPCION"))->AsString();
    const QString direcciones = proveedor.FieldByName(QStringLiteral("E_MAIL"))->AsString();
    proveedor.Close();
    const QStringList destinatarios = destinatariosPedido(direcciones);
    if (destinatarios.isEmpty()) {
        // A supplier without a name is still worded properly: the text reads "El proveedor del
        // pedido no tiene…" instead of showing empty quotes.
        envio.rechazo =
            QStringLiteral("El proveedor %1 no tiene dirección de correo electrónico: escríbala "
                           "en su ficha antes de enviarle el pedido.")
                .arg(nombreProveedor.trimmed().isEmpty() ? QStringLiteral("del pedido")
                                                         : QStringLiteral("«%1»").arg(nombreProveedor));
        return envio;
    }

    const QString carpeta = os::programPath(QStringLiteral("Emails"));
    // mkpath also succeeds when the folder is already there, so this is thrown on a real failure,
    // before the order is laid out.
    if (!QDir().mkpath(carpeta))
        throw os::EWriteError(QStringLiteral("No se pudo crear la carpeta «%1».").arg(carpeta), carpeta);

    // The PDF is laid out once; the file and the attachment are the same bytes, so another
    // workstation writing the shared file meanwhile cannot change what this one sends.
    report::Report impreso;
    // `leidos` owns the supplier and province queries bound to the report, so it must stay alive
    // until render() has finished, even though it is not mentioned again.
    const DatosImpreso leidos =
        prepararImpreso(impreso, datos, pedidoMaterial(), QStringLiteral("Impreso Pedido MaterialE"));
    const std::unique_ptr<report::RenderedDocument> paginas = impreso.render();
    const QByteArray pdf = paginas ? report::pdfBytes(*paginas) : QByteArray();
    envio.fichero = ficheroPedidoCorreo();
    os::writeFileAtomically(envio.fichero, pdf);

    db::Table& empresas = *datos.Empresas;
    const bool conEmpresa = empresas.Active() && !empresas.IsEmpty();
    // Without an open company row the server, sender and practice name are left empty; the order
    // is not refused for that.
    auto empresa = [&](db::Field* campo) { return conEmpresa ? campo->AsString().trimmed() : QString(); };
    envio.servidor = {empresa(datos.EmpresasSMTP), ajustesCorreo().puerto};
    mail::Message& m = envio.mensaje;
    m.envelopeSender = empresa(datos.EmpresasE_MAIL);
    m.from = m.envelopeSender;
    m.recipients = destinatarios;
    m.to = direcciones;
    m.subject = asuntoPedido(numero, conEmpresa ? datos.EmpresasNOMBRE->AsString() : QString());
    m.body = cuerpoPedidoCorreo() + QLatin1Char('\n');
    m.charset = "iso-8859-1";
    m.attachments.push_back({QStringLiteral("Pedido.pdf"), QStringLiteral("application/pdf"), pdf});
    return envio;
}

} // namespace velmora::almacen
