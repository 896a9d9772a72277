// The company and tariff listings, on each engine: the default company range whatever the
// companies cursor shows, a reversed range, the four company layouts, a company without tariff,
// the tariff of the company the tariff editor showed last, and the certificate centre's captions.
#include "ListadosFixture.h"

#include "billing/ConConfigurarTarifasCompanias.h"
#include "billing/ConListadoCompanias.h"
#include "billing/ListadosFacturacion.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "platform/ui/DBLookupComboBox.h"

#include <QCheckBox>
#include <QLabel>

namespace velmora::test {
namespace {

// Tests of two windows, the company listing and the tariff listing, which take their companies
// from Busquedas. Each test opens its window through abrir and reads the printed text back with
// imprimirPdf, or queues the message it expects before pressing F3.
class ListadoCompaniasTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        ListadosTest::SetUp();
        if (!datos)
            return;
        // The one company added with every contact field, which the layout test looks for. Code 10
        // goes in before 9, so neither the order of entry nor a comparison as text ("10" before
        // "9") gives the numeric order expected later.
        addRow(*datos->Companias, {{"COMPANIA", 10},
                                   {"NOMBRE", QStringLiteral("DKV")},
                                   {"CIF", QStringLiteral("B12345678")},
                                   {"DIRECCION", QStringLiteral("Calle Mayor 1")},
                                   {"E_MAIL", QStringLiteral("dkv@example.com")},
                                   {"CONTACTO", QStringLiteral("Marta Ruiz")}});
        // Gets no tariff here, which the message 119 test relies on.
        addRow(*datos->Companias, {{"COMPANIA", 9}, {"NOMBRE", QStringLiteral("MAPFRE")}});
        ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica del Sol")}});
    }

    void TearDown() override
    {
        // The window goes first, while the data it works on is still there.
        ventana.reset();
        ListadosTest::TearDown();
    }

    // Opens a listing window with PDF chosen as its output, which imprimirPdf needs. The reference
    // lasts until the next abrir or TearDown, since `ventana` owns the window and replaces the
    // previous one.
    template <class Ventana> Ventana& abrir()
    {
        auto* v = new Ventana;
        ventana.reset(v);
        EXPECT_TRUE(showActive(*v));
        v->Opciones->BPDF->click();
        return *v;
    }

    std::unique_ptr<ui::FormBase> ventana;
};

TEST_P(ListadoCompaniasTest, TheDefaultRangeIsEveryCompanyWhateverTheCursorShows)
{
    datos->Companias->Open();
    datos->Companias->setIndexName(QStringLiteral("INDICE_NOMBRE"));
    // Leaves only SANITAS visible through the cursor. A default range read from it would start and
    // end on that company instead of running from 7 to 10.
    datos->Companias->SetRange({QStringLiteral("SANITAS")}, {QStringLiteral("SANITAS")});
    auto& v = abrir<TListadoCompanias>();
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA1->AsInteger(), 7);
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA2->AsInteger(), 10);
    const QString texto = imprimirPdf(v);
    for (const char* sale : {"LISTADO DE COMPAÑIAS", "ASISA", "SANITAS", "MAPFRE", "DKV", "Calle Mayor 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    // The listing follows the numeric code: by name, or by code as text, DKV would come first.
    EXPECT_LT(texto.indexOf(QStringLiteral("MAPFRE")), texto.indexOf(QStringLiteral("DKV"))) << "9 before 10";
    EXPECT_TRUE(datos->Companias->rangeActive()) << "the companies cursor is left as it was";
    datos->Companias->CancelRange();
}

TEST_P(ListadoCompaniasTest, AReversedRangeGivesMessage116)
{
    auto& v = abrir<TListadoCompanias>();
    // Written after the window opens, because opening it fills in the default range and would
    // overwrite 10 to 9.
    datos->Busquedas->Edit();
    datos->BusquedasAUX_BUSCAR_COMPANIA1->setAsInteger(10);
    datos->BusquedasAUX_BUSCAR_COMPANIA2->setAsInteger(9);
    datos->Busquedas->Post();
    ScriptedDialogs dialogos;
    // The answer is queued first because the message appears while the key press is still being
    // handled.
    dialogos.onMessageNumber(116);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());
}

TEST_P(ListadoCompaniasTest, TheFourCompanyLayouts)
{
    // The two choices pick the template: "2" in the name marks the short form and "L" the one with
    // the letterhead, so detailed with letterhead gives "Informe CompaniasL.rtm".
    const struct
    {
        bool detallado;
        bool sinMembrete;
        const char* plantilla;
    } casos[] = {
        {true, true, "Informe Companias.rtm"},
        {true, false, "Informe CompaniasL.rtm"},
        {false, true, "Informe Companias2.rtm"},
        {false, false, "Informe Companias2L.rtm"},
    };
    auto& v = abrir<TListadoCompanias>();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.plantilla);
        EXPECT_EQ(listadosfact::plantillaCompanias(caso.detallado, caso.sinMembrete),
                  QString::fromLatin1(caso.plantilla));
        // One window serves the four cases, so a change to the company record has to take effect
        // at the next print, not just when the window opens.
        ponerEmpresa({{"CHECK_EMPRESA", caso.sinMembrete}});
        v.Detallado->setChecked(caso.detallado);
        const QString texto = imprimirPdf(v);
        EXPECT_EQ(texto.contains(QStringLiteral("Clínica del Sol")), !caso.sinMembrete)
            << texto.toStdString();
        // These captions and values belong to the detailed form only, while the address checked
        // below appears in all four.
        for (const char* detalle :
             {"C.I.F.", "B12345678", "E- Mail", "dkv@example.com", "Contacto", "Marta Ruiz"})
            EXPECT_EQ(texto.contains(QString::fromUtf8(detalle)), caso.detallado) << detalle;
        EXPECT_TRUE(texto.contains(QStringLiteral("Calle Mayor 1")));
    }
}

TEST_P(ListadoCompaniasTest, ACompanyWithoutTariffGivesMessage119)
{
    // Set before opening, since the window takes its initial company from this field.
    ponerBusqueda(*datos->BusquedasBUSCAR_COMPANIA, 9);
    auto& v = abrir<TListadoTarifasCompanias>();
    EXPECT_EQ(v.ListaCompanias->currentText(), QStringLiteral("MAPFRE"));
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(119);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());
}

// The tariff editor keeps the company it shows in Busquedas, where the listing finds it.
TEST_P(ListadoCompaniasTest, TheTariffListingOpenedAfterTheTariffEditorListsItsCompany)
{
    {
        // The editor lives in its own block so that it is closed and destroyed before the listing
        // opens; the choice can then only travel through Busquedas.
        TConfigurarTarifasCompanias editor;
        ASSERT_TRUE(showActive(editor));
        ui::DBLookupComboBox* lista = editor.DBLookupComboBox1;
        lista->showPopup();
        lista->hidePopup();
        const int sanitas = lista->findText(QStringLiteral("SANITAS"));
        // findText gives -1 when the name is not in the list, and selecting that index would clear
        // the choice.
        ASSERT_GE(sanitas, 0);
        lista->setCurrentIndex(sanitas);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the editor react.
        Q_EMIT lista->activated(sanitas);
        editor.close();
    }
    auto& v = abrir<TListadoTarifasCompanias>();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Listado de Tarifas por Compañías"));
    EXPECT_EQ(v.ListaCompanias->currentText(), QStringLiteral("SANITAS"));
    const QString texto = imprimirPdf(v);
    for (const char* sale : {"Listado de Tarifas por Compañía", "COMPAÑIA:", "SANITAS", "NOMBRE DE LA PRUEBA",
                             "LIMPIEZA", "200.00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CONSULTA"))) << "another company's tariff";
}

TEST_P(ListadoCompaniasTest, TheCertificateCentreListsTariffAssignmentsWithThreeDecimals)
{
    // Both switches are globals and are set before the window is built, as its title and label
    // already depend on the certificate mode.
    ModoCertificados = QStringLiteral("SI");
    TresDecimales = QStringLiteral("SI");
    ponerBusqueda(*datos->BusquedasBUSCAR_COMPANIA, kCompania);
    auto& v = abrir<TListadoTarifasCompanias>();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Listado de Asignación de Tarifas"));
    EXPECT_EQ(v.EtiquetaCompania->text(), QStringLiteral("Tarifa"));
    const QString texto = imprimirPdf(v);
    // The amount 20.5 prints as "20.500" with the three-decimal switch, where the previous test
    // expects "200.00" with two.
    for (const char* sale : {"Listado de Asignación de Tarifas", "TARIFA:", "ASISA",
                             "CONCEPTO DE FACTURACIÓN", "RADIOGRAFÍA", "20.500"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    // The switch outlives the test, so it goes back to two decimals for the tests that run
    // afterwards in the same process.
    TresDecimales = QStringLiteral("NO");
}

VELMORA_ENGINE_TESTS(ListadoCompaniasTest);

} // namespace
} // namespace velmora::test
