#pragma once

#include "platform/ui/FormBase.h"

#include <exception>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

namespace ui {
class DBCheckBox;
class DBEdit;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The users and their rights. A supervisor browses every user, creates and deletes users and
// gives or takes their rights; anybody else sees only his own row and changes only his password,
// his personal data, his agenda colours and the certificate-centre and commission fields. A
// right changes the moment its box is clicked.
class TConfigurarClaveUsuario : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfigurarClaveUsuario(QWidget* parent = nullptr);
    ~TConfigurarClaveUsuario() override;

    QLabel* EtiquetaUsuario = nullptr; // " Usuario: N/M "
    QWidget* PanelEdicion = nullptr;   // the user's name, rights and fields
    ui::DBEdit* EditDoctor = nullptr;
    QGroupBox* GrupoPermisos = nullptr; // " Permisos "
    ui::DBCheckBox* CheckSupervisor = nullptr;
    ui::DBCheckBox* CheckConfigurarAgenda = nullptr;
    ui::DBCheckBox* CheckCitasConsulta = nullptr;
    ui::DBCheckBox* CheckConsultaDiaria = nullptr;
    ui::DBCheckBox* CheckAlmacen = nullptr;
    ui::DBCheckBox* CheckPresupuestos = nullptr;
    ui::DBCheckBox* CheckDiagnosticos = nullptr;
    ui::DBCheckBox* CheckTarifas = nullptr;
    ui::DBCheckBox* CheckPacientesPropios = nullptr;
    QWidget* PanelCertificados = nullptr;
    QComboBox* ComboEspecialidad = nullptr;
    ui::DBCheckBox* CheckDirector = nullptr;
    ui::DBCheckBox* CheckSubdirector = nullptr;
    QWidget* PanelComision = nullptr;
    ui::DBCheckBox* CheckAplicarComision = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;     // F4
    ui::FunctionKeyButton* BotonAnterior = nullptr;  // F6
    ui::FunctionKeyButton* BotonSiguiente = nullptr; // F7
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9
    ui::FunctionKeyButton* BotonSalir = nullptr;     // Esc
    QPushButton* BotonClave = nullptr;
    QPushButton* BotonAgenda = nullptr;
    QPushButton* BotonDatos = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;

    // Whether the logged-in user, whose row was in view when the editor opened, is a supervisor.
    bool supervisor() const { return m_supervisor; }
    // The logged-in user's name, as it was when the editor opened.
    QString usuarioEntrado() const { return m_usuarioEntrado; }

    void BotonNuevoClick();
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonBorrarClick();
    void BotonSalirClick();
    void BotonClaveClick();
    void BotonAgendaClick();
    void BotonDatosClick();

    // Enables the editing panel and the buttons that need a user on screen.
    void ActivarBotones();
    // Shows the position of the user in view among all users (supervisor only).
    void ActualizarCabecera();

    // The editor's application exception handler: a record another workstation is editing
    // gives message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void aplicarInterruptores();
    void aplicarPermisosSupervisor();
    void activarEdicion(bool activar);
    // Writes the row on screen before another dialog works on it.
    void guardarFilaPendiente();
    // Deletes `usuario`'s per-user rows and his Doctores row (the current one).
    void borrarUsuario(const QString& usuario);

    QString m_usuarioEntrado;
    bool m_supervisor = false;
};

} // namespace velmora
