// The earlier versions of the patients, read-only, beside their current data.
#include "ModificacionesFixture.h"

#include "clinical/ConPacientesP.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "patients_agenda/ConAgendaPaciente.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/ConPaciente.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Opens the TPacientesP window over rows written beforehand and works it with keys and clicks,
// reading the results from its labels, buttons and edit fields. A test first marks patients with
// modificado() and stores their earlier data with version(), then calls abrir(), so the window
// starts on finished data. The two are independent: a patient can be marked and still have no
// version. The fixture owns the window, while the current patient, the filter and the settings
// live in datos and in globals, so setup and teardown put those back. Two tests also compare the
// shared tables before and after, to show that viewing writes nothing.
class PacientesPTest : public ModificacionesTest
{
protected:
    void SetUp() override
    {
        ModificacionesTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
        // This global outlives a single test, so it gets a known value before a window can read
        // it.
        IgnorarClick = 0;
        // Every patient added with the history on is copied and marked modified, as a creation is:
        // each test starts from patients nobody modified and writes its own versions, with the
        // history off so that the patients it adds are not copied either.
        m_historial = HistorialModificaciones;
        // The old value is saved on the line above, before this overwrites it, and TearDown puts
        // it back for the tests that follow.
        HistorialModificaciones = QStringLiteral("NO");
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM PacientesP"), {}, QStringLiteral("PacientesP"))
            .finish();
        // A null USUARIO is the state of a patient nobody modified; modificado() later sets it for
        // chosen patients. Without this, the test that expects no modified patient would still
        // find some.
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE Pacientes SET USUARIO = NULL"), {},
                        QStringLiteral("Pacientes"))
            .finish();
        // The two statements above go straight to the database, so a Pacientes table that is
        // already open has to read its rows again to see the cleared USUARIO.
        if (datos->Pacientes->Active())
            datos->Pacientes->Refresh();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down, while the tables it was
        // opened on are still as the test left them. A test that already reset the pointer loses
        // nothing, as resetting an empty one does nothing.
        ventana.reset();
        HistorialModificaciones = m_historial;
        ModificacionesTest::TearDown();
    }

    // Marks the patient as modified, as every history copy does.
    void modificado(const QString& codigo)
    {
        // Only USUARIO changes here and no row goes into PacientesP. That is how Berta can be
        // among the modified patients and yet have no version to show.
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE Pacientes SET USUARIO = ? WHERE CODIGO_PACIENTE = ?"),
                        {QStringLiteral("ANA"), codigo}, QStringLiteral("Pacientes"))
            .finish();
    }
    // Stores one earlier state of a patient under the number AUTO. The family history is built
    // from that number, so version 2 holds "familia 2" and a test can tell which version a dialog
    // was filled from. The surname is "Ruiz" whoever the patient is, so tests should not identify
    // a version by it.
    void version(const QString& codigo, int numero, const char* nombre, const char* usuario,
                 const char* antecedentes = "")
    {
        addRow(*datos->PacientesP, {{"CODIGO_PACIENTE", codigo},
                                    {"AUTO", numero},
                                    {"NOMBRE", nombre},
                                    {"APELLIDOS", "Ruiz"},
                                    {"USUARIO_MOD", usuario},
                                    {"ANTECEDENTES", antecedentes},
                                    {"ANT_FAMILIARES", QStringLiteral("familia %1").arg(numero)}});
    }
    // A stand-in for the patient search; the test's script chooses the patient.
    static void fingirBusqueda()
    {
        // The form carries the same object name that the search test gives to its script. It has
        // no content, because the script sets the current patient itself and returns the dialog's
        // result.
        registrarVentana(QStringLiteral("TBusquedaPacientes"), [](QWidget* padre) {
            auto* v = new ui::FormBase(QStringLiteral("BusquedaPacientes"), padre);
            v->setObjectName(QStringLiteral("TBusquedaPacientes"));
            return v;
        });
    }

    // Opens a new window and returns a reference that holds only until ventana is reset or abrir()
    // is called again. The check inside is EXPECT_TRUE because the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    TPacientesP& abrir()
    {
        // The index starts out empty, so a test that finds it empty again after closing knows the
        // window left no order of its own behind.
        datos->Pacientes->setIndexName(QString());
        ventana = std::make_unique<TPacientesP>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    std::unique_ptr<TPacientesP> ventana;
    QString m_historial;
};

// SetUp has left USUARIO null in all patients, so the window opens with nobody to show.
TEST_P(PacientesPTest, WithNoModifiedPatientOnlySalirActs)
{
    TPacientesP& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Pacientes (Modificaciones)"));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             v.BotonBuscar, v.BotonInicio, v.BotonAnterior, v.BotonSiguiente, v.BotonFinal, v.BitBtn1,
             v.BitBtn2, v.BitBtn3, v.BitBtn4, v.BitBtn5, v.BitBtn6, v.BotonAntecedentes, v.BotonAgenda})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.BotonSalir->isEnabled());
    // The script exists before the first key is sent, so a dialog or message opened by a disabled
    // button's key would be recorded in seen().
    ScriptedDialogs guion;
    for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F5, Qt::Key_F7})
        QTest::keyClick(&v, tecla);
    QTest::keyClick(&v, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(guion.seen().isEmpty());
}

// Plain function keys move between patients and the same keys with Ctrl move between versions, as
// long as the current patient has some.
TEST_P(PacientesPTest, MovesThroughPatientsAndVersionsAndKeepsTheLineOfAPatientWithout)
{
    modificado(kPaciente);
    modificado(kPaciente2);
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", "00003"}, {"NOMBRE", "Carla"}, {"APELLIDOS", "Cano"}});
    // The numbers 2, 5 and 9 leave gaps on purpose: the line must count positions, so number 5
    // reads "2/3".
    version(kPaciente, 2, "Ana uno", "LUIS");
    version(kPaciente, 5, "Ana dos", "ANA");
    version(kPaciente, 9, "Ana tres", "LUIS");
    // The dump is taken after the last row is written and before the window opens, so a difference
    // at the end can only come from using the window.
    const auto antes = tablasCompartidas();
    TPacientesP& v = abrir();

    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: Ruiz Núñez, Ana"));
    EXPECT_EQ(v.Actual.Nombre->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(v.Actual.Nombre->isReadOnly());
    EXPECT_EQ(v.Version.Nombre->text(), QStringLiteral("Ana uno"));
    EXPECT_EQ(v.Label222->text(), QStringLiteral(" Modificación: 1/3 Realizada por: LUIS "));
    // The steps depend on each other. From 1/3, Ctrl+F7 goes to the next version (2/3), Ctrl+F8 to
    // the last (3/3), Ctrl+F6 back one (2/3) and Ctrl+F5 to the first (1/3).
    const struct
    {
        Qt::Key tecla;
        const char* nombre;
        const char* linea;
    } pasos[] = {
        {Qt::Key_F7, "Ana dos", " Modificación: 2/3 Realizada por: ANA "},
        {Qt::Key_F8, "Ana tres", " Modificación: 3/3 Realizada por: LUIS "},
        {Qt::Key_F6, "Ana dos", " Modificación: 2/3 Realizada por: ANA "},
        {Qt::Key_F5, "Ana uno", " Modificación: 1/3 Realizada por: LUIS "},
    };
    for (const auto& p : pasos) {
        QTest::keyClick(&v, p.tecla, Qt::ControlModifier);
        EXPECT_EQ(v.Version.Nombre->text(), QString::fromLatin1(p.nombre));
        EXPECT_EQ(v.Label222->text(), QString::fromUtf8(p.linea));
    }
    // Leaves Ana on 3/3, so that the line kept for Berta below cannot be mistaken for a fresh 1/3.
    QTest::keyClick(&v, Qt::Key_F8, Qt::ControlModifier);

    // Berta has no versions: their buttons go off and the line stays.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: Bueno, Berta"));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{v.BitBtn1, v.BitBtn2, v.BitBtn3,
                                                                      v.BitBtn4, v.BitBtn5, v.BitBtn6})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(v.Label222->text(), QStringLiteral(" Modificación: 3/3 Realizada por: LUIS "));
    // Carla was never modified: she is not among them.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: Bueno, Berta"));
    // With the version buttons off, Ctrl+F6 moves through the patients.
    QTest::keyClick(&v, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: Ruiz Núñez, Ana"));
    EXPECT_TRUE(v.BitBtn5->isEnabled());
    // Coming back to Ana starts again at her first version; the 3/3 she was left on is not
    // remembered.
    EXPECT_EQ(v.Label222->text(), QStringLiteral(" Modificación: 1/3 Realizada por: LUIS "));

    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    // No patient file was open behind this window, so closing it leaves Pacientes with no filter
    // and no index. The current patient stays the one last shown.
    EXPECT_FALSE(datos->Pacientes->Filtered());
    EXPECT_EQ(datos->Pacientes->Filter(), QString());
    EXPECT_EQ(datos->Pacientes->IndexName(), QString());
    EXPECT_EQ(PacienteActual(*datos), kPaciente);
    // The window is destroyed before the tables are compared, so anything its destructor wrote
    // would show up too.
    ventana.reset();
    EXPECT_EQ(tablasCompartidas(), antes);
}

// The patient file open behind the versions keeps showing only the doctor's own patients once the
// versions are closed.
TEST_P(PacientesPTest, ClosingGivesThePatientFileBehindItsOwnPatientsFilterBack)
{
    const QString propiosAntes = PacientesPropios;
    const quint8 supervisorAntes = UsuarioSupervisor;
    const quint8 usuarioPropiosAntes = UsuarioPacientesPropios;
    // The guard gives the three globals back even when one of the ASSERT lines below leaves the
    // test early.
    const auto devolver = qScopeGuard([&] {
        PacientesPropios = propiosAntes;
        UsuarioSupervisor = supervisorAntes;
        UsuarioPacientesPropios = usuarioPropiosAntes;
    });
    PacientesPropios = QStringLiteral("SI");
    UsuarioSupervisor = 0;
    UsuarioPacientesPropios = 1;
    // Ana is ANA's patient, Berta another doctor's; both were modified.
    datos->Database1
        ->execWrite(
            QStringLiteral("UPDATE Pacientes SET DOCTOR = ?, FILTRO_TODOS = 'NO' WHERE CODIGO_PACIENTE = ?"),
            {UsuarioActual, kPaciente}, QStringLiteral("Pacientes"))
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET DOCTOR = 'LUIS', FILTRO_TODOS = 'NO' WHERE "
                                   "CODIGO_PACIENTE = ?"),
                    {kPaciente2}, QStringLiteral("Pacientes"))
        .finish();
    // Both patients are marked, so the versions window can reach Berta even though the filter of
    // the patient file hides her.
    modificado(kPaciente);
    modificado(kPaciente2);
    version(kPaciente, 2, "Ana uno", "LUIS");
    version(kPaciente2, 3, "Berta uno", "LUIS");

    // Declared after the guard, so the patient file is destroyed first, while the settings it was
    // opened under still hold.
    TPaciente ficha;
    ASSERT_TRUE(showActive(ficha));
    // If the own-patients filter were not on at this point, finding it again after closing would
    // prove nothing, so the test stops here.
    ASSERT_TRUE(ficha.filtroPropio());
    const QString filtroPropio = datos->Pacientes->Filter();
    ASSERT_TRUE(datos->Pacientes->Filtered());

    TPacientesP& v = abrir();
    // F8 goes to the last patient. Reaching Berta shows that the versions window works with its
    // own filter and not with the one it found.
    QTest::keyClick(&v, Qt::Key_F8);
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: Bueno, Berta"));
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    ventana.reset();

    EXPECT_TRUE(datos->Pacientes->Filtered());
    EXPECT_EQ(datos->Pacientes->Filter(), filtroPropio);
    ASSERT_TRUE(showActive(ficha));
    // The code is noted after each of the four moves: first, next, last and previous. Berta would
    // turn up in at least one of them if the filter were lost, and asking for Ana as well rules
    // out a list of empty codes.
    QStringList vistos;
    for (const Qt::Key tecla : {Qt::Key_F5, Qt::Key_F7, Qt::Key_F8, Qt::Key_F6}) {
        QTest::keyClick(&ficha, tecla);
        vistos << datos->PacientesCODIGO_PACIENTE->AsString();
    }
    EXPECT_FALSE(vistos.contains(kPaciente2)) << vistos.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(vistos.contains(kPaciente));
    ficha.close();
}

TEST_P(PacientesPTest, TheVersionsAntecedentsAreItsOwn)
{
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", "00004"}, {"NOMBRE", "Dora"}, {"APELLIDOS", "Díaz"}});
    // The current texts differ from those of the version ("ahora" against "antes", "familia ahora"
    // against "familia 2"), so a dialog filled from the wrong table fails the comparison.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET ANTECEDENTES = ?, ANT_FAMILIARES = ? WHERE "
                                   "CODIGO_PACIENTE = ?"),
                    {QStringLiteral("ahora"), QStringLiteral("familia ahora"), kPaciente},
                    QStringLiteral("Pacientes"))
        .finish();
    modificado(kPaciente);
    version(kPaciente, 2, "Ana uno", "LUIS", "antes");
    const auto antes = tablasCompartidas();
    TPacientesP& v = abrir();

    ScriptedDialogs guion;
    // The reply is set before the click that opens the dialog. Rejected closes it without
    // accepting anything.
    guion.onDialog(QStringLiteral("TAntecedentesPaciente"), [](QDialog& d) {
        auto& a = static_cast<TAntecedentesPaciente&>(d);
        EXPECT_EQ(a.CampoAgenda->toPlainText(), QStringLiteral("antes"));
        EXPECT_EQ(a.CampoFamiliares->text(), QStringLiteral("familia 2"));
        EXPECT_TRUE(a.CampoFamiliares->isReadOnly());
        return int(QDialog::Rejected);
    });
    v.BitBtn1->click();
    guion.onDialog(QStringLiteral("TAntecedentesPaciente"), [](QDialog& d) {
        auto& a = static_cast<TAntecedentesPaciente&>(d);
        EXPECT_EQ(a.CampoAgenda->toPlainText(), QStringLiteral("ahora"));
        EXPECT_EQ(a.CampoFamiliares->text(), QStringLiteral("familia ahora"));
        EXPECT_TRUE(a.CampoFamiliares->isReadOnly());
        return int(QDialog::Rejected);
    });
    v.BotonAntecedentes->click();
    // The comparisons above run only if their dialog opens, so this check keeps the test from
    // passing when a button does nothing.
    EXPECT_TRUE(guion.allUsed());
    ventana.reset();
    EXPECT_EQ(tablasCompartidas(), antes);
}

TEST_P(PacientesPTest, TheSearchFindsOnlyModifiedPatientsElseMessage57)
{
    modificado(kPaciente);
    modificado(kPaciente2);
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", "00003"}, {"NOMBRE", "Carla"}, {"APELLIDOS", "Cano"}});
    version(kPaciente, 2, "Ana uno", "LUIS");
    TPacientesP& v = abrir();
    // The second case builds on the first: the search for Carla fails, and the panel must still
    // show Berta, whom the first search found.
    const struct
    {
        const char* codigo;
        bool encontrado;
        const char* panel;
    } casos[] = {
        {"00002", true, " Paciente: Bueno, Berta"},
        {"00003", false, " Paciente: Bueno, Berta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        ScriptedDialogs guion;
        // Plays the user's choice by making the patient current and accepting. The window then has
        // to decide whether that patient is among the modified ones.
        guion.onDialog(QStringLiteral("TBusquedaPacientes"), [&c](QDialog&) {
            ponerPacienteActual(*Datos, QString::fromLatin1(c.codigo));
            return int(QDialog::Accepted);
        });
        // The message is expected only for the patient nobody modified. It is announced before F2,
        // the key that sets it off.
        if (!c.encontrado)
            guion.onMessageNumber(57);
        fingirBusqueda();
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(v.Panel2->text(), QString::fromUtf8(c.panel));
    }
}

VELMORA_ENGINE_TESTS(PacientesPTest);

} // namespace
} // namespace velmora::test
