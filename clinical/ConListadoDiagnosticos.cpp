/*
 * Prints a listing for the diagnoses and the period the user chooses. The constructor builds the
 * window, loads the catalogue into the list and starts with every line selected.
 * BotonImprimirClick checks the dates, reads the selection, has llenarListado prepare the rows,
 * reloads the list and prints only when there is something to print. The selection is taken in two
 * forms, an Eleccion for llenarListado and a set of numbers to select the same lines again, and
 * both must be taken before CargarDiagnosticos refills the list.
 */
#include "clinical/ConListadoDiagnosticos.h"

#include "clinical/ListaDiagnosticos.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/ErrorListado.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

namespace velmora {

namespace {

const char* const kAyudaLista =
    "Seleccione el diagnóstico por el cual quiere ver el listado: Puede seleccionar uno, varios o todos.";

} // namespace

TListadoDiagnosticos::TListadoDiagnosticos(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoDiagnosticos"), parent)
{
    setObjectName(QStringLiteral("TListadoDiagnosticos"));
    setWindowTitle(QStringLiteral(" Listado de Diagnósticos por Pacientes"));
    setModal(true);
    // The listings' handler: a date typed in a wrong form gives message 55.
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    for (db::Table* t : {Datos->Pacientes, Datos->Diagnosticos, Datos->DiagnosticosPacientes, Datos->Consulta,
                         Datos->Companias, Datos->AuxDiagnosticos, Datos->AuxDiagnosticos2, Datos->Empresas,
                         Datos->AuxEstadistica})
        claimTable(*t);
    Datos->Diagnosticos->setIndexName(QStringLiteral("INDICE_DESCRIPCION"));

    auto* raiz = new QHBoxLayout(this);
    auto* izquierda = new QVBoxLayout;
    raiz->addLayout(izquierda);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    Opciones->BExcell->setText(QStringLiteral("&Excel"));
    izquierda->addWidget(Opciones);

    const diagnosticos::Periodo periodo = diagnosticos::periodoInicial(QDate::currentDate());
    std::tie(GrupoFechas, Calendario1, Calendario2) = ui::addDateGroup(this, periodo.desde, periodo.hasta);
    izquierda->addWidget(GrupoFechas);
    Progreso = new QProgressBar(this);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    // With minimum and maximum both 0, Qt shows a busy indicator instead of a percentage; nothing
    // here reports how far the work has gone.
    Progreso->setRange(0, 0);
    Progreso->hide();
    izquierda->addWidget(Progreso);
    izquierda->addStretch();

    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setSelectionMode(QAbstractItemView::MultiSelection);
    Lista->setMinimumSize(320, 260);
    // Mouse presses on an item view arrive at its viewport, so the filter is installed there;
    // installed on the list itself, eventFilter would not see them.
    Lista->viewport()->installEventFilter(this);
    raiz->addWidget(Lista, 1);

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {GrupoFechas, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Calendario1, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Calendario2, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {Lista, kAyudaLista},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });

    CargarDiagnosticos();
    Lista->selectAll();
    Calendario1->setFocus();
}

// Runs from the constructor and again at each print that gets past the dates, so it has to cope
// with a list already filled. It leaves the selection to its callers, which set it afterwards.
void TListadoDiagnosticos::CargarDiagnosticos()
{
    diagnosticos::llenarLista(*Lista, diagnosticos::cargarDiagnosticos(*Datos));
}

diagnosticos::Eleccion TListadoDiagnosticos::eleccion() const
{
    return diagnosticos::eleccionDeLista(*Lista);
}

void TListadoDiagnosticos::BotonImprimirClick()
{
    // Both dates are checked before the bar is shown and the tables are filled, so a refused date
    // ends the click with nothing changed.
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    const diagnosticos::Periodo periodo{Calendario1->date(), Calendario2->date()};

    Progreso->show();
    // The guard hides the bar on each way out: after the message, after printing and when an
    // exception passes through.
    const auto ocultar = qScopeGuard([this] { Progreso->hide(); });
    const QSet<QString> elegidos = diagnosticos::numerosElegidos(*Lista);
    const diagnosticos::Eleccion lineas = eleccion();

    const bool hayDatos = diagnosticos::llenarListado(*Datos, periodo, lineas);
    // The catalogue is read again, so the list shows what it holds now; the lines chosen stay so.
    CargarDiagnosticos();
    // The lines are selected again by diagnosis number and not by position, because a diagnosis
    // added or removed in the meantime would shift the positions.
    diagnosticos::elegirNumeros(*Lista, elegidos);

    // Without rows the click ends here, before a report is prepared; the list has already been
    // refreshed and its selection restored.
    if (!hayDatos) {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& filas = *Datos->AuxDiagnosticos2;
    if (!filas.Active())
        filas.Open();
    // The state is taken once the table is open and is declared before the report. Locals are
    // destroyed in reverse order, so the report is gone before the cursor is put back.
    const db::CursorState estado(filas);
    report::Report informe;
    diagnosticos::prepararListado(informe, *Datos, sinDatosEmpresa(*Datos));
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

// The order of the conditions matters: intercept is asked only for a press on the list's viewport.
// Returning true swallows the press, so the selection stays as it was.
bool TListadoDiagnosticos::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse press on the list in the information mode explains the list instead of choosing.
    if (watched == Lista->viewport() && event->type() == QEvent::MouseButtonPress &&
        ui::InformationMode::intercept(Lista))
        return true;
    return ui::FormBase::eventFilter(watched, event);
}

void TListadoDiagnosticos::FormClose()
{
    // The catalogue is left on its description order, as the other windows expect it.
    ui::guard([] { Datos->Diagnosticos->setIndexName(QStringLiteral("INDICE_DESCRIPCION")); });
}

} // namespace velmora
