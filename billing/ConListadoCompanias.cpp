/*
 * Prints two listings, the companies of a range of codes and the tariff of one company. Both
 * windows follow the same path: the constructor claims the tables and builds lists tied to the
 * search fields of Busquedas, and the print command posts that record, reads the fields, lets
 * InformeCompanias select and prints only if something was found. The output device is read at
 * print time, so the last choice made in the window counts.
 */
#include "billing/ConListadoCompanias.h"

#include "billing/ListadosFacturacion.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "core/ReglasDatos.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

namespace velmora {

namespace {

void postearBusquedas()
{
    // Post is called only while the record is being edited, which is when a choice made in a list
    // can still be pending.
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
}

} // namespace

TListadoCompanias::TListadoCompanias(QWidget* parent)
    : TVentanaListado(QStringLiteral("ListadoCompanias"), QStringLiteral(" Listado de Compañías"), parent)
{
    for (db::Table* t : {Datos->Companias, Datos->Busquedas, Datos->Empresas})
        claimTable(*t);

    LMDGroupBox2 = grupo("LMDGroupBox2", QStringLiteral(" Compañías"),
                         QStringLiteral("Seleccione el rango de compañías de las cuales quiera obtener el "
                                        "listado."));
    // Fills both list pointers, which are null until this call and are needed for the focus below.
    rangoCompanias(LMDGroupBox2, &DeCompania, &ACompania);

    LMDGroupBox1 =
        grupo("LMDGroupBox1", QString(),
              QStringLiteral("Seleccione que tipo de listado quiere imprimir: detallado o simple"));
    auto* tipo = new QHBoxLayout(LMDGroupBox1);
    Detallado = new QCheckBox(QStringLiteral("Deta&llado"), LMDGroupBox1);
    Detallado->setObjectName(QStringLiteral("Detallado"));
    tipo->addWidget(Detallado);
    terminar();

    // Every company, from the lowest code to the highest.
    const auto [primera, ultima] = listadosfact::companiasExtremas(*Datos);
    // With companies 3, 8 and 15 the fields start at 3 and 15, so an untouched window lists all
    // three.
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA1, primera);
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA2, ultima);
    DeCompania->setFocus();
}

void TListadoCompanias::BotonImprimirClick()
{
    postearBusquedas();
    const QVariant de = Datos->BusquedasAUX_BUSCAR_COMPANIA1->Value();
    const QVariant a = Datos->BusquedasAUX_BUSCAR_COMPANIA2->Value();
    listadosfact::InformeCompanias informe(*Datos);
    // The null tests come first because toLongLong turns a null into 0, which would pass for a
    // code. An empty end gives the same message as a range that holds no company.
    if (de.isNull() || a.isNull() || !informe.seleccionarCompanias(de.toLongLong(), a.toLongLong())) {
        MensajeInformacion->PonerMensaje(116);
        MensajeInformacion->ShowModal();
        return;
    }
    // Declared after informe, so it is destroyed first and informe outlasts the report it
    // prepared.
    report::Report listado;
    informe.prepararCompanias(listado, Detallado->isChecked(), sinDatosEmpresa(*Datos));
    listado.setDeviceType(Opciones->outputDevice());
    listado.print(this);
}

TListadoTarifasCompanias::TListadoTarifasCompanias(QWidget* parent)
    : TVentanaListado(QStringLiteral("ListadoTarifasCompanias"),
                      QStringLiteral(" Listado de Tarifas por Compañías"), parent)
{
    const bool certificados = activo(ModoCertificados);
    if (certificados)
        setWindowTitle(QStringLiteral("Listado de Asignación de Tarifas"));
    for (db::Table* t : {Datos->Companias, Datos->TarifasCompanias, Datos->Busquedas})
        claimTable(*t);
    // A range still active on the shared table would limit the list to its companies: with codes 1
    // to 5 in range, company 9 could not be chosen.
    if (Datos->Companias->rangeActive())
        Datos->Companias->CancelRange();

    LMDGroupBox1 = grupo(
        "LMDGroupBox1", QString(),
        certificados ? QStringLiteral("Seleccione el tipo de tarifa por el cual quiere obtener el listado.")
                     : QStringLiteral("Seleccione la compañía por la cual quiere obtener el listado."));
    auto* fila = new QHBoxLayout(LMDGroupBox1);
    EtiquetaCompania =
        new QLabel(certificados ? QStringLiteral("Tarifa") : QStringLiteral(" Compañía"), LMDGroupBox1);
    EtiquetaCompania->setObjectName(QStringLiteral("EtiquetaCompania"));
    ListaCompanias =
        listaBusqueda(LMDGroupBox1, "ListaCompanias", QStringLiteral("BUSCAR_COMPANIA"),
                      Datos->CompaniasSource, QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    EtiquetaCompania->setBuddy(ListaCompanias);
    fila->addWidget(EtiquetaCompania);
    fila->addWidget(ListaCompanias, 1);
    terminar();
    // Nothing is put in BUSCAR_COMPANIA here, so the value it already holds stays selected.
    ListaCompanias->setFocus();
}

void TListadoTarifasCompanias::BotonImprimirClick()
{
    postearBusquedas();
    listadosfact::InformeCompanias informe(*Datos);
    // The field is passed as it is, with no null test here; a refusal ends in the message and
    // nothing is printed.
    if (!informe.seleccionarTarifas(Datos->BusquedasBUSCAR_COMPANIA->Value())) {
        MensajeInformacion->PonerMensaje(119);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report listado;
    informe.prepararTarifas(listado, activo(TresDecimales), activo(ModoCertificados));
    listado.setDeviceType(Opciones->outputDevice());
    listado.print(this);
}

} // namespace velmora
