/*
 * Runs the dialog that counts diagnoses over a date range and shows the result as a chart or a
 * listing. The constructor claims the tables, builds the controls, loads the catalogue into the
 * list and starts in the age mode. GlobalClick and EdadesClick keep one mode on and set how many
 * lines the list lets the user select. BotonImprimirClick reads that mode and the selection, has
 * the diagnosticos functions count, and passes to mostrar when there are rows. The lines in
 * m_lineas back the list and also feed the global count, so both are always loaded together.
 */
#include "clinical/ConEstadisticaTratamientos.h"

#include "clinical/ConGraficoVentas.h"
#include "clinical/ListaDiagnosticos.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/ErrorListado.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

namespace velmora {

TEstadisticaTratamientos::TEstadisticaTratamientos(QWidget* parent)
    : ui::FormBase(QStringLiteral("EstadisticaTratamientos"), parent)
{
    setObjectName(QStringLiteral("TEstadisticaTratamientos"));
    setWindowTitle(QStringLiteral(" Estadística de Diagnósticos por Pacientes"));
    setModal(true);
    // The listings' handler: a date typed in a wrong form gives message 55.
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    ui::InformationMode::setOn(false);
    for (db::Table* t : {Datos->Pacientes, Datos->Consulta, Datos->Diagnosticos, Datos->DiagnosticosPacientes,
                         Datos->AuxEstadistica, Datos->AuxEstadistica2, Datos->Empresas})
        claimTable(*t);
    // Set before CargarDiagnosticos runs at the end of the constructor, so the catalogue is
    // already on this index when the list is loaded.
    Datos->Diagnosticos->setIndexName(QStringLiteral("INDICE_DESCRIPCION"));

    auto* raiz = new QHBoxLayout(this);
    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setMinimumSize(320, 300);
    // The filter goes on the viewport because Qt delivers the mouse presses of an item view there,
    // not to the list widget itself.
    Lista->viewport()->installEventFilter(this);
    raiz->addWidget(Lista, 1);
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha);

    const diagnosticos::Periodo periodo = diagnosticos::periodoInicial(QDate::currentDate());
    std::tie(GrupoFechas, Calendario1, Calendario2) = ui::addDateGroup(this, periodo.desde, periodo.hasta);
    derecha->addWidget(GrupoFechas);

    GrupoEstadistica = new QGroupBox(QStringLiteral(" Estadística por..."), this);
    GrupoEstadistica->setObjectName(QStringLiteral("GrupoEstadistica"));
    auto* estadistica = new QHBoxLayout(GrupoEstadistica);
    Edades = new QCheckBox(QStringLiteral("Edades"), GrupoEstadistica);
    Edades->setObjectName(QStringLiteral("Edades"));
    Global = new QCheckBox(QStringLiteral("Global"), GrupoEstadistica);
    Global->setObjectName(QStringLiteral("Global"));
    estadistica->addWidget(Edades);
    estadistica->addWidget(Global);
    derecha->addWidget(GrupoEstadistica);

    GrupoImpresion = new QGroupBox(QStringLiteral(" Forma de Impresión"), this);
    GrupoImpresion->setObjectName(QStringLiteral("GrupoImpresion"));
    auto* impresion = new QHBoxLayout(GrupoImpresion);
    BListado = new QRadioButton(QStringLiteral("&Listado"), GrupoImpresion);
    BListado->setObjectName(QStringLiteral("BListado"));
    BGrafico = new QRadioButton(QStringLiteral("&Gráfico"), GrupoImpresion);
    BGrafico->setObjectName(QStringLiteral("BGrafico"));
    impresion->addWidget(BListado);
    impresion->addWidget(BGrafico);
    derecha->addWidget(GrupoImpresion);

    Progreso = new QProgressBar(this);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    // A range of 0 to 0 makes Qt draw a busy indicator without a percentage, so nothing has to
    // report steps while the count runs.
    Progreso->setRange(0, 0);
    Progreso->hide();
    derecha->addWidget(Progreso);
    derecha->addStretch();

    std::tie(BotonImprimir, BotonSalir, BotonAyuda) =
        ui::addCommandRow(this, derecha, [this] { BotonImprimirClick(); });

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {GrupoImpresion, "Seleccione la forma de impresión: tipo listado o tipo gráfico."},
        {GrupoEstadistica, "Seleccione el tipo de estadística que quiere ver."},
        {GrupoFechas, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Calendario1, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Calendario2, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Lista,
         "Seleccione el diagnóstico por el cual quiere ver la estadística: Si previamente eligió acotar "
         "por edades seleccione uno de ellos. Si por el contario su elección fue global seleccione "
         "cuantos diagnósticos quiera."},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    // The handlers hang on clicked, which setChecked does not emit, so the setChecked calls inside
    // them cannot set each other off.
    connect(Global, &QCheckBox::clicked, this, ui::guarded([this] { GlobalClick(); }));
    connect(Edades, &QCheckBox::clicked, this, ui::guarded([this] { EdadesClick(); }));

    BListado->setChecked(true);
    CargarDiagnosticos();
    // Comes after the load because it selects the first line, which must exist by then. It also
    // makes the age statistic the initial mode.
    EdadesClick();
    Calendario1->setFocus();
}

void TEstadisticaTratamientos::CargarDiagnosticos()
{
    m_lineas = diagnosticos::cargarDiagnosticos(*Datos);
    diagnosticos::llenarLista(*Lista, m_lineas);
}

void TEstadisticaTratamientos::GlobalClick()
{
    // A click on the box that is already on would turn it off; setting both boxes here keeps
    // exactly one of them checked.
    Global->setChecked(true);
    Edades->setChecked(false);
    // The mode is widened first: under SingleSelection, selectAll would not select all the lines.
    Lista->setSelectionMode(QAbstractItemView::MultiSelection);
    Lista->selectAll();
}

void TEstadisticaTratamientos::EdadesClick()
{
    Edades->setChecked(true);
    Global->setChecked(false);
    // The lines that the global mode selected are dropped before the mode narrows, so none stays
    // selected beside the first one chosen below. An empty list is left with no selection.
    Lista->clearSelection();
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    if (Lista->count() > 0) {
        Lista->setCurrentRow(0);
        Lista->item(0)->setSelected(true);
    }
}

diagnosticos::Eleccion TEstadisticaTratamientos::eleccion() const
{
    return diagnosticos::eleccionDeLista(*Lista);
}

void TEstadisticaTratamientos::BotonImprimirClick()
{
    // Both dates are checked before the bar appears and before anything is counted, so a wrong
    // date ends the run with the list and its selection untouched.
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    const diagnosticos::Periodo periodo{Calendario1->date(), Calendario2->date()};
    const bool porEdades = !Global->isChecked();

    Progreso->show();
    const auto ocultar = qScopeGuard([this] { Progreso->hide(); });
    // The choice is kept as diagnosis numbers, not as rows or items, because the reload below
    // fills the list anew.
    const QSet<QString> elegidos = diagnosticos::numerosElegidos(*Lista);
    // The selection is back on the list read anew however the run ends.
    const auto reponer = qScopeGuard([this, elegidos] {
        // This runs in a destructor, where an escaping exception would end the program, hence the
        // inner guard. Being declared after the bar's guard, it runs first, so the bar is hidden
        // only once the list is back. Both run after mostrar returns, that is, once a chart window
        // has been closed.
        ui::guard([&] {
            CargarDiagnosticos();
            diagnosticos::elegirNumeros(*Lista, elegidos);
        });
    });

    int filas = 0;
    if (porEdades) {
        // In the age mode the list allows a single line, so the first selected item is the whole
        // choice. Its number comes from Qt::UserRole and its text goes along as the name of the
        // diagnosis.
        const QList<QListWidgetItem*> elegida = Lista->selectedItems();
        if (!elegida.isEmpty())
            filas = diagnosticos::estadisticaEdades(
                *Datos, periodo, {elegida.first()->data(Qt::UserRole).toString(), elegida.first()->text()},
                QDate::currentDate());
        else
            filas = diagnosticos::estadisticaGlobal(*Datos, periodo, QStringList(), m_lineas);
    } else {
        filas = diagnosticos::estadisticaGlobal(*Datos, periodo, eleccion(), m_lineas);
    }
    // With no rows counted, message 54 takes the place of an empty chart or listing; the return
    // still passes through both guards.
    if (filas == 0) {
        MensajeInformacion->PonerMensaje(54);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrar(porEdades);
}

void TEstadisticaTratamientos::mostrar(bool porEdades)
{
    // The chart windows read AuxEstadistica2 in their constructors, so the count must be finished
    // by now. They live on the stack and exec holds this method until they close. Age counts go to
    // the pie, global counts to the bars.
    if (BGrafico->isChecked()) {
        if (porEdades) {
            TGraficoVentas2 grafico(this);
            ui::DialogRunner::exec(grafico);
        } else {
            TGraficoVentas grafico(this);
            ui::DialogRunner::exec(grafico);
        }
        return;
    }
    report::Report informe;
    diagnosticos::prepararEstadistica(informe, *Datos, sinDatosEmpresa(*Datos), porEdades);
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

// Returning true stops the press before the list sees it, so asking for an explanation leaves the
// selection as it was. Other events go on to the base class.
bool TEstadisticaTratamientos::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse press on the list in the information mode explains the list instead of choosing.
    if (watched == Lista->viewport() && event->type() == QEvent::MouseButtonPress &&
        ui::InformationMode::intercept(Lista))
        return true;
    return ui::FormBase::eventFilter(watched, event);
}

void TEstadisticaTratamientos::FormClose()
{
    ui::guard([] { Datos->Diagnosticos->setIndexName(QStringLiteral("INDICE_DESCRIPCION")); });
}

} // namespace velmora
