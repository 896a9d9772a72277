#pragma once

#include <functional>
#include <memory>

class QBoxLayout;
class QKeyEvent;
class QWidget;

namespace velmora {

class FilaAbierta;

namespace db {
class DataSource;
}

namespace ui {
class FormBase;
class FunctionKeyButton;
} // namespace ui

// A "Salir" button (Esc, named BotonSalir) on the right of a row added under `raiz`; a click runs
// `alPulsar` under the window's error handling.
ui::FunctionKeyButton* anadirBotonSalir(QWidget* ventana, QBoxLayout* raiz, std::function<void()> alPulsar);

// Centres `ventana` over the main window, or over the window of its parent when there is no main
// window, or on its screen when neither is shown.
void centrarSobrePrincipal(QWidget* ventana);

// Centres `ventana` on the free area of its screen.
void centrarEnPantalla(QWidget* ventana);

// Esc without modifiers stores what was typed into the focused edit and the pending row of
// `fuente`'s dataset, then closes `ventana`; a refused write leaves it open. With `fila` (the row
// the window was opened on in that dataset) the row is stored through it: a row gone is stored
// nowhere, and the window closes saying so. True when the key was that Esc (handled), false for
// any other key.
bool cerrarConEscGuardando(QWidget* ventana, QKeyEvent* event, db::DataSource* fuente, FilaAbierta* fila);

// The row `ventana` shows of `fuente`'s dataset when that is a stored table; nullptr otherwise.
std::unique_ptr<FilaAbierta> filaDe(ui::FormBase& ventana, db::DataSource* fuente);

} // namespace velmora
