/*
 * Extends the word search frame with radio buttons that choose the argument and with three inputs,
 * of which one is in use at a time. A click reaches the subclass through elegirOpcionEn, and
 * mostrarOpcion switches button and input together. After its query the subclass calls
 * terminarBusqueda, which fills the list and moves the focus. The list must have been made with
 * crearLista before that.
 */
#include "core/MarcoBusquedaArgumentos.h"

#include "core/ConMensajeInformacion.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

// Leaves every button unchecked and the inputs not yet narrowed to one: the subclass settles both
// by calling mostrarOpcion. The amount input becomes a child of GroupBox1, which destroys it from
// then on.
MarcoBusquedaArgumentos::MarcoBusquedaArgumentos(const QString& formulario, const QString& objeto,
                                                 const QString& titulo, const QStringList& opciones,
                                                 QWidget* importe, QWidget* parent)
    : MarcoBusqueda(formulario, objeto, titulo, QStringLiteral(" Seleccione el argumento de Búsqueda "),
                    parent),
      m_importe(importe)
{
    // Relies on the base constructor having given GroupBox1 a QVBoxLayout. Edit1 leaves that
    // layout but stays a child of the group, and joins the other inputs further down.
    auto* caja = static_cast<QVBoxLayout*>(GroupBox1->layout());
    caja->removeWidget(Edit1);
    auto* fila = new QHBoxLayout;
    caja->addLayout(fila);
    auto* botones = new QVBoxLayout;
    fila->addLayout(botones);
    for (const QString& opcion : opciones) {
        auto* boton = new QRadioButton(opcion, GroupBox1);
        // Taken before the button is appended, so the first one gets index 0 and the name
        // "Opcion1".
        const int indice = int(Opciones.size());
        boton->setObjectName(QStringLiteral("Opcion%1").arg(indice + 1));
        botones->addWidget(boton);
        Opciones << boton;
        // The signal is clicked and not toggled, so the setChecked in mostrarOpcion doesn't call
        // elegirOpcionEn again.
        connect(boton, &QRadioButton::clicked, this, [this, indice] { elegirOpcionEn(indice); });
    }
    auto* entradas = new QVBoxLayout;
    fila->addLayout(entradas, 1);
    Calendario = new ui::DateEdit(GroupBox1);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setDate(QDate::currentDate());
    m_importe->setParent(GroupBox1);
    for (QWidget* entrada : std::initializer_list<QWidget*>{Edit1, Calendario, m_importe})
        entradas->addWidget(entrada);
    entradas->addStretch();
}

MarcoBusquedaArgumentos::~MarcoBusquedaArgumentos() = default;

void MarcoBusquedaArgumentos::crearLista(ModeloResultados* modelo, db::Field* elegido,
                                         const QList<int>& anchos)
{
    Lista = crearResultados(modelo, elegido, anchos);
    // Has to follow crearResultados, which puts "Buscar" right after Edit1 in the tab order.
    setTabOrder(m_importe, BotonBuscar);
}

// An index out of range leaves the buttons as they are, yet the input still changes. The focus is
// set last because a hidden or disabled widget can't take it.
void MarcoBusquedaArgumentos::mostrarOpcion(int indice, Entrada entrada)
{
    if (indice >= 0 && indice < Opciones.size())
        Opciones[indice]->setChecked(true);
    QWidget* elegida = entrada == Entrada::Fecha     ? static_cast<QWidget*>(Calendario)
                       : entrada == Entrada::Importe ? m_importe
                                                     : static_cast<QWidget*>(Edit1);
    for (QWidget* caja : std::initializer_list<QWidget*>{Edit1, Calendario, m_importe}) {
        caja->setVisible(caja == elegida);
        caja->setEnabled(caja == elegida);
    }
    elegida->setFocus();
}

// The answer 0 doesn't tell the first button from none picked.
int MarcoBusquedaArgumentos::opcionElegida() const
{
    for (int i = 0; i < Opciones.size(); ++i)
        if (Opciones[i]->isChecked())
            return i;
    return 0;
}

// Asks isHidden rather than isVisible, which is false for every input while the window itself
// isn't on screen.
QWidget* MarcoBusquedaArgumentos::entradaVisible() const
{
    if (!Edit1->isHidden())
        return Edit1;
    if (!Calendario->isHidden())
        return Calendario;
    return m_importe;
}

// The rows are shown even when nothing was found, so those of the previous search go away. The
// caller decides `encontrados`; it isn't worked out from the query here.
void MarcoBusquedaArgumentos::terminarBusqueda(db::Query& consulta, bool encontrados,
                                               const std::function<void()>& ponerMensaje)
{
    mostrarResultados(consulta);
    if (!encontrados) {
        ponerMensaje();
        // ponerMensaje must have filled the shared message window by now. The focus goes back to
        // the input once that window is closed.
        MensajeInformacion->ShowModal();
        entradaVisible()->setFocus();
        return;
    }
    Lista->setFocus();
}

} // namespace velmora
