/*
 * Shows and edits the billing concepts of the Pruebas table, one record at a time. The constructor
 * builds the fields and commands with the helpers of TVentanaCatalogo and ties the window to the
 * table's current record. Creating and deleting pass through the base class, which receives the
 * parts specific to concepts as callbacks. siguienteCodigoConcepto supplies the code of a new
 * record and also the replacement when that code turns out to be taken.
 */
#include "billing/ConPruebasMedicas.h"

#include "billing/ConBusquedaConceptosF.h"
#include "billing/Conceptos.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("PruebasMedicas");

} // namespace

TPruebasMedicas::TPruebasMedicas(QWidget* parent)
    : TVentanaCatalogo(kFormulario, &TDatos::Pruebas, QStringLiteral("Conceptos de Facturación"),
                       QStringLiteral(" Concepto de Facturación: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TPruebasMedicas"));
    setWindowTitle(QStringLiteral("Configurar Conceptos de Facturación"));
    claimTable(*Datos->Pruebas);
    // A concept created at the same moment on another workstation with the same code makes this
    // one take the next code instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(
        *Datos->Pruebas, QStringLiteral("CODIGO_PRUEBA"), [] { return siguienteCodigoConcepto(*Datos); });

    // CampoNombre is created here, so seguirRegistro, which receives it, has to come afterwards.
    construir();
    seguirRegistro(Datos->PruebasSource, CampoNombre);

    // With an empty table there is no record to edit, and the window opens with editing and the
    // search switched off.
    activarEdicion(!Datos->Pruebas->IsEmpty());
    actualizarCabecera();
}

TPruebasMedicas::~TPruebasMedicas() = default;

void TPruebasMedicas::construir()
{
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(GroupBox1, 1);
    QGridLayout* registro =
        crearCampos(GroupBox1, Datos->PruebasSource, Disposicion::RotuloEncima,
                    {{.control = &CampoNombre,
                      .nombre = "CampoNombre",
                      .rotulo = {"Nombre"},
                      .dato = "NOMBRE_PRUEBA",
                      .celda = {0, 0},
                      .descripcion = "Nombre del concepto de facturación. Máximo 40 caracteres."},
                     {.control = &CampoDetalle,
                      .nombre = "CampoDetalle",
                      .rotulo = {"Detalles"},
                      .dato = "DETALLE",
                      .celda = {1, 0},
                      .descripcion = "Detalles relativos al concepto de facturación."}});
    // With each label above its field, the two fields take grid rows 0 to 3. Row 3 holds
    // CampoDetalle, which therefore receives the spare height when the window grows.
    registro->setRowStretch(3, 1);
    // Tab moves on to the next control instead of inserting a tab character into the text.
    CampoDetalle->setTabChangesFocus(true);
    CampoDetalle->setMinimumHeight(150);

    // The descriptions repeat the shortcut in words, so a changed key needs a changed text too.
    // For the navegacion entries just the text stands here; their keys are not set in this call.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          "Botón utilizado para crear un nuevo concepto de facturación. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para buscar conceptos de facturación en la base de datos. La tecla de función "
          "asignada es F2",
          [this] { BotonBuscarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar el concepto de facturación que hay en pantalla. La tecla de función "
          "asignada es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Inicio,
                    "Botón utilizado para moverse al primer concepto de facturación de la base de "
                    "datos. La tecla de función asignada es F5"),
         navegacion(Paso::Anterior,
                    "Botón utilizado para moverse al concepto de facturación anterior. La tecla "
                    "de función asignada es F6"),
         navegacion(Paso::Siguiente, "Botón utilizado para moverse al concepto de facturación siguiente. La "
                                     "tecla de función asignada es F7"),
         navegacion(Paso::Final,
                    "Botón utilizado para moverse al último concepto de facturación de la base de "
                    "datos. La tecla de función asignada es F8"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    setMinimumHeight(380);
}

// Adds the search button to what the base class switches, since a search needs at least one
// concept.
void TPruebasMedicas::activarEdicion(bool activar)
{
    TVentanaCatalogo::activarEdicion(activar);
    BotonBuscar->setEnabled(activar);
}

void TPruebasMedicas::BotonNuevoClick()
{
    // The code is worked out inside the callback, when the base class fills in the new record, and
    // not when the button is pressed. If another workstation takes the same code before the record
    // is saved, m_numeracion supplies the next one.
    nuevoRegistro([] { Datos->PruebasCODIGO_PRUEBA->setAsInteger(siguienteCodigoConcepto(*Datos)); },
                  CampoNombre);
}

void TPruebasMedicas::BotonBuscarClick()
{
    // The button is disabled when the window opens on an empty table; this check also covers a
    // direct call and a table emptied since then.
    if (Datos->Pruebas->IsEmpty())
        return;
    // The dialog lives on the stack, which is enough because exec returns only once it has been
    // closed.
    TBusquedaConceptosF busqueda(this);
    ui::DialogRunner::exec(busqueda);
}

void TPruebasMedicas::BotonBorrarClick()
{
    // borrarConcepto receives the confirmation as a function, so the deletion rules decide whether
    // and when the user is asked. The heading is refreshed only if borrarRegistro reports success,
    // because otherwise the record shown has not changed.
    if (borrarRegistro([] { MensajePregunta->PonerMensaje(42); }, [] { MensajePregunta->PonerMensaje(24); },
                       [this](const std::function<bool()>& confirmar) {
                           borrarConcepto(*Datos, formName(), confirmar);
                       }))
        actualizarCabecera();
}

} // namespace velmora
