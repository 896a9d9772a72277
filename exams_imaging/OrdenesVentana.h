#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QGridLayout;
class QWidget;

namespace velmora {

namespace ui {
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// One command of an imaging window: the member that receives its button, the object name, the
// caption, the key, what the information mode shows for it, and its handler.
struct OrdenVentana
{
    ui::FunctionKeyButton** boton;
    QString nombre;
    QString titulo;
    QKeySequence tecla;
    QString descripcion;
    std::function<void()> accion;
};

// The command buttons of `ventana` in as few rows as the 800-pixel display allows, followed by the
// information button (into `ayuda`). A click or the key runs the handler under the application's
// error handling; with the information mode on it shows the command's description instead.
QGridLayout* crearOrdenes(QWidget* ventana, const std::vector<OrdenVentana>& ordenes,
                          ui::InformationButton** ayuda);

} // namespace velmora
