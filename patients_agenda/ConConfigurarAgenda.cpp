/*
 * Builds a fixed-size dialog that edits two agenda options as check boxes and opens the colour
 * dialog for either consultation days or rest days. The boxes reach the database through one data
 * source over the table that opciones() returns: a private one filtered to the current user when
 * the parent is the users editor, otherwise the shared SistemaCalendario. Pending box changes are
 * posted either before the colour dialog opens or in FormClose. Which colour is being chosen
 * travels through the global ColorDiasConsulta, set just before that dialog is built. In
 * information mode the controls describe themselves instead of acting.
 */
#include "patients_agenda/ConConfigurarAgenda.h"

#include "core/ConConfigurarClaveUsuario.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "patients_agenda/ConColoresDiasAgenda.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// Which colour is being chosen: 1 for consultation days, 0 for rest days. elegirColor overwrites
// it on each call, so it keeps the last choice after the colour dialog closes.
quint8 ColorDiasConsulta = 1;

TConfigurarAgenda::TConfigurarAgenda(QWidget* parent)
    : ui::FormBase(QStringLiteral("ConfigurarAgenda"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TConfigurarAgenda"));
    setWindowTitle(QStringLiteral(" Configurar Parámetros de la Agenda"));
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    claimTable(*Datos->SistemaCalendario);
    // The users editor stands the user it shows in for the logged-in one: his own row is edited,
    // whatever row the shared cursor stands on.
    if (qobject_cast<TConfigurarClaveUsuario*>(parent)) {
        // A second table over the same database and definition, so filtering it leaves the shared
        // table's filter and position alone. The filter is in place before Open, so the table
        // opens on the user's own row; with no matching row it is empty and FormClose stores
        // nothing.
        m_propia = std::make_unique<db::Table>(Datos->SistemaCalendario->database(),
                                               Datos->SistemaCalendario->definition());
        m_propia->setFilter(filtroUsuario(UsuarioActual));
        m_propia->setFiltered(true);
        m_propia->Open();
    }
    // Must come after the choice above: the source keeps to the table opciones() gives at this
    // moment. If m_propia were created later, the boxes would edit the shared row while
    // elegirColor and FormClose posted the private one.
    m_fuente = std::make_unique<db::DataSource>(&opciones());

    CampoAgendaAutomatica = new ui::DBCheckBox(QStringLiteral(" &Agenda automática"), m_fuente.get(),
                                               QStringLiteral("AGENDA_AUTOMATICA"), this);
    CampoAgendaAutomatica->setObjectName(QStringLiteral("CampoAgendaAutomatica"));
    CampoPacientesAbreviados = new ui::DBCheckBox(QStringLiteral("Creación de &pacientes de forma abreviada"),
                                                  m_fuente.get(), QStringLiteral("PACIENTE_ABREVIADO"), this);
    CampoPacientesAbreviados->setObjectName(QStringLiteral("CampoPacientesAbreviados"));

    auto* colores = new QGroupBox(QStringLiteral(" Colores Agenda "), this);
    // The hints go through fromUtf8 because they hold accented letters; the object names are plain
    // ASCII, so Latin-1 is enough.
    auto boton = [colores](const char* nombre, const char* pista) {
        auto* b = new QToolButton(colores);
        b->setObjectName(QLatin1String(nombre));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QString::fromUtf8(pista));
        return b;
    };
    BotonColorLaborable = boton("BotonColorLaborable", "Color de los días de consulta");
    BotonDiasDescanso = boton("BotonDiasDescanso", "Color de los días de descanso de consulta");
    auto* rejilla = new QGridLayout(colores);
    rejilla->addWidget(new QLabel(QStringLiteral("Citas"), colores), 0, 0);
    rejilla->addWidget(BotonColorLaborable, 0, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Descanso"), colores), 1, 0);
    rejilla->addWidget(BotonDiasDescanso, 1, 1);

    BotonSalir =
        new ui::FunctionKeyButton(QStringLiteral("Salir"), Qt::Key_Escape, this, QStringLiteral("Esc"));
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));

    auto* opcionesCaja = new QVBoxLayout;
    opcionesCaja->addWidget(CampoAgendaAutomatica);
    opcionesCaja->addWidget(CampoPacientesAbreviados);
    opcionesCaja->addStretch(1);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addLayout(opcionesCaja, 1);
    cuerpo->addWidget(colores);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BotonAyuda);
    botones->addStretch(1);
    botones->addWidget(BotonSalir);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(cuerpo);
    capa->addLayout(botones);

    using ui::InformationMode;
    InformationMode::setDescription(CampoAgendaAutomatica,
                                    QStringLiteral("Asignación de citas de forma automática (siguiendo las "
                                                   "preferencias del paciente) o manual."));
    InformationMode::setDescription(CampoPacientesAbreviados,
                                    QStringLiteral("Creación de pacientes de forma abreviada (con los datos "
                                                   "más importantes) o con todos los datos."));
    InformationMode::setDescription(BotonColorLaborable,
                                    QStringLiteral("Botón utilizado para elegir el color en el que desea que "
                                                   "se dibujen los días con cita en la agenda."));
    InformationMode::setDescription(BotonDiasDescanso,
                                    QStringLiteral("Botón utilizado para elegir el color en el que desea que "
                                                   "se dibujen los días de descanso en la agenda."));
    InformationMode::setDescription(BotonSalir,
                                    QStringLiteral("Botón utilizado para salir de la pantalla "
                                                   "actual. La tecla de función asignada es ESC"));
    // The buttons can ask for information mode in their click handlers, but a check box has
    // already changed by the time it reports a click, so its events are caught beforehand in
    // eventFilter.
    for (QWidget* caja :
         {static_cast<QWidget*>(CampoAgendaAutomatica), static_cast<QWidget*>(CampoPacientesAbreviados)})
        caja->installEventFilter(this);

    connect(BotonColorLaborable, &QToolButton::clicked, this,
            ui::guarded([this] { BotonColorLaborableClick(); }));
    connect(BotonDiasDescanso, &QToolButton::clicked, this,
            ui::guarded([this] { BotonDiasDescansoClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] {
        if (!ui::InformationMode::intercept(BotonSalir))
            close();
    });
    // Comes last because the size hint depends on the layouts and controls added above.
    setFixedSize(sizeHint());
}

TConfigurarAgenda::~TConfigurarAgenda() = default;

// The table that every read, edit and post of this window must go through. The private table
// belongs to the dialog, so the reference must not outlive it.
db::Table& TConfigurarAgenda::opciones() const
{
    return m_propia ? *m_propia : *Datos->SistemaCalendario;
}

void TConfigurarAgenda::BotonColorLaborableClick()
{
    if (ui::InformationMode::intercept(BotonColorLaborable))
        return;
    elegirColor(1);
}

void TConfigurarAgenda::BotonDiasDescansoClick()
{
    if (ui::InformationMode::intercept(BotonDiasDescanso))
        return;
    elegirColor(0);
}

void TConfigurarAgenda::elegirColor(quint8 diasConsulta)
{
    // What the boxes hold is stored first: the colour dialog posts the same row.
    db::Table& fila = opciones();
    // Posts only when an edit is open; an untouched row goes to the colour dialog as it is.
    if (fila.Active() && editando(fila))
        fila.Post();
    // Set before the dialog is constructed, so the value is ready for its constructor as well as
    // for its later code.
    ColorDiasConsulta = diasConsulta;
    TColoresDiasAgenda colores(this, &fila);
    ui::DialogRunner::exec(colores);
}

bool TConfigurarAgenda::eventFilter(QObject* watched, QEvent* event)
{
    // In the information mode the boxes describe themselves instead of changing.
    if (ui::InformationMode::isOn() &&
        (watched == CampoAgendaAutomatica || watched == CampoPacientesAbreviados)) {
        // Focus only triggers the description and the event goes on to the base class, so the box
        // still gains focus normally.
        if (event->type() == QEvent::FocusIn) {
            ui::InformationMode::intercept(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                   event->type() == QEvent::KeyPress) {
            ui::InformationMode::intercept(static_cast<QWidget*>(watched));
            // Returning true swallows the event, so a click or the space bar explains the box
            // without toggling it. Tab is a key press too and is also held back.
            return true;
        }
    }
    return ui::FormBase::eventFilter(watched, event);
}

void TConfigurarAgenda::FormClose()
{
    // The boxes' choices are stored in the row.
    db::Table& fila = opciones();
    // With the table closed or without rows there is nothing to edit, and the window closes
    // without storing.
    if (!fila.Active() || fila.IsEmpty())
        return;
    // Changing a box may already have opened an edit, which is kept with its values; otherwise one
    // is opened here. The Post below therefore runs on every close with a row, even when nothing
    // changed.
    if (!editando(fila))
        fila.Edit();
    fila.Post();
}

// A locked record gets its own notice, and a true result means the error has been dealt with; any
// other error falls through to the default display.
void TConfigurarAgenda::ErrorAplicacion(const std::exception& error, QWidget*)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
