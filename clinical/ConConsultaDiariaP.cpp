/*
 * Browses the stored snapshots of a patient's consultations without changing them, and offers a
 * small chooser that leads to this browser or to a patients viewer. The patient in hand drives the
 * window: a pick or a search changes it, seguirPacienteActual follows it and CargarConsultas
 * refills the rows. Before the details, the current history, the treatment or the report open,
 * tomarInstantanea must run, because it copies the row's date and number into the globals
 * FechaConsultaP and AutoConsultaP and positions ConsultaP. The enabled state of ListaBotones
 * tells the rest of the window whether there is a snapshot to open. Closing the window undoes the
 * read-only state, the range and the patient order it set up.
 */
#include "clinical/ConConsultaDiariaP.h"

#include "clinical/ConHistoriaActual.h"
#include "clinical/VisoresModificaciones.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConsultaDiariaP");
// Used both to write FechaConsultaP and to parse it back in AbrirInforme, so the two directions
// must keep sharing it.
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
// Roles under which column 0 of a ListaConsultas row keeps the snapshot's date and number;
// tomarInstantanea reads them back.
constexpr int kRolFecha = Qt::UserRole;
constexpr int kRolNumero = Qt::UserRole + 1;

// A navy "Espere unos instantes" panel, as the daily consultation shows while the diagnoses load.
QFrame* panelEsperaCarga(QWidget* padre)
{
    auto* panel = new QFrame(padre);
    // The name must match the selector in the style sheet below, or the panel loses its navy
    // background.
    panel->setObjectName(QStringLiteral("PanelEspera"));
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QFrame#PanelEspera { background: navy; } QLabel { color: white; }"));
    auto* capa = new QVBoxLayout(panel);
    for (const QString& texto :
         {QStringLiteral("Espere unos instantes"), QStringLiteral("Cargando Lista de Diagnósticos")}) {
        auto* linea = new QLabel(texto, panel);
        linea->setAlignment(Qt::AlignCenter);
        capa->addWidget(linea);
    }
    // The panel belongs to no layout, so it needs its own size; AbrirTratamiento centres it from
    // these measures.
    panel->setFixedSize(320, 90);
    panel->hide();
    return panel;
}

} // namespace

// The order matters: the tables are claimed before their index and cursor are touched, the widgets
// exist before they are described, and the patient in hand is set before the lists follow him.
TConsultaDiariaP::TConsultaDiariaP(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::ConsultaP, parent)
{
    setObjectName(QStringLiteral("TConsultaDiariaP"));
    setWindowTitle(QStringLiteral(" Consulta Diaria (Modificaciones)"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Every window opened from here is read-only while this one is open.
    m_soloLectura.emplace(EstadoConsulta::SoloLectura);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    for (db::Table* tabla :
         {Datos->AuxAgendaConsulta, Datos->ConsultaP, Datos->Pacientes, Datos->Doctores, Datos->Diagnosticos,
          Datos->AgendaConsulta, Datos->SistemaCalendario, Datos->AuxAgendaDoctor, Datos->SistemaAgenda})
        claimTable(*tabla);
    // The patient list shows this order and First() takes its first patient from it. FormClose
    // puts the default index back.
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    Datos->Pacientes->First();

    construir();
    describirControles();

    // The first patient of the list is the patient in hand.
    ponerPacienteActual(*Datos, Datos->Pacientes->IsEmpty() ? QString()
                                                            : Datos->PacientesCODIGO_PACIENTE->AsString());
    // Called by hand because the change notice is connected just below, after the first patient
    // has been set.
    seguirPacienteActual();
    connect(&AvisoPacienteActual::instancia(), &AvisoPacienteActual::cambiado, this,
            [this] { ui::guard([this] { seguirPacienteActual(); }); });
}

TConsultaDiariaP::~TConsultaDiariaP() = default;

void TConsultaDiariaP::construir()
{
    auto* etiquetaPacientes = new QLabel(QStringLiteral("Pacientes"), this);
    etiquetaPacientes->setObjectName(QStringLiteral("EtiquetaPacientes"));
    ListaPacientes = new ui::DBLookupList(this);
    ListaPacientes->setObjectName(QStringLiteral("ListaPacientes"));
    // CODIGO_PACIENTE is the list's key: it is the value picked hands over and the one setKeyValue
    // expects.
    ListaPacientes->setListTable(*Datos->Pacientes, QStringLiteral("CODIGO_PACIENTE"));
    ListaPacientes->setColumns({{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                                {QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    ListaPacientes->setColumnsFitWidth(true);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    VerAntecedentes1 = PopupMenu1->addAction(QStringLiteral("&Ver Antecedentes Familiares/Personales"));
    ListaPacientes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, so the viewport, not the list, has to map it
    // to the screen.
    connect(ListaPacientes, &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
        PopupMenu1->popup(ListaPacientes->viewport()->mapToGlobal(punto));
    });
    connect(VerAntecedentes1, &QAction::triggered, this, ui::guarded([this] { VerAntecedentes(); }));
    // A pick just sets the patient in hand. Nothing here reloads the consultations: that is left
    // to the handler of cambiado connected in the constructor.
    connect(ListaPacientes, &ui::DBLookupList::picked, this, [](const QVariant& codigo) {
        ui::guard([codigo] { ponerPacienteActual(*Datos, codigo.toString()); });
    });

    auto* etiquetaConsultas = new QLabel(QStringLiteral("Consultas Modificadas"), this);
    etiquetaConsultas->setObjectName(QStringLiteral("EtiquetaConsultas"));
    ListaConsultas = new QTreeWidget(this);
    ListaConsultas->setObjectName(QStringLiteral("ListaConsultas"));
    ListaConsultas->setRootIsDecorated(false);
    ListaConsultas->setColumnCount(3);
    ListaConsultas->setHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Modificación"), QStringLiteral("Doctor")});
    ui::fitColumnsToWidth(ListaConsultas, ListaConsultas->header(), {85, 105, 324});
    connect(ListaConsultas, &QTreeWidget::itemDoubleClicked, this,
            ui::guarded([this] { ListaConsultasDblClick(); }));

    // The details take the list's place until they are clicked.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    auto* capaPanel = new QVBoxLayout(Panel1);
    GroupBox1 = new QGroupBox(Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    capaPanel->addWidget(GroupBox1);
    auto* rejilla = new QGridLayout(GroupBox1);
    // Pairs a caption with the address of the member that will point to its value label. The loop
    // creates the label and stores it there, so ListaConsultasDblClick can fill it later; a new
    // detail needs a line here and a setText there.
    const std::pair<const char*, QLabel**> lineas[] = {
        {"Fecha de la Consulta : ", &EtiquetaFecha},
        {"Consulta Realizada por : ", &EtiquetaRealizadaPor},
        {"Modificación Nº : ", &EtiquetaNumero},
        {"Modificación Realizada por : ", &EtiquetaModificadaPor},
        {"Fecha de la Modificación : ", &EtiquetaFechaMod},
        {"Hora de la Modificación : ", &EtiquetaHoraMod},
    };
    int fila = 0;
    for (const auto& [rotulo, valor] : lineas) {
        rejilla->addWidget(new QLabel(QString::fromUtf8(rotulo), GroupBox1), fila, 0, Qt::AlignRight);
        *valor = new QLabel(GroupBox1);
        QFont negrita = (*valor)->font();
        negrita.setBold(true);
        (*valor)->setFont(negrita);
        rejilla->addWidget(*valor, fila++, 1);
    }
    // After the six lines fila is 6, the empty row beneath them, which takes the spare height and
    // keeps the details together at the top.
    rejilla->setRowStretch(fila, 1);
    rejilla->setColumnStretch(1, 1);
    Panel1->hide();
    // Both widgets are watched because a press may land on the group box or on the margin around
    // it. The labels do not handle a press, so it passes up to GroupBox1.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(GroupBox1)})
        w->installEventFilter(this);

    ListaBotones = new QListWidget(this);
    ListaBotones->setObjectName(QStringLiteral("ListaBotones"));
    const bool reducida = EdicionReducida != 0;
    const std::pair<const char*, Seccion> secciones[] = {
        {"Historial", Historial},
        {reducida ? "Historia Actual" : "Historia actual", HistoriaActual},
        {"Tratamiento", Tratamiento},
        {"Informe", Informe},
    };
    for (const auto& [texto, seccion] : secciones) {
        if (reducida && seccion == Tratamiento)
            continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(texto), ListaBotones);
        // The section travels with its line because row numbers differ between editions: Informe
        // is row 3 in the full list and row 2 when Tratamiento is left out.
        item->setData(Qt::UserRole, int(seccion));
    }
    // Room for four lines of text with 6 extra pixels apiece: a font 14 pixels high gives 4 * (14
    // + 6) = 80.
    ListaBotones->setMaximumHeight(4 * (ListaBotones->fontMetrics().height() + 6));
    connect(ListaBotones, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotonesElegir(ListaBotones->currentRow()); }));

    PanelEspera = panelEsperaCarga(this);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(etiquetaPacientes);
    izquierda->addWidget(ListaPacientes, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(etiquetaConsultas);
    // The list and Panel1 share this column with the same stretch. A hidden widget takes no room
    // in a layout, so hiding one and showing the other swaps them in place.
    derecha->addWidget(ListaConsultas, 1);
    derecha->addWidget(Panel1, 1);
    derecha->addWidget(ListaBotones);
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(izquierda, 2);
    arriba->addLayout(derecha, 3);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(arriba, 1);
    capa->addLayout(crearOrdenes(
        {{&BotonBuscar, "BotonBuscar", "Buscar Pacientes", Qt::Key_F2,
          "Botón utilizado para realizar una búsqueda de pacientes. La tecla de función asignada es F2",
          [this] { BotonBuscarClick(); }},
         // "Cierre" has no description: it acts in the information mode too.
         {.boton = &BotonCierre,
          .nombre = "BotonCierre",
          .titulo = "Cierre",
          .tecla = Qt::Key_F10,
          .accion = [this] { BotonCierreClick(); },
          .describe = false},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    resize(800, 560);
}

void TConsultaDiariaP::describirControles()
{
    using ui::InformationMode;
    InformationMode::setDescription(ListaPacientes,
                                    QStringLiteral("Lista de todos los pacientes de la clínica."));
    InformationMode::setDescription(
        ListaConsultas,
        QStringLiteral("Todas las consultas modificadas del paciente seleccionado en la lista."));
    InformationMode::setDescription(
        ListaBotones,
        QStringLiteral("Lista de opciones para obtener información sobre el paciente: historial (tecla de "
                       "función F5), historia actual (tecla de función F6), tratamientos (tecla de función "
                       "F11), informes (tecla de función F12)."));
    // Without the filter on these lists, eventFilter would not see them gain the focus and could
    // not describe them in the information mode.
    for (QWidget* w : {static_cast<QWidget*>(ListaPacientes), static_cast<QWidget*>(ListaConsultas),
                       static_cast<QWidget*>(ListaBotones)})
        w->installEventFilter(this);
}

QString TConsultaDiariaP::paciente() const
{
    return PacienteActual(*Datos);
}

// Brings the window in line with the patient in hand. It may be called repeatedly, from the change
// notice and again after a search, because it reloads just when something is missing. With no
// patient in hand the list gets a null key.
void TConsultaDiariaP::seguirPacienteActual()
{
    const QString codigo = paciente();
    ListaPacientes->setKeyValue(codigo.isEmpty() ? QVariant() : QVariant(codigo));
    // Keeps the selected row, and the details if they are on show, when this patient is already
    // listed. A patient without rows is read again on each call.
    if (codigo == m_pacienteListado && ListaConsultas->topLevelItemCount() > 0)
        return;
    CargarConsultas();
}

// Rebuilds the rows from the patient's snapshots and sets whether the sections can be used. The
// details panel is put away first, since it would otherwise still show a snapshot of the previous
// list.
void TConsultaDiariaP::CargarConsultas()
{
    MostrarLista();
    ListaConsultas->clear();
    // Noted before the rows are read, so seguirPacienteActual compares against the patient this
    // load was for, even if he has no snapshots.
    m_pacienteListado = paciente();
    const QList<Instantanea> copias = instantaneasPaciente(*Datos, m_pacienteListado);
    if (copias.isEmpty()) {
        // This is the switch the rest of the window obeys: ListaBotonesElegir and the function
        // keys do nothing while the list is disabled.
        ListaBotones->setEnabled(false);
        return;
    }
    for (const Instantanea& copia : copias) {
        auto* item = new QTreeWidgetItem(
            ListaConsultas,
            {copia.fecha.toString(kFormatoFecha),
             QLatin1Char('(') + numeroInstantanea(copia.numero) + QLatin1Char(')'), copia.usuario});
        // The snapshot travels with its row: never read back from the text.
        item->setData(0, kRolFecha, copia.fecha);
        item->setData(0, kRolNumero, copia.numero);
    }
    // Starts on the last row, in the order instantaneasPaciente returned them, so a section can be
    // opened without selecting a row first.
    ListaConsultas->setCurrentItem(ListaConsultas->topLevelItem(ListaConsultas->topLevelItemCount() - 1));
    ListaBotones->setEnabled(true);
    // Applies when no option is current, as on the first load; later loads leave the user's option
    // where it was.
    if (ListaBotones->currentRow() < 0)
        ListaBotones->setCurrentRow(0);
}

// Joins the three visible columns with semicolons: the date, the modification number in brackets
// and the user.
QStringList TConsultaDiariaP::lineasConsultas() const
{
    QStringList lineas;
    for (int n = 0; n < ListaConsultas->topLevelItemCount(); ++n) {
        const QTreeWidgetItem* item = ListaConsultas->topLevelItem(n);
        lineas.append(item->text(0) + QLatin1Char(';') + item->text(1) + QLatin1Char(';') + item->text(2));
    }
    return lineas;
}

void TConsultaDiariaP::seleccionarConsulta(int fila)
{
    ListaConsultas->setCurrentItem(ListaConsultas->topLevelItem(fila));
}

// Makes the current row the active snapshot. With no current row it returns false and leaves the
// globals as they were. Otherwise it sets them before looking the snapshot up, so on a false from
// situarInstantanea they already name the row that was tried. Callers must stop on false, because
// ConsultaP may not stand on the wanted record.
bool TConsultaDiariaP::tomarInstantanea()
{
    const QTreeWidgetItem* item = ListaConsultas->currentItem();
    if (!item)
        return false;
    const QDate fecha = item->data(0, kRolFecha).toDate();
    FechaConsultaP = fecha.toString(kFormatoFecha);
    AutoConsultaP = item->data(0, kRolNumero).toInt();
    return situarInstantanea(*Datos, paciente(), fecha, AutoConsultaP);
}

// detalleInstantanea receives no key, just the data module, so tomarInstantanea has to position
// the tables first. The labels are filled before the panel replaces the list.
void TConsultaDiariaP::ListaConsultasDblClick()
{
    if (!tomarInstantanea())
        return;
    const DetalleInstantanea detalle = detalleInstantanea(*Datos);
    EtiquetaFecha->setText(detalle.fecha);
    EtiquetaRealizadaPor->setText(detalle.realizadaPor);
    EtiquetaNumero->setText(detalle.numero);
    EtiquetaModificadaPor->setText(detalle.modificadaPor);
    EtiquetaFechaMod->setText(detalle.fechaMod);
    EtiquetaHoraMod->setText(detalle.horaMod);
    ListaConsultas->hide();
    Panel1->show();
}

void TConsultaDiariaP::MostrarLista()
{
    Panel1->hide();
    ListaConsultas->show();
}

// Opens the section stored in line `item`, whatever its position. A row out of range, such as the
// -1 of a list with no current row, gives no line and is ignored.
void TConsultaDiariaP::ListaBotonesElegir(int item)
{
    const QListWidgetItem* linea = ListaBotones->item(item);
    if (!linea || !ListaBotones->isEnabled())
        return;
    switch (linea->data(Qt::UserRole).toInt()) {
    case Historial:
        AbrirHistorial();
        break;
    case HistoriaActual:
        AbrirHistoriaActual();
        break;
    case Tratamiento:
        AbrirTratamiento();
        break;
    case Informe:
        AbrirInforme();
        break;
    }
}

// Needs no selected row, unlike the other sections, as it works on the patient and not on one
// snapshot. Once the window returns, ConsultaP goes back to its default index and to a range with
// the patient in hand at both ends, whatever the history left on it.
void TConsultaDiariaP::AbrirHistorial()
{
    ejecutarVentana(QStringLiteral("THistorialP"), this);
    Datos->ConsultaP->setIndexName({});
    Datos->ConsultaP->SetRange({paciente()}, {paciente()});
}

// The editor is told its origin is the snapshot, so tomarInstantanea must have succeeded before it
// is built.
void TConsultaDiariaP::AbrirHistoriaActual()
{
    if (!tomarInstantanea())
        return;
    THistoriaActual editor(this, THistoriaActual::Origen::Instantanea);
    ui::DialogRunner::exec(editor);
}

void TConsultaDiariaP::AbrirTratamiento()
{
    if (!tomarInstantanea())
        return;
    // A snapshot with no treatment number has nothing to open: message 109 is shown and the
    // treatment window is not started.
    if (Datos->ConsultaPNUMERO_TRATAMIENTO->AsString().isEmpty()) {
        MensajeInformacion->PonerMensaje(109);
        MensajeInformacion->ShowModal();
        return;
    }
    // Centres the panel by hand: in a window of 800 by 560 the 320 by 90 panel goes to 240, 235.
    // It is computed on each opening because the window's size can change.
    PanelEspera->move((width() - PanelEspera->width()) / 2, (height() - PanelEspera->height()) / 2);
    PanelEspera->raise();
    PanelEspera->show();
    // Paints at once. A normal update would wait for the event loop, which does not run while the
    // treatment window is being loaded.
    PanelEspera->repaint();
    // Hides the panel on every way out, including an exception thrown while the window opens.
    const auto ocultar = qScopeGuard([this] { PanelEspera->hide(); });
    ejecutarVentana(QStringLiteral("TTratamientoConsultaP"), this);
}

// Opens the reports kept with the selected snapshot. The window gets no arguments, so the choice
// reaches it through the range set on InformesPacientesP.
void TConsultaDiariaP::AbrirInforme()
{
    if (!tomarInstantanea())
        return;
    const QString codigo = paciente();
    const QString clave = claveInforme(QDate::fromString(FechaConsultaP, kFormatoFecha));
    ReclamoTabla informes(*Datos->Informes, formName());
    ReclamoTabla copias(*Datos->InformesPacientesP, formName());
    copias->setIndexName({});
    // The same three values at both ends narrow the table to one patient, one report key and one
    // snapshot number. Without the number, reports of other snapshots of that consultation would
    // be included.
    copias->SetRange({codigo, clave, AutoConsultaP}, {codigo, clave, AutoConsultaP});
    copias->First();
    // Declared after the two claims so that it is destroyed before them: the range is cancelled
    // while the table is still claimed.
    const auto sinRango = qScopeGuard([] { Datos->InformesPacientesP->CancelRange(); });
    ejecutarVentana(QStringLiteral("TInformespacientesP"), this);
}

void TConsultaDiariaP::VerAntecedentes()
{
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty())
        return;
    // The antecedents window reads the current row of Pacientes: the patient in hand.
    pacientes.Locate(QStringLiteral("CODIGO_PACIENTE"), {paciente()});
    TAntecedentesPaciente antecedentes(this);
    // Set before the window runs, so the antecedents can be looked at from here but not edited.
    antecedentes.SoloLectura(true);
    ui::DialogRunner::exec(antecedentes);
}

void TConsultaDiariaP::BotonBuscarClick()
{
    // The search hands its patient over as the patient in hand.
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this);
    // If the notice of the change has already listed the patient, this returns early; if he has no
    // rows, it reads them once more.
    seguirPacienteActual();
    ListaPacientes->setFocus();
}

// Closes the open consultations after two questions in a row, and both must be answered with 1.
// RespuestaMensaje is a global holding the last answer, so it has to be checked before the next
// question is shown. Message 127 comes after the closing and does not appear if that throws.
void TConsultaDiariaP::BotonCierreClick()
{
    MensajePregunta->PonerMensaje(30);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    MensajePregunta->PonerMensaje(31);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    cerrarConsultasAbiertas(*Datos, formName());
    MensajeInformacion->PonerMensaje(127);
    MensajeInformacion->ShowModal();
}

// The base class gets the key first, and what it handles goes no further. The section keys count
// just without Ctrl, Alt or Shift.
bool TConsultaDiariaP::FormKeyDown(QKeyEvent* event)
{
    if (TVentanaFicha::FormKeyDown(event))
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    std::optional<Seccion> seccion;
    switch (event->key()) {
    case Qt::Key_F5:
        seccion = Historial;
        break;
    case Qt::Key_F6:
        seccion = HistoriaActual;
        break;
    case Qt::Key_F11:
        // In the reduced edition F11 leaves `seccion` empty, so the key is reported as not
        // handled, matching the list, which has no Tratamiento line there.
        if (!EdicionReducida)
            seccion = Tratamiento;
        break;
    case Qt::Key_F12:
        seccion = Informe;
        break;
    default:
        break;
    }
    if (!seccion)
        return false;
    // The keys act only while there are snapshots to open.
    if (ListaBotones->isEnabled()) {
        // Finds the row by its stored section, as its position depends on the edition, and then
        // takes the same path as choosing it in the list.
        for (int n = 0; n < ListaBotones->count(); ++n)
            if (ListaBotones->item(n)->data(Qt::UserRole).toInt() == *seccion) {
                ui::guard([this, n] { ListaBotonesElegir(n); });
                break;
            }
    }
    // A section key counts as handled even when the list is disabled and nothing was opened.
    return true;
}

bool TConsultaDiariaP::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the details brings the list back and ends there; the focus case below lets the
    // event continue to the base class.
    if ((watched == Panel1 || watched == GroupBox1) && event->type() == QEvent::MouseButtonPress) {
        MostrarLista();
        return true;
    }
    // While the information mode is on, entering a list describes it.
    if (event->type() == QEvent::FocusIn && ui::InformationMode::isOn() &&
        (watched == ListaPacientes || watched == ListaConsultas || watched == ListaBotones))
        ui::InformationMode::intercept(static_cast<QWidget*>(watched));
    return TVentanaFicha::eventFilter(watched, event);
}

void TConsultaDiariaP::FormClose()
{
    TVentanaFicha::FormClose();
    // Ends the read-only state here, at closing, rather than when the window object is destroyed,
    // so windows opened in between are not affected by it.
    m_soloLectura.reset();
    Datos->ConsultaP->CancelRange();
    Datos->Pacientes->setIndexName({});
}

// A locked record gets its own notice, and avisarRegistroBloqueado returns true once it has dealt
// with it; other errors go to the default display.
void TConsultaDiariaP::ErrorAplicacion(const std::exception& error)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

// Asks which viewer to open, consultations or patients, with consultations preset. Aceptar merely
// closes the window: the viewer is opened by FormClose, so the title bar's close button has the
// same effect.
TConsultaModificaciones::TConsultaModificaciones(QWidget* parent)
    : ui::FormBase(QStringLiteral("ConsultaModificaciones"), parent)
{
    setObjectName(QStringLiteral("TConsultaModificaciones"));
    setWindowTitle(QStringLiteral(" Consulta de Modificaciones"));
    auto* capa = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* opciones = new QVBoxLayout(grupo);
    RadioButton1 = new QRadioButton(QStringLiteral("&Consultas"), grupo);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("&Pacientes"), grupo);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    opciones->addWidget(RadioButton1);
    opciones->addWidget(RadioButton2);
    capa->addWidget(grupo);
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    capa->addWidget(BotonAceptar, 0, Qt::AlignHCenter);
    // Choosing an option moves the focus to Aceptar, ready to be pressed from the keyboard. The
    // signal is clicked, which setChecked does not emit, so the preset option does not trigger it.
    for (QRadioButton* opcion : {RadioButton1, RadioButton2})
        connect(opcion, &QRadioButton::clicked, BotonAceptar, [this] { BotonAceptar->setFocus(); });
    connect(BotonAceptar, &QPushButton::clicked, this, [this] { close(); });
    resize(280, 140);
}

TConsultaModificaciones::~TConsultaModificaciones() = default;

// Returns the class name ejecutarVentana opens. Anything but a checked RadioButton2 means the
// consultations viewer.
QString TConsultaModificaciones::visorElegido() const
{
    return RadioButton2->isChecked() ? QStringLiteral("TPacientesP") : QStringLiteral("TConsultaDiariaP");
}

void TConsultaModificaciones::FormClose()
{
    // However the chooser closes, the chosen viewer opens.
    const QString visor = visorElegido();
    // The viewer is given the chooser's own parent, since the chooser itself is closing. Both
    // values are captured by copy, so the call does not depend on the chooser's widgets.
    QWidget* padre = parentWidget();
    ui::guard([visor, padre] { ejecutarVentana(visor, padre); });
}

} // namespace velmora
