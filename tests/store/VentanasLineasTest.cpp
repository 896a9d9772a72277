// The line dialogs, the order's acceptance, the validation dialog and the printed documents of the
// store, driven as a person uses them on each engine.
#include "AlmacenFixture.h"

#include "core/ConMain.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/Almacen.h"
#include "store/ConEntradaMaterial.h"
#include "store/ConIntroArticulos.h"
#include "store/ConIntroArticulos3.h"
#include "store/ConModificarArticulos2.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConSalidaMaterial.h"
#include "store/ConValidarPedidoProveedor.h"
#include "store/DialogoLinea.h"
#include "store/ImpresosAlmacen.h"
#include "store/LineasAlmacen.h"
#include "store/VentanasAlmacen.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the store windows and their line dialogs with scripted key presses and clicks, then
// checks what reached the database and, for the printed documents, the text of the PDF. A test
// usually fills tables through datos, opens a window on them, queues a script in ScriptedDialogs
// and presses the button or key that raises the dialog; the script works the dialog from inside,
// and the checks after the click read the stored rows. Some tests use a second workstation, otro,
// to change the same rows behind the window's back. Stock and price expectations build on material
// 00001, created here with 3 in stock at 2.00.
class VentanasLineasTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        // The base set-up can leave datos empty, and its own return does not end this function, so
        // the check is repeated here before datos is dereferenced.
        if (!datos)
            return;
        registrarVentanasAlmacen();
        addRow(*datos->Materiales, {{"CODIGO", QStringLiteral("00001")},
                                    {"DESCRIPCION", QStringLiteral("GASAS ESTÉRILES")},
                                    {"FUNGIBLE", QStringLiteral("SI")},
                                    {"EXISTENCIAS", 3.0},
                                    {"PRECIO", 2.0},
                                    {"IVA", 21}});
        proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"));
    }

    template <class Ventana> void cerrar(std::unique_ptr<Ventana>& ventana)
    {
        ventana->close();
        ventana.reset();
    }

    // Types as a person would: focus first, then select everything so that the typed text replaces
    // the value shown. Without the selection the new digits would be mixed with the figure already
    // in the box.
    static void escribir(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        teclear(campo, texto);
    }

    // Reads material 00001 by query instead of from a window, so the tests see what was stored and
    // not what is displayed. The argument is pasted into the SQL as a column name, so it must be
    // one; a NULL column comes back as 0.
    double materialGuardado(const char* campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM Materiales WHERE CODIGO = '00001'")
                         .arg(QString::fromLatin1(campo)))
            .toDouble();
    }
};

TEST_P(VentanasLineasTest, OrderLineTypedInTheDialogIsAddedAndABadNumberIsRefused)
{
    auto v = abrir<TPedidoMaterial>();
    v->BotonNuevo->click();
    // The script is queued before BotonIntroducir is clicked, because the dialog is opened,
    // handled and closed within that click. The checks that follow it already find the line
    // stored.
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TIntroArticulos"), [](QDialog& d) {
        auto& intro = static_cast<TIntroArticulos&>(d);
        EXPECT_TRUE(showActive(intro));
        EXPECT_EQ(intro.windowTitle(), QStringLiteral(" Introducir línea en el pedido"));
        elegirEnLista(intro.ComboDescripcion, QStringLiteral("00001"));
        EXPECT_EQ(intro.ComboCodigo->value(), QVariant(QStringLiteral("00001")))
            << "both lists show the choice";
        EXPECT_EQ(intro.CampoPrecio->value(), 2.0) << "the material's figures fill the boxes";
        EXPECT_EQ(intro.CampoIva->value(), 21);
        // Two boxes are filled before the first attempt: the quantity can be read as a number and
        // the price cannot. The refusal therefore comes from the price alone, while the quantity
        // box has already been rewritten from 2.5 to 2.
        escribir(intro.CampoCantidad, QStringLiteral("2.5"));
        escribir(intro.CampoPrecio, QStringLiteral("1.2.3"));
        // A second script, nested in the dialog's own, answers the warning box that Aceptar raises
        // while the line dialog is still open. One box seen and the dialog still visible together
        // show that the attempt was refused without losing the typed line.
        ScriptedDialogs aviso;
        aviso.onMessageBox(QMessageBox::Ok);
        intro.BotonAceptar->click();
        EXPECT_EQ(aviso.seen().size(), 1) << "text that is no number is refused";
        EXPECT_TRUE(intro.isVisible());
        EXPECT_EQ(intro.CampoCantidad->value(), 2) << "the box shows the whole number stored";
        escribir(intro.CampoPrecio, QStringLiteral("10"));
        escribir(intro.CampoDescuento, QStringLiteral("5"));
        escribir(intro.CampoIva, QStringLiteral("16"));
        intro.BotonAceptar->click();
        return QDialog::Accepted;
    });
    v->BotonIntroducir->click();
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM PedidoArticulosLineas")).toInt(), 2)
        << "2.5 to the even 2";
    // 2 × 10 = 20, less the 5 % discount is 19, plus 16 % tax is 22.04. With the typed 2.5 left
    // unrounded the total would be 27.55, so this also proves that the rounded quantity is the one
    // calculated with.
    EXPECT_DOUBLE_EQ(pedidoGuardado("TOTAL", "0001").toDouble(), 22.04);
    EXPECT_TRUE(v->BotonModificar->isEnabled());
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT BUSCAR_MATERIAL FROM Busquedas")),
              QStringLiteral("00001"));
}

// The change dialog writes nothing before it closes; Esc closes it storing what it shows.
TEST_P(VentanasLineasTest, EntryChangeDialogWritesOnlyWhenItCloses)
{
    for (db::Table* t : {datos->EntradaArticulo, datos->EntradaArticulosLineas, datos->Materiales})
        t->Open();
    almacen::nuevoDocumento(*datos, almacen::entradaMaterial());
    // Adds 10 units at 2.50 with 21 % tax. This takes the stock from 3 to 13 and makes 2.50 the
    // material's current price, which is what the later checks on the stock and on PRECIO_ANTERIOR
    // start from.
    ASSERT_EQ(almacen::anadirLineaEntrada(*datos, QStringLiteral("00001"), {10, 2.5, 0, 21}),
              almacen::Efecto::Hecho);
    auto v = abrir<TEntradaMaterial>();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TModificarArticulos2"), [this](QDialog& d) {
        auto& modificar = static_cast<TModificarArticulos2&>(d);
        EXPECT_TRUE(showActive(modificar));
        EXPECT_EQ(modificar.CampoCantidad->value(), 10);
        // This dialog has no cancel button, so there is no way out of it that would discard the
        // typed figures.
        EXPECT_EQ(modificar.BotonCancelar, nullptr);
        EXPECT_DOUBLE_EQ(materialGuardado("EXISTENCIAS"), 13) << "nothing is taken off before";
        escribir(modificar.CampoCantidad, QStringLiteral("12"));
        escribir(modificar.CampoPrecio, QStringLiteral("3"));
        pulsar(&modificar, Qt::Key_Escape);
        // Esc has already closed the dialog, so the script hands back the dialog's own result
        // instead of forcing one.
        return modificar.result();
    });
    v->BotonModificar->click();
    EXPECT_TRUE(dialogos.allUsed());
    // The old quantity is taken off and the new one put on in one go: 13 - 10 + 12 = 15. The price
    // goes from 2.50 to 3, so 2.50 becomes the previous price, and the total is 12 × 3 = 36 plus
    // 21 %, 43.56.
    EXPECT_DOUBLE_EQ(materialGuardado("EXISTENCIAS"), 15);
    EXPECT_DOUBLE_EQ(materialGuardado("PRECIO"), 3.0);
    EXPECT_DOUBLE_EQ(materialGuardado("PRECIO_ANTERIOR"), 2.5);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM EntradaArticulo")).toDouble(), 43.56);

    // Deleting the only line is confirmed through message 46. With no line left the change button
    // must go grey, as there is nothing for it to open.
    ScriptedDialogs pregunta;
    pregunta.onMessageNumber(46, QDialog::Accepted);
    v->BotonEliminar->click();
    EXPECT_EQ(pregunta.messageNumbers(), QList<int>({46}));
    EXPECT_EQ(filas(QStringLiteral("EntradaArticulosLineas")), 0);
    EXPECT_FALSE(v->BotonModificar->isEnabled());
}

// An order another workstation accepted after this window showed it: every command that would
// change it says so and changes nothing; the window then shows it accepted.
TEST_P(VentanasLineasTest, EveryCommandOnAnOrderAcceptedElsewhereShows136)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"),
           1.0, {QStringLiteral("00001")});
    auto v = abrir<TPedidoMaterial>();
    // Makes sure the window really opened with the order still editable. Otherwise the commands
    // below would be tested on a window that already knew about the acceptance.
    ASSERT_FALSE(v->CampoFecha->isReadOnly());
    auto otro = segundoPuesto();
    otro->PedidoArticulo->Open();
    ASSERT_EQ(almacen::aceptarPedido(*otro), almacen::Efecto::Hecho);

    ScriptedDialogs dialogos;
    // One message 136 is queued for each of the five commands. The exact list compared below also
    // shows that none of them asked its usual question first, such as the one before deleting the
    // order or the two before accepting it.
    for (int i = 0; i < 5; ++i)
        dialogos.onMessageNumber(136);
    v->BotonIntroducir->click();
    v->BotonModificar->click();
    v->BotonEliminar->click();
    pulsar(v.get(), Qt::Key_F9);
    pulsar(v.get(), Qt::Key_F10);
    EXPECT_EQ(dialogos.messageNumbers(), QList<int>({136, 136, 136, 136, 136}));
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 1);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    EXPECT_DOUBLE_EQ(pedidoGuardado("TOTAL", "0001").toDouble(), 1.0);
    EXPECT_TRUE(v->CampoFecha->isReadOnly());
}

// An order another workstation accepts while question 35 is open: "Sí" deletes nothing and says
// that the order is accepted.
TEST_P(VentanasLineasTest, WholeDeleteOfAnOrderAcceptedDuringTheQuestionDeletesNothing)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO DENTAL"),
           1.0, {QStringLiteral("00001"), QStringLiteral("00001")});
    auto v = abrir<TPedidoMaterial>();
    auto otro = segundoPuesto();
    otro->PedidoArticulo->Open();
    ScriptedDialogs dialogos;
    // The other workstation accepts the order from inside the answer to the question, that is,
    // after F9 has begun and before the deletion is carried out. The state of the order therefore
    // has to be checked again once the person has said yes; a check made only before asking would
    // let both lines be deleted.
    dialogos.onDialog(QStringLiteral("TMensajePregunta"), [&otro](QDialog&) {
        EXPECT_EQ(almacen::aceptarPedido(*otro), almacen::Efecto::Hecho);
        return int(QDialog::Accepted);
    });
    dialogos.onMessageNumber(136);
    pulsar(v.get(), Qt::Key_F9);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 2);
    EXPECT_EQ(pedidoGuardado("ACEPTADO", "0001"), QStringLiteral("SI"));
    EXPECT_TRUE(v->CampoFecha->isReadOnly()) << "the window shows the order accepted";
    EXPECT_TRUE(v->BotonBorrar->isEnabled());
}

// A line another workstation deleted while its change dialog was open: however the dialog is
// left it says so and closes, and nothing is written anywhere (not onto the next line, nor to the
// totals, the stock or the prices).
TEST_P(VentanasLineasTest, ChangeDialogOfALineDeletedElsewhereClosesAndWritesNothing)
{
    // The three ways of leaving the dialog are crossed with the three kinds of document, giving
    // nine rounds. All of them must end alike, since Esc and the close box also store what the
    // dialog shows.
    enum class Salida { Aceptar, Esc, Cierre };
    struct Clase
    {
        const char* nombre;
        const almacen::TipoDocumento& tipo;
        const char* dialogo;
    };
    const Clase clases[] = {{"entry", almacen::entradaMaterial(), "TModificarArticulos2"},
                            {"output", almacen::salidaMaterial(), "TModificarArticulos3"},
                            {"order", almacen::pedidoMaterial(), "TModificarArticulos"}};
    const std::pair<const char*, Salida> salidas[] = {
        {"Aceptar", Salida::Aceptar}, {"Esc", Salida::Esc}, {"close box", Salida::Cierre}};
    auto otro = segundoPuesto();
    for (const Clase& clase : clases) {
        for (const auto& [nombreSalida, salida] : salidas) {
            SCOPED_TRACE(std::string(clase.nombre) + ", " + nombreSalida);
            const almacen::TipoDocumento& tipo = clase.tipo;
            // The kind of document is told by the address of its descriptor, so tipo has to stay a
            // reference; a copy would never compare equal.
            const bool esSalida = &tipo == &almacen::salidaMaterial();
            // Both workstations need the header, the lines and the materials open. They are shared
            // by the nine rounds, so tables left open by an earlier round are skipped.
            for (TDatos* puesto : {datos.get(), otro.get()})
                for (db::Table* t :
                     {&almacen::cabecera(*puesto, tipo), &almacen::lineas(*puesto, tipo), puesto->Materiales})
                    if (!t->Active())
                        t->Open();
            // A document with two lines: ALONSO's 3 × 4.00, then ZAPATA's 5 × 2.00.
            const QString numero = almacen::nuevoDocumento(*datos, tipo);
            for (const auto& [cantidad, precio, doctor] :
                 {std::tuple(3, 4.0, "ALONSO"), std::tuple(5, 2.0, "ZAPATA")}) {
                const almacen::Efecto efecto =
                    esSalida ? almacen::anadirLineaSalida(*datos, QStringLiteral("00001"), cantidad,
                                                          QString::fromLatin1(doctor))
                    : &tipo == &almacen::entradaMaterial()
                        ? almacen::anadirLineaEntrada(*datos, QStringLiteral("00001"),
                                                      {cantidad, precio, 0, 0})
                        : almacen::anadirLineaPedido(*datos, QStringLiteral("00001"),
                                                     {cantidad, precio, 0, 0});
                ASSERT_EQ(efecto, almacen::Efecto::Hecho);
            }
            std::unique_ptr<TVentanaDocumento> v;
            if (esSalida)
                v = abrir<TSalidaMaterial>();
            else if (&tipo == &almacen::entradaMaterial())
                v = abrir<TEntradaMaterial>();
            else
                v = abrir<TPedidoMaterial>();
            // The person picks the first line in the grid.
            almacen::lineas(*datos, tipo).First();
            // Keeps the key of the first line, whose first part is the document number. The other
            // workstation uses it to delete exactly the row that the dialog is editing, and the
            // quantity of 3 confirms that it is the first line and not the second.
            const almacen::ClaveLinea primera = almacen::lineaActual(*datos, tipo);
            ASSERT_EQ(primera.value(0), QVariant(numero));
            ASSERT_EQ(almacen::lineas(*datos, tipo).FieldByName(QStringLiteral("CANTIDAD"))->AsInteger(), 3);

            QStringList antes;
            ScriptedDialogs dialogos;
            dialogos.onDialog(QString::fromLatin1(clase.dialogo), [&](QDialog& d) {
                auto& dialogo = static_cast<TDialogoLinea&>(d);
                EXPECT_TRUE(showActive(dialogo));
                // The figures typed differ from both stored lines, so a write that landed on the
                // remaining line would show as 9 in place of 5. The output dialog may have no
                // price box, hence the null check.
                escribir(dialogo.CampoCantidad, QStringLiteral("9"));
                if (dialogo.CampoPrecio)
                    escribir(dialogo.CampoPrecio, QStringLiteral("2"));
                // Meanwhile the other workstation deletes the line with its "&Eliminar".
                EXPECT_TRUE(almacen::cabecera(*otro, tipo).FindKey({numero}));
                const almacen::Efecto borrado = esSalida ? almacen::borrarLineaSalida(*otro, primera)
                                                : &tipo == &almacen::entradaMaterial()
                                                    ? almacen::borrarLineaEntrada(*otro, primera)
                                                    : almacen::borrarLineaPedido(*otro, primera);
                EXPECT_EQ(borrado, almacen::Efecto::Hecho);
                // The snapshot is taken after the other workstation's deletion, which itself
                // changes the stock and the lines. Any difference found later can then come only
                // from the way this dialog was left.
                antes = volcado(tipo);
                ScriptedDialogs aviso;
                aviso.onMessageBox(QMessageBox::Ok);
                auto dejar = [&] {
                    switch (salida) {
                    case Salida::Aceptar:
                        dialogo.BotonAceptar->click();
                        break;
                    case Salida::Esc:
                        pulsar(&dialogo, Qt::Key_Escape);
                        break;
                    case Salida::Cierre:
                        dialogo.close();
                        break;
                    }
                };
                dejar();
                EXPECT_FALSE(dialogo.isVisible());
                // Left open, a person would try again.
                if (dialogo.isVisible())
                    dejar();
                EXPECT_TRUE(aviso.allUsed());
                EXPECT_EQ(aviso.seen().value(0).text,
                          QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
                // Closes the dialog in case it is still open after both attempts, so that a
                // failing round ends and the remaining ones can run.
                dialogo.close();
                return dialogo.result();
            });
            v->BotonModificar->click();
            EXPECT_TRUE(dialogos.allUsed());
            EXPECT_EQ(volcado(tipo), antes);
            // The document started with two lines, so after the deletion the query finds only
            // ZAPATA's. It must still hold 5, not the 9 typed into the dialog.
            EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM %1 WHERE %2 = ?")
                                .arg(almacen::lineas(*datos, tipo).TableName(), tipo.numero),
                            {numero})
                          .toInt(),
                      5)
                << "the next line stays as it was";
            EXPECT_EQ(almacen::lineas(*datos, tipo).RecordCount(), 1) << "the grid shows what is stored";
            v->close();
        }
    }
}

// Accepting takes a yes to message 2 and another to message 3. The first pass stops at the second
// question and must leave ACEPTADO null; the second pass answers both and stores SI. The date is
// then read-only, while the supplier box stays enabled.
TEST_P(VentanasLineasTest, AcceptanceAsksTwiceAndFreezesTheOrder)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1));
    auto v = abrir<TPedidoMaterial>();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(2, QDialog::Accepted).onMessageNumber(3, QDialog::Rejected);
        pulsar(v.get(), Qt::Key_F10);
        EXPECT_EQ(dialogos.messageNumbers(), QList<int>({2, 3}));
    }
    EXPECT_TRUE(pedidoGuardado("ACEPTADO", "0001").isNull()) << "No at the second question";
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(2, QDialog::Accepted).onMessageNumber(3, QDialog::Accepted);
        pulsar(v.get(), Qt::Key_F10);
    }
    EXPECT_EQ(pedidoGuardado("ACEPTADO", "0001"), QStringLiteral("SI"));
    EXPECT_TRUE(v->CampoFecha->isReadOnly());
    EXPECT_TRUE(v->CampoProveedor->isEnabled());
}

TEST_P(VentanasLineasTest, ValidationDialogAsksForASelectionValidatesAllAndSaysWhenNothingIsLeft)
{
    addRow(*datos->PedidoArticulo, {{"NUMERO_PEDIDO", QStringLiteral("0007")},
                                    {"CODIGO_PROVEEDOR", QStringLiteral("P1")},
                                    {"ACEPTADO", QStringLiteral("SI")}});
    // Two accepted order lines of 4 and 6 units at 1.50, worth 6.00 and 9.00, wait to be received.
    // Validating both adds 10 to the stock of 3, giving 13, and 15.00 to the entry, as the lines
    // carry no tax.
    for (int cantidad : {4, 6})
        addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", QStringLiteral("0007")},
                                               {"CODIGO_ARTICULO", QStringLiteral("00001")},
                                               {"DESCRIPCION", QStringLiteral("GASAS ESTÉRILES")},
                                               {"CANTIDAD", cantidad},
                                               {"PRECIO", 1.5},
                                               {"IMPORTE", 1.5 * cantidad}});
    // The entry is for supplier P1, the same one as the order, whose lines are the ones expected
    // in the dialog's list.
    entrada(QStringLiteral("0001"), QDate(2024, 3, 2), QStringLiteral("P1"));
    auto v = abrir<TEntradaMaterial>();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TValidarPedidoProveedor"), [](QDialog& d) {
        auto& validar = static_cast<TValidarPedidoProveedor&>(d);
        EXPECT_TRUE(showActive(validar));
        EXPECT_EQ(validar.Lista->topLevelItemCount(), 2);
        EXPECT_EQ(validar.Lista->topLevelItem(0)->text(0), QStringLiteral("0007"));
        ScriptedDialogs mensajes;
        // The order of the keys matters. The first F9 finds nothing selected and gives 138; F12
        // selects the lines, the next F9 validates them without a message and empties the list;
        // the last F9 finds nothing left and gives 139.
        mensajes.onMessageNumber(138).onMessageNumber(139);
        pulsar(&validar, Qt::Key_F9);
        pulsar(&validar, Qt::Key_F12);
        pulsar(&validar, Qt::Key_F9);
        EXPECT_EQ(validar.Lista->topLevelItemCount(), 0);
        pulsar(&validar, Qt::Key_F9);
        EXPECT_EQ(mensajes.messageNumbers(), QList<int>({138, 139}));
        pulsar(&validar, Qt::Key_Escape);
        return QDialog::Rejected;
    });
    pulsar(v.get(), Qt::Key_F10);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_DOUBLE_EQ(materialGuardado("EXISTENCIAS"), 13);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM EntradaArticulo")).toDouble(), 15.0);
    // The order lines are not deleted when they are validated; they stay in the order marked
    // REALIZADO.
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("WHERE REALIZADO = 'SI'")), 2);
    EXPECT_TRUE(v->BotonEliminar->isEnabled());
}

// The users table stays limited to the logged-in user while outputs name any user.
TEST_P(VentanasLineasTest, OutputDoctorListsEveryUserAndLeavesTheUsersTableAsItWas)
{
    for (const char* doctor : {"DR. ALBA", "DR. BRUNO", "DR. CASAS"})
        addRow(*datos->Doctores, {{"DOCTOR", QString::fromLatin1(doctor)}});
    UsuarioActual = QStringLiteral("DR. BRUNO");
    db::Table& doctores = *datos->Doctores;
    if (!doctores.Active())
        doctores.Open();
    // Limits the shared users table to one row. A list that read through this table would offer
    // only DR. BRUNO, and one that lifted the filter to fill itself would change what the rest of
    // the program sees, so the filter is checked both inside the dialog and after it.
    doctores.setFilter(QStringLiteral("(DOCTOR='DR. BRUNO')"));
    doctores.setFiltered(true);

    auto v = abrir<TSalidaMaterial>();
    v->BotonNuevo->click();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TIntroArticulos3"), [&doctores](QDialog& d) {
        auto& intro = static_cast<TIntroArticulos3&>(d);
        EXPECT_TRUE(showActive(intro));
        EXPECT_EQ(intro.ComboDoctor->count(), 3);
        EXPECT_EQ(intro.ComboDoctor->currentText(), QStringLiteral("DR. BRUNO"))
            << "the logged-in user while none was chosen";
        EXPECT_TRUE(doctores.Filtered());
        EXPECT_EQ(doctores.RecordCount(), 1);
        elegirEnLista(intro.ComboCodigo, QStringLiteral("00001"));
        EXPECT_EQ(intro.CampoCantidad->value(), 1);
        // Takes 5 out of a stock of 3. The output is accepted and the stock goes down to -2; it is
        // neither refused nor stopped at zero.
        escribir(intro.CampoCantidad, QStringLiteral("5"));
        intro.ComboDoctor->setCurrentIndex(2);
        intro.BotonAceptar->click();
        return QDialog::Accepted;
    });
    v->BotonIntroducir->click();
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_DOUBLE_EQ(materialGuardado("EXISTENCIAS"), -2);
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCTOR FROM SalidasArticulosLineas")),
              QStringLiteral("DR. CASAS"));
    EXPECT_EQ(doctores.Filter(), QStringLiteral("(DOCTOR='DR. BRUNO')"));
    EXPECT_EQ(doctores.RecordCount(), 1);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("DR. BRUNO"));

    // Opens the dialog a second time to see the doctor it proposes: now the last one chosen, no
    // longer the logged-in user. Leaving it as rejected must keep the single line from before.
    ScriptedDialogs otra;
    otra.onDialog(QStringLiteral("TIntroArticulos3"), [](QDialog& d) {
        EXPECT_EQ(static_cast<TIntroArticulos3&>(d).ComboDoctor->currentText(), QStringLiteral("DR. CASAS"))
            << "the last choice";
        return QDialog::Rejected;
    });
    v->BotonIntroducir->click();
    EXPECT_EQ(filas(QStringLiteral("SalidasArticulosLineas")), 1) << "Cancelar writes nothing";
}

// Adds what printing needs on top of the parent's material and supplier. It is a separate fixture
// so that the dialog tests do not go through that preparation; the parent's tests are not repeated
// under it.
class ImpresosAlmacenTest : public VentanasLineasTest
{
protected:
    void SetUp() override
    {
        VentanasLineasTest::SetUp();
        if (!datos)
            return;
        prepararImpresos();
    }
};

TEST_P(ImpresosAlmacenTest, EachTemplatePrintsTheDocumentItsLinesAndTheRightDecimals)
{
    for (db::Table* t : {datos->Empresas, datos->Proveedores, datos->Materiales})
        if (!t->Active())
            t->Open();
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"),
           QStringLiteral("DEPÓSITO DENTAL"));
    entrada(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"));
    addRow(*datos->SalidasArticulos,
           {{"NUMERO_SALIDA", QStringLiteral("0001")}, {"FECHA_SALIDA", QDate(2024, 3, 1)}});
    struct Caso
    {
        const almacen::TipoDocumento& tipo;
        const char* plantilla;
        bool valorada;
    };
    const Caso casos[] = {{almacen::pedidoMaterial(), "Impreso Pedido Material", false},
                          {almacen::pedidoMaterial(), "Impreso Pedido MaterialV", true},
                          {almacen::pedidoMaterial(), "Impreso Pedido MaterialE", true},
                          {almacen::entradaMaterial(), "Impreso Entrada Material", false},
                          {almacen::entradaMaterial(), "Impreso Entrada MaterialV", true},
                          {almacen::salidaMaterial(), "Impreso Salida Material", false}};
    for (const Caso& caso : casos) {
        for (db::Table* t : {&almacen::cabecera(*datos, caso.tipo), &almacen::lineas(*datos, caso.tipo)})
            if (!t->Active())
                t->Open();
        almacen::cabecera(*datos, caso.tipo).First();
        // Ties the lines table to the header just selected, so that the emptiness check below and
        // the printing look at this document's lines only.
        almacen::seguirLineas(*datos, caso.tipo);
        // One line of 3 × 1.2345 = 3.7035 (held just above), stored at three decimals: 3.704.
        NumeroDecimales = 3;
        // The same order serves three templates and the same entry two, so their line is added
        // only when there is none yet; otherwise later templates would print several lines. The
        // output appears once in the list and needs no such check.
        if (&caso.tipo == &almacen::salidaMaterial())
            almacen::anadirLineaSalida(*datos, QStringLiteral("00001"), 3, QStringLiteral("DR"));
        else if (almacen::lineas(*datos, caso.tipo).IsEmpty())
            (&caso.tipo == &almacen::pedidoMaterial()
                 ? almacen::anadirLineaPedido
                 : almacen::anadirLineaEntrada)(*datos, QStringLiteral("00001"), {3, 1.2345, 0, 0});
        const QString nombre = QString::fromLatin1(caso.plantilla);
        for (const bool tres : {false, true}) {
            TresDecimales = tres ? QStringLiteral("SI") : QStringLiteral("NO");
            const QString texto = imprimirPdf(caso.tipo, nombre);
            EXPECT_TRUE(texto.contains(QStringLiteral("CLÍNICA PEÑA"))) << caso.plantilla;
            EXPECT_TRUE(texto.contains(QStringLiteral("MADRID"))) << caso.plantilla << ": the known province";
            EXPECT_TRUE(texto.contains(QStringLiteral("GASAS ESTÉRILES"))) << caso.plantilla;
            EXPECT_TRUE(texto.contains(QStringLiteral("0001"))) << caso.plantilla;
            // The supplier's name must appear exactly when the document type has a supplier, so
            // for the output it is its absence that is checked.
            EXPECT_EQ(texto.contains(QStringLiteral("DEPÓSITO DENTAL")), caso.tipo.proveedor)
                << caso.plantilla;
            if (caso.valorada) {
                EXPECT_TRUE(texto.contains(tres ? QStringLiteral("3.704") : QStringLiteral("3.70")))
                    << caso.plantilla << (tres ? " with three decimals" : "");
                // The check above is not enough by itself, because "3.704" also contains "3.70".
                // This one tells the two settings apart: the third decimal must be printed with SI
                // and must be missing with NO.
                EXPECT_EQ(texto.contains(QStringLiteral("3.704")), tres) << caso.plantilla;
            }
        }
        TresDecimales = QStringLiteral("NO");
        // With CHECK_EMPRESA the layout without letterhead; an unknown province prints no name.
        datos->Empresas->First();
        datos->Empresas->Edit();
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(true);
        datos->Empresas->Post();
        const QString sinMembrete = imprimirPdf(caso.tipo, nombre);
        EXPECT_FALSE(sinMembrete.contains(QStringLiteral("CLÍNICA PEÑA"))) << caso.plantilla << "2";
        EXPECT_TRUE(sinMembrete.contains(QStringLiteral("GASAS ESTÉRILES"))) << caso.plantilla << "2";
        // Puts the letterhead back before trying the unknown province, so that the missing name is
        // due to the code 99 and not to the layout without letterhead.
        datos->Empresas->Edit();
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(false);
        datos->EmpresasPROVINCIA->setAsString(QStringLiteral("99"));
        datos->Empresas->Post();
        EXPECT_FALSE(imprimirPdf(caso.tipo, nombre).contains(QStringLiteral("MADRID"))) << caso.plantilla;
        // Restores the province, because the next template in the list expects MADRID again from
        // this same company row.
        datos->Empresas->Edit();
        datos->EmpresasPROVINCIA->setAsString(QStringLiteral("28"));
        datos->Empresas->Post();
    }
}

// GoogleTest runs parameterized tests only for suites that are instantiated, and a derived fixture
// is a suite of its own, so each of the two needs its line here.
VELMORA_ENGINE_TESTS(VentanasLineasTest);
VELMORA_ENGINE_TESTS(ImpresosAlmacenTest);

} // namespace
