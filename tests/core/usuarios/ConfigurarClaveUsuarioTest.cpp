// The users and permissions editor: what a supervisor and anybody else may do, rights stored on
// click, deleting users, the dialogs it opens, locks held by another workstation, the
// information mode.
#include "MainFixture.h"
#include "core/ConClaveNueva.h"
#include "core/ConConfigurarClaveUsuario.h"
#include "core/ConNuevoUsuarioConsulta.h"
#include "core/TableDefinitions.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

using namespace velmora;
using ui::InformationMode;
using velmora::test::MainFixture;
using velmora::test::ScriptedDialogs;

namespace {

// The apostrophe is deliberate: a name pasted unescaped into an SQL statement or a filter would
// break on it, so this user goes through the deletion and title tests. In key order he comes
// third, after ANA and JEFE, which the "3/3" captions depend on.
const QString kOBrien = QStringLiteral("O'BRIEN");

// The variables that tell a child run of this program which user's row to edit, and where.
constexpr const char* kCarpetaOtroPuesto = "VELMORA_OTRO_PUESTO_DATOS";
constexpr const char* kUsuarioOtroPuesto = "VELMORA_OTRO_PUESTO_USUARIO";

// Another workstation, run as a child process of this test program: it edits one user's row
// (holding its record lock) until its standard input closes.
class OtroPuesto
{
public:
    // An ASSERT that fails leaves the test at once, so the destructor has to end the child.
    // Otherwise it would go on holding its lock on the test's data.
    ~OtroPuesto() { terminar(); }

    ::testing::AssertionResult editar(const QString& carpetaDatos, const QString& usuario)
    {
        // setProcessEnvironment replaces the child's whole environment, so the two variables are
        // added to a copy of this process's own. With just the two of them the child would lose
        // such things as its library paths.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QString::fromLatin1(kCarpetaOtroPuesto), carpetaDatos);
        entorno.insert(QString::fromLatin1(kUsuarioOtroPuesto), usuario);
        m_proceso.setProcessEnvironment(entorno);
        // The child is this same executable, cut down by the filter to one test. That test's name
        // begins with DISABLED_, so Google Test skips it unless the second argument is given too;
        // without it the child would end without editing anything.
        m_proceso.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=DISABLED_OtroPuesto.EditaUnUsuario"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
        // One deadline covers the whole wait, not each read: if the first output comes after 5
        // seconds, 15 are left for the rest.
        const QDeadlineTimer plazo(20000);
        QByteArray salida;
        // Each round first drains the complete lines and then waits for more. Google Test prints
        // its own banner before the child's test says "editando", so other lines are expected;
        // they are kept for the failure message. canReadLine holds back a half-received line,
        // which would otherwise not match.
        while (true) {
            while (m_proceso.canReadLine()) {
                const QByteArray linea = m_proceso.readLine();
                salida += linea;
                if (linea.trimmed() == "editando")
                    return ::testing::AssertionSuccess();
            }
            // waitForReadyRead also returns false when the child has ended, so a child that could
            // not start, or failed one of its assertions, is reported straight away with its
            // output instead of after the full 20 seconds.
            if (plazo.hasExpired() || !m_proceso.waitForReadyRead(int(plazo.remainingTime())))
                return ::testing::AssertionFailure()
                       << "the other workstation did not take the row: " << salida.toStdString()
                       << m_proceso.readAllStandardError().toStdString();
        }
    }

    // The other workstation lets the row go and ends.
    void terminar()
    {
        // Makes a second call harmless: a test may end the child itself, and the destructor calls
        // this again.
        if (m_proceso.state() == QProcess::NotRunning)
            return;
        // Closing the channel gives the child end of file on its standard input, which ends its
        // reading loop; it then cancels its edit and exits normally. kill is for a child that has
        // not ended within 20 seconds, and the last wait collects it.
        m_proceso.closeWriteChannel();
        if (!m_proceso.waitForFinished(20000)) {
            m_proceso.kill();
            m_proceso.waitForFinished();
        }
    }

private:
    QProcess m_proceso;
};

// Fixture with three users, in key order ANA, JEFE and O'BRIEN; JEFE is added with all rights. A
// test normally calls entrar first, then abrirEditor, then irA to choose the row. The editor works
// on the shared tables in datos, so moving a table moves what the editor shows, while the helpers
// that use SQL see what is really stored.
class ConfigurarClaveUsuarioTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // The mode is one static switch for the whole program, so it is cleared both here and in
        // TearDown. A test that stopped halfway with it on would otherwise make the next test's
        // clicks show balloons instead of acting.
        InformationMode::setOn(false);
        anadirUsuario(QStringLiteral("ANA"), QStringLiteral("ana1"));
        anadirUsuario(QStringLiteral("JEFE"), QStringLiteral("jefe1"), todosLosDerechos());
        anadirUsuario(kOBrien, QStringLiteral("obrien1"));
    }

    void TearDown() override
    {
        // The editor goes first, while the tables it has claimed still exist; the base class
        // clears up after it.
        editor.reset();
        InformationMode::setOn(false);
        MainFixture::TearDown();
    }

    // The tables that a login opens, filters on its user and releases. Doctores is filtered by
    // doctor, the other three by their USUARIO column.
    static QList<db::Table*> tablasUsuario()
    {
        return {Datos->Doctores, Datos->AuxAgendaConsulta, Datos->AuxAgendaDoctor, Datos->SistemaCalendario};
    }

    // A login of `usuario` as the login form leaves it: every user has his per-user rows, the
    // tables are filtered on the user, and the login has released them.
    void entrar(const QString& usuario)
    {
        // Tables are opened and closed under a claimant's name. Both loops must use the same one,
        // or the login's claim would stay behind and the tables would still be active after the
        // editor closes, which the closing test checks.
        const QString login = QStringLiteral("ClaveUsuario");
        for (db::Table* t : tablasUsuario())
            datos->AbrirTabla(t, login);
        // The missing per-user rows are created before the filters are set, so that each filtered
        // table has a row of this user to stand on.
        completarFilasUsuarios(*datos);
        filtrarTablasUsuario(*datos, usuario);
        UsuarioActual = usuario;
        // Must come after the filter and before the tables are closed: the rights are read from
        // the row Doctores stands on, which the filter has made the row of this user.
        UsuarioSupervisor = datos->DoctoresSUPERVISOR->AsBoolean() ? 1 : 0;
        UsuarioPacientesPropios = datos->DoctoresPACIENTES_PROPIOS->AsBoolean() ? 1 : 0;
        for (db::Table* t : tablasUsuario())
            datos->CerrarTabla(t, login);
    }

    // Opens a new editor, shows it and returns a reference that stays valid until the next call or
    // TearDown. The new window is built before the assignment destroys the old one, so a test that
    // opens several should close the earlier one first.
    TConfigurarClaveUsuario& abrirEditor()
    {
        editor = std::make_unique<TConfigurarClaveUsuario>();
        // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return
        // void.
        EXPECT_TRUE(test::showActive(*editor));
        return *editor;
    }

    // Moves the shared Doctores table by its key, and the editor follows. A failed ASSERT here
    // leaves just this helper: the failure is recorded, but the calling test goes on from whatever
    // row was current.
    void irA(const QString& usuario) { ASSERT_TRUE(datos->Doctores->FindKey({usuario})); }

    // A key pressed by a person: it reaches the focused control first.
    void pulsar(Qt::Key tecla)
    {
        // If the focus is nowhere, or in another window, the key goes to the editor itself.
        // Sending it to the focused control first matters for function keys pressed from inside an
        // edit or a check box, which must still reach the form.
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == editor.get() ? foco : editor.get(), tecla);
    }

    // Reads one column with SQL instead of through the Doctores table, so it shows what has been
    // posted and not what is still in the table's edit buffer. The user is bound as a parameter,
    // which lets O'BRIEN through; a column name cannot be bound, so campo goes into the text and
    // must be a literal from the test. An unknown user gives an invalid QVariant.
    QVariant campoDoctor(const QString& usuario, const QString& campo)
    {
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT %1 FROM Doctores WHERE DOCTOR = ?").arg(campo), {usuario});
        return q.next() ? q.value(0) : QVariant();
    }

    // Relies on campoDoctor giving an invalid value when there is no row. The key column is asked
    // for because a row that was found by its name has one.
    bool existe(const QString& usuario) { return campoDoctor(usuario, QStringLiteral("DOCTOR")).isValid(); }

    // Rows of `usuario` in each per-user table: AuxAgendaConsulta, AuxAgendaDoctor, SistemaCalendario.
    QList<int> filasUsuario(const QString& usuario)
    {
        QList<int> filas;
        // The two agenda tables live in Database2 and the calendar in Database1, so each name
        // travels with its database. The order fixes the meaning of the returned list: {1, 1, 0}
        // would mean that just the calendar row is gone.
        const std::pair<db::Database*, const char*> tablas[] = {{datos->Database2, "AuxAgendaConsulta"},
                                                                {datos->Database2, "AuxAgendaDoctor"},
                                                                {datos->Database1, "SistemaCalendario"}};
        for (const auto& [base, tabla] : tablas) {
            QSqlQuery q = base->exec(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE USUARIO = ?").arg(QLatin1String(tabla)),
                {usuario});
            // -1 marks a count that gave no result, so that a failed query cannot pass for "no
            // rows" in the deletion tests.
            filas << (q.next() ? q.value(0).toInt() : -1);
        }
        return filas;
    }

    // Writes past the Doctores table, straight into the database. Use it before entrar opens the
    // tables, so that the login reads the new value.
    void escribirDoctor(const QString& usuario, const QString& campo, const QVariant& valor)
    {
        datos->Database1
            ->exec(QStringLiteral("UPDATE Doctores SET %1 = ? WHERE DOCTOR = ?").arg(campo), {valor, usuario})
            .finish();
    }

    // Clicks a check box where a person would: on its tick mark.
    static void clicCasilla(QCheckBox* casilla)
    {
        // The box can be much wider than its tick mark and caption, and a click in the empty part
        // would not toggle it. Six pixels from the left at half height lands on the mark: (6, 10)
        // for a box 20 pixels high.
        QTest::mouseClick(casilla, Qt::LeftButton, Qt::NoModifier, QPoint(6, casilla->height() / 2));
    }

    // Null until abrirEditor is called. Owned here and not by the test, so that TearDown can
    // destroy it before the tables go.
    std::unique_ptr<TConfigurarClaveUsuario> editor;
};

// ---- supervisor and others -------------------------------------------------------------------

TEST_F(ConfigurarClaveUsuarioTest, SupervisorBrowsesEveryUserWithTheHeaderFollowing)
{
    // JEFE's row has the supervisor right, so the editor takes the user filter off Doctores and
    // all three users can be reached.
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    EXPECT_EQ(e.windowTitle(), QStringLiteral(" Configuracion de Claves/Agenda y Permisos de Usuario "));
    EXPECT_EQ(e.formName(), QStringLiteral("ConfigurarClaveUsuario"));
    for (db::Table* t : {datos->Doctores, datos->SistemaCalendario, datos->AuxAgendaConsulta,
                         datos->AuxAgendaDoctor, datos->Provincias})
        EXPECT_TRUE(e.claimedTables().contains(t)) << t->TableName().toStdString();
    EXPECT_TRUE(e.supervisor());
    EXPECT_FALSE(datos->Doctores->Filtered());

    const struct
    {
        // Qt::Key_unknown stands for "press nothing": that step checks the row the editor opens
        // on.
        Qt::Key tecla;
        const char* usuario;
        const char* cabecera;
    } pasos[] = {
        {Qt::Key_unknown, "ANA", " Usuario: 1/3 "}, {Qt::Key_F7, "JEFE", " Usuario: 2/3 "},
        {Qt::Key_F7, "O'BRIEN", " Usuario: 3/3 "},  {Qt::Key_F7, "O'BRIEN", " Usuario: 3/3 "},
        {Qt::Key_F6, "JEFE", " Usuario: 2/3 "},
    };
    // The editor opens on ANA, the first by key, although JEFE is logged in. F7 goes to 2/3 and
    // 3/3, a further F7 stays at 3/3 instead of running past the end, and F6 goes back to 2/3,
    // which leaves JEFE on screen for the last check.
    for (const auto& paso : pasos) {
        if (paso.tecla != Qt::Key_unknown)
            pulsar(paso.tecla);
        EXPECT_EQ(e.EditDoctor->text(), QString::fromUtf8(paso.usuario));
        EXPECT_EQ(e.EtiquetaUsuario->text(), QString::fromUtf8(paso.cabecera));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{e.BotonNuevo, e.BotonAnterior, e.BotonSiguiente,
                                                            e.BotonBorrar, e.CheckSupervisor})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(e.CheckSupervisor->isChecked()) << "JEFE's row";
}

TEST_F(ConfigurarClaveUsuarioTest, NonSupervisorSeesOnlyHisRowAndCannotChangeHisRights)
{
    // With the reduced menu off and own patients on, the Almacen, Presupuestos and
    // PacientesPropios boxes are shown. They have to be visible here, because a click on a hidden
    // box would prove nothing about the right.
    EdicionReducida = 0;
    PacientesPropios = QStringLiteral("SI");
    entrar(QStringLiteral("ANA"));
    ScriptedDialogs dialogs; // no dialog may open
    TConfigurarClaveUsuario& e = abrirEditor();
    EXPECT_FALSE(e.supervisor());
    // For a user who is not a supervisor the login's filter stays on, so his own row is the whole
    // table and there is nothing to browse.
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    EXPECT_EQ(e.EditDoctor->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(e.EtiquetaUsuario->text().isEmpty());
    for (QWidget* control : std::initializer_list<QWidget*>{e.BotonNuevo, e.BotonAnterior, e.BotonSiguiente,
                                                            e.BotonBorrar, e.CheckSupervisor})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // What remains open to him concerns himself: his password, his agenda, his data, and the way
    // out.
    for (QWidget* control :
         std::initializer_list<QWidget*>{e.BotonClave, e.BotonAgenda, e.BotonDatos, e.BotonSalir})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    const std::pair<ui::DBCheckBox*, const char*> derechos[] = {
        {e.CheckCitasConsulta, "CITAS_CONSULTA"},       {e.CheckConsultaDiaria, "CONSULTA_DIARIA"},
        {e.CheckPacientesPropios, "PACIENTES_PROPIOS"}, {e.CheckAlmacen, "ALMACEN"},
        {e.CheckPresupuestos, "PRESUPUESTOS"},          {e.CheckDiagnosticos, "DIAGNOSTICOS_TRATAMIENTOS"},
        {e.CheckConfigurarAgenda, "CONFIGURAR_AGENDA"}, {e.CheckTarifas, "TARIFAS"},
    };
    // ANA starts with none of these rights, so a box that is still clear after the click, together
    // with a stored value that is still false, shows that the click was refused on screen and in
    // the database alike.
    for (const auto& [casilla, campo] : derechos) {
        ASSERT_TRUE(casilla->isVisible()) << campo;
        clicCasilla(casilla);
        EXPECT_FALSE(casilla->isChecked()) << campo;
        EXPECT_FALSE(campoDoctor(QStringLiteral("ANA"), QString::fromLatin1(campo)).toBool()) << campo;
    }
    // A refused click must not leave the row in edit state either, as that would keep its record
    // lock and block the other workstations.
    EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);

    // The keys of the disabled buttons do nothing either.
    for (Qt::Key tecla : {Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F9})
        pulsar(tecla);
    EXPECT_TRUE(dialogs.seen().isEmpty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
}

TEST_F(ConfigurarClaveUsuarioTest, EveryRightIsStoredTheMomentItIsClicked)
{
    // These three switches bring up every box in the list below, the commission one included,
    // which ModoComisiones controls.
    EdicionReducida = 0;
    PacientesPropios = QStringLiteral("SI");
    ModoComisiones = QStringLiteral("SI");
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    const std::pair<ui::DBCheckBox*, const char*> casillas[] = {
        {e.CheckSupervisor, "SUPERVISOR"},
        {e.CheckConfigurarAgenda, "CONFIGURAR_AGENDA"},
        {e.CheckCitasConsulta, "CITAS_CONSULTA"},
        {e.CheckConsultaDiaria, "CONSULTA_DIARIA"},
        {e.CheckAlmacen, "ALMACEN"},
        {e.CheckPresupuestos, "PRESUPUESTOS"},
        {e.CheckDiagnosticos, "DIAGNOSTICOS_TRATAMIENTOS"},
        {e.CheckTarifas, "TARIFAS"},
        {e.CheckPacientesPropios, "PACIENTES_PROPIOS"},
        {e.CheckAplicarComision, "APLICAR_COMISION"},
    };
    // Each box is clicked twice, which leaves the right as it was and makes the test independent
    // of its first value: a right that starts false must be stored as true after the first click
    // and as false after the second. Browse state in between shows that the row was posted and not
    // left in edit.
    for (const auto& [casilla, campo] : casillas) {
        const QString nombre = QString::fromLatin1(campo);
        ASSERT_TRUE(casilla->isVisible()) << campo;
        const bool antes = campoDoctor(QStringLiteral("ANA"), nombre).toBool();
        clicCasilla(casilla);
        EXPECT_EQ(casilla->isChecked(), !antes) << campo;
        EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), nombre).toBool(), !antes) << campo << " stored at once";
        EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse) << campo;
        clicCasilla(casilla);
        EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), nombre).toBool(), antes) << campo;
    }
    // Tested for null first, so that a missing row or value is told apart from a right that has
    // been taken away.
    EXPECT_FALSE(campoDoctor(QStringLiteral("JEFE"), QStringLiteral("ALMACEN")).isNull());
    EXPECT_TRUE(campoDoctor(QStringLiteral("JEFE"), QStringLiteral("ALMACEN")).toBool())
        << "only ANA changed";
}

TEST_F(ConfigurarClaveUsuarioTest, CaptionsAndLayoutFollowTheSwitches)
{
    // One combination of switches and what the window must then look like. The fields from dental
    // to reducida are set before the editor is opened; those after them are expected results.
    struct Caso
    {
        const char* nombre;
        const char* dental;
        const char* certificados;
        const char* comisiones;
        const char* propios;
        quint8 reducida;
        const char* tarifas;
        const char* tarifasGlobo;
        const char* consulta;
        bool diagnosticos;
        // Covers two boxes, Almacen and Presupuestos, which are shown and hidden together: they
        // appear when reducida is 0.
        bool almacen;
        bool verPropios;
        bool panelCertificados;
        bool panelComision;
        // Whether the rights group has a minimum width of 518. In the cases below it does exactly
        // when neither the certificate panel nor the commission panel is shown.
        bool ancho518;
    };
    const char* globoPruebas =
        "Permite Altas/Bajas/Modificaciones de las Tarifas por Compañias y las Pruebas Médicas.";
    const char* globoTrabajos =
        "Permite Altas/Bajas/Modificaciones de las Tarifas por Compañias y los trabajos.";
    const char* globoAsignaciones = "Permite Altas/Bajas/Modificaciones de las Asignaciones de tarifas a los "
                                    "distintos conceptos de facturación.";
    // The fourth case has both modes on and shows which one wins where: certificates decide the
    // caption ("Asignación de Tarifas"), while dental decides the balloon text (the one about
    // "trabajos"). The third and fifth both have commissions on, but the panel appears just in the
    // fifth, since certificate mode takes precedence over it.
    const Caso casos[] = {
        {"as shipped", "NO", "NO", "NO", "NO", 1, "  Tarifas por Pruebas/Compañias", globoPruebas,
         "  Consulta &Diaria ", true, false, false, false, false, true},
        {"dental, full menu", "SI", "NO", "NO", "NO", 0, "  Tarifas por Trabajos/Compañias", globoTrabajos,
         "  Consulta &Diaria ", true, true, false, false, false, true},
        {"certificate centre", "NO", "SI", "SI", "NO", 0, "  Asignación de Tarifas", globoAsignaciones,
         "  Gestión de Permisos", false, true, false, true, false, false},
        {"dental certificate centre", "SI", "SI", "NO", "NO", 1, "  Asignación de Tarifas", globoTrabajos,
         "  Gestión de Permisos", false, false, false, true, false, false},
        {"commission and own patients", "NO", "NO", "SI", "SI", 0, "  Tarifas por Pruebas/Compañias",
         globoPruebas, "  Consulta &Diaria ", true, true, true, false, true, false},
    };
    entrar(QStringLiteral("JEFE"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The switches are set before each editor is created, and every case gets a new window, so
        // no layout is carried over from the case before.
        ModoDental = QString::fromLatin1(caso.dental);
        ModoCertificados = QString::fromLatin1(caso.certificados);
        ModoComisiones = QString::fromLatin1(caso.comisiones);
        PacientesPropios = QString::fromLatin1(caso.propios);
        EdicionReducida = caso.reducida;
        TConfigurarClaveUsuario& e = abrirEditor();
        EXPECT_EQ(e.CheckTarifas->text(), QString::fromUtf8(caso.tarifas));
        EXPECT_EQ(InformationMode::description(e.CheckTarifas), QString::fromUtf8(caso.tarifasGlobo));
        EXPECT_EQ(e.CheckConsultaDiaria->text(), QString::fromUtf8(caso.consulta));
        EXPECT_EQ(InformationMode::description(e.CheckConsultaDiaria),
                  activo(ModoCertificados)
                      ? QStringLiteral("Permite el acceso a la Pantalla de Gestión de Permisos.")
                      : QStringLiteral("Permite el acceso a la Pantalla de Consulta Diaria."));
        EXPECT_EQ(e.CheckDiagnosticos->isVisible(), caso.diagnosticos);
        EXPECT_EQ(e.CheckAlmacen->isVisible(), caso.almacen);
        EXPECT_EQ(e.CheckPresupuestos->isVisible(), caso.almacen);
        EXPECT_EQ(e.CheckPacientesPropios->isVisible(), caso.verPropios);
        EXPECT_EQ(e.PanelCertificados->isVisible(), caso.panelCertificados);
        EXPECT_EQ(e.PanelComision->isVisible(), caso.panelComision);
        EXPECT_EQ(e.GrupoPermisos->minimumWidth() == 518, caso.ancho518);
        // Rights one below the other: those under a hidden one move up into its place.
        const int paso = e.CheckConsultaDiaria->y() - e.CheckCitasConsulta->y();
        // Counts the rows from Consulta Diaria down to Tarifas: one for Tarifas itself, two more
        // when Almacen and Presupuestos are shown, one more for Diagnosticos. The full menu gives
        // 1 + 2 + 1 = 4, "as shipped" gives 2, and the dental certificate centre gives 1, with
        // Tarifas directly underneath.
        const int encima = 1 + (caso.almacen ? 2 : 0) + (caso.diagnosticos ? 1 : 0);
        EXPECT_EQ(e.CheckTarifas->y(), e.CheckConsultaDiaria->y() + encima * paso);
        // Closed explicitly so that it has released its tables before the next case builds another
        // editor; abrirEditor by itself would have both alive for a moment.
        e.close();
        EXPECT_FALSE(e.isVisible());
    }
}

TEST_F(ConfigurarClaveUsuarioTest, CertificateFieldsAreStoredByTheirControls)
{
    // Certificate mode is what makes the certificate panel visible, as the layout test shows; the
    // clicks below need it.
    ModoCertificados = QStringLiteral("SI");
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    for (const auto& [casilla, campo] :
         {std::pair{e.CheckDirector, "DIRECTOR"}, std::pair{e.CheckSubdirector, "SUBDIRECTOR"}}) {
        clicCasilla(casilla);
        EXPECT_TRUE(campoDoctor(QStringLiteral("ANA"), QString::fromLatin1(campo)).toBool()) << campo;
    }

    // A speciality picked from the list is written at once; one typed when the box is left.
    QComboBox* especialidad = e.ComboEspecialidad;
    EXPECT_EQ(especialidad->count(), 3);
    const int oftalmologia = especialidad->findText(QStringLiteral("OFTALMOLOGIA"));
    ASSERT_GE(oftalmologia, 0);
    // Picking from the list by hand both changes the index and emits activated. setCurrentIndex
    // emits no activated signal, so the test sends it itself; without it the editor would not
    // learn of the choice.
    especialidad->setFocus();
    especialidad->setCurrentIndex(oftalmologia);
    Q_EMIT especialidad->activated(oftalmologia);
    // Read through the table's field and not with SQL: at this point the value is in the edit
    // buffer and the row has not been posted yet.
    EXPECT_EQ(datos->DoctoresESPECIALIDAD->AsString(), QStringLiteral("OFTALMOLOGIA"));
    pulsar(Qt::Key_F7); // leaving the row posts it
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("ESPECIALIDAD")).toString(),
              QStringLiteral("OFTALMOLOGIA"));
    EXPECT_TRUE(especialidad->currentText().isEmpty()) << "JEFE has none";

    // F7 has moved on to JEFE, so the typing goes to his row. The text is selected first so that
    // the keys replace whatever is there, and the box is never left, which means the typed word
    // exists nowhere but on screen when ESC arrives.
    especialidad->setFocus();
    especialidad->lineEdit()->selectAll();
    QTest::keyClicks(especialidad, QStringLiteral("CARDIOLOGIA"));
    pulsar(Qt::Key_Escape); // closing writes the typing and posts the row
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(campoDoctor(QStringLiteral("JEFE"), QStringLiteral("ESPECIALIDAD")).toString(),
              QStringLiteral("CARDIOLOGIA"));
}

// ---- deleting users --------------------------------------------------------------------------

TEST_F(ConfigurarClaveUsuarioTest, LoggedInUserCannotBeDeletedWhateverRowTheCalendarShows)
{
    // The refusal must rest on the name in the Doctores row being deleted. The calendar is put on
    // ANA on purpose: if its row were consulted instead, JEFE could be deleted and ANA would be
    // protected.
    entrar(QStringLiteral("JEFE"));
    abrirEditor();
    // Another window has filtered the calendar on ANA's row.
    datos->SistemaCalendario->setFilter(filtroUsuario(QStringLiteral("ANA")));
    // Checks that the setup took effect; if the calendar still stood on JEFE, the rest of the test
    // would pass without proving anything.
    ASSERT_EQ(datos->SistemaCalendario->FieldByName(QStringLiteral("USUARIO"))->AsString(),
              QStringLiteral("ANA"));

    ScriptedDialogs dialogs;
    // Message 67 is the refusal. The confirmation, 19, is not scripted at this stage, because the
    // logged-in user must be turned away before the question is asked.
    dialogs.onMessageNumber(67);
    irA(QStringLiteral("JEFE"));
    pulsar(Qt::Key_F9);
    EXPECT_EQ(dialogs.messageNumbers(), QList<int>{67});
    EXPECT_TRUE(existe(QStringLiteral("JEFE")));
    EXPECT_EQ(filasUsuario(QStringLiteral("JEFE")), (QList<int>{1, 1, 1}));

    // ANA is not the logged-in user, whatever the calendar shows.
    dialogs.onMessageNumber(19, QDialog::Accepted);
    irA(QStringLiteral("ANA"));
    pulsar(Qt::Key_F9);
    // The list keeps growing through the whole test, so it still begins with the 67 of the first
    // attempt.
    EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{67, 19}));
    EXPECT_FALSE(existe(QStringLiteral("ANA")));
}

TEST_F(ConfigurarClaveUsuarioTest, DeletingAUserTakesHisPerUserRowsWithHim)
{
    // JEFE deletes O'BRIEN while the per-user tables are filtered on JEFE. The deletion therefore
    // has to reach rows that the filters hide, with a quote in the name, and then restore the
    // filters.
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(kOBrien);
    ScriptedDialogs dialogs;
    // Two answers for the same message are used up in the order given: the first deletion is
    // declined and the second confirmed.
    dialogs.onMessageNumber(19, QDialog::Rejected).onMessageNumber(19, QDialog::Accepted);

    pulsar(Qt::Key_F9); // answered no
    EXPECT_TRUE(existe(kOBrien));
    EXPECT_EQ(filasUsuario(kOBrien), (QList<int>{1, 1, 1}));

    // The button this time, after the key, so that both ways into the deletion are covered.
    e.BotonBorrar->click(); // answered yes
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_FALSE(existe(kOBrien));
    EXPECT_EQ(filasUsuario(kOBrien), (QList<int>{0, 0, 0}));
    for (const QString& usuario : {QStringLiteral("ANA"), QStringLiteral("JEFE")}) {
        EXPECT_TRUE(existe(usuario));
        EXPECT_EQ(filasUsuario(usuario), (QList<int>{1, 1, 1})) << usuario.toStdString();
    }
    // The per-user tables are back on the logged-in user.
    for (db::Table* t : {datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario}) {
        // A filter left on the deleted user would show these tables as empty to every window that
        // uses them afterwards. A count of 1 is JEFE's own row.
        EXPECT_TRUE(t->Filtered()) << t->TableName().toStdString();
        EXPECT_EQ(t->Filter(), filtroUsuario(QStringLiteral("JEFE")));
        EXPECT_EQ(t->RecordCount(), 1);
    }
    // The deleted row was the last by key, 3/3, so the table falls back to the one before it and
    // the caption counts again: 2/2.
    EXPECT_EQ(e.EditDoctor->text(), QStringLiteral("JEFE"));
    EXPECT_EQ(e.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 2/2 "));
}

TEST_F(ConfigurarClaveUsuarioTest, DeletingTheLastUserDisablesTheEditingUntilANewOne)
{
    // The editor refuses to delete the logged-in user, so it cannot empty the table on its own.
    // JEFE and O'BRIEN are removed through a second connection, and ANA, who is not logged in, is
    // then left for the editor to delete.
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    {
        // Another workstation deletes JEFE and O'BRIEN meanwhile.
        db::Database otro(QStringLiteral("OtroPuesto"));
        // A database object of its own on the same data folder, so that these deletions go past
        // the editor's tables. The enclosing block closes the table and then the database before
        // the test goes on.
        otro.openFolder(folder.dataDir());
        db::Table doctores(otro, findTableDefinition(QStringLiteral("Doctores"))->table);
        doctores.Open();
        for (const QString& usuario : {QStringLiteral("JEFE"), kOBrien}) {
            ASSERT_TRUE(doctores.FindKey({usuario}));
            doctores.Delete();
        }
    }
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(19, QDialog::Accepted);
    irA(QStringLiteral("ANA"));
    pulsar(Qt::Key_F9);
    EXPECT_FALSE(existe(QStringLiteral("ANA")));
    EXPECT_EQ(datos->Doctores->RecordCount(), 0);
    // With no rows the caption must still be well formed, and the controls that need a user are
    // disabled. Nuevo and Salir stay, or there would be no way on from here.
    EXPECT_EQ(e.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 0/0 "));
    for (QWidget* control : std::initializer_list<QWidget*>{e.PanelEdicion, e.BotonClave, e.BotonDatos,
                                                            e.BotonBorrar, e.BotonSiguiente, e.BotonAnterior})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(e.BotonNuevo->isEnabled());
    EXPECT_TRUE(e.BotonSalir->isEnabled());
    EXPECT_TRUE(e.BotonNuevo->hasFocus()) << "the focus leaves the disabled panel for Nuevo";

    dialogs.onDialog(QStringLiteral("TNuevoUsuarioConsulta"), [&](QDialog& d) {
        // Runs while the new user dialog is open, inside the key press further down, so it can see
        // the state of the editor at that moment.
        EXPECT_TRUE(e.PanelEdicion->isEnabled()) << "enabled before the new user is asked for";
        auto& nuevo = static_cast<TNuevoUsuarioConsulta&>(d);
        nuevo.Edit3->setText(QStringLiteral("PEDRO"));
        nuevo.NuevaClave->setText(QStringLiteral("pedro1"));
        nuevo.RepetirClave->setText(QStringLiteral("pedro1"));
        nuevo.BotonAceptar->click();
        return nuevo.result();
    });
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    // One user is enough to enable the previous and next buttons again: they depend on there being
    // a row, not on there being a neighbour to move to.
    for (QWidget* control : std::initializer_list<QWidget*>{e.PanelEdicion, e.BotonClave, e.BotonDatos,
                                                            e.BotonBorrar, e.BotonSiguiente, e.BotonAnterior})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(e.EditDoctor->text(), QStringLiteral("PEDRO"));
    EXPECT_EQ(e.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 1/1 "));
}

// ---- another workstation ---------------------------------------------------------------------

// Run only as the child process of RowEditedOnAnotherWorkstationGivesMessage53.
TEST(DISABLED_OtroPuesto, EditaUnUsuario)
{
    // The child's half of OtroPuesto: it receives its orders through the environment, reports on
    // standard output and stops at the end of standard input.
    const QString carpeta = qEnvironmentVariable(kCarpetaOtroPuesto);
    const QString usuario = qEnvironmentVariable(kUsuarioOtroPuesto);
    // Without the variables there is no parent, for example when somebody runs all the disabled
    // tests by hand. The test then fails here instead of opening an empty folder name.
    ASSERT_FALSE(carpeta.isEmpty());
    db::Database base(QStringLiteral("OtroPuesto"));
    base.openFolder(carpeta);
    db::Table doctores(base, findTableDefinition(QStringLiteral("Doctores"))->table);
    doctores.Open();
    ASSERT_TRUE(doctores.FindKey({usuario}));
    // Edit is what takes the record lock. The line that tells the parent must come after it,
    // because the parent clicks as soon as it reads that line.
    doctores.Edit();
    std::fputs("editando\n", stdout);
    // Standard output is a pipe here and so is normally buffered in full. Without the flush the
    // line would stay in the buffer while the child waits for input, and the parent would give up
    // after its 20 seconds.
    std::fflush(stdout);
    // What is read does not matter; the loop just holds the lock until the parent closes the
    // channel.
    for (std::string linea; std::getline(std::cin, linea);) {
    }
    // Gives up the lock without writing, so the parent finds the row as it was.
    doctores.Cancel();
}

TEST_F(ConfigurarClaveUsuarioTest, RowEditedOnAnotherWorkstationGivesMessage53)
{
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    OtroPuesto otroPuesto;
    // The lock is held by a separate process, as it would be in real use. ASSERT, since without
    // the lock the clicks below would succeed and the failures would mislead.
    ASSERT_TRUE(otroPuesto.editar(folder.dataDir(), QStringLiteral("ANA")));

    ScriptedDialogs dialogs;
    // The click cannot get the lock, so message 53 appears, and the box must go back to what is
    // stored; otherwise the screen would show a right that ANA does not have.
    dialogs.onMessageNumber(53);
    clicCasilla(e.CheckCitasConsulta);
    EXPECT_FALSE(e.CheckCitasConsulta->isChecked());
    EXPECT_FALSE(campoDoctor(QStringLiteral("ANA"), QStringLiteral("CITAS_CONSULTA")).toBool());

    dialogs.onMessageNumber(19, QDialog::Accepted).onMessageNumber(53);
    pulsar(Qt::Key_F9);
    // The question comes before the lock is tried, so the user confirms first and is told
    // afterwards. The leading 53 belongs to the click above.
    EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{53, 19, 53}));
    EXPECT_TRUE(existe(QStringLiteral("ANA")));
    // The refusal must cover the per-user tables as well: had their rows gone first, ANA would
    // remain as a user without agenda or calendar rows.
    EXPECT_EQ(filasUsuario(QStringLiteral("ANA")), (QList<int>{1, 1, 1})) << "nothing of hers is deleted";
    EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);

    // Once the other workstation lets the row go, the click is stored.
    otroPuesto.terminar();
    // No message is scripted any more: the same click that was refused above must now pass without
    // a dialog.
    clicCasilla(e.CheckCitasConsulta);
    EXPECT_TRUE(campoDoctor(QStringLiteral("ANA"), QStringLiteral("CITAS_CONSULTA")).toBool());
}

TEST_F(ConfigurarClaveUsuarioTest, ExceptionHandlerTurnsOnlyTheLockErrorIntoMessage53)
{
    // The third case carries the wording of the lock error in a different class, so a handler that
    // compared texts would fail it. The key violation has the same class as the lock error but is
    // another error, so the class alone is not enough either.
    const struct
    {
        const char* nombre;
        std::function<void()> lanzar;
        int mensaje; // 0: the default error box
    } casos[] = {
        {"record locked", [] { throw db::EDBEngineError::recordLocked(QStringLiteral("Doctores")); }, 53},
        {"key violation", [] { throw db::EDBEngineError::keyViolation(QStringLiteral("Doctores"), {}); }, 0},
        {"same text, another class",
         [] { throw db::EDatabaseError(QStringLiteral("Record locked by another user.")); }, 0},
        {"any other error", [] { throw std::runtime_error("disco lleno"); }, 0},
    };
    entrar(QStringLiteral("JEFE"));
    abrirEditor();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A new script for every case, so that the count of one dialog below refers to this case
        // alone.
        ScriptedDialogs dialogs;
        if (caso.mensaje)
            dialogs.onMessageNumber(caso.mensaje);
        else
            dialogs.onMessageBox(QMessageBox::Ok);
        // guard takes the exception that the function throws and turns it into a dialog; if it let
        // the exception through, the test itself would fail.
        ui::guard(caso.lanzar);
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 1);
        // The kind of dialog must match as well: a plain message box where mensaje is 0, and a
        // numbered message for the lock error.
        EXPECT_EQ(dialogs.seen().front().kind == ScriptedDialogs::Kind::MessageBox, caso.mensaje == 0);
    }
}

// ---- the dialogs it opens --------------------------------------------------------------------

TEST_F(ConfigurarClaveUsuarioTest, PasswordButtonWorksOnTheUserOnScreenAndGivesTheLoggedInUserBack)
{
    // ANA is given a value that differs from JEFE's, so that the test can tell whose rights are in
    // force. It is written before entrar opens the tables.
    PacientesPropios = QStringLiteral("SI");
    escribirDoctor(QStringLiteral("ANA"), QStringLiteral("PACIENTES_PROPIOS"), true);
    entrar(QStringLiteral("JEFE"));
    // The starting point of the comparison: 0 for JEFE, to become 1 for ANA while the dialog is
    // open and 0 again afterwards.
    ASSERT_EQ(UsuarioPacientesPropios, 0);
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    const QString antes = campoDoctor(QStringLiteral("ANA"), QStringLiteral("CLAVE")).toString();

    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TClaveNueva"), [&](QDialog& d) {
        auto& clave = static_cast<TClaveNueva&>(d);
        // The password dialog works on the user in the global variables, so the editor puts the
        // user on screen there while it is open. This function runs at that time and sees the
        // temporary values.
        EXPECT_EQ(UsuarioActual, QStringLiteral("ANA"));
        EXPECT_EQ(UsuarioPacientesPropios, 1);
        EXPECT_EQ(clave.ClaveGuardada, antes);
        clave.ClaveActual->setText(QStringLiteral("ana1"));
        clave.NuevaClave->setText(QStringLiteral("nueva1"));
        clave.RepetirClave->setText(QStringLiteral("nueva1"));
        clave.BotonAceptar->click();
        return clave.result();
    });
    e.BotonClave->click();

    EXPECT_TRUE(dialogs.allUsed());
    // Both globals must come back. If they did not, JEFE would go on working under ANA's name and
    // with her restriction.
    EXPECT_EQ(UsuarioActual, QStringLiteral("JEFE"));
    EXPECT_EQ(UsuarioPacientesPropios, 0);
    EXPECT_EQ(e.usuarioEntrado(), QStringLiteral("JEFE"));
    // Passwords are checked with claveCoincide instead of by comparing the column with the plain
    // text. JEFE's is tried as well, which would show a new password written to the wrong row.
    EXPECT_TRUE(claveCoincide(campoDoctor(QStringLiteral("ANA"), QStringLiteral("CLAVE")).toString(),
                              QStringLiteral("nueva1")));
    EXPECT_TRUE(claveCoincide(campoDoctor(QStringLiteral("JEFE"), QStringLiteral("CLAVE")).toString(),
                              QStringLiteral("jefe1")));
    EXPECT_EQ(e.EditDoctor->text(), QStringLiteral("ANA"));
    EXPECT_EQ(e.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 1/3 "));
}

TEST_F(ConfigurarClaveUsuarioTest, AgendaButtonOpensTheAgendaWindowWhenThisVersionHasIt)
{
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    ScriptedDialogs dialogs;

    // Without the agenda window: the notice, and the logged-in user back. (A repeated run in
    // one process finds the window registered by the run before.)
    if (!ventanaRegistrada(QStringLiteral("TConfigurarAgenda"))) {
        dialogs.onMessageBox(QMessageBox::Ok);
        e.BotonAgenda->click();
        ASSERT_EQ(dialogs.seen().size(), 1);
        EXPECT_EQ(dialogs.seen().front().text,
                  QStringLiteral("La opción «Agenda» no está disponible en esta versión del programa."));
        EXPECT_EQ(UsuarioActual, QStringLiteral("JEFE"));
    }

    registrarVentana(QStringLiteral("TConfigurarAgenda"), [](QWidget* parent) {
        // A bare form is enough to see which user is current when the window opens. Its object
        // name is set to the name under which the script below expects the dialog.
        auto* ventana = new ui::FormBase(QStringLiteral("ConfigurarAgenda"), parent);
        ventana->setObjectName(QStringLiteral("TConfigurarAgenda"));
        return ventana;
    });
    dialogs.onDialog(QStringLiteral("TConfigurarAgenda"), [](QDialog&) {
        EXPECT_EQ(UsuarioActual, QStringLiteral("ANA")) << "the agenda of the user on screen";
        return int(QDialog::Rejected);
    });
    // Same button as before, but the window is now registered: it opens for ANA, and JEFE is the
    // current user again once it has closed.
    e.BotonAgenda->click();
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(UsuarioActual, QStringLiteral("JEFE"));
}

TEST_F(ConfigurarClaveUsuarioTest, DataAndNewUserButtonsOpenTheirDialogs)
{
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(kOBrien);
    ScriptedDialogs dialogs;
    // The title is built from the user on screen, here with an apostrophe that must appear as it
    // is.
    dialogs.onDialog(QStringLiteral("TDoctoresDatos"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Datos complementarios del usuario O'BRIEN"));
        return int(QDialog::Rejected);
    });
    e.BotonDatos->click();

    dialogs.onDialog(QStringLiteral("TNuevoUsuarioConsulta"), [](QDialog& d) {
        auto& nuevo = static_cast<TNuevoUsuarioConsulta&>(d);
        nuevo.Edit3->setText(QStringLiteral("PEDRO"));
        nuevo.NuevaClave->setText(QStringLiteral("pedro1"));
        nuevo.RepetirClave->setText(QStringLiteral("pedro1"));
        nuevo.BotonAceptar->click();
        return nuevo.result();
    });
    // F4 must do what the Nuevo button does. PEDRO sorts after O'BRIEN, so the editor ends on the
    // new row at 4/4.
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_TRUE(existe(QStringLiteral("PEDRO")));
    EXPECT_EQ(e.EditDoctor->text(), QStringLiteral("PEDRO"));
    EXPECT_EQ(e.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 4/4 "));
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(ConfigurarClaveUsuarioTest, ClosingDropsANamelessRowAndPutsTheUserFilterBack)
{
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    // Leaves a new row in the table without a name and not yet posted, as when somebody starts a
    // user and thinks better of it. Closing must drop it instead of storing it or refusing to
    // close.
    datos->Doctores->Append();
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
    QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM Doctores"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3) << "no row without a name";
    // Ends the reading statement so that it does not stay open on the database during the checks
    // and the reopening that follow.
    q.finish();
    // The supervisor's editor had taken this filter off to show all the users. It has to be put
    // back, because the rest of the program relies on Doctores being on the logged-in user.
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(QStringLiteral("JEFE")));
    // entrar has released its own claims, so when the editor drops its claims nothing keeps these
    // tables open.
    for (db::Table* t : {datos->Doctores, datos->SistemaCalendario, datos->AuxAgendaConsulta,
                         datos->AuxAgendaDoctor, datos->Provincias})
        EXPECT_FALSE(t->Active()) << t->TableName().toStdString() << " released";

    // Opened again, the supervisor is recognised from his row as before.
    TConfigurarClaveUsuario& otra = abrirEditor();
    // This depends on the filter restored above: with it the first row is JEFE's own, while
    // without it the first would be ANA's, who is no supervisor.
    EXPECT_TRUE(otra.supervisor());
    EXPECT_EQ(otra.EtiquetaUsuario->text(), QStringLiteral(" Usuario: 1/3 "));
}

// ---- information mode ------------------------------------------------------------------------

TEST_F(ConfigurarClaveUsuarioTest, InformationModeDescribesInsteadOfActing)
{
    // All the optional boxes are needed on screen here, since every one of them is clicked further
    // down.
    EdicionReducida = 0;
    ModoComisiones = QStringLiteral("SI");
    PacientesPropios = QStringLiteral("SI");
    entrar(QStringLiteral("JEFE"));
    TConfigurarClaveUsuario& e = abrirEditor();
    irA(QStringLiteral("ANA"));
    ScriptedDialogs dialogs; // nothing may open while the mode is on
    // The button's resting position is noted, because while the mode is on it is drawn shifted by
    // (3, 2) to look pressed, and it must return exactly to this place.
    const QPoint casa = e.BotonAyuda->pos();
    e.BotonAyuda->click();
    ASSERT_TRUE(InformationMode::isOn());
    EXPECT_EQ(e.BotonAyuda->pos(), casa + QPoint(3, 2));
    // The form has a single balloon, which moves from control to control; that is why the same
    // pointer serves for the whole test.
    ui::Balloon* globo = ui::Balloon::of(&e);

    const std::pair<QAbstractButton*, const char*> botones[] = {
        {e.BotonNuevo, "Botón utilizado para crear un nuevo usuario. La tecla de función asignada es F4"},
        {e.BotonAnterior, "Botón utilizado para moverse al usuario anterior en la base de datos. La tecla de "
                          "función asignada es F6"},
        {e.BotonSiguiente,
         "Botón utilizado para moverse al siguiente usuario de la base de datos. La tecla de "
         "función asignada es F7"},
        {e.BotonBorrar,
         "Botón utilizado para borrar el usuario que hay en pantalla. La tecla de función asignada "
         "es F9"},
        {e.BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
        {e.BotonClave,
         "Botón utilizado para crear una nueva clave al usuario que hay en pantalla o modificar ésta."},
        {e.BotonAgenda, "Botón utilizado para configurar los colores de la agenda del usuario."},
        {e.BotonDatos,
         "Botón utilizado para introducir otros datos relativos al usuario (nombre y apellidos, "
         "dirección, teléfono, etc."},
    };
    // Several of these buttons would delete, close or open something if they acted, so reaching
    // the end of the loop with the window open is part of the proof.
    for (const auto& [boton, texto] : botones) {
        SCOPED_TRACE(boton->objectName().toStdString());
        boton->click();
        EXPECT_TRUE(globo->isShowing());
        EXPECT_EQ(globo->text(), QString::fromUtf8(texto));
        EXPECT_EQ(globo->control(), boton);
    }
    // The loop ended on BotonDatos, so the balloon moving to BotonBorrar shows that the function
    // key is described like its button and does not delete ANA.
    pulsar(Qt::Key_F9);
    EXPECT_EQ(globo->control(), e.BotonBorrar);

    const struct
    {
        QWidget* control;
        // The control the balloon points at. It is the box itself except for CheckAplicarComision,
        // which shows the supervisor's balloon, text and place included.
        QWidget* junto;
        const char* texto;
    } casillas[] = {
        {e.CheckSupervisor, e.CheckSupervisor, "Permite dar o quitar los Permisos a todos los Usuarios."},
        {e.CheckAplicarComision, e.CheckSupervisor,
         "Permite dar o quitar los Permisos a todos los Usuarios."},
        {e.CheckConfigurarAgenda, e.CheckConfigurarAgenda,
         "Permite configurar la Agenda Consulta de otros Doctores."},
        {e.CheckCitasConsulta, e.CheckCitasConsulta,
         "Permite el acceso a la Pantalla de Citas Consulta de otros Doctores."},
        {e.CheckConsultaDiaria, e.CheckConsultaDiaria, "Permite el acceso a la Pantalla de Consulta Diaria."},
        {e.CheckDiagnosticos, e.CheckDiagnosticos,
         "Permite el acceso a la Pantalla de Diagnósticos/Tratamientos."},
        {e.CheckTarifas, e.CheckTarifas,
         "Permite Altas/Bajas/Modificaciones de las Tarifas por Compañias y las Pruebas Médicas."},
        {e.CheckAlmacen, e.CheckAlmacen,
         "Permite el acceso al menú Almacén, que permite llevar una gestión de materiales."},
        {e.CheckPresupuestos, e.CheckPresupuestos,
         "Permite el acceso al menú Presupuestos, para llevar una gestión de éstos y poder consultar su "
         "resumen."},
        {e.CheckPacientesPropios, e.CheckPacientesPropios,
         "No permite ver las consultas, citas y pacientes de otros doctores."},
    };
    for (const auto& caso : casillas) {
        SCOPED_TRACE(caso.control->objectName().toStdString());
        auto* casilla = static_cast<QCheckBox*>(caso.control);
        const bool antes = casilla->isChecked();
        clicCasilla(casilla);
        EXPECT_TRUE(globo->isShowing());
        EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto));
        EXPECT_EQ(globo->control(), caso.junto);
        EXPECT_EQ(casilla->isChecked(), antes) << "the box does not change";
        // The space bar toggles a check box without any mouse event, so it has to be held back
        // separately.
        QTest::keyClick(casilla, Qt::Key_Space);
        EXPECT_EQ(casilla->isChecked(), antes);
    }
    e.EditDoctor->setFocus();
    // Waits for the balloon instead of checking at once, since a change of focus may need the
    // event loop to run before it takes effect.
    EXPECT_TRUE(test::waitFor([&] { return globo->control() == e.EditDoctor; }));
    EXPECT_EQ(globo->text(), QStringLiteral("Nombre del Usuario. Máximo 30 caracteres."));

    // Nothing acted: no dialog, no move, no stored change, the window still open.
    EXPECT_TRUE(dialogs.seen().isEmpty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
    EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);
    // ANA was added without rights, so any true value here would come from a click that acted
    // while the mode was on.
    for (const char* campo : {"SUPERVISOR", "ALMACEN", "APLICAR_COMISION", "PACIENTES_PROPIOS"})
        EXPECT_FALSE(campoDoctor(QStringLiteral("ANA"), QString::fromLatin1(campo)).toBool()) << campo;
    EXPECT_EQ(UsuarioActual, QStringLiteral("JEFE"));

    // Switched off: the balloon goes and the buttons act again.
    e.BotonAyuda->click();
    EXPECT_FALSE(InformationMode::isOn());
    EXPECT_FALSE(globo->isShowing());
    EXPECT_EQ(e.BotonAyuda->pos(), casa);
    // The same key and the same kind of click act again: F7 moves from ANA to JEFE, and as he has
    // the ALMACEN right, one click stores it as false.
    pulsar(Qt::Key_F7);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("JEFE"));
    clicCasilla(e.CheckAlmacen);
    EXPECT_FALSE(campoDoctor(QStringLiteral("JEFE"), QStringLiteral("ALMACEN")).toBool());
}

} // namespace
