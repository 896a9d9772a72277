#include "billing/ReciboConsulta.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/report/Report.h"

namespace velmora {

namespace {

const QString kHandlerTitulo = QStringLiteral("ppTitleBand1BeforePrint");

bool tablaConFila(db::Table& tabla)
{
    return tabla.Active() && !tabla.IsEmpty();
}

// Places Provincias on the company's province; false (and Provincias untouched) when the
// company names none or a province the table does not hold.
bool situarProvinciaEmpresa(TDatos& datos)
{
    if (!tablaConFila(*datos.Empresas) || !datos.Provincias->Active())
        return false;
    bool esNumero = false;
    const qint64 provincia = datos.EmpresasPROVINCIA->AsString().trimmed().toLongLong(&esNumero);
    if (!esNumero)
        return false;
    return datos.Provincias->Locate(QStringLiteral("PROVINCIA"), {provincia});
}

// The patient of the current line as the receipt names it; empty when the patient is not found.
// A look-up, so Pacientes stays on the row the window has.
QString textoPaciente(TDatos& datos)
{
    if (!tablaConFila(*datos.CosteConsulta) || !datos.Pacientes->Active())
        return {};
    const QVariant fila = datos.Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"),
                                                  {datos.CosteConsultaCODIGO_PACIENTE->Value()},
                                                  QStringLiteral("NOMBRE;APELLIDOS;NIF"));
    if (fila.isNull())
        return {};
    const QVariantList valores = fila.toList();
    QString texto = valores.value(0).toString() + QLatin1Char(' ') + valores.value(1).toString();
    const QString nif = valores.value(2).toString();
    if (!nif.trimmed().isEmpty())
        texto += QStringLiteral(" ") + QStringLiteral("    C.I.F.: ") + nif;
    return texto;
}

} // namespace

QString textoNumeroRecibo(const QVariant& numero)
{
    const QString digitos = numero.isNull() ? QString() : QString::number(numero.toLongLong());
    return digitos.rightJustified(5, QLatin1Char('0'));
}

QString plantillaRecibo(VentanaCobro ventana, bool xxx, bool checkEmpresa)
{
    const bool agenda = ventana == VentanaCobro::Agenda;
    if (xxx)
        return agenda ? QStringLiteral("Impreso Fin ConsultaCX.rtm")
                      : QStringLiteral("Impreso Fin ConsultaX.rtm");
    if (checkEmpresa)
        return agenda ? QStringLiteral("Impreso Fin Consulta2C.rtm")
                      : QStringLiteral("Impreso Fin Consulta2.rtm");
    return agenda ? QStringLiteral("Impreso Fin ConsultaC.rtm") : QStringLiteral("Impreso Fin Consulta.rtm");
}

void prepararRecibo(report::Report& recibo, TDatos& datos, VentanaCobro ventana, bool xxx)
{
    const bool checkEmpresa = tablaConFila(*datos.Empresas) && datos.EmpresasCHECK_EMPRESA->AsBoolean();
    recibo.loadTemplate(plantillaRecibo(ventana, xxx, checkEmpresa));

    recibo.bindPipeline(QStringLiteral("CosteConsulta"), datos.CosteConsulta);
    recibo.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
    recibo.bindPipeline(QStringLiteral("Provincias"), datos.Provincias);
    recibo.bindPipeline(QStringLiteral("Doctores"), datos.Doctores);
    recibo.bindPipeline(QStringLiteral("Pacientes"), datos.Pacientes);

    // The layouts with a heading (all but "X") name this handler on their title; a template may leave out any
    // of the parts it fills.
    recibo.setHandler(kHandlerTitulo, [&recibo, &datos] {
        if (report::Component* provincia = recibo.findComponent(QStringLiteral("ppProvincia")))
            provincia->setVisible(situarProvinciaEmpresa(datos));
        if (report::Component* paciente = recibo.findComponent(QStringLiteral("ppPaciente")))
            paciente->setCaption(textoPaciente(datos));
        if (report::Component* numero = recibo.findComponent(QStringLiteral("ppNumeroFactura")))
            numero->setCaption(textoNumeroRecibo(datos.CosteConsultaNUMERO_FACTURA->Value()));
    });

    const QString formato = TresDecimales == QLatin1String("SI") ? QStringLiteral("###,###,##0.000")
                                                                 : QStringLiteral("###,###,##0.00");
    for (const char* nombre : {"ppDBPrecio", "ppTotalPrecio"})
        if (report::Component* importe = recibo.findComponent(QString::fromLatin1(nombre)))
            importe->setDisplayFormat(formato);

    recibo.setDocumentName(QStringLiteral("Factura Consulta"));
}

} // namespace velmora
