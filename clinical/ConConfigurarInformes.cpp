/*
 * Window that lists the report types and lets the user create, edit or delete one. Each row is
 * just the type's name, which also serves as the key to find or delete it. Creating and editing
 * share abrirEditor, which runs the editor modally. A scope guard in each operation reloads the
 * list on the way out, so it shows what is stored even when the editor or the deletion throws.
 */
#include "clinical/ConConfigurarInformes.h"

#include "clinical/ConTipoInforme.h"
#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QGroupBox>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

TConfigurarInformes::TConfigurarInformes(QWidget* parent)
    : TVentanaFicha(QStringLiteral("ConfigurarInformes"), &TDatos::Informes, parent)
{
    setObjectName(QStringLiteral("TConfigurarInformes"));
    setWindowTitle(QStringLiteral(" Configurar Informes"));
    // The lambda captures nothing, so ErrorAplicacion has to stay a static member.
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    claimTable(*Datos->Informes);

    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QGroupBox(QStringLiteral(" Lista de tipos de informes "), this);
    caja->setObjectName(QStringLiteral("CajaInformes"));
    crearCampos(caja, nullptr, Disposicion::RotuloEncima,
                {{.control = {&ListaInformes, [](QWidget* padre) { return new QListWidget(padre); }},
                  .nombre = "ListaInformes",
                  .descripcion = "Lista donde se muestran todos los tipos de informes existentes en el "
                                 "programa."}});
    raiz->addWidget(caja, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo Informe", Qt::Key_F4,
          "Botón utilizado para crear un nuevo tipo de informe. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonModificar, "BotonModificar", "Ver/Modificar Informe", Qt::Key_F2,
          "Botón utilizado para ver o modificar el tipo de informe seleccionado. La tecla de función "
          "asignada es F2",
          [this] { BotonModificarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar Informe", Qt::Key_F9,
          "Botón utilizado para borrar el informe seleccionado. La tecla de función asignada es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    ListaInformes->setSelectionMode(QAbstractItemView::SingleSelection);
    resize(560, 420);
    // Comes after crearCampos, which creates the ListaInformes that this fills.
    CargarLista();
}

TConfigurarInformes::~TConfigurarInformes() = default;

void TConfigurarInformes::CargarLista()
{
    ListaInformes->clear();
    ListaInformes->addItems(tiposInforme(*Datos));
    // Selects the last row, not the one selected before: with three types, row 2. An empty list
    // has no current item, a case that the edit and delete handlers check for.
    if (ListaInformes->count() > 0)
        ListaInformes->setCurrentRow(ListaInformes->count() - 1);
}

void TConfigurarInformes::abrirEditor(bool nuevo)
{
    TTipoInforme editor(nuevo, this);
    ui::DialogRunner::exec(editor);
    // The list takes the keys again (Esc leaves it), whichever window the editor's close left
    // active.
    activateWindow();
    ListaInformes->setFocus();
}

void TConfigurarInformes::BotonNuevoClick()
{
    // The type is stored before its editor opens; when it cannot be (a type keeps the new name),
    // the error is shown and the editor does not open.
    crearTipoInforme(*Datos);
    // Set up only after the type has been created, so a failed creation leaves list and selection
    // untouched.
    const auto refrescar = qScopeGuard([this] { CargarLista(); });
    abrirEditor(true);
}

void TConfigurarInformes::BotonModificarClick()
{
    const QListWidgetItem* item = ListaInformes->currentItem();
    if (!item) {
        MensajeInformacion->PonerMensaje(43);
        MensajeInformacion->ShowModal();
        return;
    }
    // Placed before the look-up so that a type that is no longer there also disappears from the
    // list.
    const auto refrescar = qScopeGuard([this] { CargarLista(); });
    // A type another workstation deleted meanwhile is not opened.
    if (!Datos->Informes->FindKey({item->text()}))
        return;
    // abrirEditor takes no name, so the position FindKey has just given Informes is what tells
    // which type was chosen.
    abrirEditor(false);
}

void TConfigurarInformes::BotonBorrarClick()
{
    // Unlike editing, deleting without a selection does nothing and shows no message.
    const QListWidgetItem* item = ListaInformes->currentItem();
    if (!item)
        return;
    MensajePregunta->PonerMensaje(14);
    MensajePregunta->ShowModal();
    // The question leaves its answer in this global; anything but 1 cancels before the list is
    // reloaded, so the selection stays.
    if (RespuestaMensaje != 1)
        return;
    // Reloading destroys the list items, and the guard does it only after borrarTipoInforme has
    // used item's text.
    const auto refrescar = qScopeGuard([this] { CargarLista(); });
    borrarTipoInforme(*Datos, RutaDatos, item->text());
}

void TConfigurarInformes::ErrorAplicacion(const std::exception& error)
{
    // A locked record gets its own notice; other errors go to the application's default display.
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
