/*
 * Turns a list of command descriptors into the button bar of a window. Each button is written back
 * through its descriptor's pointer, which must not be null, and its click asks the information
 * mode before it runs the handler. The caller receives the filled layout and has to place it in
 * the window.
 */
#include "exams_imaging/OrdenesVentana.h"

#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QFontMetrics>
#include <QGridLayout>

namespace velmora {

namespace {

constexpr int kPorFila = 7;
constexpr int kAnchoAyuda = 44;

} // namespace

QGridLayout* crearOrdenes(QWidget* ventana, const std::vector<OrdenVentana>& ordenes,
                          ui::InformationButton** ayuda)
{
    QList<QWidget*> botones;
    for (const OrdenVentana& orden : ordenes) {
        auto* boton = new ui::FunctionKeyButton(orden.titulo, orden.tecla, ventana);
        boton->setObjectName(orden.nombre);
        const QFontMetrics medida(boton->font());
        // A caption 40 pixels wide with a key label of 15 needs 40 + 30 + 16 = 86 pixels; a sum
        // under 64 is raised to 64.
        boton->setMinimumWidth(std::max(64, medida.horizontalAdvance(orden.titulo) +
                                                2 * medida.horizontalAdvance(boton->keyLabel()) + 16));
        if (!orden.descripcion.isEmpty())
            ui::InformationMode::setDescription(boton, orden.descripcion);
        // The handler is copied into the connection, so the list of commands may be gone when the
        // click comes.
        QObject::connect(boton, &QAbstractButton::clicked, ventana,
                         ui::guarded([boton, accion = orden.accion] {
                             if (ui::InformationMode::intercept(boton))
                                 return;
                             if (accion)
                                 accion();
                         }));
        *orden.boton = boton;
        botones << boton;
    }
    auto* rejilla = new QGridLayout;
    ui::arrangeButtonRows(rejilla, botones, kPorFila);
    const int columnas = rejilla->columnCount();
    // This empty column takes the spare width and so pushes the information button to the right
    // edge.
    rejilla->setColumnStretch(columnas, 1);
    *ayuda = new ui::InformationButton(QStringLiteral("?"), ventana);
    (*ayuda)->setFixedWidth(kAnchoAyuda);
    rejilla->addWidget(*ayuda, 0, columnas + 1);
    return rejilla;
}

} // namespace velmora
