#pragma once

#include <QString>
#include <functional>
#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace velmora {

// The accept and cancel buttons of a dialog (named BotonAceptar and BotonCancelar, captioned
// `aceptar` and `cancelar`) on the right of a row added under `raiz`. Neither is a default button,
// so Enter stays with the field that has the focus. A click runs `alAceptar` or `alCancelar` under
// the window's error handling.
std::pair<QPushButton*, QPushButton*> anadirBotonesDialogo(QWidget* ventana, QBoxLayout* raiz,
                                                           const QString& aceptar, const QString& cancelar,
                                                           std::function<void()> alAceptar,
                                                           std::function<void()> alCancelar);

} // namespace velmora
