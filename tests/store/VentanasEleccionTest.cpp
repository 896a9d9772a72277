// What the person chooses in the store's windows is what they store, driven with keys and mouse
// clicks on each engine: the validation lists validate the order line of each row selected; a
// supplier field stores the supplier picked (by mouse or keyboard) with its name before any
// command runs, never changes an accepted order, and leaves a document's copied name alone when
// nothing was picked; an output line keeps its doctor; the prosthesis line dialog keeps its patient
// when the patient search is left without a choice.
#include "ProtesisFixture.h"

#include "core/MarcoBusqueda.h"
#include "core/PacienteActual.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/ConEntradaMaterial.h"
#include "store/ConEntradaProtesico.h"
#include "store/ConIntroArticulos3.h"
#include "store/ConIntroProtesis.h"
#include "store/ConModificarArticulos3.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConPedidoProtesico.h"
#include "store/ConSalidaMaterial.h"
#include "store/ConValidarPedidoProveedor.h"
#include "store/VentanasAlmacen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Codes are text with leading zeros and must be compared as such. SetUp stores patient B alone;
// patient A has to be there already from the base fixture.
const QString kPacienteA = QStringLiteral("0000000007"); // PEÑA GARCÍA, ANA
const QString kPacienteB = QStringLiteral("0000000008"); // RUIZ SANZ, EVA

// Picks suppliers, doctors, patients and rows as a person does, by mouse or keyboard, and compares
// the stored rows with the pick. The tests are tables of cases: each round empties the tables it
// counts on, stores its documents, opens a window, runs the action and reads the result by SQL.
// Dialogs are handled by ScriptedDialogs callbacks queued before the click or key that opens them,
// and a callback may hold a second script for a dialog opened from within it. Windows are closed
// between rounds so that none works on tables being emptied.
class VentanasEleccionTest : public ProtesisTest
{
protected:
    // Without `datos` there is nothing to fill, so it stops after the base part. The patients'
    // windows are registered too because the prosthesis line dialog opens the patient search.
    void SetUp() override
    {
        ProtesisTest::SetUp();
        if (!datos)
            return;
        registrarVentanasAlmacen();
        registrarVentanasPacientesAgenda();
        // ZAPATA is the logged-in user in all the tests, and so the doctor a new output line falls
        // back on.
        iniciarSesion(*datos, QStringLiteral("ZAPATA"));
        proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"));
        proveedor(QStringLiteral("P2"), QStringLiteral("DEPÓSITO DOS"));
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPacienteB},
                                   {"APELLIDOS", QStringLiteral("RUIZ SANZ")},
                                   {"NOMBRE", QStringLiteral("EVA")},
                                   {"TELEFONO", QStringLiteral("910000000")}});
    }

    // Starts a case from empty tables, which lets the checks read a table without a condition and
    // count its rows. Table names cannot be bound as parameters, so they are put into the
    // statement; pass literals.
    void vaciar(std::initializer_list<const char*> tablas)
    {
        for (const char* tabla : tablas)
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)), {},
                            QString::fromLatin1(tabla))
                .finish();
    }

    // A click of the left button in the middle of `control` (or at `punto`).
    static void clic(QWidget* control, QPoint punto = {})
    {
        // A null point stands for the middle. QPoint(0, 0) is null as well, so the very corner of
        // a control cannot be asked for: that click lands in the centre.
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier,
                          punto.isNull() ? control->rect().center() : punto);
    }

    // Opens the list of `lista` with a click, moves the mouse onto the row of `clave` (its key, or
    // for a plain list its text) and clicks it.
    static void elegirConRaton(QComboBox* lista, const QVariant& clave)
    {
        // Each ASSERT here leaves just this helper; the calling test goes on, and its later checks
        // run without the pick.
        clic(lista);
        QAbstractItemView* vista = lista->view();
        ASSERT_TRUE(waitFor([vista] { return vista->isVisible(); })) << "the list drops down";
        // findData gives -1 when no row has that key, as in a plain list of names; the text is
        // looked up then. ALONSO is found this way if the list holds no keys.
        int fila = lista->findData(clave);
        if (fila < 0)
            fila = lista->findText(clave.toString());
        ASSERT_GE(fila, 0) << clave.toString().toStdString();
        // The rectangle is taken in the column the combo displays, as a model with several columns
        // may hide the rest.
        const QPoint punto = vista->visualRect(vista->model()->index(fila, lista->modelColumn())).center();
        // The mouse comes from where the list was opened (a move to where it already is is
        // no move at all).
        QTest::mouseMove(lista, lista->rect().center());
        QTest::mouseMove(vista->viewport(), punto);
        clic(vista->viewport(), punto);
        // The list closing shows that the click was taken as a pick. Waiting for it keeps the next
        // click from landing on a list that is still open.
        ASSERT_TRUE(waitFor([vista] { return !vista->isVisible(); })) << "the click picks the row";
    }

    // A click on row `fila` of a list of rows.
    static void clicFila(QAbstractItemView* lista, int fila)
    {
        // Aims at the first column of the row. The row must be scrolled into view, since
        // visualRect gives a place outside the viewport for one that is not.
        clic(lista->viewport(), lista->visualRect(lista->model()->index(fila, 0)).center());
    }
};

// An order with two pending lines of one article for two patients, doctors, teeth or quantities:
// each row selected in " Validar Pedidos" validates the very order line it shows, and the delivery
// notice goes to that line's doctor for that line's patient.
TEST_P(VentanasEleccionTest, EachSelectedRowValidatesTheOrderLineItShows)
{
    // `fila` is both the row clicked and the index of the line expected, so the rows of the dialog
    // must come in the order the lines were stored.
    struct Caso
    {
        const char* nombre;
        bool protesis;
        int fila; // the row selected: 0 for line A, 1 for line B
    };
    // Both lines are of the same article and the same order. Looking a line up by those two would
    // find A each time, so the cases on B's row are the ones that tell a wrong lookup from a right
    // one.
    const Caso casos[] = {
        {"material entry, B's row alone", false, 1},
        {"material entry, A's row alone", false, 0},
        {"prosthesis delivery, B's row alone", true, 1},
        {"prosthesis delivery, A's row alone", true, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The notices are emptied as well, because a prosthesis case expects exactly one at the
        // end.
        vaciar({"PedidoArticulo", "PedidoArticulosLineas", "EntradaArticulo", "EntradaArticulosLineas",
                "PedidoProtesis", "PedidoProtesisLineas", "EntradaProtesis", "EntradaProtesisLineas",
                "AuxAvisos"});
        // Stock starts from 0, so what it holds after a material case is the quantity that case
        // brought in.
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE Materiales SET EXISTENCIAS = 0"), {},
                        QStringLiteral("Materiales"))
            .finish();
        const QString lineasPedido =
            c.protesis ? QStringLiteral("PedidoProtesisLineas") : QStringLiteral("PedidoArticulosLineas");
        const QString lineasEntrada =
            c.protesis ? QStringLiteral("EntradaProtesisLineas") : QStringLiteral("EntradaArticulosLineas");
        // Line A: 4 units for ANA, tooth 21, ZAPATA; line B: 6 units for EVA, tooth 36, ALONSO.
        struct Pedida
        {
            int cantidad;
            QString paciente, nombre, pieza, doctor;
        };
        // The lines differ in quantity, patient, tooth and doctor, so a value taken from the wrong
        // line shows in whichever column is read.
        const Pedida pedidas[] = {{4, kPacienteA, QStringLiteral("PEÑA GARCÍA, ANA"), QStringLiteral("21"),
                                   QStringLiteral("ZAPATA")},
                                  {6, kPacienteB, QStringLiteral("RUIZ SANZ, EVA"), QStringLiteral("36"),
                                   QStringLiteral("ALONSO")}};
        // Held through the common base, so that the steps after the set-up are the same for both
        // kinds of document.
        std::unique_ptr<TVentanaDocumento> v;
        if (c.protesis) {
            pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
            for (const Pedida& p : pedidas)
                addRow(*datos->PedidoProtesisLineas,
                       {{"NUMERO_PEDIDO", QStringLiteral("0001")},
                        {"CODIGO_ARTICULO", QStringLiteral("10001")},
                        {"DESCRIPCION", QStringLiteral("CORONA METAL-PORCELANA")},
                        {"CANTIDAD", p.cantidad},
                        {"PIEZA", p.pieza},
                        {"CODIGO_PACIENTE", p.paciente},
                        {"PACIENTE", p.nombre},
                        {"USUARIO", p.doctor},
                        {"CODIGO_PROVEEDOR", QStringLiteral("L1")}});
            // The delivery carries the same laboratory as the order lines, and it exists before
            // the window opens, so the window opens on a document and has no need to make one.
            addRow(*datos->EntradaProtesis, {{"NUMERO_ENTRADA", QStringLiteral("0001")},
                                             {"FECHA_ENTRADA", QDate(2024, 5, 3)},
                                             {"CODIGO_PROVEEDOR", QStringLiteral("L1")}});
            v = abrir<TEntradaProtesico>();
        } else {
            addRow(*datos->PedidoArticulo, {{"NUMERO_PEDIDO", QStringLiteral("0001")},
                                            {"CODIGO_PROVEEDOR", QStringLiteral("P1")},
                                            {"ACEPTADO", QStringLiteral("SI")}});
            // Material lines get no patient, tooth or doctor here; the quantity, 4 or 6, and the
            // key are what tell them apart.
            for (const Pedida& p : pedidas)
                addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", QStringLiteral("0001")},
                                                       {"CODIGO_ARTICULO", QStringLiteral("00001")},
                                                       {"DESCRIPCION", QStringLiteral("GASAS")},
                                                       {"CANTIDAD", p.cantidad},
                                                       {"PRECIO", 1.5},
                                                       {"IMPORTE", 1.5 * p.cantidad},
                                                       {"CODIGO_PROVEEDOR", QStringLiteral("P1")}});
            entrada(QStringLiteral("0001"), QDate(2024, 5, 3), QStringLiteral("P1"));
            v = abrir<TEntradaMaterial>();
        }
        // The order lines' keys, A's then B's.
        QList<qint64> autos;
        // Sorted by key, which follows the order of insertion: autos[0] is line A and autos[1]
        // line B, the same indexes as in `pedidas`.
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                                 .arg(datos->Database1->identifier("AUTO"), lineasPedido));
        while (q.next())
            autos << q.value(0).toLongLong();
        // The read is ended before the window starts to write to the same tables.
        q.finish();
        ASSERT_EQ(autos.size(), 2);

        ScriptedDialogs dialogos;
        // The two dialogs have different names but share a class, so one handler serves both
        // through the cast.
        dialogos.onDialog(c.protesis ? QStringLiteral("TValidarPedidoProveedor2")
                                     : QStringLiteral("TValidarPedidoProveedor"),
                          [&c](QDialog& d) {
                              auto& validar = static_cast<TValidarPedidoProveedor&>(d);
                              EXPECT_TRUE(showActive(validar));
                              EXPECT_EQ(validar.Lista->topLevelItemCount(), 2);
                              clicFila(validar.Lista, c.fila);
                              // The click must select its row and no other, because F9 acts on the
                              // selection. `1 - c.fila` is the other row: 1 gives 0 and 0 gives 1.
                              EXPECT_TRUE(validar.Lista->topLevelItem(c.fila)->isSelected());
                              EXPECT_FALSE(validar.Lista->topLevelItem(1 - c.fila)->isSelected());
                              pulsar(&validar, Qt::Key_F9);
                              EXPECT_EQ(validar.Lista->topLevelItemCount(), 1) << "the row validated is gone";
                              pulsar(&validar, Qt::Key_Escape);
                              return QDialog::Rejected;
                          });
        // F10 opens the list, and the handler above does its work while this call is running. The
        // handler has to be queued by then.
        pulsar(v.get(), Qt::Key_F10);
        EXPECT_TRUE(dialogos.allUsed());

        const Pedida& elegida = pedidas[c.fila];
        const qint64 autoElegido = autos.at(c.fila);
        // For the B cases this reads: one entry line, AUTO_PEDIDO equal to the second key,
        // quantity 6, B marked SI and A still null. For the A cases the quantity is 4 and the
        // marks are the other way round.
        EXPECT_EQ(filas(lineasEntrada), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT AUTO_PEDIDO FROM %1").arg(lineasEntrada)).toLongLong(),
                  autoElegido);
        EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM %1").arg(lineasEntrada)).toInt(),
                  elegida.cantidad);
        const QString realizado = QStringLiteral("SELECT REALIZADO FROM %1 WHERE %2 = ?")
                                      .arg(lineasPedido, datos->Database1->identifier("AUTO"));
        EXPECT_EQ(valor(realizado, {autoElegido}).toString(), QStringLiteral("SI"));
        EXPECT_TRUE(valor(realizado, {autos.at(1 - c.fila)}).isNull()) << "the other line stays pending";
        if (c.protesis) {
            // These four values are copied from the order line into the delivery line, so they
            // must be the ones of the row clicked.
            QSqlQuery linea = datos->Database1->exec(QStringLiteral(
                "SELECT CODIGO_PACIENTE, PACIENTE, PIEZA, USUARIO FROM EntradaProtesisLineas"));
            ASSERT_TRUE(linea.next());
            EXPECT_EQ(linea.value(0).toString(), elegida.paciente);
            EXPECT_EQ(linea.value(1).toString(), elegida.nombre);
            EXPECT_EQ(linea.value(2).toString(), elegida.pieza);
            EXPECT_EQ(linea.value(3).toString(), elegida.doctor);
            linea.finish();
            // Leaving the window tells the line's doctor to call the line's patient.
            pulsar(v.get(), Qt::Key_Escape);
            EXPECT_TRUE(waitFor([&] { return !v->isVisible(); }));
            // The notice is read after the window has gone, since leaving the window is what
            // writes it. The second next() must fail: one line validated gives one notice.
            QSqlQuery aviso =
                datos->Database1->exec(QStringLiteral("SELECT DOCTOR, CODIGO_PACIENTE FROM AuxAvisos"));
            ASSERT_TRUE(aviso.next());
            EXPECT_EQ(aviso.value(0).toString(), elegida.doctor);
            EXPECT_EQ(aviso.value(1).toString(), elegida.paciente);
            EXPECT_FALSE(aviso.next());
            aviso.finish();
        } else {
            // From 0 the stock rises by the chosen line alone: 4 or 6, and never the 10 of both.
            EXPECT_DOUBLE_EQ(
                valor(QStringLiteral("SELECT EXISTENCIAS FROM Materiales WHERE CODIGO = '00001'")).toDouble(),
                elegida.cantidad);
            v->close();
        }
        v.reset();
    }
}

// The supplier fields of the documents: what each way of using them stores in the header and in
// its lines, and the messages it shows.
TEST_P(VentanasEleccionTest, SupplierFieldsStoreWhatIsPickedAndNeverChangeAnAcceptedOrder)
{
    const QString uno = QStringLiteral("DEPÓSITO UNO");
    const QString dos = QStringLiteral("DEPÓSITO DOS");
    // This name is in the documents but never in the catalogue, so if it is lost there is nowhere
    // to look it up again.
    const QString viejo = QStringLiteral("DEPÓSITO CERRADO");
    struct Caso
    {
        const char* nombre;
        const char* cabecera; // the header table; document 0001
        const char* lineas;   // its lines table
        // Stores document 0001 (and what else the case needs) and opens its window.
        std::function<std::unique_ptr<TVentanaDocumento>()> preparar;
        std::function<void(TVentanaDocumento&)> accion;
        // The exact message numbers expected, in order. An empty list means that no message may
        // appear.
        QList<int> mensajes;
        // A null code means that the supplier is cleared, in the header and in the lines.
        QVariant codigo;          // the header's supplier afterwards; its lines carry the same code
        QVariant nombreProveedor; // the header's supplier name afterwards
    };
    // Stores order 0001 of P1 with two lines and opens its window. The acceptance is written
    // before the window opens, so the window loads the order in that state.
    auto pedidoDeP1 = [this, &uno](bool aceptado) {
        pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), uno, {},
               {QStringLiteral("00001"), QStringLiteral("00001")});
        if (aceptado)
            datos->Database1
                ->execWrite(QStringLiteral("UPDATE PedidoArticulo SET ACEPTADO = 'SI'"), {},
                            QStringLiteral("PedidoArticulo"))
                .finish();
        return std::unique_ptr<TVentanaDocumento>(abrir<TPedidoMaterial>());
    };
    // Tab from the date into the supplier's code and on out of it.
    auto tabular = [](TVentanaDocumento& v) {
        // The focus is checked after each Tab, so the case fails if the key skips the code field
        // and nothing was really passed through.
        v.CampoFecha->setFocus(Qt::TabFocusReason);
        pulsar(&v, Qt::Key_Tab);
        EXPECT_TRUE(waitFor([&] { return v.CampoCodigoProveedor->hasFocus(); }));
        pulsar(&v, Qt::Key_Tab);
        EXPECT_TRUE(waitFor([&] { return !v.CampoCodigoProveedor->hasFocus(); }));
    };
    // A supplier picked with the mouse in the name's list.
    auto raton = [](const QString& codigo) {
        // The code is copied into the returned function, which runs long after this call has
        // ended.
        return [codigo](TVentanaDocumento& v) { elegirConRaton(v.CampoProveedor, codigo); };
    };
    // Picks a supplier (`elegir`), then runs a command (`orden`) whose dialog `dialogo` finds the
    // header of `cabecera` already stored with the code and name the case expects.
    using Paso = std::function<void(TVentanaDocumento&)>;
    // The actions are built together with the table of cases, before any case is running. They
    // hold a reference to this pointer, and the loop sets it before each action, so they read what
    // the current case expects.
    const Caso* enCurso = nullptr;
    auto elegirYOrdenar = [this, &enCurso](const char* cabecera, const char* dialogo, Paso elegir,
                                           Paso orden) {
        // The table name, dialog name and both steps are copied, since they are used after
        // elegirYOrdenar has returned. `enCurso` has to stay a reference: a copy would keep the
        // null it has now.
        return [=, this, &enCurso](TVentanaDocumento& v) {
            elegir(v);
            // The script starts after the pick, so it covers the dialog of the command. Its
            // handler reads the header by SQL while that dialog is open: a supplier stored later,
            // when the window closes, would fail here.
            ScriptedDialogs guion;
            guion.onDialog(QString::fromLatin1(dialogo), [&](QDialog&) {
                QSqlQuery q =
                    datos->Database1->exec(QStringLiteral("SELECT CODIGO_PROVEEDOR, NOMBRE_PROVEEDOR FROM %1")
                                               .arg(QString::fromLatin1(cabecera)));
                EXPECT_TRUE(q.next());
                EXPECT_EQ(q.value(0).toString(), enCurso->codigo.toString())
                    << "stored before the command runs";
                EXPECT_EQ(q.value(1).toString(), enCurso->nombreProveedor.toString())
                    << "stored before the command runs";
                q.finish();
                return QDialog::Rejected;
            });
            orden(v);
            // The dialog may come up after the click or key has returned, so the end of the script
            // is waited for.
            EXPECT_TRUE(waitFor([&] { return guion.allUsed(); }));
        };
    };
    // Four groups: accepted orders, which refuse the change with message 136; an open order, whose
    // supplier can be cleared; suppliers gone from the catalogue, whose code and name survive a
    // mere Tab; and picks followed at once by a command. The last three values of a case are the
    // messages, code and name expected.
    const Caso casos[] = {
        {"accepted order: a double click on the label",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] { return pedidoDeP1(true); },
         [](TVentanaDocumento& v) { QTest::mouseDClick(v.EtiquetaProveedor, Qt::LeftButton); },
         {136},
         QStringLiteral("P1"),
         uno},
        {"accepted order: Supr in the name field",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] { return pedidoDeP1(true); },
         [](TVentanaDocumento& v) {
             // The focus moves on to the date after the key, so a change that had slipped into the
             // field would be stored and noticed.
             v.CampoProveedor->setFocus(Qt::TabFocusReason);
             pulsar(&v, Qt::Key_Delete);
             v.CampoFecha->setFocus(Qt::TabFocusReason);
         },
         {136},
         QStringLiteral("P1"),
         uno},
        {"order accepted at another workstation: a supplier picked with the mouse",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] {
             // The window loads the order while it is still open, and the second workstation
             // accepts it afterwards. What the window holds is then out of date, and the refusal
             // has to come from the stored row.
             auto v = pedidoDeP1(false);
             auto otro = segundoPuesto();
             otro->PedidoArticulo->Open();
             EXPECT_EQ(almacen::aceptarPedido(*otro), almacen::Efecto::Hecho);
             return v;
         },
         [](TVentanaDocumento& v) {
             // The pick is refused with message 136: the field goes back to P1's name, and the
             // date becomes read-only because the window has taken in the acceptance.
             elegirConRaton(v.CampoProveedor, QStringLiteral("P2"));
             EXPECT_EQ(v.CampoProveedor->currentText(), QStringLiteral("DEPÓSITO UNO"))
                 << "the field shows the supplier stored";
             EXPECT_TRUE(v.CampoFecha->isReadOnly()) << "and the order as accepted";
         },
         {136},
         QStringLiteral("P1"),
         uno},
        {"open order: a double click on the label clears the supplier, its lines' too",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] { return pedidoDeP1(false); },
         [](TVentanaDocumento& v) { QTest::mouseDClick(v.EtiquetaProveedor, Qt::LeftButton); },
         {},
         {},
         {}},
        {"order of a supplier no longer in the catalogue: Tab through the field",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] {
             // P9 is not in Proveedores, so the code has no row in the field's list. Reading that
             // as "no supplier" on leaving would erase both code and name.
             pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P9"), viejo, {},
                    {QStringLiteral("00001")});
             return std::unique_ptr<TVentanaDocumento>(abrir<TPedidoMaterial>());
         },
         tabular,
         {},
         QStringLiteral("P9"),
         viejo},
        {"entry of a supplier no longer in the catalogue: Tab through the field",
         "EntradaArticulo",
         "EntradaArticulosLineas",
         [&] {
             entrada(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P9"),
                     {QStringLiteral("00001")});
             // The call to entrada passes no supplier name, so the old name is written here,
             // before the window opens.
             datos->Database1
                 ->execWrite(QStringLiteral("UPDATE EntradaArticulo SET NOMBRE_PROVEEDOR = ?"), {viejo},
                             QStringLiteral("EntradaArticulo"))
                 .finish();
             return std::unique_ptr<TVentanaDocumento>(abrir<TEntradaMaterial>());
         },
         tabular,
         {},
         QStringLiteral("P9"),
         viejo},
        {"delivery of a laboratory no longer in the catalogue: Tab through the field",
         "EntradaProtesis",
         "EntradaProtesisLineas",
         [&] {
             // Header and line are stored directly with P9, and the name goes in the header alone.
             addRow(*datos->EntradaProtesis, {{"NUMERO_ENTRADA", QStringLiteral("0001")},
                                              {"FECHA_ENTRADA", QDate(2024, 3, 1)},
                                              {"CODIGO_PROVEEDOR", QStringLiteral("P9")},
                                              {"NOMBRE_PROVEEDOR", viejo}});
             addRow(*datos->EntradaProtesisLineas, {{"NUMERO_ENTRADA", QStringLiteral("0001")},
                                                    {"CODIGO_ARTICULO", QStringLiteral("10001")},
                                                    {"CODIGO_PROVEEDOR", QStringLiteral("P9")}});
             return std::unique_ptr<TVentanaDocumento>(abrir<TEntradaProtesico>());
         },
         tabular,
         {},
         QStringLiteral("P9"),
         viejo},
        {"order: a supplier picked with the mouse, then Introducir clicked",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] { return pedidoDeP1(false); },
         elegirYOrdenar("PedidoArticulo", "TIntroArticulos", raton(QStringLiteral("P2")),
                        [](TVentanaDocumento& v) { clic(v.BotonIntroducir); }),
         {},
         QStringLiteral("P2"),
         dos},
        {"order: a supplier picked with the mouse, then Alt+I (Introducir) with the field still in focus",
         "PedidoArticulo",
         "PedidoArticulosLineas",
         [&] { return pedidoDeP1(false); },
         elegirYOrdenar("PedidoArticulo", "TIntroArticulos", raton(QStringLiteral("P2")),
                        [](TVentanaDocumento& v) {
                            // With a shortcut the focus does not move to the button, so the pick
                            // cannot depend on the field losing the focus to be stored. The check
                            // makes sure that this is the situation tested.
                            ASSERT_TRUE(v.CampoProveedor->hasFocus());
                            pulsar(&v, Qt::Key_I, Qt::AltModifier);
                        }),
         {},
         QStringLiteral("P2"),
         dos},
        {"entry: a supplier picked with the mouse, then Validar clicked",
         "EntradaArticulo",
         "EntradaArticulosLineas",
         [this] {
             // This entry starts without a supplier but with one line, so the pick has to fill the
             // code of the line as well as the header's.
             entrada(QStringLiteral("0001"), QDate(2024, 3, 1), {}, {QStringLiteral("00001")});
             return std::unique_ptr<TVentanaDocumento>(abrir<TEntradaMaterial>());
         },
         elegirYOrdenar("EntradaArticulo", "TValidarPedidoProveedor", raton(QStringLiteral("P2")),
                        [](TVentanaDocumento& v) { clic(v.BotonF10); }),
         {},
         QStringLiteral("P2"),
         dos},
        {"prosthesis order: a laboratory picked with the keyboard, then Introducir clicked",
         "PedidoProtesis",
         "PedidoProtesisLineas",
         [this] {
             pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
             lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"));
             // The line gets the header's laboratory, so that the change from L1 to L2 has
             // something to replace in the line too.
             datos->Database1
                 ->execWrite(QStringLiteral("UPDATE PedidoProtesisLineas SET CODIGO_PROVEEDOR = 'L1'"), {},
                             QStringLiteral("PedidoProtesisLineas"))
                 .finish();
             return std::unique_ptr<TVentanaDocumento>(abrir<TPedidoProtesico>());
         },
         elegirYOrdenar(
             "PedidoProtesis", "TIntroProtesis",
             [](TVentanaDocumento& v) {
                 // Down opens the list, Down moves to the next laboratory, Enter picks it.
                 v.CampoCodigoProveedor->setFocus(Qt::TabFocusReason);
                 pulsar(&v, Qt::Key_Down);
                 QAbstractItemView* vista = v.CampoCodigoProveedor->view();
                 EXPECT_TRUE(waitFor([&] { return vista->isVisible(); }));
                 // Once the list is open the keys go to its view, which has its own selection, and
                 // not to the window. From L1 the next laboratory is L2, ORTODENT.
                 QTest::keyClick(vista, Qt::Key_Down);
                 QTest::keyClick(vista, Qt::Key_Return);
             },
             [](TVentanaDocumento& v) { clic(v.BotonIntroducir); }),
         {},
         QStringLiteral("L2"),
         QStringLiteral("ORTODENT")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Must come before the action, which reads the expected supplier through this pointer.
        enCurso = &c;
        vaciar({"PedidoArticulo", "PedidoArticulosLineas", "EntradaArticulo", "EntradaArticulosLineas",
                "PedidoProtesis", "PedidoProtesisLineas", "EntradaProtesis", "EntradaProtesisLineas"});
        std::unique_ptr<TVentanaDocumento> v = c.preparar();
        // The action would be pointless on another document, so the case stops here if the window
        // has not opened on 0001.
        ASSERT_EQ(v->CampoNumero->text(), QStringLiteral("0001"));
        // Lives through the whole action, so the comparison below catches a message that is
        // missing as well as one too many.
        ScriptedDialogs mensajes;
        for (int numero : c.mensajes)
            mensajes.onMessageNumber(numero);
        c.accion(*v);
        EXPECT_EQ(mensajes.messageNumbers(), c.mensajes);
        // The window is closed before the tables are read, so the check includes whatever closing
        // it stores.
        v->close();
        v.reset();
        QSqlQuery q =
            datos->Database1->exec(QStringLiteral("SELECT CODIGO_PROVEEDOR, NOMBRE_PROVEEDOR FROM %1")
                                       .arg(QString::fromLatin1(c.cabecera)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.codigo.toString());
        // toString() gives empty text for null and for "", so null is checked apart: a cleared
        // supplier must be null in the table.
        EXPECT_EQ(q.value(0).isNull(), c.codigo.isNull());
        EXPECT_EQ(q.value(1).toString(), c.nombreProveedor.toString());
        q.finish();
        const QString lineas = QString::fromLatin1(c.lineas);
        const qint64 todas = filas(lineas);
        // Without this a document with no lines would pass the next check as 0 equal to 0.
        EXPECT_GT(todas, 0);
        // Null needs its own condition, because in SQL a comparison with = never matches it. The
        // count must equal that of all the lines: one line left with the old supplier fails the
        // case.
        EXPECT_EQ(
            c.codigo.isNull()
                ? filas(lineas, QStringLiteral("WHERE CODIGO_PROVEEDOR IS NULL"))
                : filas(lineas, QStringLiteral("WHERE CODIGO_PROVEEDOR = '%1'").arg(c.codigo.toString())),
            todas)
            << "the lines carry the header's supplier";
    }
}

// " Modificar línea de la salida" shows the line's doctor as stored, also one who is no longer a
// user, and stores another only when the person picks one, whichever way it is closed.
TEST_P(VentanasEleccionTest, OutputLineKeepsItsDoctorUnlessAnotherIsPicked)
{
    struct Caso
    {
        const char* nombre;
        QVariant guardado; // the line's doctor before
        // How the dialog is left; it gets the doctor list too, because one case picks a doctor
        // first.
        std::function<void(QDialog&, QComboBox&)> cerrar;
        QVariant esperado; // after
    };
    auto aceptar = [](QDialog& d, QComboBox&) {
        clic(d.findChild<QPushButton*>(QStringLiteral("BotonAceptar")));
    };
    auto esc = [](QDialog& d, QComboBox&) { pulsar(&d, Qt::Key_Escape); };
    auto cerrarVentana = [](QDialog& d, QComboBox&) { d.close(); };
    // A name stored in the line but absent from the users. A list limited to the users has no row
    // for it, so it is easily lost on saving.
    const QString baja = QStringLiteral("DR. BAJA");
    // The first five cases expect what was stored before, whichever way the dialog is left. The
    // last one picks ALONSO and accepts, and is the one that may change the doctor.
    const Caso casos[] = {
        {"a former user, Aceptar", baja, aceptar, baja},
        {"a former user, Esc", baja, esc, baja},
        {"a former user, the close box", baja, cerrarVentana, baja},
        {"no doctor, Aceptar", QVariant(), aceptar, QVariant()},
        {"a user, Esc", QStringLiteral("ZAPATA"), esc, QStringLiteral("ZAPATA")},
        {"a former user, another picked with the mouse", baja,
         [aceptar](QDialog& d, QComboBox& doctor) {
             elegirConRaton(&doctor, QStringLiteral("ALONSO"));
             aceptar(d, doctor);
         },
         QStringLiteral("ALONSO")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar({"SalidasArticulos", "SalidasArticulosLineas"});
        // The total of 2 matches the single line of 2 units, so a change made by mistake when the
        // line is saved would show in the total.
        addRow(
            *datos->SalidasArticulos,
            {{"NUMERO_SALIDA", QStringLiteral("0001")}, {"FECHA_SALIDA", QDate(2024, 3, 1)}, {"TOTAL", 2.0}});
        addRow(*datos->SalidasArticulosLineas, {{"NUMERO_SALIDA", QStringLiteral("0001")},
                                                {"CODIGO_ARTICULO", QStringLiteral("00001")},
                                                {"DESCRIPCION", QStringLiteral("GASAS")},
                                                {"CANTIDAD", 2},
                                                {"DOCTOR", c.guardado}});
        auto v = abrir<TSalidaMaterial>();
        ScriptedDialogs dialogos;
        dialogos.onDialog(QStringLiteral("TModificarArticulos3"), [&c](QDialog& d) {
            auto& cambio = static_cast<TModificarArticulos3&>(d);
            EXPECT_TRUE(showActive(cambio));
            // A line without a doctor must show empty text, and not the first user of the list.
            EXPECT_EQ(cambio.ComboDoctor->currentText(), c.guardado.toString()) << "shown as stored";
            c.cerrar(cambio, *cambio.ComboDoctor);
            EXPECT_TRUE(waitFor([&] { return !cambio.isVisible(); }));
            // The dialog was closed by its own controls, so its real result is handed back and the
            // window reacts as it would to a person.
            return cambio.result();
        });
        clic(v->BotonModificar);
        EXPECT_TRUE(dialogos.allUsed());
        const QVariant doctor = valor(QStringLiteral("SELECT DOCTOR FROM SalidasArticulosLineas"));
        EXPECT_EQ(doctor.toString(), c.esperado.toString());
        // Tells a doctor left null from one stored as empty text, which compare equal as strings.
        EXPECT_EQ(doctor.isNull(), c.esperado.isNull());
        // Accepting without a change must leave the quantity at 2 and the document's total at 2.0.
        EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM SalidasArticulosLineas")).toInt(), 2);
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM SalidasArticulos")).toDouble(), 2.0);
        v->close();
    }
}

// A new output line proposes the doctor chosen last while he is a user; once he is not, the
// logged-in user, never the former user's name.
TEST_P(VentanasEleccionTest, NewOutputLineProposesTheLastDoctorOnlyWhileHeIsAUser)
{
    struct Caso
    {
        const char* nombre;
        // The remembered name is just text and can outlive the user it belonged to, which is the
        // second case: DR. BAJA is remembered and ZAPATA proposed.
        QString ultimo; // BUSCAR_DOCTOR: the doctor chosen last
        QString propuesto;
    };
    const Caso casos[] = {
        {"the last choice a user", QStringLiteral("ALONSO"), QStringLiteral("ALONSO")},
        {"the last choice no longer a user", QStringLiteral("DR. BAJA"), QStringLiteral("ZAPATA")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar({"SalidasArticulos", "SalidasArticulosLineas"});
        addRow(
            *datos->SalidasArticulos,
            {{"NUMERO_SALIDA", QStringLiteral("0001")}, {"FECHA_SALIDA", QDate(2024, 3, 1)}, {"TOTAL", 0.0}});
        auto v = abrir<TSalidaMaterial>();
        // The remembered doctor is set when the window is already open, right before the click on
        // Introducir, so it is the value in force when the line dialog starts.
        ponerBusqueda(*datos->BusquedasBUSCAR_DOCTOR, c.ultimo);
        ScriptedDialogs dialogos;
        dialogos.onDialog(QStringLiteral("TIntroArticulos3"), [&c](QDialog& d) {
            auto& intro = static_cast<TIntroArticulos3&>(d);
            EXPECT_TRUE(showActive(intro));
            EXPECT_EQ(intro.ComboDoctor->currentText(), c.propuesto);
            // An article is chosen and the doctor is left alone, so the doctor stored is the one
            // the dialog proposed.
            elegirConRaton(intro.ComboCodigo, QStringLiteral("00001"));
            clic(intro.BotonAceptar);
            return intro.result();
        });
        clic(v->BotonIntroducir);
        EXPECT_TRUE(dialogos.allUsed());
        // The proposal has to be stored as well as shown.
        EXPECT_EQ(valor(QStringLiteral("SELECT DOCTOR FROM SalidasArticulosLineas")).toString(), c.propuesto);
        v->close();
    }
}

// F2 in the prosthesis line dialog's patient field opens the patient search: the patient picked
// there becomes the line's, also when he already is the patient in hand; leaving the search
// without a pick keeps the patient the dialog showed, whoever is in hand.
TEST_P(VentanasEleccionTest, PatientSearchLeftWithoutAPickKeepsTheLinesPatient)
{
    struct Caso
    {
        const char* nombre;
        // An empty code means nobody in hand.
        QString enMano; // the patient in hand another window left
        bool elegir;    // whether RUIZ is picked in the search's list
        QString esperado;
    };
    // In the first case B is in hand and the dialog shows A: leaving the search must give A, so
    // the dialog cannot simply read the patient in hand. In the third, B is in hand and is picked:
    // the patient in hand does not change, yet the line must go from A to B, so comparing him
    // before and after is not enough either.
    const Caso casos[] = {
        {"no pick, another patient in hand", kPacienteB, false, kPacienteA},
        {"no pick, nobody in hand", QString(), false, kPacienteA},
        {"the patient in hand picked", kPacienteB, true, kPacienteB},
        {"another patient picked", kPacienteA, true, kPacienteB},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar({"PedidoProtesis", "PedidoProtesisLineas"});
        pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
        // Set before the window opens, as if another window had left him there.
        ponerPacienteActual(*datos, c.enMano);
        auto v = abrir<TPedidoProtesico>();
        ScriptedDialogs dialogos;
        dialogos.onDialog(QStringLiteral("TIntroProtesis"), [&c](QDialog& d) {
            auto& intro = static_cast<TIntroProtesis&>(d);
            EXPECT_TRUE(showActive(intro));
            elegirConRaton(intro.ComboCodigo, QStringLiteral("10001"));
            // The dialog is put on ANA in every case, so a result of ANA means "kept" and one of
            // EVA means "picked".
            elegirConRaton(intro.ComboNombreP, kPacienteA);
            // A second script for the search, which opens while the handler of the line dialog is
            // still running.
            ScriptedDialogs busqueda;
            busqueda.onDialog(QStringLiteral("TBusquedaPacientes"), [&c](QDialog& buscar) {
                EXPECT_TRUE(showActive(buscar));
                if (c.elegir) {
                    clic(buscar.findChild<QRadioButton*>(QStringLiteral("BNombre")));
                    teclear(buscar.findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("RUIZ"));
                    pulsar(&buscar, Qt::Key_F2);
                    auto* lista = buscar.findChild<QAbstractItemView*>(QStringLiteral("Lista"));
                    // The search must come down to one row before it is clicked: row 0 is EVA only
                    // once the list holds the result for RUIZ.
                    EXPECT_TRUE(waitFor([&] { return lista->model()->rowCount() == 1; }));
                    clicFila(lista, 0);
                }
                // Both kinds of case leave by the same button, so the one difference between them
                // is whether a row was clicked.
                clic(buscar.findChild<QPushButton*>(QStringLiteral("BotonSalir")));
                return buscar.result();
            });
            // F2 is sent with the focus in the patient's code, the field from which it opens the
            // patient search.
            intro.ComboCodigoP->setFocus(Qt::TabFocusReason);
            pulsar(&intro, Qt::Key_F2);
            EXPECT_TRUE(busqueda.allUsed());
            // Checked in the dialog before accepting and in the table afterwards, which separates
            // a wrong patient shown from a wrong one stored.
            EXPECT_EQ(intro.ComboCodigoP->value(), QVariant(c.esperado));
            clic(intro.BotonAceptar);
            return intro.result();
        });
        clic(v->BotonIntroducir);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM PedidoProtesisLineas")).toString(),
                  c.esperado);
        v->close();
    }
}

VELMORA_ENGINE_TESTS(VentanasEleccionTest);

} // namespace
