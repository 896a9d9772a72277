#pragma once

#include "clinical/RegistrosConsulta.h"
#include "platform/ui/FormBase.h"

#include <QDate>
#include <QList>

class QLabel;
class QListWidget;
class QTreeWidget;

namespace velmora {

namespace ui {
class DBGrid;
class FunctionKeyButton;
} // namespace ui

// Which patient list the daily consultation shows: 1 all patients, 2 the waiting room, 3 the
// patients booked today for the user.
extern int ModoListaPacientes;

// " Consulta Diaria": the doctor's working window for the day. The doctor picks a patient (all
// patients, the waiting room, today's bookings, a search), sees the patient's consultations as
// "dd/mm/yyyy;USUARIO;DIAGNOSTICO" rows, and on the selected one opens a section, creates,
// deletes, closes ("Cierre", F10) or charges ("Cobro", Ctrl+F10). Sections and the charge are
// windows of their own, opened by class name: one this version does not have shows the notice.
// The selected consultation passes on through the patient in hand, FechaConsultaActiva and the
// lock flags, which are set only while an operation on it runs.
class TConsultaDiaria : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConsultaDiaria(QWidget* parent = nullptr);
    ~TConsultaDiaria() override;

    QListWidget* ListaBotones2 = nullptr; // patient sources
    QLabel* Caja2 = nullptr;
    ui::DBGrid* ListaPacientes = nullptr;     // all patients
    ui::DBGrid* ListaPacientesHoy = nullptr;  // waiting room
    ui::DBGrid* ListaPacientesHoy2 = nullptr; // booked today
    QTreeWidget* ListaConsultas = nullptr;
    QListWidget* ListaBotones = nullptr; // sections
    ui::FunctionKeyButton* BotonNuevaConsulta = nullptr;
    ui::FunctionKeyButton* BotonBuscar = nullptr;
    ui::FunctionKeyButton* BotonBorrarConsulta = nullptr;
    ui::FunctionKeyButton* BotonFinConsulta = nullptr;
    ui::FunctionKeyButton* BotonCierre = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    void CargarConsultas();
    void ActivarBotones(bool activar);
    void CargarOpcionesPacientes(int tipo);
    void ListaBotones2Elegir(int item);
    void MostrarSalaEspera();
    void MostrarCitadosHoy();
    void MostrarTodosPacientes();
    void VerAntecedentes();
    void BuscarConsultasSimilares();
    void CargarSecciones();
    void ListaBotonesElegir(int item);
    void BotonBuscarClick();
    void BotonNuevaConsultaClick();
    void ListaConsultasDblClick();
    void BotonBorrarConsultaClick();
    void BotonCierreClick();
    void BotonFinConsultaClick();
    void ListaConsultasClick();

    // The rows of ListaConsultas as "dd/mm/yyyy;USUARIO;DIAGNOSTICO".
    QStringList lineasConsultas() const;
    // Selects row `fila` of ListaConsultas as a click does.
    void seleccionarConsulta(int fila);
    // The patient list on show.
    ui::DBGrid* listaVisible() const;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);
    QString paciente() const;
    QDate fechaSeleccionada() const;
    void tomarFechaActiva();
    void elegirPaciente(const QString& codigo);
    void mostrarLista(ui::DBGrid* lista, int modo, int tipo, const QString& caja);
    void aplicarFiltroPropios();
    void quitarFiltroPropios();
    void pacienteElegidoEnLista(ui::DBGrid* lista);
    // Opens section `clase` modally on the selected consultation with its lock flags set; the
    // history of all consultations (`historial`) reads every consultation of the patient.
    void abrirSeccion(const QString& clase, const QString& entrada, bool historial);

    RegistrosConsulta m_registros;
    bool m_filtroPropios = false;
    QList<int> m_accionesDesactivadas;
};

} // namespace velmora
