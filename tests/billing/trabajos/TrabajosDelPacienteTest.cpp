// The works window keeps the patient it was opened on, on each engine: inside the main window,
// the daily consultation opens the works of García with F7, then the consultation (alone, or
// opening the works of Pérez beside them) takes up Pérez; back in García's works window, every
// command acts on García, and the window still shows him.
#include "TrabajosFixture.h"

#include "billing/ConCobroEfectivo.h"
#include "billing/ConIntroTrabajos2.h"
#include "billing/ConModificarTrabajos2.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/ConValidarPresupuesto.h"
#include "billing/VentanasFacturacion.h"
#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/MarcoBusqueda.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace velmora::test {
namespace {

// Runs the main window with the daily consultation and one or two works windows, and checks that
// each works window stays on the patient it was opened for. The windows share one data module: a
// single works cursor and a single patient in hand, which the consultation moves to Pérez while
// García's window is open. The tests lay out fresh works and budgets, open the windows through the
// consultation, bring a works window back to the front, and then give it commands. Results are
// read from the store as well as from the grid, because a command that followed the shared patient
// would leave its mark on Pérez's rows.
class TrabajosDelPacienteTest : public TrabajosTest
{
protected:
    // Taken once per test, so the consultations, works and budgets are dated from the same day
    // even if a run crosses midnight.
    const QDate hoy = QDate::currentDate();

    // Returns early when the base fixture has no data module, which leaves `principal` null;
    // TearDown relies on that. The window classes are registered before the main window is built,
    // since the tests ask for the consultation by its class name.
    void SetUp() override
    {
        TrabajosTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
        registrarVentanasClinica();
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        EdicionReducida = 0;
        // Each patient has a consultation today: the hub opens its sections on one.
        for (const QString& codigo : {kGarcia, kPerez})
            datos->Database1
                ->execWrite(
                    QStringLiteral(
                        "INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, DIAGNOSTICO) VALUES (?, ?, ?)"),
                    {codigo, hoy, QStringLiteral("REVISION")}, QStringLiteral("Consulta"))
                .finish();
        principal = std::make_unique<TMain>();
        ASSERT_TRUE(showActive(*principal));
    }

    // Windows go first, then the main window, then the base fixture, so the windows are gone
    // before the base tears its part down. A failed wait inside cerrarVentanas returns only from
    // that helper, so the main window is still destroyed.
    void TearDown() override
    {
        if (principal) {
            cerrarVentanas();
            principal.reset();
        }
        Main = nullptr;
        ModoListaPacientes = 1;
        TrabajosTest::TearDown();
    }

    // Waits until the MDI area lists no window, because a closed subwindow may leave the list only
    // once events are processed. Needs `principal` to exist.
    void cerrarVentanas()
    {
        principal->areaHijas()->closeAllSubWindows();
        ASSERT_TRUE(waitFor([this] { return principal->areaHijas()->subWindowList().isEmpty(); }));
    }

    // Each patient with a work of his own and an accepted budget with a line pending; nothing else.
    void trabajosYPresupuestos()
    {
        // The windows closed last time gave their tables back.
        for (db::Table* t :
             {datos->Trabajos, datos->Entregas, datos->PresupuestosCabecera, datos->Presupuestos,
              datos->Pacientes, datos->Pruebas, datos->Busquedas, datos->AuxAgendaConsulta})
            if (!t->Active())
                t->Open();
        // Emptying the four tables makes the later counts exact: after this, each patient has one
        // work (García 30, Pérez 50) and one accepted budget line (45 and 90). The amounts all
        // differ, so a figure on screen tells whose row it came from.
        for (const char* tabla : {"Trabajos", "Entregas", "Presupuestos", "PresupuestosCabecera"})
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)), {},
                            QString::fromLatin1(tabla))
                .finish();
        suyo = trabajo(hoy.addDays(-2), 30.0, QStringLiteral("ANA"));
        ajeno = trabajo(hoy.addDays(-2), 50.0, QStringLiteral("ANA"), {}, kPerez);
        presupuesto(QStringLiteral("0007"), kGarcia, true, hoy, {{12, QStringLiteral("Empaste"), 45.0}});
        presupuesto(QStringLiteral("0008"), kPerez, true, hoy, {{13, QStringLiteral("Corona"), 90.0}});
    }

    // Collects the open MDI children whose widget is a T, and returns an empty list when there is
    // none. Callers check the size before relying on first() wherever the number of windows
    // matters.
    template <class T> QList<T*> hijas()
    {
        QList<T*> ventanas;
        for (QMdiSubWindow* marco : principal->areaHijas()->subWindowList())
            if (auto* v = qobject_cast<T*>(marco->widget()))
                ventanas << v;
        return ventanas;
    }

    // The assertion needs a void function and ends only this helper: on failure the test is marked
    // failed but the caller carries on.
    static void activar(QWidget* ventana) { ASSERT_TRUE(activateFrameOf(*ventana)); }

    // The hub takes up `apellidos`' patient, and opens his works with F7 when `trabajos`.
    void enLaConsulta(TConsultaDiaria& hub, const QString& apellidos, bool trabajos)
    {
        activar(&hub);
        clickLineOf(hub.ListaPacientes, apellidos);
        if (trabajos)
            QTest::keyClick(&hub, Qt::Key_F7);
    }

    // Counts in the database by patient code, so the answer doesn't depend on which patient the
    // shared cursor is limited to.
    qint64 trabajosDe(const QString& paciente)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE CODIGO_PACIENTE = ?"), {paciente})
            .toLongLong();
    }

    // A click on the first work of the grid, as the person selects one.
    static void elegirPrimero(TTrabajosConsulta& v)
    {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the grid itself. The grid needs at least one row, or the index is invalid and the
        // click selects nothing.
        const QModelIndex celda = v.Rejilla->model()->index(0, 0);
        QTest::mouseClick(v.Rejilla->viewport(), Qt::LeftButton, {}, v.Rejilla->visualRect(celda).center());
    }

    // The TOTAL column of the grid, top to bottom, as the person reads it.
    static QStringList totalesMostrados(TTrabajosConsulta& v)
    {
        // Reads model column 7 as displayed text and trims the padding, so a work of 30 compares
        // as "30.00". An empty grid gives an empty list.
        QStringList totales;
        const QAbstractItemModel* modelo = v.Rejilla->model();
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            totales << modelo->index(fila, 7).data().toString().trimmed();
        return totales;
    }

    // The AUX keys of the two seeded works. trabajosYPresupuestos assigns new ones on each call,
    // and the checks below read these members when they run, so they see the keys of the current
    // pass.
    qint64 suyo = 0;  // García's work
    qint64 ajeno = 0; // Pérez's work
    std::unique_ptr<TMain> principal;
};

// Two ways of moving the consultation to Pérez times six commands makes twelve passes, each
// starting from closed windows and fresh rows, so no command sees what an earlier one stored.
TEST_P(TrabajosDelPacienteTest, EveryCommandActsOnThePatientTheWindowShows)
{
    const struct
    {
        const char* otraVentana;
        bool abreTrabajos; // the hub opens Pérez's works beside García's
    } otras[] = {{"the consultation takes up Pérez", false}, {"a second works window opens on Pérez", true}};
    // `orden` gives the command to the window and answers its dialogs; `comprobar` then looks at
    // what was stored. Each script is set up before the click or key, because the dialog is
    // answered while that call is still running, and allUsed() afterwards proves it really
    // appeared.
    const struct
    {
        const char* nombre;
        std::function<void(TTrabajosConsulta&)> orden;
        std::function<void()> comprobar;
    } ordenes[] = {
        {"&Introducir",
         [](TTrabajosConsulta& v) {
             ScriptedDialogs guion;
             guion.onDialog(QStringLiteral("TIntroTrabajos2"), [](QDialog& d) {
                 auto& dialogo = dynamic_cast<TIntroTrabajos2&>(d);
                 // This lambda captures nothing, so it reaches the data module through the global
                 // `Datos` and not the fixture's `datos`. The concept is set in code, so its
                 // change handler is called by hand before the price goes in.
                 ponerBusqueda(*Datos->BusquedasBUSCAR_PRUEBA, 2);
                 dialogo.ComboDescripcionChange();
                 dialogo.CurrencyEdit2->ponerPrecio(10.0);
                 dialogo.BotonAceptar->click();
                 return dialogo.result();
             });
             v.BotonIntroducir->click();
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             // One seeded work plus the new one makes 2 for García. Stored under the patient in
             // hand, it would give 1 and 2 instead. The cursor's count of 2 also shows it is
             // limited to García, as the table holds 3 works.
             EXPECT_EQ(trabajosDe(kGarcia), 2);
             EXPECT_EQ(trabajosDe(kPerez), 1);
             EXPECT_EQ(datos->Trabajos->RecordCount(), 2) << "the grid shows the new work";
         }},
        {"&Modificar",
         [](TTrabajosConsulta& v) {
             elegirPrimero(v);
             ScriptedDialogs guion;
             guion.onDialog(QStringLiteral("TModificarTrabajos2"), [](QDialog& d) {
                 auto& dialogo = dynamic_cast<TModificarTrabajos2&>(d);
                 // Pérez's work would show 50 here, so this catches the wrong record before
                 // anything is changed.
                 EXPECT_DOUBLE_EQ(dialogo.CurrencyEdit2->value(), 30.0) << "García's work";
                 dialogo.CurrencyEdit2->ponerPrecio(25.0);
                 dialogo.BotonAceptar->click();
                 return dialogo.result();
             });
             v.BotonModificar->click();
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             EXPECT_DOUBLE_EQ(deTrabajo(suyo, "TOTAL").toDouble(), 25.0);
             EXPECT_DOUBLE_EQ(deTrabajo(ajeno, "TOTAL").toDouble(), 50.0);
         }},
        {"&Eliminar",
         [](TTrabajosConsulta& v) {
             elegirPrimero(v);
             ScriptedDialogs guion;
             guion.onMessageNumber(38, QDialog::Accepted);
             v.BotonEliminar->click();
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             EXPECT_EQ(trabajosCon(suyo), 0);
             EXPECT_EQ(trabajosCon(ajeno), 1);
         }},
        {"Validar",
         [](TTrabajosConsulta& v) {
             ScriptedDialogs guion;
             guion.onDialog(QStringLiteral("TValidarPresupuesto"), [](QDialog& d) {
                 auto& validar = dynamic_cast<TValidarPresupuesto&>(d);
                 // Both patients have an accepted budget with a pending line, so a list of one
                 // shows it is limited to one patient; the number 0007 then tells which.
                 EXPECT_EQ(validar.Lista->count(), 1);
                 // The count is tested again because the expectation above doesn't stop the
                 // lambda, and item(0) on an empty list returns null.
                 EXPECT_TRUE(validar.Lista->count() > 0 &&
                             validar.Lista->item(0)->text().startsWith(QStringLiteral("0007")))
                     << "García's budget";
                 QTest::keyClick(&validar, Qt::Key_F12);
                 QTest::keyClick(&validar, Qt::Key_F9);
                 QTest::keyClick(&validar, Qt::Key_Escape);
                 return validar.result();
             });
             QTest::keyClick(&v, Qt::Key_F10);
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             EXPECT_EQ(
                 valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM Trabajos WHERE NUMERO_PRESUPUESTO = ?"),
                       {QStringLiteral("0007")})
                     .toString(),
                 kGarcia);
             // Budget 0008 has a single line, and both REALIZADO and AUXCONSULTA must still be
             // null on it.
             EXPECT_EQ(estadoLineas(QStringLiteral("0008")), (QList<QVariantList>{{QVariant(), QVariant()}}))
                 << "Pérez's line stays pending";
             EXPECT_EQ(trabajosDe(kPerez), 1);
             EXPECT_EQ(datos->Trabajos->RecordCount(), 2) << "the grid shows the validated work";
         }},
        {"Entrega",
         [](TTrabajosConsulta& v) {
             ScriptedDialogs guion;
             guion.onDialog(QStringLiteral("TCobroEfectivo"), [](QDialog& d) {
                 auto& cobro = dynamic_cast<TCobroEfectivo&>(d);
                 // García owes 30; Pérez's work alone would read 50, and both together 80.
                 EXPECT_EQ(cobro.LCDLabel1->text(), QStringLiteral("Total      30.00")) << "what García owes";
                 cobro.CurrencyEdit1->setFocus();
                 QTest::keyClicks(cobro.CurrencyEdit1, QStringLiteral("30"));
                 cobro.BotonAceptar->click();
                 return cobro.result();
             });
             QTest::keyClick(&v, Qt::Key_F8);
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             EXPECT_DOUBLE_EQ(deTrabajo(suyo, "COBRADO").toDouble(), 30.0);
             // The seeded work is stored without a COBRADO value, so null and zero both count as
             // nothing paid.
             EXPECT_TRUE(deTrabajo(ajeno, "COBRADO").isNull() ||
                         deTrabajo(ajeno, "COBRADO").toDouble() == 0.0);
             EXPECT_EQ(registros(ajeno), 0);
         }},
        {"Imprimir",
         [&](TTrabajosConsulta& v) {
             ScriptedDialogs guion;
             guion.onDialog(QStringLiteral("ReportPreview"), [](QDialog& d) {
                 // Saving from the preview asks for a file name, which the onFile answer below
                 // supplies.
                 dynamic_cast<report::PreviewWindow&>(d).saveButton()->click();
                 return int(QDialog::Accepted);
             });
             guion.onFile(folder.path(QStringLiteral("lista.pdf")));
             QTest::keyClick(&v, Qt::Key_F12);
             EXPECT_TRUE(guion.allUsed());
         },
         [&] {
             const QString texto = pdfPages(folder.path(QStringLiteral("lista.pdf"))).join(QLatin1Char('\n'));
             EXPECT_TRUE(texto.contains(kGarcia)) << texto.toStdString();
             EXPECT_FALSE(texto.contains(kPerez)) << texto.toStdString();
             EXPECT_TRUE(texto.contains(QStringLiteral("30.00")));
             EXPECT_FALSE(texto.contains(QStringLiteral("50.00"))) << "only García's works";
         }},
    };
    for (const auto& otra : otras) {
        for (const auto& orden : ordenes) {
            SCOPED_TRACE(std::string(otra.otraVentana) + ", then " + orden.nombre);
            cerrarVentanas();
            trabajosYPresupuestos();
            ASSERT_TRUE(principal->abrirVentana(4, QStringLiteral("TConsultaDiaria")));
            ASSERT_EQ(hijas<TConsultaDiaria>().size(), 1);
            TConsultaDiaria& hub = *hijas<TConsultaDiaria>().first();
            enLaConsulta(hub, QStringLiteral("García Núñez"), true);
            ASSERT_EQ(hijas<TTrabajosConsulta>().size(), 1);
            TTrabajosConsulta& garcia = *hijas<TTrabajosConsulta>().first();
            ASSERT_EQ(garcia.paciente(), kGarcia);

            enLaConsulta(hub, QStringLiteral("Pérez"), otra.abreTrabajos);
            // The premise of the test: the shared patient in hand is now Pérez while García's
            // window is still open. Without this, the checks that follow would prove nothing.
            ASSERT_EQ(PacienteActual(*datos), kPerez);
            ASSERT_EQ(hijas<TTrabajosConsulta>().size(), otra.abreTrabajos ? 2 : 1);

            // Coming to the front is what must bring the shared cursor back to García, so the
            // texts and totals are checked before the command is given.
            activar(&garcia);
            EXPECT_EQ(garcia.CampoCodigo->text(), kGarcia);
            EXPECT_EQ(garcia.Label1->text(), QStringLiteral(" García Núñez, Juan"));
            EXPECT_EQ(totalesMostrados(garcia), QStringList{QStringLiteral("30.00")}) << "García's works";
            orden.orden(garcia);
            orden.comprobar();
            EXPECT_EQ(garcia.CampoCodigo->text(), kGarcia) << "the window never changes patient";
            EXPECT_EQ(garcia.Label1->text(), QStringLiteral(" García Núñez, Juan"));
        }
    }
}

// Two works windows of two patients: coming back to the front, each shows its patient's works
// with the work its person selected; closing either leaves the other its works and its commands.
TEST_P(TrabajosDelPacienteTest, ClosingOneOfTwoWorksWindowsLeavesTheOtherItsWorksAndItsSelection)
{
    const struct
    {
        const char* nombre;
        bool cierraGarcia; // the window closed is García's (else Pérez's)
    } casos[] = {{"Pérez's window closes", false}, {"García's window closes", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cerrarVentanas();
        trabajosYPresupuestos();
        // Dated a day after the seeded works, the second ones are expected on row 1, the row
        // elegirSegundo clicks.
        const qint64 otroSuyo = trabajo(hoy.addDays(-1), 40.0, QStringLiteral("LUIS"));
        const qint64 otroAjeno = trabajo(hoy.addDays(-1), 60.0, QStringLiteral("LUIS"), {}, kPerez);
        ASSERT_TRUE(principal->abrirVentana(4, QStringLiteral("TConsultaDiaria")));
        TConsultaDiaria& hub = *hijas<TConsultaDiaria>().first();
        enLaConsulta(hub, QStringLiteral("García Núñez"), true);
        ASSERT_EQ(hijas<TTrabajosConsulta>().size(), 1);
        TTrabajosConsulta& garcia = *hijas<TTrabajosConsulta>().first();
        // The person selects García's second work, then opens Pérez's works and selects his.
        const auto elegirSegundo = [](TTrabajosConsulta& v) {
            const QModelIndex celda = v.Rejilla->model()->index(1, 0);
            QTest::mouseClick(v.Rejilla->viewport(), Qt::LeftButton, {},
                              v.Rejilla->visualRect(celda).center());
        };
        elegirSegundo(garcia);
        // TrabajosAUX reads the record under the shared cursor, so this confirms that the click in
        // the grid moved it.
        ASSERT_EQ(datos->TrabajosAUX->AsInteger(), otroSuyo);
        enLaConsulta(hub, QStringLiteral("Pérez"), true);
        ASSERT_EQ(hijas<TTrabajosConsulta>().size(), 2);
        TTrabajosConsulta* perez = nullptr;
        // Finds Pérez's window as the one that isn't García's, without relying on the order of the
        // list.
        for (TTrabajosConsulta* v : hijas<TTrabajosConsulta>())
            if (v != &garcia)
                perez = v;
        ASSERT_NE(perez, nullptr);
        ASSERT_EQ(perez->paciente(), kPerez);
        elegirSegundo(*perez);
        ASSERT_EQ(datos->TrabajosAUX->AsInteger(), otroAjeno);

        // Both windows move the same cursor, so returning to one must restore its patient's rows
        // and also the selected record; the second row, not the first, shows that the selection
        // was really kept.
        activar(&garcia);
        EXPECT_EQ(totalesMostrados(garcia), (QStringList{QStringLiteral("30.00"), QStringLiteral("40.00")}));
        EXPECT_EQ(datos->TrabajosAUX->AsInteger(), otroSuyo) << "García's selection kept";
        EXPECT_EQ(garcia.Rejilla->currentIndex().row(), 1);
        activar(perez);
        EXPECT_EQ(totalesMostrados(*perez), (QStringList{QStringLiteral("50.00"), QStringLiteral("60.00")}));
        EXPECT_EQ(datos->TrabajosAUX->AsInteger(), otroAjeno) << "Pérez's selection kept";

        TTrabajosConsulta& cerrada = caso.cierraGarcia ? garcia : *perez;
        TTrabajosConsulta& abierta = caso.cierraGarcia ? *perez : garcia;
        const QString paciente = abierta.paciente();
        const qint64 elegido = caso.cierraGarcia ? otroAjeno : otroSuyo;
        // With the work entered below.
        const QString total =
            caso.cierraGarcia ? QStringLiteral("Total     120.00") : QStringLiteral("Total      80.00");
        activar(&cerrada);
        QTest::keyClick(&cerrada, Qt::Key_Escape);
        // Waits for the window to leave the MDI list; `cerrada` must not be used from here on, as
        // its window may be destroyed.
        ASSERT_TRUE(waitFor([&] { return hijas<TTrabajosConsulta>().size() == 1; }));

        activar(&abierta);
        // The closing window shares this table with the one left, so closing it there would leave
        // the other without rows or commands.
        ASSERT_TRUE(datos->Trabajos->Active()) << "the works stay open for the window left";
        EXPECT_EQ(totalesMostrados(abierta).size(), 2);
        EXPECT_EQ(datos->TrabajosAUX->AsInteger(), elegido);

        // "&Introducir" stores a work the grid shows.
        ScriptedDialogs alta;
        alta.onDialog(QStringLiteral("TIntroTrabajos2"), [](QDialog& d) {
            auto& dialogo = dynamic_cast<TIntroTrabajos2&>(d);
            ponerBusqueda(*Datos->BusquedasBUSCAR_PRUEBA, 2);
            dialogo.ComboDescripcionChange();
            dialogo.CurrencyEdit2->ponerPrecio(10.0);
            dialogo.BotonAceptar->click();
            return dialogo.result();
        });
        abierta.BotonIntroducir->click();
        EXPECT_TRUE(alta.allUsed());
        EXPECT_EQ(trabajosDe(paciente), 3);
        EXPECT_EQ(totalesMostrados(abierta).size(), 3) << "the grid shows the new work";

        // "Entrega" takes a payment over the window's patient's works.
        ScriptedDialogs entrega;
        entrega.onDialog(QStringLiteral("TCobroEfectivo"), [&](QDialog& d) {
            auto& cobro = dynamic_cast<TCobroEfectivo&>(d);
            EXPECT_EQ(cobro.LCDLabel1->text(), total) << "what the patient owes";
            // Cancelled, since only the total offered matters here; no payment is entered.
            cobro.BotonCancelar->click();
            return cobro.result();
        });
        QTest::keyClick(&abierta, Qt::Key_F8);
        EXPECT_TRUE(entrega.allUsed());
    }
}

VELMORA_ENGINE_TESTS(TrabajosDelPacienteTest);

} // namespace
} // namespace velmora::test
