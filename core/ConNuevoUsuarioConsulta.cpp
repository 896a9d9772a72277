/*
 * Adds a user to the Doctores table from a modal form. The constructor builds two alternative
 * panels and shows the one that fits ModoCertificados; editUsuario gives the rest of the code the
 * matching name field. "Aceptar" runs crearUsuario, which checks the name and then the key before
 * anadirFila writes the row. The form is accepted only after the row is posted, and a failed check
 * leaves it open with the focus on the field to correct. The table is the shared one in Datos, so
 * its filter is lifted for the work and set again afterwards.
 */
#include "core/ConNuevoUsuarioConsulta.h"

#include "core/ConClaveNueva.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {

// Shared by both name fields, so the limit is the same whichever panel is shown.
constexpr int kLongitudUsuario = 30;

QLineEdit* editTexto(const QString& nombre, int longitud, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(nombre);
    edit->setMaxLength(longitud);
    return edit;
}

// Whatever way the dialog's work ends, the Doctores filter is back on the logged-in user for a
// non-supervisor and stays off for a supervisor.
class FiltroSegunSupervisor
{
public:
    FiltroSegunSupervisor() = default;
    ~FiltroSegunSupervisor()
    {
        // UsuarioSupervisor 0 switches the filter on, any other value switches it off. The call is
        // wrapped because an exception leaving a destructor would end the program.
        ui::guard([] { Datos->Doctores->setFiltered(UsuarioSupervisor == 0); });
    }
    // Not copyable: a copy would set the filter when it was destroyed, possibly while the work
    // still needs it off.
    FiltroSegunSupervisor(const FiltroSegunSupervisor&) = delete;
    FiltroSegunSupervisor& operator=(const FiltroSegunSupervisor&) = delete;
};

} // namespace

TNuevoUsuarioConsulta::TNuevoUsuarioConsulta(QWidget* parent)
    : ui::FormBase(QStringLiteral("NuevoUsuarioConsulta"), parent)
{
    setObjectName(QStringLiteral("TNuevoUsuarioConsulta"));
    setWindowTitle(QStringLiteral(" Nuevo Usuario"));
    setModal(true);
    construir();
    // Both panels exist whatever the mode, so the fields of the hidden one are still valid
    // pointers; only visibility differs.
    const bool certificados = activo(ModoCertificados);
    PanelCertificados->setVisible(certificados);
    PanelUsuario->setVisible(!certificados);
    editUsuario()->setFocus();
}

TNuevoUsuarioConsulta::~TNuevoUsuarioConsulta() = default;

void TNuevoUsuarioConsulta::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(8);

    PanelCertificados = new QWidget(this);
    PanelCertificados->setObjectName(QStringLiteral("PanelCertificados"));
    auto* certificados = new QFormLayout(PanelCertificados);
    certificados->setContentsMargins(0, 0, 0, 0);
    Edit1 = editTexto(QStringLiteral("Edit1"), kLongitudUsuario, PanelCertificados);
    Edit2 = editTexto(QStringLiteral("Edit2"), 50, PanelCertificados);
    certificados->addRow(QStringLiteral("Usuario"), Edit1);
    certificados->addRow(QStringLiteral("Nombre y Apellidos"), Edit2);
    raiz->addWidget(PanelCertificados);

    PanelUsuario = new QWidget(this);
    PanelUsuario->setObjectName(QStringLiteral("PanelUsuario"));
    auto* usuario = new QFormLayout(PanelUsuario);
    usuario->setContentsMargins(0, 0, 0, 0);
    Edit3 = editTexto(QStringLiteral("Edit3"), kLongitudUsuario, PanelUsuario);
    usuario->addRow(QStringLiteral("Usuario"), Edit3);
    raiz->addWidget(PanelUsuario);

    // The key fields and then the buttons are added after the panels, which puts them below in the
    // vertical layout.
    std::tie(NuevaClave, RepetirClave) = anadirClavesNuevas(this, raiz, QStringLiteral("Clave"));
    std::tie(BotonAceptar, BotonCancelar) = anadirAceptarCancelar(
        this, raiz, [this] { BotonAceptarClick(); }, [this] { BotonCancelarClick(); });

    setFixedWidth(360);
}

QLineEdit* TNuevoUsuarioConsulta::editUsuario() const
{
    return activo(ModoCertificados) ? Edit1 : Edit3;
}

void TNuevoUsuarioConsulta::BotonAceptarClick()
{
    // An exception from crearUsuario also skips accept, so the form does not report success for a
    // row that was not stored.
    if (crearUsuario())
        accept();
}

bool TNuevoUsuarioConsulta::crearUsuario()
{
    // Declared before the filter is lifted, so its destructor sets the filter again on each return
    // below and when an exception passes through.
    FiltroSegunSupervisor filtro;
    db::Table& doctores = *Datos->Doctores;
    // Lifted before the duplicate check, which has to consider every user and not just the
    // logged-in one.
    doctores.setFiltered(false);

    // The key is stored without the blanks around it, as the fixed-width field kept it.
    const QString usuario = editUsuario()->text().trimmed();
    // A name made only of blanks is empty after trimming and stops here too.
    if (usuario.isEmpty()) {
        // A user without a name could not be told apart, nor deleted afterwards.
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(),
                                  QStringLiteral("Escriba el nombre del nuevo usuario."));
        editUsuario()->setFocus();
        return false;
    }
    // A result that is not null means a row with this name exists already.
    if (!doctores.Lookup(QStringLiteral("DOCTOR"), {usuario}, QStringLiteral("DOCTOR")).isNull()) {
        MensajeInformacion->PonerMensaje(114);
        MensajeInformacion->ShowModal();
        editUsuario()->setFocus();
        return false;
    }
    // The key and its repetition are both cut by cortarClave before they are compared, so the
    // check and the stored value work on the same text.
    const QString clave = cortarClave(NuevaClave->text());
    if (const auto fallo =
            comprobarClaveNueva(*Datos, clave, cortarClave(RepetirClave->text()), std::nullopt)) {
        mostrarFalloClaveNueva(*fallo);
        NuevaClave->setFocus();
        return false;
    }
    anadirFila(usuario, clave);
    return true;
}

void TNuevoUsuarioConsulta::anadirFila(const QString& usuario, const QString& clave)
{
    db::Table& doctores = *Datos->Doctores;
    // Computed before Append, so a failure here leaves no row half inserted.
    const QString cifrada = cifrarClave(clave);
    try {
        doctores.Append();
        Datos->DoctoresDOCTOR->setAsString(usuario);
        // The full name is written only in the mode whose panel shows Edit2.
        if (activo(ModoCertificados))
            Datos->DoctoresNOMBRE->setAsString(Edit2->text().trimmed());
        Datos->DoctoresCLAVE->setAsString(cifrada);
        // A new user starts with these seven rights granted; the four fields after them start
        // denied, so the account begins without supervisor or director standing.
        for (db::Field* derecho :
             {Datos->DoctoresTARIFAS, Datos->DoctoresCONFIGURAR_AGENDA, Datos->DoctoresCITAS_CONSULTA,
              Datos->DoctoresCONSULTA_DIARIA, Datos->DoctoresALMACEN, Datos->DoctoresPRESUPUESTOS,
              Datos->DoctoresDIAGNOSTICOS_TRATAMIENTOS})
            derecho->setAsBoolean(true);
        for (db::Field* derecho : {Datos->DoctoresPACIENTES_PROPIOS, Datos->DoctoresSUPERVISOR,
                                   Datos->DoctoresDIRECTOR, Datos->DoctoresSUBDIRECTOR})
            derecho->setAsBoolean(false);
        if (activo(ModoComisiones))
            Datos->DoctoresAPLICAR_COMISION->setAsBoolean(false);
        doctores.Post();
    } catch (...) {
        // A name taken meanwhile on another workstation ("Key violation") leaves nothing behind.
        if (doctores.State() == db::DataSetState::Insert)
            doctores.Cancel();
        // The insert is cancelled only if one is still open, since Append itself may have failed.
        // Rethrowing hands the error to the caller and keeps crearUsuario from returning true.
        throw;
    }
}

void TNuevoUsuarioConsulta::BotonCancelarClick()
{
    // Nothing is written before "Aceptar" passes its checks, so there is nothing to undo here.
    close();
}

} // namespace velmora
