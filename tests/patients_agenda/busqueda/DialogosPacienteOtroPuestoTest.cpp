// The patient dialogs while another workstation deletes the patient they were opened on: each
// says so once, closes, and writes nothing anywhere, also not to the patient the shared cursor
// moved on to. The patient counter of the patient file opens once and writes only a changed
// value.
#include "BusquedaFixture.h"
#include "core/EdicionCatalogo.h"
#include "patients_agenda/ConAgendaPaciente.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/ConContadores.h"
#include "patients_agenda/ConDoctorAsignado.h"
#include "patients_agenda/ConPaciente.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace velmora;
using velmora::test::BusquedaTest;
using velmora::test::ScriptedDialogs;

namespace {

const QString kBorrado = QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave.");

class DialogosOtroPuestoTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        abrirPacientesComo(QStringLiteral("Paciente"));
    }

    // ANA (00001, assigned to ANA) and, after her in code order, LUIS (00002, every doctor's),
    // with the patient file on ANA.
    void dosPacientes()
    {
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Pacientes"), {}, QStringLiteral("Pacientes"))
            .finish();
        datos->Database1->noteLocalChange();
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("GARCÍA"),
                       {{QStringLiteral("ALERGIAS"), QStringLiteral("Penicilina")},
                        {QStringLiteral("AGENDA"), QStringLiteral("Llamar por la tarde")},
                        {QStringLiteral("DOCTOR"), QStringLiteral("ANA")},
                        {QStringLiteral("TODOS"), false},
                        {QStringLiteral("FILTRO_TODOS"), QStringLiteral("NO")}});
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("LUIS"), QStringLiteral("PÉREZ"),
                       {{QStringLiteral("ALERGIAS"), QStringLiteral("Polen")},
                        {QStringLiteral("AGENDA"), QStringLiteral("Prefiere mañanas")},
                        {QStringLiteral("TODOS"), true},
                        {QStringLiteral("FILTRO_TODOS"), QStringLiteral("SI")}});
        datos->Pacientes->setIndexName(QString());
        ASSERT_TRUE(datos->Pacientes->FindKey({QStringLiteral("00001")}));
    }

    // Every field the dialogs edit, as stored.
    QVariantList fichaGuardada(const QString& codigo)
    {
        QVariantList valores;
        for (const char* campo : {"NOMBRE", "ANTECEDENTES", "ANT_FAMILIARES", "ANT_QUIRURGICOS", "ALERGIAS",
                                  "GRUPO", "HABITOS", "AGENDA", "DOCTOR", "TODOS", "FILTRO_TODOS"})
            valores << campoPaciente(codigo, QString::fromLatin1(campo)).toString();
        return valores;
    }

    // Another workstation deletes the patient.
    void borrarEnOtroPuesto(const QString& codigo)
    {
        if (!otro)
            otro = segundoPuesto();
        db::Table& pacientes = *otro->Pacientes;
        pacientes.Open();
        ASSERT_TRUE(pacientes.FindKey({codigo}));
        pacientes.Delete();
        pacientes.Close();
    }

    void TearDown() override
    {
        otro.reset();
        BusquedaTest::TearDown();
    }

    std::unique_ptr<TDatos> otro;

    static void teclear(QWidget* control, const QString& texto)
    {
        control->setFocus();
        test::typeText(control, texto);
    }

    static void elegirDoctor(TDoctorAsignado& dialogo, const QString& doctor)
    {
        // The list is filled when it first drops down.
        dialogo.ComboDoctores->showPopup();
        dialogo.ComboDoctores->hidePopup();
        const int indice = dialogo.ComboDoctores->findText(doctor);
        dialogo.ComboDoctores->setCurrentIndex(indice);
        Q_EMIT dialogo.ComboDoctores->activated(indice);
    }
};

// The patient goes while the dialog is open (or before it opens, the patient file still showing
// him): the dialog tells so once and closes, and neither he, nor the patient after him, nor any
// new row gets what the person typed or chose, also not through the patient file's next post.
TEST_P(DialogosOtroPuestoTest, ADialogWhosePatientIsDeletedElsewhereWritesNothingAnywhere)
{
    using Dialogo = std::unique_ptr<ui::FormBase>;
    const struct
    {
        const char* nombre;
        bool borradoAntesDeAbrir;
        std::function<Dialogo()> abrir;
        std::function<void(ui::FormBase&)> actuar; // what the person does, again if it stays open
        std::function<void(ui::FormBase&)> cerrar;
    } casos[] = {
        {"antecedents, typed, Esc", false, [] { return Dialogo(new TAntecedentesPaciente); },
         [](ui::FormBase& d) {
             teclear(static_cast<TAntecedentesPaciente&>(d).CampoAlergias, QStringLiteral("Polvo"));
         },
         [](ui::FormBase& d) {
             QTest::keyClick(static_cast<TAntecedentesPaciente&>(d).CampoAlergias, Qt::Key_Escape);
         }},
        {"antecedents, typed, Salir", false, [] { return Dialogo(new TAntecedentesPaciente); },
         [](ui::FormBase& d) {
             teclear(static_cast<TAntecedentesPaciente&>(d).CampoHabitos, QStringLiteral("Fuma"));
         },
         [](ui::FormBase& d) { static_cast<TAntecedentesPaciente&>(d).BotonSalir->click(); }},
        {"notes, typed, Esc", false, [] { return Dialogo(new TAgendaPaciente); },
         [](ui::FormBase& d) {
             teclear(static_cast<TAgendaPaciente&>(d).CampoAgenda, QStringLiteral("Avisar"));
         },
         [](ui::FormBase& d) {
             QTest::keyClick(static_cast<TAgendaPaciente&>(d).CampoAgenda, Qt::Key_Escape);
         }},
        {"assigned doctor, chosen, Aceptar", false, [] { return Dialogo(new TDoctorAsignado); },
         [](ui::FormBase& d) { elegirDoctor(static_cast<TDoctorAsignado&>(d), QStringLiteral("LUIS")); },
         [](ui::FormBase& d) { static_cast<TDoctorAsignado&>(d).BotonAceptar->click(); }},
        {"assigned doctor opened on a patient already gone", true,
         [] { return Dialogo(new TDoctorAsignado); },
         [](ui::FormBase& d) { elegirDoctor(static_cast<TDoctorAsignado&>(d), QStringLiteral("LUIS")); },
         [](ui::FormBase& d) { static_cast<TDoctorAsignado&>(d).BotonAceptar->click(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        dosPacientes();
        const QVariantList luis = fichaGuardada(QStringLiteral("00002"));
        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        if (caso.borradoAntesDeAbrir)
            borrarEnOtroPuesto(QStringLiteral("00001"));
        Dialogo dialogo = caso.abrir();
        dialogo->show();
        QApplication::setActiveWindow(dialogo.get());
        if (!caso.borradoAntesDeAbrir)
            borrarEnOtroPuesto(QStringLiteral("00001"));

        caso.actuar(*dialogo);
        QApplication::processEvents();
        if (dialogo->isVisible()) // the person tries again, then leaves
            caso.actuar(*dialogo);
        if (dialogo->isVisible())
            caso.cerrar(*dialogo);
        EXPECT_TRUE(test::waitFor([&] { return !dialogo->isVisible(); }));
        // The patient file stores what a dialog left pending with its next post.
        if (editando(*datos->Pacientes))
            datos->Pacientes->Post();

        ASSERT_EQ(guion.seen().size(), 1);
        EXPECT_EQ(guion.seen().first().text, kBorrado);
        EXPECT_EQ(fichaGuardada(QStringLiteral("00002")), luis);
        EXPECT_EQ(pacientes(), 1);
        EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    }
}

// A patient left in place keeps getting what is typed: the row kept by the dialog is the one it
// writes to, as before.
TEST_P(DialogosOtroPuestoTest, ADialogWhosePatientStaysWritesToHim)
{
    dosPacientes();
    {
        TAntecedentesPaciente dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        dialogo.CampoAlergias->setFocus();
        dialogo.CampoAlergias->selectAll();
        teclear(dialogo.CampoAlergias, QStringLiteral("Polvo"));
        QTest::keyClick(dialogo.CampoAlergias, Qt::Key_Escape);
        EXPECT_TRUE(test::waitFor([&] { return !dialogo.isVisible(); }));
    }
    {
        TDoctorAsignado dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        elegirDoctor(dialogo, QStringLiteral("LUIS"));
        dialogo.BotonAceptar->click();
        EXPECT_TRUE(test::waitFor([&] { return !dialogo.isVisible(); }));
    }
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("ALERGIAS")).toString(),
              QStringLiteral("Polvo"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("DOCTOR")).toString(),
              QStringLiteral("LUIS"));
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
}

// ---- the patient counter of the patient file ------------------------------------------------

class ContadorPacientesTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        registrarVentanasPacientesAgenda();
        anadirPaciente(QStringLiteral("00041"), QStringLiteral("ANA"), QStringLiteral("GARCÍA"));
        ponerContadores(41, QVariant());
        datos->Database1->noteLocalChange();
        otro = segundoPuesto();
        ficha = std::make_unique<TPaciente>();
        ASSERT_TRUE(test::showActive(*ficha));
    }

    void TearDown() override
    {
        ficha.reset(); // with the counter editor still open
        otro.reset();

        BusquedaTest::TearDown();
    }

    QList<TContadores*> contadoresAbiertos()
    {
        QList<TContadores*> abiertos;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<TContadores*>(w); c && c->isVisible())
                abiertos << c;
        return abiertos;
    }

    void dobleClicEnElCodigo() { QTest::mouseDClick(ficha->CampoCodigo, Qt::LeftButton); }

    std::unique_ptr<TPaciente> ficha;
    std::unique_ptr<TDatos> otro;
};

// Every double click on the code brings the one counter editor to the front: a second copy
// would share its table's claim, and closing either would close the table under the other.
TEST_P(ContadorPacientesTest, ASecondDoubleClickBringsTheOpenCounterToTheFront)
{
    dobleClicEnElCodigo();
    ASSERT_TRUE(test::waitFor([&] { return contadoresAbiertos().size() == 1; }));
    QPointer<TContadores> primero = contadoresAbiertos().first();
    ficha->activateWindow();
    dobleClicEnElCodigo();
    QApplication::processEvents();
    ASSERT_EQ(contadoresAbiertos().size(), 1);
    EXPECT_EQ(contadoresAbiertos().first(), primero.data());

    ScriptedDialogs guion; // no message expected
    primero->Contador->setFocus();
    primero->Contador->selectAll();
    test::typeText(primero->Contador, QStringLiteral("100"));
    primero->BotonAceptar->click();
    EXPECT_TRUE(test::waitFor([&] { return primero.isNull(); }));
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(contadorPacientes().toLongLong(), 100);

    // Once it is closed, a double click opens it again, on the value stored now.
    dobleClicEnElCodigo();
    ASSERT_TRUE(test::waitFor([&] { return contadoresAbiertos().size() == 1; }));
    EXPECT_EQ(contadoresAbiertos().first()->Contador->text(), QStringLiteral("100"));
}

// Codes taken while the editor is open (by this or another workstation) stay counted when the
// editor is accepted as it was shown; a number typed is stored as typed.
TEST_P(ContadorPacientesTest, AcceptingTheCounterWritesOnlyANumberTheUserChanged)
{
    const struct
    {
        const char* tecleado; // nothing: accepted as shown
        qint64 guardado;
    } casos[] = {{"", 43}, {"100", 100}, {"12", 12}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tecleado);
        ponerContadores(41, QVariant());
        datos->Database1->noteLocalChange();
        dobleClicEnElCodigo();
        ASSERT_TRUE(test::waitFor([&] { return contadoresAbiertos().size() == 1; }));
        QPointer<TContadores> editor = contadoresAbiertos().first();
        EXPECT_EQ(editor->Contador->text(), QStringLiteral("41"));

        // Another workstation takes two patient codes meanwhile.
        otro->Database1
            ->execWrite(QStringLiteral("UPDATE Contadores SET CODIGO_PACIENTE = CODIGO_PACIENTE + 2"), {},
                        QStringLiteral("Contadores"))
            .finish();

        if (*caso.tecleado) {
            editor->Contador->setFocus();
            editor->Contador->selectAll();
            test::typeText(editor->Contador, QString::fromLatin1(caso.tecleado));
        }
        editor->BotonAceptar->click();
        EXPECT_TRUE(test::waitFor([&] { return editor.isNull(); }));
        EXPECT_EQ(contadorPacientes().toLongLong(), caso.guardado);
    }
}

VELMORA_ENGINE_TESTS(DialogosOtroPuestoTest);
VELMORA_ENGINE_TESTS(ContadorPacientesTest);

} // namespace
