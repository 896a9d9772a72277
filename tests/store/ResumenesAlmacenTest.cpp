// The five store document summaries printed from their windows, on each engine, each test run
// for every member of the family: the default ranges, both ends of the ranges included, a
// document without lines in range, the cases of message 94, a date typed wrongly, the supplier
// choices by kind, the lines box and the drill-down in the preview, Excel cells, the layout and
// decimals, Esc on an open range list, and an order window left open behind.
#include "AlmacenFixture.h"

#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConResumenEntradasMateriales.h"
#include "store/ConResumenEntradasProtesicos.h"
#include "store/ConResumenPedidosMateriales.h"
#include "store/ConResumenPedidosProtesicos.h"
#include "store/ConResumenSalidasMateriales.h"
#include "store/ResumenesAlmacen.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QProcess>

using namespace velmora;
using namespace velmora::test;

namespace {

// The loops run every test body over these descriptors, which carry the table names, column names,
// texts and options of each summary. A new member needs an entry here and a branch in `abrir`.
const almacen::ClaseResumen* const kMiembros[] = {
    &almacen::kResumenPedidosMateriales, &almacen::kResumenEntradasMateriales,
    &almacen::kResumenSalidasMateriales, &almacen::kResumenPedidosProtesicos,
    &almacen::kResumenEntradasProtesicos};

// Runs the same checks on windows that differ only in their descriptor. A test stores documents
// with `documento` or `tresDocumentos`, opens the member's window with `abrir`, changes dates or
// ranges, and prints with `imprimir` or expects message 94 with `sinDatos`. The range ends are
// kept in the `Busquedas` table, not in the window, so `ponerRango` must come after `abrir`, which
// sets the defaults.
class ResumenesAlmacenTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        if (!datos)
            return;
        ModoDental = QStringLiteral("SI");
        prepararImpresos();
        // Two articles per kind make the two ends of the default article range differ. With a
        // single supplier per kind, both ends of the supplier range are the same code.
        material(QStringLiteral("00001"), QStringLiteral("GASAS"));
        material(QStringLiteral("00002"), QStringLiteral("GUANTES"));
        material(QStringLiteral("10001"), QStringLiteral("CORONA"), QVariant());
        material(QStringLiteral("10002"), QStringLiteral("PUENTE"), QVariant());
        proveedor(QStringLiteral("P1"), QStringLiteral("SUMINISTROS"));
        proveedor(QStringLiteral("L1"), QStringLiteral("DENTALAB"), QStringLiteral("SI"));
    }

    void TearDown() override
    {
        // The window is closed before the base class takes its part down.
        ventana.reset();
        AlmacenTest::TearDown();
    }

    // The kind's first and last article, and its supplier.
    static QString primero(const almacen::ClaseResumen& c)
    {
        // These codes must match the ones SetUp adds, since the tests expect the default range to
        // run from the lowest to the highest code of the kind.
        return c.protesis ? QStringLiteral("10001") : QStringLiteral("00001");
    }
    static QString ultimo(const almacen::ClaseResumen& c)
    {
        return c.protesis ? QStringLiteral("10002") : QStringLiteral("00002");
    }
    static QString suyo(const almacen::ClaseResumen& c)
    {
        return c.protesis ? QStringLiteral("L1") : QStringLiteral("P1");
    }

    // A document of member `c`: its supplier the kind's own, total 2.5, one line per article
    // (described "L-" + number + "-" + article).
    void documento(const almacen::ClaseResumen& c, const QString& numero, const QDate& fecha,
                   const QStringList& articulos)
    {
        // Table and column names come from the descriptor, which is how one helper serves five
        // pairs of tables.
        const QString cabecera = QString::fromLatin1(c.cabecera);
        db::Table& tabla = *datos->tableByName(cabecera);
        if (c.proveedores)
            addRow(tabla, {{c.numero, numero},
                           {c.fecha, fecha},
                           {"CODIGO_PROVEEDOR", suyo(c)},
                           {"NOMBRE_PROVEEDOR", QString(QStringLiteral("NOMBRE ") + suyo(c))}});
        else
            addRow(tabla, {{c.numero, numero}, {c.fecha, fecha}});
        // Not every header table need have a TOTAL, so it is looked up first. The amount is then
        // written by SQL for this document number only.
        if (tabla.FindField(QStringLiteral("TOTAL")))
            datos->Database1
                ->execWrite(QStringLiteral("UPDATE %1 SET TOTAL = 2.5 WHERE %2 = ?").arg(cabecera, c.numero),
                            {numero}, cabecera)
                .finish();
        // An empty list of articles leaves a header without lines. For number A0001 and article
        // 00001 the description is "L-A0001-00001", a text that tells a printed line from its
        // header.
        for (const QString& articulo : articulos)
            addRow(*datos->tableByName(QString::fromLatin1(c.lineas)),
                   {{c.numero, numero},
                    {"CODIGO_ARTICULO", articulo},
                    {"DESCRIPCION", QStringLiteral("L-%1-%2").arg(numero, articulo)},
                    {"CANTIDAD", 3}});
    }

    // Today's A0001 with a line of the kind, yesterday's A0002, today's A0003 with a line of an
    // article out of every range.
    void tresDocumentos(const almacen::ClaseResumen& c)
    {
        const QDate hoy = QDate::currentDate();
        documento(c, QStringLiteral("A0001"), hoy, {primero(c)});
        documento(c, QStringLiteral("A0002"), hoy.addDays(-1), {primero(c)});
        // 99999 is above the last article of both kinds, so this document is in range by its date
        // while its line is not.
        documento(c, QStringLiteral("A0003"), hoy, {QStringLiteral("99999")});
    }

    TVentanaResumenAlmacen& abrir(const almacen::ClaseResumen& c)
    {
        // Unlike a plain assignment, this destroys the former window before the next one is built,
        // so two summaries never overlap and a loop may call `abrir` without a reset of its own.
        ventana.reset();
        const QString clase = QString::fromLatin1(c.clase);
        // The window is chosen by the descriptor's class name. A name not listed falls to the last
        // branch and opens the prosthesis entries.
        if (clase == QLatin1String("TResumenPedidosMateriales"))
            ventana = std::make_unique<TResumenPedidosMateriales>();
        else if (clase == QLatin1String("TResumenEntradasMateriales"))
            ventana = std::make_unique<TResumenEntradasMateriales>();
        else if (clase == QLatin1String("TResumenSalidasMateriales"))
            ventana = std::make_unique<TResumenSalidasMateriales>();
        else if (clase == QLatin1String("TResumenPedidosProtesicos"))
            ventana = std::make_unique<TResumenPedidosProtesicos>();
        else
            ventana = std::make_unique<TResumenEntradasProtesicos>();
        EXPECT_TRUE(showActive(*ventana));
        // PDF is the starting output; the tests for the preview and for Excel click another one
        // afterwards.
        ventana->Opciones->BPDF->click();
        return *ventana;
    }

    // "Imprimir" (F3) to `fichero` in the program folder; the PDF's text.
    QString imprimir(const QString& fichero = QStringLiteral("resumen.pdf"))
    {
        const QString ruta = folder.path(fichero);
        QFile::remove(ruta);
        ScriptedDialogs dialogs;
        dialogs.onFile(ruta);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        // If no file was written the result is an empty text. Absence checks would pass on it, so
        // each list given to `comprobar` also holds a text that must appear.
        return QFile::exists(ruta) ? pdfPages(ruta).join(QLatin1Char('\n')) : QString();
    }

    // "Imprimir" ends in message 94, asking for no file.
    void sinDatos()
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(94);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        // Exactly one dialog, the message, means that printing stopped before a file was asked
        // for.
        EXPECT_EQ(dialogs.seen().size(), 1);
    }

    void ponerRango(const char* campo, const QString& valor)
    {
        // Changes one end of a range as a stored field. It has to be posted to leave the record
        // out of edit mode before printing.
        db::Table& busquedas = *datos->Busquedas;
        busquedas.Edit();
        busquedas.FieldByName(QString::fromLatin1(campo))->setAsString(valor);
        busquedas.Post();
    }

    struct Texto
    {
        QString que;
        bool sale;
    };
    static void comprobar(const QString& texto, std::initializer_list<Texto> casos)
    {
        // A plain substring search: "A0001" is also found inside "L-A0001-00001". On a failure the
        // whole text is shown, as the missing piece alone says little.
        for (const Texto& caso : casos)
            EXPECT_EQ(texto.contains(caso.que), caso.sale) << caso.que.toStdString() << "\n"
                                                           << texto.toStdString();
    }

    std::unique_ptr<TVentanaResumenAlmacen> ventana;
};

// The ranges on opening are today to today and the kind's first article to its last. A0001 prints
// with its line and A0002, of yesterday, is left out. A0003 prints as a bare header, because its
// line's article 99999 is above the range.
TEST_P(ResumenesAlmacenTest, TheDefaultsPrintTodaysDocumentsWithTheirLinesOfTheKind)
{
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        tresDocumentos(*c);
        TVentanaResumenAlmacen& v = abrir(*c);
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(c->titulo));
        EXPECT_EQ(v.BMostrar->text(), QString::fromUtf8(c->mostrar));
        // The supplier boxes exist only in members whose documents have a supplier, so the
        // supplier checks below are guarded by the same flag.
        EXPECT_EQ(v.LMDGroupBox1 != nullptr, c->proveedores);
        EXPECT_EQ(v.Calendario1->date(), QDate::currentDate());
        EXPECT_EQ(v.Calendario2->date(), QDate::currentDate());
        EXPECT_EQ(datos->BusquedasBUSCAR_MATERIAL->AsString(), primero(*c));
        EXPECT_EQ(datos->BusquedasBUSCAR_MATERIAL2->AsString(), ultimo(*c));
        if (c->proveedores) {
            EXPECT_EQ(datos->BusquedasBUSCAR_PROVEEDOR->AsString(), suyo(*c));
            EXPECT_EQ(datos->BusquedasBUSCAR_PROVEEDOR2->AsString(), suyo(*c));
        }
        // The first click ticks the lines box; the click further down, on the same window, clears
        // it again.
        v.BMostrar->click();
        const QString texto = imprimir();
        comprobar(texto, {{"A0001", true},
                          {"A0002", false},
                          {"A0003", true},
                          {"L-A0001-" + primero(*c), true},
                          {"L-A0003-99999", false},
                          {"De Fecha:", true},
                          {"CLÍNICA PEÑA", true}});
        // Counts at least two because both ends of the range are today's date; more are allowed,
        // as documents may show it too.
        EXPECT_GE(texto.count(hoy), 2) << "both dates in the summary band";

        // Both ends of the dates are included; without the box the lines stay collapsed.
        v.Calendario1->setDate(QDate::currentDate().addDays(-1));
        v.BMostrar->click();
        comprobar(imprimir(), {{"A0001", true}, {"A0002", true}, {"L-A0001-" + primero(*c), false}});
        if (c->proveedores) {
            // "A" is no supplier's code, only a text below both "L1" and "P1". The document's
            // supplier is the upper end itself, so the print shows that this end is included.
            ponerRango("BUSCAR_PROVEEDOR", QStringLiteral("A"));
            ponerRango("BUSCAR_PROVEEDOR2", suyo(*c));
            comprobar(imprimir(), {{"A0001", true}});
        }
        ventana.reset();
    }
}

// Printing needs two things that are checked apart: a header within the dates and suppliers, and
// at least one line within the articles in any document, even one that is not printed.
TEST_P(ResumenesAlmacenTest, Message94WhenNoHeaderOrNoLineAnywhereIsInRange)
{
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        tresDocumentos(*c);
        TVentanaResumenAlmacen& v = abrir(*c);
        // Headers in range, but no line of any document has the last article.
        ponerRango("BUSCAR_MATERIAL", ultimo(*c));
        // The range is now the last article alone, 00002 to 00002 for consumables, while the
        // stored lines hold 00001 and 99999.
        sinDatos();
        // A line in range in a document out of the dates is enough for today's to print, bare.
        documento(*c, QStringLiteral("A0009"), QDate(2001, 1, 1), {ultimo(*c)});
        // A0009 supplies the line in range but is dated 2001, so it stays out itself. A0001 prints
        // although its own line is out of range.
        comprobar(imprimir(), {{"A0001", true}, {"A0009", false}});
        // The first date after the second.
        v.Calendario1->setDate(QDate::currentDate().addDays(1));
        // The dates now run from tomorrow to today and hold no document. The line of A0009 still
        // meets the article condition, so this time the message is due to the headers.
        sinDatos();
        ventana.reset();
    }
    // No article of the window's kind: the default range is empty and passes no line.
    datos->Database1->execWrite(QStringLiteral("DELETE FROM Materiales"), {}, QStringLiteral("Materiales"))
        .finish();
    // The documents are still stored; only the catalogue is empty. Each `abrir` drops the window
    // before it, and TearDown closes the last.
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        abrir(*c);
        EXPECT_TRUE(datos->BusquedasBUSCAR_MATERIAL->IsNull());
        sinDatos();
    }
}

TEST_P(ResumenesAlmacenTest, ADateTypedWronglyShowsTheErrorBoxAndPrintsNothing)
{
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        tresDocumentos(*c);
        TVentanaResumenAlmacen& v = abrir(*c);
        // The text has the form of a date but names a day that does not exist, and it is put in as
        // typed text rather than through `setDate`.
        v.Calendario2->setText(QStringLiteral("31/02/2024"));
        ScriptedDialogs dialogs;
        dialogs.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        // ASSERT rather than EXPECT, because `front()` on an empty list is undefined.
        ASSERT_EQ(dialogs.seen().size(), 1) << "no file is asked for";
        EXPECT_TRUE(dialogs.seen().front().text.contains(QStringLiteral("31/02/2024")))
            << dialogs.seen().front().text.toStdString();
        ventana.reset();
    }
}

TEST_P(ResumenesAlmacenTest, EachKindOffersItsOwnArticlesAndSuppliers)
{
    // P2 is flagged "NO", which counts as a plain supplier here. The catalogue listings differ:
    // there a supplier with "NO" prints under neither kind.
    proveedor(QStringLiteral("P2"), QStringLiteral("OTRO"), QStringLiteral("NO"));
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        TVentanaResumenAlmacen& v = abrir(*c);
        // The list is opened and closed before the search, so the answer reflects what a user
        // would find on opening it. `findData` looks for the code, not the visible text, and gives
        // -1 when it is absent.
        auto ofrece = [](ui::DBLookupComboBox* lista, const char* codigo) {
            lista->showPopup();
            lista->hidePopup();
            return lista->findData(QString::fromLatin1(codigo)) >= 0;
        };
        // One article of each kind is looked up, so for either kind of window one must be offered
        // and the other must not: a prosthesis window lacks 00001 and offers 10002.
        EXPECT_EQ(ofrece(v.DeMaterial, "00001"), !c->protesis);
        EXPECT_EQ(ofrece(v.AMaterial, "10002"), c->protesis);
        if (c->proveedores) {
            // A supplier whose LABORATORIOS is blank or anything but "SI" is a plain supplier.
            EXPECT_EQ(ofrece(v.DeProveedor, "P1"), !c->protesis);
            EXPECT_EQ(ofrece(v.AProveedor, "P2"), !c->protesis);
            EXPECT_EQ(ofrece(v.DeProveedor, "L1"), c->protesis);
        }
        ventana.reset();
    }
}

TEST_P(ResumenesAlmacenTest, ThePreviewOpensACollapsedDocumentByAClickAndTheBoxOpensThemAll)
{
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        tresDocumentos(*c);
        TVentanaResumenAlmacen& v = abrir(*c);
        // Replaces the PDF output chosen by `abrir`, so F3 opens the preview and no file is asked
        // for.
        v.Opciones->BPantalla->click();
        for (bool todas : {false, true}) {
            v.BMostrar->setChecked(todas);
            ScriptedDialogs dialogs;
            // The checks run inside the handler because the preview exists only while the dialog
            // is open, during the key press below.
            dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
                auto& vista = dynamic_cast<report::PreviewWindow&>(dialog);
                const auto cerradas = vista.document().drillDowns(0);
                // Two documents are of today, A0001 and A0003, so two can be opened while the box
                // is clear. With the box ticked everything is already open and none is left.
                EXPECT_EQ(cerradas.size(), todas ? 0u : 2u);
                // An EXPECT does not stop the code, and an ASSERT cannot be used in a lambda that
                // returns a value, so the size is tested again before indexing.
                if (!todas && cerradas.size() == 2) {
                    EXPECT_TRUE(vista.openDrillDownAt(cerradas[0].rect.center()));
                    const auto quedan = vista.document().drillDowns(0);
                    EXPECT_EQ(quedan.size(), 1u);
                    if (quedan.size() == 1) {
                        // Occurrences count from 0. Opening the first document leaves the second,
                        // number 1, still collapsed.
                        EXPECT_EQ(quedan[0].occurrence, 1);
                    }
                }
                return int(QDialog::Accepted);
            });
            QTest::keyClick(ventana.get(), Qt::Key_F3);
            EXPECT_TRUE(dialogs.allUsed());
        }
        ventana.reset();
    }
}

TEST_P(ResumenesAlmacenTest, ExcelCarriesTheLinesOnlyWhenTheBoxIsTickedAndAmountsAsNumbers)
{
    const almacen::ClaseResumen& c = almacen::kResumenPedidosMateriales;
    tresDocumentos(c);
    TVentanaResumenAlmacen& v = abrir(c);
    v.Opciones->BExcell->click();
    for (bool todas : {false, true}) {
        v.BMostrar->setChecked(todas);
        // Each pass writes its own workbook, so the second print cannot be confused with the
        // first.
        const QString libro = folder.path(todas ? QStringLiteral("con.xlsx") : QStringLiteral("sin.xlsx"));
        ScriptedDialogs dialogs;
        dialogs.onFile(libro);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        // The workbook's sheet and its texts, as unzip reads them.
        auto parte = [&](const char* nombre) {
            // An xlsx workbook is a zip archive, and `unzip -p` writes one of its parts to
            // standard output. The program must be on the machine's path; otherwise the wait of up
            // to a minute fails and the text is empty.
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), libro, QString::fromLatin1(nombre)});
            EXPECT_TRUE(unzip.waitForFinished(60000));
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        // Texts are written inline in the sheet.
        const QString hoja = parte("xl/worksheets/sheet1.xml");
        const QString& textos = hoja;
        EXPECT_TRUE(textos.contains(QStringLiteral("A0001")));
        EXPECT_EQ(textos.contains(QStringLiteral("L-A0001-00001")), todas);
        // A cell's number stands bare in its <v> element, whereas an amount written as text would
        // be an inline string and would not match.
        EXPECT_TRUE(hoja.contains(QStringLiteral("<v>2.5</v>"))) << "the total as a number";
    }
}

TEST_P(ResumenesAlmacenTest, TheSecondLayoutAndThreeDecimalsForOrdersAndEntries)
{
    datos->Empresas->Edit();
    // Posted before any window opens, so the whole loop prints with the layout without letterhead.
    datos->EmpresasCHECK_EMPRESA->setAsBoolean(true);
    datos->Empresas->Post();
    TresDecimales = QStringLiteral("SI");
    for (const almacen::ClaseResumen* c : kMiembros) {
        SCOPED_TRACE(c->clase);
        tresDocumentos(*c);
        abrir(*c);
        const QString texto = imprimir();
        comprobar(texto, {{"CLÍNICA PEÑA", false}, {"A0001", true}});
        // The total of 2.5 shows as 2.500 where the descriptor asks for three decimals and must
        // not where it does not. `PedidoProtesis` without that option is checked neither way.
        if (c->tresDecimales) {
            EXPECT_TRUE(texto.contains(QStringLiteral("2.500"))) << texto.toStdString();
        } else if (QString::fromLatin1(c->cabecera) != QLatin1String("PedidoProtesis")) {
            EXPECT_FALSE(texto.contains(QStringLiteral("2.500"))) << texto.toStdString();
        }
        ventana.reset();
    }
    // Set back by hand, as this fixture's TearDown does not do it itself.
    TresDecimales = QStringLiteral("NO");
}

TEST_P(ResumenesAlmacenTest, EscWithARangeListOpenKeepsTheWindow)
{
    for (const almacen::ClaseResumen* c :
         {&almacen::kResumenPedidosMateriales, &almacen::kResumenSalidasMateriales}) {
        TVentanaResumenAlmacen& v = abrir(*c);
        // Takes the supplier list where there is one and the article list otherwise, so the
        // pointer used belongs to a list the window has.
        ui::DBLookupComboBox* lista = c->proveedores ? v.AProveedor : v.AMaterial;
        lista->setFocus();
        lista->showPopup();
        ASSERT_TRUE(lista->view()->isVisible());
        // The first Esc goes to the open list and must close that alone. The second goes to the
        // window, which then closes.
        QTest::keyClick(lista->view(), Qt::Key_Escape);
        EXPECT_TRUE(v.isVisible());
        EXPECT_FALSE(lista->view()->isVisible());
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        ventana.reset();
    }
}

// The summaries and the order windows share the tables of `datos`, with their current record,
// range and filters. The test prints once with no other window open, then again over an order
// window. It compares both texts and checks that the shared state is as it was.
TEST_P(ResumenesAlmacenTest, AnOrderWindowOpenBehindChangesNothingAndKeepsItsSettings)
{
    const almacen::ClaseResumen& c = almacen::kResumenPedidosMateriales;
    tresDocumentos(c);
    abrir(c).BMostrar->click();
    // The reference text, with the lines box ticked as in the second print, since the two are
    // compared whole.
    const QString solo = imprimir(QStringLiteral("solo.pdf"));
    ventana.reset();

    // The order window stands on another order, its lines ranged to it; the catalogues
    // filtered by kind as the document windows leave them.
    auto pedidos = std::make_unique<TPedidoMaterial>();
    ASSERT_TRUE(showActive(*pedidos));
    db::Table& cabeceras = *datos->PedidoArticulo;
    db::Table& lineas = *datos->PedidoArticulosLineas;
    // The state is noted after the order window has settled it and before the summary opens; these
    // are the values expected back at the end.
    const QString numero = datos->PedidoArticuloNUMERO_PEDIDO->AsString();
    const bool rango = lineas.rangeActive();
    const qint64 lineasVistas = lineas.RecordCount();
    const QString filtroMateriales = datos->Materiales->Filter();
    const bool filtrado = datos->Materiales->Filtered();
    const QString filtroProveedores = datos->Proveedores->Filter();

    TVentanaResumenAlmacen& v = abrir(c);
    v.BMostrar->click();
    // Equal texts show that the order window's line range and catalogue filters did not narrow the
    // summary.
    EXPECT_EQ(imprimir(QStringLiteral("detras.pdf")), solo);
    ventana.reset();

    // Checked once the summary is destroyed, so the settings must be back when it closes, while
    // the order window is still open and relying on them.
    EXPECT_EQ(datos->PedidoArticuloNUMERO_PEDIDO->AsString(), numero);
    EXPECT_EQ(lineas.rangeActive(), rango);
    EXPECT_EQ(lineas.RecordCount(), lineasVistas);
    EXPECT_EQ(datos->Materiales->Filter(), filtroMateriales);
    EXPECT_EQ(datos->Materiales->Filtered(), filtrado);
    EXPECT_EQ(datos->Proveedores->Filter(), filtroProveedores);
    EXPECT_TRUE(cabeceras.Active());
    pedidos.reset();
}

VELMORA_ENGINE_TESTS(ResumenesAlmacenTest);

} // namespace
