#pragma once

#include "clinical/RegistrosConsulta.h"
#include "core/VentanaFicha.h"

#include <QDate>
#include <exception>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velmora {

namespace ui {
class DBLookupList;
}

// " Consulta Diaria (Modificaciones)": the history of modifications of the consultations, for a
// supervisor. The patients on the left; on the right the snapshots of the patient in hand
// ("dd/mm/yyyy;(nnnn);USUARIO", by date then number, the newest selected), whose details a
// double click shows, and the sections that open a snapshot read-only: "Historial" (F5, every
// snapshot in tabs), "Historia actual" (F6), "Tratamiento" (F11, not in the reduced edition) and
// "Informe" (F12). Every window opened from here is read-only: the window holds
// ConsultaSoloLectura for its whole life. "Cierre" (F10) closes every open consultation to the
// current user after questions 30 and 31; it is the only thing this window writes.
class TConsultaDiariaP : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConsultaDiariaP(QWidget* parent = nullptr);
    ~TConsultaDiariaP() override;

    // The sections, as the items of ListaBotones carry them.
    enum Seccion { Historial = 0, HistoriaActual = 1, Tratamiento = 2, Informe = 3 };

    ui::DBLookupList* ListaPacientes = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* VerAntecedentes1 = nullptr;   // "&Ver Antecedentes Familiares/Personales"
    QTreeWidget* ListaConsultas = nullptr; // the snapshots; each item carries its date and number
    QListWidget* ListaBotones = nullptr;   // the sections
    QFrame* Panel1 = nullptr;              // the details of a snapshot
    QGroupBox* GroupBox1 = nullptr;
    QLabel* EtiquetaFecha = nullptr;
    QLabel* EtiquetaRealizadaPor = nullptr;
    QLabel* EtiquetaNumero = nullptr;
    QLabel* EtiquetaModificadaPor = nullptr;
    QLabel* EtiquetaFechaMod = nullptr;
    QLabel* EtiquetaHoraMod = nullptr;
    QFrame* PanelEspera = nullptr;                // "Espere unos instantes" while the diagnoses load
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BotonCierre = nullptr; // F10

    // Fills the snapshot list of the patient in hand.
    void CargarConsultas();
    void ListaConsultasDblClick();
    void ListaBotonesElegir(int item);
    void AbrirHistorial();
    void AbrirHistoriaActual();
    void AbrirTratamiento();
    void AbrirInforme();
    void VerAntecedentes();
    void BotonBuscarClick();
    void BotonCierreClick();
    // Shows the snapshot list again in place of the details.
    void MostrarLista();

    // The rows of ListaConsultas as "dd/mm/yyyy;(nnnn);USUARIO".
    QStringList lineasConsultas() const;
    // Selects row `fila` of ListaConsultas.
    void seleccionarConsulta(int fila);

    // The window's application exception handler: a record another workstation holds gives
    // message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void describirControles();
    void seguirPacienteActual();
    // Takes FechaConsultaP and AutoConsultaP from the selected row and stands ConsultaP on that
    // snapshot; false when no row is selected or the snapshot is gone.
    bool tomarInstantanea();
    QString paciente() const;

    std::optional<BloqueoConsulta> m_soloLectura;
    QString m_pacienteListado;
};

// " Consulta de Modificaciones": chooses which history of modifications to read, "&Consultas"
// (TConsultaDiariaP) or "&Pacientes" (TPacientesP). "Aceptar", Esc or the close button close it,
// and closing opens the chosen viewer modally.
class TConsultaModificaciones : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConsultaModificaciones(QWidget* parent = nullptr);
    ~TConsultaModificaciones() override;

    QRadioButton* RadioButton1 = nullptr; // "&Consultas"
    QRadioButton* RadioButton2 = nullptr; // "&Pacientes"
    QPushButton* BotonAceptar = nullptr;

    // The class of the viewer closing opens.
    QString visorElegido() const;

protected:
    void FormClose() override;
};

} // namespace velmora
