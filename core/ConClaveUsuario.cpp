#include "core/ConClaveUsuario.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace velmora {

namespace {

QString textoImagen(FormularioClave formulario)
{
    switch (formulario) {
    case FormularioClave::ZEV:
        return QStringLiteral("ZEV 2004");
    case FormularioClave::NUB:
        return QStringLiteral("Cutora 2004");
    case FormularioClave::Principal:
        break;
    }
    return QStringLiteral("Velmora");
}

QLabel* etiquetaTitulo(const QString& texto, int puntos, QWidget* parent)
{
    auto* etiqueta = new QLabel(parent);
    etiqueta->setTextFormat(Qt::RichText);
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->setText(QStringLiteral("<span style='color:#1d4e89; font-family:Arial; font-size:%1pt; "
                                     "font-weight:bold'>%2</span>")
                          .arg(puntos)
                          .arg(texto.toHtmlEscaped()));
    return etiqueta;
}

// The login stays above every other window, so while one of its messages is shown the message
// goes above it too; otherwise it would open hidden behind the login.
class MensajeEncima
{
public:
    MensajeEncima() : m_encima(MensajeInformacion->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    {
        MensajeInformacion->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    ~MensajeEncima() { MensajeInformacion->setWindowFlag(Qt::WindowStaysOnTopHint, m_encima); }
    MensajeEncima(const MensajeEncima&) = delete;
    MensajeEncima& operator=(const MensajeEncima&) = delete;

private:
    bool m_encima;
};

// Puts the current row back as it was when a write fails half way.
template <class Escritura> void escribirFila(db::Table& tabla, Escritura escritura)
{
    try {
        escritura();
    } catch (...) {
        if (tabla.State() == db::DataSetState::Edit || tabla.State() == db::DataSetState::Insert)
            tabla.Cancel();
        throw;
    }
}

} // namespace

TClaveUsuarioBase::TClaveUsuarioBase(FormularioClave formulario, const QString& nombreFormulario,
                                     QWidget* parent)
    : ui::FormBase(nombreFormulario, parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_formulario(formulario), m_reloj([] { return QTime::currentTime(); })
{
    setObjectName(QLatin1Char('T') + nombreFormulario);
    setWindowTitle(QStringLiteral(" Clave de Usuario"));
    setModal(true);
    construir();
    FormCreate();
}

TClaveUsuarioBase::~TClaveUsuarioBase()
{
    // The edit loses the focus while the window goes: that is no leaving of the password.
    CampoClave->removeEventFilter(this);
}

void TClaveUsuarioBase::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("Marco"));
    marco->setFrameStyle(QFrame::Panel | QFrame::Raised);
    marco->setLineWidth(2);
    raiz->addWidget(marco);

    auto* rejilla = new QGridLayout(marco);
    rejilla->setContentsMargins(18, 14, 18, 14);
    rejilla->setVerticalSpacing(10);

    Imagen = etiquetaTitulo(textoImagen(m_formulario), 26, marco);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    LClave = etiquetaTitulo(QStringLiteral("Introduzca la clave de Usuario"), 12, marco);
    LClave->setObjectName(QStringLiteral("LClave"));
    LClave->hide();
    rejilla->addWidget(Imagen, 0, 0);
    rejilla->addWidget(LClave, 0, 0);

    CampoDoctor = new QLabel(marco);
    CampoDoctor->setObjectName(QStringLiteral("CampoDoctor"));
    CampoDoctor->setAlignment(Qt::AlignCenter);
    CampoDoctor->setMinimumHeight(22);
    QFont letraDoctor(QStringLiteral("Arial"));
    letraDoctor.setPointSize(11);
    letraDoctor.setBold(true);
    CampoDoctor->setFont(letraDoctor);
    rejilla->addWidget(CampoDoctor, 1, 0);

    CampoClave = new QLineEdit(marco);
    CampoClave->setObjectName(QStringLiteral("CampoClave"));
    CampoClave->setEchoMode(QLineEdit::Password);
    CampoClave->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    CampoClave->setAlignment(Qt::AlignCenter);
    CampoClave->setFixedWidth(160);
    rejilla->addWidget(CampoClave, 2, 0, Qt::AlignHCenter);
    CampoClave->installEventFilter(this);

    BotonAceptar = new QPushButton(QStringLiteral("Continuar"), marco);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonDesbloquear = new QPushButton(QStringLiteral("Desbloquear"), marco);
    BotonDesbloquear->setObjectName(QStringLiteral("BotonDesbloquear"));
    for (QPushButton* boton : {BotonAceptar, BotonDesbloquear}) {
        boton->setFixedWidth(110);
        boton->setAutoDefault(true);
        rejilla->addWidget(boton, 3, 0, Qt::AlignHCenter);
    }
    BotonDesbloquear->hide();
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonDesbloquear, &QPushButton::clicked, this, ui::guarded([this] { BotonDesbloquearClick(); }));

    // Enter in the password moves to "Continuar".
    setTabOrder(CampoClave, BotonAceptar);
    setTabOrder(BotonAceptar, BotonDesbloquear);
    CampoClave->setFocus();
    setFixedSize(360, 230);
}

void TClaveUsuarioBase::FormCreate()
{
    if (m_formulario == FormularioClave::Principal && activo(EdicionCutora)) {
        Imagen->hide();
        LClave->show();
    }

    UsuarioYaActivo = 0;
    ClaveAceptada = 0;
    claimTable(*Datos->SistemaCalendario);
    claimTable(*Datos->Doctores);
    claimTable(*Datos->AuxAgendaConsulta);
    claimTable(*Datos->AuxAgendaDoctor);
    // A new workstation (or a new user) gets its per-user rows before anybody logs in.
    completarFilasUsuarios(*Datos);
    IntentosClave = 1;
}

QString TClaveUsuarioBase::claveTecleada()
{
    const QString clave = cortarClave(CampoClave->text());
    if (clave != CampoClave->text())
        CampoClave->setText(clave);
    return clave;
}

bool TClaveUsuarioBase::situarUsuario(const QString& usuario)
{
    // The password may name any user: a user filter left by an earlier login must not hide him.
    db::Table& doctores = *Datos->Doctores;
    doctores.setFilter(QString());
    return doctores.FindKey({usuario});
}

std::optional<QString> TClaveUsuarioBase::usuarioDeClave(const QString& clave)
{
    if (!m_busqueda || m_busqueda->first != clave)
        m_busqueda = std::make_pair(clave, usuarioConClave(*Datos, clave));
    return m_busqueda->second;
}

void TClaveUsuarioBase::CampoClaveExit()
{
    const QString clave = claveTecleada();
    const std::optional<QString> usuario = usuarioDeClave(clave);
    if (!usuario)
        return;
    m_usuarioEncontrado = *usuario;
    const QString saludo = Saludo(m_reloj());
    switch (m_formulario) {
    case FormularioClave::Principal:
        CampoClave->hide();
        CampoDoctor->setText(saludo + QStringLiteral(", ") + *usuario);
        break;
    case FormularioClave::ZEV:
        CampoDoctor->setText(saludo + QStringLiteral(", ") + *usuario);
        break;
    case FormularioClave::NUB:
        CampoDoctor->setText(*usuario);
        CampoDoctor->repaint();
        break;
    }
}

void TClaveUsuarioBase::BotonAceptarClick()
{
    const QString clave = claveTecleada();
    const std::optional<QString> usuario = usuarioDeClave(clave);
    if (!usuario || !situarUsuario(*usuario)) {
        claveRechazada();
        return;
    }
    m_usuarioEncontrado = *usuario;
    if (!Datos->DoctoresACTIVO->AsBoolean()) {
        entrar(*usuario, clave);
        if (usuarioEntrado())
            return;
    }

    // Logged in on some workstation, or left marked so by a program that stopped abruptly.
    UsuarioYaActivo = 1;
    ClaveAceptada = 1;
    {
        MensajeEncima encima;
        MensajeInformacion->PonerMensaje(35, *usuario);
        MensajeInformacion->ShowModal();
    }
    if (m_formulario == FormularioClave::Principal) {
        CampoDoctor->clear();
        CampoClave->show();
    }
    // The focus is placed before the buttons change places, so it never passes through the
    // password edit on its way (which would look the password up again).
    CampoClave->setFocus();
    BotonDesbloquear->show();
    BotonAceptar->hide();
}

void TClaveUsuarioBase::entrar(const QString& usuario, const QString& clave)
{
    db::Table& doctores = *Datos->Doctores;
    UsuarioYaActivo = 0;
    ClaveAceptada = 0;
    bool otroPuesto = false;
    escribirFila(doctores, [&] {
        doctores.Edit();
        // The edit re-reads the row under its lock: another workstation may have logged this
        // user in since the row was looked at.
        if (Datos->DoctoresACTIVO->AsBoolean()) {
            doctores.Cancel();
            otroPuesto = true;
            return;
        }
        Datos->DoctoresACTIVO->setAsBoolean(true);
        // A password kept in clear by an older version, or hashed at a lower cost, is stored as a
        // hash at today's cost from now on. The row as re-read must still hold the password
        // typed: one changed meanwhile on another workstation is not put back.
        const QString guardada = Datos->DoctoresCLAVE->AsString();
        if (claveARenovar(guardada) && claveCoincide(guardada, clave))
            Datos->DoctoresCLAVE->setAsString(cifrarClave(clave));
        doctores.Post();
    });
    if (otroPuesto)
        return;

    ClaveAceptada = 1;
    UsuarioActual = Datos->DoctoresDOCTOR->AsString();
    if (m_formulario == FormularioClave::Principal && activo(PacientesPropios))
        UsuarioPacientesPropios = Datos->DoctoresPACIENTES_PROPIOS->AsBoolean() ? 1 : 0;
    filtrarTablasUsuario(*Datos, usuario);
    UsuarioSupervisor = Datos->DoctoresSUPERVISOR->AsBoolean() ? 1 : 0;
    m_usuarioEntrado = usuario;
    m_derechos = derechosActuales(*Datos);
    accept();
}

void TClaveUsuarioBase::claveRechazada()
{
    if (IntentosClave == 5) {
        // Nobody logged in: the tables go back to the user of before the change (none at start-up).
        filtrarTablasUsuario(*Datos, UsuarioAnterior);
        ClaveAceptada = 0;
        reject();
        return;
    }
    {
        MensajeEncima encima;
        MensajeInformacion->PonerMensaje(31, QString::number(5 - IntentosClave));
        MensajeInformacion->ShowModal();
    }
    CampoClave->clear();
    if (m_formulario == FormularioClave::Principal) {
        CampoDoctor->clear();
        CampoClave->show();
    }
    CampoClave->setFocus();
    ++IntentosClave;
}

void TClaveUsuarioBase::BotonDesbloquearClick()
{
    if (!m_usuarioEncontrado.isEmpty() && situarUsuario(m_usuarioEncontrado) &&
        Datos->DoctoresACTIVO->AsBoolean()) {
        db::Table& doctores = *Datos->Doctores;
        escribirFila(doctores, [&] {
            doctores.Edit();
            Datos->DoctoresACTIVO->setAsBoolean(false);
            doctores.Post();
        });
        MensajeEncima encima;
        MensajeInformacion->PonerMensaje(37);
        MensajeInformacion->ShowModal();
    }
    BotonAceptar->show();
    BotonAceptar->setFocus();
    BotonDesbloquear->hide();
}

bool TClaveUsuarioBase::FormKeyDown(QKeyEvent* event)
{
    // There is no leaving the login but with a user or after the last attempt.
    return event->key() == Qt::Key_Escape;
}

void TClaveUsuarioBase::FormClose()
{
    m_cerrado = true;
    if (usuarioEntrado())
        ClaveCorrecta = 1;
}

ResultadoClave TClaveUsuarioBase::resultado() const
{
    ResultadoClave r;
    r.formulario = m_formulario;
    if (usuarioEntrado()) {
        r.entrado = true;
        r.usuario = m_usuarioEntrado;
        r.derechos = m_derechos;
    }
    return r;
}

void TClaveUsuarioBase::terminar()
{
    if (!m_cerrado)
        done(QDialog::Rejected);
}

void TClaveUsuarioBase::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (QScreen* pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
}

bool TClaveUsuarioBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CampoClave && event->type() == QEvent::FocusOut) {
        // Leaving for another control of the form; not the window giving the focus to a message.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            ui::guard([this] { CampoClaveExit(); });
    }
    return ui::FormBase::eventFilter(watched, event);
}

TClaveUsuario::TClaveUsuario(QWidget* parent)
    : TClaveUsuarioBase(FormularioClave::Principal, QStringLiteral("ClaveUsuario"), parent)
{
}

TClaveUsuarioZEV::TClaveUsuarioZEV(QWidget* parent)
    : TClaveUsuarioBase(FormularioClave::ZEV, QStringLiteral("ClaveUsuarioZEV"), parent)
{
}

TClaveUsuarioNUB::TClaveUsuarioNUB(QWidget* parent)
    : TClaveUsuarioBase(FormularioClave::NUB, QStringLiteral("ClaveUsuarioNUB"), parent)
{
}

ResultadoClave ejecutarClaveUsuario(FormularioClave formulario, QWidget* parent)
{
    std::unique_ptr<TClaveUsuarioBase> clave;
    const bool creado = ui::guard([&] {
        switch (formulario) {
        case FormularioClave::Principal:
            clave = std::make_unique<TClaveUsuario>(parent);
            break;
        case FormularioClave::ZEV:
            clave = std::make_unique<TClaveUsuarioZEV>(parent);
            break;
        case FormularioClave::NUB:
            clave = std::make_unique<TClaveUsuarioNUB>(parent);
            break;
        }
    });
    if (!creado || !clave) {
        ResultadoClave sinUsuario;
        sinUsuario.formulario = formulario;
        return sinUsuario;
    }
    ui::DialogRunner::exec(*clave);
    clave->terminar();
    return clave->resultado();
}

} // namespace velmora
