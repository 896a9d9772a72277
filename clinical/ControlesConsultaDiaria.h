#pragma once

#include "clinical/CertificadosConsulta.h"

#include <array>

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;
class QTreeWidget;
class QWidget;

namespace velmora {

class TDatos;

namespace ui {
class DBLookupList;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The controls of the daily consultation window, made and laid out by setupUi: the patient sources
// and lists on the left, the consultations and sections on the right, the command buttons along
// the bottom, the wait panels and the two menus. The window adds what they do.
class ControlesConsultaDiaria
{
public:
    QListWidget* ListaBotones2 = nullptr; // patient sources
    QLabel* Caja2 = nullptr;
    // The patient lists; each highlights the patient in hand, and choosing a line makes its
    // patient the patient in hand.
    ui::DBLookupList* ListaPacientes = nullptr;     // all patients
    ui::DBLookupList* ListaPacientesHoy = nullptr;  // waiting room
    ui::DBLookupList* ListaPacientesHoy2 = nullptr; // booked today
    QTreeWidget* ListaConsultas = nullptr;
    QListWidget* ListaBotones = nullptr;            // sections
    QListWidget* ListaBotonesConductores = nullptr; // permit questionnaires
    ui::FunctionKeyButton* BotonNuevaConsulta = nullptr;
    ui::FunctionKeyButton* BotonImprimir = nullptr; // certificate-centre edition only
    ui::FunctionKeyButton* BotonBuscar = nullptr;
    ui::FunctionKeyButton* BotonBorrarConsulta = nullptr;
    ui::FunctionKeyButton* BotonFinConsulta = nullptr;
    ui::FunctionKeyButton* BotonCierre = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;
    // The "Causa Baja" status of the selected consultation (agenda-notes edition).
    QLabel* Shape1 = nullptr;
    // "Espere unos instantes" while the diagnoses (PanelEspera) or the complementary
    // explorations (PanelEspera2) load; the section window hides it once shown.
    QFrame* PanelEspera = nullptr;
    QFrame* PanelEspera2 = nullptr;
    QMenu* PopupMenu1 = nullptr; // status menu of ListaConsultas
    QAction* CausaBaja1 = nullptr;
    QAction* NOCausaBaja1 = nullptr;
    QAction* CausaAlta1 = nullptr;
    QMenu* PopupMenu2 = nullptr; // certificate print menu
    QAction* CuestionariosConductores1 = nullptr;
    QAction* PermisoConductores1 = nullptr;
    QAction* PermisoConductoresInterrumpido1 = nullptr;
    QAction* CuestionariosArmas1 = nullptr;
    QAction* PermisoArmas1 = nullptr;
    QAction* PermisoArmasInterrumpido1 = nullptr;
    QAction* SeguridadPrivada1 = nullptr;

protected:
    // Makes the controls on `ventana`, the patient lists over the tables of `datos`, with the
    // captions of the edition (`certificados`: the certificate-centre edition).
    void setupUi(QWidget* ventana, TDatos& datos, bool certificados);
    // The descriptions the information mode shows for the controls.
    void describirControles();
    // The print menu's items in the order of the certificate prints.
    std::array<QAction*, kCertificados> accionesCertificados() const;
    // Hides what the edition lacks: "Imprimir" outside the certificate-centre edition, "Cobro"
    // where there is no charge (`sinCobro`), the sections in the certificate-centre edition.
    void mostrarEdicion(bool certificados, bool sinCobro);
    // The patient list that shows list `modo` (ModoListaPacientes).
    ui::DBLookupList* lista(int modo) const;
    // Lays out the command buttons the edition left visible, and sizes the window.
    void colocarBotones(QWidget* ventana);
    // Shows wait panel `panel` over the middle of the window, its lower line blinking.
    void mostrarEspera(QFrame* panel);

    QGridLayout* m_botones = nullptr; // the command rows, filled once the edition hid its own
    QTimer* m_parpadeo = nullptr;     // blinks the line of the wait panels on show
};

} // namespace velmora
