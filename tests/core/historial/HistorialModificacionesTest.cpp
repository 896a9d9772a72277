// The history of modifications: patient snapshots written only for stored edits, consultation
// snapshots with their lines and reports under one number, numbers never used twice for one
// patient or consultation, one transaction per snapshot, and two workstations numbering at once.
#include "HistorialFixture.h"

#include "core/AlmacenesPreparados.h"
#include "core/DataFolder.h"
#include "core/ModuloConsultas.h"
#include "patients_agenda/ConPacientesAbreviados.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <stdexcept>

namespace velmora::test {
namespace {

using HistorialModificacionesTest = HistorialTest;

// The switch is tried on every road to a copy used here: a patient post, the copy routines called
// directly, and a post on a diagnosis line of a consultation that has a report.
TEST_P(HistorialModificacionesTest, WithTheSwitchOffNothingIsCopiedAndTheCountersStay)
{
    // Turned off before the lines and the report are added, so the inserts of the test run under
    // the same condition as its edits.
    HistorialModificaciones = QStringLiteral("NO");
    anadirLineas(kGrupo, 1, 1);
    anadirInforme(kPaciente, kFecha, QStringLiteral("ALTA"));
    situarPaciente();
    datos->Pacientes->Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("PEDRO"));
    datos->Pacientes->Post();
    situarConsulta();
    // Called by hand because a routine that ignored the switch would write here even if the posts
    // respected it.
    CopiarConsultaP(*datos);
    CopiarTratamientosPacientesP(*datos);
    CopiarPacientesP(*datos);
    // With the switch on, this edit would copy the report ALTA and its consultation, as the line
    // change test further down shows, so the zero below is owed to the switch.
    datos->DiagnosticosPacientes->Open();
    datos->DiagnosticosPacientes->First();
    datos->DiagnosticosPacientes->Edit();
    datos->DiagnosticosPacientesDIAGNOSTICO->setAsString(QStringLiteral("OTRO"));
    datos->DiagnosticosPacientes->Post();

    EXPECT_EQ(filasHistorial(), 0);
    // NULL and not 0: a counter that has numbered nothing is not even initialised.
    EXPECT_TRUE(contador("PACIENTES_P").isNull());
    EXPECT_TRUE(contador("CONSULTAS_P").isNull());
    // The editor's name on the patient is part of the history too, so the post of PEDRO must leave
    // it empty.
    EXPECT_TRUE(valor(QStringLiteral("SELECT USUARIO FROM Pacientes")).isNull()) << "no editor recorded";
}

// A NULL counter counts as 0, so the first snapshot is number 1. Patients and consultations count
// apart: both get 1, where a shared counter would give the second one 2.
TEST_P(HistorialModificacionesTest, EmptyCountersGiveNumberOne)
{
    situarPaciente();
    // The copy takes the row the table stands on, whether or not it was edited, so the cursor has
    // to be placed before each call.
    CopiarPacientesP(*datos);
    situarConsulta();
    CopiarConsultaP(*datos);
    EXPECT_EQ(numeros(QStringLiteral("PacientesP")), QList<qint64>{1});
    EXPECT_EQ(numeros(QStringLiteral("ConsultaP")), QList<qint64>{1});
    // The counter keeps the last number given and not the next one: it reads 1 after snapshot 1.
    EXPECT_EQ(contador("PACIENTES_P").toLongLong(), 1);
    EXPECT_EQ(contador("CONSULTAS_P").toLongLong(), 1);
    // The consultation snapshot holds the consultation as it stands, stamped.
    EXPECT_EQ(valor(QStringLiteral("SELECT DIAGNOSTICO FROM ConsultaP")).toString(), QStringLiteral("DOLOR"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_TRATAMIENTO FROM ConsultaP")).toString(), kGrupo);
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_MOD FROM ConsultaP")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_MOD FROM ConsultaP")).toDate(), QDate::currentDate());
    EXPECT_FALSE(valor(QStringLiteral("SELECT HORA_MOD FROM ConsultaP")).isNull());
}

// One post writes a snapshot for each changed field, all inside that post and each building on the
// one before, so the last equals the stored record.
TEST_P(HistorialModificacionesTest, ThreeFieldsPostedGiveThreeConsecutiveSnapshotsTheLastWithAllChanges)
{
    // The last number used is 6, so the three copies must be 7, 8 and 9.
    ponerContador("PACIENTES_P", 6);
    situarPaciente();
    db::Table& p = *datos->Pacientes;
    p.Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("PEDRO"));
    datos->PacientesTELEFONO->setAsString(QStringLiteral("600112233"));
    datos->PacientesNIF->setAsString(QStringLiteral("12345678Z"));
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0) << "nothing is history before it is stored";
    p.Post();

    EXPECT_EQ(numeros(QStringLiteral("PacientesP")), (QList<qint64>{7, 8, 9}));
    // The changes pile up in the order they were typed: 7 has the name alone, 8 adds the
    // telephone, 9 adds the NIF. A field whose turn has not come shows its value from before the
    // edit, here empty because SetUp gives neither telephone nor NIF.
    const struct
    {
        qint64 numero;
        const char* nombre;
        const char* telefono;
        const char* nif;
    } casos[] = {{7, "PEDRO", "", ""}, {8, "PEDRO", "600112233", ""}, {9, "PEDRO", "600112233", "12345678Z"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        const QString donde = QStringLiteral(" FROM PacientesP WHERE AUTO = ?");
        EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE") + donde, {caso.numero}).toString(), caso.nombre);
        EXPECT_EQ(valor(QStringLiteral("SELECT TELEFONO") + donde, {caso.numero}).toString(), caso.telefono);
        EXPECT_EQ(valor(QStringLiteral("SELECT NIF") + donde, {caso.numero}).toString(), caso.nif);
        // Fields that were not edited go into every copy as well: a snapshot is the whole record
        // and not a list of differences.
        EXPECT_EQ(valor(QStringLiteral("SELECT APELLIDOS") + donde, {caso.numero}).toString(),
                  QStringLiteral("GARCÍA"));
        EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PACIENTE") + donde, {caso.numero}).toString(),
                  kPaciente);
        EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_MOD") + donde, {caso.numero}).toString(),
                  QStringLiteral("ANA"));
        EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_MOD") + donde, {caso.numero}).toDate(),
                  QDate::currentDate());
        // Never filled in on the patient, so it has to arrive as NULL and not as an empty text.
        EXPECT_TRUE(valor(QStringLiteral("SELECT ANT_FAMILIARES") + donde, {caso.numero}).isNull());
    }
    EXPECT_EQ(contador("PACIENTES_P").toLongLong(), 9);
    // The stored record names its last editor.
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO FROM Pacientes")).toString(), QStringLiteral("ANA"));
}

// Setting CC also turns FILTRO_CENTRO to SI. The two columns hold one change, so the post gives
// one copy and not two.
TEST_P(HistorialModificacionesTest, ChangingTheCentreFlagIsCopiedThroughItsFilter)
{
    situarPaciente();
    datos->Pacientes->Edit();
    datos->PacientesCC->setAsBoolean(true);
    datos->Pacientes->Post();
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT FILTRO_CENTRO FROM PacientesP")).toString(), QStringLiteral("SI"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT CC FROM PacientesP")).toBool());
}

// Edits that never reach the store leave no history; a post that fails and is tried again
// writes what was typed once it is stored.
TEST_P(HistorialModificacionesTest, OnlyStoredEditsLeaveSnapshots)
{
    // The blocks below run in order on the same table and build on each other: the first two must
    // use no number, the third takes 1 and stores LUIS, and the fourth takes 2 and expects LUIS
    // still there.
    db::Table& p = *datos->Pacientes;
    {
        SCOPED_TRACE("cancelled");
        situarPaciente();
        p.Edit();
        datos->PacientesNOMBRE->setAsString(QStringLiteral("PEDRO"));
        p.Cancel();
        EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
    }
    {
        SCOPED_TRACE("refused duplicate code");
        ScriptedDialogs guion;
        // The refusal shows message 1 before Post ends with EAbort. The script answers it, and
        // allUsed() below proves that it was really shown.
        guion.onMessageNumber(1);
        p.Append();
        datos->PacientesCODIGO_PACIENTE->setAsString(kPaciente);
        datos->PacientesNOMBRE->setAsString(QStringLiteral("OTRO"));
        EXPECT_THROW(p.Post(), db::EAbort);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
        EXPECT_EQ(filas(QStringLiteral("Pacientes")), 1);
    }
    // Neither the cancelled edit nor the refused row may advance the counter, or the numbers
    // expected below would start later.
    EXPECT_TRUE(contador("PACIENTES_P").isNull());
    {
        SCOPED_TRACE("failed, then posted");
        situarPaciente();
        p.Edit();
        datos->PacientesNOMBRE->setAsString(QStringLiteral("LUIS"));
        // Fails once: the first call finds 1 and throws, leaving 0; the second finds 0 and lets
        // the post through.
        int fallos = 1;
        p.BeforePost = [&fallos](db::Table&) {
            if (fallos-- > 0)
                throw db::EDatabaseError(QStringLiteral("Disco lleno"));
        };
        EXPECT_THROW(p.Post(), db::EDatabaseError);
        // The second Post repeats the same edit, so there is no point in going on if the failure
        // closed it.
        ASSERT_EQ(p.State(), db::DataSetState::Edit);
        EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
        p.Post();
        // The handler holds a reference to fallos, which ends with this block, so it must be
        // removed before then.
        p.BeforePost = nullptr;
        // One changed field gives one copy although Post was called twice: the failed try neither
        // lost the pending change nor counted it double.
        EXPECT_EQ(numeros(QStringLiteral("PacientesP")), QList<qint64>{1});
        EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM PacientesP")).toString(), QStringLiteral("LUIS"));
    }
    {
        // Cancel has to forget which fields were touched. If NOMBRE stayed marked, the next post
        // would write two copies and the numbers would be 1, 2 and 3.
        SCOPED_TRACE("a new edit after a cancelled one");
        p.Edit();
        datos->PacientesNOMBRE->setAsString(QStringLiteral("NO"));
        p.Cancel();
        p.Edit();
        datos->PacientesAPELLIDOS->setAsString(QStringLiteral("PÉREZ"));
        p.Post();
        EXPECT_EQ(numeros(QStringLiteral("PacientesP")), (QList<qint64>{1, 2}));
        EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM PacientesP WHERE AUTO = 2")).toString(),
                  QStringLiteral("LUIS"));
    }
}

// An absent date must stay absent in the copy and not turn into some default date. Both dates are
// set in every case, so nothing is left over from the case before on the same patient.
TEST_P(HistorialModificacionesTest, MissingPatientDatesAreCopiedEmpty)
{
    const struct
    {
        const char* nombre;
        QVariant nacimiento;
        QVariant alta;
    } casos[] = {{"sin fechas", QVariant(), QVariant()},
                 {"sin alta", QDate(1980, 1, 2), QVariant()},
                 {"sin nacimiento", QVariant(), QDate(2020, 6, 30)}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        situarPaciente();
        db::Table& p = *datos->Pacientes;
        p.Edit();
        datos->PacientesFECHA_NACIMIENTO->setValue(caso.nacimiento);
        datos->PacientesFECHA_ALTA->setValue(caso.alta);
        // A different name in each case makes sure that the post has at least one change to copy,
        // whatever the dates were before.
        datos->PacientesNOMBRE->setAsString(QString::fromLatin1(caso.nombre).toUpper());
        p.Post();
        // A post that changes several fields writes several copies. The counter gives the number
        // of the last, which is the one with all the changes in it.
        const qint64 ultimo = contador("PACIENTES_P").toLongLong();
        const QString donde = QStringLiteral(" FROM PacientesP WHERE AUTO = ?");
        EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_NACIMIENTO") + donde, {ultimo}).toDate(),
                  caso.nacimiento.toDate());
        // Checked apart from the value because toDate() gives an invalid date both for NULL and
        // for a text it cannot read; only isNull() tells that nothing was stored.
        EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_NACIMIENTO") + donde, {ultimo}).isNull(),
                  caso.nacimiento.isNull());
        EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_ALTA") + donde, {ultimo}).isNull(), caso.alta.isNull());
        EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_ALTA") + donde, {ultimo}).toDate(), caso.alta.toDate());
    }
}

// Creations make no history until the new row is stored with its code; the default company the
// patient file writes afterwards is the one change copied.
TEST_P(HistorialModificacionesTest, CreatingAPatientInThePatientFileCopiesOnlyTheDefaultCompany)
{
    // Company 3 is set before the creation starts, so that completarAltaPaciente finds a default
    // to write on the new patient.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Contadores SET COMPANIA_PREDETERMINADA = 3"), {},
                    QStringLiteral("Contadores"))
        .finish();
    datos->Database1->noteLocalChange();
    db::Table& p = *datos->Pacientes;
    SinCopiaPaciente = 1; // as "Nuevo" sets it
    p.Append();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("NUEVA"));
    datos->PacientesAPELLIDOS->setAsString(QStringLiteral("PACIENTE"));
    ASSERT_EQ(completarAltaPaciente(*datos), AltaPaciente::Completada);
    // Raised by the test and lowered by completarAltaPaciente. Left at 1 it would keep the company
    // change, and the edits that follow, out of the history.
    EXPECT_EQ(SinCopiaPaciente, 0);
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 1);
    // The test types no code: the one read here was given during the completion, and the copy must
    // carry it and not an empty one.
    const QString codigo = datos->PacientesCODIGO_PACIENTE->AsString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM PacientesP")).toString(), codigo);
    EXPECT_EQ(valor(QStringLiteral("SELECT COMPANIA FROM PacientesP")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM PacientesP")).toString(), QStringLiteral("NUEVA"));
}

// Adds to the patient and consultation of HistorialTest the open consultations module and the
// Pacientes table opened under the name CitasAgenda, the surroundings in which the quick creation
// dialog is tried.
class HistorialAbreviadoTest : public HistorialTest
{
protected:
    void SetUp() override
    {
        HistorialTest::SetUp();
        // The base SetUp can end without a program run, and then there is nothing to open the
        // module on.
        if (!datos)
            return;
        consultas.abrir(*datos);
        datos->AbrirTabla(datos->Pacientes, QStringLiteral("CitasAgenda"));
    }
    void TearDown() override
    {
        // Closed before the base takes down the run it was opened on, the reverse of the order in
        // SetUp. TearDown also runs when SetUp returned early, so this call is made even if
        // abrir() never was.
        consultas.cerrar();
        HistorialTest::TearDown();
    }
    ModuloConsultas consultas;
};

// The creation stores a row at once, before the user has typed anything, and copying is held off
// until the code field is left. Real focus and key events are used because leaving the field is
// what ends the hold.
TEST_P(HistorialAbreviadoTest, AQuickCreationIsCopiedOnlyOnceItsCodeFieldIsLeft)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(dialogo.alta().creado());
    ASSERT_TRUE(showActive(dialogo));
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0) << "the creation itself is no change";
    // The Tab only means leaving the field if the field has the focus first, and the focus may
    // arrive some time after the window is shown.
    ASSERT_TRUE(waitFor([&] { return dialogo.CampoCodigo->hasFocus(); }));
    QTest::keyClick(dialogo.CampoCodigo, Qt::Key_Tab);
    // Leaving the code field lets later changes be copied but is no change itself, so the count is
    // still zero.
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
    dialogo.CampoNombre->setFocus();
    QTest::keyClicks(dialogo.CampoNombre, QStringLiteral("EVA"));
    dialogo.CampoTelefono->setFocus();
    QTest::keyClicks(dialogo.CampoTelefono, QStringLiteral("600"));
    QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dialogo.isVisible(); }));
    const QString codigo = dialogo.alta().codigo();
    // Only that there are copies is checked: how many there are depends on the fields the dialog
    // changes. The newest copy is then read for its contents.
    EXPECT_GT(filas(QStringLiteral("PacientesP"), QStringLiteral("CODIGO_PACIENTE = ?"), {codigo}), 0);
    // The descending order puts the newest copy first, and the first row is the one scalar value
    // that is read.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT NOMBRE FROM PacientesP WHERE CODIGO_PACIENTE = ? ORDER BY AUTO DESC"),
              {codigo})
            .toString(),
        QStringLiteral("EVA"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT TELEFONO FROM PacientesP WHERE CODIGO_PACIENTE = ? ORDER BY AUTO DESC"),
              {codigo})
            .toString(),
        QStringLiteral("600"));
}

// The shared number is what ties the rows of a snapshot together: the consultation takes the next
// one, and its diagnosis and treatment rows repeat it in AUTO instead of counting on their own.
TEST_P(HistorialModificacionesTest, ATreatmentChangeCopiesTheConsultationWithAllItsLinesUnderOneNumber)
{
    anadirLineas(kGrupo, 2, 2);
    anadirLineas(QStringLiteral("T0002"), 1, 1); // another consultation's lines
    ponerContador("CONSULTAS_P", 41);
    situarConsulta();
    CopiarTratamientosPacientesP(*datos);

    EXPECT_EQ(numeros(QStringLiteral("ConsultaP")), QList<qint64>{42});
    EXPECT_EQ(numeros(QStringLiteral("DiagnosticosPacientesP")), (QList<qint64>{42, 42}));
    // Two diagnoses with two treatments each make four rows, all numbered 42. A fifth would be the
    // line of T0002, which belongs to another consultation.
    EXPECT_EQ(numeros(QStringLiteral("TratamientosPacientesP")), (QList<qint64>{42, 42, 42, 42}));
    EXPECT_EQ(
        filas(QStringLiteral("DiagnosticosPacientesP"), QStringLiteral("NUMERO_TRATAMIENTO = ?"), {kGrupo}),
        2);
    // The lines are looked up by diagnosis and treatment together, since T1 exists under D1 and
    // under D2: the copy of D2 with T1 must say 2.1 and not 1.1.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE_TRATAMIENTO FROM TratamientosPacientesP WHERE "
                                   "NUMERO_DIAGNOSTICO = 'D2' AND TRATAMIENTO = 'T1'"))
                  .toString(),
              QStringLiteral("TRATAMIENTO 2.1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MEMO_TRATAMIENTO FROM TratamientosPacientesP WHERE "
                                   "NUMERO_DIAGNOSTICO = 'D2' AND TRATAMIENTO = 'T2'"))
                  .toString(),
              QStringLiteral("Tomar 2 veces"));
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT DIAGNOSTICO FROM DiagnosticosPacientesP WHERE NUMERO_DIAGNOSTICO = 'D1'"))
                  .toString(),
              QStringLiteral("DIAGNÓSTICO 1"));
    EXPECT_EQ(filas(QStringLiteral("TratamientosPacientesP"), QStringLiteral("USUARIO_MOD = 'ANA'")), 4);
    EXPECT_EQ(contador("CONSULTAS_P").toLongLong(), 42);
    // The lines of one group are read from the shared tables, so a range left on them would hide
    // the other consultations' lines from whoever uses them next.
    for (db::Table* t : {datos->DiagnosticosPacientes, datos->TratamientosPacientes})
        EXPECT_FALSE(t->rangeActive()) << t->TableName().toStdString();

    // Diagnoses alone leave the treatments out.
    CopiarDiagnosticosPacientesP(*datos);
    // The second copy is a snapshot of its own: number 43 for the consultation and its two
    // diagnoses, while the four treatments stay those of 42.
    EXPECT_EQ(numeros(QStringLiteral("DiagnosticosPacientesP")), (QList<qint64>{42, 42, 43, 43}));
    EXPECT_EQ(filas(QStringLiteral("TratamientosPacientesP")), 4);
    EXPECT_EQ(numeros(QStringLiteral("ConsultaP")), (QList<qint64>{42, 43}));
}

// A line table a window keeps ranged and filtered is given back as it was.
TEST_P(HistorialModificacionesTest, TheLineTablesKeepTheConditionsTheCallerLeft)
{
    anadirLineas(kGrupo, 2, 1);
    db::Table& lineas = *datos->DiagnosticosPacientes;
    datos->AbrirTabla(&lineas, QStringLiteral("TratamientoConsulta"));
    // Narrowed to D2, one of the two lines of the group. A copy that read through this range would
    // miss D1, and one that dropped it would leave the caller showing both.
    lineas.SetRange({kGrupo, QStringLiteral("D2")}, {kGrupo, QStringLiteral("D2")});
    situarConsulta();
    CopiarDiagnosticosPacientesP(*datos);
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientesP")), 2) << "every line, whatever the caller showed";
    EXPECT_TRUE(lineas.rangeActive());
    // Back to the single line D2, so the range has its old limits and is not merely switched on.
    EXPECT_EQ(lineas.RecordCount(), 1);
    lineas.CancelRange();
    datos->CerrarTabla(&lineas, QStringLiteral("TratamientoConsulta"));
}

// A counter set back gives numbers the history already holds: they are passed over for that
// patient or consultation, and the rows holding them stay as they were.
TEST_P(HistorialModificacionesTest, ACounterSetBackNeverOverwritesASnapshot)
{
    // Creating 00002 must take no number, or the copies made below would not start at 1.
    SinCopiaPaciente = 1;
    addRow(*datos->Pacientes,
           {{"CODIGO_PACIENTE", QStringLiteral("00002")}, {"NOMBRE", QStringLiteral("EVA")}});
    SinCopiaPaciente = 0;
    // The date is enough to pick out a consultation here because both belong to the same patient.
    const QString delDia = QStringLiteral("FECHA = ?");
    addRow(*datos->Consulta, {{"CODIGO_PACIENTE", kPaciente},
                              {"FECHA", kFecha.addDays(1)},
                              {"DIAGNOSTICO", QStringLiteral("OTRA")}});
    // Patient kPaciente holds 1 and 2, patient 00002 holds 3; consultation of kFecha holds 1 and 2,
    // the next day's 3.
    situarPaciente();
    CopiarPacientesP(*datos);
    CopiarPacientesP(*datos);
    situarPaciente(QStringLiteral("00002"));
    CopiarPacientesP(*datos);
    situarConsulta();
    CopiarConsultaP(*datos);
    CopiarConsultaP(*datos);
    situarConsulta(kPaciente, kFecha.addDays(1));
    CopiarConsultaP(*datos);
    const QString horaAntes =
        valor(QStringLiteral("SELECT HORA_MOD FROM PacientesP WHERE AUTO = 1")).toString();
    // Marks the old copies so that they can be told from the new ones, which are stamped ANA. A
    // copy written over an old row would put ANA back and bring the count of OTRO below three.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE PacientesP SET USUARIO_MOD = 'OTRO'"), {},
                    QStringLiteral("PacientesP"))
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE ConsultaP SET USUARIO_MOD = 'OTRO'"), {},
                    QStringLiteral("ConsultaP"))
        .finish();
    // From 0 the next numbers would be 1 and 2 again, which this patient and this consultation
    // already hold.
    ponerContador("PACIENTES_P", 0);
    ponerContador("CONSULTAS_P", 0);

    situarPaciente();
    datos->Pacientes->Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("CAMBIADO"));
    datos->Pacientes->Post();
    // Numbers 1 and 2 are passed over and 3 is taken, although patient 00002 holds a 3 as well: a
    // number has to be unique for one patient, not in the whole table. The counter ends on the
    // number really used and not on the first one tried.
    EXPECT_EQ(numeros(QStringLiteral("PacientesP"), QStringLiteral("CODIGO_PACIENTE = ?"), {kPaciente}),
              (QList<qint64>{1, 2, 3}))
        << "3 is another patient's only";
    EXPECT_EQ(contador("PACIENTES_P").toLongLong(), 3);

    situarConsulta();
    datos->Consulta->Edit();
    datos->ConsultaDIAGNOSTICO->setAsString(QStringLiteral("CAMBIADA"));
    datos->Consulta->Post();
    // Posting the consultation writes no snapshot, unlike posting a patient, so the copy is asked
    // for. If the post made one too, the list below would reach 4.
    CopiarConsultaP(*datos);
    EXPECT_EQ(numeros(QStringLiteral("ConsultaP"), delDia, {fechaGuardada(kFecha)}),
              (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(contador("CONSULTAS_P").toLongLong(), 3);

    // The old rows keep their data and stamps.
    EXPECT_EQ(filas(QStringLiteral("PacientesP"), QStringLiteral("USUARIO_MOD = 'OTRO'")), 3);
    // The two copies of JUAN are untouched; the third old row is EVA's and the new one says
    // CAMBIADO.
    EXPECT_EQ(filas(QStringLiteral("PacientesP"), QStringLiteral("NOMBRE = 'JUAN'")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT HORA_MOD FROM PacientesP WHERE AUTO = 1")).toString(), horaAntes);
    EXPECT_EQ(filas(QStringLiteral("ConsultaP"), QStringLiteral("USUARIO_MOD = 'OTRO'")), 3);
    EXPECT_EQ(filas(QStringLiteral("ConsultaP"), QStringLiteral("DIAGNOSTICO = 'DOLOR'")), 2);
    // The new row is the only one stamped ANA after the marking above, so the query can return no
    // other.
    EXPECT_EQ(valor(QStringLiteral("SELECT DIAGNOSTICO FROM ConsultaP WHERE USUARIO_MOD = 'ANA'")).toString(),
              QStringLiteral("CAMBIADA"));
}

// An engine error half way through a snapshot leaves nothing of it: no consultation row without
// its lines, and the number goes back.
TEST_P(HistorialModificacionesTest, AFailureAfterTheConsultationRowLeavesNothingOfThatSnapshot)
{
    anadirLineas(kGrupo, 2, 1);
    ponerContador("CONSULTAS_P", 7);
    situarConsulta();
    int escritas = 0;
    // Throws at the second diagnosis, when the consultation row and the first diagnosis have
    // already been written. Those rows and the advance of the counter from 7 must all be undone
    // together.
    datos->DiagnosticosPacientesP->BeforePost = [&escritas](db::Table&) {
        if (++escritas == 2)
            throw db::EDatabaseError(QStringLiteral("Tabla dañada"),
                                     QStringLiteral("DiagnosticosPacientesP"));
    };
    EXPECT_THROW(CopiarTratamientosPacientesP(*datos), db::EDatabaseError);
    datos->DiagnosticosPacientesP->BeforePost = nullptr;
    EXPECT_EQ(filasHistorial(), 0);
    EXPECT_EQ(contador("CONSULTAS_P").toLongLong(), 7);
    EXPECT_FALSE(datos->Database1->InTransaction());
    // The range set to read the lines has to be removed on the way out of an error too, not just
    // at the normal end.
    EXPECT_FALSE(datos->DiagnosticosPacientes->rangeActive());

    CopiarTratamientosPacientesP(*datos);
    // The number 8 taken by the failed snapshot is used again, so the failure leaves no gap.
    EXPECT_EQ(numeros(QStringLiteral("ConsultaP")), QList<qint64>{8});
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientesP")), 2);
}

// A patient's change and its snapshots are one write: when a snapshot cannot be written, the
// change is not stored either and the edit stays in hand as typed, to be posted again.
TEST_P(HistorialModificacionesTest, AChangeWhoseSnapshotFailsIsNotStoredAndStaysInHand)
{
    ponerContador("PACIENTES_P", 4);
    situarPaciente();
    db::Table& p = *datos->Pacientes;
    p.Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("UNO"));
    datos->PacientesAPELLIDOS->setAsString(QStringLiteral("DOS"));
    int escritas = 0;
    // Two changed fields ask for copies 5 and 6. The first is written and the second throws, so
    // the undoing has to reach the copy that went well and the patient row.
    datos->PacientesP->BeforePost = [&escritas](db::Table&) {
        if (++escritas == 2)
            throw db::EDatabaseError(QStringLiteral("Tabla dañada"), QStringLiteral("PacientesP"));
    };
    EXPECT_THROW(p.Post(), db::EDatabaseError) << "the error reaches the window";
    datos->PacientesP->BeforePost = nullptr;
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
    EXPECT_EQ(contador("PACIENTES_P").toLongLong(), 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Pacientes")).toString(), QStringLiteral("JUAN"))
        << "the change is not stored without its snapshots";
    EXPECT_EQ(p.State(), db::DataSetState::Edit);
    // The typed values must survive the undoing in the store: read again from there, the name
    // would be JUAN and the user's work would be lost.
    EXPECT_EQ(datos->PacientesNOMBRE->AsString(), QStringLiteral("UNO"));
    EXPECT_EQ(datos->PacientesAPELLIDOS->AsString(), QStringLiteral("DOS"));
    EXPECT_FALSE(datos->Database1->InTransaction());

    // Posted again: the change with both snapshots, numbered from where the counter was.
    p.Post();
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Pacientes")).toString(), QStringLiteral("UNO"));
    // Two copies again, so the failed post also kept the list of changed fields. They are 5 and 6
    // because the counter went back to 4.
    EXPECT_EQ(numeros(QStringLiteral("PacientesP")), (QList<qint64>{5, 6}));
    EXPECT_EQ(valor(QStringLiteral("SELECT APELLIDOS FROM PacientesP WHERE AUTO = 6")).toString(),
              QStringLiteral("DOS"));
}

// Another workstation holding the snapshot counter past the wait: the change is refused with the
// lock error (message 53 in the windows), nothing is stored, and it goes through once released.
TEST_P(HistorialModificacionesTest, AChangeWaitsForTheCounterAndIsRefusedWholeWhenItStaysHeld)
{
    situarPaciente();
    // A second connection to the same store, as another workstation would have: a lock taken
    // through the test's own connection would not stand for somebody else's.
    auto otroPuesto = openStore(QStringLiteral("OtroPuesto"));
    db::Table contadoresAjenos(*otroPuesto, datos->ContadoresP->definition());
    contadoresAjenos.Open();
    // Edit holds the lock on the counter record until Cancel or Post, so the table is left in edit
    // while the patient is posted.
    contadoresAjenos.Edit();

    db::Table& p = *datos->Pacientes;
    p.Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("NUEVO"));
    // Caught by hand and not with EXPECT_THROW because the code of the error matters: the windows
    // need to know that it was a lock and not some other engine failure.
    try {
        p.Post();
        ADD_FAILURE() << "the post went through with the counter held";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Pacientes")).toString(), QStringLiteral("JUAN"));
    EXPECT_EQ(filas(QStringLiteral("PacientesP")), 0);
    EXPECT_EQ(p.State(), db::DataSetState::Edit);

    // Gives up the lock without changing the counter. The same edit is then posted again without
    // typing anything.
    contadoresAjenos.Cancel();
    p.Post();
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Pacientes")).toString(), QStringLiteral("NUEVO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM PacientesP")).toString(), QStringLiteral("NUEVO"));
}

// A change to a line of a consultation snapshots its reports, whether or not it is closed; a
// consultation without reports leaves none.
TEST_P(HistorialModificacionesTest, ALineChangeSnapshotsTheReportsOfItsConsultation)
{
    const QDate otraFecha = kFecha.addDays(7);
    addRow(*datos->Consulta, {{"CODIGO_PACIENTE", kPaciente},
                              {"FECHA", otraFecha},
                              {"NUMERO_TRATAMIENTO", QStringLiteral("T0002")}});
    anadirLineas(kGrupo, 1, 1);
    anadirLineas(QStringLiteral("T0002"), 1, 1);
    anadirInforme(kPaciente, kFecha, QStringLiteral("ALTA MÉDICA"));
    anadirInforme(kPaciente, kFecha, QStringLiteral("BAJA"));
    // The same day and month one year earlier: its key is 100325 against 100326, so only the last
    // digits keep it out.
    anadirInforme(kPaciente, kFecha.addYears(-1), QStringLiteral("OTRO AÑO"));
    // Adding lines and reports has written no history so far, so what is counted below comes from
    // the edits.
    ASSERT_EQ(filasHistorial(), 0);

    // Each case edits a line that no other case touches, so CAMBIO is a real change every time.
    // Those without reports go first, to show later that they use up no number.
    const struct
    {
        const char* nombre;
        QDate fecha;
        bool tratamiento;
        qint64 informes;
    } casos[] = {{"without reports, diagnosis", otraFecha, false, 0},
                 {"without reports, treatment", otraFecha, true, 0},
                 {"with reports, diagnosis", kFecha, false, 2},
                 {"with reports, treatment", kFecha, true, 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The reports to copy are those of the consultation on which Consulta stands, so it is
        // placed before the line is edited.
        situarConsulta(kPaciente, caso.fecha);
        const qint64 antes = filas(QStringLiteral("InformesPacientesP"));
        const qint64 consultasAntes = filas(QStringLiteral("ConsultaP"));
        db::Table& lineas = caso.tratamiento ? *datos->TratamientosPacientes : *datos->DiagnosticosPacientes;
        lineas.Open();
        // Limits the table to this consultation's group, so that First() cannot land on a line of
        // the other one.
        lineas.SetRange({datos->ConsultaNUMERO_TRATAMIENTO->Value()},
                        {datos->ConsultaNUMERO_TRATAMIENTO->Value()});
        lineas.First();
        lineas.Edit();
        lineas
            .FieldByName(caso.tratamiento ? QStringLiteral("NOMBRE_TRATAMIENTO")
                                          : QStringLiteral("DIAGNOSTICO"))
            ->setAsString(QStringLiteral("CAMBIO"));
        lineas.Post();
        lineas.CancelRange();
        EXPECT_EQ(filas(QStringLiteral("InformesPacientesP")) - antes, caso.informes);
        // The consultation row is written only to go with copied reports: without any there is
        // neither a row nor a number.
        EXPECT_EQ(filas(QStringLiteral("ConsultaP")) - consultasAntes, caso.informes ? 1 : 0);
        EXPECT_FALSE(datos->InformesPacientes->rangeActive());
    }
    // Editing a line copies the reports and the consultation but not the lines, which
    // CopiarDiagnosticosPacientesP and CopiarTratamientosPacientesP write when they are called.
    EXPECT_EQ(
        filas(QStringLiteral("DiagnosticosPacientesP")) + filas(QStringLiteral("TratamientosPacientesP")), 0);
    // Two edits with two reports each: number 1 twice and number 2 twice. Had the cases without
    // reports taken numbers, these would be 3 and 4.
    EXPECT_EQ(numeros(QStringLiteral("InformesPacientesP")), (QList<qint64>{1, 1, 2, 2}));
    EXPECT_EQ(
        filas(QStringLiteral("InformesPacientesP"), QStringLiteral("CONSULTA = ?"), {claveInforme(kFecha)}),
        4);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT MEMO_INFORME FROM InformesPacientesP WHERE NOMBRE_INFORME = 'BAJA' "
                             "AND AUTO = 1"))
            .toString(),
        QStringLiteral("<p>BAJA</p>"));
}

// The report copy takes the reports of the consultation, as stored, and leaves the cursor of
// the reports where the window has it.
TEST_P(HistorialModificacionesTest, TheReportCopyTakesTheConsultationsReportsAndLeavesTheCursor)
{
    anadirInforme(kPaciente, kFecha, QStringLiteral("ALTA"));
    anadirInforme(kPaciente, kFecha, QStringLiteral("RECETA"));
    // Two reports that must stay out, each matching in one half of the key: the same patient on
    // the next day, and another patient on the same day.
    anadirInforme(kPaciente, kFecha.addDays(1), QStringLiteral("OTRO DÍA"));
    anadirInforme(QStringLiteral("00002"), kFecha, QStringLiteral("AJENO"));
    db::Table& informes = *datos->InformesPacientes;
    informes.Open();
    informes.SetRange({kPaciente, claveInforme(kFecha)}, {kPaciente, claveInforme(kFecha)});
    // The cursor stands on RECETA, the last of the two, so a copy that walked this table and went
    // back to the first would be noticed below.
    informes.Last();
    situarConsulta();
    CopiarInformesPacientesP(*datos);
    EXPECT_EQ(filas(QStringLiteral("InformesPacientesP")), 2);
    // The engines may keep a boolean in different forms, so the value is converted for the store
    // before it is compared.
    EXPECT_EQ(filas(QStringLiteral("InformesPacientesP"), QStringLiteral("CARGADO = ?"),
                    {datos->Database1->toSql(db::FieldType::Boolean, true)}),
              2);
    // Copying the reports brings the consultation row along, so that the reports have one under
    // their number.
    EXPECT_EQ(numeros(QStringLiteral("ConsultaP")), QList<qint64>{1});
    EXPECT_EQ(datos->InformesPacientesNOMBRE_INFORME->AsString(), QStringLiteral("RECETA"));
    EXPECT_TRUE(informes.rangeActive());
}

// The key is two digits each for day, month and year, with the zeros kept: 5 March 2026 is 050326
// and 1 January 2000 is 010100. The century is lost, so dates a hundred years apart share a key.
TEST(ClaveInformeTest, DayMonthAndTwoDigitYear)
{
    const struct
    {
        QDate fecha;
        const char* clave;
    } casos[] = {
        {QDate(2026, 3, 5), "050326"}, {QDate(1999, 12, 31), "311299"}, {QDate(2000, 1, 1), "010100"}};
    for (const auto& caso : casos)
        EXPECT_EQ(claveInforme(caso.fecha), QLatin1String(caso.clave));
}

// Two workstations, each a process of its own, taking snapshots of one consultation at once:
// every snapshot gets a number of its own and the counter ends at their sum.
TEST_P(HistorialModificacionesTest, TwoWorkstationsTakingSnapshotsAtOnceNeverShareANumber)
{
    constexpr int kPorPuesto = 200;
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (const char* nombre : {"PuestoA", "PuestoB"}) {
        // Each process gets a local folder of its own, so that the two share nothing but the
        // store.
        const QString carpeta = folder.path(QString::fromLatin1(nombre));
        copiarCarpetaLocalNueva(carpeta);
        auto puesto = std::make_unique<QProcess>();
        puesto->start(
            QStringLiteral(VELMORA_HISTORIAL_PUESTO),
            {storeAddress(), carpeta, kPaciente, kFecha.toString(Qt::ISODate), QString::number(kPorPuesto)});
        ASSERT_TRUE(puesto->waitForStarted());
        puestos.push_back(std::move(puesto));
    }
    for (auto& puesto : puestos) {
        // A process writes the line listo when it is ready. Output may arrive in pieces, so the
        // wait goes on until a whole line is there; after 60 seconds of silence it ends and the
        // check below fails with the process's error output.
        while (!puesto->canReadLine() && puesto->waitForReadyRead(60000)) {
        }
        ASSERT_EQ(puesto->readLine().trimmed(), QByteArray("listo"))
            << puesto->readAllStandardError().toStdString();
    }
    // Closing the input is the starting signal. It is given only when both are ready, or the first
    // could finish its 200 snapshots before the second began.
    for (auto& puesto : puestos) // both go at once
        puesto->closeWriteChannel();
    for (auto& puesto : puestos) {
        ASSERT_TRUE(puesto->waitForFinished(120000));
        EXPECT_EQ(puesto->exitCode(), 0) << puesto->readAllStandardError().toStdString();
    }
    // Read in order, so the first and last are the smallest and largest. With 400 rows, 400
    // different values, 1 at the front and 400 at the back, no number is repeated and none is
    // missing.
    const QList<qint64> usados = numeros(QStringLiteral("ConsultaP"));
    EXPECT_EQ(usados.size(), 2 * kPorPuesto);
    EXPECT_EQ(QSet<qint64>(usados.begin(), usados.end()).size(), 2 * kPorPuesto);
    EXPECT_EQ(usados.front(), 1);
    EXPECT_EQ(usados.back(), 2 * kPorPuesto);
    EXPECT_EQ(contador("CONSULTAS_P").toLongLong(), 2 * kPorPuesto);
}

// A workstation for the tests below: a child process running historial_puesto in patient mode,
// started and ready; it begins once its standard input is closed.
std::unique_ptr<QProcess> puestoEditandoPaciente(const QString& direccion, const QString& carpeta,
                                                 const QString& paciente, int ediciones)
{
    // The caller owns the process and must check for nullptr, which means that it did not start or
    // did not report ready. The date is written out because kFecha is a protected member of the
    // fixture, out of reach of a free function.
    auto puesto = std::make_unique<QProcess>();
    puesto->start(QStringLiteral(VELMORA_HISTORIAL_PUESTO),
                  {direccion, carpeta, paciente, QDate(2026, 3, 10).toString(Qt::ISODate),
                   QString::number(ediciones), QStringLiteral("paciente")});
    if (!puesto->waitForStarted())
        return nullptr;
    while (!puesto->canReadLine() && puesto->waitForReadyRead(60000)) {
    }
    if (puesto->readLine().trimmed() != "listo") {
        // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        ADD_FAILURE() << puesto->readAllStandardError().toStdString();
        // Ended and waited for here, so that the QProcess is not destroyed while its program is
        // still running.
        puesto->kill();
        puesto->waitForFinished();
        return nullptr;
    }
    return puesto;
}

// A workstation killed at any moment of its patient edits leaves the stored patient equal to his
// last snapshot, and the counter at that snapshot's number: never a change without its copy.
TEST_P(HistorialModificacionesTest, AWorkstationKilledDuringPatientEditsNeverLeavesAChangeWithoutItsCopy)
{
    const QString carpeta = folder.path(QStringLiteral("Puesto"));
    copiarCarpetaLocalNueva(carpeta);
    // Different amounts of work before each kill, so that the process is stopped at different
    // points of its edits.
    for (const int copias : {1, 7, 30, 61, 120}) {
        SCOPED_TRACE(copias);
        // The copies of earlier rounds stay in the table, so each round waits for its amount on
        // top of what was there.
        const qint64 antes = filas(QStringLiteral("PacientesP"));
        // With 0 as the number of edits the process goes on until it is killed; otherwise the wait
        // for 120 copies could not be met.
        std::unique_ptr<QProcess> puesto = puestoEditandoPaciente(storeAddress(), carpeta, kPaciente, 0);
        ASSERT_TRUE(puesto);
        puesto->closeWriteChannel();
        // Killed once it has stored some of its edits, wherever it stands in the next one.
        ASSERT_TRUE(waitFor([&] { return filas(QStringLiteral("PacientesP")) >= antes + copias; }, 60000))
            << puesto->readAllStandardError().toStdString();
        // The process gets no chance to tidy up, so a transaction left half way has to be undone
        // by the engine and not by the program.
        puesto->kill();
        ASSERT_TRUE(puesto->waitForFinished(30000));

        const qint64 ultima =
            valor(QStringLiteral("SELECT MAX(AUTO) FROM PacientesP WHERE CODIGO_PACIENTE = ?"), {kPaciente})
                .toLongLong();
        // Only one patient is edited in this test, so his highest number must be the counter's. A
        // counter advanced without its copy, or a copy without its advance, would show here.
        EXPECT_EQ(contador("PACIENTES_P").toLongLong(), ultima);
        // An edit changes both fields and writes two copies. Had it been cut between them and
        // kept, the last copy would lack the second change and differ from the stored patient.
        for (const char* campo : {"NOMBRE", "APELLIDOS"}) {
            const QString columna = QString::fromLatin1(campo);
            EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = ?").arg(columna),
                            {kPaciente}),
                      valor(QStringLiteral("SELECT %1 FROM PacientesP WHERE CODIGO_PACIENTE = ? AND AUTO = ?")
                                .arg(columna),
                            {kPaciente, ultima}))
                << campo;
        }
    }
}

// Two workstations editing patients at once: every snapshot has a number of its own.
TEST_P(HistorialModificacionesTest, TwoWorkstationsEditingPatientsAtOnceNeverShareANumber)
{
    constexpr int kEdiciones = 60;
    // The new patient must be created without a copy, because the totals below count only what the
    // two processes write.
    SinCopiaPaciente = 1;
    addRow(*datos->Pacientes,
           {{"CODIGO_PACIENTE", QStringLiteral("00501")}, {"NOMBRE", QStringLiteral("EVA")}});
    SinCopiaPaciente = 0;
    std::vector<std::unique_ptr<QProcess>> puestos;
    // A different patient for each process: they do not compete for one record, only for the
    // counter. As the history allows two patients the same number, repeats are kept out here by
    // the counter alone.
    for (const char* paciente : {"00500", "00501"}) {
        const QString carpeta = folder.path(QStringLiteral("Puesto") + QString::fromLatin1(paciente));
        copiarCarpetaLocalNueva(carpeta);
        puestos.push_back(
            puestoEditandoPaciente(storeAddress(), carpeta, QString::fromLatin1(paciente), kEdiciones));
        ASSERT_TRUE(puestos.back());
    }
    for (auto& puesto : puestos) // both go at once
        puesto->closeWriteChannel();
    for (auto& puesto : puestos) {
        ASSERT_TRUE(puesto->waitForFinished(120000));
        EXPECT_EQ(puesto->exitCode(), 0) << puesto->readAllStandardError().toStdString();
    }
    const QList<qint64> usados = numeros(QStringLiteral("PacientesP"));
    // Two processes, 60 edits each and two fields an edit: 240 copies.
    EXPECT_EQ(usados.size(), 2 * 2 * kEdiciones); // two fields an edit
    EXPECT_EQ(QSet<qint64>(usados.begin(), usados.end()).size(), usados.size());
    // The counter started empty, so ending at 240 with 240 different numbers means that none was
    // skipped.
    EXPECT_EQ(contador("PACIENTES_P").toLongLong(), usados.size());
}

// Each TEST_P suite needs its own line to be run on the engines, the derived fixture included.
// ClaveInformeTest touches no store and is a plain TEST, so it has none.
VELMORA_ENGINE_TESTS(HistorialModificacionesTest);
VELMORA_ENGINE_TESTS(HistorialAbreviadoTest);

} // namespace
} // namespace velmora::test
