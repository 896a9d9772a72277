// The store documents' rules on each engine, without a window: numbers from the counters, the
// kinds each document sees, the header's supplier and its lines, the whole-document delete in one
// transaction, and the searches with every typed value bound.
#include "AlmacenFixture.h"

#include "core/EdicionCatalogo.h"
#include "platform/db/Query.h"
#include "store/Almacen.h"
#include "store/BusquedasAlmacen.h"

#include <QProcess>
#include <QSet>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::almacen;

namespace {

// Both texts are filled with zeros to a least width, four characters for a document and five for a
// catalogue code, so 9999 gives "9999" and "09999" and from 10000 on the two agree. The 100000 row
// holds that a longer number stays whole: cut to the width, it could become the text of an earlier
// number.
TEST(NumerosAlmacen, DocumentNumbersAndCatalogueCodesAreFilledOnTheLeftAndNeverCut)
{
    struct Caso
    {
        qint64 contador;
        const char* documento;
        const char* codigo;
    };
    const Caso casos[] = {{1, "0001", "00001"},      {7, "0007", "00007"},        {999, "0999", "00999"},
                          {9999, "9999", "09999"},   {10000, "10000", "10000"},   {12345, "12345", "12345"},
                          {99999, "99999", "99999"}, {100000, "100000", "100000"}};
    for (const Caso& caso : casos) {
        EXPECT_EQ(numeroDocumento(caso.contador), QString::fromLatin1(caso.documento)) << caso.contador;
        EXPECT_EQ(codigoCatalogo(caso.contador), QString::fromLatin1(caso.codigo)) << caso.contador;
    }
}

// The name comes without its extension and the function adds ".rtm". True asks for the layout
// without letterhead, whose "2" is part of the file name and so has to go in before the extension.
TEST(NumerosAlmacen, TemplateWithoutLetterheadTakesATwoBeforeTheExtension)
{
    EXPECT_EQ(plantillaDocumento(QStringLiteral("Impreso Pedido MaterialV"), false),
              QStringLiteral("Impreso Pedido MaterialV.rtm"));
    EXPECT_EQ(plantillaDocumento(QStringLiteral("Impreso Pedido MaterialV"), true),
              QStringLiteral("Impreso Pedido MaterialV2.rtm"));
}

// The helpers read stored rows with queries of their own, apart from the table cursors in datos. A
// test can therefore compare what the database holds with what the cursors show, and several tests
// below need both.
class DocumentosAlmacenTest : public AlmacenTest
{
protected:
    // Gives one field of an order's lines in AUTO order, so that a test compares whole lists
    // position by position. The field and table names go into the statement as text and must be
    // names written in the tests; the number is bound. The table needs NUMERO_PEDIDO and AUTO
    // columns.
    QStringList lineasDe(const QString& tabla, const QString& numero,
                         const QString& campo = "CODIGO_PROVEEDOR")
    {
        QStringList valores;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_PEDIDO = ? ORDER BY AUTO").arg(campo, tabla),
            {numero});
        // A null becomes "<null>", which keeps a line without a code apart from one whose code is
        // an empty text.
        while (q.next())
            valores << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        // Releases the result before the caller goes on to write over the same connection.
        q.finish();
        return valores;
    }

    // Opens the header, its lines and the two look-up tables that the supplier change, the
    // conditions and the whole delete work on. The tests add their rows first and call this
    // afterwards.
    void abrirPedidos()
    {
        for (db::Table* t :
             {datos->PedidoArticulo, datos->PedidoArticulosLineas, datos->Proveedores, datos->Materiales})
            Datos->AbrirTabla(t, QStringLiteral("PedidoMaterial"));
    }
};

// New values of the counter: empty gives 1, and the text is filled to four characters.
TEST_P(DocumentosAlmacenTest, NewDocumentTakesTheNextNumberAndIsStoredAtOnceWithTodaysDate)
{
    struct Caso
    {
        const TipoDocumento& tipo;
        const char* contador;
        QVariant antes;
        const char* numero;
    };
    // The counter holds the last number given, not the next one: 998 gives "0999". The third row
    // crosses from four digits to five, 9999 to "10000", and each row uses another kind of
    // document with its own counter field.
    const Caso casos[] = {{pedidoMaterial(), "NUMERO_PEDIDO", QVariant(), "0001"},
                          {entradaMaterial(), "NUMERO_ENTRADA", 998, "0999"},
                          {salidaMaterial(), "NUMERO_SALIDA", 9999, "10000"}};
    for (const Caso& caso : casos) {
        contador(caso.contador, caso.antes);
        db::Table& documentos = cabecera(*datos, caso.tipo);
        documentos.Open();
        EXPECT_EQ(nuevoDocumento(*datos, caso.tipo), QString::fromLatin1(caso.numero));
        // The cursor has to stand on the new document after the call. The query that follows reads
        // the same number from the database, which shows that the row was posted and is not just
        // waiting in the edit buffer.
        EXPECT_EQ(documentos.FieldByName(caso.tipo.numero)->AsString(), QString::fromLatin1(caso.numero));
        const QString tabla = documentos.TableName();
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(caso.tipo.fecha, tabla, caso.tipo.numero),
                        {QString::fromLatin1(caso.numero)})
                      .toDate(),
                  QDate::currentDate());
        // The total of a new document is null, which is not the same as a total of zero.
        EXPECT_TRUE(valor(QStringLiteral("SELECT TOTAL FROM %1").arg(tabla)).isNull());
        documentos.Close();
        EXPECT_FALSE(datos->ContadoresDental->Active()) << "claimed only while the number is taken";
    }
}

// A counter behind the documents (a data folder put back from a copy) passes over the numbers
// that documents already carry instead of ending in a duplicate key.
TEST_P(DocumentosAlmacenTest, NewDocumentPassesOverNumbersAlreadyTaken)
{
    // No counter is set here, so numbering would begin at 1. Numbers 1 and 2 are taken by these
    // two orders and 3 is the first one free.
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1));
    pedido(QStringLiteral("0002"), QDate(2024, 3, 1));
    datos->PedidoArticulo->Open();
    EXPECT_EQ(nuevoDocumento(*datos, pedidoMaterial()), QStringLiteral("0003"));
    // The counter is stored at the number really given. Left at 1, it would send the next document
    // over the same taken numbers again.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PEDIDO FROM ContadoresDental")).toInt(), 3);
}

// Two workstations taking numbers at once never get the same one.
TEST_P(DocumentosAlmacenTest, TwoProcessesTakingAHundredNumbersEachGetTwoHundredDistinctOnes)
{
    // Separate processes, each with its own connection and local folder, compete for the counter
    // as two workstations do. Both are started before either is waited for, so that their work can
    // overlap.
    QList<QProcess*> procesos;
    for (const char* puesto : {"Puesto2", "Puesto3"}) {
        auto* p = new QProcess;
        procesos << p;
        const QString local = folder.path(QString::fromLatin1(puesto));
        p->start(QStringLiteral(VELMORA_ALMACEN_WORKER), {storeAddress(), local, QStringLiteral("100")});
    }
    QStringList numeros;
    for (QProcess* p : procesos) {
        ASSERT_TRUE(p->waitForFinished(100000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The output has one number to a line. Without SkipEmptyParts the empty piece after a
        // final line break would count as a number and spoil the 200.
        numeros
            << QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        delete p;
    }
    // The four checks cover different failures: 200 texts, all distinct, rule out a number given
    // twice; 200 rows show that the numbers became stored documents; and a counter at 200 shows
    // that none was skipped on the way.
    EXPECT_EQ(numeros.size(), 200);
    EXPECT_EQ(QSet<QString>(numeros.begin(), numeros.end()).size(), 200);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 200);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PEDIDO FROM ContadoresDental")).toInt(), 200);
}

// A blank mark passes "<>'SI'" as in the engine the documents were written for.
TEST_P(DocumentosAlmacenTest, DocumentsSeeTheirKindsWhateverTheMarks)
{
    // The two tables test the mark in opposite directions. An order takes materials marked SI, so
    // the null and the NO drop out and A is left; it takes suppliers not marked SI, so the null
    // and the NO stay and "1" drops out. In plain SQL a null compared with <> is not true, and
    // supplier "2" would be lost.
    material(QStringLiteral("A"), QStringLiteral("FUNGIBLE"), QStringLiteral("SI"));
    material(QStringLiteral("B"), QStringLiteral("NULO"), QVariant());
    material(QStringLiteral("C"), QStringLiteral("NO"), QStringLiteral("NO"));
    proveedor(QStringLiteral("1"), QStringLiteral("LABORATORIO"), QStringLiteral("SI"));
    proveedor(QStringLiteral("2"), QStringLiteral("NULO"));
    proveedor(QStringLiteral("3"), QStringLiteral("NO"), QStringLiteral("NO"));
    abrirPedidos();
    ponerCondiciones(*datos, pedidoMaterial());
    EXPECT_EQ(datos->Materiales->RecordCount(), 1);
    EXPECT_EQ(datos->MaterialesCODIGO->AsString(), QStringLiteral("A"));
    EXPECT_EQ(datos->Proveedores->RecordCount(), 2);
    QStringList codigos;
    for (datos->Proveedores->First(); !datos->Proveedores->Eof(); datos->Proveedores->Next())
        codigos << datos->ProveedoresCODIGO_PROVEEDORES->AsString();
    EXPECT_EQ(codigos, QStringList({QStringLiteral("2"), QStringLiteral("3")}));

    // Another window's filter is replaced by this kind's; putting them back again changes nothing.
    datos->Materiales->setFilter(kSoloProtesis);
    ponerCondiciones(*datos, entradaMaterial());
    EXPECT_EQ(datos->Materiales->Filter(), kSoloFungibles);
    EXPECT_EQ(datos->Materiales->RecordCount(), 1);
}

// ponerProveedor is given the code the header had before the edit. With P1 passed and P2 in the
// header the lines are rewritten; with P2 passed and P2 in the header nothing changed, so the
// lines are left as they are, even one whose code differs.
TEST_P(DocumentosAlmacenTest, ChangingTheSupplierRewritesTheLinesAndLeavingItUnchangedRewritesNothing)
{
    proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"));
    proveedor(QStringLiteral("P2"), QStringLiteral("DEPÓSITO DOS"));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"),
           {}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // This order has the same supplier as the first, so a rewrite that picked its lines by the old
    // supplier code instead of the order number would change this line too.
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2), QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"),
           {}, {QStringLiteral("A")});
    abrirPedidos();
    db::Table& pedidos = *datos->PedidoArticulo;
    // The header has to stand on the order before seguirLineas, which brings the lines of the
    // document shown.
    ASSERT_TRUE(pedidos.FindKey({QStringLiteral("0001")}));
    seguirLineas(*datos, pedidoMaterial());
    datos->PedidoArticulosLineas->Next(); // the line shown stays where it was

    // The test sets the code in the edit buffer and does not post it. The stored name read after
    // the call shows that ponerProveedor saves the header as well.
    pedidos.Edit();
    datos->PedidoArticuloCODIGO_PROVEEDOR->setAsString(QStringLiteral("P2"));
    ponerProveedor(*datos, pedidoMaterial(), QStringLiteral("P1"));
    EXPECT_EQ(pedidoGuardado("NOMBRE_PROVEEDOR", "0001"), QStringLiteral("DEPÓSITO DOS"));
    EXPECT_EQ(lineasDe(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("0001")),
              QStringList({QStringLiteral("P2"), QStringLiteral("P2"), QStringLiteral("P2")}));
    EXPECT_EQ(lineasDe(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("0002")),
              QStringList({QStringLiteral("P1")}))
        << "another document's lines are not touched";
    // The cursor was on B, the second of three lines. A rewrite that walks the lines has to bring
    // it back there, or the user would see the selection jump.
    EXPECT_EQ(datos->PedidoArticulosLineasCODIGO_ARTICULO->AsString(), QStringLiteral("B"));

    // Left unchanged: a line someone set apart keeps its code.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE PedidoArticulosLineas SET CODIGO_PROVEEDOR = 'APARTE' WHERE "
                                   "NUMERO_PEDIDO = '0001' AND CODIGO_ARTICULO = 'C'"),
                    {}, QStringLiteral("PedidoArticulosLineas"))
        .finish();
    ponerProveedor(*datos, pedidoMaterial(), QStringLiteral("P2"));
    EXPECT_EQ(lineasDe(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("0001")),
              QStringList({QStringLiteral("P2"), QStringLiteral("P2"), QStringLiteral("APARTE")}));
}

// A cleared code leaves the name empty; a document without a supplier never takes another
// document's supplier name.
TEST_P(DocumentosAlmacenTest, ClearedOrMissingSupplierLeavesTheNameEmpty)
{
    proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"),
           {}, {QStringLiteral("A")});
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2));
    abrirPedidos();
    db::Table& pedidos = *datos->PedidoArticulo;
    ASSERT_TRUE(pedidos.FindKey({QStringLiteral("0001")}));
    // The supplier table is left on P1 before the header moves to 0002, which has no supplier. A
    // look-up that took whatever supplier row is current would give 0002 the name "DEPÓSITO UNO".
    datos->Proveedores->FindKey({QStringLiteral("P1")});
    ASSERT_TRUE(pedidos.FindKey({QStringLiteral("0002")}));
    ponerProveedor(*datos, pedidoMaterial(), QVariant());
    EXPECT_TRUE(pedidoGuardado("NOMBRE_PROVEEDOR", "0002").isNull());

    ASSERT_TRUE(pedidos.FindKey({QStringLiteral("0001")}));
    quitarProveedor(*datos, pedidoMaterial());
    ponerProveedor(*datos, pedidoMaterial(), QVariant());
    // Code and name are both stored as null, and isNull tells that apart from an empty text.
    EXPECT_TRUE(pedidoGuardado("CODIGO_PROVEEDOR", "0001").isNull());
    EXPECT_TRUE(pedidoGuardado("NOMBRE_PROVEEDOR", "0001").isNull());
}

// A line another workstation holds stops the rewrite: the header keeps its former name too.
TEST_P(DocumentosAlmacenTest, SupplierChangeStoppedByALockedLineLeavesTheDocumentAsItWas)
{
    proveedor(QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"));
    proveedor(QStringLiteral("P2"), QStringLiteral("DEPÓSITO DOS"));
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), QStringLiteral("P1"), QStringLiteral("DEPÓSITO UNO"),
           {}, {QStringLiteral("A"), QStringLiteral("B")});
    auto otro = segundoPuesto();
    // Editing the last line holds B for the second workstation while A stays free. A rewrite in
    // line order therefore changes A before it meets the lock, and that change has to be undone
    // too.
    otro->PedidoArticulosLineas->Open();
    otro->PedidoArticulosLineas->Last();
    otro->PedidoArticulosLineas->Edit();

    abrirPedidos();
    db::Table& pedidos = *datos->PedidoArticulo;
    ASSERT_TRUE(pedidos.FindKey({QStringLiteral("0001")}));
    pedidos.Edit();
    datos->PedidoArticuloCODIGO_PROVEEDOR->setAsString(QStringLiteral("P2"));
    // The error is caught rather than merely expected, because the same exception type can carry
    // other engine errors; esRegistroBloqueado confirms that the lock was the cause. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        ponerProveedor(*datos, pedidoMaterial(), QStringLiteral("P1"));
        ADD_FAILURE() << "the locked line stops the change";
    } catch (const db::EDBEngineError& error) {
        EXPECT_TRUE(esRegistroBloqueado(error));
    }
    otro->PedidoArticulosLineas->Cancel();
    // The failed call may leave the header in edit with P2 in its buffer. Cancelling drops that,
    // and the queries below then judge what is stored.
    if (editando(pedidos))
        pedidos.Cancel();
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PROVEEDOR FROM PedidoArticulo")), QStringLiteral("P1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE_PROVEEDOR FROM PedidoArticulo")),
              QStringLiteral("DEPÓSITO UNO"));
    EXPECT_EQ(lineasDe(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("0001")),
              QStringList({QStringLiteral("P1"), QStringLiteral("P1")}));
}

// The order deleted is the one the cursor stands on, here the middle one, so a neighbour on either
// side has to survive. Four lines go in and the two of 0002 go out, which leaves two; article A of
// 0001 stays although 0002 had an A as well.
TEST_P(DocumentosAlmacenTest, WholeDeleteTakesTheDocumentAndOnlyItsLines)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), {}, {}, {}, {QStringLiteral("A")});
    pedido(QStringLiteral("0002"), QDate(2024, 3, 2), {}, {}, {}, {QStringLiteral("A"), QStringLiteral("B")});
    pedido(QStringLiteral("0003"), QDate(2024, 3, 3), {}, {}, {}, {QStringLiteral("C")});
    abrirPedidos();
    ASSERT_TRUE(datos->PedidoArticulo->FindKey({QStringLiteral("0002")}));
    borrarDocumento(*datos, pedidoMaterial());
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 2);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas"), QStringLiteral("WHERE NUMERO_PEDIDO = '0002'")),
              0);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 2);
}

// The header held by another workstation stops the delete after the lines: nothing is deleted.
TEST_P(DocumentosAlmacenTest, WholeDeleteFailingHalfWayDeletesNothing)
{
    pedido(QStringLiteral("0001"), QDate(2024, 3, 1), {}, {}, {}, {QStringLiteral("A"), QStringLiteral("B")});
    auto otro = segundoPuesto();
    // A table just opened stands on its first row, here the single order, so this Edit holds
    // exactly the header that the delete needs.
    otro->PedidoArticulo->Open();
    otro->PedidoArticulo->Edit();

    abrirPedidos();
    datos->PedidoArticulo->First();
    try {
        borrarDocumento(*datos, pedidoMaterial());
        ADD_FAILURE() << "the held header stops the delete";
    } catch (const db::EDBEngineError& error) {
        EXPECT_TRUE(esRegistroBloqueado(error));
    }
    // The held header is given up unchanged before the counting, so the figures below come from
    // the failed delete alone.
    otro->PedidoArticulo->Cancel();
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulo")), 1);
    EXPECT_EQ(filas(QStringLiteral("PedidoArticulosLineas")), 2);
    // The counts above read the database; these last two read the window's own lines cursor.
    // Without being refreshed after the rollback it could show an empty order whose lines still
    // exist.
    EXPECT_FALSE(datos->PedidoArticulosLineas->IsEmpty()) << "the window's cursor is back in step";
    EXPECT_EQ(datos->PedidoArticulosLineas->RecordCount(), 2);
}

// Every typed value is a value of the statement: a quote is just text, "%" typed is a wildcard
// in the number, the supplier fields are found anywhere with their case as typed.
TEST_P(DocumentosAlmacenTest, DocumentSearchesBindWhatWasTyped)
{
    // The rows are chosen to be told apart by one rule each. 0.1 + 0.2 is slightly more than 0.3
    // in binary, so plain equality with 0.30 would miss it. 5.004 is 5.00 at two decimals but not
    // 5.000 at three. "12" is also contained in "0012" and "1200", and "P1" in "P12". Order 0099
    // has neither supplier nor total.
    pedido(QStringLiteral("12"), QDate(2024, 3, 15), QStringLiteral("P1"), QStringLiteral("O'Brien Dental"),
           0.1 + 0.2);
    pedido(QStringLiteral("0012"), QDate(2024, 3, 16), QStringLiteral("P12"), QStringLiteral("DEPÓSITO"),
           5.0);
    pedido(QStringLiteral("1200"), QDate(2024, 3, 15), QStringLiteral("X"), QStringLiteral("o'brien"), 5.004);
    pedido(QStringLiteral("0099"), QDate(2024, 3, 17));
    struct Caso
    {
        const char* nombre;
        ArgumentoDocumento argumento;
        ValorBuscado valor;
        QStringList encontrados;
    };
    // Blanks around the number are dropped, so " %12% " searches for %12% and two spaces list
    // every order. The expected lists follow the number as text, which puts "0012" before "12" and
    // "12" before "1200". A total of 0 finds the order whose total is empty.
    const Caso casos[] = {
        {"exact number", ArgumentoDocumento::Numero, {.texto = "12"}, {"12"}},
        {"number pattern", ArgumentoDocumento::Numero, {.texto = " %12% "}, {"0012", "12", "1200"}},
        {"every number", ArgumentoDocumento::Numero, {.texto = "  "}, {"0012", "0099", "12", "1200"}},
        {"quote in the number", ArgumentoDocumento::Numero, {.texto = "1'2"}, {}},
        {"date", ArgumentoDocumento::Fecha, {.fecha = QDate(2024, 3, 15)}, {"12", "1200"}},
        {"no date", ArgumentoDocumento::Fecha, {.fecha = QDate(2024, 1, 1)}, {}},
        {"running sum", ArgumentoDocumento::Total, {.total = 0.30}, {"12"}},
        {"total to two decimals", ArgumentoDocumento::Total, {.total = 5.0}, {"0012", "1200"}},
        {"total to three decimals", ArgumentoDocumento::Total, {.total = 5.0, .decimales = 3}, {"0012"}},
        {"empty total", ArgumentoDocumento::Total, {.total = 0}, {"0099"}},
        {"supplier code anywhere", ArgumentoDocumento::CodigoProveedor, {.texto = "P1"}, {"0012", "12"}},
        {"name with a quote", ArgumentoDocumento::NombreProveedor, {.texto = "O'Brien"}, {"12"}},
        {"name as typed", ArgumentoDocumento::NombreProveedor, {.texto = "o'b"}, {"1200"}},
    };
    // One query serves all the cases, so the text and bound values of one search must not carry
    // over into the next.
    db::Query& consulta = *consultas->CPedidoArticulo;
    for (const Caso& caso : casos) {
        const bool hay = buscarDocumentos(*datos, consulta, pedidoMaterial(), caso.argumento, caso.valor);
        QStringList numeros;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            numeros << consulta.FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString();
        EXPECT_EQ(numeros, caso.encontrados) << caso.nombre;
        // The returned flag has to agree with the rows, since a caller can go by it without
        // walking the result.
        EXPECT_EQ(hay, !caso.encontrados.isEmpty()) << caso.nombre;
    }
    consulta.Close();
}

// Typed and stored text are compared in upper case with the Spanish letters kept distinct: "PIÑ"
// finds "Piñón dental", which needs ñ raised to Ñ, while "pin" finds "CORONA PINO" and not
// "Piñón", because Ñ is not N. The material with a null mark is found beside those marked SI, so
// no kind is filtered out.
TEST_P(DocumentosAlmacenTest, CatalogueSearchesFindBothKindsInSpanishUpperCase)
{
    material(QStringLiteral("00001"), QStringLiteral("Piñón dental"), QStringLiteral("SI"));
    material(QStringLiteral("00002"), QStringLiteral("CORONA PINO"), QVariant());
    material(QStringLiteral("00003"), QStringLiteral("O'BRIEN 50%"), QStringLiteral("SI"));
    struct Caso
    {
        ColumnaMaterial columna;
        const char* tecleado;
        QStringList encontrados;
    };
    // An empty text lists the whole catalogue. A code is found by any part of it, so "2" gives
    // 00002, and "X" leaves the result empty without an error.
    const Caso casos[] = {{ColumnaMaterial::Descripcion, "PIÑ", {"00001"}},
                          {ColumnaMaterial::Descripcion, "pin", {"00002"}},
                          {ColumnaMaterial::Descripcion, "o'brien", {"00003"}},
                          {ColumnaMaterial::Descripcion, "", {"00001", "00002", "00003"}},
                          {ColumnaMaterial::Codigo, "2", {"00002"}},
                          {ColumnaMaterial::Codigo, "X", {}}};
    db::Query& consulta = *consultas->CMateriales;
    for (const Caso& caso : casos) {
        buscarMateriales(consulta, caso.columna, QString::fromUtf8(caso.tecleado));
        QStringList codigos;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            codigos << consulta.FieldByName(QStringLiteral("CODIGO"))->AsString();
        EXPECT_EQ(codigos, caso.encontrados) << caso.tecleado;
    }
    consulta.Close();
}

// Runs the TEST_P cases on the engines; the two plain TEST cases at the top need no database and
// run once.
VELMORA_ENGINE_TESTS(DocumentosAlmacenTest);

} // namespace
