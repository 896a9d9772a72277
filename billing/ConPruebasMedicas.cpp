#include "billing/ConPruebasMedicas.h"

#include "billing/ConBusquedaConceptosF.h"
#include "billing/Conceptos.h"
#include "core/EdicionCatalogo.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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

    construir();
    seguirRegistro(Datos->PruebasSource, CampoNombre);

    activarEdicion(!Datos->Pruebas->IsEmpty());
    actualizarCabecera();
}

TPruebasMedicas::~TPruebasMedicas() = default;

void TPruebasMedicas::construir()
{
    db::DataSource* fuente = Datos->PruebasSource;
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* registro = new QVBoxLayout(GroupBox1);
    registro->setSpacing(2);
    auto* etiquetaNombre = new QLabel(QStringLiteral("Nombre"), GroupBox1);
    CampoNombre = new ui::DBEdit(fuente, QStringLiteral("NOMBRE_PRUEBA"), GroupBox1);
    CampoNombre->setObjectName(QStringLiteral("CampoNombre"));
    etiquetaNombre->setBuddy(CampoNombre);
    registro->addWidget(etiquetaNombre);
    registro->addWidget(CampoNombre);
    registro->addSpacing(6);
    auto* etiquetaDetalle = new QLabel(QStringLiteral("Detalles"), GroupBox1);
    CampoDetalle = new ui::DBMemo(fuente, QStringLiteral("DETALLE"), GroupBox1);
    CampoDetalle->setObjectName(QStringLiteral("CampoDetalle"));
    CampoDetalle->setTabChangesFocus(true);
    CampoDetalle->setMinimumHeight(150);
    etiquetaDetalle->setBuddy(CampoDetalle);
    registro->addWidget(etiquetaDetalle);
    registro->addWidget(CampoDetalle, 1);
    raiz->addWidget(GroupBox1, 1);
    CampoNombre->installEventFilter(this);
    CampoDetalle->installEventFilter(this);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(4);
    BotonNuevo = crearBoton(botones, QStringLiteral("BotonNuevo"), QStringLiteral("Nuevo"), Qt::Key_F4);
    BotonBuscar = crearBoton(botones, QStringLiteral("BotonBuscar"), QStringLiteral("Buscar"), Qt::Key_F2);
    BotonBorrar = crearBoton(botones, QStringLiteral("BotonBorrar"), QStringLiteral("Borrar"), Qt::Key_F9);
    anadirNavegacion(botones);
    cerrarBotones(raiz, botones);

    alPulsar(BotonNuevo, [this] { BotonNuevoClick(); });
    alPulsar(BotonBuscar, [this] { BotonBuscarClick(); });
    alPulsar(BotonBorrar, [this] { BotonBorrarClick(); });

    const auto texto = [](QWidget* control, const char* descripcion) {
        ui::InformationMode::setDescription(control, QString::fromUtf8(descripcion));
    };
    texto(BotonNuevo,
          "Botón utilizado para crear un nuevo concepto de facturación. La tecla de función asignada "
          "es F4");
    texto(BotonBuscar,
          "Botón utilizado para buscar conceptos de facturación en la base de datos. La tecla de "
          "función asignada es F2");
    texto(BotonBorrar,
          "Botón utilizado para borrar el concepto de facturación que hay en pantalla. La tecla de "
          "función asignada es F9");
    texto(BotonInicio,
          "Botón utilizado para moverse al primer concepto de facturación de la base de datos. La "
          "tecla de función asignada es F5");
    texto(BotonAnterior,
          "Botón utilizado para moverse al concepto de facturación anterior. La tecla de función "
          "asignada es F6");
    texto(BotonSiguiente,
          "Botón utilizado para moverse al concepto de facturación siguiente. La tecla de función "
          "asignada es F7");
    texto(BotonFinal,
          "Botón utilizado para moverse al último concepto de facturación de la base de datos. La tecla "
          "de función asignada es F8");
    texto(BotonSalir,
          "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    texto(CampoNombre, "Nombre del concepto de facturación. Máximo 40 caracteres.");
    texto(CampoDetalle, "Detalles relativos al concepto de facturación.");

    setMinimumHeight(380);
}

void TPruebasMedicas::activarEdicion(bool activar)
{
    TVentanaCatalogo::activarEdicion(activar);
    BotonBuscar->setEnabled(activar);
}

void TPruebasMedicas::BotonNuevoClick()
{
    nuevoRegistro([] { Datos->PruebasCODIGO_PRUEBA->setAsInteger(siguienteCodigoConcepto(*Datos)); },
                  CampoNombre);
}

void TPruebasMedicas::BotonBuscarClick()
{
    if (ui::InformationMode::intercept(BotonBuscar))
        return;
    if (Datos->Pruebas->IsEmpty())
        return;
    TBusquedaConceptosF busqueda(this);
    ui::DialogRunner::exec(busqueda);
}

void TPruebasMedicas::BotonBorrarClick()
{
    if (borrarRegistro([] { MensajePregunta->PonerMensaje(42); }, [] { MensajePregunta->PonerMensaje(24); },
                       [this](const std::function<bool()>& confirmar) {
                           borrarConcepto(*Datos, formName(), confirmar);
                       }))
        actualizarCabecera();
}

bool TPruebasMedicas::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a field describes it while the information mode is on; the field still works.
    if (event->type() == QEvent::FocusIn && (watched == CampoNombre || watched == CampoDetalle))
        ui::InformationMode::intercept(static_cast<QWidget*>(watched));
    return ui::FormBase::eventFilter(watched, event);
}

void TPruebasMedicas::FormClose()
{
    // What was typed into the shown concept is stored before the window lets it go.
    guardarPendiente();
}

} // namespace velmora
