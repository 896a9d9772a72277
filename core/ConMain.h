#pragma once

#include "core/Usuarios.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;

namespace velmora {

namespace ui {
class FormBase;
}

// Windows that the main window's actions open are registered by their class name ("TPaciente")
// by the subsystem that builds them; an action whose window is not registered tells the person
// that it is not available in this version.
using FabricaVentana = std::function<ui::FormBase*(QWidget* parent)>;
void registrarVentana(const QString& clase, FabricaVentana fabrica);
bool ventanaRegistrada(const QString& clase);
// The classes registered so far, in name order.
QStringList ventanasRegistradas();
// Creates the registered window `clase` over `parent`, not shown; nullptr when this version has
// no such window, or when the window's factory refused to open it (having told the person why).
ui::FormBase* crearVentana(const QString& clase, QWidget* parent);
// Whether the main window opens `clase` as a child window inside it (rather than as a dialog).
bool ventanaHija(const QString& clase);

// The notice of an action whose window this version does not have.
QString textoNoDisponible(const QString& entrada);
// Runs the registered window `clase` as a modal dialog through the dialog runner and returns
// its result code; when this version has no such window, shows the notice (naming `entrada`,
// or the class) and returns -1; -1 too when the window refused to open.
int ejecutarVentana(const QString& clase, QWidget* parent, const QString& entrada = {});
// Creates the registered window `clase` and shows it without a modal loop (a window that stays
// open beside the one that opened it); it is freed when it closes. When this version has no such
// window, shows the notice and returns nullptr; nullptr too when the window refused to open.
ui::FormBase* mostrarVentana(const QString& clase, QWidget* parent, const QString& entrada = {});

// The MDI child windows' open flags. A child opened from an action sets its flag while it is
// open; the change of user (Action27) is possible only while none is set.
extern quint8 PacienteAbierto;
extern quint8 CitasAgendaAbierto;
extern quint8 TratamientoAbierto;
extern quint8 ConfiguracionAgendaAbierto;
extern quint8 ConsultaDiariaAbierto;
extern quint8 PedidoMaterialAbierto;
extern quint8 EntradaMaterialAbierto;
extern quint8 PedidoProtesicoAbierto;
extern quint8 EntradaProtesicoAbierto;
extern quint8 PresupuestoAbierto;
extern quint8 TrabajosConsultaAbierto;
extern quint8 SalidaMaterialAbierto;
// Set by the appointment book when a booking is to be made under another doctor's password.
extern quint8 CitaOtroDoctor;
// The backup window's mode: 0 makes a backup, 1 restores one.
extern quint8 ModoRestaurar;

// The main window: an MDI parent with the menu of the whole system (Action1 to Action57), the
// logos, the Cutora dashboard, the change of user, the help entries and the two timers.
class TMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // ActionN; nullptr for a number without an action (30, 49).
    QAction* Action(int numero) const;
    // The menu entry of ActionN. Hiding the entry leaves the action and its shortcut working;
    // disabling the action greys the entry.
    QAction* entrada(int numero) const;
    // The divider line right after (or before) ActionN's entry in its menu; nullptr when none.
    QAction* separadorTras(int numero) const;
    QAction* separadorAntes(int numero) const;
    // The menus by their captions' plain names: "Agenda", "Almacen", "Presupuestos", "Listados",
    // "Configurar", "Utilidades", "Ayuda".
    QMenu* menu(const QString& nombre) const;

    QMdiArea* areaHijas() const { return m_area; }
    // Runs ActionN as the menu does (a disabled action does nothing).
    void ejecutar(int numero);

    // The login of `formulario` over the main window. Before the form shows, the entries an
    // earlier login hid are shown again and (Cutora's form) the dashboard goes off; the user who
    // logs in brings his rights and name; when the form has closed the password label goes and
    // the dashboard comes back, or after a failed Cutora login only its "Salir". True when a user
    // logged in.
    bool PedirClave(FormularioClave formulario);
    // Login: the entries that a previous login of `formulario` may have hidden are shown again.
    void RestaurarEntradasLogin(FormularioClave formulario);
    // Login: applies a user's rights to the actions (the one routine every path that re-enables
    // actions goes through), sets the caption with the user's name.
    void AplicarDerechos(const DerechosUsuario& derechos, FormularioClave formulario, const QString& usuario);
    // After a start-up without a login, every item of the menu bar is hidden and nothing but
    // closing works: every action (and so every shortcut) but "&Salir" is disabled, and of the
    // dashboard only "Salir" is left.
    void OcultarMenu();
    // The caption of the edition followed by the user's name, as a login of `formulario` sets it.
    static QString tituloUsuario(FormularioClave formulario, const QString& usuario);

    // The label "Introduzca la clave de Usuario" shown while a change of user asks for a password.
    QLabel* LClave = nullptr;
    QLabel* Image1 = nullptr;                  // logo of the main edition
    QLabel* Image2 = nullptr;                  // logo of the ZEV edition
    QWidget* Image3 = nullptr;                 // the Cutora dashboard
    QToolButton* botonPanel(int numero) const; // BNUB1 .. BNUB18
    QLabel* etiquetaPanel(int numero) const;   // LNUB1 .. LNUB18
    // Switches the dashboard's buttons on or off and recolours their labels.
    void ActivarPanelBotones(bool activar);
    // After a failed Cutora login only the dashboard's "Salir" stays usable.
    void SoloBotonSalir();

    // The change of user (Action27) and the booking for another doctor (Timer2).
    void CambiarUsuario();
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    void Timer2Timer();

    // Opens `clase` as ActionN does: a child window inside the main window or a modal dialog.
    // With no action (0), a window that has an open flag (the budget window) opens as a child.
    // False when the window is not registered (the notice was shown).
    bool abrirVentana(int numero, const QString& clase);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Entrada;
    void crearMenus();
    void crearPanel();
    void aplicarEdicion();
    void aplicarMenuReducido();
    void aplicarTresDecimales();
    void Timer1Timer();
    void ayuda();
    void desactivarLoginAnterior();
    bool iniciarSesion(FormularioClave formulario);
    // The rights routine: disables what the user's rights deny (everything but closing when
    // nobody logged in).
    void aplicarDerechosAcciones();
    // A child window opened by ActionN (0: none) or closed: its open flag and the actions it keeps
    // from being used while open.
    void hijaAbierta(QObject* ventana, int numero, const QString& clase);
    void hijaCerrada(QObject* ventana, const QString& clase);
    bool bloqueada(int numero) const;
    quint8* banderaDe(const QString& clase) const;
    QString claseDeAccion(int numero) const;

    QMdiArea* m_area = nullptr;
    QHash<int, QAction*> m_acciones;
    QHash<int, QAction*> m_entradas;
    QHash<int, QAction*> m_separadorTras;
    QHash<int, QAction*> m_separadorAntes;
    QHash<QString, QMenu*> m_menus;
    QList<QToolButton*> m_botonesPanel;
    QList<QLabel*> m_etiquetasPanel;
    bool m_menuReducidoAplicado = false;
    bool m_sinUsuario = false;
    // The actions each open child window keeps disabled.
    QHash<QObject*, QList<int>> m_bloqueos;
    QList<QMetaObject::Connection> m_cierresHijas; // child windows' ends, cut when the main window goes
    DerechosUsuario m_derechos;
};

// The main window of the run; set by the start-up.
extern TMain* Main;

} // namespace velmora
