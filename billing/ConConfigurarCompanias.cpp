#include "billing/ConConfigurarCompanias.h"

#include "billing/Companias.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConfigurarCompanias");

} // namespace

TConfigurarCompanias::TConfigurarCompanias(QWidget* parent)
    : TVentanaCatalogo(kFormulario, &TDatos::Companias, QStringLiteral("Compañías"),
                       QStringLiteral(" Compañía: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TConfigurarCompanias"));
    setWindowTitle(QStringLiteral(" Configurar Compañías"));
    claimTable(*Datos->Companias);
    claimTable(*Datos->Provincias);
    claimTable(*Datos->Contadores);
    // A company created at the same moment on another workstation with the same code makes
    // this one take the next code instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(*Datos->Companias, QStringLiteral("COMPANIA"),
                                                              [] { return siguienteCodigoCompania(*Datos); });

    construir();

    seguirRegistro(Datos->CompaniasSource, CampoNombre);
    connect(DBEdit1, &ui::DBEdit::changed, this, ui::guarded([this] { DBEdit1Change(); }));

    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty()) {
        activarEdicion(false);
    } else {
        companias.First();
        activarEdicion(true);
    }
    DBEdit1Change();
    actualizarCabecera();

    if (Main) {
        // This window and the company listing stay closed to the menu while it is open.
        m_accion15 = Main->Action(15)->isEnabled();
        m_accion33 = Main->Action(33)->isEnabled();
        Main->Action(15)->setEnabled(false);
        Main->Action(33)->setEnabled(false);
    }
}

TConfigurarCompanias::~TConfigurarCompanias()
{
    m_numeracion.reset();
    restaurarAcciones();
}

void TConfigurarCompanias::construir()
{
    db::DataSource* fuente = Datos->CompaniasSource;
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* rejilla = new QGridLayout(GroupBox1);
    rejilla->setHorizontalSpacing(12);
    rejilla->setVerticalSpacing(2);
    raiz->addWidget(GroupBox1);

    // Each field with its label above it; Ctrl and the arrow keys move across this grid.
    const auto campo = [&](const QString& nombre, const QString& titulo, const QString& dato, int fila,
                           int columna, int ancho) {
        auto* etiqueta = new QLabel(titulo, GroupBox1);
        auto* edit = new ui::DBEdit(fuente, dato, GroupBox1);
        edit->setObjectName(nombre);
        etiqueta->setBuddy(edit);
        rejilla->addWidget(etiqueta, fila * 2, columna, 1, ancho);
        rejilla->addWidget(edit, fila * 2 + 1, columna, 1, ancho);
        edit->installEventFilter(this);
        return edit;
    };
    CampoNombre =
        campo(QStringLiteral("CampoNombre"), QStringLiteral("Nombre"), QStringLiteral("NOMBRE"), 0, 0, 2);
    CampoCIF = campo(QStringLiteral("CampoCIF"), QStringLiteral("C.I.F."), QStringLiteral("CIF"), 0, 2, 1);
    CampoDireccion = campo(QStringLiteral("CampoDireccion"), QStringLiteral("Dirección"),
                           QStringLiteral("DIRECCION"), 1, 0, 2);
    CampoCPostal = campo(QStringLiteral("CampoCPostal"), QStringLiteral("Código Postal"),
                         QStringLiteral("CODIGO_POSTAL"), 1, 2, 1);
    CampoPoblacion = campo(QStringLiteral("CampoPoblacion"), QStringLiteral("Población"),
                           QStringLiteral("LOCALIDAD"), 2, 0, 2);

    EtiquetaProvincia = new QLabel(QStringLiteral("Provincia"), GroupBox1);
    EtiquetaProvincia->setObjectName(QStringLiteral("EtiquetaProvincia"));
    EtiquetaProvincia->installEventFilter(this);
    CampoProvincia = new ui::DBLookupComboBox(GroupBox1);
    CampoProvincia->setObjectName(QStringLiteral("CampoProvincia"));
    CampoProvincia->setListSource(Datos->ProvinciasSource);
    CampoProvincia->setLookupField(QStringLiteral("PROVINCIA"));
    CampoProvincia->setLookupDisplay(QStringLiteral("NOMBRE"));
    CampoProvincia->setDataField(QStringLiteral("PROVINCIA"));
    CampoProvincia->setDataSource(fuente);
    CampoProvincia->installEventFilter(this);
    EtiquetaProvincia->setBuddy(CampoProvincia);
    rejilla->addWidget(EtiquetaProvincia, 4, 2);
    rejilla->addWidget(CampoProvincia, 5, 2);

    CampoTelefono = campo(QStringLiteral("CampoTelefono"), QStringLiteral("Teléfono"),
                          QStringLiteral("TELEFONO"), 3, 0, 1);
    CampoFax = campo(QStringLiteral("CampoFax"), QStringLiteral("Fax"), QStringLiteral("FAX"), 3, 1, 1);
    CampoEMail =
        campo(QStringLiteral("CampoEMail"), QStringLiteral("E-Mail"), QStringLiteral("E_MAIL"), 3, 2, 1);
    CampoContacto = campo(QStringLiteral("CampoContacto"), QStringLiteral("Contacto"),
                          QStringLiteral("CONTACTO"), 4, 0, 2);

    LMDCheckBox7 = new QCheckBox(QStringLiteral(" Compañía Predeterminada"), GroupBox1);
    LMDCheckBox7->setObjectName(QStringLiteral("LMDCheckBox7"));
    LMDCheckBox7->installEventFilter(this);
    rejilla->addWidget(LMDCheckBox7, 9, 2);
    rejilla->setColumnStretch(0, 1);
    rejilla->setColumnStretch(1, 1);
    rejilla->setColumnStretch(2, 1);

    DBEdit1 = new ui::DBEdit(fuente, QStringLiteral("COMPANIA"), GroupBox1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit1->hide();

    auto* botones = new QHBoxLayout;
    botones->setSpacing(4);
    BotonNuevo = crearBoton(botones, QStringLiteral("BotonNuevo"), QStringLiteral("Nueva"), Qt::Key_F4);
    BotonBorrar = crearBoton(botones, QStringLiteral("BotonBorrar"), QStringLiteral("Borrar"), Qt::Key_F9);
    anadirNavegacion(botones);
    cerrarBotones(raiz, botones);

    alPulsar(BotonNuevo, [this] { BotonNuevoClick(); });
    alPulsar(BotonBorrar, [this] { BotonBorrarClick(); });
    alPulsar(LMDCheckBox7, [this] { LMDCheckBox7Click(); });

    using ui::InformationMode;
    const auto texto = [](QWidget* control, const char* descripcion) {
        InformationMode::setDescription(control, QString::fromUtf8(descripcion));
    };
    texto(BotonNuevo, "Botón utilizado para crear una nueva compañía. La tecla de función asignada es F4");
    texto(BotonBorrar,
          "Botón utilizado para borrar la compañía que hay en pantalla. La tecla de función asignada es F9");
    texto(BotonInicio,
          "Botón utilizado para moverse a la primera compañía. La tecla de función asignada es F5");
    texto(BotonAnterior,
          "Botón utilizado para moverse a la anterior compañía de la base de datos. La tecla de "
          "función asignada es F6");
    texto(BotonSiguiente,
          "Botón utilizado para moverse a la siguiente compañía de la base de datos. La tecla de "
          "función asignada es F7");
    texto(BotonFinal,
          "Botón utilizado para moverse a la última compañía de la base de datos. La tecla de función "
          "asignada es F8");
    texto(BotonSalir,
          "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    texto(LMDCheckBox7, "Pinche aquí para establecer la compañía como predeterminada.");
    texto(CampoNombre, "Nombre identificativo de la Compañia. Máximo 30 caracteres.");
    texto(CampoCIF, "C.I.F de la Compañia. Máximo 20 caracteres.");
    texto(CampoDireccion, "Dirección (calle/plaza/avenida y número) de la Compañia. Máximo 50 caracteres.");
    texto(CampoCPostal, "Código postal de la población de la Compañia. Máximo 5 caracteres.");
    texto(CampoPoblacion, "Población de la Compañia. Máximo 50 caracteres.");
    texto(CampoProvincia, "Provincia a la que pertenece la población de la Compañia.");
    texto(CampoTelefono, "Teléfono de la Compañia. Máximo 20 caracteres.");
    texto(CampoFax, "Fax de la Compañia. Máximo 20 caracteres.");
    texto(CampoEMail, "E-Mail de la Compañia. Máximo 30 caracteres.");
    texto(CampoContacto, "Nombre de la persona de contacto de la Compañia. Máximo 60 caracteres.");
}

void TConfigurarCompanias::DBEdit1Change()
{
    db::Table& companias = *Datos->Companias;
    if (!companias.Active() || !Datos->Contadores->Active())
        return;
    bool predeterminada = false;
    if (!companias.IsEmpty() && !Datos->CompaniasCOMPANIA->IsNull())
        predeterminada = companiaPredeterminada(*Datos) == Datos->CompaniasCOMPANIA->AsInteger();
    // Shown as it is stored: ticking it here writes nothing, the default is already this one.
    const QSignalBlocker bloqueo(LMDCheckBox7);
    LMDCheckBox7->setChecked(predeterminada);
}

void TConfigurarCompanias::LMDCheckBox7Click()
{
    if (ui::InformationMode::intercept(LMDCheckBox7))
        return;
    // Unticking leaves the default where it is until another company is ticked.
    if (!LMDCheckBox7->isChecked())
        return;
    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty() || Datos->CompaniasCOMPANIA->IsNull()) {
        DBEdit1Change();
        return;
    }
    try {
        // A new company is stored first, so the default names the code it is stored under.
        if (companias.State() == db::DataSetState::Insert)
            companias.Post();
        ponerCompaniaPredeterminada(*Datos, Datos->CompaniasCOMPANIA->AsInteger());
    } catch (...) {
        ui::guard([this] { DBEdit1Change(); });
        throw;
    }
    // The box shows what is stored now (storing a new company redraws it on the way).
    DBEdit1Change();
}

void TConfigurarCompanias::BotonNuevoClick()
{
    nuevoRegistro([] { Datos->CompaniasCOMPANIA->setAsInteger(siguienteCodigoCompania(*Datos)); },
                  CampoNombre);
}

void TConfigurarCompanias::BotonBorrarClick()
{
    if (!borrarRegistro([] { MensajePregunta->PonerMensaje(15); }, [] { MensajePregunta->PonerMensaje(23); },
                        [this](const std::function<bool()>& confirmar) {
                            borrarCompania(*Datos, formName(), confirmar);
                        }))
        return;
    DBEdit1Change();
    actualizarCabecera();
}

void TConfigurarCompanias::BorrarProvincia()
{
    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty())
        return;
    if (!editando(companias))
        companias.Edit();
    Datos->CompaniasPROVINCIA->Clear();
    companias.Post();
}

QWidget* TConfigurarCompanias::vecino(QWidget* campo, int tecla) const
{
    struct Vecinos
    {
        QWidget* campo;
        QWidget* derecha;
        QWidget* izquierda;
        QWidget* arriba;
        QWidget* abajo;
    };
    const Vecinos tabla[] = {
        {CampoNombre, CampoCIF, nullptr, nullptr, CampoDireccion},
        {CampoCIF, CampoDireccion, CampoNombre, nullptr, CampoCPostal},
        {CampoDireccion, CampoCPostal, CampoCIF, CampoNombre, CampoPoblacion},
        {CampoCPostal, CampoPoblacion, CampoDireccion, CampoCIF, CampoProvincia},
        {CampoPoblacion, CampoProvincia, CampoCPostal, CampoDireccion, CampoTelefono},
        {CampoProvincia, CampoTelefono, CampoPoblacion, CampoCPostal, CampoEMail},
        {CampoTelefono, CampoFax, CampoProvincia, CampoPoblacion, CampoContacto},
        {CampoFax, CampoEMail, CampoTelefono, CampoPoblacion, CampoContacto},
        {CampoEMail, CampoContacto, CampoFax, CampoProvincia, CampoContacto},
        {CampoContacto, BotonNuevo, CampoEMail, CampoTelefono, nullptr},
    };
    for (const Vecinos& v : tabla) {
        if (v.campo != campo)
            continue;
        switch (tecla) {
        case Qt::Key_Right:
            return v.derecha;
        case Qt::Key_Left:
            return v.izquierda;
        case Qt::Key_Up:
            return v.arriba;
        case Qt::Key_Down:
            return v.abajo;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

bool TConfigurarCompanias::FormKeyDown(QKeyEvent* event)
{
    QWidget* foco = QApplication::focusWidget();
    // The province list's own line of text counts as the list.
    if (foco && CampoProvincia->isAncestorOf(foco))
        foco = CampoProvincia;
    const int tecla = event->key();
    if (event->modifiers() == Qt::ControlModifier &&
        (tecla == Qt::Key_Left || tecla == Qt::Key_Right || tecla == Qt::Key_Up || tecla == Qt::Key_Down)) {
        if (QWidget* destino = vecino(foco, tecla)) {
            if (destino->isEnabled())
                destino->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        return false;
    }
    if (foco == CampoProvincia && event->modifiers() == Qt::NoModifier) {
        if (tecla == Qt::Key_Escape && CampoProvincia->view()->isVisible()) {
            CampoProvincia->hidePopup();
            return true;
        }
        if (tecla == Qt::Key_Delete) {
            ui::guard([this] { BorrarProvincia(); });
            return true;
        }
    }
    return false;
}

bool TConfigurarCompanias::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control)
        return ui::FormBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Entering a field describes it while the information mode is on; the field still works.
        if (control != LMDCheckBox7 && control != EtiquetaProvincia)
            ui::InformationMode::intercept(control);
        break;
    case QEvent::MouseButtonDblClick:
        if (control == EtiquetaProvincia) {
            ui::guard([this] { BorrarProvincia(); });
            return true;
        }
        [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // While the information mode is on, the box describes itself instead of changing.
        if (control == LMDCheckBox7 && ui::InformationMode::isOn()) {
            if (event->type() == QEvent::MouseButtonPress)
                ui::InformationMode::intercept(LMDCheckBox7);
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (control == LMDCheckBox7 && ui::InformationMode::isOn() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (event->type() == QEvent::KeyPress)
                ui::InformationMode::intercept(LMDCheckBox7);
            return true;
        }
        break;
    default:
        break;
    }
    return ui::FormBase::eventFilter(watched, event);
}

void TConfigurarCompanias::FormClose()
{
    // What was typed into the shown company is stored before the window lets it go.
    guardarPendiente();
    restaurarAcciones();
}

void TConfigurarCompanias::restaurarAcciones()
{
    if (m_accionesRestauradas)
        return;
    m_accionesRestauradas = true;
    if (!Main)
        return;
    Main->Action(15)->setEnabled(m_accion15);
    Main->Action(33)->setEnabled(m_accion33);
}

} // namespace velmora
