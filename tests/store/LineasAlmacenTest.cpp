// The lines of the store documents on each engine, without a window: amounts, totals, stock and
// prices after each operation, acceptance, validation of ordered lines into an entry, each
// operation as one unit of work, and two workstations booking the same rows.
#include "AlmacenFixture.h"

#include "core/EdicionCatalogo.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasAlmacen.h"

#include <QProcess>
#include <QSqlQuery>

#include <cmath>
#include <functional>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::almacen;

namespace {

// These are plain TESTs because importeLinea works from its arguments alone, decimals included, so
// no engine or fixture is needed. The rule takes quantity times price, subtracts the discount
// percentage, then adds the tax percentage, and rounds the result once at the end.
TEST(ImporteLinea, RoundsPositiveAmountsHalfDownAndTruncatesNegativeOnesOnTheDecimalValue)
{
    struct Caso
    {
        int cantidad;
        double precio;
        int descuento, iva, decimales;
        double importe;
    };
    // Each row fixes one branch of the rounding rule. The last one shows that the percentage is
    // not clamped: 10 minus 150 % of 10 is 10 − 15 = −5.
    const Caso casos[] = {
        {2, 10.00, 5, 16, 2, 22.04},   // 20 − 1 = 19, + 16 % = 22.04
        {1, 10.125, 0, 0, 2, 10.12},   // an exact half goes down
        {1, 10.1251, 0, 0, 2, 10.13},  // above the half goes up
        {1, 0.55, 0, 10, 2, 0.61},     // 0.605 is held just above its half: up
        {3, 1.2345, 0, 0, 3, 3.704},   // 3.7035 at three decimals, held just above
        {1, 1.23456, 0, 0, 3, 1.235},  // three decimals, above the half
        {1, -10.127, 0, 0, 2, -10.12}, // a negative amount is cut toward zero
        {-2, 5.0049, 0, 0, 2, -10.00}, // −10.0098 cut, not rounded away
        {0, 12.5, 0, 16, 2, 0.0},      // a quantity of 0 is stored as typed
        {1, 10.0, 150, 0, 2, -5.0},    // a discount above 100 gives what the rule computes
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(importeLinea(c.cantidad, c.precio, c.descuento, c.iva, c.decimales), c.importe)
            << c.cantidad << " x " << c.precio << " dto " << c.descuento << " iva " << c.iva;
}

TEST(ImporteLinea, TypedWholeNumbersRoundHalvesToTheEvenNeighbour)
{
    // 2.5 and 3.5 are needed together: rounding halves up would turn 2.5 into 3, and rounding them
    // down would turn 3.5 into 3. Only ties to even give 2 and 4. This differs from the rule for
    // amounts, where a positive half goes down.
    const std::pair<double, int> casos[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {0.5, 0}};
    for (const auto& [tecleado, entero] : casos)
        EXPECT_EQ(numeroEntero(tecleado), entero) << tecleado;
}

// Helpers shared by the tests that run against a database. The checks mostly read the tables
// through SQL instead of through the cursors the commands worked on, so a value that only reached
// a cursor does not pass as stored.
class LineasAlmacenTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        // A fatal assertion or a skip in the base SetUp returns only from that function, so this
        // one still runs and has to check for itself that there is data to work on.
        if (!datos)
            return;
        // The expected amounts below are written for two decimals; a test that needs another
        // precision sets it in its own body.
        NumeroDecimales = 2;
    }

    // Adds one catalogue row. With the default "SI" the line commands accept the material; a null
    // `fungible` makes a material they answer with SinMaterial.
    void materialConExistencias(const QString& codigo, double existencias, double precio, int iva = 21,
                                const QVariant& fungible = QStringLiteral("SI"))
    {
        // PRECIO and PRECIO_ANTERIOR start equal, so the first entry line that shifts the current
        // price into the previous one leaves a difference the tests can see.
        addRow(*datos->Materiales, {{"CODIGO", codigo},
                                    {"DESCRIPCION", QString(QStringLiteral("MATERIAL ") + codigo)},
                                    {"FUNGIBLE", fungible},
                                    {"EXISTENCIAS", existencias},
                                    {"PRECIO", precio},
                                    {"PRECIO_ANTERIOR", precio},
                                    {"IVA", iva}});
    }

    // Opens the tables of `tipo` as its window does and creates one document, on which the header
    // stands.
    QString documento(const TipoDocumento& tipo)
    {
        // Tables already open are left alone, because several tests call this more than once on
        // the same data, or have set a cursor beforehand that must stay where it is. The check
        // also covers an order, whose lines table is in this list twice.
        for (db::Table* t : {&cabecera(*datos, tipo), &lineas(*datos, tipo), datos->Materiales,
                             datos->Proveedores, datos->PedidoArticulosLineas})
            if (!t->Active())
                t->Open();
        return nuevoDocumento(*datos, tipo);
    }

    QVariant material(const char* campo, const QString& codigo)
    {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // code, which is a value, is bound.
        return valor(
            QStringLiteral("SELECT %1 FROM Materiales WHERE CODIGO = ?").arg(QString::fromLatin1(campo)),
            {codigo});
    }

    // The key column is a parameter because each kind of document names its own: NUMERO_PEDIDO,
    // NUMERO_ENTRADA or NUMERO_SALIDA. A null TOTAL reads as 0 here, so a comparison with 0 does
    // not tell an empty total from a stored zero.
    double total(const QString& tabla, const QString& campoNumero, const QString& numero)
    {
        return valor(QStringLiteral("SELECT TOTAL FROM %1 WHERE %2 = ?").arg(tabla, campoNumero), {numero})
            .toDouble();
    }

    double sumaLineas(const QString& tabla, const QString& campoNumero, const QString& campo,
                      const QString& numero)
    {
        // SUM over no rows is null. COALESCE makes it 0, which is what the sequence test compares
        // with once the only output line has been deleted.
        return valor(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 = ?")
                         .arg(campo, tabla, campoNumero),
                     {numero})
            .toDouble();
    }

    // Stands the lines of `tipo` on the line whose quantity is `cantidad`.
    void situarLinea(const TipoDocumento& tipo, int cantidad)
    {
        // The lines cursor has to follow the header first, or Locate would search whatever
        // document it showed before. Tests give the lines of one document different quantities so
        // that the quantity alone picks the line. The ASSERT ends only this helper, not the test
        // that called it.
        seguirLineas(*datos, tipo);
        ASSERT_TRUE(lineas(*datos, tipo).Locate(QStringLiteral("CANTIDAD"), {cantidad}));
    }

    // A post of `tabla` that fails, as a full disk or a lost connection would.
    struct PostFallido
    {
        db::Table& tabla;
        std::function<void(db::Table&)> anterior;
        // Keeps the table's own handler and puts a throwing one in its place. BeforePost runs
        // before the row is written, so the post fails without having stored anything of that row,
        // while what the operation wrote earlier is left for it to undo.
        PostFallido(db::Table& t) : tabla(t), anterior(t.BeforePost)
        {
            tabla.BeforePost = [](db::Table& t) {
                throw db::EDatabaseError(QStringLiteral("disco lleno"), t.TableName());
            };
        }
        // Restoring in the destructor gives the table its handler back even when the scope is left
        // by an exception, so the checks and the next case can post normally.
        ~PostFallido() { tabla.BeforePost = anterior; }
    };
};

TEST_P(LineasAlmacenTest, OrderLinesKeepTheTotalEqualToTheirAmounts)
{
    materialConExistencias(QStringLiteral("00001"), 3, 10.0, 16);
    const QString numero = documento(pedidoMaterial());
    EXPECT_EQ(anadirLineaPedido(*datos, QStringLiteral("00001"), {2, 10.0, 5, 16}), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero), 22.04)
        << "an empty total takes the line's amount";
    // 0.55 plus 10 % is 0.605, stored as 0.61, which brings the total to 22.65.
    EXPECT_EQ(anadirLineaPedido(*datos, QStringLiteral("00001"), {1, 0.55, 0, 10}), Efecto::Hecho);
    situarLinea(pedidoMaterial(), 1);
    // The change to quantity 3 gives 1.65 plus 10 % = 1.815, stored as 1.82. The total must lose
    // the old amount and gain the new one: 22.65 − 0.61 + 1.82 = 23.86.
    EXPECT_EQ(modificarLineaPedido(*datos, lineaActual(*datos, pedidoMaterial()), {3, 0.55, 0, 10}),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT IMPORTE FROM PedidoArticulosLineas WHERE CANTIDAD = 3")).toDouble(),
        1.82);
    // A tolerance is used because sums of decimals such as 22.04 and 1.82 have no exact binary
    // form and need not land on the literal.
    EXPECT_NEAR(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero), 23.86,
                1e-9);
    // Deleting the line of quantity 2 takes its 22.04 off, so 23.86 falls to the 1.82 of the line
    // that stays.
    situarLinea(pedidoMaterial(), 2);
    EXPECT_EQ(borrarLineaPedido(*datos, lineaActual(*datos, pedidoMaterial())), Efecto::Hecho);
    EXPECT_NEAR(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero), 1.82, 1e-9);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 3)
        << "orders move no stock";
    EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), 10.0) << "nor prices";
    // A code that is not in the catalogue is refused without writing a line: the table still holds
    // just the one left by the delete above.
    EXPECT_EQ(anadirLineaPedido(*datos, QStringLiteral("NOEXISTE"), {1, 1, 0, 0}), Efecto::SinMaterial);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 1);
}

// Closing the change dialog untouched computes the amount again with the decimals of now.
TEST_P(LineasAlmacenTest, UnchangedLineIsRecomputedWithTheCurrentDecimals)
{
    materialConExistencias(QStringLiteral("00001"), 0, 1.0);
    const QString numero = documento(pedidoMaterial());
    // At three decimals 1.2345 is an exact half for the rule and goes down to 1.234, which becomes
    // both the line's amount and the total.
    NumeroDecimales = 3;
    ASSERT_EQ(anadirLineaPedido(*datos, QStringLiteral("00001"), {1, 1.2345, 0, 0}), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero), 1.234);
    NumeroDecimales = 2;
    situarLinea(pedidoMaterial(), 1);
    // Same quantity, price and percentages as stored; only the precision has changed. The command
    // has to take off the stored 1.234, not the amount recomputed at two decimals: 1.234 − 1.234 +
    // 1.23 = 1.23. Taking off 1.23 would leave 1.234.
    ASSERT_EQ(modificarLineaPedido(*datos, lineaActual(*datos, pedidoMaterial()), {1, 1.2345, 0, 0}),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero), 1.23);
}

// Every command on an order another workstation accepted meanwhile changes nothing.
TEST_P(LineasAlmacenTest, OrderAcceptedByAnotherWorkstationRefusesEveryLineCommand)
{
    materialConExistencias(QStringLiteral("00001"), 0, 10.0);
    const QString numero = documento(pedidoMaterial());
    ASSERT_EQ(anadirLineaPedido(*datos, QStringLiteral("00001"), {1, 10.0, 0, 0}), Efecto::Hecho);
    // The second workstation has its own tables and cursors on the same store. Accepting needs
    // just the header, so no lines table is opened there.
    auto otro = segundoPuesto();
    otro->PedidoArticulo->Open();
    ASSERT_TRUE(otro->PedidoArticulo->FindKey({numero}));
    // From here the row this station read earlier still says the order is open. The commands below
    // can refuse only if they look at the stored header again instead of trusting their cursor.
    ASSERT_EQ(aceptarPedido(*otro), Efecto::Hecho);

    // The commands run one after another on the same order, so each must leave it intact for the
    // next. The lambdas read the current line when they are called, not when the table is built.
    // The values would show any slip in the total of 10: an add gives 15, a change 5, a delete 0.
    const std::pair<const char*, std::function<Efecto()>> ordenes[] = {
        {"add",
         [&] {
             return anadirLineaPedido(*datos, QStringLiteral("00001"), {5, 1.0, 0, 0});
         }},
        {"modify",
         [&] {
             return modificarLineaPedido(*datos, lineaActual(*datos, pedidoMaterial()), {5, 1.0, 0, 0});
         }},
        {"delete", [&] { return borrarLineaPedido(*datos, lineaActual(*datos, pedidoMaterial())); }},
        {"accept", [&] { return aceptarPedido(*datos); }}};
    for (const auto& [nombre, orden] : ordenes) {
        EXPECT_EQ(orden(), Efecto::PedidoAceptado) << nombre;
        EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 1) << nombre;
        EXPECT_DOUBLE_EQ(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), numero),
                         10.0)
            << nombre;
        // A refusal must also leave the edit state, because a row being edited is held against the
        // other workstations.
        EXPECT_FALSE(editando(*datos->PedidoArticulo)) << nombre;
    }
    // The refusals have brought this station's header up to date: it now reports the order as
    // accepted.
    EXPECT_TRUE(pedidoAceptado(*datos));
}

// A total another workstation raised since this one read it is added to, not overwritten.
TEST_P(LineasAlmacenTest, TotalsAndStockAreAddedToWhatAnotherWorkstationStored)
{
    materialConExistencias(QStringLiteral("00001"), 10, 1.0);
    const QString numero = documento(entradaMaterial());
    ASSERT_EQ(anadirLineaEntrada(*datos, QStringLiteral("00001"), {1, 2.0, 0, 0}), Efecto::Hecho);
    auto otro = segundoPuesto();
    for (db::Table* t : {otro->EntradaArticulo, otro->EntradaArticulosLineas, otro->Materiales})
        t->Open();
    // Both stations now stand on the same entry, this one with a header and a material it read
    // before the other's booking.
    ASSERT_TRUE(otro->EntradaArticulo->FindKey({numero}));
    ASSERT_EQ(anadirLineaEntrada(*otro, QStringLiteral("00001"), {4, 3.0, 0, 0}), Efecto::Hecho);
    ASSERT_EQ(anadirLineaEntrada(*datos, QStringLiteral("00001"), {2, 5.0, 0, 0}), Efecto::Hecho);
    // The amounts are 2 + 12 + 10 = 24 and the stock is 10 + 1 + 4 + 2 = 17. Adding to the values
    // this station knew after its first line would give 12 and 13, losing the other station's
    // line.
    EXPECT_DOUBLE_EQ(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"), numero),
                     24.0);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 17);
}

TEST_P(LineasAlmacenTest, EntryLinesMoveStockAndPricesAsTheCatalogueExpects)
{
    // The tax starts at 7 and the entry brings 21, so the check on IVA can tell that the line's
    // rate was copied to the catalogue.
    materialConExistencias(QStringLiteral("00001"), 3, 2.0, 7);
    const QString numero = documento(entradaMaterial());
    // Adding a line raises the stock from 3 to 13 and moves 2.0 into the previous price before 2.5
    // takes its place. The amount is 25 plus 21 % = 30.25.
    ASSERT_EQ(anadirLineaEntrada(*datos, QStringLiteral("00001"), {10, 2.5, 0, 21}), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 13);
    EXPECT_DOUBLE_EQ(material("PRECIO_ANTERIOR", QStringLiteral("00001")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), 2.5);
    EXPECT_EQ(material("IVA", QStringLiteral("00001")).toInt(), 21);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"), numero),
                     30.25);

    situarLinea(entradaMaterial(), 10);
    // A change books only the difference in stock, 13 − 10 + 12 = 15, but shifts the prices again
    // as a new line would: 2.5 becomes the previous price and 3.0 the current one. The amount is
    // 36 plus 21 % = 43.56.
    ASSERT_EQ(modificarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial()), {12, 3.0, 0, 21}),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(material("PRECIO_ANTERIOR", QStringLiteral("00001")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"), numero),
                     43.56);

    situarLinea(entradaMaterial(), 12);
    // The delete takes back the 12 units the line holds now, not the 10 it was added with, so the
    // stock returns to 3. The price returns to PRECIO_ANTERIOR, which is 2.5: the catalogue keeps
    // a single earlier price, so the original 2.0 cannot come back after two shifts.
    ASSERT_EQ(borrarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial())), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), 2.5) << "one step back";
    EXPECT_NEAR(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"), numero), 0, 1e-9);
}

// With no change in between there was one price shift, so the single step back reaches the
// original 2.0. The previous price keeps its 2.0, and both columns end equal, as they began.
TEST_P(LineasAlmacenTest, DeletingAnEntryLineRightAfterAddingItGivesThePriceBack)
{
    materialConExistencias(QStringLiteral("00001"), 3, 2.0);
    documento(entradaMaterial());
    ASSERT_EQ(anadirLineaEntrada(*datos, QStringLiteral("00001"), {10, 2.5, 0, 21}), Efecto::Hecho);
    situarLinea(entradaMaterial(), 10);
    ASSERT_EQ(borrarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial())), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(material("PRECIO_ANTERIOR", QStringLiteral("00001")).toDouble(), 2.0);
}

// A line whose material left the catalogue (or is a prosthesis) still goes; only the stock stays.
TEST_P(LineasAlmacenTest, LinesOfMaterialsOutsideTheConsumablesMoveNoStock)
{
    materialConExistencias(QStringLiteral("00001"), 3, 2.0);
    // The null FUNGIBLE puts this material outside the consumables although it exists and has
    // stock.
    materialConExistencias(QStringLiteral("00002"), 3, 2.0, 21, QVariant());
    const QString numero = documento(salidaMaterial());
    EXPECT_EQ(anadirLineaSalida(*datos, QStringLiteral("00002"), 1, QStringLiteral("DR")),
              Efecto::SinMaterial);
    // This material would be refused too, so the answer shows the order of the checks: the missing
    // document is reported before the material is looked at.
    EXPECT_EQ(anadirLineaEntrada(*datos, QStringLiteral("00002"), {1, 1.0, 0, 0}), Efecto::SinDocumento)
        << "no entry is shown";
    ASSERT_EQ(anadirLineaSalida(*datos, QStringLiteral("00001"), 2, QStringLiteral("DR")), Efecto::Hecho);
    // Plain SQL removes the row without going through the Materiales cursor, as a delete made
    // elsewhere would. finish() releases the statement before the commands that follow.
    datos->Database1->exec(QStringLiteral("DELETE FROM Materiales WHERE CODIGO = '00001'")).finish();
    situarLinea(salidaMaterial(), 2);
    // Adding a line needs the material, but changing or deleting one already stored does not.
    // Otherwise a line would be stuck in its document once its material was gone.
    ASSERT_EQ(modificarLineaSalida(*datos, lineaActual(*datos, salidaMaterial()), 4, QStringLiteral("DR")),
              Efecto::Hecho);
    situarLinea(salidaMaterial(), 4);
    ASSERT_EQ(borrarLineaSalida(*datos, lineaActual(*datos, salidaMaterial())), Efecto::Hecho);
    EXPECT_EQ(filas(QStringLiteral("SalidasArticulosLineas")), 0);
    EXPECT_NEAR(total(QStringLiteral("SalidasArticulos"), QStringLiteral("NUMERO_SALIDA"), numero), 0, 1e-9);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00002")).toDouble(), 3);
}

TEST_P(LineasAlmacenTest, OutputLinesLowerTheStockEvenBelowZero)
{
    materialConExistencias(QStringLiteral("00001"), 3, 2.0);
    const QString numero = documento(salidaMaterial());
    // Nothing limits an output to what is there: 3 − 5 leaves −2.
    ASSERT_EQ(anadirLineaSalida(*datos, QStringLiteral("00001"), 5, QStringLiteral("DR. UNO")),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), -2);
    ASSERT_EQ(anadirLineaSalida(*datos, QStringLiteral("00001"), 2, QStringLiteral("DR. DOS")),
              Efecto::Hecho);
    // Output lines have no price, so this TOTAL counts units: 5 + 2 = 7, not an amount of money.
    EXPECT_DOUBLE_EQ(total(QStringLiteral("SalidasArticulos"), QStringLiteral("NUMERO_SALIDA"), numero), 7);
    situarLinea(salidaMaterial(), 2);
    // The second output left the stock at −4. Going from 2 to 3 units takes one more, to −5, and
    // raises the total from 7 to 8.
    ASSERT_EQ(
        modificarLineaSalida(*datos, lineaActual(*datos, salidaMaterial()), 3, QStringLiteral("DR. TRES")),
        Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), -5);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("SalidasArticulos"), QStringLiteral("NUMERO_SALIDA"), numero), 8);
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCTOR FROM SalidasArticulosLineas WHERE CANTIDAD = 3")),
              QStringLiteral("DR. TRES"));
    situarLinea(salidaMaterial(), 5);
    // Deleting a single line returns its 5 units, −5 + 5 = 0, and the total keeps the 3 of the
    // other line.
    ASSERT_EQ(borrarLineaSalida(*datos, lineaActual(*datos, salidaMaterial())), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("SalidasArticulos"), QStringLiteral("NUMERO_SALIDA"), numero), 3);
    // Deleting the document works differently from deleting its lines one by one: the 3 units of
    // the remaining line are not returned, so the stock stays at 0 instead of rising to 3.
    borrarDocumento(*datos, salidaMaterial());
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 0)
        << "the whole delete gives nothing back";
}

// A header that cannot be stored after the line and the material were: nothing stays, and the
// window's cursors show what is stored.
TEST_P(LineasAlmacenTest, FailureAfterTheLinesPostLeavesNothingHalfDone)
{
    materialConExistencias(QStringLiteral("00001"), 10, 2.0);
    struct Caso
    {
        const char* nombre;
        // Held by reference because the loop tells the kinds apart by address. This relies on
        // entradaMaterial() and its siblings returning the same object on each call.
        const TipoDocumento& tipo;
        std::function<void(TDatos&)> operacion;
    };
    const Caso casos[] = {
        {"entry add", entradaMaterial(),
         [](TDatos& d) {
             anadirLineaEntrada(d, QStringLiteral("00001"), {3, 5.0, 0, 0});
         }},
        {"entry modify", entradaMaterial(),
         [](TDatos& d) {
             modificarLineaEntrada(d, lineaActual(d, entradaMaterial()), {7, 9.0, 0, 0});
         }},
        {"entry delete", entradaMaterial(),
         [](TDatos& d) { borrarLineaEntrada(d, lineaActual(d, entradaMaterial())); }},
        {"output add", salidaMaterial(),
         [](TDatos& d) { anadirLineaSalida(d, QStringLiteral("00001"), 3, QStringLiteral("DR")); }},
        {"output modify", salidaMaterial(),
         [](TDatos& d) {
             modificarLineaSalida(d, lineaActual(d, salidaMaterial()), 7, QStringLiteral("DR"));
         }},
        {"output delete", salidaMaterial(),
         [](TDatos& d) { borrarLineaSalida(d, lineaActual(d, salidaMaterial())); }},
        {"order add", pedidoMaterial(),
         [](TDatos& d) {
             anadirLineaPedido(d, QStringLiteral("00001"), {3, 5.0, 0, 0});
         }},
        {"order modify", pedidoMaterial(),
         [](TDatos& d) {
             modificarLineaPedido(d, lineaActual(d, pedidoMaterial()), {7, 9.0, 0, 0});
         }},
    };
    for (const Caso& caso : casos) {
        // Each case gets a document of its own, while the documents of earlier cases stay stored.
        // The SQL counts and sums below therefore cover the whole lines table and are compared
        // with a reading taken before the operation, not with fixed numbers.
        documento(caso.tipo);
        // One line to change or delete, as the person left it.
        if (&caso.tipo == &entradaMaterial())
            anadirLineaEntrada(*datos, QStringLiteral("00001"), {1, 2.0, 0, 0});
        else if (&caso.tipo == &salidaMaterial())
            anadirLineaSalida(*datos, QStringLiteral("00001"), 1, QStringLiteral("DR"));
        else
            anadirLineaPedido(*datos, QStringLiteral("00001"), {1, 2.0, 0, 0});
        const QString tablaLineas = lineas(*datos, caso.tipo).TableName();
        const qint64 lineasAntes = filas(tablaLineas);
        // Read after the preparing line is booked, because that line moves the stock and perhaps
        // the price itself.
        const double existencias = material("EXISTENCIAS", QStringLiteral("00001")).toDouble();
        const double precio = material("PRECIO", QStringLiteral("00001")).toDouble();
        // The number of rows alone would miss a change that was half undone: a line left at 7
        // instead of 1 keeps the count but alters this sum.
        const double suma = valor(QStringLiteral("SELECT SUM(CANTIDAD) FROM %1").arg(tablaLineas)).toDouble();
        // The changes and deletes act on the line under the cursor, so it is placed on the
        // document's only line before the failure is armed.
        seguirLineas(*datos, caso.tipo);
        lineas(*datos, caso.tipo).First();
        {
            // The inner scope limits the failing post to this one operation. The header is the
            // table that fails because its post comes last, when the line and the material are
            // already written and have to be undone.
            PostFallido fallo(cabecera(*datos, caso.tipo));
            EXPECT_THROW(caso.operacion(*datos), db::EDatabaseError) << caso.nombre;
        }
        EXPECT_EQ(filas(tablaLineas), lineasAntes) << caso.nombre;
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT SUM(CANTIDAD) FROM %1").arg(tablaLineas)).toDouble(),
                         suma)
            << caso.nombre;
        EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), existencias)
            << caso.nombre;
        EXPECT_DOUBLE_EQ(material("PRECIO", QStringLiteral("00001")).toDouble(), precio) << caso.nombre;
        EXPECT_FALSE(editando(cabecera(*datos, caso.tipo))) << caso.nombre;
        // The cursor shows just this document's lines. An added row still held in it would make 2
        // and a deleted one 0, even if the tables themselves had been restored.
        EXPECT_EQ(lineas(*datos, caso.tipo).RecordCount(), 1)
            << caso.nombre << ": the cursor is back in step";
    }
}

// A material another workstation is editing stops the booking before anything is written.
TEST_P(LineasAlmacenTest, MaterialHeldByAnotherWorkstationStopsTheBookingWhole)
{
    materialConExistencias(QStringLiteral("00001"), 10, 2.0);
    documento(entradaMaterial());
    auto otro = segundoPuesto();
    otro->Materiales->Open();
    // The table opens on its only row, so no search is needed, and Edit holds that row until
    // Cancel.
    otro->Materiales->Edit();
    // Caught by hand instead of with EXPECT_THROW, because the error itself has to be examined: it
    // must be recognised as a locked record, not just any database failure.
    try {
        anadirLineaEntrada(*datos, QStringLiteral("00001"), {3, 5.0, 0, 0});
        ADD_FAILURE() << "the held material stops the line";
    } catch (const db::EDBEngineError& error) {
        EXPECT_TRUE(esRegistroBloqueado(error));
    }
    otro->Materiales->Cancel();
    EXPECT_EQ(filas(QStringLiteral("EntradaArticulosLineas")), 0);
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 10);
}

// The invariants over sequences of operations: each header's TOTAL equals its lines' sum and the
// stock equals the start plus entries minus outputs still standing.
TEST_P(LineasAlmacenTest, SequencesKeepTotalsEqualToTheLinesAndStockToTheBookings)
{
    materialConExistencias(QStringLiteral("00001"), 100, 1.0);
    proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO"));
    const QString entrada = documento(entradaMaterial());
    // The entry and the order share the supplier P1, since an entry is offered only the pending
    // lines of its own supplier's orders.
    datos->EntradaArticulo->Edit();
    datos->EntradaArticuloCODIGO_PROVEEDOR->setAsString(QStringLiteral("P1"));
    datos->EntradaArticulo->Post();
    const QString salida = documento(salidaMaterial());
    const QString pedidoNumero = documento(pedidoMaterial());
    datos->PedidoArticulo->Edit();
    datos->PedidoArticuloCODIGO_PROVEEDOR->setAsString(QStringLiteral("P1"));
    datos->PedidoArticulo->Post();
    // Varied prices, discounts and quantities give amounts that need rounding, so a total computed
    // from unrounded values would drift away from the sum of the lines.
    for (int i = 1; i <= 4; ++i)
        anadirLineaPedido(*datos, QStringLiteral("00001"), {i, 1.111 * i, i, 21});
    // Acceptance comes after the lines are added: an accepted order takes no more lines, and one
    // not accepted offers none for validation.
    ASSERT_EQ(aceptarPedido(*datos), Efecto::Hecho);
    // The steps jump between documents, so each first finds its header again and makes the lines
    // follow it. Without that, the "current line" could belong to another document.
    auto situar = [&](const TipoDocumento& tipo, const QString& numero) {
        ASSERT_TRUE(cabecera(*datos, tipo).FindKey({numero}));
        seguirLineas(*datos, tipo);
    };
    const std::vector<std::function<void()>> pasos = {
        [&] {
            situar(entradaMaterial(), entrada);
            anadirLineaEntrada(*datos, QStringLiteral("00001"), {7, 3.333, 10, 21});
        },
        [&] {
            situar(salidaMaterial(), salida);
            anadirLineaSalida(*datos, QStringLiteral("00001"), 4, QStringLiteral("DR"));
        },
        [&] {
            situar(entradaMaterial(), entrada);
            validarLinea(*datos, lineasPendientes(*datos).at(0));
        },
        [&] {
            situar(entradaMaterial(), entrada);
            // A negative quantity is booked like any other: it lowers the stock by 2 and the
            // entry's total by its amount, and the same equations must hold.
            anadirLineaEntrada(*datos, QStringLiteral("00001"), {-2, 1.005, 0, 4});
        },
        [&] {
            situar(entradaMaterial(), entrada);
            lineas(*datos, entradaMaterial()).First();
            modificarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial()), {9, 2.675, 5, 10});
        },
        [&] {
            situar(salidaMaterial(), salida);
            modificarLineaSalida(*datos, lineaActual(*datos, salidaMaterial()), 6, QStringLiteral("DR"));
        },
        [&] {
            situar(entradaMaterial(), entrada);
            // The list is fetched once, before the loop, so validating its lines does not disturb
            // the iteration even though each one stops being pending.
            for (const LineaPendiente& l : lineasPendientes(*datos))
                validarLinea(*datos, l);
        },
        [&] {
            situar(entradaMaterial(), entrada);
            lineas(*datos, entradaMaterial()).Last();
            // If the last line came from an order, its order line must become pending again, which
            // the final check of this loop would notice.
            borrarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial()));
        },
        [&] {
            situar(salidaMaterial(), salida);
            borrarLineaSalida(*datos, lineaActual(*datos, salidaMaterial()));
        },
        [&] {
            situar(salidaMaterial(), salida);
            // The output has no lines left after the previous step, so this checks that a total
            // taken down to zero can be built up again.
            anadirLineaSalida(*datos, QStringLiteral("00001"), 1, QStringLiteral("DR"));
        },
    };
    // The equations are checked after each step, not just at the end, so that two errors cannot
    // cancel out and a failure names the step that caused it.
    for (size_t i = 0; i < pasos.size(); ++i) {
        pasos[i]();
        const double entradas =
            sumaLineas(QStringLiteral("EntradaArticulosLineas"), QStringLiteral("NUMERO_ENTRADA"),
                       QStringLiteral("CANTIDAD"), entrada);
        const double salidas =
            sumaLineas(QStringLiteral("SalidasArticulosLineas"), QStringLiteral("NUMERO_SALIDA"),
                       QStringLiteral("CANTIDAD"), salida);
        EXPECT_NEAR(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"), entrada),
                    sumaLineas(QStringLiteral("EntradaArticulosLineas"), QStringLiteral("NUMERO_ENTRADA"),
                               QStringLiteral("IMPORTE"), entrada),
                    1e-9)
            << "step " << i;
        EXPECT_NEAR(total(QStringLiteral("SalidasArticulos"), QStringLiteral("NUMERO_SALIDA"), salida),
                    salidas, 1e-9)
            << "step " << i;
        EXPECT_NEAR(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 100 + entradas - salidas,
                    1e-9)
            << "step " << i;
        // No step changes the order's own lines, so its total must stay the same while they are
        // validated and released.
        EXPECT_NEAR(total(QStringLiteral("PedidoArticulo"), QStringLiteral("NUMERO_PEDIDO"), pedidoNumero),
                    sumaLineas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("NUMERO_PEDIDO"),
                               QStringLiteral("IMPORTE"), pedidoNumero),
                    1e-9)
            << "step " << i;
        // Validated order lines are exactly those an entry line still comes from.
        EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("WHERE REALIZADO = 'SI'")),
                  filas(QStringLiteral("EntradaArticulosLineas"),
                        QStringLiteral("WHERE NUMERO_PEDIDO IS NOT NULL")))
            << "step " << i;
    }
}

// Order numbers of four and five characters and lines of one article in both stay apart.
TEST_P(LineasAlmacenTest, ValidationListsPendingLinesOfTheSuppliersAcceptedOrdersAndKeepsThemApart)
{
    materialConExistencias(QStringLiteral("00001"), 0, 1.0);
    // Writes the rows directly instead of through the line commands, which would refuse to add
    // lines to an accepted order. With a price of 1.0 the amount equals the quantity.
    auto pedidoCon = [&](const char* numero, const QVariant& proveedorPedido, const QVariant& aceptado,
                         std::initializer_list<std::pair<const char*, int>> lineasPedido) {
        addRow(*datos->PedidoArticulo, {{"NUMERO_PEDIDO", QString::fromLatin1(numero)},
                                        {"CODIGO_PROVEEDOR", proveedorPedido},
                                        {"ACEPTADO", aceptado}});
        for (const auto& [articulo, cantidad] : lineasPedido)
            addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", QString::fromLatin1(numero)},
                                                   {"CODIGO_ARTICULO", QString::fromLatin1(articulo)},
                                                   {"DESCRIPCION", QStringLiteral("GASAS")},
                                                   {"CANTIDAD", cantidad},
                                                   {"PRECIO", 1.0},
                                                   {"IMPORTE", double(cantidad)}});
    };
    // Each quantity uses its own decimal place or digit, so a stock figure tells which lines were
    // booked: 31 can only be 30 + 1. Order 1000 holds the same article twice, and its number is
    // also the beginning of 10000.
    pedidoCon("1000", QStringLiteral("P1"), QStringLiteral("SI"), {{"00001", 1}, {"00001", 2}});
    pedidoCon("10000", QStringLiteral("P1"), QStringLiteral("SI"), {{"00001", 30}});
    // The null ACEPTADO is the only thing that keeps this order of P1 out of the list.
    pedidoCon("1001", QStringLiteral("P1"), QVariant(), {{"00001", 400}});
    pedidoCon("1002", QStringLiteral("P2"), QStringLiteral("SI"), {{"00001", 5000}});
    pedidoCon("1003", QVariant(), QStringLiteral("SI"), {{"00001", 60000}});
    documento(entradaMaterial());
    // Asks for the pending lines afresh on each call, so the same lambda shows the list before and
    // after a validation or a delete.
    auto pendientes = [&] {
        QStringList vistas;
        for (const LineaPendiente& l : lineasPendientes(*datos))
            vistas << l.pedido + QLatin1Char('/') + l.articulo;
        return vistas;
    };
    EXPECT_EQ(pendientes(), QStringList({QStringLiteral("1003/00001")}))
        << "without supplier: orders without one";

    datos->EntradaArticulo->Edit();
    datos->EntradaArticuloCODIGO_PROVEEDOR->setAsString(QStringLiteral("P1"));
    datos->EntradaArticulo->Post();
    // Kept while the validations below change what is pending, so each element must identify its
    // own line and not a position in the current list.
    const std::vector<LineaPendiente> lista = lineasPendientes(*datos);
    EXPECT_EQ(pendientes(), QStringList({QStringLiteral("1000/00001"), QStringLiteral("1000/00001"),
                                         QStringLiteral("10000/00001")}))
        << "the order that is not accepted is never listed";

    // Validated out of order on purpose: all the lines have the same article, so a lookup by
    // article alone or by the first characters of the number would book a line of order 1000 and
    // give 1 or 2 instead of 30.
    ASSERT_TRUE(validarLinea(*datos, lista.at(2)));
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 30)
        << "order 10000, not 1000";
    ASSERT_TRUE(validarLinea(*datos, lista.at(0)));
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 31)
        << "the first line of 1000";
    // The entry line keeps the AUTO of the order line it came from. Order number and article are
    // not enough, because order 1000 has two lines of 00001.
    EXPECT_EQ(valor(QStringLiteral("SELECT AUTO_PEDIDO FROM EntradaArticulosLineas WHERE CANTIDAD = 1")),
              valor(QStringLiteral("SELECT AUTO FROM PedidoArticulosLineas WHERE CANTIDAD = 1")));
    ASSERT_TRUE(validarLinea(*datos, lista.at(1)));
    EXPECT_TRUE(pendientes().isEmpty());
    // Validating the same element again returns false and books nothing: the stock stays at 30 + 1
    // + 2 = 33.
    EXPECT_FALSE(validarLinea(*datos, lista.at(1))) << "nothing left to validate";
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 33);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("EntradaArticulo"), QStringLiteral("NUMERO_ENTRADA"),
                           datos->EntradaArticuloNUMERO_ENTRADA->AsString()),
                     33);

    // Deleting a validated entry line makes its order line pending again.
    seguirLineas(*datos, entradaMaterial());
    ASSERT_TRUE(datos->EntradaArticulosLineas->Locate(QStringLiteral("CANTIDAD"), {30}));
    // Only the order line this entry line came from is released; the two lines of order 1000
    // remain validated.
    ASSERT_EQ(borrarLineaEntrada(*datos, lineaActual(*datos, entradaMaterial())), Efecto::Hecho);
    EXPECT_EQ(pendientes(), QStringList({QStringLiteral("10000/00001")}));
}

// A line another workstation validated after this one listed it is passed over, not booked twice;
// an order window open behind keeps its order's lines.
TEST_P(LineasAlmacenTest, LineValidatedMeanwhileIsSkippedAndTheOrderWindowKeepsItsLines)
{
    materialConExistencias(QStringLiteral("00001"), 0, 1.0);
    // Accepted and without a supplier, so its line is offered to the new entry, which has no
    // supplier either.
    addRow(*datos->PedidoArticulo,
           {{"NUMERO_PEDIDO", QStringLiteral("0001")}, {"ACEPTADO", QStringLiteral("SI")}});
    addRow(*datos->PedidoArticulo, {{"NUMERO_PEDIDO", QStringLiteral("0002")}});
    addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", QStringLiteral("0001")},
                                           {"CODIGO_ARTICULO", QStringLiteral("00001")},
                                           {"CANTIDAD", 5}});
    for (int i = 0; i < 3; ++i)
        addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", QStringLiteral("0002")},
                                               {"CODIGO_ARTICULO", QStringLiteral("00002")},
                                               {"CANTIDAD", 1}});
    // The order window behind shows order 0002.
    for (db::Table* t : {datos->PedidoArticulo, datos->PedidoArticulosLineas})
        t->Open();
    ASSERT_TRUE(datos->PedidoArticulo->FindKey({QStringLiteral("0002")}));
    seguirLineas(*datos, pedidoMaterial());
    // The last line is chosen because a cursor that was reopened or refreshed would tend to return
    // to the first one, and the saved row id would then differ.
    datos->PedidoArticulosLineas->Last();
    const qint64 fila = datos->PedidoArticulosLineas->currentRowId();

    entrada(QStringLiteral("9000"), QDate(2024, 3, 1)); // the other workstation's entry
    documento(entradaMaterial());
    // Listed before the other station validates, so this copy is out of date when it is used
    // below.
    const std::vector<LineaPendiente> lista = lineasPendientes(*datos);
    ASSERT_EQ(lista.size(), 1u);
    auto otro = segundoPuesto();
    for (db::Table* t : {otro->EntradaArticulo, otro->EntradaArticulosLineas, otro->Materiales})
        t->Open();
    ASSERT_TRUE(otro->EntradaArticulo->FindKey({QStringLiteral("9000")}));
    ASSERT_TRUE(validarLinea(*otro, lista.front()));
    // The second attempt has to look at the stored state of the order line, since the list still
    // presents it as pending. Booking it again would raise the stock to 10.
    EXPECT_FALSE(validarLinea(*datos, lista.front()));
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), 5) << "raised once";
    EXPECT_EQ(filas(QStringLiteral("EntradaArticulosLineas")), 1);

    // Validation had to reach a line of order 0001 while this table showed 0002. The window must
    // find its three lines, its position, its index and its unfiltered state as they were, or the
    // person would see another order's lines under the header.
    EXPECT_EQ(datos->PedidoArticulosLineas->RecordCount(), 3);
    EXPECT_EQ(datos->PedidoArticulosLineas->currentRowId(), fila);
    EXPECT_EQ(datos->PedidoArticulosLineas->IndexName(), QString());
    EXPECT_FALSE(datos->PedidoArticulosLineas->Filtered());
}

// Two workstations booking entries and outputs of one material at once: the stock is exactly the
// bookings stored, each one whole.
TEST_P(LineasAlmacenTest, TwoProcessesBookingOneMaterialLeaveTheStockEqualToTheirBookings)
{
    materialConExistencias(QStringLiteral("00001"), 0, 1.0);
    QList<QProcess*> procesos;
    // One process only adds and the other only takes away, so they compete for the same material
    // row but each for its own document.
    const std::pair<const char*, const char*> puestos[] = {{"Puesto2", "entrada"}, {"Puesto3", "salida"}};
    for (const auto& [puesto, clase] : puestos) {
        auto* p = new QProcess;
        procesos << p;
        // start() returns at once, and the waiting is left to the second loop. Waiting here would
        // run the processes one after the other and they would never meet on the row.
        p->start(QStringLiteral(VELMORA_ALMACEN_WORKER),
                 {storeAddress(), folder.path(QString::fromLatin1(puesto)), QStringLiteral("200"),
                  QString::fromLatin1(clase), QStringLiteral("00001")});
    }
    int reservas = 0;
    int movimiento = 0;
    for (QProcess* p : procesos) {
        // The limit is five minutes, in milliseconds.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QString& linea :
             QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A worker prints one line for each booking it stored, holding the signed movement in
            // stock, so the sum is what the final stock must be when starting from 0.
            ++reservas;
            movimiento += linea.toInt();
        }
        delete p;
    }
    // Two workers with 200 bookings each: a conflict between them may delay a booking but must not
    // lose one.
    EXPECT_EQ(reservas, 400);
    EXPECT_EQ(filas(QStringLiteral("EntradaArticulosLineas")) +
                  filas(QStringLiteral("SalidasArticulosLineas")),
              reservas);
    // An update made from an outdated reading would overwrite the other process's movement, and
    // the stock would no longer match the sum of what was reported.
    EXPECT_DOUBLE_EQ(material("EXISTENCIAS", QStringLiteral("00001")).toDouble(), movimiento);
    // Each booking adds 1 to its document's total, so the total must equal the number of lines. A
    // header left behind by an incomplete booking would show a smaller figure.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM EntradaArticulo")).toDouble(),
                     double(filas(QStringLiteral("EntradaArticulosLineas"))));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM SalidasArticulos")).toDouble(),
                     double(filas(QStringLiteral("SalidasArticulosLineas"))));
}

// The TEST_P bodies above run only for the engines instantiated here; the two ImporteLinea tests
// do not depend on it.
VELMORA_ENGINE_TESTS(LineasAlmacenTest);

} // namespace
