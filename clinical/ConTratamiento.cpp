#include "clinical/ConTratamiento.h"

#include "clinical/CatalogoTratamientos.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

quint8 ConservarTratamientoBuscado = 0;
quint8 NombreTratamientoAceptado = 0;

namespace {

const QString kFormulario = QStringLiteral("Tratamiento");
const QString kBuscarTratamiento = QStringLiteral("BUSCAR_TRATAMIENTO");

// The action list's entries.
enum Accion { kNuevoTratamiento = 0, kBorrarTratamiento = 1, kVerTratamiento = 2, kImprimirTratamiento = 3 };

} // namespace

TTratamiento::TTratamiento(QWidget* parent)
    : TVentanaCatalogo(kFormulario, &TDatos::Diagnosticos, QStringLiteral("Diagnósticos"),
                       QStringLiteral(" Diagnóstico: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TTratamiento"));
    setWindowTitle(QStringLiteral(" Diagnósticos / Tratamientos"));
    // A child window of the main window, beside the others.
    setModal(false);
    ConservarTratamientoBuscado = 0;
    claimTable(*Datos->Diagnosticos);
    claimTable(*Datos->Tratamientos);
    claimTable(*Datos->Busquedas);
    claimTable(*Datos->Empresas);
    claimTable(*Datos->Contadores);

    construir();
    seguirRegistro(Datos->DiagnosticosSource, CampoDiagnostico);
    connect(DBEdit1, &ui::DBEdit::changed, this, ui::guarded([this] { DBEdit1Change(); }));

    if (Datos->Diagnosticos->IsEmpty()) {
        ListaBotones->setEnabled(false);
        ActivarBotones(false);
    }
    DBEdit1Change();
}

TTratamiento::~TTratamiento() = default;

void TTratamiento::construir()
{
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("CajaDiagnosticos"));
    raiz->addWidget(GroupBox1, 1);
    QGridLayout* rejilla = crearCampos(
        GroupBox1, Datos->DiagnosticosSource, Disposicion::RotuloEncima,
        {{.control = &CampoDiagnostico,
          .nombre = "CampoDiagnostico",
          .rotulo = {"Nombre Diagnóstico"},
          .dato = "DIAGNOSTICO",
          .celda = {0, 0, 2},
          .descripcion = "Nombre del diagnóstico. Máximo 100 caracteres.",
          .vecinos = {.derecha = "DCie", .abajo = "ListaBotones"}},
         {.control = &DCie,
          .nombre = "DCie",
          .rotulo = {"C.I.E.", "LCie", &LCie},
          .dato = "CIE",
          .celda = {0, 2},
          .descripcion = "Código C.I.E. del diagnóstico. Máximo 10 caracteres.",
          .vecinos = {.izquierda = "CampoDiagnostico", .abajo = "DBLookupListBox1"}},
         {.control = {&ListaBotones, [](QWidget* padre) { return new QListWidget(padre); }},
          .nombre = "ListaBotones",
          .rotulo = {"Acciones"},
          .celda = {1, 0},
          .descripcion =
              "Lista de Opciones: Crear un nuevo tratamiento, borrar el tratamiento seleccionado, ver o "
              "modificar el texto del tratamiento o imprimir el tratamiento.",
          .vecinos = {.derecha = "DBLookupListBox1", .arriba = "CampoDiagnostico", .abajo = "Texto"}},
         {.control = {&DBLookupListBox1, [](QWidget* padre) { return new QListWidget(padre); }},
          .nombre = "DBLookupListBox1",
          .rotulo = {"Tratamientos"},
          .celda = {1, 1, 2},
          .descripcion = "Lista con los nombres de todos los tratamientos referentes al diagnóstico.",
          .vecinos = {.izquierda = "ListaBotones", .arriba = "CampoDiagnostico", .abajo = "Texto"}},
         {.control = {&Texto,
                      [](QWidget* padre) {
                          return new ui::DBRichEdit(Datos->TratamientosSource,
                                                    QStringLiteral("MEMO_TRATAMIENTO"), padre);
                      }},
          .nombre = "Texto",
          .rotulo = {"Descripción: "},
          .celda = {2, 0, 3},
          .descripcion = "Descripción del tratamiento seleccionado en la lista.",
          .vecinos = {.arriba = "DBLookupListBox1"}}});
    rejilla->setColumnStretch(0, 2);
    rejilla->setColumnStretch(1, 3);
    rejilla->setColumnStretch(2, 2);
    rejilla->setRowStretch(3, 1);
    rejilla->setRowStretch(5, 2);
    ListaBotones->setMinimumHeight(4 * 26 + 2 * ListaBotones->frameWidth());
    Texto->setReadOnly(true);
    connect(ListaBotones, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        ui::guard([&] { ListaBotonesClick(ListaBotones->row(item)); });
    });
    connect(DBLookupListBox1, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (m_llenando || fila < 0)
            return;
        const QString numero = DBLookupListBox1->item(fila)->data(Qt::UserRole).toString();
        ui::guard([&] { seleccionarTratamiento(numero); });
    });

    DBEdit1 = new ui::DBEdit(Datos->DiagnosticosSource, QStringLiteral("NUMERO_DIAGNOSTICO"), GroupBox1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit1->hide();

    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          "Botón utilizado para crear un nuevo diagnóstico. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para buscar un diagnóstico en la base de datos. La tecla de función asignada es "
          "F2",
          [this] { BotonBuscarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar el diagnóstico que hay en pantalla. La tecla de función asignada es "
          "F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Inicio,
                    "Botón utilizado para moverse al primer diagnóstico que haya en la base de datos. "
                    "La tecla de función asignada es F5"),
         navegacion(
             Paso::Anterior,
             "Botón utilizado para moverse al diagnóstico anterior. La tecla de función asignada es F6"),
         navegacion(
             Paso::Siguiente,
             "Botón utilizado para moverse al siguiente diagnóstico. La tecla de función asignada es F7"),
         navegacion(Paso::Final,
                    "Botón utilizado para moverse al último diagnóstico de la base de datos. La tecla "
                    "de función asignada es F8"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

// ---- the diagnosis ----------------------------------------------------------------------------

QString TTratamiento::diagnosticoMostrado() const
{
    db::Table& diagnosticos = *Datos->Diagnosticos;
    return diagnosticos.IsEmpty() ? QString() : Datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString();
}

void TTratamiento::activarEdicion(bool activar)
{
    TVentanaCatalogo::activarEdicion(activar);
    BotonBuscar->setEnabled(activar);
}

void TTratamiento::ActivarBotones(bool activar)
{
    activarEdicion(activar);
}

void TTratamiento::DBEdit1Change()
{
    if (!Datos->Tratamientos->Active() || !Datos->Diagnosticos->Active())
        return;
    if (activo(EdicionCutora)) {
        // The dermatology edition shows the code only for the diagnoses that have one.
        const bool conCodigo =
            !Datos->Diagnosticos->IsEmpty() && !Datos->DiagnosticosCIE->AsString().isEmpty();
        LCie->setVisible(conCodigo);
        DCie->setVisible(conCodigo);
    }
    actualizarCabecera();
    limitarTratamientos();
    if (hayTratamientos()) {
        if (!ConservarTratamientoBuscado) {
            Datos->Tratamientos->First();
            guardarBusqueda(*Datos, kBuscarTratamiento, Datos->TratamientosTRATAMIENTO->AsString());
        }
        ConservarTratamientoBuscado = 0;
        ActivarTratamientos(true);
    } else {
        ActivarTratamientos(false);
    }
}

void TTratamiento::BotonNuevoClick()
{
    if (!Datos->Diagnosticos->IsEmpty())
        guardarPendiente();
    else
        ListaBotones->setEnabled(true);
    if (activo(EdicionCutora)) {
        LCie->hide();
        DCie->hide();
    }
    nuevoDiagnostico(*Datos);
    ActivarBotones(true);
    DBEdit1Change();
    CampoDiagnostico->setFocus();
}

void TTratamiento::BotonBorrarClick()
{
    if (!borrarRegistro([] { MensajePregunta->PonerMensaje(9); }, [] {},
                        [](const std::function<bool()>&) { borrarDiagnostico(*Datos); }))
        return;
    if (Datos->Diagnosticos->IsEmpty()) {
        ActivarTratamientos(false);
        ListaBotones->setEnabled(false);
    }
    DBEdit1Change();
}

void TTratamiento::BotonBuscarClick()
{
    guardarPendiente();
    ejecutarVentana(QStringLiteral("TBusquedaDiagnosticosTratamientos"), this);
    // The search moved the catalogue to the diagnosis chosen; a treatment of the diagnosis
    // already shown is selected here.
    if (ConservarTratamientoBuscado)
        DBEdit1Change();
    actualizarCabecera();
}

// ---- the treatments ---------------------------------------------------------------------------

void TTratamiento::limitarTratamientos()
{
    db::Table& tratamientos = *Datos->Tratamientos;
    const QString numero = diagnosticoMostrado();
    tratamientos.setIndexName(QString());
    tratamientos.SetRange({numero}, {numero});
}

bool TTratamiento::hayTratamientos() const
{
    return !Datos->Diagnosticos->IsEmpty() && !Datos->Tratamientos->IsEmpty();
}

void TTratamiento::ActivarTratamientos(bool activar)
{
    CargarAcciones(activar ? 1 : 2);
    DBLookupListBox1->setEnabled(activar);
    Texto->setEnabled(activar);
    llenarTratamientos();
}

void TTratamiento::CargarAcciones(int tipo)
{
    ListaBotones->clear();
    ListaBotones->addItem(QStringLiteral("Nuevo Tratamiento"));
    if (tipo == 1)
        ListaBotones->addItems({QStringLiteral("Borrar Tratamiento"),
                                QStringLiteral("Ver/Modif. Tratamiento"), QStringLiteral("Imprimir")});
    ListaBotones->setCurrentRow(0);
}

void TTratamiento::llenarTratamientos()
{
    m_llenando = true;
    const auto fin = qScopeGuard([this] { m_llenando = false; });
    DBLookupListBox1->clear();
    db::Table& tratamientos = *Datos->Tratamientos;
    if (!hayTratamientos())
        return;
    {
        db::CursorState estado(tratamientos, db::CursorState::KeepRow);
        for (tratamientos.First(); !tratamientos.Eof(); tratamientos.Next()) {
            auto* fila =
                new QListWidgetItem(Datos->TratamientosNOMBRE_TRATAMIENTO->AsString(), DBLookupListBox1);
            fila->setData(Qt::UserRole, Datos->TratamientosTRATAMIENTO->AsString());
        }
    }
    // The treatment Busquedas names stays selected; another one the first.
    const QString elegido = busquedaGuardada(*Datos, kBuscarTratamiento).toString();
    int fila = 0;
    for (int i = 0; i < DBLookupListBox1->count(); ++i)
        if (DBLookupListBox1->item(i)->data(Qt::UserRole).toString() == elegido)
            fila = i;
    DBLookupListBox1->setCurrentRow(fila);
    seleccionarTratamiento(DBLookupListBox1->item(fila)->data(Qt::UserRole).toString());
}

void TTratamiento::seleccionarTratamiento(const QString& numero)
{
    if (busquedaGuardada(*Datos, kBuscarTratamiento).toString() != numero)
        guardarBusqueda(*Datos, kBuscarTratamiento, numero);
    db::Table& tratamientos = *Datos->Tratamientos;
    if (tratamientos.State() == db::DataSetState::Browse &&
        Datos->TratamientosTRATAMIENTO->AsString() != numero)
        tratamientos.Locate(QStringLiteral("TRATAMIENTO"), {numero});
}

void TTratamiento::ListaBotonesClick(int entrada)
{
    if (ui::InformationMode::intercept(ListaBotones))
        return;
    const bool conTratamientos = ListaBotones->count() > 1;
    switch (entrada) {
    case kNuevoTratamiento:
        NuevoTratamiento();
        break;
    case kBorrarTratamiento:
        if (conTratamientos)
            BorrarTratamiento();
        break;
    case kVerTratamiento:
        if (conTratamientos)
            VerTratamiento();
        break;
    case kImprimirTratamiento:
        if (conTratamientos)
            ImprimirTratamiento();
        break;
    default:
        break;
    }
}

void TTratamiento::NuevoTratamiento()
{
    guardarPendiente();
    if (Datos->Diagnosticos->IsEmpty())
        return;
    AltaTratamiento alta(*Datos, diagnosticoMostrado());
    NombreTratamientoAceptado = 0;
    ejecutarVentana(QStringLiteral("TNombretratamiento"), this);
    if (NombreTratamientoAceptado == 1) {
        alta.aceptar();
        guardarBusqueda(*Datos, kBuscarTratamiento, alta.numero());
        ActivarTratamientos(true);
        ListaBotones->setFocus();
    } else {
        alta.cancelar();
        ActivarTratamientos(hayTratamientos());
    }
}

void TTratamiento::BorrarTratamiento()
{
    guardarPendiente();
    MensajePregunta->PonerMensaje(18);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    seleccionarTratamiento(busquedaGuardada(*Datos, kBuscarTratamiento).toString());
    Datos->Tratamientos->Delete();
    if (hayTratamientos())
        guardarBusqueda(*Datos, kBuscarTratamiento, Datos->TratamientosTRATAMIENTO->AsString());
    ActivarTratamientos(hayTratamientos());
}

void TTratamiento::VerTratamiento()
{
    seleccionarTratamiento(busquedaGuardada(*Datos, kBuscarTratamiento).toString());
    ejecutarVentana(QStringLiteral("TTextoTratamiento"), this);
    // The name may have changed.
    llenarTratamientos();
}

void TTratamiento::ImprimirTratamiento()
{
    guardarPendiente();
    {
        db::CursorState estado(*Datos->Tratamientos);
        const QString numero = busquedaGuardada(*Datos, kBuscarTratamiento).toString();
        const QString diagnostico = diagnosticoMostrado();
        Datos->Tratamientos->SetRange({diagnostico, numero}, {diagnostico, numero});
        report::Report informe;
        prepararImpresionTratamiento(informe, *Datos);
        informe.setDeviceType(QStringLiteral("Screen"));
        informe.print(this);
    }
    // Afterwards the diagnosis's first treatment is the selected one.
    Datos->Tratamientos->First();
    guardarBusqueda(*Datos, kBuscarTratamiento, Datos->TratamientosTRATAMIENTO->AsString());
    ActivarTratamientos(hayTratamientos());
}

// ---- keys and closing -------------------------------------------------------------------------

bool TTratamiento::FormKeyDown(QKeyEvent* event)
{
    if (TVentanaCatalogo::FormKeyDown(event))
        return true;
    // Enter in the name goes on to the treatments when the diagnosis has any, else to the actions.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Tab && CampoDiagnostico->hasFocus()) {
        (DBLookupListBox1->isEnabled() ? static_cast<QWidget*>(DBLookupListBox1) : ListaBotones)->setFocus();
        return true;
    }
    return false;
}

bool TTratamiento::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CampoDiagnostico && event->type() == QEvent::FocusOut) {
        const auto razon = static_cast<QFocusEvent*>(event)->reason();
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) {
            // Leaving the name without one names the diagnosis after its number.
            ui::guard([this] {
                if (ui::PendingEdit* pendiente = ui::PendingEdit::of(CampoDiagnostico);
                    pendiente && pendiente->hasPendingEdit())
                    pendiente->commitEdit();
                nombrarDiagnosticoVacio(*Datos);
            });
        }
    }
    return TVentanaCatalogo::eventFilter(watched, event);
}

void TTratamiento::FormClose()
{
    TVentanaCatalogo::FormClose();
    Datos->Diagnosticos->setIndexName(QString());
}

} // namespace velmora
