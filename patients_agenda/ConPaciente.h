#pragma once

#include "core/VentanaFicha.h"

#include <QPointer>
#include <exception>

class QFrame;
class QLabel;
class QPushButton;

namespace velmora {

namespace report {
class Report;
}
namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBText;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The patient file: the record of every patient, edited in place on the shared Pacientes table.
// Reception creates (automatic or typed codes), browses, searches, prints and deletes patients
// here; when the window closes, the patient on screen becomes the user's patient in hand.
class TPaciente : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TPaciente(QWidget* parent = nullptr);
    ~TPaciente() override;

    QLabel* Panel2 = nullptr; // status line
    QFrame* CajaPacientes = nullptr;

    ui::DBEdit* CampoCodigo = nullptr;
    QLabel* EtiquetaHistoria = nullptr; // "Nº Historia" ("Edad" in certificate mode)
    ui::DBEdit* DBEdit1 = nullptr;      // NUM_HIST_CLINICA (EDAD in certificate mode)
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoApellidos = nullptr;
    ui::DBEdit* CampoNIF = nullptr;
    QLabel* EtiquetaSexo = nullptr;
    ui::DBLookupComboBox* CampoSexo = nullptr;
    ui::DBDateEdit* CampoEdad = nullptr; // birth date
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBEdit* DBEdit2 = nullptr; // mobile
    ui::DBEdit* CampoPoblacion = nullptr;
    ui::DBEdit* CampoCPostal = nullptr;
    ui::DBEdit* DBEdit3 = nullptr; // e-mail
    QLabel* EtiquetaProvincia = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    QLabel* EtiquetaCompania = nullptr; // "Compañía" ("Tarifa" in certificate mode)
    ui::DBLookupComboBox* CampoCompania = nullptr;
    QLabel* EtiquetaNumero = nullptr; // "Número" ("Carnet" in certificate mode)
    ui::DBEdit* CampoNumero = nullptr;
    QLabel* EtiquetaProfesion = nullptr;
    ui::DBLookupComboBox* CampoProfesion = nullptr;
    ui::DBEdit* LMDDBEdit1 = nullptr;        // reference
    QLabel* EtiquetaProximaVisita = nullptr; // "Próx. Visita" ("Renovar" in certificate mode)
    ui::DBDateEdit* DBDateEdit1 = nullptr;
    ui::DBText* DBText1 = nullptr;          // registration date
    ui::DBCheckBox* DBCheckBox55 = nullptr; // "C.C.", certificate mode only

    QPushButton* BotonAntecedentes = nullptr;
    QPushButton* BotonAgenda = nullptr;
    QPushButton* BCitas = nullptr; // "&Presupuestos" in dental mode
    QPushButton* BotonDoctor = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;    // F4
    ui::FunctionKeyButton* BotonBuscar = nullptr;   // F2
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F3
    ui::FunctionKeyButton* BotonBorrar = nullptr;   // F9
    // BotonInicio (F5), BotonAnterior (F6), BotonSiguiente (F7), BotonFinal (F8), BotonSalir (Esc)
    // and BotonAyuda are the record window's.

    // The patient card ("Plantilla Paciente.rtm", or "Plantilla Paciente CC.rtm" in certificate
    // mode) and the notes print of the agenda-notes module ("Imprimir Pacientes2.rtm"). They
    // print to the screen's preview unless their device is changed.
    report::Report* ppReport1 = nullptr;
    report::Report* ppReport2 = nullptr;

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonImprimirClick();
    void BotonBorrarClick();
    void BotonAntecedentesClick();
    void BotonAgendaClick();
    void BCitasClick();
    void BotonDoctorClick();
    // Double click on the N.I.F. field: appends the check letter.
    void CampoNIFDblClick();
    // Double click on the code field: the patient counter.
    void CampoCodigoDblClick();

    // Rebuilds the status line.
    void ActualizarEstado();
    // Enables or disables the controls that need a patient on screen.
    void ActivarBotones(bool activar);
    // Whether the own-patients filter was set when the window opened.
    bool filtroPropio() const { return m_filtroPropio; }
    // Whether a new patient is being created (from "Nuevo" until its code field is left).
    bool creando() const { return m_creando; }

    // The window's application exception handler (it stays in force after the window closes).
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);

protected:
    // Ends the creation of a new patient (it gets its code), then stores what was typed.
    void guardarPendiente() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void aplicarEdicion();
    // Leaving the code field: ends the creation of a new patient, or posts pending edits.
    void SalirCampoCodigo();
    // What leaving the code field does, run first by every command: a button pressed with the
    // mouse takes the focus from the code field, and its key must do the same.
    void terminarCreacion();
    // The field a date error belongs to: the date edit that has the focus or is losing it.
    QWidget* fechaConError() const;
    void imprimirFicha();
    void imprimirNotas();

    bool m_filtroPropio = false;
    bool m_creando = false;
    bool m_terminando = false;
    bool m_destruyendo = false;
    bool m_accionProteccionDesactivada = false;
    QPointer<QWidget> m_fechaSaliendo;
};

} // namespace velmora
