#pragma once

#include "clinical/ControlesConsultaDiaria.h"
#include "clinical/PacientesConsulta.h"
#include "clinical/RegistrosConsulta.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/SubWindowActivation.h"

#include <QColor>
#include <QDate>
#include <functional>

namespace velmora {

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
// In the certificate-centre edition ("Gestión de Permisos") the sections give way to the permit
// questionnaires and "Imprimir" (F8) drops down the certificate print menu, whose items print
// through the certificate module (ImpresionCertificados) from the consultation's rows.
class TConsultaDiaria : public ui::FormBase, public ControlesConsultaDiaria
{
    Q_OBJECT

public:
    explicit TConsultaDiaria(QWidget* parent = nullptr);
    ~TConsultaDiaria() override;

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
    void AbrirHistorial();
    void AbrirHistoriaActual();
    void AbrirPruebasConsulta();
    void AbrirTrabajos();
    void AbrirExploracion();
    void AbrirDiagnosticoTratamiento();
    void AbrirInformes();
    void CargarCuestionarios(int tipo);
    void ListaBotonesConductoresDblClick();
    void BotonImprimirClick();
    void PopupMenu2Popup();
    void CuestionariosConductores1Click() { imprimirCertificado(0); }
    void PermisoConductores1Click() { imprimirCertificado(1); }
    void PermisoConductoresInterrumpido1Click() { imprimirCertificado(2); }
    void CuestionariosArmas1Click() { imprimirCertificado(3); }
    void PermisoArmas1Click() { imprimirCertificado(4); }
    void PermisoArmasInterrumpido1Click() { imprimirCertificado(5); }
    void SeguridadPrivada1Click() { imprimirCertificado(6); }
    void BotonBuscarClick();
    void BotonNuevaConsultaClick();
    void ListaConsultasDblClick();
    void BotonBorrarConsultaClick();
    void BotonCierreClick();
    void BotonFinConsultaClick();
    void BotonSalirClick();
    void ListaConsultasClick();
    void CausaBaja1Click() { ponerCausa(QStringLiteral("1")); }
    void NOCausaBaja1Click() { ponerCausa(QStringLiteral("2")); }
    void CausaAlta1Click() { ponerCausa(QStringLiteral("3")); }
    void FormActivate();
    void FormDeactivate();
    void FormClick();

    // The rows of ListaConsultas as "dd/mm/yyyy;USUARIO;DIAGNOSTICO".
    QStringList lineasConsultas() const;
    // Selects row `fila` of ListaConsultas as a click does.
    void seleccionarConsulta(int fila);
    // The patient list on show.
    ui::DBLookupList* listaVisible() const;
    // The colour Shape1 shows while it is visible.
    QColor colorCausa() const { return m_colorCausa; }
    // The questionnaire kind of a consultation's permit: 1 driving, 2 firearms (also for any
    // reason but the driving ones), 3 both. The questionnaire list and the windows its lines open
    // follow it.
    static int tipoCuestionarios(const QString& permiso);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);
    QString paciente() const;
    QDate fechaSeleccionada() const;
    // Takes FechaConsultaActiva from the selected row; the date it holds.
    QDate tomarFechaActiva();
    // Takes FechaConsultaActiva from the selected row and positions Consulta on it; false when
    // the consultation is gone.
    bool situarSeleccionada();
    // Makes `codigo` the patient in hand.
    void elegirPaciente(const QString& codigo);
    // The lists highlight the patient in hand and, when he is not the one listed, his
    // consultations are listed.
    void seguirPacienteActual();
    void refrescarListas();
    // Shows patient list `modo` with its caption and sources.
    void mostrarLista(int modo);
    void aplicarFiltroPropios();
    void releerPacientes();
    void buscarPaciente(bool enfocar);
    // Opens section `clase` modally on the selected consultation under the edit-rights rule;
    // returns the rule's state for that consultation, which the section ran under. A consultation
    // gone opens nothing.
    EstadoConsulta abrirSeccion(const QString& clase, const QString& entrada);
    // Whether the consultation of `fecha` a command is about to act on is still stored (Consulta
    // then stands on it). One another workstation deleted since it was listed is said to be gone,
    // and the list shows the patient's consultations as they are stored.
    bool consultaPresente(const QDate& fecha);
    // The edit-rights state of the consultation Consulta stands on (after consultaPresente).
    EstadoConsulta estadoSituada() const;
    // Runs `escribir`, a write on the selected consultation that tells whether it found it, and
    // lists the consultations as it left them. A consultation gone, or closed by another user,
    // meanwhile is said so; nothing was written then.
    void escribirConsulta(const std::function<bool()>& escribir);
    void ponerCausa(const QString& valor);
    void mostrarCausa(const QString& valor);
    void seleccionCertificados();
    void imprimirCertificado(int item);

    RegistrosConsulta m_registros;
    FiltroPacientesConsulta m_filtroPropios;
    bool m_accion22Desactivada = false;
    // The patient whose consultations ListaConsultas holds.
    QString m_pacienteListado;
    QColor m_colorCausa;
    ui::SubWindowActivation m_activacion;
};

} // namespace velmora
