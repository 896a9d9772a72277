/*
 * Builds the appointment window's widgets, menus and layouts, and gives the controls their help
 * texts. The window calls setupUi first, which creates the controls, hides or relabels some
 * according to the program's modes, and then lays them out; describirControles needs the pointers
 * this fills in. Modes and edition are read once, during these calls, so a later change of mode
 * does not alter a window already built. Qt's parent tree owns the objects, and the class's
 * pointers only refer to them. No signal is connected here: the window receives the events through
 * its filter and has to wire up the buttons and menus itself.
 */
#include "patients_agenda/ControlesCitasAgenda.h"

#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/DiaAgenda.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TColorCalendar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Makes a command button that carries its own key. `padre` owns it, so the caller must not delete
// it; the object name lets the button be found by name or addressed from a style sheet.
ui::FunctionKeyButton* boton(QWidget* padre, const char* nombre, const QString& texto,
                             const QKeySequence& tecla)
{
    auto* b = new ui::FunctionKeyButton(texto, tecla, padre);
    b->setObjectName(QLatin1String(nombre));
    return b;
}

} // namespace

// Works in three stages: create, adjust to the modes, lay out. The adjustments use buttons and
// menu entries already made, and the layouts take up the finished widgets, so a new control
// belongs in the first stage. Call it once per window, since it installs the window's main layout
// at the end.
void ControlesCitasAgenda::setupUi(QWidget* ventana, TDatos& datos)
{
    Calendario = new ui::TColorCalendar(ventana);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setStartOfWeek(Qt::Monday);
    EtiquetaMes = new QLabel(ventana);
    EtiquetaMes->setObjectName(QStringLiteral("EtiquetaMes"));
    EtiquetaMes->setAlignment(Qt::AlignCenter);
    // The label's own font is copied and only its weight changed, so family and size remain those
    // of the window.
    QFont negrita = EtiquetaMes->font();
    negrita.setBold(true);
    EtiquetaMes->setFont(negrita);
    BotonAnteriorMes = new QPushButton(QStringLiteral("<"), ventana);
    BotonAnteriorMes->setObjectName(QStringLiteral("BotonAnteriorMes"));
    BotonSiguienteMes = new QPushButton(QStringLiteral(">"), ventana);
    BotonSiguienteMes->setObjectName(QStringLiteral("BotonSiguienteMes"));

    ListaCitas = new QTreeWidget(ventana);
    ListaCitas->setObjectName(QStringLiteral("ListaCitas"));
    ListaCitas->setRootIsDecorated(false);
    // Lets Qt measure one row and reuse its height for the rest, which speeds up a long day; it
    // holds only while the rows are equally tall.
    ListaCitas->setUniformRowHeights(true);
    ListaCitas->setColumnCount(5);
    // The column count, the five headings from cabecerasAgenda and the five widths below go
    // together; a new column means changing all three, and also the fields lineaCita writes.
    ListaCitas->setHeaderLabels(cabecerasAgenda(opcionesLineasActuales()));
    // The day's columns keep their proportions and stay in view whole; the header keeps the
    // window's letter whatever the size of the day's.
    ui::fitColumnsToWidth(ListaCitas, ListaCitas->header(), {50, 300, 190, 90, 85});
    // Assigning the size to itself is not idle: it marks the size as explicitly set in this font.
    // Without that mark the header would inherit the list's size when the list's font is changed.
    QFont cabecera = ventana->font();
    cabecera.setPointSizeF(cabecera.pointSizeF());
    ListaCitas->header()->setFont(cabecera);
    // The window sees the list's events before the list does, so its eventFilter can take keys
    // away from it.
    ListaCitas->installEventFilter(ventana);
    // With this policy Qt opens no menu by itself; it emits customContextMenuRequested, and the
    // window has to answer by showing PopupMenu4.
    ListaCitas->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu4 = new QMenu(ventana);
    InsertarHora = PopupMenu4->addAction(QStringLiteral("Insertar Hora Manual"));
    InsertarHora->setShortcut(QKeySequence(Qt::Key_Insert));
    // Confines the Insert key to a focused widget that holds this action, instead of letting it
    // act across the whole window.
    InsertarHora->setShortcutContext(Qt::WidgetShortcut);
    InsertarHoraAutomtica1 = PopupMenu4->addAction(QStringLiteral("Insertar Hora Automática"));
    N7 = PopupMenu4->addSeparator();
    // The separator starts hidden together with the entry below it; show both or neither, or the
    // menu ends in a stray line.
    N7->setVisible(false);
    MostrarUsuariodelaCita1 = PopupMenu4->addAction(QStringLiteral("Mostrar Usuario de la Cita"));
    MostrarUsuariodelaCita1->setVisible(false);
    // Bound to the data source, so it shows the USUARIO of that source's current record; nobody
    // has to fill it by hand, and read-only keeps the booker from being overwritten.
    CampoUsuario = new ui::DBEdit(datos.AgendaConsultaSource, QStringLiteral("USUARIO"), ventana);
    CampoUsuario->setObjectName(QStringLiteral("CampoUsuario"));
    CampoUsuario->setReadOnly(true);
    CampoUsuario->setVisible(false);
    CampoUsuario->installEventFilter(ventana);

    Calendario->setContextMenuPolicy(Qt::CustomContextMenu);
    Calendario->installEventFilter(ventana);
    PopupMenu2 = new QMenu(ventana);
    VolveralafechaActual1 = PopupMenu2->addAction(QStringLiteral("&Volver a la fecha Actual"));
    VolveralafechaActual1->setShortcut(QKeySequence(Qt::Key_F11));
    AgendaManual1 = PopupMenu2->addAction(QStringLiteral("Agenda &Manual"));
    AgendaManual1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    AgendaManual1->setCheckable(true);
    AgendaAutomtica1 = PopupMenu2->addAction(QStringLiteral("Agenda &Automática"));
    AgendaAutomtica1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    AgendaAutomtica1->setCheckable(true);
    // The shortcuts act while the calendar has the focus.
    for (QAction* accion : {VolveralafechaActual1, AgendaManual1, AgendaAutomtica1}) {
        accion->setShortcutContext(Qt::WidgetShortcut);
        // Being in the menu is not enough for a widget shortcut: the action must also belong to
        // the calendar for F11, Alt+M and Alt+A to work when the calendar has the focus and the
        // menu is closed.
        Calendario->addAction(accion);
    }

    ListaPacientes = new ui::DBLookupList(ventana);
    ListaPacientes->setObjectName(QStringLiteral("ListaPacientes"));
    ListaPacientes->setFixedHeight(116);

    Panel1 = new QWidget(ventana);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ProgresoDia = new QProgressBar(Panel1);
    ProgresoDia->setObjectName(QStringLiteral("ProgresoDia"));
    ProgresoDia->setToolTip(QStringLiteral("Barra de progreso de ocupación"));
    // Matches the whole percentages that ocupacion returns, so the figure can be set without
    // scaling.
    ProgresoDia->setRange(0, 100);
    auto* capaPanel = new QVBoxLayout(Panel1);
    capaPanel->addWidget(new QLabel(QStringLiteral("Ocupación Día"), Panel1));
    capaPanel->addWidget(ProgresoDia);
    // Under the gauge: what the automatic booking's search shows while it looks for an hour.
    PanelBuscando = new QWidget(ventana);
    PanelBuscando->setObjectName(QStringLiteral("PanelBuscando"));
    auto* capaBuscando = new QVBoxLayout(PanelBuscando);
    auto* buscando = new QLabel(QStringLiteral("Buscando Hora Libre"), PanelBuscando);
    QFont negritaBuscando = buscando->font();
    negritaBuscando.setBold(true);
    buscando->setFont(negritaBuscando);
    capaBuscando->addWidget(buscando, 0, Qt::AlignCenter);
    capaBuscando->addWidget(new QLabel(QStringLiteral("Espere unos instantes"), PanelBuscando), 0,
                            Qt::AlignCenter);
    PanelBuscando->setVisible(false);
    auto* esperando = new QProgressBar(ventana);
    // Minimum and maximum both zero turn the bar into a busy indicator that moves without a value,
    // as the length of the wait is unknown.
    esperando->setRange(0, 0);
    esperando->setTextVisible(false);
    esperando->setMaximumHeight(8);
    // The member is a plain QWidget, which has no range or text settings; those are made through
    // the local pointer before it is stored.
    PanelEspera = esperando;
    PanelEspera->setObjectName(QStringLiteral("PanelEspera"));
    PanelEspera->setVisible(false);

    BotonPacienteNuevo = boton(ventana, "BotonPacienteNuevo", QStringLiteral("Crear Paciente"), Qt::Key_F4);
    BotonBuscar = boton(ventana, "BotonBuscar", QStringLiteral("Buscar"), Qt::Key_F2);
    BotonNuevaCita = boton(ventana, "BotonNuevaCita", QStringLiteral("Nueva"), Qt::Key_F5);
    BotonAnularCita = boton(ventana, "BotonAnularCita", QStringLiteral("Anular"), Qt::Key_F9);
    BotonObservaciones = boton(ventana, "BotonObservaciones", QStringLiteral("Notas"), Qt::Key_F12);
    BotonDoctor = boton(ventana, "BotonDoctor", QStringLiteral("Doctor"), Qt::Key_F7);
    BotonEstado = boton(ventana, "BotonEstado", QStringLiteral("Estado"), Qt::Key_F8);
    BotonImprimirCitas = boton(ventana, "BotonImprimirCitas", QStringLiteral("Imprimir"), Qt::Key_F3);
    BotonSalir = boton(ventana, "BotonSalir", QStringLiteral("Salir"), Qt::Key_Escape);
    BCDiaria = new QPushButton(QStringLiteral("C.Diaria"), ventana);
    BCDiaria->setObjectName(QStringLiteral("BCDiaria"));
    // Hidden by default; the notes and dental modes further down bring it back.
    BCDiaria->setVisible(false);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), ventana);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));

    PopupMenu1 = new QMenu(ventana);
    Saladeespera1 = PopupMenu1->addAction(QStringLiteral("Paciente en &Sala de espera"));
    PacienteenConsulta1 = PopupMenu1->addAction(QStringLiteral("Paciente en &Consulta"));
    N3 = PopupMenu1->addSeparator();
    FindeConsultadelpaciente1 = PopupMenu1->addAction(QStringLiteral("Co&bro de la Consulta del Paciente"));
    // No action group ties the three entries, so checking one leaves the others as they are;
    // whoever sets a state has to clear the rest.
    for (QAction* item : {Saladeespera1, PacienteenConsulta1, FindeConsultadelpaciente1})
        item->setCheckable(true);
    PopupMenu5 = new QMenu(ventana);
    ImprimirDia = PopupMenu5->addAction(QStringLiteral("Imprimir Día del Doctor Activo"));
    ImprimirDadeTodoslosDoctores1 =
        PopupMenu5->addAction(QStringLiteral("Imprimir Día de Todos los Doctores"));
    FichasdePacientesCitados1 = PopupMenu5->addAction(QStringLiteral("Ficha del Paciente Citado"));
    FichasdeTodas1 = PopupMenu5->addAction(QStringLiteral("Fichas de Todos los Pacientes Citados"));
    ListaPacientes->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu3 = new QMenu(ventana);
    BusquedadeCitasdelPaciente1 = PopupMenu3->addAction(QStringLiteral("Busqueda de Citas del Paciente"));
    PanelBusqueda = new QGroupBox(QStringLiteral("Busqueda de Citas del Paciente"), ventana);
    PanelBusqueda->setObjectName(QStringLiteral("PanelBusqueda"));
    Progreso = new QProgressBar(PanelBusqueda);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    // Another busy indicator: the search reports no percentage.
    Progreso->setRange(0, 0);
    Label2 = new QLabel(PanelBusqueda);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), PanelBusqueda);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    auto* capaBusqueda = new QVBoxLayout(PanelBusqueda);
    capaBusqueda->setContentsMargins(3, 3, 3, 3);
    capaBusqueda->addWidget(Label2);
    capaBusqueda->addWidget(Progreso);
    capaBusqueda->addWidget(BotonAceptar, 0, Qt::AlignHCenter);
    // Hiding the box hides the label, bar and button inside it, so showing it again brings back
    // all three.
    PanelBusqueda->setVisible(false);

    // No charging from the agenda in the reduced edition.
    if (EdicionReducida == 1) {
        // The separator goes with the charging entry, which is the only one beneath it.
        N3->setVisible(false);
        FindeConsultadelpaciente1->setVisible(false);
    }
    // Main and its action are tested before isEnabled, because either pointer may be null. The
    // button appears only if that action is enabled.
    if (activo(ModoNotasAgenda) && Main && Main->Action(4) && Main->Action(4)->isEnabled())
        BCDiaria->setVisible(true);
    // Comes after the notes mode so that it wins: with both modes active the button reads
    // "Avisos", and in dental mode it shows even if the action above is disabled.
    if (activo(ModoDental)) {
        BCDiaria->setText(QStringLiteral("A&visos"));
        BCDiaria->setVisible(true);
    }

    // The layout: calendar, month and patients on the left; the day list and the commands
    auto* mes = new QHBoxLayout;
    mes->addWidget(BotonAnteriorMes);
    // The stretch gives the label the width left between the arrows, which keeps them at the edges
    // as month names vary in length.
    mes->addWidget(EtiquetaMes, 1);
    mes->addWidget(BotonSiguienteMes);
    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(mes);
    izquierda->addWidget(Calendario);
    izquierda->addWidget(Panel1);
    izquierda->addWidget(PanelBuscando);
    izquierda->addWidget(ListaPacientes);
    // Takes up the spare height at the bottom, so the controls above stay together at the top when
    // the window grows.
    izquierda->addStretch(1);
    // The commands in two rows under the whole window: in one row they would make the window
    // wider than the 800-pixel display the program runs on.
    auto* botones = new QGridLayout;
    botones->setHorizontalSpacing(6);
    botones->setVerticalSpacing(4);
    // The eleven buttons, at six to a row, make one row of six and one of five. The list's order
    // is the order on screen.
    ui::arrangeButtonRows(botones,
                          {BotonPacienteNuevo, BotonBuscar, BotonNuevaCita, BotonAnularCita,
                           BotonObservaciones, BotonDoctor, BotonEstado, BotonImprimirCitas, BCDiaria,
                           BotonSalir, BotonAyuda},
                          6);
    auto* derecha = new QVBoxLayout;
    // Only the day list stretches. The panels under it take no room while hidden and shorten the
    // list when shown.
    derecha->addWidget(ListaCitas, 1);
    derecha->addWidget(PanelEspera);
    derecha->addWidget(PanelBusqueda);
    derecha->addWidget(CampoUsuario);
    auto* columnas = new QHBoxLayout;
    columnas->addLayout(izquierda);
    // Extra width goes to the day list; the calendar column keeps its natural width.
    columnas->addLayout(derecha, 1);
    // Passing the window installs this as its layout, and addLayout then hands the nested layouts
    // over to it, so none needs deleting.
    auto* capa = new QVBoxLayout(ventana);
    capa->addLayout(columnas, 1);
    capa->addLayout(botones);
}

// Call after setupUi, since the control pointers are null until then. The texts are what the user
// reads, so they have to be kept in step by hand with the buttons' behaviour.
void ControlesCitasAgenda::describirControles()
{
    using ui::InformationMode;
    // The literals contain accented letters, so they are decoded as UTF-8; reading them as Latin-1
    // would show two wrong characters for each accent.
    const auto describir = [](QWidget* control, const char* texto) {
        InformationMode::setDescription(control, QString::fromUtf8(texto));
    };
    describir(BotonSiguienteMes, "Botón utilizado para mover el calendario al mes siguiente.");
    describir(BotonAnteriorMes, "Botón utilizado para mover el calendario al mes anterior.");
    describir(BotonNuevaCita,
              "Botón utilizado para insertar una nueva cita. La tecla de función asignada es INSERT");
    describir(BotonAnularCita,
              "Botón utilizado para anular la cita seleccionada. La tecla de función asignada es SUPR");
    describir(BotonObservaciones, "Botón utilizado para ver notas hechas sobre la cita seleccionada. La "
                                  "tecla de función asignada es F5");
    describir(BotonPacienteNuevo,
              "Botón utilizado para crear un nuevo paciente. La tecla de función asignada es F4");
    describir(BotonImprimirCitas,
              "Botón utilizado para imprimir todas las citas previstas para el día seleccionado en el "
              "calendario o las fichas de todos los pacientes citados para dicho día. La tecla de función "
              "asignada es F3");
    describir(BotonSalir,
              "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    describir(BotonDoctor, "Botón utilizado para seleccionar el doctor. La tecla de función asignada es F7");
    describir(BotonBuscar, "Botón utilizado para buscar pacientes. La tecla de función asignada es F2");
    describir(BotonEstado, "Botón utilizado para indicar la situación del paciente: si está en espera, en "
                           "consulta o fin de consulta. La tecla de función asignada es F8");
    // Uses the same dental test as the button's caption in setupUi, so that caption and
    // description speak of the same command.
    describir(BCDiaria, activo(ModoDental)
                            ? "Botón utilizado para consultar los avisos que tiene el doctor pendientes "
                              "de realizar."
                            : "Botón utilizado para acceder a Consulta Diaria.");
    describir(Calendario, "Día actualmente seleccionado de la agenda.");
    describir(ListaPacientes, "Pacientes posibles a seleccionar para realizar la consulta.");
    describir(ListaCitas, "Horario de consulta del día seleccionado.");
}

} // namespace velmora
