// The program started in each edition, as a person starts it: the start-up with the edition's
// switches, the login of a user through the edition's login form, and the main window's menus as
// the user sees them. One case runs the edition this build was made as, through the start-up's
// default.
#include "core/Ediciones.h"
#include "core/AlmacenesPreparados.h"
#include "core/ConClaveUsuario.h"
#include "core/ConMain.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Programa.h"
#include "core/Usuarios.h"
#include "platform/db/Database.h"
#include "support/ProgramFolder.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <map>
#include <optional>
#include <set>

using namespace velmora;
using velmora::test::copiarCarpetaDatosNueva;
using velmora::test::ProgramFolderTest;
using velmora::test::ScriptedDialogs;
using velmora::test::writeFile;

namespace {

// What the main window shows once the user is in.
struct MenusVistos
{
    QString titulo;
    QStringList barra;               // the visible items of the menu bar
    std::map<int, QString> entradas; // every visible menu entry, by action number
    // Keyed by the switch's variable name, so a failed comparison shows which switch differs.
    std::map<QString, bool> interruptores;
    // Copied from the global EdicionReducida; a case expects 1 for Edicion::Serie and 0 otherwise.
    quint8 reducida = 0;
};

// The entries and captions of the main edition with the whole menu, seen by a supervisor.
const std::map<int, const char*>& entradasCompletas()
{
    // The entries are written in menu order, but the map sorts them by action number, so the order
    // here has no effect. Of the numbers 1 to 57, 41, 42, 47, 48 and 53 are left out because only
    // the dental and commissions cases add them through `mostradas`; 30 and 49 are expected in no
    // case.
    static const std::map<int, const char*> entradas = {
        {1, "&Citas Consulta"},
        {2, "C&onfiguración"},
        {3, "&Borrar Citas Antiguas"},
        {4, "&Consulta Diaria"},
        {5, "&Pacientes"},
        {37, "&Materiales Fungibles"},
        {38, "Pro&veedores"},
        {39, "&Pedidos de Material Fungible "},
        {40, "&Entradas de Material Fungible"},
        {52, "&Salidas de Material Fungible"},
        {55, "&Gestión de Presupuestos"},
        {56, "&Resumen de Presupuestos"},
        {7, "&Pacientes"},
        {33, "C&ompañías"},
        {34, "E&xploraciones Complementarias"},
        {36, "Exploraciones Complementarias por &Fechas"},
        {54, "P&acientes No Presentados"},
        {35, "&Tarifas por Compañías"},
        {8, "&Consultas por Compañías"},
        {9, "&Diagnósticos/Tratamientos"},
        {10, "D&iagnósticos por Pacientes"},
        {11, "&Estadística de Diagnósticos"},
        {43, "Mate&riales Fungibles"},
        {44, "Pro&veedores"},
        {45, "Re&sumen Pedidos de Material Fungible"},
        {46, "Resume&n Entradas de Material Fungible"},
        {57, "Res&umen Salidas de Material Fungible"},
        {12, "Parámetros de &Agenda"},
        {13, "&Informes"},
        {14, "E&xploraciones"},
        {6, "&Diagnósticos/Tratamientos"},
        {51, "Explo&raciones Complementarias"},
        {15, "C&ompañías"},
        {16, "Co&nceptos de Facturación"},
        {17, "&Tarifas por Compañías"},
        {18, "&Profesiones"},
        {19, "Directorio &Vademecum"},
        {20, "&Usuarios"},
        {21, "Datos &Empresa"},
        {50, "&Captura de Vídeo"},
        {22, "Modificaciones/&Protección de Datos"},
        {23, "&Diario de Caja"},
        {24, "&Hacer Copia de Seguridad"},
        {25, "&Restaurar Copia de Seguridad"},
        {26, "&Agenda Direcciones"},
        {27, "&Cambiar Usuario"},
        {28, "&Ayuda"},
        {32, "&Soporte Técnico"},
        {29, "A&cerca de ..."},
        {31, "&Salir"},
    };
    return entradas;
}

// The order counts, since the bars are compared as lists. "&Consulta Diaria" must stay at index 1,
// where esperado() puts the caption of entry 4. That item and "&Salir" carry the same captions as
// entries 4 and 31.
const QStringList kBarraCompleta = {
    "&Agenda",   "&Consulta Diaria", "&Pacientes",  "Al&macén", "P&resupuestos",
    "&Listados", "C&onfigurar",      "&Utilidades", "&?",       "&Salir"};

// One edition as the menus show it: what differs from the main edition with the whole menu.
struct CasoEdicion
{
    Edicion edicion;
    bool supervisor;
    const char* titulo;
    // Captions exactly as written in kBarraCompleta, ampersand included; one that matches nothing
    // there hides nothing.
    QStringList barraOculta;
    // Applied last in esperado(), so a number listed here is not expected even if `mostradas` or
    // `textos` names it too.
    std::set<int> ocultas;
    // Numbers missing from entradasCompletas(). Each needs its caption in `textos`, or the case
    // would expect an empty one.
    std::set<int> mostradas;
    // Replaces the caption of an entry, by action number. Number 4 also renames the second item of
    // the bar.
    std::map<int, const char*> textos;
    const char* interruptor; // the one switch of the edition that is on, besides the history
};

const std::vector<CasoEdicion>& casos()
{
    // A row that hides an item of the bar must also list that menu's entries in `ocultas`, because
    // leerMenus() does not look below a hidden item. That is why Cutora hides "Al&macén" and
    // "P&resupuestos" and also 37 to 40, 52, 55 and 56. The titles include the name of the user
    // who logs in, so a row's `supervisor` flag and its title have to agree.
    static const std::vector<CasoEdicion> tabla = {
        {Edicion::Serie,
         true,
         " Velmora.  ADMIN  ",
         {"Al&macén", "P&resupuestos"},
         // Reduced menu: the store and the budgets, the cash book, the address book, most of the
         // configuration and every listing after the companies.
         {37, 38, 39, 40, 52, 55, 56, 23, 26, 14, 6,  51, 16, 17,
          50, 34, 36, 54, 35, 8,  9,  10, 11, 43, 44, 45, 46, 57},
         {},
         {},
         nullptr},
        {Edicion::Completa, true, " Velmora.  ADMIN  ", {}, {}, {}, {}, nullptr},
        // A user without the supervisor's or the store's and budgets' rights.
        {Edicion::Completa,
         false,
         " Velmora.  RECEPCION  ",
         {"Al&macén", "P&resupuestos"},
         {3, 12, 37, 38, 39, 40, 52, 55, 56},
         {},
         {},
         nullptr},
        {Edicion::Dental,
         true,
         " Velmora Dental.  ADMIN  ",
         {},
         {},
         {41, 42, 47, 48},
         {{37, "&Materiales Fungibles / Prótesis"},
          {38, "&Laboratorios Protésicos / Otros Proveedores"},
          {41, "Pedidos de P&rótesis"},
          {42, "Entrada de Pró&tesis"},
          {34, "T&rabajos"},
          {36, "Tra&bajos realizados por fechas"},
          {43, "&Materiales Fungibles / Prótesis"},
          {44, "&Laboratorios Protésicos / Proveedores"},
          {47, "Resumen Pedidos de Prótesis"},
          {48, "Resumen Entr&adas de Prótesis"},
          {51, "T&rabajos"}},
         "ModoDental"},
        {Edicion::Centro,
         true,
         " Velmora.  ADMIN  ",
         {},
         {13, 14, 6, 19, 50, 33, 34, 36, 9, 10, 11},
         {},
         {{4, "&Gestión de Permisos"},
          {15, "&Tipos de Tarifa"},
          {17, "A&signación de Tarifas"},
          {35, "Asignación de &Tarifas"},
          {8, "&Consultas por Tipo de Tarifa"}},
         "ModoCertificados"},
        {Edicion::Comisiones,
         true,
         " Velmora.  ADMIN  ",
         {},
         {},
         {53},
         {{53, "Co&misiones por Doctor"}},
         "ModoComisiones"},
        {Edicion::TresDecimales, true, " Velmora.  ADMIN  ", {}, {}, {}, {}, "TresDecimales"},
        {Edicion::PacientesPropios, true, " Velmora.  ADMIN  ", {}, {}, {}, {}, "PacientesPropios"},
        {Edicion::Audiometria, true, " Velmora.  ADMIN  ", {}, {}, {}, {}, "ModoAudiometria"},
        {Edicion::NotasAgenda, true, " Velmora.  ADMIN  ", {}, {}, {}, {}, "ModoNotasAgenda"},
        {Edicion::ZEV, true, " ZEV 2004.  ADMIN  ", {}, {}, {}, {}, "EdicionZEV"},
        {Edicion::Cutora,
         true,
         " Cutora 2004.  ADMIN  ",
         {"Al&macén", "P&resupuestos"},
         {37, 38, 39, 40, 52, 55, 56, 19, 32},
         {},
         {{4, "&Consulta Diaria (Historias)"},
          {23, "&Exportar Imágenes"},
          {26, "&Filtrar Datos Cutora Anterior"}},
         "EdicionCutora"},
    };
    return tabla;
}

// What a case expects to see.
MenusVistos esperado(const CasoEdicion& caso)
{
    MenusVistos vistos;
    vistos.titulo = QString::fromUtf8(caso.titulo);
    for (const QString& item : kBarraCompleta) {
        if (!caso.barraOculta.contains(item))
            vistos.barra << item;
    }
    // Index 1 is right only while no case hides "&Agenda" or "&Consulta Diaria". For Centro, the
    // bar's second item becomes "&Gestión de Permisos", the same text as its entry 4.
    if (const auto texto = caso.textos.find(4); texto != caso.textos.end())
        vistos.barra[1] = QString::fromUtf8(texto->second);
    // A copy, because the changes below must not reach the static map that the other cases start
    // from.
    std::map<int, const char*> entradas = entradasCompletas();
    // The empty caption is a placeholder for the next loop to overwrite: for Comisiones, 53 is
    // first added as "" and then becomes "Co&misiones por Doctor". With the loops swapped, the
    // caption would be lost.
    for (int n : caso.mostradas)
        entradas[n] = "";
    for (const auto& [n, texto] : caso.textos)
        entradas[n] = texto;
    for (const auto& [n, texto] : entradas) {
        if (!caso.ocultas.count(n))
            vistos.entradas[n] = QString::fromUtf8(texto);
    }
    // With a null `interruptor`, as for Serie and Completa, these nine are expected off. Otherwise
    // only the one with the same name is on.
    for (const char* nombre :
         {"EdicionZEV", "EdicionCutora", "ModoDental", "ModoCertificados", "ModoComisiones", "TresDecimales",
          "PacientesPropios", "ModoAudiometria", "ModoNotasAgenda"})
        vistos.interruptores[QString::fromLatin1(nombre)] =
            caso.interruptor && qstrcmp(caso.interruptor, nombre) == 0;
    // Expected on in each case, the reduced edition included, so it stays out of the list above.
    vistos.interruptores[QStringLiteral("HistorialModificaciones")] = true;
    vistos.reducida = caso.edicion == Edicion::Serie ? 1 : 0;
    return vistos;
}

// What the main window shows now; the entries that sit in a hidden menu of the bar count as
// hidden.
MenusVistos leerMenus(TMain& main)
{
    MenusVistos vistos;
    vistos.titulo = main.windowTitle();
    for (QAction* item : main.menuBar()->actions()) {
        if (!item->isVisible())
            continue;
        vistos.barra << item->text();
        // A bar item without a menu acts as an entry itself, so it is put in a list of one and
        // checked like the rest.
        const QList<QAction*> entradas = item->menu() ? item->menu()->actions() : QList<QAction*>{item};
        // The upper bound is the highest action number in the tables above; an entry numbered
        // beyond it would go unnoticed until this limit is raised.
        for (int n = 1; n <= 57; ++n) {
            QAction* entrada = main.entrada(n);
            // An action's own isVisible() can stay true while the menu that holds it is hidden
            // from the bar, so the entry must also belong to the visible item being read. Numbers
            // without an action are skipped. The caption is cut at the first tab, which drops any
            // shortcut text after it.
            if (entrada && entrada->isVisible() && entradas.contains(entrada))
                vistos.entradas[n] = entrada->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    // Pointers to the program's globals, so the values are those at the moment of reading. The
    // names must match the ones esperado() uses, or the two maps differ in their keys.
    const std::pair<const char*, QString*> interruptores[] = {
        {"EdicionZEV", &EdicionZEV},
        {"EdicionCutora", &EdicionCutora},
        {"ModoDental", &ModoDental},
        {"ModoCertificados", &ModoCertificados},
        {"ModoComisiones", &ModoComisiones},
        {"TresDecimales", &TresDecimales},
        {"PacientesPropios", &PacientesPropios},
        {"ModoAudiometria", &ModoAudiometria},
        {"ModoNotasAgenda", &ModoNotasAgenda},
        {"HistorialModificaciones", &HistorialModificaciones},
    };
    for (const auto& [nombre, valor] : interruptores)
        vistos.interruptores[QString::fromLatin1(nombre)] = activo(*valor);
    vistos.reducida = EdicionReducida;
    return vistos;
}

// The object name under which ejecutar() waits for the login form. ZEV and Cutora have their own
// form; the other editions share one.
QString objetoLogin(Edicion edicion)
{
    if (edicion == Edicion::ZEV)
        return QStringLiteral("TClaveUsuarioZEV");
    if (edicion == Edicion::Cutora)
        return QStringLiteral("TClaveUsuarioNUB");
    return QStringLiteral("TClaveUsuario");
}

// Each test gets a new data folder with two users, and ejecutar() runs the whole program inside
// the test process. Since the edition and its switches are globals, they outlive a run and are put
// back in TearDown().
class EdicionesTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        copiarCarpetaDatosNueva(folder.dataDir());
        // Local to SetUp(), so this store object is gone before a test starts the program on the
        // same folder.
        db::Database store(QStringLiteral("Database1"));
        store.openFolder(folder.dataDir());
        // The values below are bound by position. After the name and the encrypted password come
        // ACTIVO, SUPERVISOR and then the rights, so a column added or moved here has to be
        // changed in both rows.
        const QString insertar =
            QStringLiteral("INSERT INTO Doctores (DOCTOR, CLAVE, ACTIVO, SUPERVISOR, CONSULTA_DIARIA, "
                           "DIAGNOSTICOS_TRATAMIENTOS, "
                           "TARIFAS, ALMACEN, PRESUPUESTOS, CITAS_CONSULTA, CONFIGURAR_AGENDA) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        store
            .exec(insertar, {QStringLiteral("ADMIN"), cifrarClave(QStringLiteral("admin1")), false, true,
                             true, true, true, true, true, true, true})
            .finish();
        // RECEPCION lacks SUPERVISOR, ALMACEN, PRESUPUESTOS and CONFIGURAR_AGENDA; the second
        // Completa case expects the menus this leaves.
        store
            .exec(insertar, {QStringLiteral("RECEPCION"), cifrarClave(QStringLiteral("recep1")), false, false,
                             true, true, true, false, false, true, false})
            .finish();
        writeFile(folder.programDir() + QStringLiteral("/Sistema.ini"),
                  "[Sesion]\r\nNetDir=" + folder.programDir().toUtf8() +
                      "/\r\nDatos=" + folder.dataDir().toUtf8() + "\r\n");
    }

    void TearDown() override
    {
        // The edition and the display name belong to the process, so without this the next test
        // would begin with those of the last run.
        ponerEdicionDeSerie();
        QApplication::setApplicationDisplayName(QString());
    }

    // Runs the program: `edicion`, or the start-up's default when none is given. The user with
    // `clave` logs in; once the main loop runs, the menus are read and the main window closed.
    MenusVistos ejecutar(std::optional<Edicion> edicion, Edicion login, const QString& clave)
    {
        MenusVistos vistos;
        ScriptedDialogs dialogos;
        // The form is answered as a user would, by typing the password and pressing the button, so
        // the program's own check of the password runs. The cast relies on the three login forms
        // sharing the base TClaveUsuarioBase.
        dialogos.onDialog(objetoLogin(login), [&](QDialog& dialogo) {
            auto& formulario = static_cast<TClaveUsuarioBase&>(dialogo);
            formulario.CampoClave->setText(clave);
            formulario.BotonAceptar->click();
            return int(QDialog::Accepted);
        });
        // Once the program's own loop runs, the window is as the user meets it.
        bool leido = false;
        QTimer lector;
        // A zero interval fires on each turn of event processing, so the window is read as soon as
        // the condition below holds.
        lector.setInterval(0);
        QObject::connect(&lector, &QTimer::timeout, [&] {
            // The timer can also fire while start-up code merely processes pending events. The
            // loop level is then zero, or the main window does not exist yet, and the reading
            // waits for a later turn.
            if (QThread::currentThread()->loopLevel() == 0 || !Main)
                return;
            // Stopped first, so that events processed while the window closes cannot bring a
            // second reading.
            lector.stop();
            vistos = leerMenus(*Main);
            leido = true;
            Main->close();
            QCoreApplication::quit();
        });
        // Started before the program, because ejecutarPrograma() returns only when the run is
        // over.
        lector.start();
        auto& app = *static_cast<QApplication*>(QCoreApplication::instance());
        const int estado = edicion ? ejecutarPrograma(app, *edicion) : ejecutarPrograma(app);
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value. If the loop never ran, the caller gets an empty MenusVistos and its comparison
        // fails as well.
        EXPECT_EQ(estado, 0);
        EXPECT_TRUE(leido) << "the program's loop did not run";
        EXPECT_TRUE(dialogos.allUsed()) << "the login was not shown";
        return vistos;
    }

    // Each field is checked separately, so one run reports all the differences of an edition; the
    // callers' SCOPED_TRACE says which edition it was.
    static void comparar(const MenusVistos& vistos, const MenusVistos& esperados)
    {
        EXPECT_EQ(vistos.titulo, esperados.titulo);
        EXPECT_EQ(vistos.barra, esperados.barra);
        EXPECT_EQ(vistos.entradas, esperados.entradas);
        EXPECT_EQ(vistos.interruptores, esperados.interruptores);
        EXPECT_EQ(vistos.reducida, esperados.reducida);
    }
};

TEST_F(EdicionesTest, EachEditionShowsItsMenusAfterTheLogin)
{
    // The cases run one after another in the same process and folder. A switch left on by one
    // edition therefore shows up as a difference in the next: ModoDental still on after Dental
    // would fail the Centro case.
    for (const CasoEdicion& caso : casos()) {
        // Tells apart the two Completa rows, which have the same edition name.
        SCOPED_TRACE(nombreEdicion(caso.edicion).toStdString() +
                     (caso.supervisor ? "" : ", not a supervisor"));
        const MenusVistos vistos =
            ejecutar(caso.edicion, caso.edicion,
                     caso.supervisor ? QStringLiteral("admin1") : QStringLiteral("recep1"));
        comparar(vistos, esperado(caso));
    }
}

TEST_F(EdicionesTest, TheBuiltEditionIsTheOneTheProgramStartsWith)
{
    const Edicion construida = edicionConstruida();
    SCOPED_TRACE(nombreEdicion(construida).toStdString());
    // Completa has two rows, and this test logs in as ADMIN, so the supervisor's row is the one
    // wanted. casos() returns the same static table on each call, which makes the iterators
    // comparable.
    const auto caso = std::find_if(casos().begin(), casos().end(), [&](const CasoEdicion& c) {
        return c.edicion == construida && c.supervisor;
    });
    // Has to stop the test here, since the end iterator must not be dereferenced below. An edition
    // without a row in casos() ends up here when it is the one built.
    ASSERT_NE(caso, casos().end());
    // No edition is passed to the start-up, but the login form still has to be named for the
    // script, hence `construida` as the second argument.
    comparar(ejecutar(std::nullopt, construida, QStringLiteral("admin1")), esperado(*caso));
}

// A subsystem's process-wide module is made once the query module exists, before the login, and
// freed at the end of the run while the data module still stands.
TEST_F(EdicionesTest, SubsystemModulesLiveForTheWholeRun)
{
    // Its destructor notes whether the data module still exists, which gives the order of release
    // at the end of the run. The result goes to a variable of the test because the object itself
    // is gone by the time it is checked.
    class Sonda : public QObject
    {
    public:
        explicit Sonda(bool& conDatos) : m_conDatos(conDatos) {}
        ~Sonda() override { m_conDatos = Datos != nullptr; }

    private:
        bool& m_conDatos;
    };
    int creadas = 0;
    bool conConsultas = false;
    bool sinLogin = false;
    bool liberadaConDatos = false;
    // The function notes the state at the moment the program calls it: the query module must exist
    // and no user may be named yet.
    registrarModuloPrograma(QStringLiteral("Sonda"), [&]() -> std::unique_ptr<QObject> {
        ++creadas;
        conConsultas = Consultas != nullptr;
        sinLogin = UsuarioActual.isEmpty();
        return std::make_unique<Sonda>(liberadaConDatos);
    });
    const Edicion construida = edicionConstruida();
    UsuarioActual.clear(); // the login names the user
    ejecutar(construida, construida, QStringLiteral("admin1"));
    // Shows that the login did name a user, so the empty name seen by the factory means it ran
    // before the login.
    EXPECT_FALSE(UsuarioActual.isEmpty());
    // The registered function refers to this test's local variables, so an empty one is registered
    // under the same name before they go out of scope.
    registrarModuloPrograma(QStringLiteral("Sonda"), {});
    EXPECT_EQ(creadas, 1);
    EXPECT_TRUE(conConsultas);
    EXPECT_TRUE(sinLogin);
    EXPECT_TRUE(liberadaConDatos);
}

// The build setting accepts exactly the editions the program knows.
TEST(EdicionesNombres, TheBuildSettingNamesEveryEditionOnce)
{
    // The split does not trim, so a space after a comma in the build setting would become part of
    // the name and fail the comparison.
    const QStringList deLaConstruccion = QStringLiteral(VELMORA_EDICIONES).split(QLatin1Char(','));
    QStringList delPrograma;
    for (const NombreEdicion& e : kEdiciones) {
        delPrograma << nombreEdicion(e.edicion);
        EXPECT_EQ(edicionDeNombre(e.nombre), e.edicion);
    }
    // Lists are compared in order, so a missing, repeated or reordered edition fails, not only an
    // unknown one.
    EXPECT_EQ(deLaConstruccion, delPrograma);
    // An unknown name must give no edition at all rather than fall back to a default.
    EXPECT_EQ(edicionDeNombre("ninguna"), std::nullopt);
}

} // namespace
