/*
 * Modal dialog that creates one patient from a handful of fields bound directly to the shared
 * Pacientes table. Construction builds the controls and then starts the creation through m_alta,
 * so it is already under way when the window appears; if it could not be started, the dialog
 * closes itself. "Aceptar" checks the phone and the code and posts through guardarPaciente(),
 * while "Cancelar" gives the creation up. Answers from the question dialogs come back in the
 * global RespuestaMensaje, which has to be read right after each ShowModal().
 */
#include "patients_agenda/ConPacientesAbreviados.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace velmora {

namespace {

// Typing shown and kept in upper case ("ñ" and accented letters too).
class Mayusculas : public QValidator
{
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts it whatever it holds, so typing is converted but
    // never refused.
    State validate(QString& input, int&) const override
    {
        input = db::spanishUpper(input);
        return Acceptable;
    }
};

// Shows whichever message was last selected, so PonerMensaje() has to be called first.
void mostrarMensaje()
{
    MensajeInformacion->ShowModal();
}

// The dialog's exception handler; it stays in force after the dialog closes, so it reaches the
// dialog only through `instalador`.
void manejarError(const std::exception& error, QWidget* instalador)
{
    // The error is recognised by its exact text, so a reworded or translated message would fall
    // through to the default display.
    const QString texto = ui::errorMessage(error);
    if (texto == QLatin1String("Key violation")) {
        MensajeInformacion->PonerMensaje(1);
        mostrarMensaje();
        // The cast gives null for a null pointer or another kind of window; the message is then
        // shown without moving the focus.
        if (auto* ventana = qobject_cast<TPacientesAbreviados*>(instalador))
            ventana->CampoCodigo->setFocus();
        return;
    }
    if (esRegistroBloqueado(error)) {
        MensajeInformacion->PonerMensaje(53);
        mostrarMensaje();
        return;
    }
    // Anything else is shown rather than passed over: a failure must never look like success.
    ui::ApplicationErrors::showDefault(error);
}

// The parent owns the returned edit. Being bound to PacientesSource, it works on the table's
// current patient and keeps no record of its own.
ui::DBEdit* campo(const char* nombre, const QString& campoTabla, QWidget* parent)
{
    auto* edit = new ui::DBEdit(Datos->PacientesSource, campoTabla, parent);
    edit->setObjectName(QLatin1String(nombre));
    return edit;
}

} // namespace

// Datos has to exist already, since m_alta is built on it. The controls are built before abrir()
// starts the creation, and the window flags leave the title bar without a close button.
TPacientesAbreviados::TPacientesAbreviados(QWidget* parent)
    : ui::FormBase(QStringLiteral("PacientesAbreviados"), parent,
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_alta(std::make_unique<AltaAbreviada>(*Datos))
{
    setObjectName(QStringLiteral("TPacientesAbreviados"));
    setWindowTitle(QStringLiteral(" Creación de pacientes (forma abreviada)"));
    setModal(true);
    construir();
    abrir();
}

// Defaulted here, where AltaAbreviada is a complete type, as destroying the unique_ptr requires.
TPacientesAbreviados::~TPacientesAbreviados() = default;

void TPacientesAbreviados::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(8);
    auto* campos = new QFormLayout;
    campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    CampoCodigo = campo("CampoCodigo", QStringLiteral("CODIGO_PACIENTE"), this);
    LMDDBEdit1 = campo("LMDDBEdit1", QStringLiteral("NIF"), this);
    CampoNombre = campo("CampoNombre", QStringLiteral("NOMBRE"), this);
    CampoApellidos = campo("CampoApellidos", QStringLiteral("APELLIDOS"), this);
    CampoTelefono = campo("CampoTelefono", QStringLiteral("TELEFONO"), this);
    // Each validator is a child of its edit and is freed with it. The code and the N.I.F. don't
    // get one, so this conversion does not touch them.
    for (ui::DBEdit* mayusculas : {CampoNombre, CampoApellidos, CampoTelefono})
        mayusculas->setValidator(new Mayusculas(mayusculas));
    CampoCodigo->setFixedWidth(110);
    LMDDBEdit1->setFixedWidth(110);
    CampoTelefono->setFixedWidth(220);

    CampoCompania = new ui::DBLookupComboBox(this);
    CampoCompania->setObjectName(QStringLiteral("CampoCompania"));
    // Two tables meet in this control: the patient's COMPANIA is the stored value, looked up by
    // COMPANIA in the companies list and displayed as that company's NOMBRE.
    CampoCompania->setDataSource(Datos->PacientesSource);
    CampoCompania->setDataField(QStringLiteral("COMPANIA"));
    CampoCompania->setListSource(Datos->CompaniasSource);
    CampoCompania->setLookupField(QStringLiteral("COMPANIA"));
    CampoCompania->setLookupDisplay(QStringLiteral("NOMBRE"));
    EtiquetaCompania = new QLabel(QStringLiteral("Compañía"), this);
    EtiquetaCompania->setObjectName(QStringLiteral("EtiquetaCompania"));

    campos->addRow(QStringLiteral("Código"), CampoCodigo);
    campos->addRow(QStringLiteral("N.I.F."), LMDDBEdit1);
    campos->addRow(QStringLiteral("Nombre"), CampoNombre);
    campos->addRow(QStringLiteral("Apellidos"), CampoApellidos);
    campos->addRow(QStringLiteral("Teléfono"), CampoTelefono);
    campos->addRow(EtiquetaCompania, CampoCompania);
    raiz->addLayout(campos);

    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar = new ui::FunctionKeyButton(QStringLiteral("Cancelar"), QKeySequence(Qt::Key_Escape), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);
    raiz->addLayout(botones);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));

    setTabOrder(CampoCodigo, LMDDBEdit1);
    setTabOrder(LMDDBEdit1, CampoNombre);
    setTabOrder(CampoNombre, CampoApellidos);
    setTabOrder(CampoApellidos, CampoTelefono);
    setTabOrder(CampoTelefono, CampoCompania);
    setTabOrder(CampoCompania, BotonAceptar);
    setTabOrder(BotonAceptar, BotonCancelar);

    // Leaving the code ends the creation proper: later changes are copied into the history.
    connect(CampoCodigo, &ui::DBEdit::exited, this, [] { SinCopiaPaciente = 0; });
    // These double clicks have no signal to connect to, and the open company list receives its own
    // key presses, so eventFilter() handles all three.
    LMDDBEdit1->installEventFilter(this);
    EtiquetaCompania->installEventFilter(this);
    CampoCompania->view()->installEventFilter(this);
    setFixedWidth(460);
}

void TPacientesAbreviados::abrir()
{
    m_conTelefono = false;
    IgnorarClick = 0;
    // Installed before the tables are claimed and the patient is created, so that the handler is
    // already in place if one of those steps fails.
    installExceptionHandler(manejarError);
    claimTable(*Datos->Companias);
    claimTable(*Datos->Contadores);
    // The agenda holds the patients as a rule.
    if (!Datos->Pacientes->Active())
        claimTable(*Datos->Pacientes);
    // A failure is reported here and not let out of the constructor, so the dialog is still fully
    // built; showEvent() then finds creado() false and closes it.
    try {
        m_alta->crear();
    } catch (...) {
        ui::ApplicationErrors::handleCurrent();
    }
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Pacientes Abreviados"), QStringLiteral("Abrir"));
}

void TPacientesAbreviados::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (QScreen* pantalla = screen()) {
        // The frame, title bar included, is what gets centred. For example, a 460 by 300 frame on
        // a 1920 by 1040 area starting at 0,0 has its corner moved to 730,370.
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    // The rejection waits for the event loop, because the window is still in the middle of being
    // shown at this point.
    if (!m_alta->creado()) {
        // The message has been shown already; there is no patient to complete.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    CampoCodigo->setFocus();
}

// Returns true when the row is stored or had nothing pending, and false when the code was refused,
// with the focus back on the code field. Errors other than EAbort pass on to the caller.
bool TPacientesAbreviados::guardarPaciente()
{
    db::Table& pacientes = *Datos->Pacientes;
    // In Browse state there is no open edit or insertion, so there is nothing to post.
    if (pacientes.State() == db::DataSetState::Browse)
        return true;
    // Refused here rather than by the post, which would drop what was typed with the row.
    if (m_alta->codigoOcupado()) {
        MensajeInformacion->PonerMensaje(1);
        mostrarMensaje();
        CampoCodigo->setFocus();
        return false;
    }
    try {
        pacientes.Post();
    } catch (const db::EAbort&) {
        // Taken meanwhile on another workstation: the data module has shown message 1.
        CampoCodigo->setFocus();
        return false;
    }
    return true;
}

void TPacientesAbreviados::BotonAceptarClick()
{
    // One-shot flag: a nonzero value swallows a single click and is reset, so the next click works
    // normally.
    if (IgnorarClick != 0) {
        IgnorarClick = 0;
        return;
    }
    // Text still in the focused edit has to reach the row before the fields are checked below; if
    // it is refused, the dialog stays open.
    if (!ui::commitFocusedEdit(this))
        return;
    if (!m_alta->creado()) {
        reject();
        return;
    }
    RespuestaMensaje = 1;
    // Either number is enough, and one made only of spaces counts as empty. The mobile has no
    // field in this dialog but is still taken into account.
    m_conTelefono = !Datos->PacientesTELEFONO->AsString().trimmed().isEmpty() ||
                    !Datos->PacientesMOVIL->AsString().trimmed().isEmpty();
    if (!m_conTelefono) {
        MensajeInformacion->PonerMensaje(128);
        mostrarMensaje();
        MensajePregunta->PonerMensaje(32);
        MensajePregunta->ShowModal();
        // Any answer but 1 returns to the phone field with the row still unposted; 1 goes on
        // without a phone.
        if (RespuestaMensaje != 1) {
            CampoTelefono->setFocus();
            return;
        }
    }
    db::Table& pacientes = *Datos->Pacientes;
    // BorrarCompania() or AnadirLetraNIF() may already have posted the row and left the table in
    // Browse, so it is put back into edit here.
    pacientes.Edit();
    if (Datos->PacientesCODIGO_PACIENTE->AsString().trimmed().isEmpty()) {
        MensajePregunta2->PonerMensaje(1);
        MensajePregunta2->ShowModal();
        if (RespuestaMensaje != 1) {
            CampoCodigo->setFocus();
            return;
        }
    }
    if (!guardarPaciente())
        return;
    // Has to be set before the dialog closes, or FormClose() would take the patient for an
    // abandoned creation and cancel it.
    m_aceptado = true;
    accept();
}

// Cancelling through m_alta comes first; FormClose() then sees cancelado() and does not repeat it.
void TPacientesAbreviados::BotonCancelarClick()
{
    if (m_alta->creado())
        m_alta->cancelar();
    reject();
}

// Reached with Delete on the company combo or a double click on its label. The row is posted at
// once, along with anything else pending in it.
void TPacientesAbreviados::BorrarCompania()
{
    if (!m_alta->creado())
        return;
    Datos->Pacientes->Edit();
    Datos->PacientesCOMPANIA->Clear();
    guardarPaciente();
}

void TPacientesAbreviados::AnadirLetraNIF()
{
    if (!m_alta->creado() || !ui::commitFocusedEdit(this))
        return;
    db::Table& pacientes = *Datos->Pacientes;
    // What was typed is stored first.
    pacientes.Edit();
    if (!guardarPaciente())
        return;
    // With no result, message 115 is shown and the N.I.F. stays as typed, already stored by the
    // post above.
    const std::optional<QString> nif = nifConLetra(Datos->PacientesNIF->AsString());
    if (!nif) {
        MensajeInformacion->PonerMensaje(115);
        mostrarMensaje();
        return;
    }
    // The first save left the table in Browse, so a second edit and post are needed to store the
    // completed N.I.F.
    pacientes.Edit();
    Datos->PacientesNIF->setAsString(*nif);
    guardarPaciente();
}

// Returns true when the key has been dealt with here and false to leave it to normal handling.
bool TPacientesAbreviados::FormKeyDown(QKeyEvent* event)
{
    QWidget* foco = focusWidget();
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && foco == CampoCompania) {
        ui::guard([this] { BorrarCompania(); });
        return true;
    }
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    struct Movimiento
    {
        QWidget* desde;
        QWidget* derecha;
        QWidget* izquierda;
        QWidget* arriba;
        QWidget* abajo;
    };
    // Columns are origin, right, left, up and down; a null leaves that key unhandled. Ctrl+Down on
    // the code goes to the name, passing over the N.I.F., which has no row of its own, and Ctrl+Up
    // or Ctrl+Down on the company is not taken here.
    const Movimiento movimientos[] = {
        {CampoCodigo, CampoNombre, nullptr, nullptr, CampoNombre},
        {CampoNombre, CampoApellidos, CampoCodigo, CampoCodigo, CampoApellidos},
        {CampoApellidos, CampoTelefono, CampoNombre, CampoNombre, CampoTelefono},
        {CampoTelefono, CampoCompania, CampoApellidos, CampoApellidos, CampoCompania},
        {CampoCompania, BotonAceptar, CampoTelefono, nullptr, nullptr},
    };
    for (const Movimiento& m : movimientos) {
        if (m.desde != foco)
            continue;
        QWidget* destino = nullptr;
        switch (event->key()) {
        case Qt::Key_Right:
            destino = m.derecha;
            break;
        case Qt::Key_Left:
            destino = m.izquierda;
            break;
        case Qt::Key_Up:
            destino = m.arriba;
            break;
        case Qt::Key_Down:
            destino = m.abajo;
            break;
        default:
            return false;
        }
        if (!destino)
            return false;
        // With the Tab reason a Qt line edit selects its whole text on arrival, as it does when
        // reached with Tab.
        destino->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// Returning true consumes the event, so a double click on the N.I.F. does not also select a word
// in the field.
bool TPacientesAbreviados::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == LMDDBEdit1) {
            ui::guard([this] { AnadirLetraNIF(); });
            return true;
        }
        if (watched == EtiquetaCompania) {
            ui::guard([this] { BorrarCompania(); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == CampoCompania->view() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc with the company list open leaves the dialog as Esc does elsewhere.
        CampoCompania->hidePopup();
        BotonCancelar->setFocus();
        BotonCancelar->click();
        return true;
    }
    return ui::FormBase::eventFilter(watched, event);
}

void TPacientesAbreviados::FormClose()
{
    // However else the dialog is closed, a creation not accepted is given up as "Cancelar" does.
    if (m_alta->creado() && !m_aceptado && !m_alta->cancelado())
        m_alta->cancelar();
    // The index can only be changed while the table is open. It is set after any cancellation and
    // before m_alta->entregar().
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.Active())
        pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    m_alta->entregar();
    // Cleared here as well as on leaving the code field, since the dialog can close without the
    // focus ever having left that field.
    SinCopiaPaciente = 0;
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Pacientes Abreviados"), QStringLiteral("Cerrar"));
}

} // namespace velmora
