// The prosthesis order and delivery windows and their dialogs driven as a person uses them on each
// engine: the kinds each window offers, the line dialogs, the validation list, the ways of leaving
// a delivery and the notices each makes, and the printed documents.
#include "ProtesisFixture.h"

#include "core/ConMain.h"
#include "core/EdicionCatalogo.h"
#include "core/PacienteActual.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "store/BuscarDocumento.h"
#include "store/ConEntradaProtesico.h"
#include "store/ConIntroProtesis.h"
#include "store/ConIntroProtesis2.h"
#include "store/ConModificarProtesis.h"
#include "store/ConModificarProtesis2.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConPedidoProtesico.h"
#include "store/ConValidarPedidoProveedor2.h"
#include "store/DialogoLinea.h"
#include "store/ImpresosAlmacen.h"
#include "store/VentanasAlmacen.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::test;

namespace {

// Works on the inherited datos, the data module the tests share with the windows they open. A test
// steers through the window and then reads datos or the tables, so what it compares is what was
// stored, not what the screen shows.
class VentanasProtesisTest : public ProtesisTest
{
protected:
    void SetUp() override
    {
        ProtesisTest::SetUp();
        // The base setup can end with datos null, and the steps below dereference it.
        if (!datos)
            return;
        registrarVentanasAlmacen();
        // The order dialog test relies on this login: Doctores must then hold one record, while
        // the dialog still lists two users.
        iniciarSesion(*datos, QStringLiteral("ZAPATA"));
    }

    // Selecting the whole content first makes the typed text replace it. Typing 2 into a quantity
    // that proposes 1 gives 2, not 12 or 21.
    static void escribir(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        teclear(campo, texto);
    }

    // Counts the whole table with no condition, so a test that expects an exact number empties
    // AuxAvisos beforehand.
    qint64 avisos() { return filas(QStringLiteral("AuxAvisos")); }

    // A delivery of L1 with one hand-typed line, shown in a new delivery window.
    std::unique_ptr<TEntradaProtesico> entradaConLinea()
    {
        auto v = abrir<TEntradaProtesico>();
        v->BotonNuevo->click();
        // The laboratory is set through the dataset, which takes a field value only between Edit
        // and Post.
        datos->EntradaProtesis->Edit();
        datos->EntradaProtesisCODIGO_PROVEEDOR->setAsString(QStringLiteral("L1"));
        datos->EntradaProtesis->Post();
        // One unit at 10 makes the delivery total 10, the starting figure of the tests that use
        // this helper. EXPECT is used because ASSERT returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_EQ(almacen::anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10001"), 1, 10)),
                  almacen::Efecto::Hecho);
        // The line went in through almacen and not through the window's own button, so the window
        // is told here that it has lines before a test presses BotonModificar.
        v->activarLineas(true);
        return v;
    }
};

// A material order and a prosthesis order open together: each offers its own kind of article and
// of supplier whenever it is the active one; prostheses, whose mark is empty, are listed.
TEST_P(VentanasProtesisTest, MaterialAndProsthesisWindowsOpenTogetherEachOfferTheirOwnKind)
{
    auto materiales = abrir<TPedidoMaterial>();
    auto protesis = abrir<TPedidoProtesico>();
    EXPECT_EQ(protesis->windowTitle(), QStringLiteral(" Pedidos de Prótesis"));
    EXPECT_EQ(protesis->EtiquetaProveedor->text(), QStringLiteral("Laboratorio"));
    // Both members stay null in this window, so code shared with other document windows has to
    // check them before use.
    EXPECT_EQ(protesis->CampoTotal, nullptr);
    EXPECT_EQ(protesis->BotonF10, nullptr);
    // The prosthesis window was opened last, so the first pass could succeed with the filters set
    // at opening. The second pass is the one that comes back to it after the material window has
    // put its own filters in place.
    for (int paso = 0; paso < 2; ++paso) {
        ASSERT_TRUE(showActive(*protesis));
        EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloProtesis);
        // The filter text alone would not show that the filter is applied. The counts differ, 2
        // prostheses against 1 consumable, so a filter left over from the other window shows up
        // here.
        EXPECT_EQ(datos->Materiales->RecordCount(), 2);
        EXPECT_EQ(datos->Proveedores->Filter(), almacen::kSoloLaboratorios);
        ASSERT_TRUE(showActive(*materiales));
        EXPECT_EQ(datos->Materiales->Filter(), almacen::kSoloFungibles);
        EXPECT_EQ(datos->Materiales->RecordCount(), 1);
    }
    materiales->close();
    protesis->close();
}

// The line dialog lists every user and proposes the first by name while Doctores stays limited to
// the one logged in; "Aceptar" without a prosthesis says so and stays open.
TEST_P(VentanasProtesisTest, OrderLineDialogProposesTheFirstUserAndRefusesALineWithoutProsthesis)
{
    auto v = abrir<TPedidoProtesico>();
    v->BotonNuevo->click();
    ScriptedDialogs dialogos;
    // The script is set before the button is pressed because the dialog opens inside that click,
    // and the click does not return until the dialog ends.
    dialogos.onDialog(QStringLiteral("TIntroProtesis"), [this](QDialog& d) {
        auto& intro = static_cast<TIntroProtesis&>(d);
        EXPECT_TRUE(showActive(intro));
        EXPECT_EQ(intro.windowTitle(), QStringLiteral(" Introducir línea en el pedido"));
        // ALONSO is not the logged-in user, so this value cannot have come from Doctores, which
        // holds a single record at this moment.
        EXPECT_EQ(intro.ComboDoctor->value(), QVariant(QStringLiteral("ALONSO")));
        EXPECT_TRUE(datos->Doctores->Filtered());
        EXPECT_EQ(datos->Doctores->RecordCount(), 1) << "still the logged-in user only";
        // The list is dropped down and closed once before its entries are counted.
        intro.ComboDoctor->showPopup();
        intro.ComboDoctor->hidePopup();
        EXPECT_EQ(intro.ComboDoctor->count(), 2);
        EXPECT_EQ(intro.CurrencyEdit1->value(), 1);
        // A second script, local to this one, answers the notice that appears while the line
        // dialog is still open.
        ScriptedDialogs aviso;
        aviso.onMessageBox(QMessageBox::Ok);
        intro.BotonAceptar->click();
        EXPECT_EQ(aviso.seen().size(), 1);
        EXPECT_TRUE(intro.isVisible()) << "no prosthesis: the dialog stays";
        // The refusal must come before any write: no row exists yet, and the same dialog is then
        // completed and accepted.
        EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas")), 0);

        // Both lists are chosen by key, not by the text they show. Picking the patient by name
        // must also move the code list to the same key, which the next check reads.
        elegirEnLista(intro.ComboDescripcion, QStringLiteral("10002"));
        elegirEnLista(intro.ComboNombreP, QStringLiteral("0000000007"));
        EXPECT_EQ(intro.ComboCodigoP->value(), QVariant(QStringLiteral("0000000007")));
        escribir(intro.CurrencyEdit1, QStringLiteral("2"));
        escribir(intro.Edit1, QStringLiteral("36"));
        escribir(intro.Edit2, QStringLiteral("A3.5"));
        intro.BotonAceptar->click();
        return QDialog::Accepted;
    });
    v->BotonIntroducir->click();
    EXPECT_TRUE(dialogos.allUsed());
    // Read with plain SQL so that neither the window nor a dataset filter comes between the check
    // and the stored row. An order line keeps the patient's name as text, whereas a delivery line
    // keeps CODIGO_PACIENTE.
    QSqlQuery q = datos->Database1->exec(QStringLiteral(
        "SELECT CODIGO_ARTICULO, CANTIDAD, PIEZA, COLOR, PACIENTE, USUARIO FROM PedidoProtesisLineas"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("10002"));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("36"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("A3.5"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("PEÑA GARCÍA, ANA"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("ALONSO"));
    // Ends the result set before the window goes on working; an active query can hold on to its
    // statement and, on some engines, to locks.
    q.finish();
    EXPECT_TRUE(v->BotonModificar->isEnabled());
    // Opening and accepting the dialog must leave Doctores as it was, still limited to one record.
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    v->close();
}

// F2 in a patient list takes the patient chosen in the patient search; a double click on a label
// clears its choice, and the line is then made without patient and doctor.
TEST_P(VentanasProtesisTest, PatientSearchFillsThePatientAndLabelsClearTheirChoice)
{
    // A bare form is enough here, since the script below does the choosing. It is registered under
    // the name that script waits for.
    registrarVentana(QStringLiteral("TBusquedaPacientes"), [](QWidget* padre) -> ui::FormBase* {
        auto* busqueda = new ui::FormBase(QStringLiteral("BusquedaPacientes"), padre);
        busqueda->setObjectName(QStringLiteral("TBusquedaPacientes"));
        return busqueda;
    });
    auto v = abrir<TEntradaProtesico>();
    v->BotonNuevo->click();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TIntroProtesis2"), [this](QDialog& d) {
        auto& intro = static_cast<TIntroProtesis2&>(d);
        EXPECT_TRUE(showActive(intro));
        elegirEnLista(intro.ComboCodigo, QStringLiteral("10002"));
        EXPECT_EQ(intro.CurrencyEdit2->value(), 50.0) << "the catalogue price is proposed";
        ScriptedDialogs busqueda;
        busqueda.onDialog(QStringLiteral("TBusquedaPacientes"), [this](QDialog&) {
            // The patient is made current before the search returns Accepted, so the choice is
            // already in place when the line dialog resumes.
            ponerPacienteActual(*datos, QStringLiteral("0000000007"));
            return QDialog::Accepted;
        });
        // F2 acts on the patient list that has the focus, so the focus is set before the key is
        // sent.
        intro.ComboCodigoP->setFocus();
        pulsar(&intro, Qt::Key_F2);
        EXPECT_TRUE(busqueda.allUsed());
        EXPECT_EQ(intro.ComboNombreP->value(), QVariant(QStringLiteral("0000000007")));
        // The focus may move only once pending events have run, so the check waits instead of
        // reading it at once.
        EXPECT_TRUE(waitFor([&] { return intro.ComboNombreP->hasFocus(); })) << "the focus moves on";
        for (QLabel* etiqueta : {intro.EtiquetaPaciente, intro.EtiquetaDoctor})
            QTest::mouseDClick(etiqueta, Qt::LeftButton);
        // A cleared list gives a null value, not an empty text, and the stored columns are checked
        // for NULL in the same way further down.
        EXPECT_TRUE(intro.ComboCodigoP->value().isNull());
        EXPECT_TRUE(intro.ComboDoctor->value().isNull());
        intro.BotonAceptar->click();
        return QDialog::Accepted;
    });
    v->BotonIntroducir->click();
    EXPECT_TRUE(dialogos.allUsed());
    QSqlQuery q = datos->Database1->exec(
        QStringLiteral("SELECT CODIGO_PACIENTE, USUARIO, PRECIO FROM EntradaProtesisLineas"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    // The price was proposed and not typed, so 50 in the row shows that an untouched proposal is
    // saved too.
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 50.0);
    q.finish();
    v->close();
}

// The searches offer their own choices and find the documents by laboratory.
TEST_P(VentanasProtesisTest, SearchesFindProsthesisDocumentsByLaboratory)
{
    // Two laboratories are needed so that the search has an order to leave out. The first call
    // creates the order for L1, whose number is 0001.
    documento(almacen::pedidoProtesis(), QStringLiteral("L1"));
    documento(almacen::pedidoProtesis(), QStringLiteral("L2"));
    auto v = abrir<TPedidoProtesico>();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TBuscarPedidoProtesis"), [](QDialog& d) {
        auto& b = static_cast<TBuscarDocumento&>(d);
        EXPECT_EQ(b.Opciones.size(), 4);
        EXPECT_TRUE(b.Opciones.at(0)->isChecked()) << "&Fecha first";
        // Index 3 is the last of the four choices, the one that searches by laboratory.
        b.Opciones.at(3)->click();
        escribir(b.Edit1, QStringLiteral("NÚÑEZ"));
        b.BotonBuscar->click();
        EXPECT_EQ(b.Lista->model()->rowCount(), 1);
        // The whole row is selected before accepting, because the order window then loads the
        // selected document.
        b.Lista->selectionModel()->select(b.Lista->model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return QDialog::Accepted;
    });
    pulsar(v.get(), Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v->CampoNumero->text(), QStringLiteral("0001"));
    v->close();
    documento(almacen::entradaProtesis(), QStringLiteral("L1"));
    auto e = abrir<TEntradaProtesico>();
    ScriptedDialogs entradas;
    entradas.onDialog(QStringLiteral("TBuscarEntradaProtesis"), [](QDialog& d) {
        auto& b = static_cast<TBuscarDocumento&>(d);
        // Deliveries offer one choice more than orders. The total amount sits at index 2, so
        // positions after it do not mean the same in the two searches.
        EXPECT_EQ(b.Opciones.size(), 5);
        EXPECT_EQ(b.Opciones.at(2)->text(), QStringLiteral("&Importe Total"));
        return QDialog::Rejected;
    });
    pulsar(e.get(), Qt::Key_F2);
    EXPECT_TRUE(entradas.allUsed());
    e->close();
}

// The delivery's change dialog writes only when it closes, Esc included, moving TOTAL by the
// difference.
TEST_P(VentanasProtesisTest, DeliveryChangeDialogStoresWhenItClosesByEsc)
{
    auto v = entradaConLinea();
    almacen::seguirLineas(*datos, almacen::entradaProtesis());
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TModificarProtesis2"), [this](QDialog& d) {
        auto& cambio = static_cast<TModificarProtesis2&>(d);
        EXPECT_TRUE(showActive(cambio));
        EXPECT_EQ(cambio.CampoPrecio->value(), 10.0);
        escribir(cambio.CampoCantidad, QStringLiteral("3"));
        // The quantity already reads 3 on screen while the stored total is still 1 x 10. On
        // closing, the line goes from 10 to 30 and the total moves by that difference of 20, from
        // 10 to 30.
        EXPECT_DOUBLE_EQ(totalEntrada(QStringLiteral("0001")), 10.0) << "nothing written yet";
        pulsar(&cambio, Qt::Key_Escape);
        // Esc has already ended the dialog, so the script hands back the result it ended with and
        // does not impose another.
        return cambio.result();
    });
    v->BotonModificar->click();
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_DOUBLE_EQ(totalEntrada(QStringLiteral("0001")), 30.0);
    v->close();
}

// A prosthesis line another workstation deleted while its change dialog was open: the dialog says
// so and closes, and the next line, the total and the catalogue stay as they were.
TEST_P(VentanasProtesisTest, ChangeDialogOfALineDeletedElsewhereClosesAndWritesNothing)
{
    // The two cases pair a document kind with a way of closing, so both dialogs and both exits are
    // covered without running all four combinations.
    const struct
    {
        const char* nombre;
        bool entrega;
        bool conEsc; // else the close box
    } casos[] = {{"delivery, Esc", true, true}, {"order, close box", false, false}};
    // The second workstation has its own tables and its own current records. Nothing done through
    // datos opens or positions them, which is why both are done by hand below.
    auto otro = segundoPuesto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const almacen::TipoDocumento& tipo =
            c.entrega ? almacen::entradaProtesis() : almacen::pedidoProtesis();
        // Held by the common base type so that the rest of the loop is the same for orders and
        // deliveries.
        std::unique_ptr<TVentanaDocumento> v;
        if (c.entrega)
            v = abrir<TEntradaProtesico>();
        else
            v = abrir<TPedidoProtesico>();
        v->BotonNuevo->click();
        const QString numero = almacen::cabecera(*datos, tipo).FieldByName(tipo.numero)->AsString();
        // The quantities differ on purpose: 1 on the line to be deleted and 2 on the one that
        // survives, so the last check can tell them apart.
        for (const auto& [codigo, cantidad] : {std::pair("10001", 1), std::pair("10002", 2)}) {
            const almacen::LineaProtesis nueva = linea(QString::fromLatin1(codigo), cantidad, 10);
            ASSERT_EQ(c.entrega ? almacen::anadirLineaEntradaProtesis(*datos, nueva)
                                : almacen::anadirLineaPedidoProtesis(*datos, nueva),
                      almacen::Efecto::Hecho);
        }
        v->activarLineas(true);
        // The change dialog works on the current line, so the cursor is put on the first one. Its
        // key is kept because the other workstation deletes by that key.
        almacen::lineas(*datos, tipo).First();
        const almacen::ClaveLinea primera = almacen::lineaActual(*datos, tipo);
        for (db::Table* t :
             {&almacen::cabecera(*otro, tipo), &almacen::lineas(*otro, tipo), otro->Materiales})
            if (!t->Active())
                t->Open();

        // Declared outside the script because it is filled while the dialog is open and compared
        // after the click has returned.
        QStringList antes;
        ScriptedDialogs dialogos;
        dialogos.onDialog(
            c.entrega ? QStringLiteral("TModificarProtesis2") : QStringLiteral("TModificarProtesis"),
            [&](QDialog& d) {
                auto& cambio = static_cast<TModificarLineaProtesis&>(d);
                EXPECT_TRUE(showActive(cambio));
                // Leaves an unsaved change in the dialog. If it were written to the wrong row, the
                // surviving line would show 7 and not 2.
                escribir(cambio.CampoCantidad, QStringLiteral("7"));
                // Puts the second workstation on the same document before it deletes the line.
                EXPECT_TRUE(almacen::cabecera(*otro, tipo).FindKey({numero}));
                EXPECT_EQ(c.entrega ? almacen::borrarLineaEntradaProtesis(*otro, primera)
                                    : almacen::borrarLineaPedidoProtesis(*otro, primera),
                          almacen::Efecto::Hecho);
                // Taken after the deletion, so that the deletion's own effects on lines and total
                // belong to the starting picture and a later difference can come only from the
                // dialog.
                antes = volcado(tipo, {QStringLiteral("AuxAvisos")});
                ScriptedDialogs aviso;
                aviso.onMessageBox(QMessageBox::Ok);
                // Goes round once when the dialog closes as it should. A second round happens only
                // if it is still visible, and the check inside then fails.
                for (int vez = 0; vez < 2 && cambio.isVisible(); ++vez) {
                    // Left open, a person would try again.
                    if (c.conEsc)
                        pulsar(&cambio, Qt::Key_Escape);
                    else
                        cambio.close();
                    EXPECT_FALSE(cambio.isVisible());
                }
                // value(0) gives an empty entry if no notice appeared, so the comparison fails
                // cleanly instead of reading past the end of the list.
                EXPECT_EQ(aviso.seen().value(0).text,
                          QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
                // Ends the dialog if the loop has left it open, so that the click that opened it
                // can return.
                cambio.close();
                return cambio.result();
            });
        v->BotonModificar->click();
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_EQ(volcado(tipo, {QStringLiteral("AuxAvisos")}), antes);
        // One line is left in the document, 10002 with quantity 2, so a single value is enough to
        // check it.
        EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM %1 WHERE NUMERO_%2 = ?")
                            .arg(almacen::lineas(*datos, tipo).TableName(),
                                 c.entrega ? QStringLiteral("ENTRADA") : QStringLiteral("PEDIDO")),
                        {numero})
                      .toInt(),
                  2)
            << "the next line stays as it was";
        v->close();
    }
}

// Ordered lines pending from a laboratory are turned into lines of the delivery on screen. F10
// opens the list, validated rows leave it, and the delivery's total and grid take them in.
TEST_P(VentanasProtesisTest, ValidationListShowsPatientsAndValidatesTheSelection)
{
    pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"), {}, QStringLiteral("PEÑA GARCÍA, ANA"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10002"), {}, QStringLiteral("RUIZ, EVA"));
    // The delivery is for L1, the same laboratory as the order above, and already holds one line
    // at 10.
    auto v = entradaConLinea();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TValidarPedidoProveedor2"), [](QDialog& d) {
        auto& validar = static_cast<TValidarPedidoProveedor2&>(d);
        EXPECT_TRUE(showActive(validar));
        EXPECT_EQ(validar.Lista->headerItem()->text(2), QStringLiteral("Descripción / Paciente"));
        EXPECT_EQ(validar.Lista->topLevelItemCount(), 2);
        EXPECT_EQ(validar.Lista->topLevelItem(1)->text(2),
                  QStringLiteral("CORONA METAL-PORCELANA / Paciente: RUIZ, EVA"));
        ScriptedDialogs nada;
        // Message 138 is the answer to validating with nothing selected, and 139 the answer once
        // the list is empty. Each is scripted just before the click expected to raise it.
        nada.onMessageNumber(138);
        validar.BotonValidar->click();
        validar.Lista->topLevelItem(1)->setSelected(true);
        validar.BotonValidar->click();
        EXPECT_EQ(validar.Lista->topLevelItemCount(), 1);
        // Selects the one remaining row, so that the next validation empties the list.
        validar.BotonSeleccionar->click();
        validar.BotonValidar->click();
        nada.onMessageNumber(139);
        validar.BotonValidar->click();
        EXPECT_TRUE(nada.allUsed());
        validar.BotonSalir->click();
        return QDialog::Rejected;
    });
    pulsar(v.get(), Qt::Key_F10);
    EXPECT_TRUE(dialogos.allUsed());
    // The hand-typed line plus the two validated ones.
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas")), 3);
    // Article 10001 counts twice at 10, once typed by hand and once from the order. Article 10002
    // comes in at its catalogue price of 50, which gives 70.
    EXPECT_DOUBLE_EQ(totalEntrada(QStringLiteral("0001")), 10 + 10 + 50)
        << "the hand-typed line repriced the crown at 10";
    EXPECT_EQ(v->Rejilla->model()->rowCount(), 3);
    v->close();
}

// The exit button and Esc leave the notices of the delivery shown; the close box and the
// information mode leave none; a delivery browsed away from gets them when it is shown at a
// leave.
TEST_P(VentanasProtesisTest, OnlyTheExitButtonAndEscLeaveNoticesForTheDeliveryShown)
{
    // One way of leaving the window: salir performs it, and avisos is the number of notices
    // expected in an emptied table afterwards.
    struct Caso
    {
        const char* nombre;
        std::function<void(TEntradaProtesico&)> salir;
        qint64 avisos;
    };
    const Caso casos[] = {
        {"close box", [](TEntradaProtesico& v) { v.close(); }, 0},
        {"information mode",
         [](TEntradaProtesico& v) {
             // The mode is a global switch, so it is turned off before anything is checked; left
             // on, it would alter the cases that follow. While it is on, neither the exit button
             // nor Esc closes the window, so the close box ends this case.
             ui::InformationMode::setOn(true);
             v.BotonSalir->click();
             pulsar(&v, Qt::Key_Escape);
             ui::InformationMode::setOn(false);
             EXPECT_TRUE(v.isVisible());
             v.close();
         },
         0},
        {"exit button", [](TEntradaProtesico& v) { v.BotonSalir->click(); }, 1},
        {"Esc", [](TEntradaProtesico& v) { pulsar(&v, Qt::Key_Escape); }, 1},
    };
    for (const Caso& c : casos) {
        // Emptied for each case, since the count covers the whole table and notices from an
        // earlier exit would be added to it.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM AuxAvisos"), {}, QStringLiteral("AuxAvisos"))
            .finish();
        auto v = entradaConLinea();
        c.salir(*v);
        // The window may hide only after pending events have run, so the notices are counted once
        // it is gone.
        EXPECT_TRUE(waitFor([&] { return !v->isVisible(); })) << c.nombre;
        EXPECT_EQ(avisos(), c.avisos) << c.nombre;
    }

    // Delivery 0005 is browsed away from: leaving on another makes none for it.
    datos->Database1->execWrite(QStringLiteral("DELETE FROM AuxAvisos"), {}, QStringLiteral("AuxAvisos"))
        .finish();
    auto v = abrir<TEntradaProtesico>();
    // F5 brings up the delivery remembered as primera and F8 moves to a different one. The test
    // stops if the number has not changed, as the checks below would then say nothing about a
    // delivery browsed away from.
    pulsar(v.get(), Qt::Key_F5);
    const QString primera = v->CampoNumero->text();
    pulsar(v.get(), Qt::Key_F8);
    ASSERT_NE(v->CampoNumero->text(), primera);
    pulsar(v.get(), Qt::Key_Escape);
    EXPECT_EQ(avisos(), 1) << "only the delivery shown";
    // The total of 1 does not say whose notice it is; this count shows that it does not belong to
    // primera.
    EXPECT_EQ(filas(QStringLiteral("AuxAvisos"), QStringLiteral("WHERE NUMERO_ENTRADA = '%1'").arg(primera)),
              0);
    // A new window is brought to the same delivery with F5 and left by Esc while showing it. The
    // table is not emptied in between, so the count is again limited to that number.
    v = abrir<TEntradaProtesico>();
    pulsar(v.get(), Qt::Key_F5);
    pulsar(v.get(), Qt::Key_Escape);
    EXPECT_EQ(filas(QStringLiteral("AuxAvisos"), QStringLiteral("WHERE NUMERO_ENTRADA = '%1'").arg(primera)),
              1);
}

// A separate fixture, so that the printing setup runs for the print test alone, after the windows
// are registered and the session has started.
class ImpresosProtesisTest : public VentanasProtesisTest
{
protected:
    void SetUp() override
    {
        VentanasProtesisTest::SetUp();
        // The return in the parent's setup leaves only that function, so a null datos has to be
        // checked again here.
        if (!datos)
            return;
        prepararImpresos();
    }
};

// Each line prints its patient and doctor, or nothing when it has none, in both layouts.
TEST_P(ImpresosProtesisTest, OrdersAndDeliveriesPrintEachLinesPatientAndDoctor)
{
    for (const bool sinMembrete : {false, true}) {
        datos->Empresas->Edit();
        // The company's own check box selects the layout: set, the clinic's name must be missing
        // from the page; unset, it must appear.
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(sinMembrete);
        datos->Empresas->Post();
        for (const almacen::TipoDocumento* tipo : {&almacen::pedidoProtesis(), &almacen::entradaProtesis()}) {
            documento(*tipo, QStringLiteral("L1"));
            // Compares addresses, not contents, so it depends on entradaProtesis() returning the
            // same object on every call.
            const bool entrega = tipo == &almacen::entradaProtesis();
            // The null QVariant removes only the patient; the doctor is a separate field and is
            // cleared on the next line.
            almacen::LineaProtesis sinNadie = linea(QStringLiteral("10002"), 1, 20, QVariant());
            sinNadie.doctor.clear();
            // The line with nobody goes second, so a patient or doctor carried over from the line
            // before would be printed twice. The amounts are 2 x 10.5 + 1 x 20 = 41, the total
            // looked for below.
            for (const almacen::LineaProtesis& l : {linea(QStringLiteral("10001"), 2, 10.5), sinNadie})
                ASSERT_EQ(entrega ? almacen::anadirLineaEntradaProtesis(*datos, l)
                                  : almacen::anadirLineaPedidoProtesis(*datos, l),
                          almacen::Efecto::Hecho);
            const QString plantilla = entrega ? QStringLiteral("Impreso Entrada Protesico")
                                              : QStringLiteral("Impreso Pedido Protesico");
            const QString texto = imprimirPdf(*tipo, plantilla);
            const std::string caso = plantilla.toStdString() + (sinMembrete ? " 2" : "");
            // Code and name are separate pieces on the page, so the pattern accepts one or more
            // spaces between them. Exactly one match means the second line printed no patient.
            EXPECT_EQ(
                texto.count(QRegularExpression(QStringLiteral("Paciente: 0000000007 +PEÑA GARCÍA, ANA"))), 1)
                << caso << texto.toStdString();
            EXPECT_EQ(texto.count(QStringLiteral("Dr./Dra.: ZAPATA")), 1) << caso;
            EXPECT_TRUE(texto.contains(QStringLiteral("LABORATORIO NÚÑEZ"))) << caso;
            EXPECT_TRUE(texto.contains(QStringLiteral("PUENTE ZIRCONIO"))) << caso;
            // The total is looked for on the delivery only, in the same way that the prosthesis
            // order window has no total field.
            if (entrega) {
                EXPECT_TRUE(texto.contains(QStringLiteral("41.00"))) << caso << " the total";
            }
            EXPECT_EQ(texto.contains(QStringLiteral("CLÍNICA PEÑA")), !sinMembrete) << caso;
        }
    }
}

// GoogleTest runs TEST_P bodies only for suites that are instantiated with parameters, and a
// derived fixture does not take over its parent's, so each of the two needs its own line.
VELMORA_ENGINE_TESTS(VentanasProtesisTest);
VELMORA_ENGINE_TESTS(ImpresosProtesisTest);

} // namespace
