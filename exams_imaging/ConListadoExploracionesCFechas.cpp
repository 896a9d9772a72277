/*
 * Lets the person choose a range of dates and a range of types, counts what falls inside both and
 * prints the totals. The two ends of the type range live in the `Busquedas` record, to which the
 * lists are bound, while the dates stay in their edit boxes. Printing settles the typed values
 * first, then counts, and only then prints from `AuxPruebas`. The edition flag is read both on
 * opening and on printing, and it selects texts, message and template.
 */
#include "exams_imaging/ConListadoExploracionesCFechas.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/ErrorListado.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "core/ReglasDatos.h"
#include "exams_imaging/ListadoExploraciones.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TListadoExploracionesCFechas::TListadoExploracionesCFechas(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoExploracionesCFechas"), parent)
{
    const bool dental = activo(ModoDental);
    setObjectName(QStringLiteral("TListadoExploracionesCFechas"));
    setWindowTitle(dental ? QStringLiteral(" Listado de Trabajos por Fechas")
                          : QStringLiteral(" Listado de Exploraciones Complementarias por Fechas"));
    setModal(true);
    // An exception that reaches this window goes to errorAplicacionListado instead of the general
    // handler. Install it before the controls exist, so that it covers them from the start.
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    for (db::Table* t : {Datos->ExploracionesC, Datos->PruebasPacientes, Datos->AuxPruebas, Datos->Busquedas,
                         Datos->Empresas})
        claimTable(*t);
    // Only the dental edition claims `Trabajos`; the other one leaves that table out of its list.
    if (dental)
        claimTable(*Datos->Trabajos);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    raiz->addWidget(Opciones);
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha, 1);

    // One call makes the group and both date boxes. The tuple is unpacked by position: the group,
    // then the start date, then the end date.
    std::tie(GrupoFechas, Calendario1, Calendario2) = ui::addDateGroup(this);
    derecha->addWidget(GrupoFechas);

    GrupoPruebas = new QGroupBox(
        dental ? QStringLiteral(" Trabajos ") : QStringLiteral(" Exploraciones Complementarias"), this);
    GrupoPruebas->setObjectName(QStringLiteral("GrupoPruebas"));
    auto* pruebas = new QGridLayout(GrupoPruebas);
    // Makes one labelled list per end of the range. It offers catalogue names but stores the
    // chosen code in the field `campo` of `Busquedas`, so the choice is kept in the record and not
    // in the widget. That is why printing reads the fields and never asks the lists.
    const auto prueba = [&](const char* nombre, const char* campo, const char* texto, int fila) {
        auto* lista = new ui::DBLookupComboBox(GrupoPruebas);
        lista->setObjectName(QString::fromLatin1(nombre));
        lista->setListSource(Datos->ExploracionesCSource);
        lista->setLookupField(QStringLiteral("CODIGO_EXPLORACIONC"));
        lista->setLookupDisplay(QStringLiteral("NOMBRE_EXPLORACIONC"));
        lista->setDataField(QString::fromLatin1(campo));
        lista->setDataSource(Datos->BusquedasSource);
        lista->setMinimumWidth(260);
        auto* etiqueta = new QLabel(QString::fromLatin1(texto), GrupoPruebas);
        etiqueta->setBuddy(lista);
        pruebas->addWidget(etiqueta, fila, 0);
        pruebas->addWidget(lista, fila, 1);
        return lista;
    };
    // The whole catalogue at start: its first and its last code.
    const auto [primero, ultimo] = listado_exploraciones::codigosExtremos(*Datos);
    // Writing the two fields is what preselects the lists: with codes running from 1 to 40, for
    // instance, "De" starts on type 1 and "A" on type 40.
    ponerBusqueda(*Datos->BusquedasBUSCAR_EXPLORACIONC, primero);
    ponerBusqueda(*Datos->BusquedasBUSCAR_EXPLORACIONC2, ultimo);
    DePrueba = prueba("DePrueba", "BUSCAR_EXPLORACIONC", "De", 0);
    APrueba = prueba("APrueba", "BUSCAR_EXPLORACIONC2", "A", 1);
    derecha->addWidget(GrupoPruebas);
    derecha->addStretch();

    const struct
    {
        QWidget* control;
        QString texto;
    } descripciones[] = {
        {GrupoFechas, QStringLiteral("Seleccione el rango de fechas por las que quiera obtener el listado.")},
        {GrupoPruebas, dental
                           ? QStringLiteral("Seleccione el rango de trabajos de los cuales quiera obtener el "
                                            "listado.")
                           : QStringLiteral("Seleccione el rango de exploraciones complementarias de las "
                                            "cuales quiera obtener el listado.")},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, d.texto);

    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
    Calendario1->setFocus();
}

// Each step depends on the one before: check the dates, post the pending choice, count, then
// print. When the count finds nothing, the method ends before a report is created and the window
// stays open for another range.
void TListadoExploracionesCFechas::BotonImprimirClick()
{
    // Typed dates become dates before anything is read; a wrong one is reported and stops here.
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    const bool dental = activo(ModoDental);
    db::Table& busquedas = *Datos->Busquedas;
    // A list may have left its choice in a record still being edited. Posting it ends the edit
    // before the codes are read for the count.
    if (busquedas.State() != db::DataSetState::Browse)
        busquedas.Post();
    // The dates come from the boxes and the codes from the record. If `Busquedas` has no row, both
    // codes are passed as null variants instead of reading fields with no record behind them.
    listado_exploraciones::RangoFechas rango{
        .desde = Calendario1->date(),
        .hasta = Calendario2->date(),
        .dePrueba = busquedas.IsEmpty() ? QVariant() : Datos->BusquedasBUSCAR_EXPLORACIONC->Value(),
        .aPrueba = busquedas.IsEmpty() ? QVariant() : Datos->BusquedasBUSCAR_EXPLORACIONC2->Value(),
        .trabajos = dental};
    const listado_exploraciones::Recuento recuento = listado_exploraciones::contar(*Datos, rango);
    if (!recuento.hayFilas) {
        MensajeInformacion->PonerMensaje(dental ? 132 : 120);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& aux = *Datos->AuxPruebas;
    // The table is shared, so it may still carry an index name set elsewhere. Clearing it stops
    // that index from deciding the order of the printed lines.
    if (!aux.IndexName().isEmpty())
        aux.setIndexName(QString());
    // Back to the first row, so the listing does not depend on where the cursor was left.
    aux.First();
    report::Report informe;
    informe.loadTemplate(listado_exploraciones::plantillaFechas(dental, sinDatosEmpresa(*Datos)));
    informe.bindPipeline(QStringLiteral("AuxPruebas"), &aux);
    informe.bindPipeline(QStringLiteral("Empresas"), Datos->Empresas);
    // The summary shows the dates used for the count, taken from `rango` and not from the boxes
    // again. Both captures are by reference, which holds because print() returns before either
    // local goes out of scope. In the format "MM" is the month, while "mm" would give minutes: 5
    // March 2024 prints as 05/03/2024.
    informe.setHandler(QStringLiteral("ppSummaryBand1BeforePrint"), [&informe, &rango] {
        informe.component(QStringLiteral("ppFechaDe"))
            ->setCaption(rango.desde.toString(QStringLiteral("dd/MM/yyyy")));
        informe.component(QStringLiteral("ppFechaA"))
            ->setCaption(rango.hasta.toString(QStringLiteral("dd/MM/yyyy")));
    });
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

bool TListadoExploracionesCFechas::FormKeyDown(QKeyEvent* event)
{
    // Esc closes a dropped-down list, not the window.
    if (event->key() == Qt::Key_Escape)
        for (ui::DBLookupComboBox* lista : {DePrueba, APrueba})
            if (lista->view()->isVisible()) {
                // At most one list is handled per key press, since the method returns at once.
                lista->hidePopup();
                return true;
            }
    // Other keys, and Esc with both lists closed, are reported as not handled here.
    return false;
}

} // namespace velmora
