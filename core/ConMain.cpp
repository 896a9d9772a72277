/*
 * Runs the main window: menus, dashboard, child windows, login and the checks after start-up.
 * Tables give each action a number, a menu entry and a window class; menu entries, shortcuts and
 * dashboard buttons meet in ejecutar, which passes window actions to abrirVentana. Window classes
 * are created through a registry of factories filled from outside. An open child window blocks
 * some actions until it is destroyed, and user rights are applied again whenever actions are
 * released. Edition switches rename or hide entries after the menus are built.
 */
#include "core/ConMain.h"

#include "core/Arranque.h"
#include "core/Ayuda.h"
#include "core/ConClaveUsuario.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/os/Desktop.h"
#include "platform/os/ExternalProgram.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <vector>

namespace velmora {

// Set by the TMain constructor and cleared by its destructor, so it is null before the main window
// exists and after it is gone.
TMain* Main = nullptr;

// The flags named after a window are 1 while that window is open as a child. hijaAbierta and
// hijaCerrada write them through the banderas() table; ejecutarVentana and mostrarVentana do not
// touch them.
quint8 PacienteAbierto = 0;
quint8 CitasAgendaAbierto = 0;
quint8 TratamientoAbierto = 0;
quint8 ConfiguracionAgendaAbierto = 0;
quint8 ConsultaDiariaAbierto = 0;
quint8 PedidoMaterialAbierto = 0;
quint8 EntradaMaterialAbierto = 0;
quint8 PedidoProtesicoAbierto = 0;
quint8 EntradaProtesicoAbierto = 0;
quint8 PresupuestoAbierto = 0;
quint8 TrabajosConsultaAbierto = 0;
quint8 SalidaMaterialAbierto = 0;
// Read by Timer2Timer, which goes on only when it is not 0 and resets it when the change of user
// is refused or fails. After a successful login it is left set while the appointment window opens.
quint8 CitaOtroDoctor = 0;
// Written by abrirVentana just before TCopiaSeguridad opens: 1 for action 25, 0 for action 24. The
// same class serves both actions.
quint8 ModoRestaurar = 0;

namespace {

// The map lives inside the function so that it exists from the first call on. A registration made
// while global objects are still being initialised therefore finds it ready, whatever the order of
// the source files.
std::map<QString, FabricaVentana>& registro()
{
    static std::map<QString, FabricaVentana> ventanas;
    return ventanas;
}

// One entry of a menu: its action, or a divider line (accion 0).
struct DefEntrada
{
    int accion;
    const char* texto;
    // The entry or divider is created but starts hidden. aplicarEdicion shows such items in the
    // dental mode, so they must exist even where nobody sees them.
    bool ocultaAlCrear = false;
};

struct DefMenu
{
    const char* nombre; // the name menu() takes
    const char* titulo;
    std::vector<DefEntrada> entradas;
};

// The menu bar, in order. A menu without entries is an entry of the bar itself, whose action is
// the first (and only) one listed.
const std::vector<DefMenu>& menus()
{
    static const std::vector<DefMenu> tabla = {
        {"Agenda",
         "&Agenda",
         {{1, "&Citas Consulta"}, {0, ""}, {2, "C&onfiguración"}, {0, ""}, {3, "&Borrar Citas Antiguas"}}},
        {"ConsultaDiaria", "&Consulta Diaria", {{4, "&Consulta Diaria"}}},
        {"Pacientes", "&Pacientes", {{5, "&Pacientes"}}},
        {"Almacen",
         "Al&macén",
         {{37, "&Materiales Fungibles"},
          {38, "Pro&veedores"},
          {0, ""},
          {39, "&Pedidos de Material Fungible "},
          {40, "&Entradas de Material Fungible"},
          {52, "&Salidas de Material Fungible"},
          {0, "", true},
          {41, "Pedidos de P&rótesis", true},
          {42, "Entrada de Pró&tesis", true}}},
        {"Presupuestos",
         "P&resupuestos",
         {{55, "&Gestión de Presupuestos"}, {56, "&Resumen de Presupuestos"}}},
        {"Listados",
         "&Listados",
         {{7, "&Pacientes"},
          {33, "C&ompañías"},
          {0, ""},
          {34, "E&xploraciones Complementarias"},
          {36, "Exploraciones Complementarias por &Fechas"},
          {0, ""},
          {54, "P&acientes No Presentados"},
          {0, ""},
          {35, "&Tarifas por Compañías"},
          {8, "&Consultas por Compañías"},
          {53, "Co&misiones por Doctor"},
          {0, ""},
          {9, "&Diagnósticos/Tratamientos"},
          {0, ""},
          {10, "D&iagnósticos por Pacientes"},
          {0, ""},
          {11, "&Estadística de Diagnósticos"},
          {0, ""},
          {43, "Mate&riales Fungibles"},
          {44, "Pro&veedores"},
          {0, ""},
          {45, "Re&sumen Pedidos de Material Fungible"},
          {46, "Resume&n Entradas de Material Fungible"},
          {57, "Res&umen Salidas de Material Fungible"},
          {0, "", true},
          {47, "Resumen Pedidos de Prótesis", true},
          {48, "Resumen Entr&adas de Prótesis", true}}},
        {"Configurar",
         "C&onfigurar",
         {{12, "Parámetros de &Agenda"},
          {0, ""},
          {13, "&Informes"},
          {0, ""},
          {14, "E&xploraciones"},
          {0, ""},
          {6, "&Diagnósticos/Tratamientos"},
          {0, ""},
          {51, "Explo&raciones Complementarias"},
          {0, ""},
          {15, "C&ompañías"},
          {16, "Co&nceptos de Facturación"},
          {17, "&Tarifas por Compañías"},
          {0, ""},
          {18, "&Profesiones"},
          {0, ""},
          {19, "Directorio &Vademecum"},
          {0, ""},
          {20, "&Usuarios"},
          {0, ""},
          {21, "Datos &Empresa"},
          {50, "&Captura de Vídeo"}}},
        {"Utilidades",
         "&Utilidades",
         {{22, "Modificaciones/&Protección de Datos"},
          {0, ""},
          {23, "&Diario de Caja"},
          {0, ""},
          {24, "&Hacer Copia de Seguridad"},
          {25, "&Restaurar Copia de Seguridad"},
          {0, ""},
          {26, "&Agenda Direcciones"},
          {0, ""},
          {27, "&Cambiar Usuario"}}},
        {"Ayuda", "&?", {{28, "&Ayuda"}, {0, ""}, {32, "&Soporte Técnico"}, {0, ""}, {29, "A&cerca de ..."}}},
        {"Salir", "&Salir", {{31, "&Salir"}}},
    };
    return tabla;
}

enum class Modo { Modal, Hija };

// What an action opens: its window class, how, and whether the Cutora dashboard is switched
// off around it.
struct DefVentana
{
    int accion;
    const char* clase;
    Modo modo;
    bool panelFuera;
};

// Each action number appears once, since the lookup stops at the first match. Actions 27, 28, 31
// and 32 have no row because ejecutar handles them itself. Some editions replace the class:
// claseDeAccion chooses it, while the other columns still come from this row unless abrirVentana
// overrides them.
const std::vector<DefVentana>& ventanasDeAcciones()
{
    static const std::vector<DefVentana> tabla = {
        {1, "TCitasAgenda", Modo::Hija, false},
        {2, "TConfiguracionAgenda", Modo::Hija, false},
        {3, "TBorrarCitas", Modo::Modal, false},
        {4, "TConsultaDiaria", Modo::Hija, false},
        {5, "TPaciente", Modo::Hija, false},
        {6, "TTratamiento", Modo::Hija, false},
        {7, "TListadoPacientes", Modo::Modal, true},
        {8, "TListadoConsulta", Modo::Modal, true},
        {9, "TListadoTratamientos", Modo::Modal, true},
        {10, "TListadoDiagnosticos", Modo::Modal, true},
        {11, "TEstadisticaTratamientos", Modo::Modal, true},
        {12, "TConfigurarAgenda", Modo::Modal, true},
        {13, "TConfigurarInformes", Modo::Modal, true},
        {14, "TConfigurarExploraciones", Modo::Modal, true},
        {15, "TConfigurarCompanias", Modo::Modal, true},
        {16, "TPruebasMedicas", Modo::Modal, true},
        {17, "TConfigurarTarifasCompanias", Modo::Modal, true},
        {18, "TConfigurarProfesiones", Modo::Modal, true},
        {19, "TConfigurarVademecum", Modo::Modal, true},
        {20, "TConfigurarClaveUsuario", Modo::Modal, true},
        {21, "TConfigurarDatosEmpresa", Modo::Modal, true},
        {22, "TConsultaModificaciones", Modo::Modal, true},
        {23, "TDiarioDeCaja", Modo::Hija, false},
        {24, "TCopiaSeguridad", Modo::Modal, true},
        {25, "TCopiaSeguridad", Modo::Modal, true},
        {26, "TAgendaDirecciones", Modo::Modal, false},
        {29, "TAcercaDe", Modo::Modal, false},
        {33, "TListadoCompanias", Modo::Modal, true},
        {34, "TListadoExploracionesC", Modo::Modal, true},
        {35, "TListadoTarifasCompanias", Modo::Modal, true},
        {36, "TListadoExploracionesCFechas", Modo::Modal, true},
        {37, "TMaterialFProtesis", Modo::Modal, false},
        {38, "TLaboratorioProveedor", Modo::Modal, false},
        {39, "TPedidoMaterial", Modo::Hija, false},
        {40, "TEntradaMaterial", Modo::Hija, false},
        {41, "TPedidoProtesico", Modo::Hija, false},
        {42, "TEntradaProtesico", Modo::Hija, false},
        {43, "TListadoMateriales", Modo::Modal, false},
        {44, "TListadoLaboratorios", Modo::Modal, false},
        {45, "TResumenPedidosMateriales", Modo::Modal, false},
        {46, "TResumenEntradasMateriales", Modo::Modal, false},
        {47, "TResumenPedidosProtesicos", Modo::Modal, false},
        {48, "TResumenEntradasProtesicos", Modo::Modal, false},
        {50, "TConfigurarVideo", Modo::Modal, false},
        {51, "TConfigurarEComplementarias", Modo::Modal, true},
        {52, "TSalidaMaterial", Modo::Hija, false},
        {53, "TListadoComision", Modo::Modal, false},
        {54, "TListadoPacientesNoPresentados", Modo::Modal, false},
        {55, "TPresupuestoEstandar", Modo::Hija, false},
        {56, "TResumenPresupuestos", Modo::Modal, false},
        {57, "TResumenSalidasMateriales", Modo::Modal, false},
    };
    return tabla;
}

const DefVentana* ventanaDeAccion(int numero)
{
    for (const DefVentana& v : ventanasDeAcciones()) {
        if (v.accion == numero)
            return &v;
    }
    return nullptr;
}

// The open flag of each child window.
struct DefBandera
{
    const char* clase;
    quint8* bandera;
    bool cuentaPanel; // one of the five windows that keep the Cutora dashboard hidden
    // The actions the window keeps from being used while it is open, besides the one that opened
    // it and the change of user: the windows that must not run beside it.
    std::vector<int> bloqueadas = {};
};

// Looked up by class name, so a class needs a row here to have a flag or extra blocked actions.
// TPresupuesto and TPresupuestoEstandar share one flag. TDiarioDeCaja is a child window without a
// row: it blocks only its own action and the change of user.
const std::vector<DefBandera>& banderas()
{
    static const std::vector<DefBandera> tabla = {
        {"TPaciente", &PacienteAbierto, true},
        {"TCitasAgenda", &CitasAgendaAbierto, true, {2, 12, 19, 20, 21}},
        {"TTratamiento", &TratamientoAbierto, true},
        {"TConfiguracionAgenda",
         &ConfiguracionAgendaAbierto,
         true,
         {1, 3, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 6}},
        {"TConsultaDiaria", &ConsultaDiariaAbierto, true, {2, 12, 19, 20, 21}},
        {"TPedidoMaterial", &PedidoMaterialAbierto, false},
        {"TEntradaMaterial", &EntradaMaterialAbierto, false},
        {"TPedidoProtesico", &PedidoProtesicoAbierto, false},
        {"TEntradaProtesico", &EntradaProtesicoAbierto, false},
        {"TPresupuesto", &PresupuestoAbierto, false},
        {"TPresupuestoEstandar", &PresupuestoAbierto, false},
        {"TTrabajosConsulta", &TrabajosConsultaAbierto, false},
        {"TSalidaMaterial", &SalidaMaterialAbierto, false},
    };
    return tabla;
}

const DefBandera* banderaDeClase(const QString& clase)
{
    for (const DefBandera& b : banderas()) {
        if (clase == QLatin1String(b.clase))
            return &b;
    }
    return nullptr;
}

// The dashboard of the Cutora edition: its buttons' labels and what each runs (an action
// number, or a negative code for the buttons that open something of their own).
constexpr int kBotonAyuda = -1;
// The codes are negative so that they cannot collide with an action number. The click handler in
// crearPanel tests for them before it passes anything to ejecutar.
constexpr int kBotonEnlaces = -2;
constexpr int kBotonAcercaDe = -3;
struct DefBoton
{
    const char* etiqueta;
    int accion;
    QRgb color;                    // the label's colour while the buttons are on
    QStyle::StandardPixmap dibujo; // the button's picture
};
constexpr QRgb kAzul = qRgb(132, 132, 193);
constexpr QRgb kAzulOscuro = qRgb(99, 99, 177);
constexpr QRgb kMorado = qRgb(155, 0, 155);
constexpr QRgb kTurquesa = qRgb(0, 176, 176);
constexpr QRgb kVerde = qRgb(0, 157, 0);
constexpr QRgb kOliva = qRgb(128, 128, 0);
constexpr QRgb kSombra = qRgb(157, 206, 206);
// The position counts: botonPanel and etiquetaPanel number these from 1, and SoloBotonSalir relies
// on number 14 being the exit button. The loops over the dashboard run to 18, so a change of size
// must reach them too.
const DefBoton kBotones[18] = {
    {"Citas Consulta", 1, kAzul, QStyle::SP_FileDialogDetailedView},
    {"Configurar Agenda", 2, kAzulOscuro, QStyle::SP_FileDialogListView},
    {"Consulta Diaria \n(Historias)", 4, kAzul, QStyle::SP_FileDialogContentsView},
    {"Configurar Diagnósticos", 6, kAzulOscuro, QStyle::SP_FileDialogInfoView},
    {"Pacientes", 5, kAzul, QStyle::SP_DirHomeIcon},
    {"Configurar Compañías", 15, kAzulOscuro, QStyle::SP_DirIcon},
    {"Configurar Tarifas", 17, kAzulOscuro, QStyle::SP_DialogOpenButton},
    {"Listado de Consultas", 8, kMorado, QStyle::SP_ArrowForward},
    {"Configurar Usuarios", 20, kAzulOscuro, QStyle::SP_DialogYesButton},
    {"Cambiar\nUsuario", 27, kTurquesa, QStyle::SP_BrowserReload},
    {"Ayuda", kBotonAyuda, kVerde, QStyle::SP_DialogHelpButton},
    {"Enlaces", kBotonEnlaces, kVerde, QStyle::SP_MessageBoxQuestion},
    {"Acerca de", kBotonAcercaDe, kVerde, QStyle::SP_MessageBoxInformation},
    {"Salir", 31, kVerde, QStyle::SP_DialogCloseButton},
    {"Configurar Pruebas Médicas", 16, kAzulOscuro, QStyle::SP_DialogApplyButton},
    {"Listado de Diagnósticos", 9, kMorado, QStyle::SP_FileDialogNewFolder},
    {"Listado de Pacientes", 7, kMorado, QStyle::SP_FileDialogToParent},
    {"Exportar Imágenes", 23, kTurquesa, QStyle::SP_DialogSaveButton},
};

// The dashboard's columns: six of them and their gaps fit the child-window area of the program's
// 800 x 600 display, each label wrapping to its column.
constexpr int kColumnasPanel = 6;
// Six columns of 112 pixels and five gaps of 8 take 712 pixels, before the margins of the layout.
constexpr int kAnchoColumnaPanel = 112;
constexpr int kBotonPanel = 56;

// Sets the text colour and puts the shadow property back to its normal value. A caller that wants
// another shadow must set it after this call, as ActivarPanelBotones does.
void colorEtiqueta(QLabel* etiqueta, QRgb color)
{
    etiqueta->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(color).name()));
    etiqueta->setProperty("colorSombra", QColor(kSombra).name());
}

// The caption of an entry as a person reads it: without the access-key marks.
QString textoLimpio(QString texto)
{
    texto.remove(QLatin1Char('&'));
    // Trimming matters because some captions carry outer blanks, for example "&Pedidos de Material
    // Fungible ", which becomes "Pedidos de Material Fungible".
    return texto.trimmed();
}

// The text is escaped because the label reads it as HTML. The label lets mouse events through to
// the area behind it.
QLabel* logo(const QString& texto, QWidget* parent)
{
    auto* etiqueta = new QLabel(parent);
    etiqueta->setTextFormat(Qt::RichText);
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->setText(QStringLiteral("<div style='color:#1d4e89; font-family:Arial; font-size:48pt; "
                                     "font-weight:bold'>%1</div>")
                          .arg(texto.toHtmlEscaped()));
    etiqueta->setAttribute(Qt::WA_TransparentForMouseEvents);
    return etiqueta;
}

// Keeps a logo in the middle of the child-window area, beneath the child windows.
class CentradorLogo : public QObject
{
public:
    // The area is the parent and so owns this object, which is why the constructor of TMain keeps
    // no pointer to it. The logos are only referenced; they are children of the same area.
    CentradorLogo(QWidget* area, QList<QWidget*> logos)
        : QObject(area), m_area(area), m_logos(std::move(logos))
    {
        area->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            colocar();
        // The event is only observed. Returning true would keep the resize or show from reaching
        // the area itself.
        return false;
    }

    void colocar()
    {
        for (QWidget* logo : m_logos) {
            logo->adjustSize();
            // In an area 800 wide, a logo 300 wide goes to x = 250. Hidden logos are placed as
            // well, so an edition can show either one without moving it.
            logo->move((m_area->width() - logo->width()) / 2, (m_area->height() - logo->height()) / 2);
            logo->lower();
        }
    }

private:
    QWidget* m_area;
    QList<QWidget*> m_logos;
};

} // namespace

// Registering a class name again replaces its earlier factory. The name must match the one in the
// action and flag tables exactly, or the entry is answered as not available.
void registrarVentana(const QString& clase, FabricaVentana fabrica)
{
    registro()[clase] = std::move(fabrica);
}

bool ventanaRegistrada(const QString& clase)
{
    return registro().count(clase) > 0;
}

// The names come out sorted, because the registry is a map ordered by name.
QStringList ventanasRegistradas()
{
    QStringList clases;
    for (const auto& [clase, fabrica] : registro())
        clases << clase;
    return clases;
}

// Returns null for a class that is not registered and passes on whatever the factory returns
// otherwise. The caller decides who owns the window.
ui::FormBase* crearVentana(const QString& clase, QWidget* parent)
{
    const auto encontrada = registro().find(clase);
    return encontrada == registro().end() ? nullptr : encontrada->second(parent);
}

// Both tables are needed: TDiarioDeCaja is a child window only by its action, while TPresupuesto
// has no action and is known only by its flag.
bool ventanaHija(const QString& clase)
{
    for (const DefVentana& v : ventanasDeAcciones()) {
        if (clase == QLatin1String(v.clase) && v.modo == Modo::Hija)
            return true;
    }
    for (const DefBandera& b : banderas()) {
        if (clase == QLatin1String(b.clase))
            return true;
    }
    return false;
}

// The caption is cleaned first, so "Pro&veedores" appears in the message as "Proveedores".
QString textoNoDisponible(const QString& entrada)
{
    return QStringLiteral("La opción «%1» no está disponible en esta versión del programa.")
        .arg(textoLimpio(entrada));
}

namespace {

// The notice of a window this version does not have.
void avisoNoDisponible(const QString& clase, QWidget* parent, const QString& entrada)
{
    ui::DialogRunner::message(QMessageBox::Information, parent, QApplication::applicationDisplayName(),
                              textoNoDisponible(entrada.isEmpty() ? clase : entrada));
}

} // namespace

// Runs the window modally and destroys it before returning. The result is that of the dialog, or
// -1 when the class is not registered, which also shows the notice, or when the factory gives no
// window. An empty entrada makes the notice name the class instead.
int ejecutarVentana(const QString& clase, QWidget* parent, const QString& entrada)
{
    if (!ventanaRegistrada(clase)) {
        avisoNoDisponible(clase, parent, entrada);
        return -1;
    }
    std::unique_ptr<ui::FormBase> ventana(crearVentana(clase, parent));
    if (!ventana)
        return -1;
    return ui::DialogRunner::exec(*ventana);
}

// Shows the window without waiting for it. The window deletes itself when it closes, so the
// returned pointer is good only until then. Null means that the class is not registered, which
// also shows the notice, or that the factory gave no window.
ui::FormBase* mostrarVentana(const QString& clase, QWidget* parent, const QString& entrada)
{
    if (!ventanaRegistrada(clase)) {
        avisoNoDisponible(clase, parent, entrada);
        return nullptr;
    }
    ui::FormBase* ventana = crearVentana(clase, parent);
    if (!ventana)
        return nullptr;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->setModal(false);
    // In front of the window that opened it, with the focus.
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    return ventana;
}

// The order matters: menus and dashboard must exist before aplicarEdicion, which looks up their
// entries and dividers and uses the pointers without a check. The logos and the login label must
// exist by then as well, since it shows or hides them.
TMain::TMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    Main = this;
    // Installed before any menu, dashboard button or child window is created.
    ui::KeyboardFilter::install();
    // The process-wide switch follows the information mode of the windows.
    connect(&ui::InformationMode::instance(), &ui::InformationMode::changed, this,
            [](bool on) { ModoAyuda = on ? 1 : 0; });

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("AreaHijas"));
    m_area->setBackground(QColor(222, 230, 240));
    // A child window that opens or is brought to the front comes out at its own size over a
    // maximised one; the maximised one stays as it is behind it.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);

    Image1 = logo(QStringLiteral("Velmora"), m_area->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = logo(QStringLiteral("ZEV 2004"), m_area->viewport());
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();
    new CentradorLogo(m_area->viewport(), {Image1, Image2});

    LClave = new QLabel(QStringLiteral("Introduzca la clave de Usuario"), m_area->viewport());
    LClave->setObjectName(QStringLiteral("LClave"));
    LClave->setStyleSheet(
        QStringLiteral("color: #1d4e89; font-family: Arial; font-size: 16pt; font-weight: bold;"));
    LClave->move(24, 24);
    LClave->adjustSize();
    LClave->hide();

    crearMenus();
    crearPanel();

    // The first tick, about a second after the window exists: a newer program, the check after
    // an unclean exit, the structure update.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    // Booking for another doctor: started by the appointment book.
    Timer2 = new QTimer(this);
    Timer2->setInterval(600);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    aplicarEdicion();
    aplicarTresDecimales();

    // No window holds a table yet: claims left by a run that ended abnormally are cleared.
    if (Datos) {
        Datos->LiberarRegistro();
        if (FicheroLog == QLatin1String("SI")) {
            Datos->AnotarFicheroF(QStringLiteral("INICIO PROGRAMA"), QStringLiteral("INICIO PROGRAMA"));
            Datos->AnotarFicheroF(QStringLiteral("Main"), QStringLiteral("Abrir"));
        }
    }
}

// Child windows are deleted by the QWidget base destructor, after the members of TMain have gone
// but before Qt drops the connections of this object. Without the explicit disconnect, hijaCerrada
// would run on destroyed maps.
TMain::~TMain()
{
    // Child windows still open go with the main window: their ends must not reach it half gone.
    for (const QMetaObject::Connection& conexion : std::as_const(m_cierresHijas))
        disconnect(conexion);
    if (Main == this)
        Main = nullptr;
}

// Builds two QAction objects per number. The one in m_acciones carries shortcut and enabled state
// and runs ejecutar; the one in m_entradas is what the menu shows and only triggers the first.
// Rights and open windows therefore work on Action(n), while editions change the text or
// visibility of entrada(n).
void TMain::crearMenus()
{
    const QHash<int, QKeySequence> atajos = {{1, QKeySequence(Qt::CTRL | Qt::Key_A)},
                                             {4, QKeySequence(Qt::CTRL | Qt::Key_C)},
                                             {5, QKeySequence(Qt::CTRL | Qt::Key_P)},
                                             {27, QKeySequence(Qt::CTRL | Qt::Key_Delete)}};

    auto crearAccion = [&](int numero, const QString& texto, bool enBarra) {
        // The action holds the shortcut and the enabled state; the menu entry only shows it, so
        // a hidden entry leaves the shortcut working and a disabled action greys the entry.
        auto* accion = new QAction(texto, this);
        accion->setObjectName(QStringLiteral("Action%1").arg(numero));
        if (atajos.contains(numero))
            accion->setShortcut(atajos.value(numero));
        addAction(accion);
        connect(accion, &QAction::triggered, this, [this, numero] { ejecutar(numero); });
        m_acciones.insert(numero, accion);

        // A menu shows the shortcut beside the entry; the bar has no room for it.
        QString textoEntrada = texto;
        // The shortcut is added as text after a tab, not set on the entry. Two actions with the
        // same key in one window would be ambiguous to Qt, and neither would run. abrirVentana
        // cuts the text at the tab when it needs the caption alone.
        if (atajos.contains(numero) && !enBarra)
            textoEntrada += QLatin1Char('\t') + atajos.value(numero).toString(QKeySequence::NativeText);
        auto* entrada = new QAction(textoEntrada, this);
        entrada->setObjectName(QStringLiteral("EntradaAction%1").arg(numero));
        connect(entrada, &QAction::triggered, accion, &QAction::trigger);
        // The enabled state flows one way, from action to entry. Disabling only the entry would
        // leave the shortcut working.
        connect(accion, &QAction::changed, entrada,
                [accion, entrada] { entrada->setEnabled(accion->isEnabled()); });
        m_entradas.insert(numero, entrada);
        return entrada;
    };

    for (const DefMenu& def : menus()) {
        const QString nombre = QString::fromUtf8(def.nombre);
        // A single entry with the same caption as its menu goes straight onto the bar, as for
        // "&Pacientes". With a different caption it would get a normal drop-down menu.
        if (def.entradas.size() == 1 &&
            QString::fromUtf8(def.titulo) == QString::fromUtf8(def.entradas[0].texto)) {
            QAction* entrada = crearAccion(def.entradas[0].accion, QString::fromUtf8(def.titulo), true);
            menuBar()->addAction(entrada);
            // The name is kept with a null menu, so menu() gives null for these; their entry has
            // to be reached through entrada().
            m_menus.insert(nombre, nullptr);
            continue;
        }
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(def.titulo));
        menu->setObjectName(QStringLiteral("Menu") + nombre);
        m_menus.insert(nombre, menu);
        int anterior = 0;
        QAction* separadorPendiente = nullptr;
        for (const DefEntrada& e : def.entradas) {
            if (e.accion == 0) {
                QAction* separador = menu->addSeparator();
                separador->setVisible(!e.ocultaAlCrear);
                // Each divider is filed under both neighbours, hidden ones included. In Almacen
                // the divider between 38 and 39 is separadorTras(38) and separadorAntes(39); the
                // hidden one before 41 is also separadorTras(52). Editions can then hide a divider
                // together with the entry on either side.
                if (anterior)
                    m_separadorTras.insert(anterior, separador);
                separadorPendiente = separador;
                continue;
            }
            QAction* entrada = crearAccion(e.accion, QString::fromUtf8(e.texto), false);
            entrada->setVisible(!e.ocultaAlCrear);
            menu->addAction(entrada);
            if (separadorPendiente)
                m_separadorAntes.insert(e.accion, separadorPendiente);
            separadorPendiente = nullptr;
            anterior = e.accion;
        }
    }
}

// Creates the buttons and labels in table order, which botonPanel and etiquetaPanel rely on. The
// dashboard is built in every edition but stays hidden unless aplicarEdicion shows it, so the
// methods that enable or disable its buttons need no null checks.
void TMain::crearPanel()
{
    Image3 = new QWidget(m_area->viewport());
    Image3->setObjectName(QStringLiteral("Image3"));
    auto* rejilla = new QGridLayout(Image3);
    rejilla->setHorizontalSpacing(8);
    for (int i = 0; i < 18; ++i) {
        const DefBoton& def = kBotones[i];
        auto* boton = new QToolButton(Image3);
        boton->setObjectName(QStringLiteral("BNUB%1").arg(i + 1));
        boton->setFixedSize(kBotonPanel, kBotonPanel);
        boton->setIcon(style()->standardIcon(def.dibujo, nullptr, boton));
        boton->setIconSize(QSize(kBotonPanel - 16, kBotonPanel - 16));
        boton->setToolTip(QString::fromUtf8(def.etiqueta).simplified());
        auto* etiqueta = new QLabel(QString::fromUtf8(def.etiqueta), Image3);
        etiqueta->setObjectName(QStringLiteral("LNUB%1").arg(i + 1));
        etiqueta->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        etiqueta->setWordWrap(true);
        etiqueta->setFixedWidth(kAnchoColumnaPanel);
        colorEtiqueta(etiqueta, def.color);
        // Each row of buttons takes two grid rows, the button above its label. Index 7 gives (7 /
        // 6) * 2 = 2, so its button is at row 2, column 1, and its label at row 3, column 1.
        const int fila = (i / kColumnasPanel) * 2;
        rejilla->addWidget(boton, fila, i % kColumnasPanel, Qt::AlignCenter);
        rejilla->addWidget(etiqueta, fila + 1, i % kColumnasPanel, Qt::AlignHCenter | Qt::AlignTop);
        m_botonesPanel.append(boton);
        m_etiquetasPanel.append(etiqueta);
        const int accion = def.accion;
        connect(boton, &QToolButton::clicked, this, [this, accion] {
            switch (accion) {
            case kBotonAyuda:
                abrirAyuda(this);
                break;
            case kBotonEnlaces:
                ActivarPanelBotones(false);
                // Number 0 belongs to no action, so abrirVentana finds neither a row nor a flag
                // and runs the class modally. The buttons are switched off and on here because
                // without a row nothing else would do it.
                abrirVentana(0, QStringLiteral("TEnlacesInteres"));
                ActivarPanelBotones(true);
                break;
            case kBotonAcercaDe:
                ActivarPanelBotones(false);
                abrirVentana(0, QStringLiteral("TAcercaDe"));
                ActivarPanelBotones(true);
                break;
            default:
                ejecutar(accion);
            }
        });
    }
    Image3->adjustSize();
    Image3->move(16, 48);
    Image3->hide();
}

// The blocks run in order and several can apply, so a later one overrides an earlier one: with
// both the dental and the Cutora switch on, the title ends as "Cutora 2004". Every number used
// here must exist in menus(), because the lookups return null for an unknown one and the result is
// used directly.
void TMain::aplicarEdicion()
{
    setWindowTitle(QStringLiteral(" Velmora"));
    Image1->show();
    if (activo(EdicionZEV)) {
        setWindowTitle(QStringLiteral(" ZEV 2004"));
        Image2->show();
        Image1->hide();
    }
    if (activo(ModoDental)) {
        setWindowTitle(QStringLiteral(" Velmora Dental"));
        entrada(37)->setText(QStringLiteral("&Materiales Fungibles / Prótesis"));
        entrada(38)->setText(QStringLiteral("&Laboratorios Protésicos / Otros Proveedores"));
        // These were created hidden. The divider comes back together with the two entries it sets
        // apart.
        for (QAction* a : {separadorAntes(41), entrada(41), entrada(42)})
            a->setVisible(true);
        entrada(34)->setText(QStringLiteral("T&rabajos"));
        entrada(36)->setText(QStringLiteral("Tra&bajos realizados por fechas"));
        entrada(43)->setText(QStringLiteral("&Materiales Fungibles / Prótesis"));
        entrada(44)->setText(QStringLiteral("&Laboratorios Protésicos / Proveedores"));
        for (QAction* a : {separadorAntes(47), entrada(47), entrada(48)})
            a->setVisible(true);
        entrada(51)->setText(QStringLiteral("T&rabajos"));
    }
    if (activo(EdicionCutora)) {
        setWindowTitle(QStringLiteral("Cutora 2004"));
        Image1->hide();
        Image2->hide();
        LClave->hide();
        separadorAntes(19)->setVisible(false);
        entrada(19)->setVisible(false);
        entrada(23)->setText(QStringLiteral("&Exportar Imágenes"));
        entrada(26)->setText(QStringLiteral("&Filtrar Datos Cutora Anterior"));
        // The help menu has a divider on each side of entry 32. Hiding the entry and the first of
        // them leaves one divider between 28 and 29.
        separadorTras(28)->setVisible(false);
        entrada(32)->setVisible(false);
        // The start-up's part for this edition: the dashboard, the consultation's caption and
        // no store or budgets.
        Image3->show();
        entrada(4)->setText(QStringLiteral("&Consulta Diaria (Historias)"));
        menu(QStringLiteral("Almacen"))->menuAction()->setVisible(false);
        menu(QStringLiteral("Presupuestos"))->menuAction()->setVisible(false);
    }
    if (activo(ModoCertificados)) {
        entrada(4)->setText(QStringLiteral("&Gestión de Permisos"));
        entrada(15)->setText(QStringLiteral("&Tipos de Tarifa"));
        entrada(17)->setText(QStringLiteral("A&signación de Tarifas"));
        // Each entry goes with the divider that follows it. From 12 | 13 | 14 | 6 | 51 this leaves
        // 12 | 51, with no doubled dividers.
        for (int n : {13, 14, 6}) {
            entrada(n)->setVisible(false);
            separadorTras(n)->setVisible(false);
        }
        separadorAntes(19)->setVisible(false);
        entrada(19)->setVisible(false);
        separadorTras(19)->setVisible(false);
        entrada(50)->setVisible(false);
        entrada(35)->setText(QStringLiteral("Asignación de &Tarifas"));
        entrada(8)->setText(QStringLiteral("&Consultas por Tipo de Tarifa"));
        for (int n : {33, 34, 36, 9, 10, 11})
            entrada(n)->setVisible(false);
        // With the entries above hidden, these four dividers would stand next to others. What
        // remains is 7 | 54 | 35, 8, 53 | 43 and the rest of the list.
        for (int n : {36, 53, 9, 10})
            separadorTras(n)->setVisible(false);
    }
    if (!activo(ModoComisiones))
        entrada(53)->setVisible(false);
}

// Changes only the display format of the fields that each table's definition lists as having three
// decimals. Without Datos, or with the switch off, the formats stay as they are.
void TMain::aplicarTresDecimales()
{
    if (!Datos || !activo(TresDecimales))
        return;
    for (db::Table* tabla : Datos->tables()) {
        for (const QString& campo : Datos->definitionOf(tabla).threeDecimalFields)
            tabla->FieldByName(campo)->DisplayFormat = QString::fromLatin1(kThreeDecimalFormat);
    }
}

// Works by hiding entries, so the actions and their shortcuts are not affected. It runs after
// aplicarEdicion and does not show anything again, so what an edition has hidden stays hidden.
void TMain::aplicarMenuReducido()
{
    if (EdicionReducida != 1)
        return;
    // From 22 | 23 | 24, 25 | 26 | 27 this leaves 22 | 24, 25 | 27.
    for (QAction* a : {entrada(23), separadorTras(23), entrada(26), separadorAntes(26)})
        a->setVisible(false);
    for (int n : {14, 6, 51, 16, 17, 50})
        entrada(n)->setVisible(false);
    for (int n : {13, 14, 6})
        separadorTras(n)->setVisible(false);
    menu(QStringLiteral("Almacen"))->menuAction()->setVisible(false);
    menu(QStringLiteral("Presupuestos"))->menuAction()->setVisible(false);
    // In the listings only the patients, the companies and the commissions stay.
    bool trasCompanias = false;
    for (QAction* a : menu(QStringLiteral("Listados"))->actions()) {
        // Walks the real menu, dividers included, so everything after the companies goes except
        // the commissions. Entry 53 is left as it is: if the commission mode is off,
        // aplicarEdicion has already hidden it.
        if (trasCompanias && a != entrada(53))
            a->setVisible(false);
        if (a == entrada(33))
            trasCompanias = true;
    }
}

// A window can be shown many times, for example after being minimised or hidden; the flag limits
// the reduction to the first. It is applied here and not in the constructor, so EdicionReducida is
// read as late as the first show.
void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_menuReducidoAplicado) {
        m_menuReducidoAplicado = true;
        aplicarMenuReducido();
    }
}

// The action behind the number, with its shortcut and enabled state, or null for an unknown
// number. entrada() gives the visible menu item instead.
QAction* TMain::Action(int numero) const
{
    return m_acciones.value(numero);
}

QAction* TMain::entrada(int numero) const
{
    return m_entradas.value(numero);
}

// The divider that directly follows the entry, or null when another entry follows or the menu ends
// there.
QAction* TMain::separadorTras(int numero) const
{
    return m_separadorTras.value(numero);
}

// The divider that directly precedes the entry, or null when there is none; for instance,
// separadorAntes(20) and separadorTras(19) are the same object.
QAction* TMain::separadorAntes(int numero) const
{
    return m_separadorAntes.value(numero);
}

QMenu* TMain::menu(const QString& nombre) const
{
    return m_menus.value(nombre);
}

// Counts from 1, like the object names: 14 gives the button named BNUB14, at index 13. A number
// outside the range gives null.
QToolButton* TMain::botonPanel(int numero) const
{
    return m_botonesPanel.value(numero - 1);
}

QLabel* TMain::etiquetaPanel(int numero) const
{
    return m_etiquetasPanel.value(numero - 1);
}

void TMain::OcultarMenu()
{
    for (QAction* a : menuBar()->actions())
        a->setVisible(false);
    // A hidden entry keeps its shortcut: the actions themselves stop, and of the dashboard only
    // "Salir" is left.
    m_sinUsuario = true;
    aplicarDerechosAcciones();
    SoloBotonSalir();
}

// The single way in for menus, shortcuts and dashboard buttons. The enabled check is needed
// because a dashboard button calls this directly and stays clickable while its action is blocked.
// Numbers not handled in the switch open a window.
void TMain::ejecutar(int numero)
{
    QAction* accion = Action(numero);
    if (!accion || !accion->isEnabled())
        return;
    switch (numero) {
    case 27:
        CambiarUsuario();
        return;
    case 28:
        ayuda();
        return;
    case 31:
        close();
        return;
    case 32:
        if (!os::openWithDesktop(QStringLiteral("https://soporte.velmora.example/")))
            ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(),
                                      QStringLiteral("No se puede abrir la página de soporte técnico."));
        return;
    default:
        break;
    }
    abrirVentana(numero, claseDeAccion(numero));
}

// Edition exceptions come before the table: with the Cutora edition, action 23 gives
// TExportarImagenes instead of TDiarioDeCaja. A number without a row gives an empty name, which
// abrirVentana then treats as a class that is not registered.
QString TMain::claseDeAccion(int numero) const
{
    if (numero == 15 && activo(ModoCertificados))
        return QStringLiteral("TConfigurarTiposTarifa");
    if (numero == 23 && activo(EdicionCutora))
        return QStringLiteral("TExportarImagenes");
    if (numero == 26 && activo(EdicionCutora))
        return QStringLiteral("TFiltrarCutora");
    const DefVentana* def = ventanaDeAccion(numero);
    return def ? QString::fromLatin1(def->clase) : QString();
}

// Opens a class either as a child in the MDI area or modally. For a child it returns at once; for
// a modal window only after that window has closed. False means just that the class is not
// registered, and the user has then seen the notice. With number 0 or a class without an action
// row, having a flag decides that it is a child.
bool TMain::abrirVentana(int numero, const QString& clase)
{
    const QString texto = entrada(numero) ? entrada(numero)->text().section(QLatin1Char('\t'), 0, 0) : clase;
    if (!ventanaRegistrada(clase)) {
        ejecutarVentana(clase, this, texto);
        return false;
    }
    const DefVentana* def = ventanaDeAccion(numero);
    bool hija = def ? def->modo == Modo::Hija : banderaDe(clase) != nullptr;
    bool panelFuera = def && def->panelFuera;
    // The row of the action describes its usual class, so two cases are corrected here:
    // TExportarImagenes runs modally although 23 is listed as a child, and in the Cutora edition
    // action 26 switches the dashboard off although its row says no.
    if (numero == 23 && activo(EdicionCutora))
        hija = false;
    if (numero == 26)
        panelFuera = activo(EdicionCutora);
    // Must be set before the window is created below, since TCopiaSeguridad restores or copies
    // according to this value.
    if (numero == 24 || numero == 25)
        ModoRestaurar = numero == 25 ? 1 : 0;

    if (hija) {
        // The cash book's company data stay claimed for the rest of the run.
        if (numero == 23 && Datos)
            Datos->AbrirTabla(Datos->Empresas, QStringLiteral("ConDiarioDeCaja"));
        ui::FormBase* ventana = crearVentana(clase, m_area);
        // Blocks the actions and sets the flag before the window is shown, so nothing that must
        // not run beside it can be started in between.
        hijaAbierta(ventana, numero, clase);
        // The signal comes when only the QObject part of the window is left, so hijaCerrada takes
        // the pointer as a key into m_bloqueos and must not use the window itself. The connection
        // is kept for the destructor of TMain to cut.
        m_cierresHijas.append(connect(ventana, &QObject::destroyed, this,
                                      [this, ventana, clase] { hijaCerrada(ventana, clase); }));
        ventana->showChild(m_area);
        return true;
    }

    const bool conPanel = panelFuera && activo(EdicionCutora);
    if (conPanel)
        ActivarPanelBotones(false);
    ejecutarVentana(clase, this, texto);
    if (conPanel)
        ActivarPanelBotones(true);
    return true;
}

quint8* TMain::banderaDe(const QString& clase) const
{
    const DefBandera* def = banderaDeClase(clase);
    return def ? def->bandera : nullptr;
}

// Records which actions this window keeps disabled. Opening TCitasAgenda through action 1 gives
// 27, 1, 2, 12, 19, 20, 21. Action 27 is in every list, so the user cannot be changed through it
// while a child window is open. The dashboard is hidden for each child, whether or not it counts
// for keeping it hidden later.
void TMain::hijaAbierta(QObject* ventana, int numero, const QString& clase)
{
    QList<int> bloqueadas{27};
    if (numero > 0)
        bloqueadas << numero;
    const DefBandera* def = banderaDeClase(clase);
    if (def) {
        *def->bandera = 1;
        for (int n : def->bloqueadas)
            bloqueadas << n;
    }
    m_bloqueos.insert(ventana, bloqueadas);
    for (int n : std::as_const(bloqueadas))
        if (QAction* accion = Action(n))
            accion->setEnabled(false);
    Image3->hide();
}

// True while at least one open child window still holds the action.
bool TMain::bloqueada(int numero) const
{
    for (const QList<int>& bloqueadas : m_bloqueos)
        if (bloqueadas.contains(numero))
            return true;
    return false;
}

// Undoes hijaAbierta. The window's own list must leave m_bloqueos first, or bloqueada() would
// still find its actions there. If TCitasAgenda and TConsultaDiaria are both open, closing one
// leaves action 12 disabled, because the other holds it too; closing the second one releases it.
void TMain::hijaCerrada(QObject* ventana, const QString& clase)
{
    const QList<int> bloqueadas = m_bloqueos.take(ventana);
    if (const DefBandera* def = banderaDeClase(clase))
        *def->bandera = 0;
    // What no other open window keeps goes back, as far as the user's rights allow.
    for (int n : bloqueadas)
        if (QAction* accion = Action(n); accion && !bloqueada(n))
            accion->setEnabled(true);
    // The loop above enables actions without looking at the user, so the rights have to be applied
    // again right after it.
    aplicarDerechosAcciones();
    // The dashboard returns only when none of the windows marked cuentaPanel is open. Other child
    // windows, such as the store ones, do not keep it hidden.
    if (activo(EdicionCutora)) {
        bool ocultaPanel = false;
        for (const DefBandera& b : banderas())
            ocultaPanel = ocultaPanel || (b.cuentaPanel && *b.bandera);
        if (!ocultaPanel)
            Image3->show();
    }
}

// Only takes away: for a logged-in user it disables what the rights deny and enables nothing.
// Whoever enables actions, as hijaCerrada does, must call it afterwards. With m_sinUsuario set,
// just action 31, the exit, stays enabled.
void TMain::aplicarDerechosAcciones()
{
    // Without a user nothing but closing is allowed.
    if (m_sinUsuario) {
        for (QAction* accion : std::as_const(m_acciones))
            accion->setEnabled(accion == Action(31));
        return;
    }
    if (!m_derechos.consultaDiaria)
        Action(4)->setEnabled(false);
    if (!m_derechos.diagnosticosTratamientos)
        Action(6)->setEnabled(false);
    if (!m_derechos.tarifas) {
        Action(16)->setEnabled(false);
        Action(17)->setEnabled(false);
    }
}

// The counterpart of the hiding in AplicarDerechos, with the same choice by form: entry 12 and its
// divider for the Principal form, entry 22 and its divider for the other two.
void TMain::RestaurarEntradasLogin(FormularioClave formulario)
{
    if (formulario == FormularioClave::Principal) {
        entrada(12)->setVisible(true);
        separadorTras(12)->setVisible(true);
    } else {
        entrada(22)->setVisible(true);
        separadorTras(22)->setVisible(true);
    }
}

// Stores the rights first, because aplicarDerechosAcciones reads them from m_derechos, now and
// each time a child window closes. A right is enforced in one of two ways: by disabling the
// action, which also stops its shortcut, or by hiding a menu entry or a whole menu.
void TMain::AplicarDerechos(const DerechosUsuario& derechos, FormularioClave formulario,
                            const QString& usuario)
{
    m_derechos = derechos;
    if (!derechos.supervisor) {
        entrada(3)->setVisible(false);
        if (formulario == FormularioClave::Principal) {
            entrada(12)->setVisible(false);
            separadorTras(12)->setVisible(false);
        } else {
            entrada(22)->setVisible(false);
            separadorTras(22)->setVisible(false);
        }
    }
    aplicarDerechosAcciones();
    // The store and budget menus, once hidden, stay hidden for the run.
    if (!derechos.almacen)
        menu(QStringLiteral("Almacen"))->menuAction()->setVisible(false);
    if (!derechos.presupuestos)
        menu(QStringLiteral("Presupuestos"))->menuAction()->setVisible(false);
    setWindowTitle(tituloUsuario(formulario, usuario));
    if (derechos.supervisor) {
        entrada(22)->setVisible(true);
        if (formulario == FormularioClave::Principal)
            separadorTras(12)->setVisible(true);
        else
            separadorTras(22)->setVisible(true);
    }
}

// Builds the window title from edition and user. With the Principal form and no edition switch on,
// user "DOC1" gives " Velmora.  DOC1  ". In that form the dental name wins over the Cutora one,
// since it is assigned last.
QString TMain::tituloUsuario(FormularioClave formulario, const QString& usuario)
{
    QString edicion;
    switch (formulario) {
    case FormularioClave::Principal:
        edicion = activo(EdicionCutora) ? QStringLiteral("DERMATOLOGIA") : QStringLiteral(" Velmora");
        if (activo(ModoDental))
            edicion = QStringLiteral(" Velmora Dental");
        break;
    case FormularioClave::ZEV:
        edicion = activo(EdicionZEV) ? QStringLiteral(" ZEV 2004") : QStringLiteral(" Velmora");
        break;
    case FormularioClave::NUB:
        edicion = QStringLiteral(" Cutora 2004");
        break;
    }
    return edicion + QStringLiteral(".  ") + usuario + QStringLiteral("  ");
}

// Switches the buttons and recolours their labels, but leaves the dashboard's visibility alone. It
// enables all 18 buttons without regard to rights; ejecutar still refuses an action that is
// disabled.
void TMain::ActivarPanelBotones(bool activar)
{
    for (int i = 0; i < 18; ++i) {
        m_botonesPanel[i]->setEnabled(activar);
        colorEtiqueta(m_etiquetasPanel[i], activar ? kBotones[i].color : kOliva);
        // Must follow colorEtiqueta, which has just set the shadow back to its normal colour.
        if (!activar)
            m_etiquetasPanel[i]->setProperty("colorSombra", QColor(kOliva).name());
    }
}

// Switches everything off first and then turns number 14, the exit button, back on, so that the
// program can still be left when nobody is logged in.
void TMain::SoloBotonSalir()
{
    ActivarPanelBotones(false);
    botonPanel(14)->setEnabled(true);
    colorEtiqueta(etiquetaPanel(14), kAzulOscuro);
}

// Prepares a change of user and must run before iniciarSesion, which falls back on the
// UsuarioAnterior stored here. Enabling the four actions outright is possible because a change of
// user needs action 27, which every open child window blocks. If Doctores has no row,
// UsuarioAnterior keeps its earlier value.
void TMain::desactivarLoginAnterior()
{
    // Undo what the login took away, before a new login applies its user's rights.
    for (int n : {4, 6, 16, 17})
        Action(n)->setEnabled(true);
    entrada(22)->setVisible(true);
    separadorTras(12)->setVisible(true);
    LClave->show();

    // The user in view leaves.
    Datos->AbrirTabla(Datos->Doctores, QStringLiteral("Main"));
    if (!Datos->Doctores->IsEmpty()) {
        Datos->Doctores->Edit();
        Datos->DoctoresACTIVO->setAsBoolean(false);
        UsuarioAnterior = Datos->DoctoresDOCTOR->AsString();
        Datos->Doctores->Post();
    }
    Datos->CerrarTabla(Datos->Doctores, QStringLiteral("Main"));
    Datos->Doctores->setFilter(QString());
}

// Asks for the password and applies the rights of whoever logs in; the result tells whether
// somebody did. LClave, shown by desactivarLoginAnterior, is hidden again either way. For the NUB
// form the dashboard is off during the prompt and afterwards gets all its buttons back or just the
// exit.
bool TMain::PedirClave(FormularioClave formulario)
{
    // What an earlier login hid for a non-supervisor is shown again: this login decides anew.
    RestaurarEntradasLogin(formulario);
    const bool cutora = formulario == FormularioClave::NUB;
    if (cutora)
        ActivarPanelBotones(false);
    const ResultadoClave resultado = ejecutarClaveUsuario(formulario, this);
    if (resultado.entrado)
        AplicarDerechos(resultado.derechos, resultado.formulario, resultado.usuario);
    LClave->hide();
    if (cutora) {
        if (resultado.entrado)
            ActivarPanelBotones(true);
        else
            SoloBotonSalir();
    }
    return resultado.entrado;
}

// Returns true only when somebody logged in at the prompt. Putting the previous user back still
// counts as false, which Timer2Timer needs in order to drop the booking for another doctor. The
// fallback marks that user active again, reversing what desactivarLoginAnterior wrote, and applies
// the rights and title anew. With no previous user it stops at once.
bool TMain::iniciarSesion(FormularioClave formulario)
{
    // Kept so that a cancelled prompt does not lose the earlier state; the value is 0 while the
    // prompt is open.
    const quint8 claveAntes = ClaveCorrecta;
    ClaveCorrecta = 0;
    if (PedirClave(formulario))
        return true;

    // Nobody logged in: the previous user goes on working, logged in again with its own rights.
    ClaveCorrecta = claveAntes;
    if (UsuarioAnterior.isEmpty())
        return false;
    Datos->AbrirTabla(Datos->Doctores, QStringLiteral("Main"));
    filtrarTablasUsuario(*Datos, UsuarioAnterior);
    if (!Datos->Doctores->IsEmpty()) {
        Datos->Doctores->Edit();
        Datos->DoctoresACTIVO->setAsBoolean(true);
        Datos->Doctores->Post();
        UsuarioActual = UsuarioAnterior;
        UsuarioSupervisor = Datos->DoctoresSUPERVISOR->AsBoolean() ? 1 : 0;
        RestaurarEntradasLogin(formulario);
        AplicarDerechos(derechosActuales(*Datos), formulario, UsuarioActual);
    }
    Datos->CerrarTabla(Datos->Doctores, QStringLiteral("Main"));
    if (activo(EdicionCutora))
        ActivarPanelBotones(true);
    return false;
}

// The two steps belong together: the first signs the present user out and remembers the name, the
// second asks for the new one and falls back on that name.
void TMain::CambiarUsuario()
{
    desactivarLoginAnterior();
    iniciarSesion(formularioClaveEdicion());
}

void TMain::Timer2Timer()
{
    // Stopped before anything else because the timer repeats every 600 ms. The messages and the
    // login below run their own event loops, in which it would otherwise fire again.
    Timer2->stop();
    if (!activo(ModoNotasAgenda) || !CitaOtroDoctor)
        return;
    // A disabled action 27 means that a child window is open or that there is no user, so the
    // change cannot take place. The request is dropped with message 205, and no login is asked
    // for.
    if (!Action(27)->isEnabled()) {
        CitaOtroDoctor = 0;
        MensajeInformacion->PonerMensaje(205);
        MensajeInformacion->ShowModal();
        return;
    }
    desactivarLoginAnterior();
    if (!iniciarSesion(FormularioClave::Principal)) {
        CitaOtroDoctor = 0;
        return;
    }
    abrirVentana(1, QStringLiteral("TCitasAgenda"));
}

void TMain::ayuda()
{
    abrirAyuda(this);
}

// Runs once, about a second after start. A newer executable comes first and ends the tick, so
// neither the data check nor the structure update runs in a program that is about to be replaced.
// Otherwise the check runs before the update, and only if VerificarDatos has been set.
void TMain::Timer1Timer()
{
    const AccionesPrimerTick tick =
        decidirPrimerTick(os::programFolder(), QApplication::applicationFilePath());
    if (tick.actualizarEjecutable) {
        MensajeInformacion->PonerMensaje(1052);
        MensajeInformacion->ShowModal();
        const os::StartResult started =
            os::startProgram(os::programFolder(), QStringLiteral("CopiarEjecutable.EXE"));
        if (!started.ok)
            ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), started.error);
        // The wait of 1.5 seconds also applies when the copier could not be started: the warning
        // appears and the program still closes. The close passes through closeEvent like any
        // other.
        QTimer::singleShot(1500, this, [this] { close(); });
        return;
    }
    if (tick.verificar && VerificarDatos)
        VerificarDatos();
    if (tick.actualizarEstructura)
        actualizarEstructuraYMarcar(os::programFolder());
}

// Every way of closing the main window comes through here, including action 31. While a child
// window exists, the close is refused with message 39, so each child is closed by itself first and
// can store or refuse on its own.
void TMain::closeEvent(QCloseEvent* event)
{
    if (!m_area->subWindowList().isEmpty()) {
        MensajeInformacion->PonerMensaje(39);
        MensajeInformacion->ShowModal();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace velmora
