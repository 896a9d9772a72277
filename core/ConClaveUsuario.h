#pragma once

#include "core/Usuarios.h"
#include "platform/ui/FormBase.h"

#include <QTime>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// What a login ended with: the form it was and, when a user entered, his name and rights. Whoever
// ran the login acts on it (the main window gives the user's rights and name to its menu and
// caption).
struct ResultadoClave
{
    FormularioClave formulario = FormularioClave::Principal;
    // A user logged in; false after the last wrong password, or when the form closed while the
    // user was still active elsewhere.
    bool entrado = false;
    QString usuario;
    DerechosUsuario derechos;
};

// The login: a borderless window on top of every other, in the middle of the screen, that asks
// for a password. The password alone names the user. A matched user who is not logged in
// elsewhere is marked ACTIVO, the per-user filters are set on his rows and the form closes with
// him and his rights as its outcome. Five wrong passwords close it without a user. Esc does
// nothing.
//
// One form per edition (TClaveUsuario, TClaveUsuarioZEV, TClaveUsuarioNUB); they share this
// behaviour and differ in what they show for a matched password.
class TClaveUsuarioBase : public ui::FormBase
{
    Q_OBJECT

public:
    ~TClaveUsuarioBase() override;

    FormularioClave formulario() const { return m_formulario; }

    QLabel* Imagen = nullptr; // the edition's picture
    QLabel* LClave = nullptr; // "Introduzca la clave de Usuario", in the picture's place
    QLabel* CampoDoctor = nullptr;
    QLineEdit* CampoClave = nullptr;
    QPushButton* BotonAceptar = nullptr;     // "Continuar"
    QPushButton* BotonDesbloquear = nullptr; // "Desbloquear", hidden in Continuar's place

    // Failed attempts so far, plus one.
    int IntentosClave = 1;
    // A password matched a user.
    quint8 ClaveAceptada = 0;
    // The matched user was already logged in.
    quint8 UsuarioYaActivo = 0;

    void CampoClaveExit();
    void BotonAceptarClick();
    void BotonDesbloquearClick();

    // Whether the form closed (or would close) with a user logged in.
    bool usuarioEntrado() const { return ClaveAceptada == 1 && UsuarioYaActivo == 0; }
    // The outcome: this form, and the user who logged in with his rights (none yet, or none at all).
    ResultadoClave resultado() const;
    // Runs the closing steps when the form is still open (a dialog runner may return without them).
    void terminar();

    // The clock the greeting reads.
    void ponerReloj(std::function<QTime()> reloj) { m_reloj = std::move(reloj); }

protected:
    TClaveUsuarioBase(FormularioClave formulario, const QString& nombreFormulario, QWidget* parent);

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void FormCreate();
    // The Doctores row of `usuario`, looked for among every user.
    bool situarUsuario(const QString& usuario);
    // Marks the user of the current Doctores row as logged in and keeps him and his rights as
    // the outcome; the password typed is `clave`.
    void entrar(const QString& usuario, const QString& clave);
    void claveRechazada();
    // The typed text cut to the password's length, written back to the edit.
    QString claveTecleada();
    // The user whose password is `clave`. Leaving the edit and "Continuar" both ask for the same
    // text; the answer is kept, so the person waits for one look-up over every user's hash.
    std::optional<QString> usuarioDeClave(const QString& clave);

    FormularioClave m_formulario;
    // The user most recently found by a password: the one "Desbloquear" unlocks.
    QString m_usuarioEncontrado;
    // The user who logged in and his rights, read from his row as he entered.
    QString m_usuarioEntrado;
    DerechosUsuario m_derechos;
    // The last password looked up and its user.
    std::optional<std::pair<QString, std::optional<QString>>> m_busqueda;
    std::function<QTime()> m_reloj;
    bool m_cerrado = false;
};

// The main edition's login.
class TClaveUsuario : public TClaveUsuarioBase
{
    Q_OBJECT

public:
    explicit TClaveUsuario(QWidget* parent = nullptr);
};

// The ZEV edition's login.
class TClaveUsuarioZEV : public TClaveUsuarioBase
{
    Q_OBJECT

public:
    explicit TClaveUsuarioZEV(QWidget* parent = nullptr);
};

// The Cutora edition's login.
class TClaveUsuarioNUB : public TClaveUsuarioBase
{
    Q_OBJECT

public:
    explicit TClaveUsuarioNUB(QWidget* parent = nullptr);
};

// Runs the given login form over `parent`, modally through the dialog runner, and returns its
// outcome (ClaveCorrecta is set when a user logged in). A form that could not be made ends
// without a user.
ResultadoClave ejecutarClaveUsuario(FormularioClave formulario, QWidget* parent = nullptr);

} // namespace velmora
