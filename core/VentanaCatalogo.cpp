#include "core/VentanaCatalogo.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

TVentanaCatalogo::TVentanaCatalogo(const QString& formulario, db::Table* TDatos::*tabla, QString vacio,
                                   QString registro, QWidget* parent)
    : ui::FormBase(formulario, parent), m_tabla(tabla), m_vacio(std::move(vacio)),
      m_registro(std::move(registro))
{
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
}

TVentanaCatalogo::~TVentanaCatalogo() = default;

db::Table& TVentanaCatalogo::tabla() const
{
    return *(Datos->*m_tabla);
}

QVBoxLayout* TVentanaCatalogo::crearRaiz()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    Panel3 = new QLabel(m_vacio, this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    QFont negrita = Panel3->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.2);
    Panel3->setFont(negrita);
    raiz->addWidget(Panel3);
    return raiz;
}

ui::FunctionKeyButton* TVentanaCatalogo::crearBoton(QHBoxLayout* fila, const QString& nombre,
                                                    const QString& titulo, Qt::Key tecla)
{
    auto* b = new ui::FunctionKeyButton(titulo, QKeySequence(tecla), this);
    b->setObjectName(nombre);
    // As wide as the centred caption with the key label clear of it on both sides, so the row
    // of buttons fits the 800-pixel screen.
    const QFontMetrics medida(b->font());
    b->setFixedWidth(
        qMax(64, medida.horizontalAdvance(titulo) + 2 * medida.horizontalAdvance(b->keyLabel()) + 16));
    fila->addWidget(b);
    return b;
}

void TVentanaCatalogo::cerrarBotones(QVBoxLayout* raiz, QHBoxLayout* fila)
{
    fila->addStretch();
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setFixedWidth(44);
    fila->addWidget(BotonAyuda);
    raiz->addLayout(fila);
}

void TVentanaCatalogo::alPulsar(QAbstractButton* boton, std::function<void()> accion)
{
    connect(boton, &QAbstractButton::clicked, this, ui::guarded(std::move(accion)));
}

void TVentanaCatalogo::anadirNavegacion(QHBoxLayout* fila)
{
    BotonInicio = crearBoton(fila, QStringLiteral("BotonInicio"), QStringLiteral("Inicio"), Qt::Key_F5);
    BotonAnterior = crearBoton(fila, QStringLiteral("BotonAnterior"), QStringLiteral("Anterior"), Qt::Key_F6);
    BotonSiguiente =
        crearBoton(fila, QStringLiteral("BotonSiguiente"), QStringLiteral("Siguiente"), Qt::Key_F7);
    BotonFinal = crearBoton(fila, QStringLiteral("BotonFinal"), QStringLiteral("Final"), Qt::Key_F8);
    BotonSalir = crearBoton(fila, QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);

    alPulsar(BotonInicio, [this] { BotonInicioClick(); });
    alPulsar(BotonAnterior, [this] { BotonAnteriorClick(); });
    alPulsar(BotonSiguiente, [this] { BotonSiguienteClick(); });
    alPulsar(BotonFinal, [this] { BotonFinalClick(); });
    alPulsar(BotonSalir, [this] { BotonSalirClick(); });
}

void TVentanaCatalogo::seguirRegistro(db::DataSource* fuente, ui::DBEdit* nombre)
{
    connect(fuente, &db::DataSource::recordChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(fuente, &db::DataSource::stateChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(nombre, &ui::DBEdit::changed, this, ui::guarded([this] { actualizarCabecera(); }));
}

void TVentanaCatalogo::activarEdicion(bool activar)
{
    for (QWidget* control : std::initializer_list<QWidget*>{GroupBox1, BotonBorrar, BotonInicio,
                                                            BotonAnterior, BotonSiguiente, BotonFinal})
        control->setEnabled(activar);
}

void TVentanaCatalogo::actualizarCabecera()
{
    db::Table& catalogo = tabla();
    if (!catalogo.Active())
        return;
    const qint64 total = catalogo.RecordCount();
    if (catalogo.State() == db::DataSetState::Insert) {
        // The new record goes after every other one: its code is the highest.
        Panel3->setText(m_registro.arg(total + 1).arg(total + 1));
        return;
    }
    if (catalogo.IsEmpty()) {
        Panel3->setText(m_vacio);
        return;
    }
    Panel3->setText(m_registro.arg(catalogo.RecNo()).arg(total));
}

void TVentanaCatalogo::nuevoRegistro(const std::function<void()>& ponerCodigo, QWidget* foco)
{
    if (ui::InformationMode::intercept(BotonNuevo))
        return;
    db::Table& catalogo = tabla();
    if (!catalogo.IsEmpty()) {
        // Going to the last record stores a new one still pending.
        catalogo.Last();
        catalogo.Append();
        ponerCodigo();
    } else {
        activarEdicion(true);
        catalogo.Append();
        ponerCodigo();
        catalogo.Post();
    }
    foco->setFocus();
}

bool TVentanaCatalogo::borrarRegistro(const std::function<void()>& ponerPregunta,
                                      const std::function<void()>& ponerConfirmacion,
                                      const std::function<void(const std::function<bool()>&)>& borrar)
{
    if (ui::InformationMode::intercept(BotonBorrar))
        return false;
    if (tabla().IsEmpty())
        return false;
    ponerPregunta();
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return false;
    borrar([&ponerConfirmacion] {
        ponerConfirmacion();
        MensajePregunta->ShowModal();
        return RespuestaMensaje == 1;
    });
    if (tabla().IsEmpty())
        activarEdicion(false);
    return true;
}

void TVentanaCatalogo::guardarPendiente()
{
    db::Table& catalogo = tabla();
    if (catalogo.Active() && editando(catalogo))
        catalogo.Post();
}

void TVentanaCatalogo::BotonInicioClick()
{
    if (ui::InformationMode::intercept(BotonInicio))
        return;
    tabla().First();
}

void TVentanaCatalogo::BotonAnteriorClick()
{
    if (ui::InformationMode::intercept(BotonAnterior))
        return;
    tabla().Prior();
}

void TVentanaCatalogo::BotonSiguienteClick()
{
    if (ui::InformationMode::intercept(BotonSiguiente))
        return;
    tabla().Next();
}

void TVentanaCatalogo::BotonFinalClick()
{
    if (ui::InformationMode::intercept(BotonFinal))
        return;
    tabla().Last();
}

void TVentanaCatalogo::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
}

void TVentanaCatalogo::ErrorAplicacion(const std::exception& error)
{
    if (esRegistroBloqueado(error) && MensajeInformacion) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
