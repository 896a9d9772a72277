#pragma once

#include "platform/mail/Mail.h"

#include <QString>
#include <QStringList>

namespace velmora {

class TDatos;

namespace almacen {

// The one line of text an e-mailed order carries.
QString cuerpoPedidoCorreo();

// The recipients of a supplier's stored E_MAIL: cut at every ";", each part trimmed, the empty
// ones left out, in the order written.
QStringList destinatariosPedido(const QString& direcciones);

// "Pedido Nro. " + number + " de " + the practice's name.
QString asuntoPedido(const QString& numero, const QString& empresa);

// The file an e-mailed order is written to: "Emails/Pedido.pdf" in the program folder.
QString ficheroPedidoCorreo();

// Where an order's e-mail goes and how long a sending waits: the practice's server on port 25
// and the usual waits. Tests point them at a local server and shorten the waits.
struct AjustesCorreo
{
    int puerto = 25;
    mail::Timeouts tiempos;
};
AjustesCorreo& ajustesCorreo();

// An order ready to be sent: the server, the whole message with the PDF's bytes, and the file
// the same bytes were written to. Everything is a copy: nothing refers to the tables or to a
// window, so the sending may outlive both.
struct EnvioPedido
{
    // Not empty when the order cannot be sent: why, in Spanish, for a plain message box.
    QString rechazo;
    mail::Server servidor;
    mail::Message mensaje;
    QString fichero;
};

// Prepares the e-mail of the material order on which PedidoArticulo stands, to its supplier
// (found by the order's CODIGO_PROVEEDOR, never by where Proveedores stands). An order without
// a supplier, or whose supplier has no address, is refused before anything is printed. Otherwise
// the folder "Emails" is made when missing, the order is laid out with "Impreso Pedido
// MaterialE" (or its "2" layout; almacen::prepararImpreso), its PDF is written over
// "Pedido.pdf" and those same bytes are attached. The message goes from Empresas.E_MAIL to
// the supplier's addresses, To showing E_MAIL as stored, through Empresas.SMTP. Empresas must
// be open. Throws (os::EWriteError, report::TemplateError, report::ReportError) when the folder,
// the template or the PDF fails.
EnvioPedido prepararEnvioPedido(TDatos& datos);

} // namespace almacen

} // namespace velmora
