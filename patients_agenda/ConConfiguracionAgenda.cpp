/*
 * Runs the window that prepares a doctor's agenda: it generates time slots from an interval, the
 * consultation hours and the weekdays to leave out, deletes them by day or by month, and colours
 * the calendar by which days hold slots. Commands take the day from the calendar, the doctor from
 * DoctorAgenda and the settings from parametros, and change the slots through functions that work
 * on Datos. CargarMes then brings colours, buttons, locks and occupation back in line with the
 * tables. A month that holds slots is locked against a new configuration until it is emptied.
 * Datos has to exist before the window is built, and the shared message windows before a command
 * needs them.
 */
#include "patients_agenda/ConConfiguracionAgenda.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "patients_agenda/CamposHora.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TColorCalendar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// 1 from the constructor until FormClose, 0 otherwise.
quint8 ConfiguracionAgendaEnUso = 0;

namespace {

// The first hour digit is optional and the other three are required; the colon stays in the text
// and an underscore marks a blank.
const QString kMascaraHora = QStringLiteral("!90:00;1;_");

bool registrarUso()
{
    // Callers use Datos right after this test, so the null check has to stay part of it.
    return FicheroLog == QLatin1String("SI") && Datos;
}

// The hourglass on the window while a long task runs, restored however the task ends.
class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, and a copy would pop it twice.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// The person's answer to the question just set.
bool respuestaSi()
{
    // The answer comes back in the global RespuestaMensaje, so it is read at once, before another
    // question can replace it; 1 means yes.
    MensajePregunta->ShowModal();
    return RespuestaMensaje == 1;
}

QString nombreIntervalo(int minutos)
{
    return minutos == 60 ? QStringLiteral("1 hora") : QStringLiteral("%1 minutos").arg(minutos);
}

// The object name follows from the minutes: 30 gives Boton30minutos and 60 gives Boton1hora.
// Changing an interval therefore changes the name its box is found by.
QString nombreObjetoIntervalo(int minutos)
{
    return minutos == 60 ? QStringLiteral("Boton1hora") : QStringLiteral("Boton%1minutos").arg(minutos);
}

} // namespace

TConfiguracionAgenda::TConfiguracionAgenda(QWidget* parent)
    : ui::FormBase(QStringLiteral("ConfiguracionAgenda"), parent)
{
    setObjectName(QStringLiteral("TConfiguracionAgenda"));
    setWindowTitle(QStringLiteral(" Configuración de la agenda "));
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    ConfiguracionAgendaEnUso = 1;
    // Kept as the base of the title: elegirDoctor appends the doctor to this text, so names do not
    // pile up after several choices.
    TituloConfiguracion = windowTitle();
    for (db::Table* tabla :
         {Datos->ConfiguracionAgenda, Datos->ConfiguracionAgenda2, Datos->AgendaConsulta,
          Datos->AuxAgendaDoctor, Datos->Doctores, Datos->SistemaAgenda, Datos->SistemaCalendario})
        claimTable(*tabla);
    // The login leaves Doctores on the user's row.
    if (!Datos->Doctores->IsEmpty()) {
        // Copied now, because choosing a doctor moves the cursor of Doctores.
        m_usuario = Datos->DoctoresDOCTOR->AsString();
        m_configurarAgenda = Datos->DoctoresCONFIGURAR_AGENDA->AsBoolean();
    }
    // Covers both an empty table and a row with a blank name.
    if (m_usuario.isEmpty())
        m_usuario = UsuarioActual;

    construir();
    describirControles();
    // The date goes first, since the label and CargarMes both work from the month the calendar
    // shows.
    Calendario->setCalendarDate(QDate::currentDate());
    renovarEtiquetaMes();
    // With the right to configure, loading waits for showEvent, where elegirDoctor asks for a
    // doctor and loads that doctor's month. Without it the agenda is the user's own and can be
    // loaded now.
    if (!m_configurarAgenda)
        ui::guard([this] { CargarMes(Calendario->Month(), Calendario->Year()); });
    if (registrarUso())
        Datos->AnotarFicheroF(QStringLiteral("ConfiguracionAgenda"), QStringLiteral("Abrir"));
}

TConfiguracionAgenda::~TConfiguracionAgenda() = default;

// ---- construction ----------------------------------------------------------------------------

void TConfiguracionAgenda::construir()
{
    // Every control is created here, before describirControles and CargarMes, which use the
    // members without testing for null.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    raiz->setSpacing(10);
    auto* cuerpo = new QHBoxLayout;
    raiz->addLayout(cuerpo, 1);

    // Left: the month and its calendar, with the month's occupation under it.
    auto* izquierda = new QVBoxLayout;
    cuerpo->addLayout(izquierda, 3);
    auto* cabecera = new QHBoxLayout;
    BotonAnteriorMes = new QToolButton(this);
    BotonAnteriorMes->setObjectName(QStringLiteral("BotonAnteriorMes"));
    BotonAnteriorMes->setArrowType(Qt::LeftArrow);
    // The month arrows take no focus; moverMes gives it to the calendar after each move.
    BotonAnteriorMes->setFocusPolicy(Qt::NoFocus);
    BotonSiguienteMes = new QToolButton(this);
    BotonSiguienteMes->setObjectName(QStringLiteral("BotonSiguienteMes"));
    BotonSiguienteMes->setArrowType(Qt::RightArrow);
    BotonSiguienteMes->setFocusPolicy(Qt::NoFocus);
    EtiquetaMes = new QLabel(this);
    EtiquetaMes->setObjectName(QStringLiteral("EtiquetaMes"));
    EtiquetaMes->setAlignment(Qt::AlignCenter);
    QFont grande = EtiquetaMes->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 4);
    EtiquetaMes->setFont(grande);
    cabecera->addWidget(BotonAnteriorMes);
    cabecera->addWidget(EtiquetaMes, 1);
    cabecera->addWidget(BotonSiguienteMes);
    izquierda->addLayout(cabecera);
    Calendario = new ui::TColorCalendar(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setStartOfWeek(Qt::Monday);
    Calendario->setMinimumSize(300, 220);
    izquierda->addWidget(Calendario, 1);
    // Caption and bar share this panel because neither handles a mouse press: it travels up to the
    // panel, whose event filter answers for the bar.
    PanelProgreso = new QWidget(this);
    PanelProgreso->setObjectName(QStringLiteral("PanelProgreso"));
    auto* progreso = new QHBoxLayout(PanelProgreso);
    progreso->setContentsMargins(0, 0, 0, 0);
    progreso->addWidget(new QLabel(QStringLiteral("Ocupación Mes"), PanelProgreso));
    ProgresoMes = new QProgressBar(PanelProgreso);
    ProgresoMes->setObjectName(QStringLiteral("ProgresoMes"));
    ProgresoMes->setRange(0, 100);
    ProgresoMes->setValue(0);
    progreso->addWidget(ProgresoMes, 1);
    izquierda->addWidget(PanelProgreso);

    // Right: the month's parameters.
    auto* derecha = new QVBoxLayout;
    cuerpo->addLayout(derecha, 2);
    GrupoIntervalo = new QGroupBox(QStringLiteral(" Intervalo de Citas "), this);
    GrupoIntervalo->setObjectName(QStringLiteral("GrupoIntervalo"));
    auto* rejilla = new QGridLayout(GrupoIntervalo);
    for (int i = 0; i < 12; ++i) {
        auto* caja = new QCheckBox(nombreIntervalo(kIntervalos[size_t(i)]), GrupoIntervalo);
        caja->setObjectName(nombreObjetoIntervalo(kIntervalos[size_t(i)]));
        BotonesIntervalo[size_t(i)] = caja;
        // The boxes fill the grid by columns of four: index 5, the 30 minutes, lands in row 1,
        // column 1.
        rejilla->addWidget(caja, i % 4, i / 4);
        // The clicked signal comes from the person only, so the setChecked calls in
        // intervaloPulsado and mostrarParametros do not run this again.
        connect(caja, &QCheckBox::clicked, this, [this, caja] { intervaloPulsado(caja); });
    }
    BotonesIntervalo[5]->setChecked(true); // 30 minutos
    derecha->addWidget(GrupoIntervalo);

    GrupoHorarios = new QGroupBox(QStringLiteral(" Horarios de Consulta "), this);
    GrupoHorarios->setObjectName(QStringLiteral("GrupoHorarios"));
    auto* horas = new QGridLayout(GrupoHorarios);
    // Each field takes two grid columns, its label and its edit: columna 1 uses grid columns 2 and
    // 3. The inner handler copies the pointer, since it outlives this function.
    auto campo = [&](const char* nombre, const char* etiqueta, const char* inicial, int fila, int columna) {
        auto* edit = new ui::MaskEdit(kMascaraHora, GrupoHorarios);
        edit->setObjectName(QLatin1String(nombre));
        edit->setText(QLatin1String(inicial));
        edit->setFixedWidth(64);
        auto* rotulo = new QLabel(QString::fromUtf8(etiqueta), GrupoHorarios);
        rotulo->setBuddy(edit);
        horas->addWidget(rotulo, fila, columna * 2);
        horas->addWidget(edit, fila, columna * 2 + 1);
        connect(edit, &ui::MaskEdit::exited, this, [this, edit] { horaAbandonada(edit); });
        edit->installEventFilter(this);
        return edit;
    };
    // Starting hours for a month with nothing stored; mostrarParametros replaces them when a
    // configured month is loaded.
    CampoHinicio1 = campo("CampoHinicio1", "Hora inicio mañana", "09:00", 0, 0);
    CampoHFinal1 = campo("CampoHFinal1", "Hora final mañana", "14:00", 0, 1);
    CampoHInicio2 = campo("CampoHInicio2", "Hora inicio tarde", "16:00", 1, 0);
    CampoHFinal2 = campo("CampoHFinal2", "Hora final tarde", "21:00", 1, 1);
    derecha->addWidget(GrupoHorarios);

    GrupoDias = new QGroupBox(QStringLiteral("Anular automáticamente los ..."), this);
    GrupoDias->setObjectName(QStringLiteral("GrupoDias"));
    auto* dias = new QGridLayout(GrupoDias);
    static const char* const kNombres[7][2] = {{"CheckLunes", "Lunes"},         {"CheckMartes", "Martes"},
                                               {"CheckMiercoles", "Miércoles"}, {"CheckJueves", "Jueves"},
                                               {"CheckViernes", "Viernes"},     {"CheckSabados", "Sábados"},
                                               {"CheckDomingos", "Domingos"}};
    // Index 0 is Monday and 6 is Sunday. parametros and mostrarParametros use the same index for
    // the days to leave out, so the order of the names must not change.
    for (int i = 0; i < 7; ++i) {
        auto* caja = new QCheckBox(QString::fromUtf8(kNombres[i][1]), GrupoDias);
        caja->setObjectName(QLatin1String(kNombres[i][0]));
        ChecksDias[size_t(i)] = caja;
        dias->addWidget(caja, i % 4, i / 4);
    }
    // Saturday and Sunday are left out unless the person unticks them.
    ChecksDias[5]->setChecked(true);
    ChecksDias[6]->setChecked(true);
    derecha->addWidget(GrupoDias);
    derecha->addStretch(1);

    // Bottom: the commands, in rows that fit the program's 800-pixel display.
    auto* botones = new QGridLayout;
    raiz->addLayout(botones);
    auto boton = [&](const char* nombre, const char* titulo, const QKeySequence& tecla,
                     const QString& rotulo = {}) {
        auto* b = new ui::FunctionKeyButton(QString::fromUtf8(titulo), tecla, this, rotulo);
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    BotonConfigurarMes = boton("BotonConfigurarMes", "Configurar", QKeySequence(Qt::Key_F4));
    // The menu is not attached to the button; BotonConfigurarMesClick opens it, so that
    // information mode can step in first.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ConfMes = PopupMenu1->addAction(QStringLiteral("Mes"));
    ConfMes->setObjectName(QStringLiteral("ConfMes"));
    PopupMenu1->addSeparator();
    ConfAnio = PopupMenu1->addAction(QStringLiteral("Año"));
    ConfAnio->setObjectName(QStringLiteral("ConfAnio"));
    BotonReconfigurarMes = boton("BotonReconfigurarMes", "Reconf. Mes", QKeySequence(Qt::Key_F9));
    BotonAnularDia =
        boton("BotonAnularDia", "Anular Día", QKeySequence(Qt::Key_Delete), QStringLiteral("Supr"));
    BotonInsertarDia =
        boton("BotonInsertarDia", "Reconf. Día", QKeySequence(Qt::Key_Insert), QStringLiteral("Insert"));
    BotonVerHorario = boton("BotonVerHorario", "Horario", QKeySequence(Qt::Key_F2));
    BotonDoctor = boton("BotonDoctor", "Doctor", QKeySequence(Qt::Key_F7));
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    BotonSalir = boton("BotonSalir", "Salir", QKeySequence(Qt::Key_Escape), QStringLiteral("Esc"));
    ui::arrangeButtonRows(botones,
                          {BotonConfigurarMes, BotonReconfigurarMes, BotonAnularDia, BotonInsertarDia,
                           BotonVerHorario, BotonDoctor, BotonAyuda, BotonSalir},
                          4);

    // Exceptions must not pass through Qt's event loop, so each command is wrapped before it is
    // connected.
    connect(BotonAnteriorMes, &QToolButton::clicked, this, ui::guarded([this] { BotonAnteriorMesClick(); }));
    connect(BotonSiguienteMes, &QToolButton::clicked, this,
            ui::guarded([this] { BotonSiguienteMesClick(); }));
    connect(BotonConfigurarMes, &QPushButton::clicked, this,
            ui::guarded([this] { BotonConfigurarMesClick(); }));
    connect(ConfMes, &QAction::triggered, this, ui::guarded([this] { ConfMesClick(); }));
    connect(ConfAnio, &QAction::triggered, this, ui::guarded([this] { ConfAnioClick(); }));
    connect(BotonReconfigurarMes, &QPushButton::clicked, this,
            ui::guarded([this] { BotonReconfigurarMesClick(); }));
    connect(BotonAnularDia, &QPushButton::clicked, this, ui::guarded([this] { BotonAnularDiaClick(); }));
    connect(BotonInsertarDia, &QPushButton::clicked, this, ui::guarded([this] { BotonInsertarDiaClick(); }));
    connect(BotonVerHorario, &QPushButton::clicked, this, ui::guarded([this] { BotonVerHorarioClick(); }));
    connect(BotonDoctor, &QPushButton::clicked, this, ui::guarded([this] { BotonDoctorClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));
    // These controls have no command of their own that could consult information mode; eventFilter
    // does it for them.
    for (QWidget* w : {static_cast<QWidget*>(GrupoIntervalo), static_cast<QWidget*>(GrupoHorarios),
                       static_cast<QWidget*>(GrupoDias), PanelProgreso, static_cast<QWidget*>(Calendario)})
        w->installEventFilter(this);
    resize(800, 560);
}

void TConfiguracionAgenda::describirControles()
{
    using ui::InformationMode;
    InformationMode::setDescription(
        BotonAnteriorMes, QStringLiteral("Botón utilizado para mover el calendario al mes anterior."));
    InformationMode::setDescription(
        BotonSiguienteMes, QStringLiteral("Botón utilizado para mover el calendario al mes siguiente."));
    InformationMode::setDescription(
        BotonConfigurarMes,
        QStringLiteral("Botón utilizado para configurar la agenda de todo el mes o año seleccionado en el "
                       "calendario. La tecla de función asignada es F4"));
    InformationMode::setDescription(
        BotonReconfigurarMes,
        QStringLiteral("Botón utilizado para reconfigurar la agenda del mes seleccionado "
                       "en el calendario. La tecla de función asignada es F9"));
    InformationMode::setDescription(
        BotonAnularDia, QStringLiteral("Botón utilizado para anular todas las citas del día seleccionado "
                                       "en la agenda. La tecla de función asignada es SUPR"));
    InformationMode::setDescription(
        BotonInsertarDia, QStringLiteral("Botón utilizado para reconfigurar el día seleccionado en el "
                                         "calendario. La tecla de función asignada es INSERT"));
    InformationMode::setDescription(
        BotonVerHorario, QStringLiteral("Botón utilizado para consultar el horario del día seleccionado en "
                                        "la agenda. La tecla de función asignada es F2"));
    InformationMode::setDescription(
        BotonDoctor,
        QStringLiteral("Botón utilizado para seleccionar el doctor. La tecla de función asignada es F7"));
    InformationMode::setDescription(
        BotonSalir,
        QStringLiteral(
            "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"));
    InformationMode::setDescription(Calendario, QStringLiteral("Día actualmente seleccionado de la agenda."));
    InformationMode::setDescription(
        GrupoIntervalo,
        QStringLiteral(
            "Fijar intervalo de consulta por paciente. Intervalo de minutos por consulta realizada."));
    InformationMode::setDescription(
        GrupoHorarios, QStringLiteral("Hora de inicio y finalización de la consulta por la mañana y por "
                                      "la tarde. Formato: hh:mm  (h = hora ; m = minuto)"));
    InformationMode::setDescription(
        GrupoDias, QStringLiteral("Pulsar con la barra espaciadora o pinchar con el ratón para anular "
                                  "los días que desee de la agenda."));
    // The text belongs to the bar and not to its panel, because eventFilter asks for the bar when
    // the panel is pressed.
    InformationMode::setDescription(ProgresoMes, QStringLiteral("Barrar de progreso de ocupación."));
}

// ---- opening and closing ---------------------------------------------------------------------

void TConfiguracionAgenda::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (m_mostrada)
        return;
    // Show events come again whenever the window is hidden and shown; without this flag the doctor
    // chooser would open each time.
    m_mostrada = true;
    BotonDoctor->setEnabled(m_configurarAgenda);
    // The first choice puts a colon before the doctor's name in the title; later ones, from
    // BotonDoctorClick, put only a space.
    if (m_configurarAgenda)
        ui::guard([this] { elegirDoctor(QStringLiteral(" :")); });
}

void TConfiguracionAgenda::FormClose()
{
    // Cleared before the log is written, so that a failure there cannot leave the agenda marked as
    // in use.
    ConfiguracionAgendaEnUso = 0;
    if (registrarUso())
        Datos->AnotarFicheroF(QStringLiteral("ConfiguracionAgenda"), QStringLiteral("Cerrar"));
}

QString TConfiguracionAgenda::DoctorAgenda() const
{
    // Someone without the right to configure stays on their own agenda, whatever the auxiliary row
    // holds. The row is read on every call, so commands follow a new choice without being told.
    // elegirDoctor takes the name for the title and the colour filter from Doctores instead, so
    // the two rows have to agree.
    if (m_configurarAgenda && Datos->AuxAgendaDoctor->Active() && !Datos->AuxAgendaDoctor->IsEmpty()) {
        const QString elegido = Datos->AuxAgendaDoctorDOCTOR->AsString();
        // Before any choice the row holds no doctor: the user's own agenda, never a blank one.
        if (!elegido.isEmpty())
            return elegido;
    }
    return m_usuario;
}

// ---- keys and information mode ---------------------------------------------------------------

bool TConfiguracionAgenda::FormKeyDown(QKeyEvent* event)
{
    // The keypad flag is dropped because the comparisons below are exact: Ctrl with a keypad arrow
    // must still count as Ctrl alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) {
        // F4 runs the item "Mes" directly; the menu is for the mouse.
        if (BotonConfigurarMes->isEnabled())
            ui::guard([this] { ConfMesClick(); });
        // The key counts as handled even when the button is disabled, so F4 does nothing in a
        // month that is already configured.
        return true;
    }
    if (mods == Qt::ControlModifier)
        return camposHora().moverFoco(event, ChecksDias[6]);
    return false;
}

bool TConfiguracionAgenda::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing is consumed here: whatever intercept does, the event goes on to the base class. The
    // calendar is described when it receives the focus, the groups and the bar when they are
    // pressed.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == GrupoIntervalo || watched == GrupoHorarios || watched == GrupoDias)
            ui::InformationMode::intercept(static_cast<QWidget*>(watched));
        else if (watched == PanelProgreso)
            ui::InformationMode::intercept(ProgresoMes);
    } else if (event->type() == QEvent::FocusIn && watched == Calendario && ui::InformationMode::isOn()) {
        ui::InformationMode::intercept(Calendario);
    }
    return ui::FormBase::eventFilter(watched, event);
}

CamposHora TConfiguracionAgenda::camposHora() const
{
    return {CampoHinicio1, CampoHFinal1, CampoHInicio2, CampoHFinal2};
}

ui::MaskEdit* TConfiguracionAgenda::campoHoraConFoco() const
{
    // ErrorAplicacion accepts a null result, which stands for no hour field having the focus.
    return camposHora().conFoco();
}

// ---- parameters -------------------------------------------------------------------------------

void TConfiguracionAgenda::intervaloPulsado(QCheckBox* caja)
{
    // One interval at a time; unticking the ticked one leaves none.
    if (!caja->isChecked())
        return;
    // With 30 minutes ticked, a click on 1 hour leaves only 1 hour ticked, which parametros relies
    // on to read a single interval.
    for (QCheckBox* otra : BotonesIntervalo)
        if (otra != caja)
            otra->setChecked(false);
}

void TConfiguracionAgenda::horaAbandonada(ui::MaskEdit* campo)
{
    // Closing the window or leaving it for another one is not leaving the field for the next.
    if (!campo->isEnabled() || campo->isReadOnly() || isClosing() || !isVisible() || !isActiveWindow())
        return;
    // Reached only for an editable field. The hours of a locked month are read-only and came from
    // the stored parameters, so they are not checked again.
    avisarHoraErronea(campo, m_avisandoHora);
}

ParametrosMes TConfiguracionAgenda::parametros() const
{
    ParametrosMes p;
    // 0 stands for no box ticked, and refusarSinIntervalo turns it away before any slot is
    // generated.
    p.intervalo = 0;
    for (size_t i = 0; i < BotonesIntervalo.size(); ++i)
        if (BotonesIntervalo[i]->isChecked())
            p.intervalo = kIntervalos[i];
    p.hInicio1 = CampoHinicio1->Text();
    p.hFinal1 = CampoHFinal1->Text();
    p.hInicio2 = CampoHInicio2->Text();
    p.hFinal2 = CampoHFinal2->Text();
    for (size_t i = 0; i < 7; ++i)
        p.anular[i] = ChecksDias[i]->isChecked();
    return p;
}

void TConfiguracionAgenda::mostrarParametros(const ParametrosMes& p)
{
    // The reverse of parametros. An interval that matches none of the twelve leaves every box
    // unticked. Locked controls are no obstacle, since the lock stops the person and not these
    // calls; CargarMes locks first and fills in afterwards.
    for (size_t i = 0; i < BotonesIntervalo.size(); ++i)
        BotonesIntervalo[i]->setChecked(kIntervalos[i] == p.intervalo);
    for (size_t i = 0; i < 7; ++i)
        ChecksDias[i]->setChecked(p.anular[i]);
    CampoHinicio1->setText(p.hInicio1);
    CampoHFinal1->setText(p.hFinal1);
    CampoHInicio2->setText(p.hInicio2);
    CampoHFinal2->setText(p.hFinal2);
}

void TConfiguracionAgenda::BloquearParametros(bool bloquear)
{
    // Read-only boxes keep showing their state but take no click, key or focus.
    auto fijar = [bloquear](QCheckBox* caja) {
        // Disabling the boxes would grey them out. Made transparent, a box lets the press through
        // to its group, so information mode still answers there.
        caja->setAttribute(Qt::WA_TransparentForMouseEvents, bloquear);
        caja->setFocusPolicy(bloquear ? Qt::NoFocus : Qt::StrongFocus);
    };
    for (QCheckBox* caja : BotonesIntervalo)
        fijar(caja);
    for (QCheckBox* caja : ChecksDias)
        fijar(caja);
    // The hour fields can still take the focus when read-only, which is why horaAbandonada tests
    // for that state.
    for (ui::MaskEdit* campo : {CampoHinicio1, CampoHFinal1, CampoHInicio2, CampoHFinal2})
        campo->setReadOnly(bloquear);
}

bool TConfiguracionAgenda::refusarSinIntervalo(int intervalo)
{
    // True means refused: the caller has to stop, and the person has already been told why.
    if (intervalo > 0)
        return false;
    // Without an interval there is no step between two slots: nothing can be generated.
    ui::DialogRunner::message(
        QMessageBox::Warning, this, TituloConfiguracion.trimmed(),
        QStringLiteral("No es posible configurar sin un intervalo de citas.\n\n"
                       "Marque uno de los intervalos del grupo \"Intervalo de Citas\"."));
    return true;
}

// ---- the month --------------------------------------------------------------------------------

void TConfiguracionAgenda::renovarEtiquetaMes()
{
    // The locale is fixed so that the month is named in Spanish on any system: March reads MARZO.
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    EtiquetaMes->setText(espanol.toString(Calendario->CalendarDate(), QStringLiteral("MMMM yyyy")).toUpper());
}

QString TConfiguracionAgenda::textoDia() const
{
    // Day and month are not padded with zeros: the fifth of March begins with 5/3/.
    return QStringLiteral("%1/%2/%3").arg(Calendario->Day()).arg(Calendario->Month()).arg(Calendario->Year());
}

// One day with slots is enough for the month to count as configured. That locks the parameters and
// leaves only the reconfigure command; a month with none gets the opposite. Call it after every
// change to the slots, or the buttons will offer the wrong command.
void TConfiguracionAgenda::CargarMes(int mes, int anio)
{
    // Indexed by the day of the month itself, so entry 0 stays unused.
    marcasDia.fill(false);
    db::Table& calendario = *Datos->SistemaCalendario;
    // Without an options row both kinds of day are painted with colour 0 of the table.
    const bool conColores = calendario.Active() && !calendario.IsEmpty();
    const QColor colorCita = ObtenerColor(conColores ? Datos->SistemaCalendarioCOLOR_CITA->AsInteger() : 0);
    const QColor colorDescanso =
        ObtenerColor(conColores ? Datos->SistemaCalendarioCOLOR_DESCANSO->AsInteger() : 0);
    // Done before the slots are looked up, because a month without slots paints nothing and would
    // keep the colours of the month shown before.
    Calendario->BorrarColores();

    const QString doctor = DoctorAgenda();
    const QList<int> dias = diasConHuecos(*Datos, doctor, mes, anio);
    if (!dias.isEmpty()) {
        // A stored day outside 1 to 31 is skipped, as it would index past the marks.
        for (int dia : dias)
            if (dia >= 1 && dia <= 31)
                marcasDia[size_t(dia)] = true;
        const int diasMes = DiasDelMes(mes, anio);
        int sinMarca = 0;
        // Colours are painted only when the calendar shows this month; marks, buttons and
        // occupation are renewed either way.
        const bool mesVisible = Calendario->Month() == mes && Calendario->Year() == anio;
        for (int dia = 1; dia <= diasMes; ++dia) {
            if (!marcasDia[size_t(dia)])
                ++sinMarca;
            if (mesVisible)
                Calendario->PonerColorDia(QDate(anio, mes, dia),
                                          marcasDia[size_t(dia)] ? colorCita : colorDescanso);
        }
        Calendario->update();
        BotonConfigurarMes->setEnabled(false);
        BotonReconfigurarMes->setEnabled(true);
        BloquearParametros(true);
        // The occupation counts days, not slots: in a month of 30 days with 8 unmarked, 22 of 30
        // are passed on.
        ProgresoMes->setValue(ocupacionMes(diasMes - sinMarca, diasMes));
        // When no parameters are stored for the month, the controls keep what they already show,
        // now locked.
        if (const auto guardados = parametrosGuardados(*Datos, doctor, mes, anio))
            mostrarParametros(*guardados);
    } else {
        // Intervals, hours and weekdays are not reset, so the values last shown are offered for
        // the new month.
        BotonReconfigurarMes->setEnabled(false);
        BotonConfigurarMes->setEnabled(true);
        BloquearParametros(false);
        ProgresoMes->setValue(0);
    }
}

void TConfiguracionAgenda::BotonAnteriorMesClick()
{
    if (!ui::InformationMode::intercept(BotonAnteriorMes))
        moverMes(-1);
}

void TConfiguracionAgenda::BotonSiguienteMesClick()
{
    if (!ui::InformationMode::intercept(BotonSiguienteMes))
        moverMes(1);
}

void TConfiguracionAgenda::moverMes(int meses)
{
    // The same day of the other month, or its last day when the month is shorter.
    const QDate fecha = Calendario->CalendarDate();
    // Counting from the first of the month crosses the year end correctly, and the day is limited
    // afterwards: one month on from 31 January is 28 February, or 29 in a leap year.
    const QDate primero = QDate(fecha.year(), fecha.month(), 1).addMonths(meses);
    Calendario->setCalendarDate(QDate(primero.year(), primero.month(),
                                      std::min(fecha.day(), DiasDelMes(primero.month(), primero.year()))));
    // The label and the load both read the calendar, so they come after the date is set.
    renovarEtiquetaMes();
    CargarMes(Calendario->Month(), Calendario->Year());
    Calendario->setFocus();
}

// ---- generation -------------------------------------------------------------------------------

void TConfiguracionAgenda::BotonConfigurarMesClick()
{
    if (ui::InformationMode::intercept(BotonConfigurarMes))
        return;
    // This does not wait for a choice; the triggered signals of the two items carry on from here.
    PopupMenu1->popup(BotonConfigurarMes->mapToGlobal(QPoint(0, BotonConfigurarMes->height())));
}

void TConfiguracionAgenda::ConfMesClick()
{
    configurar(1);
}

void TConfiguracionAgenda::ConfAnioClick()
{
    // Runs from the month shown to December; earlier months of the year are not touched.
    configurar(0);
}

void TConfiguracionAgenda::configurar(quint8 soloMes)
{
    // Information mode is tested again here because F4 reaches ConfMesClick without passing
    // through BotonConfigurarMesClick.
    if (ui::InformationMode::intercept(BotonConfigurarMes))
        return;
    ConfigurarSoloMes = soloMes;
    GenerarHorario();
}

void TConfiguracionAgenda::GenerarHorario()
{
    // Cleared first, so that a refusal for lack of an interval does not leave the months of an
    // earlier run marked.
    MesConHorario.fill(false);
    const ParametrosMes p = parametros();
    if (refusarSinIntervalo(p.intervalo))
        return;
    const int mes = Calendario->Month();
    const int anio = Calendario->Year();
    ResultadoGeneracion r;
    {
        // The inner block ends the hourglass before any message window opens.
        CursorEspera espera;
        // The two months are the first and last to generate: with September shown, 9 to 9 for the
        // month alone and 9 to 12 for the year.
        r = generarHorario(*Datos, DoctorAgenda(), mes, ConfigurarSoloMes ? mes : 12, anio, p);
    }
    MesConHorario = r.mesConHorario;
    if (r.estado == ResultadoGeneracion::Estado::OrdenIncorrecto) {
        MensajeInformacion->PonerMensaje(3, r.textoOrden);
        MensajeInformacion->ShowModal();
    }
    // Loaded after a wrong order of hours too, so the window shows what the tables really hold.
    CargarMes(mes, anio);
}

// ---- deletions and the single day -------------------------------------------------------------

void TConfiguracionAgenda::BotonReconfigurarMesClick()
{
    if (ui::InformationMode::intercept(BotonReconfigurarMes))
        return;
    const int mes = Calendario->Month();
    const int anio = Calendario->Year();
    const QString doctor = DoctorAgenda();
    // Existing appointments only cause a notice; the question that follows decides.
    if (hayCitasMes(*Datos, doctor, mes, anio)) {
        MensajeInformacion->PonerMensaje(15, QLocale(QLocale::Spanish, QLocale::Spain).monthName(mes));
        MensajeInformacion->ShowModal();
    }
    MensajePregunta->PonerMensaje(3);
    if (!respuestaSi())
        return;
    // This only empties the month. CargarMes then finds no slots, unlocks the parameters and
    // enables Configurar, and the person generates the month again from there with the values
    // still on screen.
    borrarMes(*Datos, doctor, mes, anio);
    CargarMes(mes, anio);
}

std::tuple<int, int, int, QString> TConfiguracionAgenda::diaElegido()
{
    // Besides returning the day, this sets the global text that the callers' messages show, so it
    // has to run before them.
    FechaDiaConfiguracion = textoDia();
    return {Calendario->Day(), Calendario->Month(), Calendario->Year(), DoctorAgenda()};
}

void TConfiguracionAgenda::BotonAnularDiaClick()
{
    if (ui::InformationMode::intercept(BotonAnularDia))
        return;
    const auto [dia, mes, anio, doctor] = diaElegido();
    // A day without slots has nothing to delete, so the command ends here without asking.
    if (!diaConHuecos(*Datos, doctor, dia, mes, anio)) {
        MensajeInformacion->PonerMensaje(4, FechaDiaConfiguracion);
        MensajeInformacion->ShowModal();
        return;
    }
    // As for the month, booked appointments are announced but do not stop the deletion.
    if (hayCitasDia(*Datos, doctor, dia, mes, anio)) {
        MensajeInformacion->PonerMensaje(14, FechaDiaConfiguracion);
        MensajeInformacion->ShowModal();
    }
    MensajePregunta->PonerMensaje(2);
    if (!respuestaSi())
        return;
    borrarDia(*Datos, doctor, dia, mes, anio);
    // If that was the last day with slots, the load finds the month empty and unlocks it.
    CargarMes(mes, anio);
}

void TConfiguracionAgenda::BotonInsertarDiaClick()
{
    if (ui::InformationMode::intercept(BotonInsertarDia))
        return;
    const auto [dia, mes, anio, doctor] = diaElegido();
    // The opposite test to BotonAnularDiaClick: only a day without slots can be generated, so
    // existing ones have to be deleted first.
    if (diaConHuecos(*Datos, doctor, dia, mes, anio)) {
        MensajeInformacion->PonerMensaje(10, FechaDiaConfiguracion);
        MensajeInformacion->ShowModal();
        return;
    }
    MensajePregunta->PonerMensaje(7);
    if (respuestaSi()) {
        // In a locked month the controls show the stored parameters when there are any, so the day
        // is rebuilt with the same interval and hours as the rest.
        const ParametrosMes p = parametros();
        if (!refusarSinIntervalo(p.intervalo)) {
            CursorEspera espera;
            reconfigurarDia(*Datos, doctor, dia, mes, anio, p);
        }
    }
    // Runs after a no or a missing interval as well. Once a day has been generated in an empty
    // month, this load treats the month as configured and locks it.
    CargarMes(mes, anio);
}

void TConfiguracionAgenda::BotonVerHorarioClick()
{
    if (ui::InformationMode::intercept(BotonVerHorario))
        return;
    const auto [dia, mes, anio, doctor] = diaElegido();
    {
        // The day's slots, in hour order, while the day's hours are shown.
        db::Table& huecos = *Datos->ConfiguracionAgenda;
        // Taken before the index and the range change, so that leaving the block by either way
        // puts the cursor back.
        const db::CursorState estado(huecos);
        // The values must follow the column order of INDICE_DIA. The same key at both ends narrows
        // the table to one day of one doctor.
        const QVariantList clave = {mes, anio, dia, doctor};
        huecos.setIndexName(QStringLiteral("INDICE_DIA"));
        huecos.SetRange(clave, clave);
        if (huecos.IsEmpty()) {
            MensajeInformacion->PonerMensaje(5, FechaDiaConfiguracion);
            MensajeInformacion->ShowModal();
            return;
        }
        ejecutarVentana(QStringLiteral("TVerHorarioConfiguracionAgenda"), this, QStringLiteral("Horario"));
    }
    // A day left without slots is painted as a rest day.
    if (!diaConHuecos(*Datos, doctor, dia, mes, anio))
        CargarMes(mes, anio);
}

// ---- doctor -----------------------------------------------------------------------------------

void TConfiguracionAgenda::BotonDoctorClick()
{
    if (ui::InformationMode::intercept(BotonDoctor))
        return;
    // The button is disabled without this right; the test also holds for a direct call.
    if (!m_configurarAgenda)
        return;
    elegirDoctor(QStringLiteral(" "));
}

void TConfiguracionAgenda::elegirDoctor(const QString& separador)
{
    db::Table& doctores = *Datos->Doctores;
    QString elegido;
    {
        const db::CursorState filtro(doctores); // the user's filter back once a doctor is chosen
        // The filter comes off so that the chooser can offer doctors other than the user.
        doctores.setFiltered(false);
        ejecutarVentana(QStringLiteral("TSeleccionarDoctor"), this);
        // Read inside the block, while the cursor is still on the row left by the chooser; an
        // empty table gives an empty name.
        elegido = doctores.IsEmpty() ? QString() : Datos->DoctoresDOCTOR->AsString();
    }
    setWindowTitle(TituloConfiguracion + separador + elegido);
    // The calendar colours are the chosen doctor's from now on.
    db::Table& calendario = *Datos->SistemaCalendario;
    // The filter is set before CargarMes, which reads both colours from the current row of this
    // table.
    calendario.setFilter(filtroUsuario(elegido));
    calendario.setFiltered(true);
    renovarEtiquetaMes();
    CargarMes(Calendario->Month(), Calendario->Year());
}

void TConfiguracionAgenda::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
}

// ---- failures ---------------------------------------------------------------------------------

void TConfiguracionAgenda::ErrorAplicacion(const std::exception& error, QWidget* ventana)
{
    // Three cases are tried in order: an invalid hour, a locked record, and the default message
    // for everything else. The mask field's error is recognised by its text, so the comparison has
    // to use the same constant the field raises.
    const QString mensaje = ui::errorMessage(error);
    if (mensaje == ui::MaskEdit::kInvalidInputMessage && MensajeInformacion) {
        // The failing window may be of another class; the cast then gives null and the message
        // goes out with an empty text.
        auto* configuracion = qobject_cast<TConfiguracionAgenda*>(ventana);
        ui::MaskEdit* campo = configuracion ? configuracion->campoHoraConFoco() : nullptr;
        MensajeInformacion->PonerMensaje(2, campo ? campo->editText() : QString());
        MensajeInformacion->ShowModal();
        return;
    }
    // True means the person has already been told about the locked record, so a second message is
    // avoided.
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
