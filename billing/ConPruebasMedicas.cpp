#include "billing/ConPruebasMedicas.h"

#include "billing/ConBusquedaConceptosF.h"
#include "billing/Conceptos.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("PruebasMedicas");

bool editando(const db::Table& tabla)
{
    return tabla.State() == db::DataSetState::Edit || tabla.State() == db::DataSetState::Insert;
}

} // namespace

TPruebasMedicas::TPruebasMedicas(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TPruebasMedicas"));
    setWindowTitle(QStringLiteral("Configurar Conceptos de Facturación"));
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    claimTable(*Datos->Pruebas);
    // A concept created at the same moment on another workstation with the same code makes this
    // one take the next code instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(
        *Datos->Pruebas, QStringLiteral("CODIGO_PRUEBA"), [] { return siguienteCodigoConcepto(*Datos); });

    construir();

    db::DataSource* fuente = Datos->PruebasSource;
    connect(fuente, &db::DataSource::recordChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(fuente, &db::DataSource::stateChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(CampoNombre, &ui::DBEdit::changed, this, ui::guarded([this] { actualizarCabecera(); }));

    activarEdicion(!Datos->Pruebas->IsEmpty());
    actualizarCabecera();
}

TPruebasMedicas::~TPruebasMedicas() = default;

void TPruebasMedicas::construir()
{
    db::DataSource* fuente = Datos->PruebasSource;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    Panel3 = new QLabel(QStringLiteral("Conceptos de Facturación"), this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    QFont negrita = Panel3->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.2);
    Panel3->setFont(negrita);
    raiz->addWidget(Panel3);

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
    const auto boton = [&](const QString& nombre, const QString& titulo, Qt::Key tecla) {
        auto* b = new ui::FunctionKeyButton(titulo, QKeySequence(tecla), this);
        b->setObjectName(nombre);
        // As wide as the centred caption with the key label clear of it on both sides, so the
        // row of buttons fits the 800-pixel screen.
        const QFontMetrics medida(b->font());
        b->setFixedWidth(
            qMax(64, medida.horizontalAdvance(titulo) + 2 * medida.horizontalAdvance(b->keyLabel()) + 16));
        botones->addWidget(b);
        return b;
    };
    BotonNuevo = boton(QStringLiteral("BotonNuevo"), QStringLiteral("Nuevo"), Qt::Key_F4);
    BotonBuscar = boton(QStringLiteral("BotonBuscar"), QStringLiteral("Buscar"), Qt::Key_F2);
    BotonBorrar = boton(QStringLiteral("BotonBorrar"), QStringLiteral("Borrar"), Qt::Key_F9);
    BotonInicio = boton(QStringLiteral("BotonInicio"), QStringLiteral("Inicio"), Qt::Key_F5);
    BotonAnterior = boton(QStringLiteral("BotonAnterior"), QStringLiteral("Anterior"), Qt::Key_F6);
    BotonSiguiente = boton(QStringLiteral("BotonSiguiente"), QStringLiteral("Siguiente"), Qt::Key_F7);
    BotonFinal = boton(QStringLiteral("BotonFinal"), QStringLiteral("Final"), Qt::Key_F8);
    BotonSalir = boton(QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);
    botones->addStretch();
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setFixedWidth(44);
    botones->addWidget(BotonAyuda);
    raiz->addLayout(botones);

    const auto al = [this](QAbstractButton* b, void (TPruebasMedicas::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BotonNuevo, &TPruebasMedicas::BotonNuevoClick);
    al(BotonBuscar, &TPruebasMedicas::BotonBuscarClick);
    al(BotonBorrar, &TPruebasMedicas::BotonBorrarClick);
    al(BotonInicio, &TPruebasMedicas::BotonInicioClick);
    al(BotonAnterior, &TPruebasMedicas::BotonAnteriorClick);
    al(BotonSiguiente, &TPruebasMedicas::BotonSiguienteClick);
    al(BotonFinal, &TPruebasMedicas::BotonFinalClick);
    al(BotonSalir, &TPruebasMedicas::BotonSalirClick);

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
    for (QWidget* control : std::initializer_list<QWidget*>{GroupBox1, BotonBuscar, BotonBorrar, BotonInicio,
                                                            BotonAnterior, BotonSiguiente, BotonFinal})
        control->setEnabled(activar);
}

void TPruebasMedicas::actualizarCabecera()
{
    db::Table& pruebas = *Datos->Pruebas;
    if (!pruebas.Active())
        return;
    const qint64 total = pruebas.RecordCount();
    if (pruebas.State() == db::DataSetState::Insert) {
        // The new concept goes after every other one: its code is the highest.
        Panel3->setText(QStringLiteral(" Concepto de Facturación: %1/%2 ").arg(total + 1).arg(total + 1));
        return;
    }
    if (pruebas.IsEmpty()) {
        Panel3->setText(QStringLiteral("Conceptos de Facturación"));
        return;
    }
    Panel3->setText(QStringLiteral(" Concepto de Facturación: %1/%2 ").arg(pruebas.RecNo()).arg(total));
}

void TPruebasMedicas::BotonNuevoClick()
{
    if (ui::InformationMode::intercept(BotonNuevo))
        return;
    db::Table& pruebas = *Datos->Pruebas;
    if (!pruebas.IsEmpty()) {
        // Going to the last concept stores a new one still pending.
        pruebas.Last();
        pruebas.Append();
        Datos->PruebasCODIGO_PRUEBA->setAsInteger(siguienteCodigoConcepto(*Datos));
    } else {
        activarEdicion(true);
        pruebas.Append();
        Datos->PruebasCODIGO_PRUEBA->setAsInteger(siguienteCodigoConcepto(*Datos));
        pruebas.Post();
    }
    CampoNombre->setFocus();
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
    if (ui::InformationMode::intercept(BotonBorrar))
        return;
    if (Datos->Pruebas->IsEmpty())
        return;
    MensajePregunta->PonerMensaje(42);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    borrarConcepto(*Datos, formName(), [] {
        MensajePregunta->PonerMensaje(24);
        MensajePregunta->ShowModal();
        return RespuestaMensaje == 1;
    });
    if (Datos->Pruebas->IsEmpty())
        activarEdicion(false);
    actualizarCabecera();
}

void TPruebasMedicas::BotonInicioClick()
{
    if (ui::InformationMode::intercept(BotonInicio))
        return;
    Datos->Pruebas->First();
}

void TPruebasMedicas::BotonAnteriorClick()
{
    if (ui::InformationMode::intercept(BotonAnterior))
        return;
    Datos->Pruebas->Prior();
}

void TPruebasMedicas::BotonSiguienteClick()
{
    if (ui::InformationMode::intercept(BotonSiguiente))
        return;
    Datos->Pruebas->Next();
}

void TPruebasMedicas::BotonFinalClick()
{
    if (ui::InformationMode::intercept(BotonFinal))
        return;
    Datos->Pruebas->Last();
}

void TPruebasMedicas::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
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
    db::Table& pruebas = *Datos->Pruebas;
    // What was typed into the shown concept is stored before the window lets it go.
    if (pruebas.Active() && editando(pruebas))
        pruebas.Post();
}

void TPruebasMedicas::ErrorAplicacion(const std::exception& error)
{
    if (esRegistroBloqueado(error) && MensajeInformacion) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
