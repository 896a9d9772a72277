// The windows of the diagnosis listings and statistics on each engine, driven as a person uses
// them: what they print (read back from PDF and Excel), which template the company setting
// chooses, their messages, the charts, and the shared cursors they leave as they were.
#include "ListadosFixture.h"
#include "clinical/ConEstadisticaTratamientos.h"
#include "clinical/ConGraficoVentas.h"
#include "clinical/ConListadoDiagnosticos.h"
#include "clinical/ConListadoTratamientos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/report/Report.h"
#include "platform/ui/Charts.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "support/ZipText.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Seeds a small catalogue and two patients, and owns the three windows under test. A test adds its
// own consultations, opens a window, prints or charts through scripted dialogs and reads the
// result back. The windows work on shared tables of datos, so TearDown closes them before
// destroying them and before the base fixture ends.
class ConListadosTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        ListadosTest::SetUp();
        // Without datos there is nothing to seed, and the calls below would go through a null
        // pointer.
        if (!datos)
            return;
        diagnostico(QStringLiteral("D1"), QStringLiteral("OTITIS MEDIA"), QStringLiteral("H66"));
        // Second by number but first by description: the tests rely on Á sorting with A. It gets
        // no treatments, so the treatment listing must cope with a diagnosis that has none.
        diagnostico(QStringLiteral("D2"), QStringLiteral("ÁCARO"));
        diagnostico(QStringLiteral("D3"), QStringLiteral("RINITIS"));
        tratamiento(QStringLiteral("D1"), QStringLiteral("1"), QStringLiteral("GOTAS ÓTICAS"));
        tratamiento(QStringLiteral("D1"), QStringLiteral("2"), QStringLiteral("ANALGÉSICO"));
        tratamiento(QStringLiteral("D3"), QStringLiteral("1"), QStringLiteral("LAVADOS NASALES"));
        compania(7, QStringLiteral("SANITAS"));
        paciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("RUIZ"), {{"COMPANIA", 7}});
        // No company, so that the listing has to print "SIN COMPAÑIA" for her.
        paciente(QStringLiteral("00002"), QStringLiteral("EVA"), QStringLiteral("GIL"));
        // With CHECK_EMPRESA true the listings print without the clinic's name; tests that want
        // the letterhead set it to false.
        ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", true}});
    }
    void TearDown() override
    {
        // A test opens only some of the windows, hence the null check. The list type is spelled
        // out because three different pointer types would not deduce to a common one.
        for (auto* v :
             std::initializer_list<ui::FormBase*>{tratamientos.get(), diagnosticosV.get(), estadistica.get()})
            if (v)
                v->close();
        tratamientos.reset();
        diagnosticosV.reset();
        estadistica.reset();
        ListadosTest::TearDown();
    }

    // "Imprimir" (F3) of `ventana` to a PDF file; the text of its pages.
    QStringList imprimirPdf(ui::ListingFrame* opciones, QWidget* ventana, const QString& nombre)
    {
        const QString fichero = folder.path(nombre);
        // An earlier file of that name is removed, so the pages read below can only come from this
        // print.
        QFile::remove(fichero);
        opciones->BPDF->click();
        ScriptedDialogs guion;
        // The file dialog opens while F3 is being handled, so its answer has to be waiting
        // beforehand.
        guion.onFile(fichero);
        QTest::keyClick(ventana, Qt::Key_F3);
        EXPECT_TRUE(guion.allUsed());
        return pdfPages(fichero);
    }

    // Like the two openers below, this keeps the window in its field and returns a reference that
    // is valid until the next opening or TearDown. Showing it active matters because the tests
    // send it function keys.
    TListadoDiagnosticos& abrirDiagnosticos()
    {
        diagnosticosV = std::make_unique<TListadoDiagnosticos>();
        EXPECT_TRUE(showActive(*diagnosticosV));
        return *diagnosticosV;
    }
    TListadoTratamientos& abrirTratamientos()
    {
        tratamientos = std::make_unique<TListadoTratamientos>();
        EXPECT_TRUE(showActive(*tratamientos));
        return *tratamientos;
    }
    TEstadisticaTratamientos& abrirEstadistica()
    {
        estadistica = std::make_unique<TEstadisticaTratamientos>();
        EXPECT_TRUE(showActive(*estadistica));
        return *estadistica;
    }
    // In a list of single selection this moves the choice to the line and ignores `elegida`;
    // otherwise it switches that one line on or off and leaves the rest alone. ASSERT_EQ needs a
    // void function, and its failure leaves only this helper, not the test that called it.
    static void elegirLinea(QListWidget* lista, const QString& texto, bool elegida = true)
    {
        const QList<QListWidgetItem*> items = lista->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << texto.toStdString();
        if (lista->selectionMode() == QAbstractItemView::SingleSelection)
            lista->setCurrentItem(items.first());
        else
            items.first()->setSelected(elegida);
    }

    // Each of the three stays null until its test opens that window.
    std::unique_ptr<TListadoTratamientos> tratamientos;
    std::unique_ptr<TListadoDiagnosticos> diagnosticosV;
    std::unique_ptr<TEstadisticaTratamientos> estadistica;
};

TEST_P(ConListadosTest, TheDiagnosisListingPrintsEachDiagnosisWithItsPatientsAndSubtotals)
{
    // Both dates fall within the thirty days that the window proposes, so the test can print
    // without touching the calendars.
    const QDate d1 = hoy.addDays(-10);
    const QDate d2 = hoy.addDays(-3);
    consultaCon(QStringLiteral("00001"), d1, QStringLiteral("T1"), {QStringLiteral("D1")});
    // One consultation with two diagnoses is printed under each, which is why three consultations
    // add up to a total of 4.
    consultaCon(QStringLiteral("00001"), d2, QStringLiteral("T2"),
                {QStringLiteral("D1"), QStringLiteral("D3")});
    consultaCon(QStringLiteral("00002"), d2, QStringLiteral("T3"), {QStringLiteral("D3")});
    TListadoDiagnosticos& v = abrirDiagnosticos();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Listado de Diagnósticos por Pacientes"));
    EXPECT_EQ(v.Calendario1->date(), hoy.addDays(-30));
    EXPECT_EQ(v.Calendario2->date(), hoy);
    ASSERT_EQ(v.Lista->count(), 3);
    EXPECT_EQ(v.Lista->item(0)->text(), QStringLiteral("ÁCARO"));
    // Every line starts chosen; the later steps take lines away from that.
    EXPECT_EQ(v.Lista->selectedItems().size(), 3);
    // The window puts the shared table in description order, and that is the order of its list.
    EXPECT_EQ(datos->Diagnosticos->IndexName(), QStringLiteral("INDICE_DESCRIPCION"));

    const QStringList paginas = imprimirPdf(v.Opciones, &v, QStringLiteral("diagnosticos.pdf"));
    ASSERT_EQ(paginas.size(), 1);
    // simplified() turns line breaks and runs of spaces into single spaces, so one phrase can be
    // checked across several printed lines.
    const QString texto = paginas.first().simplified();
    const QString f1 = d1.toString(QStringLiteral("dd/MM/yyyy"));
    const QString f2 = d2.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(texto.contains(QStringLiteral("DIAGNÓSTICO: OTITIS MEDIA FECHA PACIENTE COMPAÑÍA %1 ANA RUIZ "
                                              "SANITAS %2 ANA RUIZ SANITAS Subtotal: 2")
                                   .arg(f1, f2)))
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains(QStringLiteral("DIAGNÓSTICO: RINITIS FECHA PACIENTE COMPAÑÍA %1 ANA RUIZ SANITAS "
                                      "%1 EVA GIL SIN COMPAÑIA Subtotal: 2 Total: 4")
                           .arg(f2)))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Clínica Núñez"))) << "CHECK_EMPRESA: no letterhead";
    // ÁCARO was chosen too, but a diagnosis without consultations in the period gets no heading.
    EXPECT_FALSE(texto.contains(QStringLiteral("ÁCARO")));

    // With the letterhead, only the chosen diagnosis.
    ponerEmpresa({{"CHECK_EMPRESA", false}});
    // The window is still open when the setting changes, so the template must be chosen at each
    // print and not on opening. Passing false takes OTITIS MEDIA out of the choice.
    elegirLinea(v.Lista, QStringLiteral("OTITIS MEDIA"), false);
    const QString conMembrete =
        imprimirPdf(v.Opciones, &v, QStringLiteral("diagnosticos2.pdf")).join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(conMembrete.contains(QStringLiteral("Clínica Núñez"))) << conMembrete.toStdString();
    EXPECT_FALSE(conMembrete.contains(QStringLiteral("OTITIS"))) << conMembrete.toStdString();
    EXPECT_TRUE(conMembrete.contains(QStringLiteral("RINITIS")));
    EXPECT_FALSE(v.Lista->findItems(QStringLiteral("OTITIS MEDIA"), Qt::MatchExactly).first()->isSelected())
        << "the choice stays";
    // ÁCARO and RINITIS are left: printing must neither restore nor clear the user's choice.
    EXPECT_EQ(v.Lista->selectedItems().size(), 2);
}

TEST_P(ConListadosTest, TheDiagnosisListingSays94WithoutDataAnd55ForABadDate)
{
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"), {QStringLiteral("D1")});
    TListadoDiagnosticos& v = abrirDiagnosticos();
    // There is a consultation today, within the period, so only the empty choice can bring up
    // message 94.
    v.Lista->clearSelection();
    ScriptedDialogs guion;
    guion.onMessageNumber(94);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed()) << "nothing chosen";
    // The progress bar must not stay on screen when the print is abandoned.
    EXPECT_FALSE(v.Progreso->isVisible());

    v.Calendario1->setFocus();
    // The digits are typed over the date from its start; from another position they would land in
    // the wrong places. They spell 31 February 2026, a day that does not exist.
    v.Calendario1->setCursorPosition(0);
    QTest::keyClicks(v.Calendario1, QStringLiteral("31022026"));
    // The choice is still empty, so 94 would fit as well; expecting 55 fixes that the date is
    // checked first.
    guion.onMessageNumber(55);
    v.Opciones->BotonImprimir->click();
    EXPECT_TRUE(guion.allUsed());
    // The index is changed behind the window's back, so the check after closing proves that
    // closing itself sets the description order.
    datos->Diagnosticos->setIndexName(QString());
    v.close();
    EXPECT_EQ(datos->Diagnosticos->IndexName(), QStringLiteral("INDICE_DESCRIPCION"));
}

TEST_P(ConListadosTest, TheTreatmentListingPrintsEveryDiagnosisOrTheOneChosen)
{
    db::Table& catalogo = *datos->Tratamientos;
    catalogo.Open();
    // The range leaves one treatment in view, LAVADOS NASALES. The listing must print beyond it
    // and then put it back, or the catalogue window would suddenly show other records.
    catalogo.SetRange({QStringLiteral("D3")}, {QStringLiteral("D3")}); // the catalogue window's range
    TListadoTratamientos& v = abrirTratamientos();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Listado de Diagnósticos/Tratamientos"));
    EXPECT_TRUE(v.BTodos->isChecked());
    EXPECT_FALSE(v.ListaDiagnosticos->isEnabled());
    const QString todos =
        imprimirPdf(v.Opciones, &v, QStringLiteral("tratamientos.pdf")).join(QLatin1Char(' ')).simplified();
    // Diagnoses come by description, each followed by its code if it has one and its treatments.
    // These go by number, not by name: GOTAS ÓTICAS (1) stands before ANALGÉSICO (2). ÁCARO is
    // printed although it has no treatments.
    EXPECT_TRUE(todos.contains(
        QStringLiteral("ÁCARO OTITIS MEDIA H66 GOTAS ÓTICAS ANALGÉSICO RINITIS LAVADOS NASALES")))
        << todos.toStdString();
    EXPECT_FALSE(todos.contains(QStringLiteral("Clínica Núñez")));
    EXPECT_EQ(catalogo.RecordCount(), 1) << "the catalogue's range is back";

    // The saved search is emptied first, so the D2 found after the click must have been written by
    // the window.
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_DIAGNOSTICO"), QVariant());
    v.BSeleccion->click();
    EXPECT_FALSE(v.BTodos->isChecked());
    EXPECT_TRUE(v.ListaDiagnosticos->isEnabled());
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_DIAGNOSTICO")).toString(), QStringLiteral("D2"))
        << "the first diagnosis";
    // Writing the key directly stands for a choice in the combo box: the listing takes its
    // diagnosis from this saved value when it prints.
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_DIAGNOSTICO"), QStringLiteral("D1"));
    ponerEmpresa({{"CHECK_EMPRESA", false}});
    const QString uno =
        imprimirPdf(v.Opciones, &v, QStringLiteral("tratamientos2.pdf")).join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(uno.contains(QStringLiteral("Clínica Núñez"))) << uno.toStdString();
    EXPECT_TRUE(uno.contains(QStringLiteral("OTITIS MEDIA H66 GOTAS ÓTICAS ANALGÉSICO")))
        << uno.toStdString();
    EXPECT_FALSE(uno.contains(QStringLiteral("RINITIS")));

    // Excel: one row per printed line.
    const QString fichero = folder.path(QStringLiteral("tratamientos.xlsx"));
    // imprimirPdf() would switch the output back to PDF, so the steps are spelled out here.
    v.Opciones->BExcell->click();
    ScriptedDialogs guion;
    guion.onFile(fichero);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed());
    // An xlsx file is a zip archive, and this entry is its first sheet. The check relies on cell
    // texts being written in the sheet itself and not in a separate table of shared strings.
    const QString celdas = zipEntry(fichero, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(celdas.contains(QStringLiteral("GOTAS ÓTICAS"))) << celdas.toStdString();
    EXPECT_FALSE(celdas.contains(QStringLiteral("LAVADOS")));
}

TEST_P(ConListadosTest, StatisticsListGloballyOrByAgeWithTheirTitles)
{
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET FECHA_NACIMIENTO = ? WHERE CODIGO_PACIENTE = ?"),
                    {hoy.addDays(-12600), QStringLiteral("00001")})
        .finish();
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"),
                {QStringLiteral("D1"), QStringLiteral("D3")});
    consultaCon(QStringLiteral("00002"), hoy, QStringLiteral("T2"), {QStringLiteral("D1")});
    TEstadisticaTratamientos& v = abrirEstadistica();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Estadística de Diagnósticos por Pacientes"));
    EXPECT_TRUE(v.Edades->isChecked());
    EXPECT_TRUE(v.BListado->isChecked());
    // By age the list allows one chosen line; Global, below, chooses all three at once.
    EXPECT_EQ(v.Lista->selectedItems().size(), 1);

    v.Global->click();
    EXPECT_FALSE(v.Edades->isChecked());
    EXPECT_EQ(v.Lista->selectedItems().size(), 3);
    const QString global =
        textoImpreso(folder.path(QStringLiteral("global.pdf")), [&] { v.BotonImprimir->click(); });
    // T1 counts once for each of its two diagnoses: OTITIS MEDIA 2 and RINITIS 1 make 3 from two
    // consultations. ÁCARO is chosen but has no cases, so it has no row.
    EXPECT_TRUE(global.contains(QStringLiteral("Estadística de Diagnósticos por Pacientes Diagnóstico Total "
                                               "OTITIS MEDIA 2 RINITIS 1 Total: 3 %1")
                                    .arg(hoy.toString(QStringLiteral("dd/MM/yyyy")))))
        << global.toStdString();

    v.Edades->click();
    // Going back to ages returns the list to a single choice, so the line has to be picked again.
    elegirLinea(v.Lista, QStringLiteral("OTITIS MEDIA"));
    const QString edades =
        textoImpreso(folder.path(QStringLiteral("edades.pdf")), [&] { v.BotonImprimir->click(); });
    // "35 1" is ANA's row. The 1 after it is the row of EVA, who was given no birth date and so
    // has no age to print; she still counts in the total of 2.
    EXPECT_TRUE(
        edades.contains(QStringLiteral("Estadística de Diagnósticos por Pacientes OTITIS MEDIA EDAD Total "
                                       "35 1 1 Total: 2 %1")
                            .arg(hoy.toString(QStringLiteral("dd/MM/yyyy")))))
        << edades.toStdString();
    // The test wrote only the birth date, so the stored age was worked out by the statistics.
    EXPECT_EQ(edadGuardada(QStringLiteral("00001")), QStringLiteral("35"));
    EXPECT_EQ(v.Lista->selectedItems().first()->text(), QStringLiteral("OTITIS MEDIA"))
        << "the line stays chosen";

    // Global with every line deselected: message 54.
    v.Global->click();
    // Global has just chosen every line, so the choice must be cleared after that click and not
    // before.
    v.Lista->clearSelection();
    ScriptedDialogs guion;
    guion.onMessageNumber(54);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConListadosTest, TheBarChartShowsThreeBarsAPageWithPageButtonsOnlyBeyondThree)
{
    for (int n : {4, 5})
        diagnostico(QStringLiteral("D%1").arg(n), QStringLiteral("DIAGNÓSTICO %1").arg(n));
    // Five diagnoses counted 5, 4, 3, 2, 1 times, in description order.
    const QStringList numeros{QStringLiteral("D2"), QStringLiteral("D4"), QStringLiteral("D5"),
                              QStringLiteral("D1"), QStringLiteral("D3")};
    int tratamiento = 0;
    // Position i gets 5 - i consultations, 15 in all. Each has its own patient and number, P1 with
    // T1 up to P15 with T15, so no key repeats.
    for (int i = 0; i < numeros.size(); ++i)
        for (int k = 0; k < 5 - i; ++k) {
            const QString codigo = QStringLiteral("P%1").arg(++tratamiento);
            paciente(codigo, QStringLiteral("X"), QStringLiteral("Y"));
            consultaCon(codigo, hoy, QStringLiteral("T%1").arg(tratamiento), {numeros[i]});
        }
    TEstadisticaTratamientos& v = abrirEstadistica();
    v.Global->click();
    v.BGrafico->click();
    const struct
    {
        int lineas;
        bool botones;
    } casos[] = {{5, true}, {3, false}};
    for (const auto& c : casos) {
        // Chooses the first lines and drops the others, so the second case brings the choice down
        // from five to three.
        for (int i = 0; i < v.Lista->count(); ++i)
            v.Lista->item(i)->setSelected(i < c.lineas);
        ScriptedDialogs guion;
        // The script runs while the chart is open, inside the key press below, so `c` is still
        // alive when it is used. The cast relies on the dialog having been matched by its class
        // name.
        guion.onDialog(QStringLiteral("TGraficoVentas"), [&c](QDialog& d) {
            auto& g = static_cast<TGraficoVentas&>(d);
            EXPECT_EQ(g.windowTitle(), QStringLiteral(" Estadística de Diagnósticos por Pacientes (Global)"));
            EXPECT_EQ(g.BotonAvance->isVisibleTo(&g), c.botones);
            EXPECT_EQ(g.BotonAtras->isVisibleTo(&g), c.botones);
            std::vector<ui::ChartPoint> barras = g.DBChart1->shownPoints();
            EXPECT_EQ(barras.size(), 3u);
            // EXPECT_EQ does not stop the script, and front() of an empty vector is undefined.
            if (!barras.empty()) {
                EXPECT_EQ(barras.front().label, QStringLiteral("ÁCARO"));
            }
            // Pressed in both cases, but its effect is checked only where there is a second page.
            g.BotonAvance->click();
            if (c.botones) {
                barras = g.DBChart1->shownPoints();
                // Five bars at three a page leave two for the second: OTITIS MEDIA with 2 and
                // RINITIS with 1.
                EXPECT_EQ(barras.size(), 2u);
                if (barras.size() == 2u) {
                    EXPECT_EQ(barras[0].label, QStringLiteral("OTITIS MEDIA"));
                    EXPECT_EQ(barras[1].value, 1.0);
                }
                g.BotonAtras->click();
                // Pages count from 0, so this is the first one again.
                EXPECT_EQ(g.DBChart1->page(), 0);
            }
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F3);
        EXPECT_TRUE(guion.allUsed()) << c.lineas;
    }
}

TEST_P(ConListadosTest, ThePieShowsEveryAgeGroupWithItsShare)
{
    // One patient aged 20, two aged 30, ... five aged 60.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k <= i; ++k) {
            const QString codigo = QStringLiteral("E%1%2").arg(20 + 10 * i).arg(k);
            // Years of 365 days leave out the leap days: for the oldest group, 21900 days fall
            // some 15 days short of the 60th birthday, yet the chart must say 60.
            paciente(codigo, QStringLiteral("X"), QStringLiteral("Y"),
                     {{"FECHA_NACIMIENTO", hoy.addDays(-365 * (20 + 10 * i))}});
            consultaCon(codigo, hoy, QStringLiteral("T") + codigo, {QStringLiteral("D1")});
        }
    TEstadisticaTratamientos& v = abrirEstadistica();
    // The window opens on ages, so only the output changes here; by age, the chart is the pie
    // dialog TGraficoVentas2.
    v.BGrafico->click();
    elegirLinea(v.Lista, QStringLiteral("OTITIS MEDIA"));
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TGraficoVentas2"), [](QDialog& d) {
        auto& g = static_cast<TGraficoVentas2&>(d);
        EXPECT_EQ(g.Panel1->text(), QStringLiteral("OTITIS MEDIA"));
        // The shares are of the 15 patients, to one decimal: 1/15 is 6.7%, 2/15 is 13.3% and 5/15
        // is 33.3%. Slices go from the youngest group to the oldest.
        EXPECT_EQ(g.DBChart1->sliceLabels(),
                  (QStringList{QStringLiteral("20 (6.7%)"), QStringLiteral("30 (13.3%)"),
                               QStringLiteral("40 (20.0%)"), QStringLiteral("50 (26.7%)"),
                               QStringLiteral("60 (33.3%)")}));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(guion.allUsed());
}

// gtest runs no TEST_P until its fixture is instantiated, so a new fixture needs a line like this
// of its own.
VELMORA_ENGINE_TESTS(ConListadosTest);

} // namespace
} // namespace velmora::test
