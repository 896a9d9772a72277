// The budget windows driven as a person uses them, on each engine: a standard budget made and
// priced through its line dialogs, the frozen accepted budget, the users table left as the login
// left it, a patient's budgets opened from the patient file in the dental mode, the colour of a
// line that became a work, and the printed budget.
#include "PresupuestosFixture.h"

#include "billing/ConBuscarPresupuesto.h"
#include "billing/ConIntroTrabajos.h"
#include "billing/ConIntroTrabajosEstandar.h"
#include "billing/ConModificarTrabajosEstandar.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/ConObservacionesPresupuestos.h"
#include "billing/ConPresupuesto.h"
#include "billing/ConPresupuestoEstandar.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/ConValidarPresupuesto.h"
#include "billing/VentanasFacturacion.h"
#include "core/ConMain.h"
#include "core/MarcoBusqueda.h"
#include "core/PacienteActual.h"
#include "patients_agenda/ConBusquedaPacientes.h"
#include "patients_agenda/ConPaciente.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TDrawDBGrid.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace velmora::test {
namespace {

// Every test drives real windows over one shared set of budget tables, so what a window shows
// depends on where those cursors stand. Tests of the standard budget keep their window in ventana
// and work it with pulsar and introducir; those of the patient file open theirs as children of
// main, which owns them. Modal dialogs are answered by scripts that must be queued before the key
// or click that opens them. Results are read both from the cursors, as numeroMostrado does, and
// from the database by SQL, which the windows' filters don't affect.
class VentanasPresupuestoTest : public PresupuestosTest
{
protected:
    void SetUp() override
    {
        PresupuestosTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
    }

    void TearDown() override
    {
        // A test may have closed its window already, so only a visible one is closed here.
        if (ventana && ventana->isVisible())
            ventana->close();
        ventana.reset();
        if (main) {
            main->areaHijas()->closeAllSubWindows();
            // The child windows may need the event loop to go away, so the list must be empty
            // before the main window that holds them is destroyed.
            waitFor([this] { return main->areaHijas()->subWindowList().isEmpty(); });
        }
        main.reset();
        // This is a global that several tests set to SI; left so, it would carry the dental mode
        // into the next test.
        ModoDental = QStringLiteral("NO");
        PresupuestosTest::TearDown();
    }

    TPresupuestoEstandar& abrirEstandar()
    {
        auto* v = new TPresupuestoEstandar;
        // The member takes ownership at once, and the reference returned is good until ventana is
        // reset.
        ventana.reset(v);
        EXPECT_TRUE(showActive(*v));
        return *v;
    }

    void pulsar(int tecla)
    {
        QWidget* foco = QApplication::focusWidget();
        // The key goes to the control with the focus if it is inside the window, and to the window
        // itself otherwise, so shortcuts are tried from where a person would press them. ventana
        // must be set.
        QTest::keyClick(foco && ventana->isAncestorOf(foco) ? foco : ventana.get(), Qt::Key(tecla));
    }

    // "&Introducir" with the add dialog answered: concept `concepto`, then the values typed.
    void introducir(int concepto, double cantidad, double precio, double descuento,
                    const std::function<void(TIntroTrabajosEstandar&)>& comprobar = {})
    {
        ScriptedDialogs dialogs;
        // The handler runs inside the click on "Introducir" further down, while the dialog is
        // open, so capturing the arguments by reference is sound.
        dialogs.onDialog(QStringLiteral("TIntroTrabajosEstandar"), [&](QDialog& d) {
            auto& dialogo = dynamic_cast<TIntroTrabajosEstandar&>(d);
            // Choosing the concept takes two steps: the search field gets the code, then the
            // change handler is called by hand so that the dialog fills in what depends on the
            // concept.
            ponerBusqueda(*datos->BusquedasBUSCAR_PRUEBA, concepto);
            dialogo.ComboDescripcionChange();
            // The check runs after the concept is chosen and before any value is typed, which is
            // the only moment when the proposed price can be seen.
            if (comprobar)
                comprobar(dialogo);
            dialogo.CurrencyEdit1->ponerPrecio(cantidad);
            dialogo.CurrencyEdit2->ponerPrecio(precio);
            dialogo.CurrencyEdit3->ponerPrecio(descuento);
            dialogo.BotonAceptar->click();
            return dialogo.result();
        });
        // The cast is unchecked, so ventana must hold one of the budget windows when introducir is
        // called.
        static_cast<TVentanaPresupuesto&>(*ventana).BotonIntroducir->click();
        EXPECT_TRUE(dialogs.allUsed());
    }

    // This is the number on the current row of the shared header table, whichever window put it
    // there, and not the text of any window.
    QString numeroMostrado() { return datos->PresupuestosCabeceraNUMERO_PRESUPUESTO->AsString(); }

    // Only a window opened outside the main one is kept here; the children of main are never
    // stored in it.
    std::unique_ptr<ui::FormBase> ventana;
    std::unique_ptr<TMain> main;
};

TEST_P(VentanasPresupuestoTest, ABudgetMadeAndPricedThroughItsDialogs)
{
    TPresupuestoEstandar& v = abrirEstandar();
    // Without budgets only "Nuevo", "Buscar" and "Salir" act.
    for (QWidget* boton : std::initializer_list<QWidget*>{v.BotonBorrar, v.BotonAceptar, v.BotonImprimir,
                                                          v.BotonObserv, v.BotonIntroducir, v.BotonModificar,
                                                          v.BotonEliminar, v.BotonInicio, v.BotonFinal})
        EXPECT_FALSE(boton->isEnabled()) << boton->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonBuscarPresupuesto->isEnabled());

    pulsar(Qt::Key_F4);
    EXPECT_EQ(numeroMostrado(), QStringLiteral("0001"));
    EXPECT_EQ(v.CampoPedido->text(), QStringLiteral("0001"));
    EXPECT_EQ(v.DBEdit3->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(v.BotonIntroducir->isEnabled());
    EXPECT_FALSE(v.BotonModificar->isEnabled()) << "no line yet";

    // Without patient the concept is proposed at price 0.
    introducir(1, 2, 10.0, 10, [](TIntroTrabajosEstandar& d) {
        // The proposal is seen here at 0, before introducir types the price of 10.
        EXPECT_DOUBLE_EQ(d.CurrencyEdit2->value(), 0.0);
        EXPECT_EQ(d.ComboDoctor->value().toString(), QStringLiteral("ANA")) << "the budget's user";
    });
    EXPECT_TRUE(v.BotonModificar->isEnabled());
    // 2 at 10.00 less 10 % is 18.00, and the header must carry the same sum as its only line.
    EXPECT_EQ(totalesLineas(QStringLiteral("0001")), (QVariantList{18.0}));
    EXPECT_DOUBLE_EQ(totalGuardado(QStringLiteral("0001")).toDouble(), 18.0);

    // With a patient, his company's tariff.
    datos->PresupuestosCabecera->Edit();
    datos->PresupuestosCabeceraCODIGO_PACIENTE->setAsString(kGarcia);
    datos->PresupuestosCabecera->Post();
    introducir(1, 1, 45.0, 0,
               [](TIntroTrabajosEstandar& d) { EXPECT_DOUBLE_EQ(d.CurrencyEdit2->value(), 45.0); });
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("García Núñez, Juan"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM Presupuestos WHERE TOTAL = 45")).toString(),
              kGarcia)
        << "a new line takes the header's patient";

    // Esc in the modify dialog saves what was typed and moves the header by the difference.
    datos->Presupuestos->First();
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TModificarTrabajosEstandar"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TModificarTrabajosEstandar&>(d);
        EXPECT_DOUBLE_EQ(dialogo.CurrencyEdit1->value(), 2.0);
        // The dialog has to be on screen before the box can take the focus.
        dialogo.show();
        dialogo.CurrencyEdit1->setFocus();
        dialogo.CurrencyEdit1->selectAll();
        typeText(dialogo.CurrencyEdit1, QStringLiteral("3"));
        // Esc is pressed with the focus still in the box, so the figure just typed has not been
        // settled by moving to another control.
        QTest::keyClick(dialogo.CurrencyEdit1, Qt::Key_Escape);
        return dialogo.result();
    });
    v.BotonModificar->click();
    EXPECT_TRUE(dialogs.allUsed());
    // The first line goes from 18 to 3 at 10.00 less 10 %, which is 27. The header stood at 18 +
    // 45 = 63 and moves by the difference of 9, to 72.
    EXPECT_EQ(totalesLineas(QStringLiteral("0001")), (QVariantList{27.0, 45.0}));
    EXPECT_DOUBLE_EQ(totalGuardado(QStringLiteral("0001")).toDouble(), 72.0);

    // The second line deleted after question 49.
    datos->Presupuestos->Last();
    ScriptedDialogs borrar;
    borrar.onMessageNumber(49, QDialog::Accepted);
    v.BotonEliminar->click();
    EXPECT_TRUE(borrar.allUsed());
    EXPECT_EQ(totalesLineas(QStringLiteral("0001")), (QVariantList{27.0}));
    // The header gives up the 45 of the deleted line: 72 - 45 = 27.
    EXPECT_DOUBLE_EQ(totalGuardado(QStringLiteral("0001")).toDouble(), 27.0);
}

TEST_P(VentanasPresupuestoTest, AnAcceptedBudgetRefusesChangesButNotDatesPatientOrPrint)
{
    TPresupuestoEstandar& v = abrirEstandar();
    pulsar(Qt::Key_F4);
    introducir(1, 2, 10.0, 10);

    // "Cancelar" on either question leaves it open.
    for (const int cancelada : {4, 3}) {
        ScriptedDialogs dialogs;
        // In the first pass question 4 is refused, so question 3 is not scripted at all; in the
        // second, question 4 is accepted and question 3 refused. ACEPTADO must stay null after
        // both, since a half-finished acceptance would lock the budget.
        dialogs.onMessageNumber(4, cancelada == 4 ? QDialog::Rejected : QDialog::Accepted);
        if (cancelada == 3)
            dialogs.onMessageNumber(3, QDialog::Rejected);
        pulsar(Qt::Key_F10);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_TRUE(valor(QStringLiteral("SELECT ACEPTADO FROM PresupuestosCabecera")).isNull()) << cancelada;
    }
    {
        ScriptedDialogs dialogs;
        // Without a second argument the scripted message is answered with its default, which here
        // must mean yes to both questions.
        dialogs.onMessageNumber(4).onMessageNumber(3);
        pulsar(Qt::Key_F10);
        EXPECT_TRUE(dialogs.allUsed());
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT ACEPTADO FROM PresupuestosCabecera")).toString(),
              QStringLiteral("SI"));
    EXPECT_EQ(v.CampoAceptado->text(), QStringLiteral("SI"));

    // Buttons and keys are both tried, as a refusal placed on only one route would leave the other
    // open. The name is there to tell which order failed.
    const struct
    {
        const char* orden;
        std::function<void()> pulsarla;
    } rechazadas[] = {
        {"Introducir", [&] { v.BotonIntroducir->click(); }},
        {"Modificar", [&] { v.BotonModificar->click(); }},
        {"Eliminar", [&] { v.BotonEliminar->click(); }},
        {"Borrar", [&] { pulsar(Qt::Key_F9); }},
        {"Aceptar", [&] { pulsar(Qt::Key_F10); }},
    };
    for (const auto& orden : rechazadas) {
        ScriptedDialogs dialogs;
        // Each order must bring up message 156 and nothing else, so no dialog for adding or
        // changing a line is scripted.
        dialogs.onMessageNumber(156);
        orden.pulsarla();
        EXPECT_TRUE(dialogs.allUsed()) << orden.orden;
    }
    // The popup handler is called directly because it sets which entries are enabled; no menu
    // needs to open.
    v.MenuRejillaPopup();
    EXPECT_FALSE(v.Cargo1->isEnabled());
    // The line is still the one of 18.00, so none of the five orders changed anything before it
    // was refused.
    EXPECT_EQ(totalesLineas(QStringLiteral("0001")), (QVariantList{18.0}));

    // Dates and patient stay editable; the print shows the acceptance.
    EXPECT_TRUE(v.CampoFecha->isEnabled());
    EXPECT_TRUE(v.CampoFecha2->isEnabled());
    EXPECT_TRUE(v.CampoCodigoProveedor->isEnabled());
    const QString pdf = folder.path(QStringLiteral("presupuesto.pdf"));
    ScriptedDialogs dialogs;
    // The print opens a preview first, and the file name is asked for while the preview is still
    // open, from inside its save button. That is why both answers are queued before F12.
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
        dynamic_cast<report::PreviewWindow&>(d).saveButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.onFile(pdf);
    pulsar(Qt::Key_F12);
    EXPECT_TRUE(dialogs.allUsed());
    const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Acepto Presupuesto"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("LIMPIEZA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("18.00")));
}

TEST_P(VentanasPresupuestoTest, TheUsersTableKeepsTheLoginFilter)
{
    abrirEstandar();
    pulsar(Qt::Key_F4);
    // The login filter leaves one of the two users visible, which is what makes the counts below
    // tell a filtered table from an unfiltered one.
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    // The doctor list of a line still offers every user.
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TIntroTrabajosEstandar"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TIntroTrabajosEstandar&>(d);
        // The list has a dataset of its own with both users. Had the dialog lifted the filter from
        // the shared table to fill its list, the next check would see 2 there instead of 1.
        EXPECT_EQ(dialogo.ComboDoctor->listSource()->DataSet()->RecordCount(), 2);
        EXPECT_EQ(datos->Doctores->RecordCount(), 1);
        dialogo.BotonCancelar->click();
        return dialogo.result();
    });
    static_cast<TVentanaPresupuesto&>(*ventana).BotonIntroducir->click();
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
    // Closed here and not left to TearDown, because the filter and the current user must also
    // survive the closing.
    ventana->close();
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
}

TEST_P(VentanasPresupuestoTest, TheDoctorCellOfALineThatBecameAWorkIsLightRed)
{
    TPresupuestoEstandar& v = abrirEstandar();
    pulsar(Qt::Key_F4);
    introducir(1, 1, 10.0, 0);
    ui::CellFont fuente;
    // The colour needs both conditions: the line has become a work and the cell is the doctor's.
    // The second and third cases each drop one of them.
    const struct
    {
        QVariant realizado;
        const char* campo;
        QColor color;
    } casos[] = {
        {QStringLiteral("SI"), "USUARIO", QColor(255, 172, 172)},
        {QStringLiteral("SI"), "TOTAL", QColor(Qt::white)},
        {QVariant(), "USUARIO", QColor(Qt::white)},
    };
    for (const auto& caso : casos) {
        datos->Presupuestos->Edit();
        datos->PresupuestosREALIZADO->setValue(caso.realizado);
        datos->Presupuestos->Post();
        // The colour starts invalid on each pass, and an invalid QColor is not equal to white, so
        // the handler has to set white itself for the plain cells.
        QColor color;
        // The handler the grid would call while painting is called directly, so the colour is read
        // without looking at pixels.
        v.Rejilla->OnDrawFieldCellEvent(
            v.Rejilla, datos->Presupuestos->FieldByName(QString::fromLatin1(caso.campo)), color, fuente);
        EXPECT_EQ(color, caso.color) << caso.campo << " " << caso.realizado.toString().toStdString();
    }
}

TEST_P(VentanasPresupuestoTest, ThePatientFileOpensThePatientsBudgetsInTheDentalMode)
{
    // The mode is set before any window exists, since the patient file already shows its button as
    // "Presupuestos" when it opens.
    ModoDental = QStringLiteral("SI");
    registrarVentanasPacientesAgenda();
    // A budget of another patient, already there.
    nuevoEstandar();
    main = std::make_unique<TMain>();
    ASSERT_TRUE(showActive(*main));
    // With the index name empty the table goes by its primary key, so FindKey can be given a
    // patient code; a surname index would compare it with surnames.
    datos->Pacientes->setIndexName(QString());
    ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
    main->abrirVentana(5, QStringLiteral("TPaciente"));
    TPaciente* ficha = nullptr;
    for (QMdiSubWindow* hija : main->areaHijas()->subWindowList())
        if (auto* f = qobject_cast<TPaciente*>(hija->widget()))
            ficha = f;
    ASSERT_NE(ficha, nullptr);
    // The button works on the current row of the patients table, so García is looked up again
    // after the patient file has opened.
    ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
    EXPECT_EQ(ficha->BCitas->text(), QStringLiteral("&Presupuestos"));
    ficha->BCitas->click();

    TPresupuesto* presupuestos = nullptr;
    for (QMdiSubWindow* hija : main->areaHijas()->subWindowList())
        if (auto* p = qobject_cast<TPresupuesto*>(hija->widget()))
            presupuestos = p;
    ASSERT_NE(presupuestos, nullptr);
    EXPECT_EQ(presupuestos->paciente(), kGarcia);
    EXPECT_EQ(presupuestos->windowTitle(), QStringLiteral("Presupuestos del paciente: García Núñez, Juan"));
    // This global is true while a patient's budgets are open; the end of the test waits for it to
    // go back to false.
    EXPECT_TRUE(PresupuestoAbierto);
    EXPECT_FALSE(presupuestos->BotonIntroducir->isEnabled()) << "the other patient's budget is not shown";

    // Budgets of other patients that appear meanwhile stay out of it.
    datos->Database1
        ->execWrite(
            QStringLiteral(
                "INSERT INTO PresupuestosCabecera (NUMERO_PRESUPUESTO, CODIGO_PACIENTE) VALUES (?, ?)"),
            {QStringLiteral("0500"), kPerez}, QStringLiteral("PresupuestosCabecera"))
        .finish();
    // The budget of Pérez was inserted straight into the database, not through the table this
    // window reads, so "Nuevo" is the first order that could bring it into view.
    presupuestos->BotonNuevo->click();
    EXPECT_EQ(datos->PresupuestosCabeceraCODIGO_PACIENTE->AsString(), kGarcia);
    // The count is the patient's own: García's first budget is 1 although two others are already
    // stored.
    EXPECT_EQ(datos->PresupuestosCabeceraCONTADOR_PRESUPUESTO->AsInteger(), 1);
    const QString suyo = numeroMostrado();
    // Going to the first budget would land on the one created before the window opened if the
    // limit to García's had been lost.
    presupuestos->BotonInicio->click();
    EXPECT_EQ(numeroMostrado(), suyo);
    EXPECT_EQ(datos->PresupuestosCabecera->RecordCount(), 1);

    // Its lines carry the teeth.
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TIntroTrabajos"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TIntroTrabajos&>(d);
        ponerBusqueda(*datos->BusquedasBUSCAR_PRUEBA, 2);
        dialogo.ComboDescripcionChange();
        EXPECT_DOUBLE_EQ(dialogo.CurrencyEdit2->value(), 0.0) << "no tariff price in a patient's budget";
        // The tooth is typed into this box and must reach the PIEZA column of the stored line,
        // read by SQL below.
        dialogo.Edit1->setText(QStringLiteral("36"));
        dialogo.CurrencyEdit2->ponerPrecio(50);
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    presupuestos->BotonIntroducir->click();
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(valor(QStringLiteral("SELECT PIEZA FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ?"), {suyo})
                  .toString(),
              QStringLiteral("36"));

    // Closed, the headers show every budget again.
    presupuestos->close();
    // The flag may change only after close returns, once the event loop has finished with the
    // window, so it is waited for before the filter is checked.
    waitFor([&] { return !PresupuestoAbierto; });
    EXPECT_FALSE(datos->PresupuestosCabecera->Filtered());
}

// The standard budget window and a patient's budgets share the budget tables inside the main
// window: each, coming back to the front, shows its own budget again before any command.
TEST_P(VentanasPresupuestoTest, ABudgetWindowBackInFrontShowsItsOwnBudget)
{
    ModoDental = QStringLiteral("SI");
    registrarVentanasPacientesAgenda();
    const QString delEstandar = nuevoEstandar(); // a budget of no patient's window
    main = std::make_unique<TMain>();
    ASSERT_TRUE(showActive(*main));
    // The argument is a null pointer that is never read; it only tells the lambda which window
    // class to look for. The result is the first child of that class, or null.
    const auto hija = [&]<class T>(T*) -> T* {
        for (QMdiSubWindow* marco : main->areaHijas()->subWindowList())
            if (auto* v = qobject_cast<T*>(marco->widget()))
                return v;
        return nullptr;
    };
    main->abrirVentana(55, QStringLiteral("TPresupuestoEstandar"));
    auto* estandar = hija(static_cast<TPresupuestoEstandar*>(nullptr));
    ASSERT_NE(estandar, nullptr);
    // Only one budget exists so far, so going to the last one puts the window on it.
    estandar->BotonFinal->click();
    ASSERT_EQ(numeroMostrado(), delEstandar);

    datos->Pacientes->setIndexName(QString());
    ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
    main->abrirVentana(5, QStringLiteral("TPaciente"));
    auto* ficha = hija(static_cast<TPaciente*>(nullptr));
    ASSERT_NE(ficha, nullptr);
    ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
    ficha->BCitas->click();
    auto* delPaciente = hija(static_cast<TPresupuesto*>(nullptr));
    ASSERT_NE(delPaciente, nullptr);
    delPaciente->BotonNuevo->click();
    const QString suyo = numeroMostrado();
    // The two numbers must differ, or the loop below could not tell which budget is shown.
    ASSERT_NE(suyo, delEstandar);

    // In the second round each window comes back after it has already been restored once, so a
    // place that is remembered only for the first return would fail.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        ASSERT_TRUE(activateFrameOf(*estandar));
        EXPECT_EQ(numeroMostrado(), delEstandar) << "the standard window shows the patient's budget";
        ASSERT_TRUE(activateFrameOf(*delPaciente));
        EXPECT_EQ(numeroMostrado(), suyo) << "the patient's window shows another budget";
        EXPECT_EQ(datos->PresupuestosCabeceraCODIGO_PACIENTE->AsString(), kGarcia);
    }
}

// Two patients' budget windows open from the patient file: each opens on its patient's first
// budget, comes back to the front on its budget and its selected line, and closing either leaves
// the other its tables and its commands.
TEST_P(VentanasPresupuestoTest, ClosingOneOfTwoPatientsBudgetWindowsLeavesTheOtherItsBudgetsAndItsLine)
{
    ModoDental = QStringLiteral("SI");
    registrarVentanasPacientesAgenda();
    // Every header is stored with a total of 30, so the lines given to a budget below add up to
    // it: 10 + 20 for 0001 and 0003, 30 for 0002.
    const auto cabecera = [&](const char* numero, const QString& paciente) {
        addRow(*datos->PresupuestosCabecera, {{"NUMERO_PRESUPUESTO", QString::fromLatin1(numero)},
                                              {"CODIGO_PACIENTE", paciente},
                                              {"FECHA_PRESUPUESTO", QDate::currentDate()},
                                              {"TOTAL", 30.0}});
    };
    const auto linea = [&](const char* numero, const QString& paciente, double total) {
        addRow(*datos->Presupuestos, {{"NUMERO_PRESUPUESTO", QString::fromLatin1(numero)},
                                      {"CODIGO_PACIENTE", paciente},
                                      {"CODIGO_PRUEBA", 1},
                                      {"NOMBRE_PRUEBA", QStringLiteral("LIMPIEZA")},
                                      {"CANTIDAD", 1},
                                      {"PRECIO", total},
                                      {"TOTAL", total}});
        // The highest AUX is taken as the key of the line just added, which holds because the key
        // grows and nothing else inserts lines in between.
        return valor(QStringLiteral("SELECT MAX(AUX) FROM Presupuestos")).toLongLong();
    };
    const auto hijas = [&]<class T>(T*) {
        QList<T*> ventanas;
        for (QMdiSubWindow* marco : main->areaHijas()->subWindowList())
            if (auto* v = qobject_cast<T*>(marco->widget()))
                ventanas << v;
        return ventanas;
    };
    // Counted by SQL, so the filter a window keeps on the headers has no part in the figure.
    const auto presupuestosDe = [&](const QString& paciente) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM PresupuestosCabecera WHERE CODIGO_PACIENTE = ?"),
                     {paciente})
            .toInt();
    };
    const auto elegirSegunda = [](TPresupuesto& v) {
        // Index 1 is the second row. It is picked with a real mouse click so that the grid's
        // selection and the table's cursor move together; the first row would prove nothing, as a
        // window could land there by default.
        const QModelIndex celda = v.Rejilla->model()->index(1, 1);
        QTest::mouseClick(v.Rejilla->viewport(), Qt::LeftButton, {}, v.Rejilla->visualRect(celda).center());
    };
    const struct
    {
        const char* nombre;
        bool cierraGarcia; // the window closed is García's (else Pérez's)
    } casos[] = {{"Pérez's window closes", false}, {"García's window closes", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts with both tables empty, since the one before has added a budget with
        // "Nuevo" and the numbers are stored again from 0001.
        for (const char* tabla : {"Presupuestos", "PresupuestosCabecera"})
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)), {},
                            QString::fromLatin1(tabla))
                .finish();
        cabecera("0001", kGarcia);
        linea("0001", kGarcia, 10.0);
        const qint64 suya = linea("0001", kGarcia, 20.0);
        // García's second budget gives the window something to open on by mistake; it must open on
        // 0001.
        cabecera("0002", kGarcia);
        linea("0002", kGarcia, 30.0);
        cabecera("0003", kPerez);
        linea("0003", kPerez, 10.0);
        const qint64 ajena = linea("0003", kPerez, 20.0);

        main = std::make_unique<TMain>();
        ASSERT_TRUE(showActive(*main));
        datos->Pacientes->setIndexName(QString());
        main->abrirVentana(5, QStringLiteral("TPaciente"));
        ASSERT_EQ(hijas(static_cast<TPaciente*>(nullptr)).size(), 1);
        TPaciente& ficha = *hijas(static_cast<TPaciente*>(nullptr)).first();
        ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
        ficha.BCitas->click();
        ASSERT_EQ(hijas(static_cast<TPresupuesto*>(nullptr)).size(), 1);
        TPresupuesto& garcia = *hijas(static_cast<TPresupuesto*>(nullptr)).first();
        EXPECT_EQ(numeroMostrado(), QStringLiteral("0001")) << "the first budget";
        elegirSegunda(garcia);
        ASSERT_EQ(datos->PresupuestosAUX->AsInteger(), suya);

        // The patient file comes to the front before the patient is changed, so that its button
        // opens the budgets of the new row.
        ASSERT_TRUE(activateFrameOf(ficha));
        ASSERT_TRUE(datos->Pacientes->FindKey({kPerez}));
        ficha.BCitas->click();
        ASSERT_EQ(hijas(static_cast<TPresupuesto*>(nullptr)).size(), 2);
        TPresupuesto* perez = nullptr;
        // Both windows are of the same class, so Pérez's is found as the one that is not García's.
        for (TPresupuesto* v : hijas(static_cast<TPresupuesto*>(nullptr)))
            if (v != &garcia)
                perez = v;
        ASSERT_NE(perez, nullptr);
        EXPECT_EQ(numeroMostrado(), QStringLiteral("0003"));
        elegirSegunda(*perez);
        ASSERT_EQ(datos->PresupuestosAUX->AsInteger(), ajena);

        ASSERT_TRUE(activateFrameOf(garcia));
        EXPECT_EQ(numeroMostrado(), QStringLiteral("0001"));
        // Two things must come back: the table's cursor on the line with this key and, below, the
        // grid's selection on its second row. Either could be restored without the other.
        EXPECT_EQ(datos->PresupuestosAUX->AsInteger(), suya) << "García's line kept";
        EXPECT_EQ(garcia.Rejilla->currentIndex().row(), 1);
        ASSERT_TRUE(activateFrameOf(*perez));
        EXPECT_EQ(numeroMostrado(), QStringLiteral("0003"));
        EXPECT_EQ(datos->PresupuestosAUX->AsInteger(), ajena) << "Pérez's line kept";

        // When Pérez's window closes, García's is left with budget 0001 and line suya; when
        // García's closes, Pérez's is left with 0003 and ajena.
        TPresupuesto& cerrada = caso.cierraGarcia ? garcia : *perez;
        TPresupuesto& abierta = caso.cierraGarcia ? *perez : garcia;
        const QString paciente = caso.cierraGarcia ? kPerez : kGarcia;
        // The window to close is in front first, so the tables stand on its budget at the moment
        // it goes.
        ASSERT_TRUE(activateFrameOf(cerrada));
        QTest::keyClick(&cerrada, Qt::Key_Escape);
        // Once this wait is over the closed window is gone from the list, and cerrada must not be
        // used any more.
        ASSERT_TRUE(waitFor([&] { return hijas(static_cast<TPresupuesto*>(nullptr)).size() == 1; }));

        ASSERT_TRUE(activateFrameOf(abierta));
        ASSERT_TRUE(datos->PresupuestosCabecera->Active() && datos->Presupuestos->Active())
            << "the budgets stay open for the window left";
        EXPECT_EQ(numeroMostrado(), caso.cierraGarcia ? QStringLiteral("0003") : QStringLiteral("0001"));
        EXPECT_EQ(datos->PresupuestosAUX->AsInteger(), caso.cierraGarcia ? ajena : suya);
        // The count before "Nuevo" is 2 for García and 1 for Pérez, so the new budget must make it
        // 3 or 2.
        const int antes = presupuestosDe(paciente);
        QTest::keyClick(&abierta, Qt::Key_F4);
        EXPECT_EQ(presupuestosDe(paciente), antes + 1) << "\"Nuevo\" stores the budget";
        EXPECT_EQ(datos->PresupuestosCabeceraCODIGO_PACIENTE->AsString(), paciente);

        // The windows are closed inside the loop because the next pass empties the tables they are
        // reading and makes a new main window.
        main->areaHijas()->closeAllSubWindows();
        ASSERT_TRUE(waitFor([&] { return main->areaHijas()->subWindowList().isEmpty(); }));
        main.reset();
    }
}

// Another workstation deletes the line whose notes are being typed: closing the notes says so,
// and nothing is written, on the line that follows or anywhere else.
TEST_P(VentanasPresupuestoTest, NotesOfALineDeletedElsewhereAreWrittenNowhere)
{
    abrirEstandar();
    pulsar(Qt::Key_F4);
    introducir(1, 1, 10.0, 0);
    // The second line is the one the cursor would fall on once the first is deleted, so notes
    // written to the wrong place would show up there.
    introducir(2, 1, 20.0, 0);
    auto& v = static_cast<TPresupuestoEstandar&>(*ventana);
    datos->Presupuestos->First();
    const qint64 borrada = datos->PresupuestosAUX->AsInteger();
    // This is a second data module that plays the other workstation, so the deletion doesn't pass
    // through the tables of the window being tested.
    std::unique_ptr<TDatos> otro = segundoPuesto();

    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TObservacionesPresupuestos"), [&](QDialog& d) {
        auto& notas = dynamic_cast<TObservacionesPresupuestos&>(d);
        // The deletion comes while the notes dialog is open, after it has been opened on a line
        // that still existed.
        otro->Database1
            ->execWrite(QStringLiteral("DELETE FROM Presupuestos WHERE AUX = ?"), {borrada},
                        QStringLiteral("Presupuestos"))
            .finish();
        // The person goes on typing whatever the dialog shows, then leaves it.
        QTest::keyClicks(notas.Memo1, QStringLiteral("URGENTE"));
        QTest::keyClicks(notas.Memo1, QStringLiteral(" LLAMAR"));
        notas.BotonSalir->click();
        return notas.result();
    });
    guion.onMessageBox(QMessageBox::Ok);
    pulsar(Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed());
    // Two dialogs and no more: the notes, then the message. The order matters, as the text checked
    // is that of the last one.
    ASSERT_EQ(guion.seen().size(), 2);
    EXPECT_EQ(guion.seen().last().text,
              QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    // The count covers the whole table, so it would catch the notes on the line that is left as
    // well.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM Presupuestos WHERE OBSERVACIONES IS NOT NULL")).toInt(), 0)
        << "the notes are written on no line";
    // The failed write must not leave the lines in edit mode, or the next move would try to store
    // it again.
    EXPECT_EQ(datos->Presupuestos->State(), db::DataSetState::Browse);
    EXPECT_EQ(v.BotonObserv->isEnabled(), true);
}

TEST_P(VentanasPresupuestoTest, TheSearchShowsTheBudgetChosen)
{
    TPresupuestoEstandar& v = abrirEstandar();
    // Three budgets leave the window on 0003, so the search has to move it to show 0002.
    for (int i = 0; i < 3; ++i)
        pulsar(Qt::Key_F4);
    ASSERT_EQ(numeroMostrado(), QStringLiteral("0003"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TBuscarPresupuesto"), [&](QDialog& d) {
        auto& busqueda = dynamic_cast<TBuscarPresupuesto&>(d);
        busqueda.show();
        // Nothing by that user: message 157, the text box keeps the focus.
        busqueda.Opciones[5]->click();
        busqueda.Edit1->setText(QStringLiteral("LUIS"));
        // A second script is opened inside the handler of the first, because the message appears
        // while the search dialog is still being answered.
        ScriptedDialogs ninguno;
        ninguno.onMessageNumber(157);
        busqueda.BotonBuscar->click();
        EXPECT_TRUE(ninguno.allUsed());
        EXPECT_EQ(busqueda.focusWidget(), busqueda.Edit1);
        // Every budget by number; the second one picked.
        busqueda.Opciones[2]->click();
        // All three numbers contain a 0, so the search lists every budget and row 1 is 0002.
        busqueda.Edit1->setText(QStringLiteral("0"));
        busqueda.BotonBuscar->click();
        EXPECT_EQ(busqueda.Lista->model()->rowCount(), 3);
        busqueda.Lista->setCurrentIndex(busqueda.Lista->model()->index(1, 0));
        busqueda.BotonSalir->click();
        return int(QDialog::Accepted);
    });
    pulsar(Qt::Key_F2);
    // Both the table and the window's own number box are checked after this, since the choice has
    // to reach each of them.
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(numeroMostrado(), QStringLiteral("0002"));
    EXPECT_EQ(v.CampoPedido->text(), QStringLiteral("0002"));
}

TEST_P(VentanasPresupuestoTest, ThePatientPickedBecomesTheBudgetsWithItsLinesThenValidatedIntoHisWorks)
{
    registrarVentanasPacientesAgenda();
    TPresupuestoEstandar& v = abrirEstandar();
    pulsar(Qt::Key_F4);
    const QString numero = numeroMostrado();
    // Lines typed before the budget has a patient.
    introducir(1, 1, 10.0, 0);
    introducir(2, 1, 20.0, 0);

    // "..." with a search by surname and the row picked with the mouse, then "Salir"; without a
    // surname, "Salir" straight away.
    const auto buscar = [&](const QString& apellidos) {
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TBusquedaPacientes"), [&](QDialog& d) {
            auto& busqueda = dynamic_cast<TBusquedaPacientes&>(d);
            busqueda.show();
            // With an empty surname nothing is searched or picked and the dialog is simply left.
            if (!apellidos.isEmpty()) {
                busqueda.BNombre->setChecked(true);
                busqueda.Edit1->setText(apellidos);
                busqueda.BotonBuscarClick();
                // One row is expected, so the click on row 0 can't pick another patient.
                EXPECT_EQ(busqueda.Lista->filas(), 1);
                const QModelIndex fila = busqueda.Lista->model()->index(0, 0);
                QTest::mouseClick(busqueda.Lista->viewport(), Qt::LeftButton, {},
                                  busqueda.Lista->visualRect(fila).center());
            }
            busqueda.BotonSalir->click();
            return busqueda.result();
        });
        v.BotonBuscar->click();
        EXPECT_TRUE(guion.allUsed());
    };
    // The code picked in the list, as the mouse picks it.
    const auto elegirCodigo = [&](const QString& codigo) {
        v.CampoCodigoProveedor->setFocus();
        // The list is opened and closed as a person would do it, and activated is then sent by
        // hand, because Qt emits that signal only for a choice made by the user.
        v.CampoCodigoProveedor->showPopup();
        v.CampoCodigoProveedor->hidePopup();
        const int fila = v.CampoCodigoProveedor->findData(codigo);
        // A failed ASSERT leaves only this lambda; the checks in the loop still run and report the
        // wrong patient.
        ASSERT_GE(fila, 0);
        Q_EMIT v.CampoCodigoProveedor->activated(fila);
    };
    // The order of the choices matters, as each starts from what the one before left. The two ways
    // alternate between Pérez and García, so a choice that failed to replace the previous one
    // would show at once, and the last case must leave García in place.
    const struct
    {
        const char* como;
        std::function<void()> elegir;
        QString paciente;
        const char* nombre;
    } elecciones[] = {
        {"the search by surname", [&] { buscar(QStringLiteral("Pérez")); }, kPerez, "Pérez, Eva"},
        {"the code list after the search", [&] { elegirCodigo(kGarcia); }, kGarcia, "García Núñez, Juan"},
        {"the search again", [&] { buscar(QStringLiteral("Pérez")); }, kPerez, "Pérez, Eva"},
        {"the code list again", [&] { elegirCodigo(kGarcia); }, kGarcia, "García Núñez, Juan"},
        // Pérez, picked last in a search, is still the patient in hand.
        {"the search left without a pick", [&] { buscar(QString()); }, kGarcia, "García Núñez, Juan"},
    };
    for (const auto& eleccion : elecciones) {
        SCOPED_TRACE(eleccion.como);
        eleccion.elegir();
        EXPECT_EQ(v.Edit1->text(), QString::fromUtf8(eleccion.nombre));
        // Moving to the last budget stores what was picked.
        pulsar(Qt::Key_F8);
        // Read from the database, so a patient shown in the window but not stored would not pass.
        EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM PresupuestosCabecera WHERE "
                                       "NUMERO_PRESUPUESTO = ?"),
                        {numero})
                      .toString(),
                  eleccion.paciente);
        EXPECT_EQ(v.CampoCodigoProveedor->value().toString(), eleccion.paciente);
        // Both lines were typed when the budget had no patient, and they must follow every change
        // of it: 2 lines with the new code each time.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ? AND "
                                       "CODIGO_PACIENTE = ?"),
                        {numero, eleccion.paciente})
                      .toInt(),
                  2)
            << "the lines are the budget's patient's";
    }

    // Accepted, the budget's lines are García's to validate in his works window.
    ScriptedDialogs aceptar;
    aceptar.onMessageNumber(4).onMessageNumber(3);
    pulsar(Qt::Key_F10);
    ASSERT_TRUE(aceptar.allUsed());
    // The budget window was opened outside the dental mode; it is turned on only now, for the
    // works window.
    ModoDental = QStringLiteral("SI");
    ponerPacienteActual(*datos, kGarcia);
    TTrabajosConsulta trabajos;
    ASSERT_TRUE(showActive(trabajos));
    ScriptedDialogs validar;
    validar.onDialog(QStringLiteral("TValidarPresupuesto"), [](QDialog& d) {
        auto& dialogo = dynamic_cast<TValidarPresupuesto&>(d);
        // The two lines of the accepted budget, both García's after the last choice above.
        EXPECT_EQ(dialogo.Lista->count(), 2);
        // F12 and then F9 must take both lines out of the list; the works they became are counted
        // below.
        QTest::keyClick(&dialogo, Qt::Key_F12);
        QTest::keyClick(&dialogo, Qt::Key_F9);
        EXPECT_EQ(dialogo.Lista->count(), 0);
        QTest::keyClick(&dialogo, Qt::Key_Escape);
        return dialogo.result();
    });
    QTest::keyClick(&trabajos, Qt::Key_F10);
    EXPECT_TRUE(validar.allUsed());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE CODIGO_PACIENTE = ? AND "
                                   "NUMERO_PRESUPUESTO = ?"),
                    {kGarcia, numero})
                  .toInt(),
              2);
    // The lines began without a patient, so a work that took its patient from that first state
    // would be found here.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE CODIGO_PACIENTE IS NULL")).toInt(),
              0);
    // This window is a local variable and not the fixture's, so TearDown would not close it.
    trabajos.close();
}

// TEST_P only defines a pattern; the tests run through this instantiation, once for each engine.
VELMORA_ENGINE_TESTS(VentanasPresupuestoTest);

} // namespace
} // namespace velmora::test
