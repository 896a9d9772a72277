/*
 * Builds the window of the daily consultation, or of the permit centre when `certificados` is set,
 * and keeps pointers to its controls for the code that drives them. setupUi must run first, since
 * the other methods use the pointers it fills in. mostrarEdicion then hides what the edition
 * lacks, and colocarBotones lays out the command buttons that remain. The waiting panels stand
 * outside the layouts: mostrarEspera centres and shows one, and a shared timer blinks its second
 * line until no panel is visible. No handler for the buttons, lists or menu actions is connected
 * here.
 */
#include "clinical/ControlesConsultaDiaria.h"

#include "clinical/PacientesConsulta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The parent given as `padre` owns the button, so callers keep a plain pointer and never delete
// it.
ui::FunctionKeyButton* botonFuncion(const QString& texto, const QKeySequence& tecla, const QString& nombre,
                                    QWidget* padre)
{
    auto* b = new ui::FunctionKeyButton(texto, tecla, padre);
    b->setObjectName(nombre);
    return b;
}

// A patient list whose highlighted line is the patient in hand.
ui::DBLookupList* listaPacientes(db::Table& tabla, const QString& nombre, QWidget* padre)
{
    auto* lista = new ui::DBLookupList(padre);
    lista->setObjectName(nombre);
    // CODIGO_PACIENTE is the key field that ties a line to its patient; the two columns below are
    // only what the user reads.
    lista->setListTable(tabla, QStringLiteral("CODIGO_PACIENTE"));
    lista->setColumns({{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                       {QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    lista->setColumnsFitWidth(true);
    return lista;
}

// A navy "Espere unos instantes" panel with a blinking line under it.
QFrame* panelEspera(const QString& nombre, const QString& cargando, QWidget* padre)
{
    auto* panel = new QFrame(padre);
    panel->setObjectName(nombre);
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    // The panel's object name is put into the selector, so the navy background applies to this
    // frame alone. A bare QFrame rule would also match the labels, because QLabel derives from
    // QFrame. setObjectName must receive the same `nombre` or the background is lost.
    panel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: navy; } QLabel { color: white; }").arg(nombre));
    auto* capa = new QVBoxLayout(panel);
    auto* espere = new QLabel(QStringLiteral("Espere unos instantes"), panel);
    espere->setAlignment(Qt::AlignCenter);
    auto* linea = new QLabel(cargando, panel);
    // The timer in setupUi finds the blinking label by this name. Both panels use the same one
    // without conflict, because the search is made inside a single panel.
    linea->setObjectName(QStringLiteral("Parpadeo"));
    linea->setAlignment(Qt::AlignCenter);
    capa->addWidget(espere);
    capa->addWidget(linea);
    // The fixed size keeps the panel from changing shape while its line blinks, and gives
    // mostrarEspera a known size to centre.
    panel->setFixedSize(320, 90);
    panel->hide();
    return panel;
}

} // namespace

// Creates every control as a child of `ventana` or of one of its children, so the window destroys
// them all. Call it once, on a window that has no layout yet, and with the three patient tables of
// `datos` already created, since their pointers are dereferenced here.
void ControlesConsultaDiaria::setupUi(QWidget* ventana, TDatos& datos, bool certificados)
{
    // The permit title wins over the edition: with `certificados` set, EdicionCutora is not even
    // consulted.
    if (certificados)
        ventana->setWindowTitle(QStringLiteral("Gestión de Permisos"));
    else if (activo(EdicionCutora))
        ventana->setWindowTitle(QStringLiteral("Consulta Diaria (Historias)"));
    else
        ventana->setWindowTitle(QStringLiteral(" Consulta Diaria"));

    ListaBotones2 = new QListWidget(ventana);
    ListaBotones2->setObjectName(QStringLiteral("ListaBotones2"));
    Caja2 = new QLabel(QStringLiteral(" Pacientes "), ventana);
    Caja2->setObjectName(QStringLiteral("Caja2"));
    // Each of the three lists has its own table, so they do not share a current record. They take
    // turns in the same place of the left column; only the full list starts visible, and lista()
    // tells which one belongs to a mode.
    ListaPacientes = listaPacientes(*datos.Pacientes, QStringLiteral("ListaPacientes"), ventana);
    ListaPacientesHoy = listaPacientes(*datos.AuxPacientes, QStringLiteral("ListaPacientesHoy"), ventana);
    ListaPacientesHoy2 = listaPacientes(*datos.AuxPacientes2, QStringLiteral("ListaPacientesHoy2"), ventana);
    ListaPacientesHoy->hide();
    ListaPacientesHoy2->hide();

    ListaConsultas = new QTreeWidget(ventana);
    ListaConsultas->setObjectName(QStringLiteral("ListaConsultas"));
    ListaConsultas->setRootIsDecorated(false);
    ListaConsultas->setColumnCount(3);
    ListaConsultas->setHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Doctor"),
         certificados ? QStringLiteral("Permiso") : QStringLiteral("Motivo de la Consulta")});
    // One width for each of the three columns, in header order: 80 for the date, 210 for the
    // doctor and 259 for the permit or reason, 549 in all. A change in the column count needs a
    // change here too.
    ui::fitColumnsToWidth(ListaConsultas, ListaConsultas->header(), {80, 210, 259});
    ListaBotones = new QListWidget(ventana);
    ListaBotones->setObjectName(QStringLiteral("ListaBotones"));
    ListaBotonesConductores = new QListWidget(ventana);
    ListaBotonesConductores->setObjectName(QStringLiteral("ListaBotonesConductores"));
    ListaBotonesConductores->setVisible(certificados);

    Shape1 = new QLabel(ventana);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(20, 20);
    Shape1->hide();
    PanelEspera =
        panelEspera(QStringLiteral("PanelEspera"), QStringLiteral("Cargando Lista de Diagnósticos"), ventana);
    PanelEspera2 = panelEspera(QStringLiteral("PanelEspera2"),
                               QStringLiteral("Cargando Lista de Pruebas Médicas"), ventana);
    // Created stopped; mostrarEspera starts it. At 500 ms a tick, the line is on for half a second
    // and off for the next.
    m_parpadeo = new QTimer(ventana);
    m_parpadeo->setInterval(500);
    // The handler captures this object, which must therefore outlive the timer. Using `ventana` as
    // context drops the connection when the window is destroyed.
    QObject::connect(m_parpadeo, &QTimer::timeout, ventana, [this] {
        bool alguno = false;
        for (QFrame* panel : {PanelEspera, PanelEspera2}) {
            if (!panel->isVisible())
                continue;
            alguno = true;
            // The panel is known to be visible at this point, so the label's isVisible() reflects
            // its own state and negating it makes the blink.
            if (auto* linea = panel->findChild<QLabel*>(QStringLiteral("Parpadeo")))
                linea->setVisible(!linea->isVisible());
        }
        // Nobody has to stop the timer: whoever hides the last panel just hides it, and the next
        // tick finds none visible and stops.
        if (!alguno)
            m_parpadeo->stop();
    });

    BotonNuevaConsulta =
        botonFuncion(certificados ? QStringLiteral("Nuevo") : QStringLiteral("Nueva"),
                     QKeySequence(Qt::Key_F4), QStringLiteral("BotonNuevaConsulta"), ventana);
    BotonImprimir = botonFuncion(QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F8),
                                 QStringLiteral("BotonImprimir"), ventana);
    BotonBuscar = botonFuncion(QStringLiteral("Buscar"), QKeySequence(Qt::Key_F2),
                               QStringLiteral("BotonBuscar"), ventana);
    BotonBorrarConsulta = botonFuncion(QStringLiteral("Borrar"), QKeySequence(Qt::Key_F9),
                                       QStringLiteral("BotonBorrarConsulta"), ventana);
    BotonFinConsulta = botonFuncion(QStringLiteral("Cobro"), QKeySequence(Qt::CTRL | Qt::Key_F10),
                                    QStringLiteral("BotonFinConsulta"), ventana);
    BotonCierre = botonFuncion(QStringLiteral("Cierre"), QKeySequence(Qt::Key_F10),
                               QStringLiteral("BotonCierre"), ventana);
    BotonSalir = botonFuncion(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape),
                              QStringLiteral("BotonSalir"), ventana);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), ventana);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    BotonAyuda->setFixedWidth(34);

    PopupMenu1 = new QMenu(ventana);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CausaBaja1 = PopupMenu1->addAction(QStringLiteral("Causa Baja"));
    NOCausaBaja1 = PopupMenu1->addAction(QStringLiteral("NO Causa Baja"));
    CausaAlta1 = PopupMenu1->addAction(QStringLiteral("Causa Alta"));
    PopupMenu2 = new QMenu(ventana);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The actions are added in the same order in which accionesCertificados() returns them; keep
    // both in step when adding one.
    CuestionariosConductores1 = PopupMenu2->addAction(QStringLiteral("Cuestionarios Conductores"));
    PermisoConductores1 = PopupMenu2->addAction(QStringLiteral("Permiso Conductores"));
    PermisoConductoresInterrumpido1 =
        PopupMenu2->addAction(QStringLiteral("Permiso Conductores Interrumpido"));
    CuestionariosArmas1 = PopupMenu2->addAction(QStringLiteral("Cuestionarios Armas"));
    PermisoArmas1 = PopupMenu2->addAction(QStringLiteral("Permiso Armas"));
    PermisoArmasInterrumpido1 = PopupMenu2->addAction(QStringLiteral("Permiso Armas Interrumpido"));
    SeguridadPrivada1 = PopupMenu2->addAction(QStringLiteral("Seguridad Privada"));

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(ListaBotones2);
    izquierda->addWidget(Caja2);
    // The three lists have the same stretch, and a hidden widget takes no room in a box layout, so
    // whichever is visible fills the column.
    izquierda->addWidget(ListaPacientes, 1);
    izquierda->addWidget(ListaPacientesHoy, 1);
    izquierda->addWidget(ListaPacientesHoy2, 1);
    auto* cabecera = new QHBoxLayout;
    cabecera->addStretch();
    cabecera->addWidget(Shape1);
    auto* derecha = new QVBoxLayout;
    derecha->addLayout(cabecera);
    derecha->addWidget(ListaConsultas, 1);
    derecha->addWidget(ListaBotones);
    derecha->addWidget(ListaBotonesConductores);
    auto* arriba = new QHBoxLayout;
    // The sides share the width 2 to 3: about 320 pixels for the patients and 480 for the
    // consultations in an 800-pixel window, before margins and minimum sizes.
    arriba->addLayout(izquierda, 2);
    arriba->addLayout(derecha, 3);
    // The commands are placed once the edition has hidden its own.
    m_botones = new QGridLayout;
    auto* capa = new QVBoxLayout(ventana);
    capa->addLayout(arriba, 1);
    capa->addLayout(m_botones);
}

// Gives the controls the help texts of the information mode. It needs the controls that setupUi
// creates; the literals are read as UTF-8 because of their accents.
void ControlesConsultaDiaria::describirControles()
{
    using ui::InformationMode;
    const auto d = [](QWidget* control, const char* texto) {
        InformationMode::setDescription(control, QString::fromUtf8(texto));
    };
    d(BotonNuevaConsulta, "Botón utilizado para crear una nueva consulta manual o automática al paciente "
                          "seleccionado en la lista. La tecla de función asignada es F4");
    d(BotonBuscar,
      "Botón utilizado para realizar una búsqueda de pacientes. La tecla de función asignada es F2");
    d(BotonBorrarConsulta,
      "Botón utilizado para borrar la consulta seleccionada. La tecla de función asignada es F9");
    d(BotonFinConsulta,
      "Botón utilizado para finalizar la consulta seleccionada. La tecla de función asignada es F10");
    d(BotonCierre,
      "Botón utilizado para cerrar la consulta seleccionada, protegiendo de este modo los datos de "
      "la misma. La tecla de función asignada es F10");
    d(BotonSalir, "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    for (QWidget* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        d(lista, "Lista de todos los pacientes o relativos a la consulta del día actual.");
    d(ListaConsultas, "Lista de las consultas realizadas al paciente actualmente seleccionado.");
    d(ListaBotones2,
      "Lista de opciones: ver sólo pacientes en sala de espera, ver sólo pacientes citados hoy, "
      "ver todos los pacientes y búsqueda de consultas que coinciden.");
    // The two texts differ only in the F7 entry: work done in dental mode, complementary
    // examinations otherwise.
    if (activo(ModoDental))
        d(ListaBotones,
          "Lista de opciones para obtener información sobre el paciente: historial (tecla de "
          "función F5), historia actual (tecla F6), trabajos realizados (tecla F7), "
          "exploraciones realizadas (tecla F8), tratamientos (tecla F11), informes (tecla F12).");
    else
        d(ListaBotones,
          "Lista de opciones para obtener información sobre el paciente: historial (tecla de "
          "función F5), historia actual (tecla F6), exploraciones complementarias (tecla F7), "
          "exploraciones realizadas (tecla F8), tratamientos (tecla F11), informes (tecla F12).");
}

// Returns the permit actions in menu order, so that callers can treat them by index. The array has
// kCertificados places: more entries than that do not compile, while fewer would leave null
// pointers at the end.
std::array<QAction*, kCertificados> ControlesConsultaDiaria::accionesCertificados() const
{
    return {CuestionariosConductores1, PermisoConductores1, PermisoConductoresInterrumpido1,
            CuestionariosArmas1,       PermisoArmas1,       PermisoArmasInterrumpido1,
            SeguridadPrivada1};
}

// Call it after mostrarEdicion, because the arrangement depends on which buttons are hidden by
// then.
void ControlesConsultaDiaria::colocarBotones(QWidget* ventana)
{
    // A button the edition hides leaves no gap; the rows fit the program's 800-pixel display.
    ui::arrangeButtonRows(m_botones,
                          {BotonNuevaConsulta, BotonImprimir, BotonBuscar, BotonBorrarConsulta,
                           BotonFinConsulta, BotonCierre, BotonSalir, BotonAyuda},
                          7);
    // As large as the program's display lets the window be: the lists show their columns whole.
    ventana->resize(800, 560);
}

// Centres the panel over its parent as the window is sized now; in an 800 by 560 window, a 320 by
// 90 panel goes to (240, 235). It does not follow a later resize.
void ControlesConsultaDiaria::mostrarEspera(QFrame* panel)
{
    const QWidget* ventana = panel->parentWidget();
    panel->move((ventana->width() - panel->width()) / 2, (ventana->height() - panel->height()) / 2);
    // Raised because the panel shares its parent with the lists and would otherwise be covered by
    // siblings above it in the stacking order.
    panel->raise();
    panel->show();
    // Paints at once instead of waiting for the event loop, so the notice is seen even if the
    // caller goes straight into a long load. The blinking does need the event loop to run.
    panel->repaint();
    m_parpadeo->start();
}

// Only hides, never shows again, so a window cannot go back to another edition through this call.
// `certificados` must be the value given to setupUi, which decided there whether
// ListaBotonesConductores is visible; with differing values both section lists could end up
// hidden, or both shown.
void ControlesConsultaDiaria::mostrarEdicion(bool certificados, bool sinCobro)
{
    // Outside the certificate-centre edition there is nothing to print; in it the permit
    // questionnaires take the place of the sections.
    if (!certificados)
        BotonImprimir->hide();
    if (sinCobro)
        BotonFinConsulta->hide();
    if (certificados) {
        ListaBotones->setEnabled(false);
        ListaBotones->hide();
    }
}

// Any mode other than the waiting room or today's appointments gives the full patient list, so the
// result is never null once setupUi has run. It only picks the list; showing it and hiding the
// others is left to the caller.
ui::DBLookupList* ControlesConsultaDiaria::lista(int modo) const
{
    if (modo == ListaSalaEspera)
        return ListaPacientesHoy;
    if (modo == ListaCitadosHoy)
        return ListaPacientesHoy2;
    return ListaPacientes;
}

} // namespace velmora
