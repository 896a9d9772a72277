// The daily consultation hub driven as the doctor drives it: keys and clicks, with the
// consultation commands checked on the tables and the numbered messages captured.

#include "ConsultaFixture.h"

#include "clinical/CertificadosConsulta.h"
#include "clinical/ConBusquedaCoincidentes.h"
#include "clinical/ConConsultaDiaria.h"
#include "clinical/ConMotivoConsulta.h"
#include "clinical/PacientesConsulta.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/ModuloConsultas.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "exams_imaging/ConImpresionCC.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "patients_agenda/Pacientes.h"
#include "platform/report/Report.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {
namespace {

// Gives the hub two patients and known values for the globals that steer it. The hub itself is
// opened by each test through `abrir`, after its rows are in place, since what it lists and which
// buttons it offers are settled as it opens.
class ConConsultaDiariaTest : public ConsultaTest
{
protected:
    const QDate hoy = QDate::currentDate();

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
        // ConsultaDesdeAgenda at 1 makes the hub start on PacienteCita. ModoListaPacientes tells
        // which patients it lists: 1 all of them, 2 the waiting room, 3 those booked for today.
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        EdicionReducida = 0;
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Ana"), QStringLiteral("Alonso"));
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("Berta"), QStringLiteral("Bueno"));
    }
    void TearDown() override
    {
        // The hub goes first, while the data module it works on is still there.
        ventana.reset();
        ConsultaDesdeAgenda = 0;
        EdicionReducida = 0;
        ProximaVisitaAsignada = 0;
        // The mode belongs to the application and not to the window, so left on it would make the
        // buttons of the next test describe themselves instead of acting.
        ui::InformationMode::setOn(false);
        ConsultaTest::TearDown();
    }

    void anadirPaciente(const QString& codigo, const QString& nombre, const QString& apellidos,
                        const QString& antecedentes = {})
    {
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", codigo},
                                   {"NOMBRE", nombre},
                                   {"APELLIDOS", apellidos},
                                   {"ANTECEDENTES", antecedentes.isEmpty() ? QVariant() : antecedentes}});
    }

    TConsultaDiaria& abrir()
    {
        // The new hub is built before the assignment destroys the one held so far. Tests that open
        // it again call ventana.reset() first, so that two hubs do not exist at once.
        ventana = std::make_unique<TConsultaDiaria>();
        ventana->show();
        return *ventana;
    }
    // Answers the reason dialog with `fecha` and `motivo`.
    static void motivo(ScriptedDialogs& guion, const QDate& fecha, const QString& texto)
    {
        guion.onDialog(QStringLiteral("TMotivoConsulta"), [fecha, texto](QDialog& d) {
            auto& dialogo = static_cast<TMotivoConsulta&>(d);
            dialogo.DateEdit1->setDate(fecha);
            dialogo.Edit1->setText(texto);
            dialogo.BotonContinuarClick();
            return d.result();
        });
    }

    // A double click on row `fila` of the consultation list, as the mouse gives it: the first
    // click of the two picks the row, the second opens it.
    static void dobleClicConsulta(TConsultaDiaria& v, int fila)
    {
        // visualItemRect() answers in the coordinates of the viewport, so the clicks go to the
        // viewport. Sent to the list itself they would be off by the height of the header.
        const QPoint centro = v.ListaConsultas->visualItemRect(v.ListaConsultas->topLevelItem(fila)).center();
        QTest::mouseClick(v.ListaConsultas->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(v.ListaConsultas->viewport(), Qt::LeftButton, {}, centro);
    }

    // Registers a stand-in for the window `clase`, so that the hub really opens it.
    static void fingirVentana(const QString& clase)
    {
        // The form's name drops the leading T, while the object name keeps the whole of `clase`,
        // which is what findChild() is given later. The registration stays for the rest of the
        // run.
        registrarVentana(clase, [clase](QWidget* padre) {
            auto* v = new ui::FormBase(clase.mid(1), padre);
            v->setObjectName(clase);
            return v;
        });
    }

    std::unique_ptr<TConsultaDiaria> ventana;
};

// The rows are added out of date order, so the order listed can come from nothing but the dates. A
// line reads date, user who closed it and reason, which leaves the middle empty for an open
// consultation: "30/11/2025;;PRIMERA".
TEST_P(ConConsultaDiariaTest, ListsTheConsultationsOldestFirstAndSelectsTheNewest)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 1, 2), QStringLiteral("SEGUNDA"),
                   QStringLiteral("LUIS"));
    anadirConsulta(QStringLiteral("00001"), QDate(2025, 11, 30), QStringLiteral("PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("TERCERA"));
    TConsultaDiaria& v = abrir();

    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Consulta Diaria"));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(v.lineasConsultas(),
              (QStringList{QStringLiteral("30/11/2025;;PRIMERA"), QStringLiteral("02/01/2026;LUIS;SEGUNDA"),
                           QStringLiteral("03/02/2026;;TERCERA")}));
    EXPECT_EQ(v.ListaConsultas->currentItem(), v.ListaConsultas->topLevelItem(2));
    EXPECT_EQ(FechaConsultaActiva, QStringLiteral("03/02/2026"));
    EXPECT_TRUE(v.BotonCierre->isEnabled());
    v.seleccionarConsulta(0);
    EXPECT_EQ(FechaConsultaActiva, QStringLiteral("30/11/2025"));

    // A patient without consultations: every consultation command is off, and its keys do nothing.
    ventana.reset();
    // With the flag at 1 the hub starts on the patient of PacienteCita, here 00002, and not on
    // 00001 as it did above.
    ConsultaDesdeAgenda = 1;
    PacienteCita = QStringLiteral("00002");
    TConsultaDiaria& otra = abrir();
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_TRUE(otra.lineasConsultas().isEmpty());
    // The buttons and the list are of different classes; the casts give the braced list one
    // element type.
    for (QWidget* w :
         {static_cast<QWidget*>(otra.BotonBorrarConsulta), static_cast<QWidget*>(otra.BotonCierre),
          static_cast<QWidget*>(otra.BotonFinConsulta), static_cast<QWidget*>(otra.ListaBotones)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    ScriptedDialogs guion;
    // The keys go to the window and not to the disabled buttons, so a shortcut that skipped the
    // buttons' condition would show here as an unexpected dialog.
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F9, Qt::Key_F10, Qt::Key_F12})
        QTest::keyClick(&otra, k);
    EXPECT_TRUE(guion.seen().isEmpty());
}

// Three things must move together: the patient in hand, the row of the patient table and the
// consultations listed. The test moves them first with the arrow keys in the list and then from
// outside it, by a search.
TEST_P(ConConsultaDiariaTest, MovingThroughThePatientListWithTheKeysChoosesThePatient)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 1, 2), QStringLiteral("DE ANA"));
    anadirConsulta(QStringLiteral("00002"), QDate(2026, 2, 3), QStringLiteral("DE BERTA"));
    TConsultaDiaria& v = abrir();
    ASSERT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    v.ListaPacientes->setFocus();
    // The consultations shown, and what every command acts on, follow the highlighted row.
    QTest::keyClick(v.ListaPacientes, Qt::Key_Down);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;DE BERTA")});
    QTest::keyClick(v.ListaPacientes, Qt::Key_Up);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("02/01/2026;;DE ANA")});

    // A patient found by the search is also the one the list highlights.
    fingirVentana(QStringLiteral("TBusquedaPacientes"));
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TBusquedaPacientes"), [this](QDialog&) {
        ponerPacienteActual(*datos, QStringLiteral("00002"));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F2);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;DE BERTA")});
}

// F4 is pressed three times: the first adds the consultation, the second is refused because the
// date is taken, the third is cancelled. The count stays at 1 from the first on, and the single 16
// at the end shows that cancelling gave no message.
TEST_P(ConConsultaDiariaTest, NewConsultationOnePerPatientAndDate)
{
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;
    motivo(guion, hoy, QStringLiteral("DOLOR"));
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(v.lineasConsultas(),
              QStringList{hoy.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";;DOLOR")});

    // The same date again: message 16, nothing added.
    motivo(guion, hoy, QStringLiteral("OTRA"));
    // The date is known only after the reason dialog has been answered, so the refusal comes
    // behind it and is scripted in that order.
    guion.onMessageNumber(16);
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    EXPECT_TRUE(informacion->MemoDetalles->toPlainText().contains(QStringLiteral("Para la fecha ") +
                                                                  hoy.toString(QStringLiteral("dd/MM/yyyy")) +
                                                                  QStringLiteral(" ya existe")));

    // A cancelled dialog adds nothing and says nothing.
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        static_cast<TMotivoConsulta&>(d).BotonCancelarClick();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.messageNumbers(), QList<int>{16});
}

// Refusing question 29 leaves the consultation open. Accepting it stores the logged-in user ANA
// and gives message 123. Pressed again on the closed consultation, F10 answers 124 without asking,
// even though the same user closed it.
TEST_P(ConConsultaDiariaTest, CloseStoresTheUserAndRefusesASecondClose)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("GRIPE"));
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;
    guion.onMessageNumber(29, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;GRIPE")});

    guion.onMessageNumber(29, QDialog::Accepted).onMessageNumber(123);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;ANA;GRIPE")});

    guion.onMessageNumber(124);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;ANA;GRIPE")});
    EXPECT_TRUE(guion.allUsed());
}

// Who closed the consultation decides: LUIS's is left alone before the question is even asked,
// ANA's own can be deleted although it is closed, once she has accepted question 8.
TEST_P(ConConsultaDiariaTest, DeletionAsksAndIsRefusedSilentlyOnAnotherUsersClosedConsultation)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("DE LUIS"),
                   QStringLiteral("LUIS"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 4), QStringLiteral("MIA"), QStringLiteral("ANA"));
    // A report names its consultation by the date written as ddMMyy: 4 February 2026 gives
    // "040226". This one therefore belongs to "MIA" and has to go with it.
    addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                       {"CONSULTA", QStringLiteral("040226")},
                                       {"NOMBRE_INFORME", QStringLiteral("INFORME")}});
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;

    v.seleccionarConsulta(0);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);

    v.seleccionarConsulta(1);
    guion.onMessageNumber(8, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);

    guion.onMessageNumber(8, QDialog::Accepted);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;LUIS;DE LUIS")});
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 0);
    // The deletion must leave the lock flags clear, although the consultation was one closed by
    // the user himself.
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
    EXPECT_TRUE(guion.allUsed());
}

// Another workstation deletes the selected consultation while the hub lists it: every command on
// it says so, opens nothing and writes nothing, and the list then shows what is stored.
TEST_P(ConConsultaDiariaTest, ACommandOnAConsultationDeletedElsewhereSaysSoAndOpensNothing)
{
    // Turns a key into a command on the hub, so that the table can mix keys with commands given by
    // mouse or from a list. The inner lambda copies `k` and `m`, as it is called after this one
    // has returned.
    const auto tecla = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return [k, m](TConsultaDiaria& v) { QTest::keyClick(&v, k, m); };
    };
    const struct
    {
        const char* nombre;
        std::function<void(TConsultaDiaria&)> orden;
    } casos[] = {
        {"Historia actual (F6)", tecla(Qt::Key_F6)},
        {"Expl. Complementarias (F7)", tecla(Qt::Key_F7)},
        {"Exploración (F8)", tecla(Qt::Key_F8)},
        {"Diagnóstico/Tratamiento (F11)", tecla(Qt::Key_F11)},
        {"Informe (F12)", tecla(Qt::Key_F12)},
        {"Diagnóstico/Tratamiento from the section list",
         [](TConsultaDiaria& v) {
             v.ListaBotones->setFocus();
             // Row 4 of the section list stands for the same section as F11, reached here without
             // its key.
             v.ListaBotones->setCurrentRow(4);
             QTest::keyClick(v.ListaBotones, Qt::Key_Return);
         }},
        {"Borrar (F9)", tecla(Qt::Key_F9)},
        {"Cierre (F10)", tecla(Qt::Key_F10)},
        {"Cobro (Ctrl+F10)", tecla(Qt::Key_F10, Qt::ControlModifier)},
        {"reason change (double click)", [](TConsultaDiaria& v) { dobleClicConsulta(v, 0); }},
    };
    const QDate borrada(2026, 2, 3);
    // A second data module on the same store plays the other workstation, one for all the cases.
    std::unique_ptr<TDatos> otro = segundoPuesto();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The hub of the case before is closed before its consultations are removed, so it does
        // not stand on rows that vanish for another reason than the one tested.
        ventana.reset();
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        anadirConsulta(QStringLiteral("00001"), borrada, QStringLiteral("BORRADA"));
        anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 9), QStringLiteral("QUEDA"));
        TConsultaDiaria& v = abrir();
        // The hub opens on the newest consultation, so the older one has to be chosen. Deleting it
        // afterwards leaves the hub with a line for which there is no row.
        v.seleccionarConsulta(0);
        borrarEnOtroPuesto(*otro, QStringLiteral("00001"), borrada);

        ScriptedDialogs guion;
        // The message box is all that is scripted. A section's window or a question opened before
        // the row is looked for would be unexpected and fail the test.
        guion.onMessageBox(QMessageBox::Ok);
        caso.orden(v);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.seen().size(), 1) << "the message alone: no window, no question";
        if (!guion.seen().isEmpty()) {
            EXPECT_EQ(guion.seen().first().text,
                      QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        }
        EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("09/02/2026;;QUEDA")});
        EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
        // No consultation may carry a user: a closing that lost its row must not put the name on
        // "QUEDA", the one that remains.
        EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("USUARIO IS NOT NULL")), 0);
        EXPECT_EQ(ConsultaSoloLectura, 0);
        EXPECT_EQ(ConsultaCerradaPropia, 0);
    }
}

// The answer to a question (or the reason dialog) comes after another workstation deleted the
// consultation or another user closed it: nothing is deleted, closed or changed, and the reason is
// said.
TEST_P(ConConsultaDiariaTest, AnAnswerThatComesAfterTheConsultationChangedElsewhereWritesNothing)
{
    // The three commands that ask first and write afterwards. The time the user takes to answer is
    // when the other workstation can come in between.
    enum class Orden { Borrar, Cierre, Motivo };
    const struct
    {
        const char* nombre;
        Orden orden;
        bool borrada; // deleted meanwhile, else closed by LUIS
    } casos[] = {
        {"deletion, deleted meanwhile", Orden::Borrar, true},
        {"deletion, closed meanwhile", Orden::Borrar, false},
        {"closing, deleted meanwhile", Orden::Cierre, true},
        {"reason change, deleted meanwhile", Orden::Motivo, true},
        {"reason change, closed meanwhile", Orden::Motivo, false},
    };
    const QString codigo = QStringLiteral("00001");
    const QDate dia(2026, 2, 4);
    std::unique_ptr<TDatos> otro = segundoPuesto();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ventana.reset();
        // Where the deletion is refused, the consultation and its report are still there at the
        // end of the case, so both tables are emptied for the next.
        for (const char* tabla : {"Consulta", "InformesPacientes"})
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)), {},
                            QString::fromLatin1(tabla))
                .finish();
        anadirConsulta(codigo, dia, QStringLiteral("ANTES"));
        addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", codigo},
                                           {"CONSULTA", QStringLiteral("040226")},
                                           {"NOMBRE_INFORME", QStringLiteral("INFORME")}});
        TConsultaDiaria& v = abrir();
        // Called from inside the open dialog. The hub has found the consultation in order by then
        // and has not written yet, so it must look again after the answer.
        const auto cambiar = [&] {
            if (caso.borrada)
                borrarEnOtroPuesto(*otro, codigo, dia);
            else
                cerrarEnOtroPuesto(*otro, codigo, dia, QStringLiteral("LUIS"));
        };
        ScriptedDialogs guion;
        if (caso.orden == Orden::Motivo)
            guion.onDialog(QStringLiteral("TMotivoConsulta"), [&](QDialog& d) {
                auto& dialogo = static_cast<TMotivoConsulta&>(d);
                // The change is made before the answer is given; the other way round the hub could
                // have written already.
                cambiar();
                dialogo.Edit1->setText(QStringLiteral("DESPUES"));
                dialogo.BotonContinuarClick();
                return d.result();
            });
        else
            guion.onDialog(QStringLiteral("TMensajePregunta"), [&](QDialog& d) {
                cambiar();
                // The question is answered through the dialog's own button, so the result returned
                // is the one its handler has set.
                static_cast<TMensajePregunta&>(d).LMDShapeLabelButton1Click();
                return d.result();
            });
        // The two causes are told differently: a row that no longer exists by a message box, a
        // consultation closed by somebody else by message 124.
        if (caso.borrada)
            guion.onMessageBox(QMessageBox::Ok);
        else
            guion.onMessageNumber(124);
        switch (caso.orden) {
        case Orden::Borrar:
            QTest::keyClick(&v, Qt::Key_F9);
            break;
        case Orden::Cierre:
            QTest::keyClick(&v, Qt::Key_F10);
            break;
        case Orden::Motivo:
            dobleClicConsulta(v, 0);
            break;
        }
        EXPECT_TRUE(guion.allUsed());
        // The question, or the reason dialog, and the message behind it, with nothing further.
        EXPECT_EQ(guion.seen().size(), 2);
        if (caso.borrada) {
            EXPECT_EQ(guion.seen().last().text,
                      QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
            EXPECT_TRUE(v.lineasConsultas().isEmpty());
        } else {
            EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("04/02/2026;LUIS;ANTES")})
                << "neither deleted nor changed";
            EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 1) << "its report stays";
        }
        // A command that gives up halfway must also have ended its transaction, or later writes of
        // this session would fall into it.
        EXPECT_FALSE(datos->Database1->InTransaction());
        EXPECT_EQ(ConsultaSoloLectura, 0);
        EXPECT_EQ(ConsultaCerradaPropia, 0);
    }
}

// Deleting a consultation its author closed copies nothing into the history of modifications, so
// it neither leaves copies of its reports nor waits for the history's counter, which another
// workstation may be holding.
TEST_P(ConConsultaDiariaTest, DeletingAClosedConsultationCopiesNothingIntoTheHistory)
{
    const QString codigo = QStringLiteral("00001");
    const QDate dia(2026, 2, 4);
    // The counter starts at 7 and must still be 7 at the end; copying a consultation into the
    // history would take a number from it.
    setFirstRow(*datos->ContadoresP, {{"CONSULTAS_P", 7}});
    std::unique_ptr<TDatos> otro = segundoPuesto();
    // The second round has the counter's row held by the other workstation. A deletion that needed
    // the counter would get stuck on it there, even if it passed the first round.
    for (const bool contadorRetenido : {false, true}) {
        SCOPED_TRACE(contadorRetenido ? "the history's counter held elsewhere" : "the counter free");
        ventana.reset();
        // "N1" ties the diagnosis added below to this consultation, as the date "040226" ties the
        // two reports. The deletion has to follow both links to leave the three tables empty.
        anadirConsulta(codigo, dia, QStringLiteral("MIA"), QStringLiteral("ANA"),
                       {{"NUMERO_TRATAMIENTO", QStringLiteral("N1")}});
        for (const char* nombre : {"ALTA", "RECETA"})
            addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", codigo},
                                               {"CONSULTA", QStringLiteral("040226")},
                                               {"NOMBRE_INFORME", QString::fromLatin1(nombre)}});
        addRow(*datos->DiagnosticosPacientes,
               {{"NUMERO_TRATAMIENTO", QStringLiteral("N1")}, {"NUMERO_DIAGNOSTICO", QStringLiteral("1")}});
        db::Table& contadores = *otro->ContadoresP;
        if (contadorRetenido) {
            contadores.Open();
            contadores.First();
            // An Edit without a Post keeps the row held by the other workstation while the hub
            // deletes. The Cancel at the end of the round lets it go.
            contadores.Edit();
        }
        TConsultaDiaria& v = abrir();
        ScriptedDialogs guion;
        guion.onMessageNumber(8, QDialog::Accepted);
        QTest::keyClick(&v, Qt::Key_F9);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.messageNumbers(), QList<int>{8}) << "no message 53";
        EXPECT_TRUE(v.lineasConsultas().isEmpty());
        for (const char* tabla : {"Consulta", "InformesPacientes", "DiagnosticosPacientes"})
            EXPECT_EQ(filas(QString::fromLatin1(tabla)), 0) << tabla;
        for (const char* tabla : {"ConsultaP", "InformesPacientesP", "DiagnosticosPacientesP"})
            EXPECT_EQ(filas(QString::fromLatin1(tabla)), 0) << tabla << " gets no copy";
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT CONSULTAS_P FROM ContadoresP")).toInt(), 7);
        if (contadorRetenido) {
            contadores.Cancel();
            contadores.Close();
        }
    }
}

// Every section sees the lock flags of the selected consultation while it is open, and they are
// clear again afterwards.
struct CasoSeccion
{
    // The user who closed the consultation, empty while it is open. The logged-in user is ANA, so
    // "ANA" gives flags 0 and 1, "LUIS" gives 1 and 0, and an open consultation 0 and 0.
    const char* usuario;
    quint8 soloLectura;
    quint8 cerradaPropia;
};

TEST_P(ConConsultaDiariaTest, SectionsSeeTheEditRightsOfTheSelectedConsultation)
{
    // A bare form is enough for the section, as the test is interested in what stands around it
    // while it is open.
    registrarVentana(QStringLiteral("THistoriaActual"), [](QWidget* padre) {
        auto* seccion = new ui::FormBase(QStringLiteral("HistoriaActual"), padre);
        seccion->setObjectName(QStringLiteral("THistoriaActual"));
        return seccion;
    });
    const CasoSeccion casos[] = {{"", 0, 0}, {"ANA", 0, 1}, {"LUIS", 1, 0}};
    for (const CasoSeccion& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        ventana.reset();
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("ELEGIDA"),
                       QString::fromLatin1(caso.usuario));
        anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 9), QStringLiteral("ULTIMA"));
        TConsultaDiaria& v = abrir();
        // "ULTIMA" is the newer one and selected on opening. Choosing row 0 makes sure that the
        // section gets the consultation selected and not the one the hub started with.
        v.seleccionarConsulta(0);
        ScriptedDialogs guion;
        // These checks have to run while the section is open, because the flags are cleared when
        // it returns. If the section did not open they would be skipped, which allUsed() then
        // reports.
        guion.onDialog(QStringLiteral("THistoriaActual"), [&caso](QDialog&) {
            EXPECT_EQ(ConsultaSoloLectura, caso.soloLectura);
            EXPECT_EQ(ConsultaCerradaPropia, caso.cerradaPropia);
            EXPECT_EQ(FechaConsultaActiva, QStringLiteral("03/02/2026"));
            // Consulta stands on the section's consultation.
            EXPECT_EQ(Datos->ConsultaDIAGNOSTICO->AsString(), QStringLiteral("ELEGIDA"));
            // The patient has two consultations, so a count of 1 shows that the table was narrowed
            // to the section's own.
            EXPECT_EQ(Datos->Consulta->RecordCount(), 1);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F6);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(ConsultaSoloLectura, 0);
        EXPECT_EQ(ConsultaCerradaPropia, 0);
    }
}

// The sections that load for a while show their "Espere unos instantes" panel while they open;
// the panel is gone afterwards, also when this version has no such window.
TEST_P(ConConsultaDiariaTest, WaitPanelsShowWhileTheirSectionOpensAndNeverStay)
{
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("GRIPE"));
    const struct
    {
        Qt::Key tecla;
        const char* clase;
        // Which of the two panels belongs to the section: F7 shows PanelEspera2, F11 shows
        // PanelEspera.
        bool segundoPanel;
    } casos[] = {{Qt::Key_F7, "TPruebasConsulta", true}, {Qt::Key_F11, "TTratamientoConsulta", false}};
    // The round without the windows has to come first, since registering them for the second round
    // cannot be undone.
    for (bool construida : {false, true}) {
        for (const auto& caso : casos) {
            const QString clase = QString::fromLatin1(caso.clase);
            SCOPED_TRACE(caso.clase + std::string(construida ? " construida" : " sin construir"));
            // A window another test of this run registered cannot be taken away again.
            if (!construida && ventanaRegistrada(clase))
                continue;
            if (construida)
                fingirVentana(clase);
            ventana.reset();
            TConsultaDiaria& v = abrir();
            QFrame* panel = caso.segundoPanel ? v.PanelEspera2 : v.PanelEspera;
            ScriptedDialogs guion;
            if (construida)
                guion.onDialog(clase, [panel](QDialog&) {
                    // Looked at from inside the section's handler, the moment at which the panel
                    // is expected to be up. After the key has been handled both panels must be
                    // down.
                    EXPECT_TRUE(panel->isVisible());
                    return int(QDialog::Accepted);
                });
            else
                guion.onMessageBox(QMessageBox::Ok);
            QTest::keyClick(&v, caso.tecla);
            EXPECT_TRUE(guion.allUsed());
            EXPECT_FALSE(v.PanelEspera->isVisible());
            EXPECT_FALSE(v.PanelEspera2->isVisible());
        }
    }
}

// The help button turns the mode on, and from then on a click shows the balloon of the button and
// goes no further. After turning it off, the same click on the closing button must ask its
// question again, with no balloon.
TEST_P(ConConsultaDiariaTest, InformationModeDescribesTheCommandsInsteadOfRunningThem)
{
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("GRIPE"));
    TConsultaDiaria& v = abrir();
    const struct
    {
        ui::FunctionKeyButton* boton;
        const char* texto;
    } casos[] = {
        {v.BotonNuevaConsulta,
         "Botón utilizado para crear una nueva consulta manual o automática al paciente "
         "seleccionado en la lista. La tecla de función asignada es F4"},
        {v.BotonBuscar,
         "Botón utilizado para realizar una búsqueda de pacientes. La tecla de función asignada "
         "es F2"},
        {v.BotonBorrarConsulta,
         "Botón utilizado para borrar la consulta seleccionada. La tecla de función asignada es F9"},
        {v.BotonFinConsulta,
         "Botón utilizado para finalizar la consulta seleccionada. La tecla de función asignada es F10"},
        {v.BotonCierre, "Botón utilizado para cerrar la consulta seleccionada, protegiendo de este modo los "
                        "datos de la misma. La tecla de función asignada es F10"},
        {v.BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    };
    ScriptedDialogs guion;
    // `guion` has nothing scripted at this point, so a command that ran in spite of the mode would
    // be seen as an unexpected dialog.
    QTest::mouseClick(v.BotonAyuda, Qt::LeftButton);
    ASSERT_TRUE(ui::InformationMode::isOn());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.boton->objectName().toStdString());
        caso.boton->click();
        ui::Balloon* globo = ui::Balloon::of(caso.boton);
        EXPECT_TRUE(globo->isShowing());
        EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto));
    }
    // Nothing ran: no question, no dialog, the consultation untouched and the window open.
    EXPECT_TRUE(guion.seen().isEmpty());
    // A row without a user is a consultation neither deleted nor closed, the two commands clicked
    // above that could have changed it.
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("USUARIO IS NULL")), 1);
    EXPECT_TRUE(v.isVisible());

    // A list describes itself when it takes the focus.
    v.activateWindow();
    // The text appears on the focus event, which reaches a widget in the active window. The
    // activation may take a turn of the event loop, hence the polling check.
    v.ListaConsultas->setFocus();
    QTRY_COMPARE(ui::Balloon::of(v.ListaConsultas)->text(),
                 QStringLiteral("Lista de las consultas realizadas al paciente actualmente seleccionado."));

    // Off again: the commands act.
    QTest::mouseClick(v.BotonAyuda, Qt::LeftButton);
    EXPECT_FALSE(ui::InformationMode::isOn());
    guion.onMessageNumber(29, QDialog::Rejected);
    v.BotonCierre->click();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_FALSE(ui::Balloon::of(v.BotonCierre)->isShowing());
}

// The status is kept in NUMERO_AUDIOMETRIA: "1" shows red, "2" white and "3" green. A consultation
// without a value hides the indicator. The test sets each value through its menu action and then
// goes to another consultation and back, so the colour has to come from the row.
TEST_P(ConConsultaDiariaTest, CausaBajaStatusIsStoredAndShownForTheSelectedConsultation)
{
    // The setting that gives the list its status menu. It has to be in place before `abrir`, as
    // the menu policy is read right after opening.
    ModoNotasAgenda = QStringLiteral("SI");
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 1, 5), QStringLiteral("PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 5), QStringLiteral("SEGUNDA"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 3, 5), QStringLiteral("RARA"), {},
                   {{"NUMERO_AUDIOMETRIA", QStringLiteral("X")}});
    TConsultaDiaria& v = abrir();
    EXPECT_EQ(v.ListaConsultas->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_FALSE(v.Shape1->isVisible());

    const struct
    {
        QAction* accion;
        const char* valor;
        QColor color;
    } casos[] = {{v.CausaBaja1, "1", QColor(255, 0, 0)},
                 {v.NOCausaBaja1, "2", QColor(255, 255, 255)},
                 {v.CausaAlta1, "3", QColor(0, 255, 0)}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        v.seleccionarConsulta(0);
        caso.accion->trigger();
        // The count asks for the value and the reason together, so a status written to the wrong
        // consultation is not taken for a good one.
        EXPECT_EQ(filas(QStringLiteral("Consulta"),
                        QStringLiteral("NUMERO_AUDIOMETRIA = ? AND DIAGNOSTICO = ?"),
                        {QString::fromLatin1(caso.valor), QStringLiteral("PRIMERA")}),
                  1);
        EXPECT_TRUE(v.Shape1->isVisible());
        EXPECT_EQ(v.colorCausa(), caso.color);
        // A consultation without status hides it; selecting the first again shows it again.
        v.seleccionarConsulta(1);
        EXPECT_FALSE(v.Shape1->isVisible());
        v.seleccionarConsulta(0);
        EXPECT_TRUE(v.Shape1->isVisible());
        EXPECT_EQ(v.colorCausa(), caso.color);
    }
    // An unknown stored value leaves the indicator as it was; the other consultations' rows
    // were never touched.
    v.seleccionarConsulta(2);
    // Row 0 left the indicator green with the "3" of the last case. The "X" of this row neither
    // hides it nor changes its colour.
    EXPECT_TRUE(v.Shape1->isVisible());
    EXPECT_EQ(v.colorCausa(), QColor(0, 255, 0));
    // "PRIMERA" holds "3" and "RARA" its "X", so "SEGUNDA" is the one row still without a status.
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("NUMERO_AUDIOMETRIA IS NULL")), 1);
    // Choosing a patient in the list hides it.
    QTest::mouseClick(v.ListaPacientes->viewport(), Qt::LeftButton, {},
                      v.ListaPacientes->visualRect(v.ListaPacientes->model()->index(0, 0)).center());
    EXPECT_FALSE(v.Shape1->isVisible());
}

// The consultation carries status "1", which would show red in the agenda notes edition. Here the
// indicator must stay hidden in spite of the value, and the list has no custom menu.
TEST_P(ConConsultaDiariaTest, NoStatusMenuOutsideTheAgendaNotesEdition)
{
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("GRIPE"), {},
                   {{"NUMERO_AUDIOMETRIA", QStringLiteral("1")}});
    TConsultaDiaria& v = abrir();
    EXPECT_NE(v.ListaConsultas->contextMenuPolicy(), Qt::CustomContextMenu);
    v.seleccionarConsulta(0);
    EXPECT_FALSE(v.Shape1->isVisible());
}

// Both patients get a company and a consultation of today, so that both can be charged. After the
// first charge the hub must go on with the other patient of the queue; after the second the queue
// is empty and the hub changes from mode 2 to mode 1.
TEST_P(ConConsultaDiariaTest, ChargeRefreshesTheWaitingRoomAndFallsBackToAllPatients)
{
    addRow(*datos->Companias, {{"COMPANIA", 1}, {"NOMBRE", QStringLiteral("PRIVADO")}});
    for (const char* codigo : {"00001", "00002"}) {
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE Pacientes SET COMPANIA = 1 WHERE CODIGO_PACIENTE = ?"),
                        {QString::fromLatin1(codigo)}, QStringLiteral("Pacientes"))
            .finish();
        anadirConsulta(QString::fromLatin1(codigo), hoy, QStringLiteral("REVISION"));
        addRow(*datos->AuxPacientes, {{"CODIGO_PACIENTE", QString::fromLatin1(codigo)}});
    }
    fingirVentana(QStringLiteral("TFinConsulta"));
    TConsultaDiaria& v = abrir();
    v.MostrarSalaEspera();
    ASSERT_EQ(ModoListaPacientes, 2);
    // The test does not assume which of the two heads the queue: it reads the patient the hub took
    // and works out the other.
    const QString primero = PacienteActual(*datos);
    const QString segundo =
        primero == QStringLiteral("00001") ? QStringLiteral("00002") : QStringLiteral("00001");

    // The charge ends the visit: the patient has left the queue when it returns.
    ScriptedDialogs guion;
    // Builds the window's handler for one patient. It takes the row out of the queue while the
    // window is open, so the hub finds the shorter queue when it refreshes. `codigo` is copied,
    // since the handler runs later.
    const auto cobro = [this](const QString& codigo) {
        return [this, codigo](QDialog&) {
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM AuxPacientes WHERE CODIGO_PACIENTE = ?"), {codigo},
                            QStringLiteral("AuxPacientes"))
                .finish();
            return int(QDialog::Accepted);
        };
    };
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(primero));
    QTest::keyClick(&v, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(guion.allUsed());
    // The next one in the queue is the patient in hand.
    EXPECT_EQ(ModoListaPacientes, 2);
    EXPECT_EQ(PacienteActual(*datos), segundo);
    EXPECT_EQ(v.lineasConsultas(),
              QStringList{hoy.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";;REVISION")});

    // The last one: the hub falls back to all patients.
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(segundo));
    QTest::keyClick(&v, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(ModoListaPacientes, 1);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes "));
    EXPECT_TRUE(v.ListaPacientes->isVisible());
    EXPECT_FALSE(v.ListaPacientesHoy->isVisible());
    // Entry 0 offers the waiting room again, as it does when all the patients are listed; while
    // the waiting room is shown it reads "Citados hoy".
    EXPECT_EQ(v.ListaBotones2->item(0)->text(), QStringLiteral("Sala de espera"));
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
}

// The consultation was closed by LUIS, which serves two checks: the report section must see it
// read-only, and "Cierre" must refuse it. The edition is set before `abrir`, as the sections and
// buttons are counted as soon as the hub is open.
TEST_P(ConConsultaDiariaTest, ReducedEditionHasThreeSectionsAndCtrlF10RunsNothing)
{
    EdicionReducida = 1;
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("GRIPE"), QStringLiteral("LUIS"));
    fingirVentana(QStringLiteral("TInformesPacientes"));
    TConsultaDiaria& v = abrir();
    ASSERT_EQ(v.ListaBotones->count(), 3);
    EXPECT_EQ(v.ListaBotones->item(2)->text(), QStringLiteral("Informe"));
    EXPECT_FALSE(v.BotonFinConsulta->isVisible());
    EXPECT_EQ(v.ListaBotones2->count(), 3);

    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TInformesPacientes"), [](QDialog&) {
        EXPECT_EQ(ConsultaSoloLectura, 1);
        return int(QDialog::Accepted);
    });
    // Index 2 is "Informe", the last of the three sections; in the full edition the list is
    // longer.
    v.ListaBotonesElegir(2);
    // Without "Cobro" Ctrl+F10 runs nothing; F10 is "Cierre": the consultation is LUIS's, so it is
    // refused with message 124.
    QTest::keyClick(&v, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(guion.allUsed());
    // Still 1, the report window opened above, so Ctrl+F10 has brought up neither a window nor a
    // message.
    EXPECT_EQ(guion.seen().size(), 1);
    guion.onMessageNumber(124);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.messageNumbers(), QList<int>{124});
}

TEST_P(ConConsultaDiariaTest, DentalEditionOpensTheWorksBesideTheHub)
{
    ModoDental = QStringLiteral("SI");
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("EMPASTE"), QStringLiteral("LUIS"));
    fingirVentana(QStringLiteral("TTrabajosConsulta"));
    // A real main window is needed because the works open as its child, next to the hub, and their
    // flag acts on its actions.
    auto main = std::make_unique<TMain>();
    ASSERT_TRUE(showActive(*main));
    // 4 is the action of the daily consultation, the one with which the tests of the main window
    // open the hub.
    ASSERT_TRUE(main->abrirVentana(4, QStringLiteral("TConsultaDiaria")));
    auto* hub = main->areaHijas()->findChild<TConsultaDiaria*>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->ListaBotones->item(2)->text(), QStringLiteral("Trabajos (F7)"));
    EXPECT_FALSE(hub->BotonFinConsulta->isVisible());
    ScriptedDialogs guion;
    QTest::keyClick(hub, Qt::Key_F7);
    // A child of the main window, not modal, on the consultation's patient, with its open flag.
    auto* trabajos = main->areaHijas()->findChild<ui::FormBase*>(QStringLiteral("TTrabajosConsulta"));
    ASSERT_NE(trabajos, nullptr);
    // Qt destroys children with their parent, so works placed under the hub would vanish when it
    // closes.
    EXPECT_FALSE(hub->isAncestorOf(trabajos));
    EXPECT_TRUE(trabajos->isVisible());
    EXPECT_FALSE(trabajos->isModal());
    EXPECT_TRUE(guion.seen().isEmpty());
    // LUIS closed this consultation, yet the flag is 0: the window is not modal, so the command
    // has returned and the flags are clear while the works are still open.
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(TrabajosConsultaAbierto, 1);
    EXPECT_FALSE(main->Action(27)->isEnabled());

    // The works outlive the hub, and keep the change of user away until they close.
    hub->close();
    QTRY_VERIFY(main->areaHijas()->findChild<TConsultaDiaria*>() == nullptr);
    ASSERT_NE(main->areaHijas()->findChild<ui::FormBase*>(QStringLiteral("TTrabajosConsulta")), nullptr);
    EXPECT_TRUE(trabajos->isVisible());
    EXPECT_EQ(TrabajosConsultaAbierto, 1);
    // The hub is gone by now, so it is the open works alone that keep action 27 disabled.
    EXPECT_FALSE(main->Action(27)->isEnabled());
    trabajos->close();
    QTRY_COMPARE(TrabajosConsultaAbierto, quint8(0));
    // The remaining windows are closed and waited for while `main` still exists, so that no
    // pending closing is left when it is destroyed.
    main->areaHijas()->closeAllSubWindows();
    QTRY_VERIFY(main->areaHijas()->subWindowList().isEmpty());
}

// Two searches with the same text: the first is left without choosing and must change nothing, the
// second chooses a line and must bring its patient, the consultations included, into the hub.
TEST_P(ConConsultaDiariaTest, SimilarConsultationsSearchHandsItsPatientOver)
{
    // The real search over the query module; the patient code is not a five-digit number.
    ModuloConsultas consultas;
    consultas.abrir(*datos);
    // The code has seven digits with zeros in front. The saved search keeps it as the number 1234,
    // from which the code cannot be rebuilt: padded to five digits it would read 01234, a patient
    // who does not exist.
    anadirPaciente(QStringLiteral("0001234"), QStringLiteral("Carla"), QStringLiteral("Cano"));
    // "T9" joins the consultation with the diagnosis OTITIS added below, by which the search finds
    // Carla. The text is typed in small letters, so the match must not depend on case.
    anadirConsulta(QStringLiteral("0001234"), hoy, QStringLiteral("DE CARLA"), {},
                   {{"NUMERO_TRATAMIENTO", QStringLiteral("T9")}});
    datos->Database1
        ->execWrite(
            QStringLiteral("INSERT INTO DiagnosticosPacientes (NUMERO_TRATAMIENTO, NUMERO_DIAGNOSTICO, "
                           "DIAGNOSTICO) VALUES (?, ?, ?)"),
            {QStringLiteral("T9"), QStringLiteral("1"), QStringLiteral("OTITIS")})
        .finish();
    TConsultaDiaria& v = abrir();
    ASSERT_EQ(PacienteActual(*datos), QStringLiteral("00001"));

    // Closed without choosing, after an earlier search left another patient: nobody changes.
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_PACIENTE"), 2);
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TBusquedaCoincidentes"), [](QDialog& d) {
        auto& busqueda = static_cast<TBusquedaCoincidentes&>(d);
        busqueda.Edit1->setText(QStringLiteral("otitis"));
        busqueda.BotonBuscar->click();
        busqueda.BotonSalir->click();
        return int(QDialog::Rejected);
    });
    v.ListaBotones2Elegir(3);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(ModoListaPacientes, 1);

    // A line chosen: its patient exactly as his code reads.
    guion.onDialog(QStringLiteral("TBusquedaCoincidentes"), [](QDialog& d) {
        auto& busqueda = static_cast<TBusquedaCoincidentes&>(d);
        busqueda.Edit1->setText(QStringLiteral("otitis"));
        busqueda.BotonBuscar->click();
        // The selected line names the patient. The first search pressed the same exit button with
        // no line selected.
        busqueda.Lista->selectionModel()->select(busqueda.Lista->model()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        busqueda.BotonSalir->click();
        return int(QDialog::Accepted);
    });
    v.ListaBotones2Elegir(3);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("0001234"));
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_PACIENTE")).toInt(), 1234);
    EXPECT_EQ(v.lineasConsultas(),
              QStringList{hoy.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";;DE CARLA")});
}

// ---- certificate-centre edition ----

// The questionnaire lists of the three permit kinds.
const QStringList kConduccion{QStringLiteral("Med. Interna (Conducción)"),
                              QStringLiteral("Oftalmología (Conducción)"),
                              QStringLiteral("Psicología (Conducción)")};
// In the same order as the driving list. A consultation for both kinds shows kConduccion followed
// by kArmas, so there the firearms lines begin at index 3.
const QStringList kArmas{QStringLiteral("Med. Interna (Armas)"), QStringLiteral("Oftalmología (Armas)"),
                         QStringLiteral("Psicología (Armas)")};

// The own-patients filter of the hub's lists works without the hub: a user kept to his own
// patients has the patient file and the waiting room filtered; in the own-patients edition anyone
// else sees every patient; taking it off clears only what it put on.
TEST_P(ConConsultaDiariaTest, OwnPatientsFilterOfTheListsWorksWithoutTheHub)
{
    ReclamoTabla pacientes(*datos->Pacientes, QStringLiteral("Prueba"));
    ReclamoTabla cola(*datos->AuxPacientes, QStringLiteral("Prueba"));
    // Stands for a filter that somebody else had put on. It tells a table the routine has cleared
    // from one that it did not touch.
    const QString ajeno = QStringLiteral("CODIGO_PACIENTE='X'");
    const quint8 supervisor = UsuarioSupervisor;
    const QString edicionAntes = PacientesPropios;
    // Switched off so that the result rests on the edition and on the user's own-patients setting.
    // The value found is put back at the end, as is the edition's.
    UsuarioSupervisor = 0;
    const struct
    {
        const char* nombre;
        const char* edicion;
        quint8 propios;
        bool filtrada; // the lists filtered to the user's patients
    } casos[] = {
        {"kept to his patients", "SI", 1, true},
        {"free in the own-patients edition", "SI", 0, false},
        {"another edition", "NO", 1, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PacientesPropios = QLatin1String(caso.edicion);
        UsuarioPacientesPropios = caso.propios;
        for (db::Table* t : {&*pacientes, &*cola}) {
            t->setFilter(ajeno);
            t->setFiltered(true);
        }
        FiltroPacientesConsulta filtro;
        filtro.aplicar(*datos, QStringLiteral("ANA"));
        EXPECT_EQ(filtro.puesto(), caso.filtrada);
        const bool edicion = caso.edicion == QLatin1String("SI");
        // What the patient file must show: the user's own filter when he is kept to his patients,
        // no filter for a free user in that edition, and the filter found in another edition. The
        // waiting room differs in the second case, where it keeps the filter it had.
        const QString esperado = caso.filtrada ? filtroPacientesPropios(QStringLiteral("ANA"))
                                 : edicion     ? QString()
                                               : ajeno;
        EXPECT_EQ(pacientes->Filter(), esperado);
        EXPECT_EQ(pacientes->Filtered(), caso.filtrada || !edicion);
        EXPECT_EQ(cola->Filter(), caso.filtrada ? esperado : ajeno);
        filtro.quitar(*datos);
        EXPECT_FALSE(filtro.puesto());
        // Taking the filter off does not bring back the one found before. In the own-patients
        // edition the patient file ends without a filter, while in another edition nothing was put
        // on and `ajeno` is still there.
        EXPECT_EQ(pacientes->Filter(), edicion ? QString() : ajeno);
        EXPECT_EQ(cola->Filter(), caso.filtrada ? QString() : ajeno) << "the waiting room is left as it was";
        for (db::Table* t : {&*pacientes, &*cola}) {
            t->setFiltered(false);
            t->setFilter({});
        }
    }
    PacientesPropios = edicionAntes;
    UsuarioPacientesPropios = 0;
    UsuarioSupervisor = supervisor;
}

// The hub in the certificate-centre edition, with the questionnaires' windows registered and the
// module that prints. The edition is set after the base set-up and before a test opens the hub,
// which then builds its other lists and menu.
class ConsultaCertificadosTest : public ConConsultaDiariaTest
{
protected:
    void SetUp() override
    {
        ConConsultaDiariaTest::SetUp();
        if (!datos)
            return;
        ModoCertificados = QStringLiteral("SI");
        registrarVentanasExploraciones();
        // The run's certificate module; each document asks for the PDF file it writes.
        impresion = std::make_unique<TImpresionCC>(*datos);
        // Documents are numbered from 1. With the PDF device each one asks for a file, and the
        // tests count these questions to know how many documents were printed.
        for (int n = 1; n <= TImpresionCC::kDocumentos; ++n)
            impresion->informe(n).setDevice(report::Device::PDFFile);
    }
    void TearDown() override
    {
        // The hub goes before the module its print menu uses, and both before the base takes down
        // the rest.
        ventana.reset();
        impresion.reset();
        ConConsultaDiariaTest::TearDown();
    }

    QStringList cuestionarios(const TConsultaDiaria& v) const
    {
        QStringList textos;
        for (int i = 0; i < v.ListaBotonesConductores->count(); ++i)
            textos << v.ListaBotonesConductores->item(i)->text();
        return textos;
    }
    // The items of the print menu enabled as it drops down.
    static QStringList habilitadas(TConsultaDiaria& v)
    {
        // What is enabled is worked out as the menu drops down. Without this call the actions
        // would show the state of the time before.
        v.PopupMenu2Popup();
        QStringList textos;
        for (QAction* a : v.PopupMenu2->actions())
            if (a->isEnabled())
                textos << a->text();
        return textos;
    }
    // Whether `tabla` holds a row of patient 00001 on `fecha`.
    static bool tieneFila(db::Table& tabla, const QDate& fecha)
    {
        // Leaves the table open or closed as it was found, so that looking for a row does not
        // disturb the checks on tables having been let go.
        const bool abierta = tabla.Active();
        if (!abierta)
            tabla.Open();
        const bool hay = tabla.FindKey({QStringLiteral("00001"), fecha});
        if (!abierta)
            tabla.Close();
        return hay;
    }
    void anadirPermiso(db::Table& tabla, const QString& paciente, const QDate& fecha,
                       const QString& interrumpido, const QString& seguridad = {}, Campos otros = {})
    {
        // Collects the fields first so that the record is written with a single Post. SEGURIDAD
        // takes part only when it was given.
        std::vector<std::pair<QString, QVariant>> campos{{QStringLiteral("CODIGO_PACIENTE"), paciente},
                                                         {QStringLiteral("FECHA_PERMISO"), fecha},
                                                         {QStringLiteral("INTERRUMPIDO"), interrumpido}};
        if (!seguridad.isEmpty())
            campos.emplace_back(QStringLiteral("SEGURIDAD"), seguridad);
        for (const auto& [campo, valor] : otros)
            campos.emplace_back(QString::fromLatin1(campo), valor);
        tabla.Open();
        tabla.Append();
        for (const auto& [campo, valor] : campos)
            tabla.FieldByName(campo)->setValue(valor);
        tabla.Post();
        tabla.Close();
    }
    // Prints a menu item through the hub, each document answering the file question with the next
    // PDF; the text of each document printed, in printing order.
    QStringList imprimir(TConsultaDiaria& v, QAction* item, int documentos)
    {
        // Dropping the menu down first brings the item up to date with the rows the test has just
        // written.
        v.PopupMenu2Popup();
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        ScriptedDialogs guion;
        QStringList pdfs;
        for (int i = 0; i < documentos; ++i) {
            pdfs << folder.path(QStringLiteral("impreso%1.pdf").arg(i));
            // The names repeat from one item to the next. A file left by the item before would
            // otherwise be read as the output of this one.
            QFile::remove(pdfs.last());
            guion.onFile(pdfs.last());
        }
        item->trigger();
        EXPECT_TRUE(guion.allUsed()) << item->text().toStdString();
        // One question for a file per document and nothing else, so a message or a document too
        // many shows here.
        EXPECT_EQ(guion.seen().size(), documentos);
        QStringList textos;
        // simplified() turns line ends and page breaks into single spaces, so a phrase broken over
        // two lines is still found. A file that was not written gives an empty text, and the
        // comparison of its contents fails later.
        for (const QString& pdf : pdfs)
            textos << (QFile::exists(pdf) ? pdfPages(pdf).join(QLatin1Char('\f')).simplified() : QString());
        return textos;
    }

    // A firearms consultation of 00001 on `kFecha` with its permit record, the hub open on it and
    // "Permiso Armas" enabled.
    TConsultaDiaria& abrirConPermisoArmas()
    {
        anadirConsulta(QStringLiteral("00001"), kFecha, QStringLiteral("Armas"));
        // INTERRUMPIDO at "NO" is what enables "Permiso Armas"; with "SI" it would be the item for
        // the interrupted permit.
        anadirPermiso(*datos->Permisos2, QStringLiteral("00001"), kFecha, QStringLiteral("NO"));
        TConsultaDiaria& v = abrir();
        v.PopupMenu2Popup();
        EXPECT_TRUE(v.PermisoArmas1->isEnabled());
        return v;
    }
    // Chooses `item` expecting one error box; its text.
    static QString imprimirConError(QAction* item)
    {
        // The error box is all that is scripted. A document that went on to print would ask for
        // its file and be seen as an unexpected dialog.
        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        item->trigger();
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.seen().size(), 1) << "nothing else was shown or asked for";
        return guion.seen().isEmpty() ? QString() : guion.seen().first().text;
    }

    const QDate kFecha{2026, 2, 5};
    std::unique_ptr<TImpresionCC> impresion;
};

// The list and the window each line opens follow one rule, the consultation's kind: the driving
// questionnaires for "Conducción", the firearms ones for "Armas" and for any other reason (the
// empty one the agenda's charge leaves), both for "Conducción y Armas". Each line is opened by
// double click and by Enter, and the real window keeps its row in its own table.
TEST_P(ConsultaCertificadosTest, QuestionnaireListAndWindowsFollowTheConsultationsKind)
{
    const struct
    {
        const char* motivo;
        QDate fecha;
        QStringList lista;
        std::vector<std::pair<int, const char*>> abre; // item, window
        // Pointers to members, because the table is chosen here and the data module it belongs to
        // is applied later, with `datos.get()->*t`.
        std::vector<db::Table * TDatos::*> tablas;     // the tables that get the rows
    } casos[] = {
        {"Conducción",
         QDate(2026, 1, 5),
         kConduccion,
         {{0, "TTestMedicinaInternaC"}, {2, "TTestPsicologicoC"}},
         {&TDatos::Test1, &TDatos::Test3}},
        {"Armas", QDate(2026, 1, 6), kArmas, {{1, "TTestOftalmologicoA"}}, {&TDatos::Test5}},
        {"Conducción y Armas",
         QDate(2026, 1, 7),
         kConduccion + kArmas,
         {{1, "TTestOftalmologicoC"}, {3, "TTestMedicinaInternaA"}, {5, "TTestPsicologicoA"}},
         {&TDatos::Test2, &TDatos::Test4, &TDatos::Test6}},
        {"",
         QDate(2026, 1, 8),
         kArmas,
         {{0, "TTestMedicinaInternaA"}, {2, "TTestPsicologicoA"}},
         {&TDatos::Test4, &TDatos::Test6}},
    };
    for (const auto& c : casos)
        anadirConsulta(QStringLiteral("00001"), c.fecha, QString::fromUtf8(c.motivo));
    TConsultaDiaria& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Gestión de Permisos"));
    EXPECT_EQ(v.ListaConsultas->headerItem()->text(2), QStringLiteral("Permiso"));
    EXPECT_EQ(v.BotonNuevaConsulta->text(), QStringLiteral("Nuevo"));
    EXPECT_FALSE(v.ListaBotones->isVisible());
    EXPECT_TRUE(v.ListaBotonesConductores->isVisible());
    EXPECT_TRUE(v.BotonImprimir->isVisible());
    EXPECT_EQ(v.ListaBotones2->count(), 3);
    // The newest consultation's list is on show from the start.
    EXPECT_EQ(cuestionarios(v), kArmas);

    QListWidget* lista = v.ListaBotonesConductores;
    // The two ways of opening a line, run over the same items. The second finds the row that the
    // first has made, and must open the window just the same.
    const std::pair<const char*, std::function<void(int)>> maneras[] = {
        {"double click",
         [lista](int item) {
             // The first click of the two picks the line, the second opens it.
             const QPoint punto = lista->visualItemRect(lista->item(item)).center();
             QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, punto);
             QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, punto);
         }},
        {"Enter",
         [lista](int item) {
             lista->setCurrentRow(item);
             QTest::keyClick(lista, Qt::Key_Return);
         }},
    };
    for (int fila = 0; fila < int(std::size(casos)); ++fila) {
        const auto& c = casos[fila];
        SCOPED_TRACE(c.motivo);
        v.seleccionarConsulta(fila);
        EXPECT_EQ(cuestionarios(v), c.lista);
        for (const auto& [manera, abrirLinea] : maneras)
            for (const auto& [item, clase] : c.abre) {
                SCOPED_TRACE(std::string(manera) + " " + clase);
                ScriptedDialogs guion;
                // The window is left with Rejected and its row is still expected, so the row
                // cannot depend on the window being accepted.
                guion.onDialog(QString::fromLatin1(clase), [](QDialog&) { return int(QDialog::Rejected); });
                abrirLinea(item);
                EXPECT_TRUE(guion.allUsed());
                EXPECT_EQ(guion.seen().size(), 1);
            }
        // The rows were made in the questionnaires' own tables and no other.
        for (db::Table* TDatos::*t : {&TDatos::Test1, &TDatos::Test2, &TDatos::Test3, &TDatos::Test4,
                                      &TDatos::Test5, &TDatos::Test6}) {
            // All six tables are looked at, as a row in a table of the other kind would be wrong
            // too. The cases have different dates, so rows made by an earlier one are not found.
            const bool esperada = std::find(c.tablas.begin(), c.tablas.end(), t) != c.tablas.end();
            EXPECT_EQ(tieneFila(*(datos.get()->*t), c.fecha), esperada)
                << (datos.get()->*t)->TableName().toStdString();
        }
    }
    // 1 stands for driving and 2 for firearms, which is also the answer for an empty reason.
    EXPECT_EQ(TConsultaDiaria::tipoCuestionarios(QStringLiteral("Conducción")), 1);
    EXPECT_EQ(TConsultaDiaria::tipoCuestionarios(QStringLiteral("")), 2);
}

// Each item is enabled by key look-ups on the rows of the consultation selected, every time the
// menu drops down.
TEST_P(ConsultaCertificadosTest, PrintMenuFollowsTheRowsOfTheSelectedConsultation)
{
    const QDate fecha(2026, 2, 5);
    const QString p = QStringLiteral("00001");
    // A second consultation with no rows of its own. It is selected at the end to show that the
    // menu looks at the date and not at the patient alone.
    anadirConsulta(p, QDate(2026, 1, 5), QStringLiteral("Armas"));
    anadirConsulta(p, fecha, QStringLiteral("Conducción y Armas"));
    TConsultaDiaria& v = abrir();
    const auto cuestionario = [&](db::Table* t) { addRow(*t, {{"CODIGO_PACIENTE", p}, {"FECHA", fecha}}); };
    // SEGURIDAD is changed only when a value is given, and the list of bound values grows with it,
    // so that it matches the question marks. There is no WHERE: each of the two permit tables
    // holds one record in this test.
    const auto cambiar = [&](const QString& tabla, const QString& interrumpido, const QString& seguridad) {
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE %1 SET INTERRUMPIDO = ?%2")
                            .arg(tabla, seguridad.isEmpty() ? QString() : QStringLiteral(", SEGURIDAD = ?")),
                        seguridad.isEmpty() ? QVariantList{interrumpido}
                                            : QVariantList{interrumpido, seguridad},
                        tabla)
            .finish();
    };
    const QString cc = QStringLiteral("Cuestionarios Conductores");
    const QString pc = QStringLiteral("Permiso Conductores");
    const QString pci = QStringLiteral("Permiso Conductores Interrumpido");
    const QString ca = QStringLiteral("Cuestionarios Armas");
    const QString pa = QStringLiteral("Permiso Armas");
    const QString pai = QStringLiteral("Permiso Armas Interrumpido");
    const QString sp = QStringLiteral("Seguridad Privada");
    // The steps build on one another, so an expected list is the state after all the steps up to
    // it. A questionnaires item needs its three rows: two are not enough. INTERRUMPIDO changes the
    // permit item for its interrupted one, and SEGURIDAD at "SI" adds "Seguridad Privada".
    const struct
    {
        const char* paso;
        std::function<void()> hacer;
        QStringList esperadas;
    } pasos[] = {
        {"nothing recorded", [] {}, {}},
        {"an interrupted firearms record",
         [&] { anadirPermiso(*datos->Permisos2, p, fecha, QStringLiteral("SI"), QStringLiteral("NO")); },
         {pai}},
        {"two firearms questionnaires",
         [&] { cuestionario(datos->Test4), cuestionario(datos->Test5); },
         {pai}},
        {"the third, and the record for private security",
         [&] {
             cuestionario(datos->Test6);
             cambiar(QStringLiteral("Permisos2"), QStringLiteral("NO"), QStringLiteral("SI"));
         },
         {ca, pa, sp}},
        {"two driving questionnaires",
         [&] { cuestionario(datos->Test1), cuestionario(datos->Test2); },
         {ca, pa, sp}},
        {"the third", [&] { cuestionario(datos->Test3); }, {cc, ca, pa, sp}},
        {"a driving record",
         [&] { anadirPermiso(*datos->Permisos, p, fecha, QStringLiteral("NO")); },
         {cc, pc, ca, pa, sp}},
        {"the driving record interrupted",
         [&] { cambiar(QStringLiteral("Permisos"), QStringLiteral("SI"), {}); },
         {cc, pci, ca, pa, sp}},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.paso);
        paso.hacer();
        // The whole list is compared, so an item enabled without its rows fails as surely as one
        // that is missing.
        EXPECT_EQ(habilitadas(v), paso.esperadas);
    }
    // The other consultation of the patient has none of them.
    v.seleccionarConsulta(0);
    EXPECT_TRUE(habilitadas(v).isEmpty());
    // The tables were given back with their primary order.
    EXPECT_TRUE(datos->Permisos2->IndexName().isEmpty());
    EXPECT_TRUE(datos->Permisos->IndexName().isEmpty());
    // The look-ups must have closed the questionnaire table again, as nothing else in the test
    // keeps it open.
    EXPECT_FALSE(datos->Test4->Active());
}

// The certificate routines need no hub: each print is available when the consultation has its
// rows, and prints with each table on that consultation's row alone (another applicant's row of the
// same date never shows) and every doctor readable; a print whose row is gone prints nothing.
TEST_P(ConsultaCertificadosTest, CertificateRoutinesWorkWithoutTheHub)
{
    const QString p = QStringLiteral("00001");
    const QDate otra = kFecha.addDays(1);
    // Same date, another applicant: a search by date alone would meet this record as well.
    anadirPermiso(*datos->Permisos2, QStringLiteral("00002"), kFecha, QStringLiteral("NO"));
    anadirPermiso(*datos->Permisos2, p, kFecha, QStringLiteral("NO"));
    anadirPermiso(*datos->Permisos2, p, otra, QStringLiteral("SI"), QStringLiteral("SI"));
    const struct
    {
        QDate fecha;
        // One flag per print, in the order of the numbers that imprimirCertificadoConsulta()
        // takes: 4 is the firearms permit, 5 the interrupted one, 6 private security. The second
        // case has both 5 and 6, so private security does not ask for an uninterrupted permit.
        // Empty braces make all the flags false.
        std::array<bool, kCertificados> disponibles;
    } casos[] = {
        {kFecha, {false, false, false, false, true, false, false}},
        {otra, {false, false, false, false, false, true, true}},
        {kFecha.addDays(-1), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.fecha.toString().toStdString());
        EXPECT_EQ(certificadosDisponibles(*datos, p, caso.fecha, QStringLiteral("Prueba")), caso.disponibles);
    }

    db::Table& doctores = *datos->Doctores;
    const bool abierta = doctores.Active();
    if (!abierta)
        doctores.Open();
    const QString filtro = doctores.Filter();
    const bool filtrada = doctores.Filtered();
    // A filter that lets no doctor through. Unless it is lifted for the print, there is no doctor
    // to read.
    doctores.setFilter(QStringLiteral("DOCTOR='NADIE'"));
    doctores.setFiltered(true);
    int impresos = 0;
    // Takes the place of the real print and looks at the tables while they are prepared for it.
    // Its checks count for nothing if it is not called, which is why the calls are counted.
    const auto imprimir = [&](EntradaCertificados entrada) {
        ++impresos;
        EXPECT_EQ(entrada, EntradaCertificados::PermisoArmas);
        EXPECT_EQ(datos->Permisos2->RecordCount(), 1);
        EXPECT_EQ(datos->Permisos2->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), p);
        EXPECT_FALSE(doctores.Filtered());
    };
    EXPECT_TRUE(imprimirCertificadoConsulta(*datos, 4, p, kFecha, QStringLiteral("Prueba"), imprimir));
    EXPECT_EQ(impresos, 1);
    EXPECT_TRUE(doctores.Filtered()) << "the doctors' filter comes back";
    // Print 5 needs an interrupted record, and that of this date says "NO". It must answer false
    // and leave the count at 1.
    EXPECT_FALSE(imprimirCertificadoConsulta(*datos, 5, p, kFecha, QStringLiteral("Prueba"), imprimir))
        << "no interrupted permit that day";
    EXPECT_EQ(impresos, 1);
    doctores.setFilter(filtro);
    doctores.setFiltered(filtrada);
    if (!abierta)
        doctores.Close();
}

// The items print through the certificate module's documents, in order, from the consultation's
// rows: the permit reports with the reverse sheet, and the questionnaire sheets of a consultation
// that has no permit record yet. Another applicant's record of the same date never prints.
TEST_P(ConsultaCertificadosTest, ItemsPrintTheModulesDocumentsInOrder)
{
    installReportTemplates(folder);
    ponerEmpresa({{"NOMBRE", QStringLiteral("CENTRO SOL")}, {"POBLACION", QStringLiteral("MADRID")}});
    const QDate fecha(2026, 2, 5);
    anadirConsulta(QStringLiteral("00001"), fecha, QStringLiteral("Conducción y Armas"));
    // Berta's record has the same date and its own text and number, 99, which may not turn up in a
    // document of Ana's.
    anadirPermiso(*datos->Permisos2, QStringLiteral("00002"), fecha, QStringLiteral("NO"),
                  QStringLiteral("SI"),
                  {{"ENFERMEDADES_ARMAS", QStringLiteral("DE BERTA")}, {"NUMERO_REGISTRO_ARMAS", 99}});
    // Number and suffix are printed joined: 7 and "-B" give the "Nº 7-B" looked for in the
    // documents.
    anadirPermiso(*datos->Permisos2, QStringLiteral("00001"), fecha, QStringLiteral("NO"),
                  QStringLiteral("SI"),
                  {{"ENFERMEDADES_ARMAS", QStringLiteral("MIOPÍA LEVE")},
                   {"NUMERO_REGISTRO_ARMAS", 7},
                   {"SUFIJO_REGISTRO", QStringLiteral("-B")}});
    for (db::Table* t : {datos->Test1, datos->Test2, datos->Test3})
        addRow(*t, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA", fecha}});
    TConsultaDiaria& v = abrir();
    const QString filtroDoctores = datos->Doctores->Filter();

    const struct
    {
        QAction* TConsultaDiaria::*item;
        // The length of this list is also the number of documents expected, and so the number of
        // files that `imprimir` offers.
        std::vector<QStringList> documentos; // texts each printed document holds, in order
    } casos[] = {
        {&TConsultaDiaria::PermisoArmas1,
         {{QStringLiteral("AUTORIZACIONES DE ARMAS"), QStringLiteral("Nº 7-B"),
           QStringLiteral("Que D. Ana Alonso")},
          {QStringLiteral("ENFERMEDADES O DEFICIENCIAS"), QStringLiteral("MIOPÍA LEVE")}}},
        {&TConsultaDiaria::SeguridadPrivada1,
         {{QStringLiteral("SEGURIDAD PRIVADA"), QStringLiteral("Nº 7-B"), QStringLiteral("CENTRO SOL")},
          {QStringLiteral("ENFERMEDADES O DEFICIENCIAS"), QStringLiteral("MIOPÍA LEVE")}}},
        {&TConsultaDiaria::CuestionariosConductores1,
         {{QStringLiteral("CONDUCTORES"), QStringLiteral("MEDICINA INTERNA"), QStringLiteral("Ana")},
          {QStringLiteral("PSICOLOGIA"), QStringLiteral("OFTALMOLOGIA")}}},
    };
    for (const auto& c : casos) {
        QAction* item = v.*c.item;
        SCOPED_TRACE(item->text().toStdString());
        const QStringList textos = imprimir(v, item, int(c.documentos.size()));
        // The loop below indexes `textos`, so a wrong count has to stop the test here.
        ASSERT_EQ(textos.size(), int(c.documentos.size()));
        for (size_t d = 0; d < c.documentos.size(); ++d) {
            for (const QString& esperado : c.documentos[d])
                EXPECT_TRUE(textos[int(d)].contains(esperado))
                    << esperado.toStdString() << " in document " << d + 1 << ": "
                    << textos[int(d)].toStdString();
            EXPECT_FALSE(textos[int(d)].contains(QStringLiteral("DE BERTA")));
            EXPECT_FALSE(textos[int(d)].contains(QStringLiteral("Nº 99")));
        }
        // The tables were let go and the users are the logged-in user's again.
        EXPECT_FALSE(datos->Permisos2->Active());
        EXPECT_FALSE(datos->Empresas->Active());
        EXPECT_TRUE(datos->Doctores->Filtered());
        EXPECT_EQ(datos->Doctores->Filter(), filtroDoctores);
    }
}

// A record that enabled the item but that another workstation deleted or changed after the menu
// dropped down: message 94 and nothing prints, although another applicant's record of that date
// is there to be read.
TEST_P(ConsultaCertificadosTest, ARecordGoneSinceTheMenuDroppedDownPrintsNothing)
{
    installReportTemplates(folder);
    const QDate fecha(2026, 2, 5);
    anadirConsulta(QStringLiteral("00001"), fecha, QStringLiteral("Armas"));
    anadirPermiso(*datos->Permisos2, QStringLiteral("00002"), fecha, QStringLiteral("NO"),
                  QStringLiteral("NO"));
    const struct
    {
        const char* que;
        std::function<void(db::Table&)> cambio;
    } casos[] = {
        {"deleted", [](db::Table& t) { t.Delete(); }},
        {"interrupted",
         [](db::Table& t) {
             t.Edit();
             t.FieldByName(QStringLiteral("INTERRUMPIDO"))->setAsString(QStringLiteral("SI"));
             t.Post();
         }},
    };
    TConsultaDiaria& v = abrir();
    // Another data module on the same store, through which the record is changed without the hub
    // knowing.
    auto otro = segundoPuesto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        // The first case deletes the record, so each one starts by removing what may be left and
        // adding it afresh. Berta's stays, as the DELETE names the patient.
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM Permisos2 WHERE CODIGO_PACIENTE = ?"),
                        {QStringLiteral("00001")}, QStringLiteral("Permisos2"))
            .finish();
        anadirPermiso(*datos->Permisos2, QStringLiteral("00001"), fecha, QStringLiteral("NO"),
                      QStringLiteral("NO"));
        // The menu drops down before the other workstation acts. The item is therefore enabled
        // from a state that no longer holds when it is chosen, and the print has to look at the
        // record again.
        v.PopupMenu2Popup();
        ASSERT_TRUE(v.PermisoArmas1->isEnabled());

        db::Table& permisos = *otro->Permisos2;
        permisos.Open();
        ASSERT_TRUE(permisos.FindKey({QStringLiteral("00001"), fecha}));
        c.cambio(permisos);
        // Closed before printing, so that the message comes from what became of the record and not
        // from the other workstation still having the table open.
        permisos.Close();

        ScriptedDialogs guion;
        guion.onMessageNumber(94);
        v.PermisoArmas1->trigger();
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.seen().size(), 1) << "no file was asked for";
        EXPECT_FALSE(datos->Permisos2->Active());
        EXPECT_TRUE(datos->Doctores->Filtered());
    }
}

// An error while a document prints, after the users' filter was lifted for the certificates,
// leaves the users table filtered to the logged-in user and the tables let go.
TEST_P(ConsultaCertificadosTest, APrintThatFailsPutsTheUsersFilterBack)
{
    installReportTemplates(folder);
    // The folder "no-existe" is not created, so the document fails on writing its file. With the
    // templates installed, that is after they have been read and the users' filter lifted.
    impresion->informe(8).setOutputFileName(folder.path(QStringLiteral("no-existe/Permiso Armas.pdf")));
    TConsultaDiaria& v = abrirConPermisoArmas();
    const QString filtro = datos->Doctores->Filter();
    ASSERT_TRUE(datos->Doctores->Filtered());
    // The reverse sheet, which would ask for its file, does not print after the failure.
    EXPECT_FALSE(imprimirConError(v.PermisoArmas1).isEmpty());
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->Doctores->Filter(), filtro);
    // One record, the logged-in user's: the filter is in force again and not just its text put
    // back.
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    EXPECT_FALSE(datos->Permisos2->Active());
    EXPECT_FALSE(datos->Empresas->Active());
}

// A template that cannot be read stops the whole item before anything prints; without the
// certificate module the item says it is not available.
TEST_P(ConsultaCertificadosTest, APrintWithoutItsTemplatesReportsTheMissingFileAndPrintsNothing)
{
    // No templates are installed in this test, so the item stops on the first file it cannot read,
    // with the tables closed again.
    TConsultaDiaria& v = abrirConPermisoArmas();
    EXPECT_TRUE(imprimirConError(v.PermisoArmas1).contains(QStringLiteral("Permiso Armas.rtm")));
    EXPECT_FALSE(datos->Permisos2->Active());
    EXPECT_FALSE(datos->Empresas->Active());

    // The module is taken away while the hub is open and the item still enabled, so it is the
    // command itself that has to notice.
    impresion.reset();
    EXPECT_TRUE(imprimirConError(v.PermisoArmas1).contains(QStringLiteral("no está disponible")));
}

// Goes through the sources of the patient list: all of them, those booked today and the waiting
// room. A source with nobody in it gives its message and leaves the mode as it was. One with
// patients changes the mode and the caption and makes its patient the one in hand.
TEST_P(ConConsultaDiariaTest, PatientSources)
{
    anadirConsulta(QStringLiteral("00002"), QDate(2026, 2, 3), QStringLiteral("DE BERTA"));
    TConsultaDiaria& v = abrir();
    EXPECT_EQ(v.ListaBotones2->item(0)->text(), QStringLiteral("Sala de espera"));
    ScriptedDialogs guion;

    // An empty waiting room and nobody booked today: messages 60 and 65, the list unchanged.
    guion.onMessageNumber(60).onMessageNumber(65);
    v.ListaBotones2Elegir(0);
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 1);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes "));

    // Two appointments of the same patient today for ANA, one for LUIS's patient.
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("09:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("10:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("LUIS"), hoy, QStringLiteral("09:00"), QStringLiteral("00001"));
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 3);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes citados hoy "));
    EXPECT_TRUE(v.ListaPacientesHoy2->isVisible());
    // Two appointments of one patient make one row, and LUIS's patient is left out because the
    // user is ANA. The list is kept in AuxPacientes2, a table of the second database.
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxPacientes2")).toInt(), 1);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;DE BERTA")});

    // The waiting room with a patient: its first patient becomes the patient in hand.
    addRow(*datos->AuxPacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                  {"NOMBRE", QStringLiteral("Ana")},
                                  {"APELLIDOS", QStringLiteral("Alonso")}});
    v.ListaBotones2Elegir(0);
    EXPECT_EQ(ModoListaPacientes, 2);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes citados hoy en sala de espera "));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    // The entries change with the mode, so an index does not stand for a fixed command. With all
    // the patients listed, entry 1 led to those booked today; from the waiting room it leads back
    // to all of them.
    EXPECT_EQ(v.ListaBotones2->item(0)->text(), QStringLiteral("Citados hoy"));
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 1);
    EXPECT_TRUE(v.ListaPacientes->isVisible());
    EXPECT_TRUE(guion.allUsed());
}

// The certificate suite derives from the other fixture but needs an instantiation of its own; the
// tests of the base suite are not run again under it.
VELMORA_ENGINE_TESTS(ConConsultaDiariaTest);
VELMORA_ENGINE_TESTS(ConsultaCertificadosTest);

} // namespace
} // namespace velmora::test
