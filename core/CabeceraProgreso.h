#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace velmora {

// The top of the start-up's borderless progress windows (structure update, verification): the
// window's title, a bold centred heading with the title, and a percentage bar from
// 0 to 100 under it, in a vertical layout that the window goes on filling.
struct CabeceraProgreso
{
    QVBoxLayout* raiz = nullptr;
    QLabel* etiqueta = nullptr;
    QProgressBar* progreso = nullptr;
};
CabeceraProgreso crearCabeceraProgreso(QWidget& ventana, const QString& titulo);

} // namespace velmora
