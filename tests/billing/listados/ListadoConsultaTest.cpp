// The listing of consultations by company, on each engine: the sums per company and per company,
// date and name, the company range taken as numbers, one doctor's lines, lines of a company that
// no longer exists left out, the four layouts, the certificate centre's captions, Enter on the
// last look-up list, and the users table as it was once the window closes.
#include "ListadosFixture.h"

#include "billing/ConListadoConsulta.h"
#include "billing/ListadosFacturacion.h"
#include "core/Globales.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <algorithm>

namespace velmora::test {
namespace {

using listadosfact::Detalle;

// Seven charge lines surround one consultation date, so that a line wrongly taken in or left out
// shifts a sum the tests know. A test calls abrir only when it needs the window; the summing test
// works on the data routines alone.
class ListadoConsultaTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        ListadosTest::SetUp();
        // The base SetUp can return early without a session, and that does not stop this one, so
        // the pointer is tested again before rows are added.
        if (!datos)
            return;
        // Codes 9 and 10 tell a numeric range from a text one: as text "10" comes before "9", and
        // a range ending at the highest code would stop at 9.
        addRow(*datos->Companias, {{"COMPANIA", 9}, {"NOMBRE", QStringLiteral("MAPFRE")}});
        addRow(*datos->Companias, {{"COMPANIA", 10}, {"NOMBRE", QStringLiteral("DKV")}});
        // Same doctor, date, company and concept as the next line, so the two must come out as one
        // row: 10.00 + 15.00 = 25.00, commission 1.00 + 1.50 = 2.50.
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta, kCompania, 1, 10.0, 1.0);
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta, kCompania, 1, 15.0, 1.5);
        // The commission is left null here and in the lines below; the sums are expected to show
        // it as 0.00.
        linea(QStringLiteral("LUIS"), kPaciente2, kFechaConsulta, kCompania2, 2, 20.5, {});
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta, 9, 3, 5.25, {});
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta, 10, 3, 7.0, {});
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta, 99, 1, 1000.0, {}); // no such company
        // One day earlier than the rest: if the date range let it in, company 7 would sum 325.00
        // instead of 25.00.
        linea(QStringLiteral("ANA"), kPaciente, kFechaConsulta.addDays(-1), kCompania, 1, 300.0, {});
        ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica del Sol")}});
    }

    void TearDown() override
    {
        // The window is destroyed while the session is still up. Left to the fixture's destructor,
        // it would go only after the base TearDown had run.
        ventana.reset();
        ListadosTest::TearDown();
    }

    // A charge line; its text is its concept's name.
    void linea(const QString& doctor, const QString& paciente, const QDate& fecha, int compania, int concepto,
               double precio, const QVariant& comision)
    {
        // The empty first entry lets concept codes 1 to 3 index the array directly; a code outside
        // 0 to 3 has no name here.
        static const char* const nombres[] = {"", "CONSULTA", "RADIOGRAFÍA", "CURA"};
        addRow(*datos->CosteConsulta, {{"DOCTOR", doctor},
                                       {"CODIGO_PACIENTE", paciente},
                                       {"FECHA", fecha},
                                       {"COMPANIA", compania},
                                       {"CODIGO_PRUEBA", concepto},
                                       {"PRECIO", precio},
                                       {"COMISION", comision},
                                       {"DESCRIPCION", QString::fromUtf8(nombres[concepto])}});
    }

    // The rows come ordered by COMPANIA first, which the expected lists take as a number: 7, 8, 9,
    // 10.
    QStringList companias()
    {
        return filasLocales(QStringLiteral("AuxCompania"),
                            QStringLiteral("COMPANIA, NOMBRE, PRECIO, COMISION"));
    }
    QStringList detalles()
    {
        QStringList filas = filasLocales(QStringLiteral("AuxDetalleCompania"),
                                         QStringLiteral("COMPANIA, FECHA, NOMBRE, PRECIO, COMISION"));
        // Sorted again as plain text, so the expected lists start with company 10: "10|" comes
        // before "7|" because '1' is below '7'.
        std::sort(filas.begin(), filas.end());
        return filas;
    }

    // Opens the listing ready to print: PDF ticked, as imprimirPdf requires, and both ends of the
    // date range on the consultation date. Settings that affect the captions must be in place
    // before this call.
    TListadoConsulta& abrir()
    {
        ventana = std::make_unique<TListadoConsulta>();
        EXPECT_TRUE(showActive(*ventana));
        ventana->Opciones->BPDF->click();
        ventana->Calendario1->setDate(kFechaConsulta);
        ventana->Calendario2->setDate(kFechaConsulta);
        return *ventana;
    }

    // Held by the fixture rather than by each test, so a test can destroy it midway and check what
    // the window leaves behind.
    std::unique_ptr<TListadoConsulta> ventana;
};

// One request and the scratch rows it must produce. An empty doctor means every doctor; companias
// is in numeric code order, detalles in text order.
struct CasoConsultas
{
    const char* nombre;
    std::optional<QString> doctor;
    Detalle detalle;
    QStringList companias;
    QStringList detalles;
};

TEST_P(ListadoConsultaTest, TheLinesAreSummedPerCompanyAndPerCompanyDateAndName)
{
    // The date between its two bars, so that a detail row reads code + d + name and amounts.
    const QString d =
        QStringLiteral("|") + kFechaConsulta.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('|');
    const QStringList todas = {"7|ASISA|25.00|2.50", "8|SANITAS|20.50|0.00", "9|MAPFRE|5.25|0.00",
                               "10|DKV|7.00|0.00"};
    const CasoConsultas casos[] = {
        {"every doctor, without detail", {}, Detalle::Ninguno, todas, {}},
        {"one doctor's lines", QStringLiteral("LUIS"), Detalle::Ninguno, {"8|SANITAS|20.50|0.00"}, {}},
        {"by concept",
         {},
         Detalle::Conceptos,
         todas,
         {"10" + d + "CURA|7.00|0.00", "7" + d + "CONSULTA|25.00|2.50", "8" + d + "RADIOGRAFÍA|20.50|0.00",
          "9" + d + "CURA|5.25|0.00"}},
        {"by patient",
         {},
         Detalle::Pacientes,
         todas,
         {"10" + d + "García Núñez ,Juan|7.00|0.00", "7" + d + "García Núñez ,Juan|25.00|2.50",
          "8" + d + "Pérez López ,Eva|20.50|0.00", "9" + d + "García Núñez ,Juan|5.25|0.00"}},
        {"by both",
         QStringLiteral("ANA"),
         Detalle::Ambos,
         {"7|ASISA|25.00|2.50", "9|MAPFRE|5.25|0.00", "10|DKV|7.00|0.00"},
         {"10" + d + "García Núñez ,Juan  (CURA)|7.00|0.00",
          "7" + d + "García Núñez ,Juan  (CONSULTA)|25.00|2.50",
          "9" + d + "García Núñez ,Juan  (CURA)|5.25|0.00"}},
    };
    // The cases share the scratch tables and nothing is cleared in between, so each fill has to
    // replace the previous rows: the second case expects one company right after a case that wrote
    // four.
    for (const CasoConsultas& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A range wide enough for the line of the company that no longer exists.
        const listadosfact::PeticionConsultas peticion{kFechaConsulta, kFechaConsulta, 1, 100,
                                                       caso.doctor,    caso.detalle};
        EXPECT_TRUE(listadosfact::hayLineasConsultas(*datos, peticion));
        // The result counts companies, not detail rows: the first case returns 4 with no detail at
        // all.
        EXPECT_EQ(listadosfact::llenarConsultas(*datos, peticion), caso.companias.size());
        EXPECT_EQ(companias(), caso.companias);
        EXPECT_EQ(detalles(), caso.detalles);
    }
}

TEST_P(ListadoConsultaTest, TheDefaultsListTheFirstUsersLinesOfEveryCompanyInCodeOrder)
{
    TListadoConsulta& v = abrir();
    // Nothing has been chosen yet: opening the window alone must put the lowest and highest
    // company codes and the logged-in user into the search row.
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA1->AsInteger(), 7);
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA2->AsInteger(), 10) << "10 is the highest code, not 9";
    EXPECT_EQ(datos->BusquedasBUSCAR_DOCTOR->AsString(), QStringLiteral("ANA"));
    // ANA's lines of that day give 25.00 + 5.25 + 7.00 = 37.25 as the total; the line of company
    // 99 falls outside the default range 7 to 10.
    const QString texto = imprimirPdf(v);
    for (const char* sale : {"Listado de Consultas por Compañías", "Dr.\\Dra.:", "ANA", "ASISA", "MAPFRE",
                             "DKV", "Subtotales:", "25.00", "Totales:", "37.25"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    // Company 8 is inside the range, but its one line belongs to the other doctor, so the company
    // must not appear even as an empty heading.
    EXPECT_FALSE(texto.contains(QStringLiteral("SANITAS"))) << "LUIS's line";
    EXPECT_FALSE(texto.contains(QStringLiteral("Comisión"))) << "without commissions";
    EXPECT_LT(texto.indexOf(QStringLiteral("MAPFRE")), texto.indexOf(QStringLiteral("DKV"))) << "9 before 10";

    // The users table is shared with the rest of the session, so it is compared only after the
    // window has been closed and destroyed, when whatever closing does has taken effect.
    v.close();
    ventana.reset();
    comprobarUsuarios();
}

TEST_P(ListadoConsultaTest, TheFourLayoutsFollowTheCompanySettingAndTheCommissionBox)
{
    const struct
    {
        bool sinMembrete;
        bool comisiones;
        const char* plantilla;
    } casos[] = {
        {true, true, "Impreso Listado Consulta Comision.rtm"},
        {true, false, "Impreso Listado Consulta.rtm"},
        {false, true, "Impreso Listado Consulta Comision2.rtm"},
        {false, false, "Impreso Listado Consulta2.rtm"},
    };
    // One window serves the four cases, so a company setting or box changed after opening must
    // take effect at the next print.
    TListadoConsulta& v = abrir();
    // With every doctor included, LUIS's line brings in RADIOGRAFÍA; the second click adds the
    // detail by concept whose heading is looked for below.
    v.CbTodos->click();
    v.CbPruebas->click();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.plantilla);
        EXPECT_EQ(listadosfact::plantillaConsultas(caso.sinMembrete, caso.comisiones),
                  QString::fromLatin1(caso.plantilla));
        // The setting works in reverse of the name printed: when it is true, the layout leaves the
        // company's name out.
        ponerEmpresa({{"CHECK_EMPRESA", caso.sinMembrete}});
        v.BComisiones->setChecked(caso.comisiones);
        const QString texto = imprimirPdf(v);
        EXPECT_EQ(texto.contains(QStringLiteral("Clínica del Sol")), !caso.sinMembrete)
            << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Comisión")), caso.comisiones) << texto.toStdString();
        // 2.50 is the commission of company 7. None of the prices or sums contains that text
        // (25.00, 20.50, 5.25, 7.00, total 57.75), so finding it means that commissions were
        // printed.
        EXPECT_EQ(texto.contains(QStringLiteral("2.50")), caso.comisiones) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Conceptos de Facturación")));
        EXPECT_TRUE(texto.contains(QStringLiteral("RADIOGRAFÍA")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Dr.\\Dra.:"))) << "every doctor";
    }
}

TEST_P(ListadoConsultaTest, AReversedCompanyRangeGivesMessage59)
{
    TListadoConsulta& v = abrir();
    v.CbTodos->click();
    // The range is stored straight in the search row, 10 to 7, without going through the two
    // look-up lists.
    datos->Busquedas->Edit();
    datos->BusquedasAUX_BUSCAR_COMPANIA1->setAsInteger(10);
    datos->BusquedasAUX_BUSCAR_COMPANIA2->setAsInteger(7);
    datos->Busquedas->Post();
    ScriptedDialogs dialogos;
    // Only the message is scripted, no file name: the listing has to stop at the message before it
    // reaches the print step.
    dialogos.onMessageNumber(59);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());
}

TEST_P(ListadoConsultaTest, TheCertificateCentreListsTariffTypes)
{
    // Set before the window is created, since the captions are checked right after it opens.
    ModoCertificados = QStringLiteral("SI");
    TListadoConsulta& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Listado de Consultas por Tipo de Tarifa"));
    EXPECT_EQ(v.LMDGroupBox2->title(), QStringLiteral("Tarifas"));
    const QString texto = imprimirPdf(v);
    EXPECT_TRUE(texto.contains(QStringLiteral("Listado de Consultas por Tipo de Tarifa")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tarifa"))) << texto.toStdString();
    // The usual title contains this word inside "Compañías", so the check rules out the usual
    // title as well as the column captions.
    EXPECT_FALSE(texto.contains(QStringLiteral("Compañía"))) << texto.toStdString();
}

// Enter in a dropped-down list takes its entry and moves on; from the last one it reaches
// "Imprimir" without printing.
TEST_P(ListadoConsultaTest, EnterInTheLastLookUpListMovesToImprimirWithoutPrinting)
{
    TListadoConsulta& v = abrir();
    v.DeCompania->showPopup();
    // The list opens on the default, company 7; one step down highlights 8, and Enter must store
    // that entry and not the one it opened on.
    QTest::keyClick(v.DeCompania->view(), Qt::Key_Down);
    QTest::keyClick(v.DeCompania->view(), Qt::Key_Return);
    EXPECT_FALSE(v.DeCompania->view()->isVisible());
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA1->AsInteger(), 8) << "the highlighted entry";
    EXPECT_EQ(v.focusWidget(), v.ACompania);

    v.ACompania->showPopup();
    ScriptedDialogs dialogos; // nothing is printed: no file is asked for
    QTest::keyClick(v.ACompania->view(), Qt::Key_Return);
    EXPECT_TRUE(dialogos.allUsed());
    // Focus on the button is as far as Enter goes: the same key press must not also press it.
    EXPECT_EQ(v.focusWidget(), v.Opciones->BotonImprimir);
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("listado"))));
}

// TEST_P bodies run only once they are instantiated with parameters; this supplies the engines.
VELMORA_ENGINE_TESTS(ListadoConsultaTest);

} // namespace
} // namespace velmora::test
