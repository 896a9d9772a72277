/*
 * Builds password edits and button rows for any window that asks for them, and runs the dialog
 * that changes one user's password. The dialog copies the stored hash into ClaveGuardada when it
 * is built, and that value then decides which panel shows, what the current password is compared
 * with and whether the window may close. Accepting checks the current password, then the new pair,
 * and then writes the row of UsuarioActual. A check that fails shows a message and leaves the
 * dialog open.
 */
#include "core/ConClaveNueva.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

QLineEdit* crearEditClave(const QString& nombre, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(nombre);
    edit->setMaxLength(kLongitudClave);
    edit->setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask character as its Unicode number; 35 is "#".
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    edit->setFixedWidth(110);
    return edit;
}

std::pair<QLineEdit*, QLineEdit*> anadirClavesNuevas(QWidget* ventana, QBoxLayout* raiz,
                                                     const QString& titulo)
{
    auto* claves = new QFormLayout;
    auto* nueva = crearEditClave(QStringLiteral("NuevaClave"), ventana);
    auto* repetir = crearEditClave(QStringLiteral("RepetirClave"), ventana);
    claves->addRow(titulo, nueva);
    claves->addRow(QStringLiteral("Repetir Clave"), repetir);
    raiz->addLayout(claves);
    return {nueva, repetir};
}

std::pair<QPushButton*, QPushButton*> anadirAceptarCancelar(QWidget* ventana, QBoxLayout* raiz,
                                                            std::function<void()> aceptar,
                                                            std::function<void()> cancelar)
{
    auto* botones = new QHBoxLayout;
    auto* botonAceptar = new QPushButton(QStringLiteral("&Aceptar"), ventana);
    botonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    auto* botonCancelar = new QPushButton(QStringLiteral("&Cancelar"), ventana);
    botonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    botones->addStretch();
    botones->addWidget(botonAceptar);
    botones->addWidget(botonCancelar);
    raiz->addLayout(botones);
    // `ventana` is the context object of both connections, so they end when it is destroyed and a
    // callback that captures the window is not called after that.
    QObject::connect(botonAceptar, &QPushButton::clicked, ventana, ui::guarded(std::move(aceptar)));
    QObject::connect(botonCancelar, &QPushButton::clicked, ventana, ui::guarded(std::move(cancelar)));
    return {botonAceptar, botonCancelar};
}

TClaveNueva::TClaveNueva(QWidget* parent) : ui::FormBase(QStringLiteral("ClaveNueva"), parent)
{
    setObjectName(QStringLiteral("TClaveNueva"));
    setWindowTitle(QStringLiteral(" Nueva/Modificar Clave de Usuario"));
    setModal(true);
    construir();
    ClaveGuardada = Datos->DoctoresCLAVE->AsString();
}

TClaveNueva::~TClaveNueva() = default;

void TClaveNueva::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(10);

    PanelClaveActual = new QWidget(this);
    PanelClaveActual->setObjectName(QStringLiteral("PanelClaveActual"));
    auto* actual = new QFormLayout(PanelClaveActual);
    actual->setContentsMargins(0, 0, 0, 0);
    ClaveActual = crearEditClave(QStringLiteral("ClaveActual"), PanelClaveActual);
    actual->addRow(QStringLiteral("Clave Actual"), ClaveActual);
    raiz->addWidget(PanelClaveActual);

    PanelPrimeraClave = new QLabel(QStringLiteral("Primera Clave de Usuario"), this);
    PanelPrimeraClave->setObjectName(QStringLiteral("PanelPrimeraClave"));
    PanelPrimeraClave->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelPrimeraClave->setAlignment(Qt::AlignCenter);
    PanelPrimeraClave->setMinimumHeight(24);
    QFont letra = PanelPrimeraClave->font();
    letra.setBold(true);
    PanelPrimeraClave->setFont(letra);
    // Starts hidden; showEvent puts it in the place of the current-password panel when there is no
    // stored password.
    PanelPrimeraClave->hide();
    raiz->addWidget(PanelPrimeraClave);

    // The pairs are unpacked in the order the helpers return them: new before repetition, accept
    // before cancel. Both halves have the same type, so a swap would compile without complaint.
    std::tie(NuevaClave, RepetirClave) = anadirClavesNuevas(this, raiz, QStringLiteral("Nueva Clave"));
    std::tie(BotonAceptar, BotonCancelar) = anadirAceptarCancelar(
        this, raiz, [this] { BotonAceptarClick(); }, [this] { BotonCancelarClick(); });

    setFixedSize(300, 190);
}

void TClaveNueva::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // Decided on showing and not in construir, because the constructor reads ClaveGuardada only
    // after the controls are built. The focus goes to the first edit the user can fill in.
    if (ClaveGuardada.isEmpty()) {
        PanelClaveActual->hide();
        PanelPrimeraClave->show();
        NuevaClave->setFocus();
    } else {
        ClaveActual->setFocus();
    }
}

void TClaveNueva::BotonAceptarClick()
{
    // An empty stored password matches the empty, hidden current-password edit.
    if (!claveCoincide(ClaveGuardada, cortarClave(ClaveActual->text()))) {
        MensajeInformacion->PonerMensaje(62);
        MensajeInformacion->ShowModal();
        ClaveActual->setFocus();
        return;
    }
    // The login cuts the typed password with the same cortarClave before comparing it, so the new
    // one has to be cut before it is hashed; otherwise a longer one could be stored that the login
    // would not match.
    const QString nueva = cortarClave(NuevaClave->text());
    // Every user is searched, the one whose password changes excepted; the filter stays on the
    // logged-in user for a non-supervisor and off for a supervisor.
    const std::optional<FalloClaveNueva> fallo =
        comprobarClaveNueva(*Datos, nueva, cortarClave(RepetirClave->text()), UsuarioActual);
    // Set before the result is looked at, so the filter is back in place both when the new
    // password is refused and when it goes on to be stored.
    Datos->Doctores->setFiltered(UsuarioSupervisor == 0);
    if (fallo) {
        mostrarFalloClaveNueva(*fallo);
        NuevaClave->setFocus();
        return;
    }
    // False means that no row has the key UsuarioActual. Nothing was written and ClaveGuardada is
    // unchanged, so the dialog stays open.
    if (!guardarClave(nueva)) {
        ui::DialogRunner::message(
            QMessageBox::Warning, this, windowTitle(),
            QStringLiteral("No se encuentra el usuario %1: la clave no se ha guardado.").arg(UsuarioActual));
        return;
    }
    accept();
}

bool TClaveNueva::guardarClave(const QString& nueva)
{
    db::Table& doctores = *Datos->Doctores;
    // The row is looked up again by key, so the write does not depend on where the search through
    // the other users left the table.
    if (!doctores.FindKey({UsuarioActual}))
        return false;
    // Hashed before Edit, so the row is not kept in edit state during the calculation and a
    // failure in it leaves nothing to cancel.
    const QString cifrada = cifrarClave(nueva);
    try {
        doctores.Edit();
        Datos->DoctoresCLAVE->setAsString(cifrada);
        doctores.Post();
    } catch (...) {
        // If Edit itself failed there is no open edit to cancel. The exception then goes on to the
        // guarded click handler, past the line that updates ClaveGuardada.
        if (doctores.State() == db::DataSetState::Edit)
            doctores.Cancel();
        throw;
    }
    // Only a password that was stored lets the dialog close.
    ClaveGuardada = cifrada;
    return true;
}

void TClaveNueva::BotonCancelarClick()
{
    // Uses close() so that FormCloseQuery has its say: a user without a password is kept in the
    // dialog.
    close();
}

bool TClaveNueva::FormCloseQuery()
{
    // After a successful guardarClave this holds the new hash, so a user who came in without a
    // password can now leave by the same test.
    if (!ClaveGuardada.isEmpty())
        return true;
    // Every user must have a password: one without it stays here until he gives one.
    MensajeInformacion->PonerMensaje(63);
    MensajeInformacion->ShowModal();
    NuevaClave->setFocus();
    return false;
}

void mostrarFalloClaveNueva(FalloClaveNueva fallo)
{
    // There is no default, so a compiler that checks switches over enums can warn when a value is
    // added. Such a value would reach ShowModal without a message chosen for it.
    switch (fallo) {
    case FalloClaveNueva::NoCoinciden:
        MensajeInformacion->PonerMensaje(61);
        break;
    case FalloClaveNueva::Vacia:
        MensajeInformacion->PonerMensaje(63);
        break;
    case FalloClaveNueva::Usada:
        MensajeInformacion->PonerMensaje(64);
        break;
    }
    MensajeInformacion->ShowModal();
}

} // namespace velmora
