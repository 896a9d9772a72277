// The prosthesis orders, deliveries and notices on each engine, without a window: what each line
// operation writes, the validation of pending order lines, the notices a delivery leaves and what
// the agenda then does with them, and two workstations leaving a delivery at once.
#include "ProtesisFixture.h"

#include "core/EdicionCatalogo.h"
#include "patients_agenda/AvisosPacientes.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "store/ImpresosAlmacen.h"

#include <QProcess>

#include <functional>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::almacen;

namespace {

// Adds a row count over the notices table to the shared fixture. The parametrised tests below work
// through the inherited datos, which holds one current order and one current delivery: documento()
// starts a new document and makes it current, and most line operations then act on that document
// without being told its number. The order of calls inside a test therefore matters.
class LineasProtesisTest : public ProtesisTest
{
protected:
    // The condition is SQL text that includes its own WHERE, as in the other calls to filas();
    // left empty, the whole table is counted, whichever delivery the notices belong to.
    qint64 avisos(const QString& condicion = {}) { return filas(QStringLiteral("AuxAvisos"), condicion); }
};

// A plain TEST, not run per engine: both functions build their text from the strings they are
// given and need no tables.
TEST(TextosLineaProtesis, PatientAndDoctorTextsAreEmptyWithoutName)
{
    EXPECT_EQ(textoPacienteLinea(QStringLiteral("0000000007"), QStringLiteral("PEÑA GARCÍA, ANA")),
              QStringLiteral("Paciente: 0000000007  PEÑA GARCÍA, ANA"));
    // The name decides, not the code: a patient code with no name gives an empty text rather than
    // a label followed by a bare number.
    EXPECT_EQ(textoPacienteLinea(QStringLiteral("0000000007"), QString()), QString());
    EXPECT_EQ(textoDoctorLinea(QStringLiteral("ZAPATA")), QStringLiteral("Dr./Dra.: ZAPATA"));
    EXPECT_EQ(textoDoctorLinea(QString()), QString());
}

// With no orders stored, the number comes out as 1 padded to four digits, "0001", while
// ContadoresDental keeps the plain integer 1.
TEST_P(LineasProtesisTest, FirstOrderOnAnEmptyTableIsNumberOneOfTodayWithoutLaboratory)
{
    const QString numero = documento(pedidoProtesis());
    EXPECT_EQ(numero, QStringLiteral("0001"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHA_PEDIDO FROM PedidoProtesis")).toDate(),
              QDate::currentDate());
    // An order made without a laboratory stores null, not an empty code. Such orders are later
    // offered to deliveries that have no laboratory either.
    EXPECT_TRUE(valor(QStringLiteral("SELECT CODIGO_PROVEEDOR FROM PedidoProtesis")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT NUM_PED_PROTESIS FROM ContadoresDental")).toInt(), 1);
}

// One table of cases covers what is accepted and what is refused. An unknown patient does not stop
// the line, which is stored without patient code or name; a code that is null, missing from the
// catalogue or not a prosthesis does stop it, with SinMaterial.
TEST_P(LineasProtesisTest, OrderLineTakesThePatientOnlyWhenHeExistsAndRefusesAnythingButAProsthesis)
{
    const QString numero = documento(pedidoProtesis(), QStringLiteral("L1"));
    struct Caso
    {
        // Printed with each failed check, since the cases share the same expectations and the line
        // number alone would not tell which one failed.
        const char* nombre;
        QVariant codigo;
        QVariant paciente;
        Efecto efecto;
        // What the row must hold afterwards. An empty variant turns into an empty string in the
        // comparison, so a null column and an empty one both satisfy it.
        QVariant codigoGuardado, nombreGuardado;
    };
    const Caso casos[] = {
        {"known patient", QStringLiteral("10001"), QStringLiteral("0000000007"), Efecto::Hecho,
         QStringLiteral("0000000007"), QStringLiteral("PEÑA GARCÍA, ANA")},
        {"unknown patient", QStringLiteral("10001"), QStringLiteral("9999999999"), Efecto::Hecho, {}, {}},
        {"no patient", QStringLiteral("10002"), QVariant(), Efecto::Hecho, {}, {}},
        {"consumable", QStringLiteral("00001"), QStringLiteral("0000000007"), Efecto::SinMaterial, {}, {}},
        {"no prosthesis", QVariant(), QStringLiteral("0000000007"), Efecto::SinMaterial, {}, {}},
        {"not in the catalogue", QStringLiteral("99999"), QVariant(), Efecto::SinMaterial, {}, {}},
    };
    for (const Caso& c : casos) {
        // Counted anew for each case, because lines stored by earlier cases stay in the table.
        const qint64 antes = filas(QStringLiteral("PedidoProtesisLineas"));
        almacen::LineaProtesis l = linea(c.codigo.toString(), 2, 0, c.paciente, QStringLiteral("A3"));
        // linea() was given the code as a string, which turns a null code into an empty one.
        // Setting the variant itself lets the "no prosthesis" case reach the function as a real
        // null.
        l.codigo = c.codigo;
        EXPECT_EQ(anadirLineaPedidoProtesis(*datos, l), c.efecto) << c.nombre;
        // The order header must be out of edit state after a refusal as well as after a success,
        // or the next operation would find a half-open edit.
        EXPECT_FALSE(editando(*datos->PedidoProtesis)) << c.nombre;
        if (c.efecto != Efecto::Hecho) {
            EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas")), antes) << c.nombre;
            continue;
        }
        // The first two cases both store code 10001, so the code alone would match two rows.
        // Sorting by AUTO downwards makes the first row read the one just added.
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT NUMERO_PEDIDO, CODIGO_PROVEEDOR, CANTIDAD, PIEZA, COLOR, CODIGO_PACIENTE, "
                           "PACIENTE, USUARIO, REALIZADO, DESCRIPCION FROM PedidoProtesisLineas WHERE "
                           "CODIGO_ARTICULO = ? "
                           "ORDER BY %1 DESC")
                .arg(datos->Database1->identifier(QStringLiteral("AUTO"))),
            {c.codigo});
        ASSERT_TRUE(q.next()) << c.nombre;
        EXPECT_EQ(q.value(0).toString(), numero) << c.nombre;
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("L1")) << c.nombre;
        EXPECT_EQ(q.value(2).toInt(), 2) << c.nombre;
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("16")) << c.nombre;
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("A3")) << c.nombre;
        EXPECT_EQ(q.value(5).toString(), c.codigoGuardado.toString()) << c.nombre;
        EXPECT_EQ(q.value(6).toString(), c.nombreGuardado.toString()) << c.nombre;
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("ZAPATA")) << c.nombre;
        // REALIZADO starts out empty, which is what makes the new line count as pending when a
        // delivery looks for lines to validate.
        EXPECT_TRUE(q.value(8).toString().isEmpty()) << c.nombre;
        EXPECT_FALSE(q.value(9).toString().isEmpty()) << c.nombre;
    }
}

// Follows one order through a change of laboratory, a change of line, a delivery and a deletion,
// checking that the delivery's copy does not depend on the order line once it has been made.
TEST_P(LineasProtesisTest, ChangingTheLaboratoryRewritesTheOrderLinesAndLinesChangeAndGoWhateverTheirState)
{
    const QString numero = documento(pedidoProtesis(), QStringLiteral("L1"));
    ASSERT_EQ(anadirLineaPedidoProtesis(*datos, linea(QStringLiteral("10001"))), Efecto::Hecho);
    ASSERT_EQ(anadirLineaPedidoProtesis(*datos, linea(QStringLiteral("10002"))), Efecto::Hecho);
    // The new laboratory is posted on the header before ponerProveedor() is called. The call
    // passes L1, the previous code, and yet the lines end up with L2, so the header must already
    // hold the new value.
    datos->PedidoProtesis->Edit();
    datos->PedidoProtesisCODIGO_PROVEEDOR->setAsString(QStringLiteral("L2"));
    datos->PedidoProtesis->Post();
    ponerProveedor(*datos, pedidoProtesis(), QStringLiteral("L1"));
    EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas"), QStringLiteral("WHERE CODIGO_PROVEEDOR = 'L2'")),
              2);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE_PROVEEDOR FROM PedidoProtesis")).toString(),
              QStringLiteral("ORTODENT"));

    // lineaActual() takes no line code: the line changed is the one the table stands on. The lines
    // are therefore tied to the current order first and then located by article.
    seguirLineas(*datos, pedidoProtesis());
    ASSERT_TRUE(
        datos->PedidoProtesisLineas->Locate(QStringLiteral("CODIGO_ARTICULO"), {QStringLiteral("10001")}));
    ASSERT_EQ(modificarLineaPedidoProtesis(*datos, lineaActual(*datos, pedidoProtesis()), 3,
                                           QStringLiteral("11-12"), QStringLiteral("A1 TRANSLÚCIDO")),
              Efecto::Hecho);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT CANTIDAD FROM PedidoProtesisLineas WHERE CODIGO_ARTICULO = '10001'"))
            .toInt(),
        3);
    EXPECT_EQ(valor(QStringLiteral("SELECT COLOR FROM PedidoProtesisLineas WHERE CODIGO_ARTICULO = '10001'"))
                  .toString(),
              QStringLiteral("A1 TRANSLÚCIDO"));

    // A delivered line is deleted all the same; the delivery keeps its copy.
    const QString entrada = documento(entradaProtesis(), QStringLiteral("L2"));
    // Validation takes the quantity from the order line as it stands now, 3 after the change
    // above, and not the quantity it was added with.
    ASSERT_TRUE(validarLineaProtesis(*datos, pendiente(numero, QStringLiteral("10001"))));
    // The order and its line are looked up again, so the deletion does not depend on where the
    // delivery and the validation left the tables.
    ASSERT_TRUE(datos->PedidoProtesis->FindKey({numero}));
    seguirLineas(*datos, pedidoProtesis());
    ASSERT_TRUE(
        datos->PedidoProtesisLineas->Locate(QStringLiteral("CODIGO_ARTICULO"), {QStringLiteral("10001")}));
    EXPECT_EQ(borrarLineaPedidoProtesis(*datos, lineaActual(*datos, pedidoProtesis())), Efecto::Hecho);
    EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas")), 1);
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas"),
                    QStringLiteral("WHERE NUMERO_ENTRADA = '%1'").arg(entrada)),
              1);
    // Still three units at the catalogue price of 10.125, that is 30.375, although the order line
    // they came from is gone.
    EXPECT_DOUBLE_EQ(totalEntrada(entrada), 3 * 10.125);
}

// A hand-typed line is priced as typed, exactly, and reprices the prosthesis; the next validated
// line of that prosthesis takes the new price.
TEST_P(LineasProtesisTest, HandTypedLineIsTheExactProductAndRepricesTheCatalogue)
{
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    // 3 x 10.125 = 30.375. These amounts are exact in binary, so a total rounded to two decimals
    // would show up here instead of hiding in the comparison's tolerance.
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10001"), 3, 10.125)), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT IMPORTE FROM EntradaProtesisLineas")).toDouble(), 30.375);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 30.375);
    // A second line of the same prosthesis at another price: 30.375 + 12.5 = 42.875. The first
    // line keeps its own price; the catalogue takes 12.5.
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10001"), 1, 12.5)), Efecto::Hecho);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 42.875) << "not rounded";
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO FROM Materiales WHERE CODIGO = '10001'")).toDouble(),
                     12.5);
    // PRECIO_ANTERIOR is 9.0 and not 10.125, the price that 12.5 has just replaced: repricing from
    // a delivery line does not carry the old price over.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT PRECIO_ANTERIOR FROM Materiales WHERE CODIGO = '10001'")).toDouble(),
        9.0);
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT EXISTENCIAS FROM Materiales WHERE CODIGO = '10001'")).toDouble(), 4.0);
    QSqlQuery q =
        datos->Database1->exec(QStringLiteral("SELECT ALBARAN, PACIENTE, USUARIO, FECHA_ENTRADA, "
                                              "NUMERO_PEDIDO, CODIGO_PROVEEDOR FROM EntradaProtesisLineas"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("A-77")) << "trimmed";
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("PEÑA GARCÍA, ANA"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ZAPATA"));
    // The raw value goes through the database's own conversion before it is read as a date, since
    // the test runs on more than one engine.
    EXPECT_EQ(datos->Database1->fromSql(db::FieldType::Date, q.value(3)).toDate(), QDate::currentDate());
    // A hand-typed line belongs to no order, so its order number is null. The query for order 0001
    // further down relies on this to find the validated line alone.
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("L1"));
    // Ends the SELECT before the next writes, so that no open cursor or read lock is held on the
    // table they change.
    q.finish();

    pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"), {}, QStringLiteral("PEÑA GARCÍA, ANA"), 2);
    // The price is taken from the catalogue at the moment of validation: two units at the new 12.5
    // add 25.0 to the total.
    ASSERT_TRUE(validarLineaProtesis(*datos, pendiente(QStringLiteral("0001"), QStringLiteral("10001"))));
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT PRECIO FROM EntradaProtesisLineas WHERE NUMERO_PEDIDO = '0001'"))
            .toDouble(),
        12.5);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 42.875 + 25.0);

    // 00001 is a consumable, so it is refused here as it is on orders, and the total stays at
    // 42.875 + 25.0 = 67.875.
    EXPECT_EQ(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("00001"), 1, 1.0)),
              Efecto::SinMaterial);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 67.875);
}

// The line, TOTAL and the catalogue price are one unit of work: a header that cannot be stored
// leaves no line and no new price.
TEST_P(LineasProtesisTest, HandTypedLineIsWrittenWholeOrNotAtAll)
{
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    db::Table& cabecera = *datos->EntradaProtesis;
    // cabecera refers to the data module's own table, so the handler set below would stay on it
    // for later posts. The former one is kept and put back before the checks.
    const auto anterior = cabecera.BeforePost;
    cabecera.BeforePost = [](db::Table& t) {
        throw db::EDatabaseError(QStringLiteral("disco lleno"), t.TableName());
    };
    // The price typed, 20.0, differs from the catalogue's 10.125, so a repricing that survived the
    // failure would be seen; so would a total of 40.0 or a stray line.
    EXPECT_THROW(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10001"), 2, 20.0)),
                 db::EDatabaseError);
    cabecera.BeforePost = anterior;
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas")), 0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO FROM Materiales WHERE CODIGO = '10001'")).toDouble(),
                     10.125);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 0.0);
    // The exception must not leave the header in edit state, or its unsaved total could go out
    // with a later post.
    EXPECT_FALSE(editando(cabecera));
}

// The total moves by new amount minus old amount: 2 x 50 = 100, then 3 x 50 gives +50, the same
// values again give 0, and 3 x 40 gives -30, ending at 120.
TEST_P(LineasProtesisTest, ChangingALineMovesTheTotalByTheDifferenceAndLeavesTheCatalogue)
{
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10002"), 2, 50.0)), Efecto::Hecho);
    ASSERT_DOUBLE_EQ(totalEntrada(numero), 100.0);
    // Places the lines table on the line to change, since lineaActual() below describes whichever
    // line is current.
    situarLinea(QStringLiteral("10002"));
    ASSERT_EQ(modificarLineaEntradaProtesis(*datos, lineaActual(*datos, entradaProtesis()), 3, 50.0,
                                            QStringLiteral("16"), QStringLiteral("A-77")),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 150.0);
    // Repeating the same values must add nothing. A total that added the whole amount again would
    // reach 300 here.
    ASSERT_EQ(modificarLineaEntradaProtesis(*datos, lineaActual(*datos, entradaProtesis()), 3, 50.0,
                                            QStringLiteral("16"), QStringLiteral("A-77")),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 150.0) << "unchanged";
    // Piece and delivery note change together with the price. The catalogue stays at 50.0: adding
    // a line reprices the prosthesis, changing one does not.
    ASSERT_EQ(modificarLineaEntradaProtesis(*datos, lineaActual(*datos, entradaProtesis()), 3, 40.0,
                                            QStringLiteral("17"), QStringLiteral("B-1")),
              Efecto::Hecho);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 120.0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT IMPORTE FROM EntradaProtesisLineas")).toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO FROM Materiales WHERE CODIGO = '10002'")).toDouble(),
                     50.0)
        << "the catalogue keeps the price of the hand-typed line";
}

// Only the delivery's laboratory's orders are listed (orders without one for a delivery without
// one), any order date, a pending line being one whose REALIZADO is not "SI", null included.
TEST_P(LineasProtesisTest, PendingListShowsTheLaboratorysUndeliveredLinesInOrderAndLineOrder)
{
    // Order 0002 is stored before 0001, so a list in order of storage would differ from the one
    // expected, which goes by order number.
    pedidoDeProtesis(QStringLiteral("0002"), QStringLiteral("L1"));
    pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
    pedidoDeProtesis(QStringLiteral("0003"), QStringLiteral("L2"));
    pedidoDeProtesis(QStringLiteral("0004"), QVariant());
    lineaPedida(QStringLiteral("0002"), QStringLiteral("10002"), {}, QStringLiteral("B"));
    // The one line marked "SI" is left out of the list. The line marked "NO" and those with no
    // mark are kept.
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"), QStringLiteral("SI"),
                QStringLiteral("HECHA"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10002"), {}, QStringLiteral("A"));
    lineaPedida(QStringLiteral("0002"), QStringLiteral("10001"), QStringLiteral("NO"), QStringLiteral("C"));
    lineaPedida(QStringLiteral("0003"), QStringLiteral("10001"), {}, QStringLiteral("OTRO LAB"));
    lineaPedida(QStringLiteral("0004"), QStringLiteral("10001"), {}, QStringLiteral("SIN LAB"));

    // protesisPendientes() is given no laboratory; it goes by the delivery that is current, which
    // is the one made here.
    documento(entradaProtesis(), QStringLiteral("L1"));
    std::vector<LineaPendiente> pendientes = protesisPendientes(*datos);
    QStringList vistos;
    for (const LineaPendiente& p : pendientes)
        vistos << p.pedido + QLatin1Char('/') + p.articulo + QLatin1Char('/') + p.paciente;
    // Within order 0002, article 10002 comes before 10001 because it was added first: lines follow
    // their order of entry, not their code.
    EXPECT_EQ(vistos, QStringList({QStringLiteral("0001/10002/A"), QStringLiteral("0002/10002/B"),
                                   QStringLiteral("0002/10001/C")}));

    // A new current delivery without laboratory changes the list: order 0004 now appears and those
    // of L1 and L2 do not.
    documento(entradaProtesis());
    pendientes = protesisPendientes(*datos);
    ASSERT_EQ(pendientes.size(), 1u);
    EXPECT_EQ(pendientes.at(0).paciente, QStringLiteral("SIN LAB"));
}

// Two pending lines of one prosthesis for two patients: each entry validates its own line.
TEST_P(LineasProtesisTest, TwoPendingLinesOfOneProsthesisAreEachValidatedByTheirOwnEntry)
{
    pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"), {}, QStringLiteral("PRIMERO"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"), {}, QStringLiteral("SEGUNDO"));
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    // The list is taken once, before any validation, and its entries are used afterwards even when
    // the lines behind them have changed.
    const std::vector<LineaPendiente> pendientes = protesisPendientes(*datos);
    ASSERT_EQ(pendientes.size(), 2u);
    // The second entry chosen: the second line is validated, the first stays pending.
    ASSERT_TRUE(validarLineaProtesis(*datos, pendientes.at(1)));
    EXPECT_EQ(valor(QStringLiteral("SELECT PACIENTE FROM EntradaProtesisLineas")).toString(),
              QStringLiteral("SEGUNDO"));
    // The entry still describes a pending line, but the order line is now marked as delivered. The
    // false result is what keeps an out-of-date list from entering the same prosthesis twice.
    EXPECT_FALSE(validarLineaProtesis(*datos, pendientes.at(1))) << "validated already: nothing written";
    ASSERT_EQ(protesisPendientes(*datos).size(), 1u);
    EXPECT_EQ(protesisPendientes(*datos).at(0).paciente, QStringLiteral("PRIMERO"));
    ASSERT_TRUE(validarLineaProtesis(*datos, pendientes.at(0)));
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas")), 2);
    EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas"), QStringLiteral("WHERE REALIZADO = 'SI'")), 2);
    // Two lines of one unit each; the refused repeat has added neither a row nor an amount.
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 2 * 10.125);
    EXPECT_TRUE(protesisPendientes(*datos).empty());
}

// An entry keeps its order number and code as they are: order 10000 is not taken for order 1000,
// whatever their length.
TEST_P(LineasProtesisTest, OrdersOfDifferentLengthsAreValidatedByTheirWholeNumber)
{
    // "1000" is the beginning of "10000", and both orders share laboratory and article, so a
    // number cut short or compared by prefix would mark the wrong line.
    pedidoDeProtesis(QStringLiteral("1000"), QStringLiteral("L1"));
    pedidoDeProtesis(QStringLiteral("10000"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("1000"), QStringLiteral("10001"), {}, QStringLiteral("MIL"));
    lineaPedida(QStringLiteral("10000"), QStringLiteral("10001"), {}, QStringLiteral("DIEZ MIL"));
    documento(entradaProtesis(), QStringLiteral("L1"));
    const std::vector<LineaPendiente> pendientes = protesisPendientes(*datos);
    ASSERT_EQ(pendientes.size(), 2u);
    // The entry is found by its order number, so the test does not depend on how numbers of
    // different lengths are sorted.
    const auto diezMil = std::find_if(pendientes.begin(), pendientes.end(), [](const LineaPendiente& p) {
        return p.pedido == QLatin1String("10000");
    });
    ASSERT_NE(diezMil, pendientes.end());
    ASSERT_TRUE(validarLineaProtesis(*datos, *diezMil));
    EXPECT_EQ(realizado(QStringLiteral("10000"), QStringLiteral("10001")), QStringLiteral("SI"));
    EXPECT_TRUE(realizado(QStringLiteral("1000"), QStringLiteral("10001")).isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PEDIDO FROM EntradaProtesisLineas")).toString(),
              QStringLiteral("10000"));
}

// The order line keeps the whole shade; the delivery line its first 10 characters. A prosthesis
// no longer in the catalogue is priced 0.
TEST_P(LineasProtesisTest, ValidatedLineCopiesTheOrderLineCutsTheShadeAndPricesAMissingProsthesisAtZero)
{
    const QString sombra = QStringLiteral("VITA A3.5 CERVICAL B2");
    // left() returns the whole string when it is shorter than asked. This makes sure the text is
    // long enough for the order line to get a full 20 characters.
    ASSERT_EQ(sombra.left(20).size(), 20);
    documento(pedidoProtesis(), QStringLiteral("L1"));
    ASSERT_EQ(anadirLineaPedidoProtesis(*datos, linea(QStringLiteral("10001"), 2, 0,
                                                      QStringLiteral("0000000007"), sombra.left(20))),
              Efecto::Hecho);
    EXPECT_EQ(valor(QStringLiteral("SELECT COLOR FROM PedidoProtesisLineas")).toString(), sombra.left(20));
    // Article 77777 is put straight into the table because anadirLineaPedidoProtesis() refuses
    // codes that are not in the catalogue; it stands for a prosthesis removed after it was
    // ordered.
    pedidoDeProtesis(QStringLiteral("0009"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("0009"), QStringLiteral("77777"));

    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    // The range is evaluated once, so validating lines inside the loop does not alter the list
    // being walked.
    for (const LineaPendiente& p : protesisPendientes(*datos))
        ASSERT_TRUE(validarLineaProtesis(*datos, p));
    QSqlQuery q = datos->Database1->exec(QStringLiteral(
        "SELECT COLOR, CANTIDAD, PIEZA, CODIGO_PACIENTE, PACIENTE, USUARIO, PRECIO, IMPORTE, AUTO_PEDIDO, "
        "CODIGO_PROVEEDOR FROM EntradaProtesisLineas WHERE CODIGO_ARTICULO = '10001'"));
    ASSERT_TRUE(q.next());
    // The cut goes by number of characters: the first 10 are "VITA A3.5 " with the blank at the
    // end, and that blank is expected to stay.
    EXPECT_EQ(q.value(0).toString(), sombra.left(10));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("16"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("0000000007"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("PEÑA GARCÍA, ANA"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("ZAPATA"));
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 10.125);
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 20.25);
    // AUTO_PEDIDO keeps the AUTO of the order line copied, which tells apart two lines of the same
    // order and article where number and code cannot.
    EXPECT_EQ(q.value(8).toLongLong(),
              valor(QStringLiteral("SELECT %1 FROM PedidoProtesisLineas WHERE CODIGO_ARTICULO = '10001'")
                        .arg(datos->Database1->identifier(QStringLiteral("AUTO"))))
                  .toLongLong());
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("L1"));
    q.finish();
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT PRECIO FROM EntradaProtesisLineas WHERE CODIGO_ARTICULO = '77777'"))
            .toDouble(),
        0.0);
    // 2 x 10.125 from the first line; the prosthesis missing from the catalogue adds 0.
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 20.25);
}

// Deleting a validated line gives its order line back to the pending list and takes its notice
// with it; deleting the whole delivery leaves the order lines delivered and takes every notice.
TEST_P(LineasProtesisTest, DeletingDeliveryLinesGivesOrderLinesBackAndTakesTheirNotices)
{
    pedidoDeProtesis(QStringLiteral("0001"), QStringLiteral("L1"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10001"));
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10002"));
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    for (const LineaPendiente& p : protesisPendientes(*datos))
        ASSERT_TRUE(validarLineaProtesis(*datos, p));
    // Both validated lines get a notice now, so that the deletions below have notices to remove.
    ASSERT_EQ(avisarEntradaProtesis(*datos), 2);

    situarLinea(QStringLiteral("10001"));
    ASSERT_EQ(borrarLineaEntradaProtesis(*datos, lineaActual(*datos, entradaProtesis())), Efecto::Hecho);
    // The mark goes back to empty, not to "NO", and the line is pending again.
    EXPECT_TRUE(realizado(QStringLiteral("0001"), QStringLiteral("10001")).isEmpty());
    EXPECT_EQ(avisos(), 1);
    // 10.125 + 50.0 less the deleted 10.125.
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 50.0);
    ASSERT_EQ(protesisPendientes(*datos).size(), 1u);

    // An order line deleted meanwhile: the delivery line and its amount go all the same.
    datos->Database1
        ->execWrite(QStringLiteral("DELETE FROM PedidoProtesisLineas WHERE CODIGO_ARTICULO = '10002'"), {},
                    QStringLiteral("PedidoProtesisLineas"))
        .finish();
    // The order line it came from no longer exists, so there is nothing to give back; this must
    // not stop the deletion from removing the line, its notice and its amount.
    situarLinea(QStringLiteral("10002"));
    ASSERT_EQ(borrarLineaEntradaProtesis(*datos, lineaActual(*datos, entradaProtesis())), Efecto::Hecho);
    EXPECT_EQ(avisos(), 0);
    EXPECT_DOUBLE_EQ(totalEntrada(numero), 0.0);

    // The order line of 10001 given back earlier is still pending, so together with this new one
    // the loop validates two lines and two notices follow.
    lineaPedida(QStringLiteral("0001"), QStringLiteral("10002"));
    for (const LineaPendiente& p : protesisPendientes(*datos))
        ASSERT_TRUE(validarLineaProtesis(*datos, p));
    ASSERT_EQ(avisarEntradaProtesis(*datos), 2);
    // A notice that carries another delivery number. Deleting the delivery has to pick notices by
    // that number, not empty the table.
    addRow(*datos->AuxAvisos,
           {{"DOCTOR", QStringLiteral("ZAPATA")}, {"NUMERO_ENTRADA", QStringLiteral("OTRA")}, {"AUTO", 1}});
    borrarEntradaProtesis(*datos);
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesis")), 0);
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas")), 0);
    EXPECT_EQ(avisos(), 1) << "another delivery's notice stays";
    EXPECT_EQ(filas(QStringLiteral("PedidoProtesisLineas"), QStringLiteral("WHERE REALIZADO = 'SI'")), 2);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO FROM Materiales WHERE CODIGO = '10001'")).toDouble(),
                     10.125);
}

// One notice per line not yet dealt with, made once however often the delivery is left, lines
// without patient or doctor included; the agenda's "&Eliminar Aviso" then removes each.
TEST_P(LineasProtesisTest, NoticesAreMadeOncePerLineAndTheAgendaRemovesEach)
{
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, linea(QStringLiteral("10001"), 1, 10)), Efecto::Hecho);
    // Neither patient nor doctor: the line still gets its notice, with those columns empty.
    almacen::LineaProtesis sinNadie = linea(QStringLiteral("10002"), 1, 20, QVariant());
    sinNadie.doctor.clear();
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, sinNadie), Efecto::Hecho);
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos,
                                         linea(QStringLiteral("10002"), 1, 20, QStringLiteral("5555555555"))),
              Efecto::Hecho);
    // A fourth line, marked below as already dealt with, so that four lines give three notices.
    almacen::LineaProtesis avisada = linea(QStringLiteral("10001"), 1, 10);
    ASSERT_EQ(anadirLineaEntradaProtesis(*datos, avisada), Efecto::Hecho);
    // AVISADO is set directly in the table, and the highest AUTO picks the line just added.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE EntradaProtesisLineas SET AVISADO = 'SI' WHERE %1 = "
                                   "(SELECT MAX(%1) FROM EntradaProtesisLineas)")
                        .arg(datos->Database1->identifier(QStringLiteral("AUTO"))),
                    {}, QStringLiteral("EntradaProtesisLineas"))
        .finish();

    EXPECT_EQ(avisarEntradaProtesis(*datos), 3);
    EXPECT_EQ(avisarEntradaProtesis(*datos), 0) << "left twice: each notice once";
    EXPECT_EQ(avisos(), 3);
    // Sorted by AUTO, the notices come in the order of their lines, so the three rows can be
    // checked one after another.
    QSqlQuery q = datos->Database1->exec(
        QStringLiteral(
            "SELECT DOCTOR, CODIGO_PACIENTE, PACIENTE, DIRECCION, POBLACION, TELEFONO, DESCRIPCION, PIEZA, "
            "NUMERO_ENTRADA FROM AuxAvisos ORDER BY %1")
            .arg(datos->Database1->identifier(QStringLiteral("AUTO"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ZAPATA"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("0000000007"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("PEÑA GARCÍA, ANA"));
    // Address, town and telephone belong to the patient's record. The third notice, whose patient
    // code has no record, has them empty.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("C/ MAYOR 1"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("ÁVILA"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("920000000"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("CORONA METAL-PORCELANA"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("16"));
    EXPECT_EQ(q.value(8).toString(), numero);
    ASSERT_TRUE(q.next()) << "no patient, no doctor";
    EXPECT_TRUE(q.value(0).toString().isEmpty());
    EXPECT_TRUE(q.value(1).toString().isEmpty());
    EXPECT_TRUE(q.value(3).toString().isEmpty());
    ASSERT_TRUE(q.next()) << "a patient not in Pacientes";
    EXPECT_TRUE(q.value(2).toString().isEmpty());
    EXPECT_TRUE(q.value(3).toString().isEmpty());
    EXPECT_TRUE(q.value(4).toString().isEmpty());
    EXPECT_TRUE(q.value(5).toString().isEmpty());
    q.finish();

    // The agenda deals with each: the line is marked and no notice comes back.
    for (const QString& doctor : {QStringLiteral("ZAPATA"), QString()}) {
        // rangoAvisosDoctor() narrows the table to one doctor's notices and says whether there are
        // any; eliminarAviso() then removes the current one. The empty name reaches the notice
        // without doctor. The assertion leaves the test if a removal fails, which would otherwise
        // repeat the loop forever.
        while (rangoAvisosDoctor(*datos, doctor))
            ASSERT_TRUE(eliminarAviso(*datos));
    }
    EXPECT_EQ(avisos(), 0);
    // Three lines marked by the agenda and the one marked by hand above.
    EXPECT_EQ(filas(QStringLiteral("EntradaProtesisLineas"), QStringLiteral("WHERE AVISADO = 'SI'")), 4);
    // No notice is left in the table at this point, so it is the mark on the lines that keeps them
    // from being announced again.
    EXPECT_EQ(avisarEntradaProtesis(*datos), 0);
}

// Two workstations leaving the same delivery at the same moment make each notice once, and
// neither fails on the other's rows.
TEST_P(LineasProtesisTest, TwoProcessesLeavingTogetherMakeEachNoticeOnce)
{
    const QString numero = documento(entradaProtesis(), QStringLiteral("L1"));
    for (int i = 0; i < 30; ++i) {
        almacen::LineaProtesis l = linea(QStringLiteral("10001"), 1, 1);
        if (i % 3 == 0)
            l.paciente = QVariant();
        if (i % 5 == 0)
            l.doctor.clear();
        ASSERT_EQ(anadirLineaEntradaProtesis(*datos, l), Efecto::Hecho);
    }
    // Held by pointer because a QProcess can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (const char* puesto : {"PuestoA", "PuestoB"}) {
        auto p = std::make_unique<QProcess>();
        // Both processes get the same store and delivery number but a folder of their own. They
        // are started before either is waited for; waiting inside this loop would run them one
        // after the other and test nothing.
        p->start(QStringLiteral(VELMORA_ALMACEN_WORKER),
                 {storeAddress(), folder.path(QString::fromLatin1(puesto)), QStringLiteral("1"),
                  QStringLiteral("avisos"), numero});
        procesos.push_back(std::move(p));
    }
    int hechos = 0;
    for (auto& p : procesos) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Each process prints how many notices it made. Output that is not a number counts as 0
        // and shows up as a sum that is too low.
        hechos += QString::fromLatin1(p->readAllStandardOutput()).trimmed().toInt();
    }
    // How the lines are shared out is not fixed, 30 and 0 being as good as 17 and 13, so only the
    // sum is checked. The row count then confirms that what was reported is what was stored.
    EXPECT_EQ(hechos, 30);
    EXPECT_EQ(avisos(), 30);
}

// Runs the TEST_P cases above on the engines; without an instantiation GoogleTest has no
// parameters to run them with.
VELMORA_ENGINE_TESTS(LineasProtesisTest);

} // namespace
