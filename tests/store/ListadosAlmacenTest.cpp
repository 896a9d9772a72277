// The catalogue listings printed to PDF from their windows, on each engine: which records each
// kind lists (flags "SI", blank and anything else) in both editions, the orders by code and by
// description (Spanish order), an empty kind, the layout without letterhead, three decimals.
#include "AlmacenFixture.h"

#include "platform/ui/ListingFrame.h"
#include "store/ConListadoLaboratorios.h"
#include "store/ConListadoMateriales.h"
#include "store/ListadosAlmacen.h"

#include <QCheckBox>

using namespace velmora;
using namespace velmora::test;

namespace {

// Holds one listing window at a time in `ventana`. A test adds its records, opens a window with
// `abrir`, ticks boxes on it and reads the text that `imprimir` brings back from the PDF. Windows
// are reset between cases, so each case begins with a newly built one.
class ListadosAlmacenTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        // Without `datos` there is no store to prepare, so the setup ends before
        // `prepararImpresos`.
        if (!datos)
            return;
        prepararImpresos();
    }

    void TearDown() override
    {
        // As a member, the window would otherwise live until the fixture's destructor, that is,
        // past the base class's teardown. Resetting it here closes it first.
        ventana.reset();
        AlmacenTest::TearDown();
    }

    // Opens the listing of `catalogo` with the PDF output chosen.
    TVentanaListadoCatalogo& abrir(almacen::Catalogo catalogo)
    {
        // Any value other than Materiales opens the laboratories window, which also lists the
        // plain suppliers. The assignment destroys an older window only after the new one is
        // built, so the loops reset `ventana` themselves before coming back here.
        if (catalogo == almacen::Catalogo::Materiales)
            ventana = std::make_unique<TListadoMateriales>();
        else
            ventana = std::make_unique<TListadoLaboratorios>();
        EXPECT_TRUE(showActive(*ventana));
        ventana->Opciones->BPDF->click();
        return *ventana;
    }

    // "Imprimir" (F3) to a PDF; its text.
    QString imprimir()
    {
        const QString pdf = folder.path(QStringLiteral("listado.pdf"));
        // Several prints of one test share this file name. Removing the file first keeps a print
        // that wrote nothing from being judged by the text of the one before.
        QFile::remove(pdf);
        ScriptedDialogs dialogs;
        // The answer is queued before the key is sent, because the file dialog has to be served
        // while F3 is being handled: `allUsed` is checked right after, with no wait.
        dialogs.onFile(pdf);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        // Joining the pages in order lets a caller search the whole listing at once and compare
        // positions across a page break.
        return pdfPages(pdf).join(QLatin1Char('\n'));
    }

    std::unique_ptr<TVentanaListadoCatalogo> ventana;
};

// Each catalogue gets one record flagged "SI", one blank and one "NO", and each row of the table
// names the single one that may print. The "NO" records RARO and OTRO are in no row, so they must
// be missing from all six listings.
TEST_P(ListadosAlmacenTest, EachKindListsItsFlagOnlyInBothEditions)
{
    material(QStringLiteral("00001"), QStringLiteral("GASAS"), QStringLiteral("SI"));
    material(QStringLiteral("00002"), QStringLiteral("CORONA"), QVariant());
    material(QStringLiteral("00003"), QStringLiteral("RARO"), QStringLiteral("NO"));
    proveedor(QStringLiteral("00001"), QStringLiteral("DENTALAB"), QStringLiteral("SI"));
    proveedor(QStringLiteral("00002"), QStringLiteral("SUMINISTROS"), QVariant());
    proveedor(QStringLiteral("00003"), QStringLiteral("OTRO"), QStringLiteral("NO"));
    const struct
    {
        const char* dental;
        almacen::Catalogo catalogo;
        // -1 stands for no box to tick: the test then also expects the group of boxes to be
        // hidden.
        int clase; // the kind box ticked (dental mode only)
        const char* titulo;
        const char* sale;
        const char* cabecera; // a column of the layout
    } casos[] = {
        {"NO", almacen::Catalogo::Materiales, -1, " Listado de Materiales Fungibles", "GASAS", "Existencias"},
        {"NO", almacen::Catalogo::Proveedores, -1, " Listado de Proveedores ", "SUMINISTROS", "C. Postal"},
        {"SI", almacen::Catalogo::Materiales, 0, " Listado de Materiales Fungibles / Prótesis", "GASAS",
         "Existencias"},
        {"SI", almacen::Catalogo::Materiales, 1, " Listado de Materiales Fungibles / Prótesis", "CORONA",
         "Listado de Prótesis"},
        {"SI", almacen::Catalogo::Proveedores, 0, " Listado de Laboratorios Protésicos / Proveedores ",
         "DENTALAB", "Listado de Laboratorios Protésicos"},
        {"SI", almacen::Catalogo::Proveedores, 1, " Listado de Laboratorios Protésicos / Proveedores ",
         "SUMINISTROS", "Listado de Proveedores"},
    };
    const QStringList todos = {QStringLiteral("GASAS"),       QStringLiteral("CORONA"),
                               QStringLiteral("RARO"),        QStringLiteral("DENTALAB"),
                               QStringLiteral("SUMINISTROS"), QStringLiteral("OTRO")};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.dental) + " " + c.sale);
        // Set before the window is opened, since the title and the visibility of the kind boxes
        // are checked as soon as it shows.
        ModoDental = QString::fromLatin1(c.dental);
        TVentanaListadoCatalogo& v = abrir(c.catalogo);
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(v.LMDGroupBox1->isVisible(), c.clase >= 0);
        if (c.clase >= 0)
            v.LMDGroupBox1->box(c.clase)->click();
        const QString texto = imprimir();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.cabecera))) << texto.toStdString();
        // Comparing both ways catches a missing record and a surplus one. For the first row GASAS
        // must be found and the other five names must not. The search is case sensitive, so words
        // of the title such as "Proveedores" do not count as names.
        for (const QString& nombre : todos)
            EXPECT_EQ(texto.contains(nombre), nombre == QString::fromUtf8(c.sale)) << nombre.toStdString();
        ventana.reset();
    }
}

// The records are entered in neither order, and the two orders differ. By code they run 00009,
// 00010, 00011, 00100, which is Nuñez, Zamora, Nunez, Ávila. By description they run Ávila, Nunez,
// Nuñez, Zamora: Á sorts with A, where plain character values would put it after Z, and ñ follows
// n.
TEST_P(ListadosAlmacenTest, OrderedByDescriptionInSpanishOrderOrByTheCodeAsText)
{
    ModoDental = QStringLiteral("SI");
    material(QStringLiteral("00010"), QStringLiteral("Zamora"));
    material(QStringLiteral("00009"), QStringLiteral("Nuñez"));
    material(QStringLiteral("00100"), QStringLiteral("Ávila"));
    material(QStringLiteral("00011"), QStringLiteral("Nunez"));
    proveedor(QStringLiteral("00010"), QStringLiteral("Zamora"));
    proveedor(QStringLiteral("00009"), QStringLiteral("Nuñez"));
    proveedor(QStringLiteral("00100"), QStringLiteral("Ávila"));
    proveedor(QStringLiteral("00011"), QStringLiteral("Nunez"));
    // Each search starts where the previous match ended, so a word that stands only before its
    // predecessor is not found and the result is false. With Nuñez printed above Nunez, the search
    // for Nuñez begins below it and gives -1.
    auto enOrden = [](const QString& texto, const QStringList& palabras) {
        qsizetype desde = 0;
        for (const QString& p : palabras) {
            const qsizetype en = texto.indexOf(p, desde);
            if (en < 0)
                return false;
            desde = en + p.size();
        }
        return true;
    };
    for (almacen::Catalogo catalogo : {almacen::Catalogo::Materiales, almacen::Catalogo::Proveedores}) {
        TVentanaListadoCatalogo& v = abrir(catalogo);
        if (catalogo == almacen::Catalogo::Proveedores)
            v.LMDGroupBox1->box(1)->click(); // plain suppliers
        const QString porCodigo = imprimir();
        EXPECT_TRUE(enOrden(porCodigo, {QStringLiteral("00009"), QStringLiteral("00010"),
                                        QStringLiteral("00011"), QStringLiteral("00100")}))
            << porCodigo.toStdString();
        // The two order boxes exclude each other, so ticking the second must clear the first. The
        // same window then prints again, which shows that the order is taken at each print and not
        // just on opening.
        v.LMDGroupBox8->box(1)->click();
        EXPECT_FALSE(v.LMDGroupBox8->box(0)->isChecked());
        const QString porNombre = imprimir();
        EXPECT_TRUE(enOrden(porNombre, {QStringLiteral("Ávila"), QStringLiteral("Nunez"),
                                        QStringLiteral("Nuñez"), QStringLiteral("Zamora")}))
            << porNombre.toStdString();
        ventana.reset();
    }
}

// Both catalogues hold a record, but of the kind that is not asked for, so the message has to come
// from the filter by kind and not from an empty table.
TEST_P(ListadosAlmacenTest, AnEmptyKindGivesMessage94AndPrintsNothing)
{
    ModoDental = QStringLiteral("SI");
    material(QStringLiteral("00001"), QStringLiteral("GASAS"));
    proveedor(QStringLiteral("00001"), QStringLiteral("SUMINISTROS"));
    for (almacen::Catalogo catalogo : {almacen::Catalogo::Materiales, almacen::Catalogo::Proveedores}) {
        TVentanaListadoCatalogo& v = abrir(catalogo);
        // Prostheses; laboratories (the first box) for suppliers.
        if (catalogo == almacen::Catalogo::Materiales)
            v.LMDGroupBox1->box(1)->click();
        ScriptedDialogs dialogs;
        // Only the message is scripted. A file dialog would raise the count of dialogs seen above
        // one.
        dialogs.onMessageNumber(94);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(dialogs.seen().size(), 1) << "no file is asked for";
        ventana.reset();
    }
}

TEST_P(ListadosAlmacenTest, TheSecondLayoutHasNoLetterheadAndThreeDecimalsShowInThePrice)
{
    material(QStringLiteral("00001"), QStringLiteral("GASAS"));
    // The statement has no WHERE, which is enough here because the test adds a single material.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Materiales SET PRECIO = 1.126"), {}, QStringLiteral("Materiales"))
        .finish();
    abrir(almacen::Catalogo::Materiales);
    const QString conMembrete = imprimir();
    EXPECT_TRUE(conMembrete.contains(QStringLiteral("CLÍNICA PEÑA")));
    // 1.126 rounded to two decimals is 1.13, a text that "1.126" does not contain, so this check
    // and the later one cannot both pass on the same output.
    EXPECT_TRUE(conMembrete.contains(QStringLiteral("1.13"))) << conMembrete.toStdString();

    datos->Empresas->Edit();
    // The listing window stays open while this mark and `TresDecimales` change, so the second
    // print passes only if both are read when printing.
    datos->EmpresasCHECK_EMPRESA->setAsBoolean(true);
    datos->Empresas->Post();
    TresDecimales = QStringLiteral("SI");
    const QString sinMembrete = imprimir();
    // Put back at once, because this fixture's own SetUp and TearDown do not touch the variable.
    TresDecimales = QStringLiteral("NO");
    EXPECT_FALSE(sinMembrete.contains(QStringLiteral("CLÍNICA PEÑA")));
    EXPECT_TRUE(sinMembrete.contains(QStringLiteral("Listado de Materiales Fungibles")));
    EXPECT_TRUE(sinMembrete.contains(QStringLiteral("1.126"))) << sinMembrete.toStdString();
    // The suppliers' layout name is checked by a direct call, as this test prints only materials.
    EXPECT_EQ(almacen::plantillaListado({almacen::Catalogo::Proveedores, true, false}, true),
              QStringLiteral("Impreso Listado Proveedores2.rtm"));
}

// A TEST_P body runs only for the parameters it is instantiated with; this line supplies the
// engines.
VELMORA_ENGINE_TESTS(ListadosAlmacenTest);

} // namespace
