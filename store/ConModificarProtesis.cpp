/*
 * Changes a prosthesis line of an order or of a delivery in one dialog, whose fields depend on the
 * flag entrega. The constructor notes the key of the current line and copies its values into the
 * fields. The button, Escape and closing the window all end in BotonAceptarClick, which checks the
 * figures, calls the virtual guardar and closes. A derived class supplies the texts, the flag and
 * the guardar that fits it.
 */
#include "store/ConModificarProtesis.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "store/Almacen.h"
#include "store/DialogoLinea.h"
#include "store/LineasProtesis.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// The form name drops the first letter of clase, so "TModificarProtesis" gives
// "ModificarProtesis", while the object name keeps it whole.
TModificarLineaProtesis::TModificarLineaProtesis(const QString& clase, const QString& titulo, bool entrega,
                                                 QWidget* parent)
    : ui::FormBase(clase.mid(1), parent),
      m_tipo(entrega ? almacen::entradaProtesis() : almacen::pedidoProtesis())
{
    setObjectName(clase);
    setWindowTitle(titulo);
    setModal(true);
    NumeroDecimales = almacen::decimalesImporte();
    m_linea = almacen::lineaActual(*Datos, m_tipo);
    // The lines stand on the line just keyed.
    db::Table& filas = almacen::lineas(*Datos, m_tipo);
    // Without a current line no field is read: the figures start at 0 and the texts empty.
    const bool conLinea = !m_linea.isEmpty();
    auto texto = [&filas, conLinea](const char* campo) {
        return conLinea ? filas.FieldByName(QString::fromLatin1(campo))->AsString() : QString();
    };

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    auto* campos = new QFormLayout;
    raiz->addLayout(campos);
    CampoCantidad = new CampoCifra(CampoCifra::Entero, this);
    CampoCantidad->setObjectName(QStringLiteral("CampoCantidad"));
    CampoCantidad->ponerNumero(conLinea ? filas.FieldByName(QStringLiteral("CANTIDAD"))->AsFloat() : 0);
    campos->addRow(QStringLiteral("Cantidad"), CampoCantidad);
    if (entrega) {
        CampoPrecio = new CampoCifra(CampoCifra::Precio, this);
        CampoPrecio->setObjectName(QStringLiteral("CampoPrecio"));
        CampoPrecio->ponerNumero(conLinea ? filas.FieldByName(QStringLiteral("PRECIO"))->AsFloat() : 0);
        campos->addRow(QStringLiteral("Precio"), CampoPrecio);
    }
    // The limit also sets the width: 10 characters give 120 pixels, and the 20 of the colour give
    // 200.
    auto edit = [this, campos](const char* nombre, const QString& rotulo, const QString& valor, int tamano) {
        auto* campo = new QLineEdit(valor, this);
        campo->setObjectName(QString::fromLatin1(nombre));
        campo->setMaxLength(tamano);
        campo->setFixedWidth(tamano > 10 ? 200 : 120);
        campos->addRow(rotulo, campo);
        return campo;
    };
    CampoPieza = edit("CampoPieza", QStringLiteral("Pieza/s"), texto("PIEZA"), 10);
    if (entrega)
        CampoAlbaran = edit("CampoAlbaran", QStringLiteral("Albarán"), texto("ALBARAN"), 10);
    else
        CampoColor = edit("CampoColor", QStringLiteral("Color"), texto("COLOR"), 20);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // Enter in a field must not press the button, which would store and close.
    BotonAceptar->setAutoDefault(false);
    botones->addWidget(BotonAceptar);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    raiz->addLayout(botones);
    CampoCantidad->setFocus();
}

int TModificarLineaProtesis::cantidad() const
{
    return almacen::numeroEntero(CampoCantidad->value());
}

void TModificarLineaProtesis::BotonAceptarClick()
{
    // CampoPrecio exists only for a delivery, hence the null test. The first figure that cannot be
    // read gets the focus, and nothing is stored.
    for (CampoCifra* campo : {CampoCantidad, CampoPrecio}) {
        if (campo && !campo->leer()) {
            campo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A line gone meanwhile is said so and the dialog closes: there is nothing left to change.
    avisarLineaBorrada(guardar(), m_tipo);
    // Set before accept, so that a close event from here on does not store the line again.
    m_guardado = true;
    accept();
}

bool TModificarLineaProtesis::FormKeyDown(QKeyEvent* event)
{
    // Escape stores instead of cancelling. Moving the focus first lets the field being typed in
    // finish its edit, which click alone would not do.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    BotonAceptar->setFocus(Qt::OtherFocusReason);
    BotonAceptar->click();
    return true;
}

void TModificarLineaProtesis::closeEvent(QCloseEvent* event)
{
    // The line is stored however the dialog is closed.
    if (!m_guardado && !isClosing()) {
        // This close is refused and the button closes instead, so a wrong figure keeps the dialog
        // open.
        event->ignore();
        BotonAceptar->click();
        return;
    }
    ui::FormBase::closeEvent(event);
}

TModificarProtesis::TModificarProtesis(QWidget* parent)
    : TModificarLineaProtesis(QStringLiteral("TModificarProtesis"),
                              QStringLiteral(" Modificar línea del pedido"), false, parent)
{
}

almacen::Efecto TModificarProtesis::guardar()
{
    // The order form passes piece and colour; it has no price or delivery note field.
    return almacen::modificarLineaPedidoProtesis(*Datos, linea(), cantidad(), CampoPieza->text(),
                                                 CampoColor->text());
}

} // namespace velmora
