// The store's document windows driven as a person would, on each engine: opening on the last
// number, new documents, the lines following the document shown, the supplier fields, the whole
// delete, the searches, the commands of later work, and the shared tables seen from two windows
// opened from the main menu.
#include "AlmacenFixture.h"

#include "core/ConMain.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/Almacen.h"
#include "store/BuscarDocumento.h"
#include "store/ConEntradaMaterial.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConPedidoProtesico.h"
#include "store/ConSalidaMaterial.h"
#include "store/VentanasAlmacen.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the store's document windows through keys, clicks and focus changes, then compares what
// they show with what the tables hold. A test either owns a lone order window through
// abrirPedidos, or opens windows as children of one main window through abrirDesdeMenu; the output
// test builds its window itself. Helpers inherited from the base store the documents and set the
// counter before a window opens, because the tests check what it shows on opening. ScriptedDialogs
// must be queued before the key that raises the dialog. TearDown closes the windows before the
// base takes the data down.
class VentanaDocumentoTest : public AlmacenTest
{
protected:
    // The base may leave `datos` null; then nothing is registered. Registration comes before any
    // test body, so abrirDesdeMenu can rely on it.
    void SetUp() override
    {
        AlmacenTest::SetUp();
        if (datos)
            registrarVentanasAlmacen();
    }

    // Windows go first and the base last, since the windows work on the tables behind `datos`.
    // Both pointers may be null here: a test may have used neither window, or have closed the
    // order window through cerrarPedidos.
    void TearDown() override
    {
        if (pedidos)
            pedidos->close();
        pedidos.reset();
        if (main) {
            // The child windows are closed and waited for before the main window is destroyed, so
            // that they end by their normal close and not as part of its destruction.
            main->areaHijas()->closeAllSubWindows();
            waitFor([this] { return main->areaHijas()->subWindowList().isEmpty(); });
        }
        main.reset();
        AlmacenTest::TearDown();
    }

    // The reference is good until cerrarPedidos or TearDown. To open a second window, call
    // cerrarPedidos first: assigning over a live pointer would destroy the old window without its
    // close(). The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    TPedidoMaterial& abrirPedidos()
    {
        pedidos = std::make_unique<TPedidoMaterial>();
        EXPECT_TRUE(showActive(*pedidos));
        return *pedidos;
    }

    // close() runs the window's own closing before the object is destroyed, and the null pointer
    // left behind tells TearDown that nothing remains to close.
    void cerrarPedidos()
    {
        pedidos->close();
        pedidos.reset();
    }

    // The window of menu action `accion`, opened as the menu opens it in a shown main window.
    template <class Ventana> Ventana* abrirDesdeMenu(int accion)
    {
        // Created at the first call and kept, so that windows opened by later calls in the same
        // test are children of the same main window.
        if (!main) {
            main = std::make_unique<TMain>();
            showActive(*main);
        }
        // Running the action returns no window, so the child is looked up by type. With two
        // children of one type the first in the list would be returned.
        main->ejecutar(accion);
        for (QMdiSubWindow* hija : main->areaHijas()->subWindowList())
            if (auto* ventana = qobject_cast<Ventana*>(hija->widget())) {
                // The main window is made active first and its child afterwards, so that the keys
                // a test sends next find the window in front.
                QApplication::setActiveWindow(main.get());
                main->areaHijas()->setActiveSubWindow(hija);
                return ventana;
            }
        // Reached when the action left no child of that type; callers check for null before they
        // use the window.
        return nullptr;
    }

    // `ventana` is compared by address and never dereferenced, because the window may already be
    // destroyed while the wait is running. subWindowList() returns a copy, so closing a child
    // inside the loop does not disturb the iteration.
    void cerrarHija(QWidget* ventana)
    {
        for (QMdiSubWindow* hija : main->areaHijas()->subWindowList())
            if (hija->widget() == ventana)
                hija->close();
        waitFor([&] {
            for (QMdiSubWindow* hija : main->areaHijas()->subWindowList())
                if (hija->widget() == ventana)
                    return false;
            return true;
        });
    }

    // Counts the rows the grid shows, which can differ from the rows of the lines table: that one
    // holds the lines of every document.
    static int filasRejilla(TVentanaDocumento& v) { return v.Rejilla->model()->rowCount(); }

    // Chooses supplier `codigo` in a supplier field as a person picks it from the list.
    static void elegirProveedor(ui::DBLookupComboBox* lista, const QString& codigo)
    {
        elegirEnLista(lista, codigo);
    }

    std::unique_ptr<TPedidoMaterial> pedidos;
    std::unique_ptr<TMain> main;
};

// Follows the buttons through a full circle: no document, one made with F4, and none again after
// F9. The row count is checked beside the buttons, so a button state that does not match the table
// shows up.
TEST_P(VentanaDocumentoTest, EmptyTableLeavesOnlyNewAndExitUntilTheFirstDocument)
{
    TPedidoMaterial& v = abrirPedidos();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Pedidos de Material Fungible"));
    for (QWidget* b : std::initializer_list<QWidget*>{v.BotonBuscar, v.BotonInicio, v.BotonFinal,
                                                      v.BotonBorrar, v.BotonF10, v.BotonImprimir,
                                                      v.BotonIntroducir, v.BotonModificar, v.BotonEliminar})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonSalir->isEnabled());

    pulsar(&v, Qt::Key_F9); // a key whose button is disabled does nothing
    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("0001"));
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1) << "the document exists as soon as New is pressed";
    for (QWidget* b : std::initializer_list<QWidget*>{v.BotonBuscar, v.BotonInicio, v.BotonBorrar, v.BotonF10,
                                                      v.BotonImprimir, v.BotonIntroducir})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // These two act on a line, and the new document has none yet.
    EXPECT_FALSE(v.BotonModificar->isEnabled());
    EXPECT_FALSE(v.BotonEliminar->isEnabled());
    // The date field may hand the focus to a widget inside it, so a focused descendant counts as
    // well.
    EXPECT_TRUE(waitFor(
        [&] { return v.CampoFecha->hasFocus() || v.CampoFecha->isAncestorOf(QApplication::focusWidget()); }));

    ScriptedDialogs dialogos;
    // The answers are used in the order queued: the first F9 is refused and the row stays (1), the
    // second is accepted and the row goes (0).
    dialogos.onMessageNumber(35, QDialog::Rejected).onMessageNumber(35, QDialog::Accepted);
    pulsar(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    pulsar(&v, Qt::Key_F9);
    EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar el Pedido seleccionado?"));
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 0);
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    EXPECT_FALSE(v.BotonBuscar->isEnabled());
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
}

// Numbers are ordered as text: 10000 comes before 9999, so the window opens on 9999.
TEST_P(VentanaDocumentoTest, OpensOnTheLastNumberInTextOrderAndTheLinesFollowTheDocumentShown)
{
    // As text the three numbers of this test sort 1000, 10000, 9999. The last is therefore 9999,
    // although 10000 is the highest and the newest.
    pedido(QStringLiteral("1000"), QDate(2024, 3, 1));
    pedido(QStringLiteral("9999"), QDate(2024, 3, 2), {}, {}, {}, {QStringLiteral("A"), QStringLiteral("B")});
    // The counter is set to the last number given, so the next document is 9999 + 1 = 10000, one
    // digit longer than the others.
    contador("NUMERO_PEDIDO", 9999);
    TPedidoMaterial& v = abrirPedidos();
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("9999"));
    EXPECT_EQ(filasRejilla(v), 2);
    EXPECT_TRUE(v.BotonModificar->isEnabled());

    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("10000"));
    EXPECT_EQ(filasRejilla(v), 0) << "the new document shows an empty grid";
    EXPECT_FALSE(v.BotonModificar->isEnabled());
    EXPECT_FALSE(v.BotonEliminar->isEnabled());
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 2) << "the old documents are untouched";

    // F5, F7 and F8 walk the text order: first 1000, then 10000, and 9999 at the end. The grid
    // goes 0, 0, 2 rows with them, since 9999 alone has lines.
    pulsar(&v, Qt::Key_F5);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("1000"));
    EXPECT_EQ(filasRejilla(v), 0);
    pulsar(&v, Qt::Key_F7);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("10000"));
    pulsar(&v, Qt::Key_F8);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("9999"));
    EXPECT_EQ(filasRejilla(v), 2);
    EXPECT_TRUE(v.BotonEliminar->isEnabled());

    cerrarPedidos();
    TPedidoMaterial& otra = abrirPedidos();
    // Opening again goes by text order too: 9999 is shown and not 10000, the document made last.
    EXPECT_EQ(otra.CampoNumero->text(), QStringLiteral("9999"));
}

// One window goes through four uses of the supplier fields in a row, so each step starts from what
// the one before it stored. Moving the focus to the date is what ends the edit and makes the field
// store.
TEST_P(VentanaDocumentoTest, PickingASupplierStoresTheNameAndRewritesTheLinesOnlyWhenItChanged)
{
    proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"));
    proveedor(QStringLiteral("P2"), QStringLiteral("DEPÓSITO DOS"));
    proveedor(QStringLiteral("L1"), QStringLiteral("LABORATORIO"), QStringLiteral("SI"));
    // 0001 starts with P1 in the header and two lines; 0002 has no supplier and no lines. The
    // window opens on 0002, hence the F5 before the first edit.
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"),
           {}, {QStringLiteral("A"), QStringLiteral("B")});
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2));
    TPedidoMaterial& v = abrirPedidos();
    pulsar(&v, Qt::Key_F5);
    ASSERT_EQ(v.CampoNumero->text(), QStringLiteral("0001"));

    // The list is dropped once before it is searched, so that the check is made on the rows a
    // person would be offered.
    v.CampoCodigoProveedor->showPopup();
    v.CampoCodigoProveedor->hidePopup();
    EXPECT_LT(v.CampoCodigoProveedor->findData(QStringLiteral("L1")), 0) << "laboratories are not offered";
    elegirProveedor(v.CampoCodigoProveedor, QStringLiteral("P2"));
    v.CampoFecha->setFocus();
    EXPECT_TRUE(waitFor([&] {
        return valor(QStringLiteral(
                   "SELECT NOMBRE_PROVEEDOR FROM PedidoArticulo WHERE NUMERO_PEDIDO = '0001'")) ==
               QVariant(QStringLiteral("DEPÓSITO DOS"));
    }));
    // Both lines must now carry P2, so the change of supplier reached the lines as well as the
    // header.
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("WHERE CODIGO_PROVEEDOR = 'P2'")),
              2);

    // Entered and left without a change: the lines keep what they have.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE PedidoArticulosLineas SET CODIGO_PROVEEDOR = 'APARTE' WHERE "
                                   "CODIGO_ARTICULO = 'B'"),
                    {}, QStringLiteral("PedidoArticulosLineas"))
        .finish();
    v.CampoProveedor->setFocus();
    v.CampoFecha->setFocus();
    // Line B carries a code that differs from the header's P2. Had leaving the field rewritten the
    // lines, B would be back on P2 and the count would be 0.
    EXPECT_EQ(
        filas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("WHERE CODIGO_PROVEEDOR = 'APARTE'")),
        1);

    // Delete in the field clears the supplier.
    v.CampoProveedor->setFocus();
    QTest::keyClick(v.CampoProveedor, Qt::Key_Delete);
    v.CampoFecha->setFocus();
    // Code and name are both stored as null, not as empty text.
    EXPECT_TRUE(pedidoGuardado("CODIGO_PROVEEDOR", "0001").isNull());
    EXPECT_TRUE(pedidoGuardado("NOMBRE_PROVEEDOR", "0001").isNull());

    // A document without supplier after one with a supplier keeps an empty name.
    elegirProveedor(v.CampoCodigoProveedor, QStringLiteral("P1"));
    // 0001 gets a supplier again so that the window has just been showing a name when it moves to
    // 0002. Passing through the code field there must not carry DEPÓSITO UNO into the second
    // document.
    v.CampoFecha->setFocus();
    pulsar(&v, Qt::Key_F8);
    ASSERT_EQ(v.CampoNumero->text(), QStringLiteral("0002"));
    v.CampoCodigoProveedor->setFocus();
    v.CampoFecha->setFocus();
    EXPECT_TRUE(pedidoGuardado("NOMBRE_PROVEEDOR", "0002").isNull());
}

// Checks the refusal to delete: F9 brings message 136, and the header and its line are still
// stored afterwards. The supplier fields of an accepted order are tested in VentanasEleccionTest.
TEST_P(VentanaDocumentoTest, AnAcceptedOrderIsNotDeletedAndKeepsItsDateAndSupplier)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), {}, {}, {}, {QStringLiteral("A")});
    // Written straight to the table before the window opens, so the window finds the order already
    // accepted. There is one order, so the statement needs no condition.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE PedidoArticulo SET ACEPTADO = 'SI'"), {},
                    QStringLiteral("PedidoArticulo"))
        .finish();
    TPedidoMaterial& v = abrirPedidos();
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(136);
    pulsar(&v, Qt::Key_F9);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 1);
    EXPECT_EQ(v.CampoAceptado->text(), QStringLiteral("SI"));
}

// Two searches on one window: the first moves to a row in the result list and changes the document
// shown, the second fills the list but touches no row. Both handlers return Rejected, so the
// difference lies in the pick and not in the dialog's result.
TEST_P(VentanaDocumentoTest, SearchShowsTheDocumentPickedAndClosingWithoutAPickStaysPut)
{
    // 0012 and 12 are equal as numbers but not as text. The search for 12 must list one row, which
    // shows that the number is compared as stored.
    pedido(QStringLiteral("0012"), QDate(2024, 3, 1));
    pedido(QStringLiteral("12"), QDate(2024, 3, 2), QStringLiteral("P1"), QStringLiteral("O'Brien"));
    pedido(QStringLiteral("2000"), QDate(2024, 3, 3));
    TPedidoMaterial& v = abrirPedidos();
    ASSERT_EQ(v.CampoNumero->text(), QStringLiteral("2000"));

    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TBuscarPedido"), [](QDialog& d) {
        auto& b = static_cast<TBuscarDocumento&>(d);
        EXPECT_TRUE(showActive(b));
        EXPECT_EQ(b.windowTitle(), QStringLiteral(" Búsqueda de Pedidos"));
        EXPECT_TRUE(b.Opciones.at(1)->isChecked()) << "the date is chosen at start";
        EXPECT_TRUE(b.Calendario->isVisible());
        EXPECT_FALSE(b.Edit1->isVisible());
        // Option 0 searches by number and puts the text field where the calendar was.
        b.Opciones.at(0)->click();
        EXPECT_TRUE(b.Edit1->isVisible());
        teclear(b.Edit1, QStringLiteral("12"));
        b.BotonBuscar->click();
        EXPECT_EQ(b.Lista->model()->rowCount(), 1);
        EXPECT_TRUE(b.Lista->hasFocus());
        // This key is the pick: it puts the list on its row before the dialog is left.
        QTest::keyClick(b.Lista, Qt::Key_Down);
        b.BotonSalir->click();
        return QDialog::Rejected;
    });
    pulsar(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("12"));

    dialogos.onDialog(QStringLiteral("TBuscarPedido"), [](QDialog& d) {
        auto& b = static_cast<TBuscarDocumento&>(d);
        EXPECT_TRUE(showActive(b));
        b.Opciones.at(4)->click();
        teclear(b.Edit1, QStringLiteral("o'brien"));
        // A script of its own for the message that comes up while the outer handler is still
        // running. O'Brien is stored with capitals, so o'brien finds nothing and message 137
        // appears.
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(137);
        b.BotonBuscar->click();
        EXPECT_TRUE(mensaje.allUsed()) << "the name is searched with its case as typed";
        EXPECT_TRUE(b.Edit1->hasFocus());
        b.Opciones.at(0)->click();
        b.Edit1->clear();
        // The three documents are listed, but no key or click reaches the list afterwards, so
        // leaving picks nothing.
        b.BotonBuscar->click();
        EXPECT_EQ(b.Lista->model()->rowCount(), 3) << "an empty number lists every document";
        return QDialog::Rejected;
    });
    pulsar(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("12")) << "nothing picked: the window stays";
}

// With the mode on, F9 must not ask or delete and F4 must not add a document.
TEST_P(VentanaDocumentoTest, InformationModeDescribesInsteadOfActing)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1));
    TPedidoMaterial& v = abrirPedidos();
    // The mode is a static switch that outlives the window, so it has to be turned off again at
    // the end or later tests would run with it on. The checks in between are EXPECTs, which do not
    // leave the test early.
    ui::InformationMode::setOn(true);
    ScriptedDialogs nada;
    pulsar(&v, Qt::Key_F9);
    pulsar(&v, Qt::Key_F4);
    EXPECT_TRUE(nada.seen().isEmpty());
    // One row rules out both actions: a delete would leave 0 and a new document 2.
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    ui::InformationMode::setOn(false);
}

// Two windows from the menu share Materiales, Proveedores and the lines tables. Closing the
// order window clears the filters for every window, and a prosthesis window's filter may be left
// behind: the entry window puts its own back before it works.
TEST_P(VentanaDocumentoTest, TwoWindowsFromTheMenuKeepTheirOwnConditionsAndChangeUserWaitsForBoth)
{
    // One article of each kind, so a record count tells the filters apart: 1 with the material
    // filter, 2 with none.
    material(QStringLiteral("A"), QStringLiteral("FUNGIBLE"), QStringLiteral("SI"));
    material(QStringLiteral("P"), QStringLiteral("PROTESIS"), QVariant());
    // The order has two lines and the entry one, so a count of 1 further down can only be the
    // entry's lines.
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), {}, {}, {}, {QStringLiteral("A"), QStringLiteral("A")});
    entrada(QStringLiteral("0007"), QDate(2024, 3, 1), {}, {QStringLiteral("A")});

    auto* pedidosMenu = abrirDesdeMenu<TPedidoMaterial>(39);
    ASSERT_NE(pedidosMenu, nullptr);
    auto* entradas = abrirDesdeMenu<TEntradaMaterial>(40);
    ASSERT_NE(entradas, nullptr);
    // Action 27 is the change of user, which stays disabled while either window is open; 39 and 40
    // are disabled while their own window is.
    EXPECT_FALSE(main->Action(27)->isEnabled());
    EXPECT_FALSE(main->Action(39)->isEnabled());
    EXPECT_FALSE(main->Action(40)->isEnabled());

    cerrarHija(pedidosMenu);
    EXPECT_TRUE(waitFor([&] { return main->Action(39)->isEnabled(); }));
    EXPECT_FALSE(main->Action(27)->isEnabled()) << "the entry window is still open";
    EXPECT_FALSE(datos->Materiales->Filtered()) << "closing a window clears the filters for all";

    // A prosthesis window's filter left on the shared table meanwhile.
    Datos->AbrirTabla(datos->Materiales, QStringLiteral("PedidoProtesico"));
    // The table is still open for the entry window, so releasing it under the other name does not
    // close it and the foreign filter stays on.
    datos->Materiales->setFilter(almacen::kSoloProtesis);
    datos->Materiales->setFiltered(true);
    Datos->CerrarTabla(datos->Materiales, QStringLiteral("PedidoProtesico"));

    // Moving to the first document is enough to make the entry window restore its condition. One
    // article is left, the material A.
    pulsar(entradas, Qt::Key_F5);
    EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloFungibles);
    EXPECT_TRUE(datos->Materiales->Filtered());
    EXPECT_EQ(datos->Materiales->RecordCount(), 1);
    EXPECT_EQ(datos->EntradaArticulosLineas->RecordCount(), 1) << "the lines are the entry's";
    EXPECT_EQ(filasRejilla(*entradas), 1);

    cerrarHija(entradas);
    EXPECT_TRUE(waitFor([&] { return main->Action(27)->isEnabled(); }));
    // With the last window gone nobody uses the table any more, and it is closed.
    EXPECT_FALSE(datos->Materiales->Active());
}

// A material window and a prosthesis window share the articles table inside the main window:
// each, coming back to the front, puts its own filter back before anything is picked.
TEST_P(VentanaDocumentoTest, AWindowBackInFrontPutsItsOwnArticlesBack)
{
    material(QStringLiteral("A"), QStringLiteral("FUNGIBLE"), QStringLiteral("SI"));
    material(QStringLiteral("P"), QStringLiteral("PROTESIS"), QVariant());
    auto* materiales = abrirDesdeMenu<TPedidoMaterial>(39);
    ASSERT_NE(materiales, nullptr);
    auto* protesis = abrirDesdeMenu<TPedidoProtesico>(41);
    ASSERT_NE(protesis, nullptr);
    // The prosthesis window was opened last, so the first activation already has a filter to
    // replace. The second round shows that the exchange also works between windows that have both
    // been in front before.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        ASSERT_TRUE(activateFrameOf(*materiales));
        EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloFungibles) << "round " << vuelta;
        ASSERT_TRUE(activateFrameOf(*protesis));
        EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloProtesis) << "round " << vuelta;
    }
}

// The window is a local object here, apart from the fixture's pointers, so the test closes it
// itself.
TEST_P(VentanaDocumentoTest, OutputWindowHasNoSupplierAndItsOwnSearch)
{
    TSalidaMaterial v;
    ASSERT_TRUE(showActive(v));
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Salidas de Material Fungible"));
    // The document windows share these members; this one leaves null those it has no control for,
    // so code that works on any document window must check them.
    EXPECT_EQ(v.CampoCodigoProveedor, nullptr);
    EXPECT_EQ(v.BotonF10, nullptr);
    // Each F4 makes and numbers a document: 0001, then 0002, and the counter ends at 2.
    pulsar(&v, Qt::Key_F4);
    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(v.CampoNumero->text(), QStringLiteral("0002"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_SALIDA FROM ContadoresDental")).toInt(), 2);
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TBuscarSalida"), [](QDialog& d) {
        auto& b = static_cast<TBuscarDocumento&>(d);
        EXPECT_EQ(b.Opciones.size(), 3);
        EXPECT_EQ(b.Opciones.at(2)->text(), QStringLiteral("&Cantidad Total"));
        b.Opciones.at(2)->click();
        b.BotonBuscar->click(); // an empty amount counts as 0: the new documents have no total
        EXPECT_EQ(b.Lista->model()->rowCount(), 2);
        return QDialog::Rejected;
    });
    pulsar(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    v.close();
}

VELMORA_ENGINE_TESTS(VentanaDocumentoTest);

} // namespace
