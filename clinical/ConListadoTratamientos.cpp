/*
 * Prints the diagnoses with their treatments, either the whole catalogue or one diagnosis. The two
 * check boxes work as a pair with one ticked at a time, and their click handlers keep that rule
 * and enable the lookup list to match. The diagnosis picked in the list is kept in Busquedas, from
 * where BotonImprimirClick reads it to range the catalogue. Printing saves both cursors first,
 * then changes filter, index and range, and prints with the controls of both tables disabled.
 */
#include "clinical/ConListadoTratamientos.h"

#include "clinical/ListadosDiagnosticos.h"
#include "core/Datos.h"
#include "core/ErrorListado.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The same field binds the list, receives the first diagnosis in BSeleccionClick and is read back
// when printing, so the three have to use one name.
const QString kBuscarDiagnostico = QStringLiteral("BUSCAR_DIAGNOSTICO");

} // namespace

TListadoTratamientos::TListadoTratamientos(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoTratamientos"), parent)
{
    setObjectName(QStringLiteral("TListadoTratamientos"));
    setWindowTitle(QStringLiteral(" Listado de Diagnósticos/Tratamientos"));
    setModal(true);
    // The listings' handler: a date typed in a wrong form gives message 55.
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    for (db::Table* t : {Datos->Diagnosticos, Datos->Tratamientos, Datos->Busquedas, Datos->Empresas})
        claimTable(*t);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    raiz->addWidget(Opciones);

    GrupoImprimir = new QGroupBox(QStringLiteral(" Imprimir"), this);
    GrupoImprimir->setObjectName(QStringLiteral("GrupoImprimir"));
    auto* imprimir = new QVBoxLayout(GrupoImprimir);
    auto* casillas = new QHBoxLayout;
    BTodos = new QCheckBox(QStringLiteral("&Todos"), GrupoImprimir);
    BTodos->setObjectName(QStringLiteral("BTodos"));
    BSeleccion = new QCheckBox(QStringLiteral("&Selección"), GrupoImprimir);
    BSeleccion->setObjectName(QStringLiteral("BSeleccion"));
    casillas->addWidget(BTodos);
    casillas->addWidget(BSeleccion);
    casillas->addStretch();
    imprimir->addLayout(casillas);
    auto* rotulo = new QLabel(QStringLiteral(" Diagnósticos"), GrupoImprimir);
    imprimir->addWidget(rotulo);
    ListaDiagnosticos = new ui::DBLookupComboBox(GrupoImprimir);
    ListaDiagnosticos->setObjectName(QStringLiteral("ListaDiagnosticos"));
    ListaDiagnosticos->setListSource(Datos->DiagnosticosSource);
    ListaDiagnosticos->setLookupField(QStringLiteral("NUMERO_DIAGNOSTICO"));
    ListaDiagnosticos->setLookupDisplay(QStringLiteral("DIAGNOSTICO"));
    // The list takes its lines from the catalogue but stores the number chosen in Busquedas, so
    // picking a diagnosis for the listing changes no diagnosis.
    ListaDiagnosticos->setDataField(kBuscarDiagnostico);
    ListaDiagnosticos->setDataSource(Datos->BusquedasSource);
    ListaDiagnosticos->setMinimumWidth(320);
    rotulo->setBuddy(ListaDiagnosticos);
    imprimir->addWidget(ListaDiagnosticos);
    imprimir->addStretch();
    raiz->addWidget(GrupoImprimir, 1);

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {GrupoImprimir,
         "Puede elegir la opción imprimir todos los diagnóstico o la de acotar por un solo tipo."},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    BTodos->setChecked(true);
    ListaDiagnosticos->setEnabled(false);
    // The clicked signal is not emitted by setChecked, unlike toggled, so each handler can set
    // both boxes without starting the other one.
    connect(BTodos, &QCheckBox::clicked, this, ui::guarded([this] { BTodosClick(); }));
    connect(BSeleccion, &QCheckBox::clicked, this, ui::guarded([this] { BSeleccionClick(); }));
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
}

void TListadoTratamientos::BTodosClick()
{
    BTodos->setChecked(true);
    BSeleccion->setChecked(false);
    ListaDiagnosticos->setEnabled(false);
}

void TListadoTratamientos::BSeleccionClick()
{
    BSeleccion->setChecked(true);
    BTodos->setChecked(false);
    ListaDiagnosticos->setEnabled(true);
    // With nothing stored yet, the first diagnosis is stored as the choice, so that printing has a
    // number to range on. An empty catalogue gives no first diagnosis and the stored value stays
    // empty.
    if (busquedaGuardada(*Datos, kBuscarDiagnostico).toString().isEmpty()) {
        const QString primero = diagnosticos::primerDiagnostico(*Datos);
        if (!primero.isEmpty())
            guardarBusqueda(*Datos, kBuscarDiagnostico, primero);
    }
    ListaDiagnosticos->invalidateList();
    ListaDiagnosticos->setFocus();
}

void TListadoTratamientos::BotonImprimirClick()
{
    db::Table& catalogo = *Datos->Diagnosticos;
    if (!catalogo.Active())
        catalogo.Open();
    // Both cursors of the catalogue are back as they were once the listing is printed.
    const db::CursorState estadoDiagnosticos(catalogo, db::CursorState::KeepRow);
    const db::CursorState estadoTratamientos(*Datos->Tratamientos, db::CursorState::KeepRow);
    // A filter left on by another window would keep diagnoses out of the listing.
    if (catalogo.Filtered())
        catalogo.setFiltered(false);
    if (BSeleccion->isChecked()) {
        // A range applies to the index in force. The stored choice is a NUMERO_DIAGNOSTICO, so the
        // catalogue leaves a named index for its default order before the range is set.
        if (!catalogo.IndexName().isEmpty())
            catalogo.setIndexName(QString());
        const QVariant elegido = busquedaGuardada(*Datos, kBuscarDiagnostico);
        // The same value at both ends leaves one diagnosis: with 12 stored, the range runs from 12
        // to 12.
        catalogo.SetRange({elegido}, {elegido});
    } else {
        // For the whole catalogue a range set earlier has to go, and the description index gives
        // the printed order.
        catalogo.CancelRange();
        catalogo.setIndexName(QStringLiteral("INDICE_DESCRIPCION"));
    }
    report::Report informe;
    diagnosticos::prepararTratamientos(informe, *Datos, sinDatosEmpresa(*Datos));
    informe.setDeviceType(Opciones->outputDevice());
    // The report walks the catalogue; windows that show it follow only once, afterwards.
    db::Table& tratamientos = *Datos->Tratamientos;
    catalogo.DisableControls();
    tratamientos.DisableControls();
    // Being declared last, this guard runs first on the way out: the controls are enabled again,
    // then the report is destroyed, and the two cursor states come last.
    const auto avisar = qScopeGuard([&] {
        // An exception that left the guard's destructor would end the program, so both calls run
        // inside ui::guard.
        ui::guard([&] {
            tratamientos.EnableControls();
            catalogo.EnableControls();
        });
    });
    informe.print(this);
}

// Esc is taken only while the list is dropped down. The first Esc hides it and returns true; a
// second one finds it hidden, gets false and is left to the window's usual handling.
bool TListadoTratamientos::FormKeyDown(QKeyEvent* event)
{
    // Esc closes a dropped-down list, not the window.
    if (event->key() == Qt::Key_Escape && ListaDiagnosticos->view()->isVisible()) {
        ListaDiagnosticos->hidePopup();
        return true;
    }
    return false;
}

} // namespace velmora
