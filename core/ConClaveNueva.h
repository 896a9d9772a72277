#pragma once

#include "core/Usuarios.h"
#include "platform/ui/FormBase.h"

#include <functional>
#include <utility>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

// The change of password of the user named by UsuarioActual (the users editor names the user on
// screen before opening it). The current password is asked for first, then the new one twice;
// a user without a password gets the "first password" panel instead of the current one and
// cannot leave the dialog until he has given one. No two users share a password.
//
// Doctores must be open, on the row of the user whose password changes.
class TClaveNueva : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TClaveNueva(QWidget* parent = nullptr);
    ~TClaveNueva() override;

    // The stored password (its hash) of the user being edited; empty while he has none.
    QString ClaveGuardada;

    QWidget* PanelClaveActual = nullptr; // "Clave Actual" and its edit
    QLabel* PanelPrimeraClave = nullptr; // "Primera Clave de Usuario", in its place
    QLineEdit* ClaveActual = nullptr;
    QLineEdit* NuevaClave = nullptr;
    QLineEdit* RepetirClave = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    // Stores `nueva` as the password of UsuarioActual; false when his row is not there.
    bool guardarClave(const QString& nueva);
};

// A password edit named `nombre`: kLongitudClave characters, each shown as "#".
QLineEdit* crearEditClave(const QString& nombre, QWidget* parent);

// The new password and its repetition, two edits of `ventana` named NuevaClave and RepetirClave,
// in a form under `raiz`, the first labelled `titulo` and the second "Repetir Clave".
std::pair<QLineEdit*, QLineEdit*> anadirClavesNuevas(QWidget* ventana, QBoxLayout* raiz,
                                                     const QString& titulo);

// "Aceptar" and "Cancelar" (named BotonAceptar and BotonCancelar) on the right of a row under
// `raiz`; a click runs `aceptar` or `cancelar` under the window's error handling.
std::pair<QPushButton*, QPushButton*> anadirAceptarCancelar(QWidget* ventana, QBoxLayout* raiz,
                                                            std::function<void()> aceptar,
                                                            std::function<void()> cancelar);

// Tells the person what is wrong with the new password: messages 61, 63 and 64.
void mostrarFalloClaveNueva(FalloClaveNueva fallo);

} // namespace velmora
