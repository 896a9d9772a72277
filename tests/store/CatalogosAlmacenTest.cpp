// The materials and suppliers editors driven as a person would, on each engine: new codes from
// the counters, codes another record has, the kind boxes of the dental edition, both kinds shown
// whatever filters the document windows left on the shared tables, and the searches.
#include "AlmacenFixture.h"

#include "core/ReglasDatos.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/Almacen.h"
#include "store/ConBusquedaLaboratorios.h"
#include "store/ConBusquedaMateriales.h"
#include "store/ConLaboratorioProveedor.h"
#include "store/ConMaterialFProtesis.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeView>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the two catalogue editors and their search dialogs by keys and clicks, then checks the
// outcome with SQL on the stored rows as well as on the screen. The fixture owns at most one
// window of each editor, and tests work through the reference that opening it returns. Rows,
// counters, filters and the edition switch are prepared before the window opens. Messages and
// modal dialogs are scripted before the key that raises them, because the answer is needed while
// that key is still being handled.
class CatalogosAlmacenTest : public AlmacenTest
{
protected:
    // The windows work on the tables of the data module, so they are destroyed before the base
    // fixture closes the modules. Left to the members' own destructors, they would outlive that
    // closing.
    void TearDown() override
    {
        materiales.reset();
        proveedores.reset();
        AlmacenTest::TearDown();
    }

    // The reference stays good until the member is reset or the editor is opened again. The new
    // window is built before the assignment destroys the old one, so a test that needs the first
    // gone resets it beforehand.
    TMaterialFProtesis& abrirMateriales()
    {
        materiales = std::make_unique<TMaterialFProtesis>();
        // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that has a
        // result.
        EXPECT_TRUE(showActive(*materiales));
        return *materiales;
    }

    TLaboratorioProveedor& abrirProveedores()
    {
        proveedores = std::make_unique<TLaboratorioProveedor>();
        EXPECT_TRUE(showActive(*proveedores));
        return *proveedores;
    }

    // Reads the stored mark by SQL, independently of the record and the edits the window holds.
    QVariant fungible(const QString& codigo)
    {
        return valor(QStringLiteral("SELECT FUNGIBLE FROM Materiales WHERE CODIGO = ?"), {codigo});
    }

    std::unique_ptr<TMaterialFProtesis> materiales;
    std::unique_ptr<TLaboratorioProveedor> proveedores;
};

TEST_P(CatalogosAlmacenTest, EmptyCatalogueStartsAtTheFirstCodeAndNewStoresTheArticleAtOnce)
{
    TMaterialFProtesis& v = abrirMateriales();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Materiales Fungibles"));
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* b : {static_cast<QWidget*>(v.BotonBuscar), static_cast<QWidget*>(v.BotonBorrar),
                       static_cast<QWidget*>(v.BotonInicio), static_cast<QWidget*>(v.BotonFinal)})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());

    // The article is in the table right after this key, before anything is typed or saved.
    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO FROM Materiales")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(fungible(QStringLiteral("00001")).toString(), QStringLiteral("SI"))
        << "outside the dental edition every article is a consumable";
    EXPECT_TRUE(v.GroupBox1->isEnabled());
    EXPECT_TRUE(v.BotonBuscar->isEnabled());
    EXPECT_TRUE(v.CampoExistencias->isVisible());
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Material Fungible: 1/1 "));

    // No save follows the typing: the second F4 has to store this description before it starts
    // another article.
    teclear(v.CampoDescripcion, QStringLiteral("GUANTES LÁTEX"));
    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Materiales WHERE CODIGO = '00001'")).toString(),
              QStringLiteral("GUANTES LÁTEX"));
    EXPECT_EQ(filas(QStringLiteral("Materiales")), 2);
    // The counter holds the last number given, so two new articles leave it at 2.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_MATERIAL FROM ContadoresDental")).toInt(), 2);
}

// The counters' edges: the code only lengthens.
TEST_P(CatalogosAlmacenTest, CodesFromTheCountersAreFilledToFiveCharacters)
{
    // A stored counter value and the code that the next New must give.
    struct Caso
    {
        QVariant contador;
        const char* codigo;
    };
    // The code is the counter plus one, padded with zeros: no value gives 00001, 41 gives 00042,
    // and 99999 gives 100000, whose six digits are kept whole.
    for (const Caso& caso : {Caso{QVariant(), "00001"}, Caso{41, "00042"}, Caso{99999, "100000"}}) {
        contador("CODIGO_PROVEEDOR", caso.contador);
        TLaboratorioProveedor& v = abrirProveedores();
        pulsar(&v, Qt::Key_F4);
        EXPECT_EQ(datos->ProveedoresCODIGO_PROVEEDORES->AsString(), QString::fromLatin1(caso.codigo));
        // Suppliers from earlier turns remain in the table, so the count is limited to this turn's
        // code.
        EXPECT_EQ(
            filas(QStringLiteral("Proveedores"),
                  QStringLiteral("WHERE CODIGO_PROVEEDORES = '%1'").arg(QString::fromLatin1(caso.codigo))),
            1);
        v.close();
        // Destroyed here so that the next turn's window starts alone with the new counter; `v`
        // must not be used after this.
        proveedores.reset();
    }
}

TEST_P(CatalogosAlmacenTest,
       NewMeetingAHandTypedMaterialCodeEndsInKeyViolationWithTheArticleLeftForCorrection)
{
    // Written straight to the table, so the counter knows nothing of it and New will propose 00001
    // again.
    material(QStringLiteral("00001"), QStringLiteral("TECLEADO A MANO"));
    TMaterialFProtesis& v = abrirMateriales();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageBox(QMessageBox::Ok);
        pulsar(&v, Qt::Key_F4);
        ASSERT_EQ(dialogos.seen().size(), 1);
        EXPECT_EQ(dialogos.seen().at(0).kind, ScriptedDialogs::Kind::MessageBox);
        // The wording of the duplicate key error varies, so either form is accepted.
        EXPECT_TRUE(dialogos.seen().at(0).text.contains(QStringLiteral("Key violation")) ||
                    dialogos.seen().at(0).text.contains(QStringLiteral("clave")))
            << dialogos.seen().at(0).text.toStdString();
    }
    // The rejected article is still being inserted, so it is on screen but not among the stored
    // rows counted next.
    EXPECT_EQ(datos->Materiales->State(), db::DataSetState::Insert) << "left on screen to be corrected";
    EXPECT_EQ(filas(QStringLiteral("Materiales")), 1);
    // The number counts as used even though its article was refused.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_MATERIAL FROM ContadoresDental")).toInt(), 1);

    // Selecting first makes the typed code replace 00001 instead of adding to it.
    v.CampoCodigo->selectAll();
    teclear(v.CampoCodigo, QStringLiteral("00002"));
    teclear(v.CampoDescripcion, QStringLiteral("CORREGIDO"));
    // F5 goes to the first article, and leaving the pending one is what stores it, now under a
    // free code.
    pulsar(&v, Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Materiales WHERE CODIGO = '00002'")).toString(),
              QStringLiteral("CORREGIDO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Materiales WHERE CODIGO = '00001'")).toString(),
              QStringLiteral("TECLEADO A MANO"));
}

// Suppliers treat the clash differently from materials: numbered message 135 appears and the
// insert is dropped, which puts the table back in Browse instead of leaving the record open for
// correction.
TEST_P(CatalogosAlmacenTest, NewMeetingAHandTypedSupplierCodeIsDiscardedWithTheCounterAdvanced)
{
    proveedor(QStringLiteral("00001"), QStringLiteral("TECLEADO A MANO"));
    TLaboratorioProveedor& v = abrirProveedores();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(135);
        pulsar(&v, Qt::Key_F4);
        EXPECT_TRUE(dialogos.allUsed());
    }
    EXPECT_EQ(datos->Proveedores->State(), db::DataSetState::Browse);
    EXPECT_EQ(filas(QStringLiteral("Proveedores")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Proveedores")).toString(),
              QStringLiteral("TECLEADO A MANO"));
    // The advance survives the discarded record. Without it the next New would propose 00001 and
    // clash again; with it the code is 00002.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PROVEEDOR FROM ContadoresDental")).toInt(), 1);

    // Nothing is scripted here: the object is only there to record whether a dialog appears.
    ScriptedDialogs nada;
    pulsar(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Proveedores"), QStringLiteral("WHERE CODIGO_PROVEEDORES = '00002'")), 1)
        << "the next New proposes the following number";
    EXPECT_TRUE(nada.seen().isEmpty());
}

TEST_P(CatalogosAlmacenTest, AStoredSupplierChangedToATakenCodeGoesBackToItsStoredValues)
{
    proveedor(QStringLiteral("00001"), QStringLiteral("PRIMERO"));
    proveedor(QStringLiteral("00002"), QStringLiteral("SEGUNDO"));
    TLaboratorioProveedor& v = abrirProveedores();
    // F8 goes to the last supplier, here 00002.
    pulsar(&v, Qt::Key_F8);
    ASSERT_EQ(v.CampoNombre->text(), QStringLiteral("SEGUNDO"));
    v.CampoCodigo->selectAll();
    teclear(v.CampoCodigo, QStringLiteral("00001"));
    teclear(v.CampoNombre, QStringLiteral(" CAMBIADO"));
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(135);
        // Leaving the record makes the window store it, and the taken code stops that. The move
        // does not happen either: 00002 is still shown afterwards.
        pulsar(&v, Qt::Key_F5);
        EXPECT_TRUE(dialogos.allUsed());
    }
    // Both rows are checked, because the edit could have spoiled either the owner of the taken
    // code or the record being renamed. The changed name is lost together with the code.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Proveedores WHERE CODIGO_PROVEEDORES = '00001'")),
              QStringLiteral("PRIMERO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Proveedores WHERE CODIGO_PROVEEDORES = '00002'")),
              QStringLiteral("SEGUNDO"));
    EXPECT_EQ(datos->Proveedores->State(), db::DataSetState::Browse);
    EXPECT_EQ(v.CampoCodigo->text(), QStringLiteral("00002")) << "the stored values are shown again";
}

// The box stores the kind of the record it shows whenever its state changes, a move's change
// included; a mark other than "SI" counts as not a consumable and becomes empty.
TEST_P(CatalogosAlmacenTest, DentalKindBoxStoresTheKindOnEveryChangeOfItsState)
{
    // Set before the window is opened; the fixture's SetUp returns it to "NO" for the next test,
    // so it is not restored here.
    ModoDental = QStringLiteral("SI");
    // The marks are arranged so that moving through A to D meets a change of the box, then none
    // between B and C, then a change again.
    material(QStringLiteral("A"), QStringLiteral("FUNGIBLE"), QStringLiteral("SI"));
    material(QStringLiteral("B"), QStringLiteral("PROTESIS NULA"), QVariant());
    material(QStringLiteral("C"), QStringLiteral("MARCA NO"), QStringLiteral("NO"));
    material(QStringLiteral("D"), QStringLiteral("OTRO FUNGIBLE"), QStringLiteral("SI"));
    TMaterialFProtesis& v = abrirMateriales();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Materiales Fungibles / Prótesis"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Material Fungible - Prótesis: 1/4 "));
    EXPECT_TRUE(v.CampoFungible->isChecked());
    EXPECT_TRUE(v.CampoExistencias->isVisible());

    pulsar(&v, Qt::Key_F7); // to B: unticked, the stock hidden
    EXPECT_FALSE(v.CampoFungible->isChecked());
    EXPECT_FALSE(v.CampoExistencias->isVisible());
    EXPECT_TRUE(fungible(QStringLiteral("B")).isNull());
    pulsar(&v, Qt::Key_F7); // to C: the box does not change, "NO" stays as stored
    EXPECT_EQ(fungible(QStringLiteral("C")).toString(), QStringLiteral("NO"));
    pulsar(&v, Qt::Key_F8); // to D: ticked again
    EXPECT_TRUE(v.CampoFungible->isChecked());
    pulsar(&v, Qt::Key_F6); // back to C: the box unticks and stores empty
    EXPECT_TRUE(fungible(QStringLiteral("C")).isNull());
    EXPECT_EQ(fungible(QStringLiteral("D")).toString(), QStringLiteral("SI"));

    // The click goes near the left edge, where the mark is drawn, because a check box may not
    // react to a click in the middle of a wide widget.
    QTest::mouseClick(v.CampoFungible, Qt::LeftButton, {}, QPoint(8, v.CampoFungible->height() / 2));
    // The table is read with no key pressed in between: the click by itself stores the kind.
    EXPECT_EQ(fungible(QStringLiteral("C")).toString(), QStringLiteral("SI"));
    EXPECT_TRUE(v.CampoExistencias->isVisible());
    QTest::mouseClick(v.CampoFungible, Qt::LeftButton, {}, QPoint(8, v.CampoFungible->height() / 2));
    EXPECT_TRUE(fungible(QStringLiteral("C")).isNull());

    // A new article is a prosthesis until it is ticked, even after a consumable.
    pulsar(&v, Qt::Key_F5);
    // Makes sure a consumable is on screen, so that the box has a tick to lose when the new
    // article appears.
    ASSERT_TRUE(v.CampoFungible->isChecked());
    pulsar(&v, Qt::Key_F4);
    // Taken from the current record because the code comes from the counter, not from this test.
    const QString nuevo = datos->MaterialesCODIGO->AsString();
    EXPECT_FALSE(v.CampoFungible->isChecked());
    EXPECT_EQ(filas(QStringLiteral("Materiales"), QStringLiteral("WHERE CODIGO = '%1'").arg(nuevo)), 1);
    EXPECT_TRUE(fungible(nuevo).isNull());
}

TEST_P(CatalogosAlmacenTest, DentalLaboratoryBoxStoresTheKindOfTheShownSupplier)
{
    ModoDental = QStringLiteral("SI");
    proveedor(QStringLiteral("00001"), QStringLiteral("LABORATORIO"), QStringLiteral("SI"));
    proveedor(QStringLiteral("00002"), QStringLiteral("PROVEEDOR"));
    TLaboratorioProveedor& v = abrirProveedores();
    EXPECT_TRUE(v.CampoLaboratorio->isChecked());
    pulsar(&v, Qt::Key_F7);
    EXPECT_FALSE(v.CampoLaboratorio->isChecked());
    QTest::mouseClick(v.CampoLaboratorio, Qt::LeftButton, {}, QPoint(8, v.CampoLaboratorio->height() / 2));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT LABORATORIOS FROM Proveedores WHERE CODIGO_PROVEEDORES = '00002'")),
        QStringLiteral("SI"));
    // The move to 00002 unticked the box while 00001 was being left. Had that change been written
    // to the record left behind, 00001 would no longer hold "SI".
    EXPECT_EQ(
        valor(QStringLiteral("SELECT LABORATORIOS FROM Proveedores WHERE CODIGO_PROVEEDORES = '00001'")),
        QStringLiteral("SI"));
}

// A document window leaves its kinds' filters on the shared tables; the editors show both kinds
// while they are open and give the filters back when they close.
TEST_P(CatalogosAlmacenTest, EditorsShowBothKindsWhateverFilterTheDocumentsLeft)
{
    ModoDental = QStringLiteral("SI");
    material(QStringLiteral("A"), QStringLiteral("FUNGIBLE"), QStringLiteral("SI"));
    material(QStringLiteral("B"), QStringLiteral("PROTESIS"), QVariant());
    // Stands in for an open document window: this claim keeps the table open, with its filter,
    // before and after the editor's own life.
    Datos->AbrirTabla(datos->Materiales, QStringLiteral("PedidoMaterial"));
    datos->Materiales->setFilter(almacen::kSoloFungibles);
    datos->Materiales->setFiltered(true);
    // Confirms that the filter hides the prosthesis; otherwise the 1/2 read from the editor would
    // prove nothing.
    ASSERT_EQ(datos->Materiales->RecordCount(), 1);

    TMaterialFProtesis& v = abrirMateriales();
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Material Fungible - Prótesis: 1/2 "));
    pulsar(&v, Qt::Key_F8);
    EXPECT_EQ(v.CampoDescripcion->text(), QStringLiteral("PROTESIS"));
    pulsar(&v, Qt::Key_Escape);
    materiales.reset();
    // Still open, since the editor gave up only its own claim.
    EXPECT_TRUE(datos->Materiales->Active());
    EXPECT_TRUE(datos->Materiales->Filtered());
    EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloFungibles);
    EXPECT_EQ(datos->Materiales->RecordCount(), 1);
    // The name must be the one used to open the table, as it identifies the claim being released.
    Datos->CerrarTabla(datos->Materiales, QStringLiteral("PedidoMaterial"));
}

TEST_P(CatalogosAlmacenTest, ClosingWithTheCodeEmptiedStoresNothingAndGivesTheActionBack)
{
    material(QStringLiteral("00001"), QStringLiteral("UNO"));
    TMaterialFProtesis& v = abrirMateriales();
    v.CampoCodigo->selectAll();
    // Leaves the article without its key, so the description typed next is a pending change that
    // cannot be stored when the window closes.
    QTest::keyClick(v.CampoCodigo, Qt::Key_Delete);
    teclear(v.CampoDescripcion, QStringLiteral(" CAMBIADO"));
    pulsar(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM Materiales WHERE CODIGO = '00001'")),
              QStringLiteral("UNO"));
    EXPECT_EQ(filas(QStringLiteral("Materiales")), 1);
    // No other window had claimed the table, so the editor's release closes it.
    EXPECT_FALSE(datos->Materiales->Active()) << "the claims are released";
}

TEST_P(CatalogosAlmacenTest, DeletingTheLastArticleLeavesOnlyNewAndExit)
{
    material(QStringLiteral("00001"), QStringLiteral("UNO"));
    TMaterialFProtesis& v = abrirMateriales();
    ScriptedDialogs dialogos;
    // The two answers are used in order: the first F9 is refused and keeps the row, the second is
    // accepted and deletes it.
    dialogos.onMessageNumber(43, QDialog::Rejected).onMessageNumber(43, QDialog::Accepted);
    pulsar(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Materiales")), 1);
    pulsar(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Materiales")), 0);
    // The question names a consumable because the test runs outside the dental edition.
    EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar el material fungible activo?"));
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    EXPECT_FALSE(v.BotonBuscar->isEnabled());
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
}

// The search lists both kinds by words of the description in Spanish upper case, and the window
// shows the article picked; closing the search without a pick leaves the window where it was.
TEST_P(CatalogosAlmacenTest, MaterialSearchFindsBothKindsAndTheWindowShowsTheArticlePicked)
{
    ModoDental = QStringLiteral("SI");
    material(QStringLiteral("00001"), QStringLiteral("GUANTES"), QStringLiteral("SI"));
    material(QStringLiteral("00002"), QStringLiteral("CORONA PIÑÓN"), QVariant());
    material(QStringLiteral("00003"), QStringLiteral("O'BRIEN PIÑA"), QStringLiteral("SI"));
    TMaterialFProtesis& v = abrirMateriales();
    ScriptedDialogs dialogos;
    // The handler plays the user while F2 is being handled, so its checks run before that call
    // returns.
    dialogos.onDialog(QStringLiteral("TBusquedaMateriales"), [this](QDialog& d) {
        auto& b = static_cast<TBusquedaMateriales&>(d);
        EXPECT_TRUE(showActive(b));
        b.BDescripcion->click();
        // Typed in lower case, it must still match PIÑÓN and PIÑA, which gives two rows; GUANTES
        // is left out.
        teclear(b.Edit1, QStringLiteral("piñ"));
        b.BotonBuscar->click();
        EXPECT_EQ(b.Lista->model()->rowCount(), 2);
        EXPECT_TRUE(b.Lista->hasFocus());
        // From row 0 the first Down reaches row 1, and the second has nowhere to go in a list of
        // two, so the selection stays on 00003.
        b.Lista->setCurrentIndex(b.Lista->model()->index(0, 0));
        QTest::keyClick(b.Lista, Qt::Key_Down);
        QTest::keyClick(b.Lista, Qt::Key_Down);
        b.BotonSalir->click();
        // The window shows 00003 although the result is Rejected, so the pick does not depend on
        // the dialog's result.
        return QDialog::Rejected;
    });
    pulsar(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v.CampoCodigo->text(), QStringLiteral("00003"));

    dialogos.onDialog(QStringLiteral("TBusquedaMateriales"), [this](QDialog& d) {
        auto& b = static_cast<TBusquedaMateriales&>(d);
        EXPECT_TRUE(showActive(b));
        b.BDescripcion->click();
        // Pasted raw into a statement, the quote would end the SQL text; the single row found
        // shows that it is searched for like any other character.
        teclear(b.Edit1, QStringLiteral("O'Brien"));
        b.BotonBuscar->click();
        EXPECT_EQ(b.Lista->model()->rowCount(), 1) << "a quote is just a character searched for";
        b.Edit1->clear();
        teclear(b.Edit1, QStringLiteral("nada de esto"));
        // A script of its own for the message raised inside the dialog, which is itself running
        // under the outer script.
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(133);
        b.BotonBuscar->click();
        EXPECT_TRUE(mensaje.allUsed());
        // With nothing found the focus goes back to the text for another try, whereas a search
        // with results puts it in the list.
        EXPECT_TRUE(b.Edit1->hasFocus());
        return QDialog::Rejected;
    });
    // Moves off 00003 to the first article, so that seeing 00003 again after a search without a
    // pick shows that the window returned to the code kept from the earlier one.
    pulsar(&v, Qt::Key_F5);
    pulsar(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v.CampoCodigo->text(), QStringLiteral("00003"))
        << "the code of the earlier pick is still there";
}

TEST_P(CatalogosAlmacenTest, SupplierSearchLooksInTheChosenColumnAndEmptyTextListsEveryone)
{
    proveedor(QStringLiteral("00001"), QStringLiteral("DEPÓSITO DENTAL"));
    proveedor(QStringLiteral("00002"), QStringLiteral("LABORATORIO"), QStringLiteral("SI"));
    // Written out in full because the `proveedor` helper has no parameter for the town.
    addRow(*datos->Proveedores, {{"CODIGO_PROVEEDORES", QStringLiteral("00003")},
                                 {"DESCRIPCION", QStringLiteral("OTRO")},
                                 {"POBLACION", QStringLiteral("Logroño")}});
    TBusquedaLaboratorios b;
    ASSERT_TRUE(showActive(b));
    EXPECT_EQ(b.windowTitle(), QStringLiteral(" Búsqueda de Proveedores"));
    EXPECT_TRUE(b.BCodigo->isChecked());
    b.BotonBuscar->click();
    EXPECT_EQ(b.Lista->model()->rowCount(), 3) << "both kinds";
    b.BPoblacion->click();
    // Upper-case text has to find "Logroño", stored in mixed case, by a piece from its middle.
    teclear(b.Edit1, QStringLiteral("OÑO"));
    b.BotonBuscar->click();
    ASSERT_EQ(b.Lista->model()->rowCount(), 1);
    EXPECT_EQ(b.Lista->model()->index(0, 0).data().toString(), QStringLiteral("00003"));
    ScriptedDialogs mensaje;
    mensaje.onMessageNumber(153);
    b.BNombre->click();
    // The text does exist in the table, but as a town. Searching the names must therefore end in
    // message 153, which shows that only the chosen column is read.
    b.Edit1->setText(QStringLiteral("Logroño"));
    b.BotonBuscar->click();
    EXPECT_TRUE(mensaje.allUsed());
    b.close();
}

VELMORA_ENGINE_TESTS(CatalogosAlmacenTest);

} // namespace
