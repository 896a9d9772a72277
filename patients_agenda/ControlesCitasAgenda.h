#pragma once

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace velmora {

class TDatos;

namespace ui {
class DBLookupList;
class DBEdit;
class FunctionKeyButton;
class InformationButton;
class TColorCalendar;
} // namespace ui

// The controls of the appointment book, made and laid out by setupUi: the month calendar, the
// occupancy gauge and the patients on the left, the day list and its panels on the right, the
// commands in two rows along the bottom, and the pop-up menus. The window adds what they do.
class ControlesCitasAgenda
{
public:
    ui::TColorCalendar* Calendario = nullptr;
    QLabel* EtiquetaMes = nullptr;
    QPushButton* BotonAnteriorMes = nullptr;
    QPushButton* BotonSiguienteMes = nullptr;
    QTreeWidget* ListaCitas = nullptr;
    // The patients; the highlighted one is the patient in hand.
    ui::DBLookupList* ListaPacientes = nullptr;
    QProgressBar* ProgresoDia = nullptr;
    // The occupancy gauge, and what it hides while the automatic booking searches.
    QWidget* Panel1 = nullptr;
    QWidget* PanelBuscando = nullptr;
    QWidget* PanelEspera = nullptr;
    ui::FunctionKeyButton* BotonPacienteNuevo = nullptr;
    ui::FunctionKeyButton* BotonBuscar = nullptr;
    ui::FunctionKeyButton* BotonNuevaCita = nullptr;
    ui::FunctionKeyButton* BotonAnularCita = nullptr;
    ui::FunctionKeyButton* BotonObservaciones = nullptr;
    ui::FunctionKeyButton* BotonDoctor = nullptr;
    ui::FunctionKeyButton* BotonEstado = nullptr;
    ui::FunctionKeyButton* BotonImprimirCitas = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;
    QPushButton* BCDiaria = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;
    // Who booked the appointment at the selected hour (AgendaConsulta.USUARIO); hidden until
    // "Mostrar Usuario de la Cita" asks for it.
    ui::DBEdit* CampoUsuario = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Saladeespera1 = nullptr;
    QAction* PacienteenConsulta1 = nullptr;
    QAction* N3 = nullptr;
    QAction* FindeConsultadelpaciente1 = nullptr;
    // The patient list's menu and the panel of the search of a patient's appointments.
    QMenu* PopupMenu3 = nullptr;
    QAction* BusquedadeCitasdelPaciente1 = nullptr;
    QWidget* PanelBusqueda = nullptr;
    QProgressBar* Progreso = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* VolveralafechaActual1 = nullptr;
    QAction* AgendaManual1 = nullptr;
    QAction* AgendaAutomtica1 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* InsertarHora = nullptr;
    QAction* InsertarHoraAutomtica1 = nullptr;
    QAction* N7 = nullptr;
    QAction* MostrarUsuariodelaCita1 = nullptr;
    QMenu* PopupMenu5 = nullptr;
    QAction* ImprimirDia = nullptr;
    QAction* ImprimirDadeTodoslosDoctores1 = nullptr;
    QAction* FichasdePacientesCitados1 = nullptr;
    QAction* FichasdeTodas1 = nullptr;

protected:
    // Makes the controls on `ventana`, which also watches the calendar, the lists and the
    // booker's field; what shows depends on the edition.
    void setupUi(QWidget* ventana, TDatos& datos);
    // The descriptions the information mode shows for the controls.
    void describirControles();
};

} // namespace velmora
