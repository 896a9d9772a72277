// The budget summary printed to PDF and read back, on each engine: the default ranges, the
// validity range and its captions, budgets without lines or without a known patient, budgets
// without patient never listed, the lines shown on demand, the layout chosen by the company
// setting, and the budget windows' cursors left as they were.
#include "PresupuestosFixture.h"

#include "billing/ConResumenPresupuestos.h"
#include "billing/ResumenPresupuestos.h"
#include "billing/VentanasFacturacion.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QTest>

namespace velmora::test {
namespace {

// Each test runs on five budgets that SetUp stores, each with its own reason to be listed or left
// out: one complete, one without lines, one of yesterday, one without patient and one whose
// patient is gone. A test opens the window with abrir, sets its ranges and calls imprimir, which
// answers the file dialog and returns the text of the PDF for comprobarTexto to search. abrir has
// to come first, because imprimir sends its key to the window held in ventana.
class ResumenPresupuestosTest : public PresupuestosTest
{
protected:
    void SetUp() override
    {
        PresupuestosTest::SetUp();
        // The base class can come back without its data module, and everything below dereferences
        // it.
        if (!datos)
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
        datos->Auxiliar->Open();
        // Last by surnames, first by code.
        paciente(QStringLiteral("00001"), QStringLiteral("Ana"), QStringLiteral("Zapata"));
        // The patients are left in surname order on purpose. Zapata is 00001, so a default range
        // taken from this order would end at 00001 instead of starting there.
        datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
        datos->Empresas->Edit();
        datos->EmpresasNOMBRE->setAsString(QStringLiteral("Clínica del Sol"));
        datos->Empresas->Post();
        const QDate hoy = QDate::currentDate();
        cabecera("0001", hoy, hoy.addDays(90), kGarcia, 18.0);
        linea("0001", QStringLiteral("LIMPIEZA"), 18.0);
        cabecera("0002", hoy, hoy.addDays(30), kPerez, {});              // without lines
        cabecera("0003", hoy.addDays(-1), hoy.addDays(89), kPerez, 7.5); // yesterday
        linea("0003", QStringLiteral("EMPASTE"), 7.5);
        cabecera("0004", hoy, hoy.addDays(90), {}, 5.0);                       // without patient
        cabecera("0005", hoy, hoy.addDays(90), QStringLiteral("00040"), 2.25); // patient gone
    }

    void TearDown() override
    {
        // The window goes before the base class takes its own part down, so it never outlives the
        // data it was opened on.
        ventana.reset();
        PresupuestosTest::TearDown();
    }

    // An empty QVariant as patient or total makes a budget that has none, as in 0004 and 0002.
    void cabecera(const char* numero, const QDate& fecha, const QDate& validez, const QVariant& paciente,
                  const QVariant& total)
    {
        addRow(*datos->PresupuestosCabecera, {{"NUMERO_PRESUPUESTO", QString::fromLatin1(numero)},
                                              {"FECHA_PRESUPUESTO", fecha},
                                              {"FECHA_VALIDEZ", validez},
                                              {"CODIGO_PACIENTE", paciente},
                                              {"TOTAL", total}});
    }

    void linea(const char* numero, const QString& nombre, double total)
    {
        // With a quantity of 1 the price and the total are the same figure, so one argument fills
        // both.
        addRow(*datos->Presupuestos, {{"NUMERO_PRESUPUESTO", QString::fromLatin1(numero)},
                                      {"NOMBRE_PRUEBA", nombre},
                                      {"CANTIDAD", 1},
                                      {"PRECIO", total},
                                      {"TOTAL", total}});
    }

    TResumenPresupuestos& abrir()
    {
        ventana = std::make_unique<TResumenPresupuestos>();
        EXPECT_TRUE(showActive(*ventana));
        ventana->Opciones->BPDF->click();
        return *ventana;
    }

    // "Imprimir" (F3) to a PDF; its text.
    QString imprimir()
    {
        const QString pdf = folder.path(QStringLiteral("resumen.pdf"));
        // An earlier PDF is removed first, so the text read back can only come from this print.
        QFile::remove(pdf);
        ScriptedDialogs dialogs;
        // The answer is queued before the key is sent, because the file dialog opens and closes
        // inside keyClick.
        dialogs.onFile(pdf);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        return pdfPages(pdf).join(QLatin1Char('\n'));
    }

    // Whether each text is printed or not, as the case says.
    struct Texto
    {
        const char* que;
        bool sale;
    };
    static void comprobarTexto(const QString& texto, std::initializer_list<Texto> casos)
    {
        // The search is for a plain substring, so a text expected to be absent also rules out
        // longer ones that contain it: "0004" would be found in the patient code 00040 of budget
        // 0005 if the listing printed that code.
        for (const Texto& caso : casos)
            EXPECT_EQ(texto.contains(QString::fromUtf8(caso.que)), caso.sale) << caso.que << "\n"
                                                                              << texto.toStdString();
    }

    std::unique_ptr<TResumenPresupuestos> ventana;
};

TEST_P(ResumenPresupuestosTest, TheDefaultsPrintTodaysBudgetsOfEveryPatient)
{
    abrir();
    // The range runs by patient code, from Zapata's 00001 to Pérez's, although the table is in
    // surname order.
    EXPECT_EQ(datos->AuxiliarDE_PACIENTE->AsString(), QStringLiteral("00001"));
    EXPECT_EQ(datos->AuxiliarA_PACIENTE->AsString(), kPerez);
    const QString texto = imprimir();
    comprobarTexto(texto, {
                              {"0001", true},
                              {"García Núñez, Juan", true},
                              {"0002", true},
                              {"Pérez, Eva", true},
                              {"0003", false},
                              {"0004", false},
                              {"0005", true},
                              {"Totales...", true},
                              {"Clínica del Sol", true},
                              {"De Fecha Presupuesto:", true},
                              {"LIMPIEZA", false},
                          });
    // 18.00 of budget 0001 plus 2.25 of 0005; 0002 has no total to add. Yesterday's 7.50 would
    // make it 27.75, and the 5.00 without patient 25.25.
    EXPECT_TRUE(texto.contains(QStringLiteral("20.25"))) << "the sum of the budgets listed";
    EXPECT_TRUE(texto.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_P(ResumenPresupuestosTest, TheValidityRangeTheLinesAndTheLayoutWithoutLetterhead)
{
    TResumenPresupuestos& v = abrir();
    v.BValidez->click();
    EXPECT_FALSE(v.LMDGroupBox6->isEnabled());
    EXPECT_TRUE(v.Calendario3->isEnabled());
    const QDate hoy = QDate::currentDate();
    // The limits are tight, so both ends must count: 0003 is valid for 89 days from today and 0001
    // and 0005 for 90, while 0002 ends at 30. Budget 0003 is yesterday's, so it also shows that
    // the budget date no longer matters.
    v.Calendario3->setDate(hoy.addDays(89));
    v.Calendario4->setDate(hoy.addDays(90));
    v.BMostrar->click();
    datos->Empresas->Edit();
    // With this setting on, the company name must disappear from the print; the last check ties
    // the same setting to its template.
    datos->EmpresasCHECK_EMPRESA->setAsBoolean(true);
    datos->Empresas->Post();
    const QString texto = imprimir();
    comprobarTexto(texto, {
                              {"0001", true},
                              {"0003", true},
                              {"0002", false},
                              {"0005", true},
                              {"LIMPIEZA", true},
                              {"EMPASTE", true},
                              {"De Fecha Validez:", true},
                              {"A Fecha Validez:", true},
                              {"De Fecha Presupuesto:", false},
                              {"Clínica del Sol", false},
                          });
    EXPECT_EQ(presupuestos::plantillaResumen(true),
              QStringLiteral("Impreso Listado Resumen Presupuestos2.rtm"));
}

TEST_P(ResumenPresupuestosTest, NothingInTheRangesPrintsNothingAndTheBudgetCursorsStayAsTheyWere)
{
    TResumenPresupuestos& v = abrir();
    db::Table& cab = *datos->PresupuestosCabecera;
    // This stands for what an open budget window leaves behind: the headers filtered to Pérez's
    // two budgets and standing on the first, 0002, and the lines limited to the single one of
    // 0003.
    cab.setFilter(QStringLiteral("(CODIGO_PACIENTE='") + kPerez + QStringLiteral("')"));
    cab.setFiltered(true);
    cab.First();
    datos->Presupuestos->SetRange({QStringLiteral("0003")}, {QStringLiteral("0003")});

    v.Calendario1->setDate(QDate(2001, 1, 1));
    v.Calendario2->setDate(QDate(2001, 1, 31));
    ScriptedDialogs dialogs;
    // With no budget in January 2001 the only dialog scripted is message 94, with no file name to
    // give.
    dialogs.onMessageNumber(94);
    QTest::keyClick(ventana.get(), Qt::Key_F3);
    EXPECT_TRUE(dialogs.allUsed());

    // A range of today prints, and the windows' cursors are as they left them.
    v.Calendario1->setDate(QDate::currentDate());
    v.Calendario2->setDate(QDate::currentDate());
    // Budget 0001 is García's, which the filter on cab hides, so the listing can't be reading
    // through that cursor.
    EXPECT_TRUE(imprimir().contains(QStringLiteral("0001")));
    EXPECT_TRUE(cab.Filtered());
    // The count, the current row and the range are checked apart, since a cursor could get its
    // filter back and still have lost its place.
    EXPECT_EQ(cab.RecordCount(), 2);
    EXPECT_EQ(datos->PresupuestosCabeceraNUMERO_PRESUPUESTO->AsString(), QStringLiteral("0002"));
    EXPECT_TRUE(datos->Presupuestos->rangeActive());
    EXPECT_EQ(datos->Presupuestos->RecordCount(), 1);
    cab.setFiltered(false);
    datos->Presupuestos->CancelRange();
}

VELMORA_ENGINE_TESTS(ResumenPresupuestosTest);

} // namespace
} // namespace velmora::test
