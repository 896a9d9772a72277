// New company and concept codes: the highest code in use anywhere plus one, given again after a
// deletion only when nothing carries it any more, and a new row that meets another
// workstation's row with the same code takes the next one.
#include "CatalogosFixture.h"

#include "billing/Companias.h"
#include "billing/Conceptos.h"
#include "core/EdicionCatalogo.h"

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Codes are checked against the store itself: a test lays down rows that carry a code in one table
// or another, then asks siguienteCodigoCompania or siguienteCodigoConcepto for the next one. The
// two case tables run many small stores inside one test, so vaciar has to clear the ground between
// them. The later tests keep their rows and follow one code through storing, deletion and reuse,
// and the last one adds a second connection that competes for the same code.
class CodigosNuevosTest : public CatalogosTest
{
protected:
    // Empties every table that carries a company or concept code, and the default company.
    void vaciar()
    {
        // Plain SQL on the store, table by table, so no row has to be found or deleted through the
        // data module's components.
        db::Database& store = *datos->Database1;
        for (const QString& tabla :
             {QStringLiteral("Companias"), QStringLiteral("Pruebas"), QStringLiteral("TarifasCompanias"),
              QStringLiteral("ComisionesDoctores"), QStringLiteral("ComisionesConsulta"),
              QStringLiteral("Pacientes"), QStringLiteral("PacientesP"), QStringLiteral("CosteConsulta"),
              QStringLiteral("Presupuestos"), QStringLiteral("Trabajos")})
            store.exec(QStringLiteral("DELETE FROM %1").arg(tabla));
        // The default company counts as a use of its code. Left at 8 by the case that sets it, it
        // would make the case after it answer 9 instead of 2.
        store.exec(QStringLiteral("UPDATE Contadores SET COMPANIA_PREDETERMINADA = NULL"));
    }

    // The last argument of borrarCompania and borrarConcepto here: it answers false whenever it is
    // asked, and the deletions are still expected to succeed.
    static bool nunca() { return false; }
};

TEST_P(CodigosNuevosTest, CompanyCodeIsTheHighestCodeInUsePlusOne)
{
    // One store to build and the code expected from it. The lambdas take the fixture as
    // CodigosNuevosTest&, a base of the test's own class, so they can reach its public members but
    // not the protected ones; the helpers and datos are public in CatalogosTest for that use.
    struct Caso
    {
        const char* nombre;
        std::function<void(CodigosNuevosTest&)> preparar;
        qint64 esperado;
    };
    const Caso casos[] = {
        {"no company at all", [](CodigosNuevosTest&) {}, 1},
        {"companies 1, 2 and 5",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             t.compania(2);
             t.compania(5);
         },
         6},
        {"a patient of a deleted company 9",
         [](CodigosNuevosTest& t) {
             // The code comes from the highest value, not from the first gap or the row count:
             // company 1 is stored, a patient names 9, and the answer is 10 although 2 to 8 are
             // free.
             t.compania(1);
             t.paciente(QStringLiteral("00001"), 9);
         },
         10},
        {"a patient's history copy of company 6",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             addRow(*t.datos->PacientesP,
                    {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"AUTO", 1}, {"COMPANIA", 6}});
         },
         7},
        {"a charge line of company 7",
         [](CodigosNuevosTest& t) {
             // The line names company 7 and concept 1, so 8 can come only from its company column;
             // the companies table alone would give 3.
             t.compania(2);
             t.lineaCobro(7, 1);
         },
         8},
        {"commission percentages of company 4",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             t.comision(4, 1);
         },
         5},
        {"tariff rows of company 3",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             t.tarifa(3, 1);
         },
         4},
        {"the default company 8, deleted",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             // Company 8 has no row of its own: the counters row is the one place that names it,
             // and that is enough to push the next code to 9.
             t.datos->Database1->exec(QStringLiteral("UPDATE Contadores SET COMPANIA_PREDETERMINADA = 8"));
         },
         9},
        {"concept codes are not company codes",
         [](CodigosNuevosTest& t) {
             t.compania(1);
             // Concept 40 is both a row and part of a charge line. The line's company is 1, so the
             // answer stays 2; 41 would mean that the wrong column was read.
             t.concepto(40);
             t.lineaCobro(1, 40);
         },
         2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The array is built once but each preparation runs here, just after the emptying, so no
        // case sees the rows of the one before it.
        vaciar();
        caso.preparar(*this);
        EXPECT_EQ(siguienteCodigoCompania(*datos), caso.esperado);
    }
}

TEST_P(CodigosNuevosTest, ConceptCodeIsTheHighestCodeInUsePlusOne)
{
    struct Caso
    {
        const char* nombre;
        std::function<void(CodigosNuevosTest&)> preparar;
        qint64 esperado;
    };
    const Caso casos[] = {
        {"no concept at all", [](CodigosNuevosTest&) {}, 1},
        {"concepts 1 to 4",
         [](CodigosNuevosTest& t) {
             for (int c = 1; c <= 4; ++c)
                 t.concepto(c);
         },
         5},
        {"a charge line of a deleted concept 12",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             // Company 1, concept 12: the arguments are the other way round from the company
             // cases, and the highest concept is 12 although concept 1 is the one stored row.
             t.lineaCobro(1, 12);
         },
         13},
        {"tariff rows of concept 6",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             t.tarifa(1, 6);
         },
         7},
        {"commission percentages of concept 8",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             t.comision(1, 8);
         },
         9},
        {"a commission earned on concept 5",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             // ComisionesConsulta holds commissions already earned, apart from the percentages in
             // ComisionesDoctores that the case above fills; both tables count.
             addRow(*t.datos->ComisionesConsulta, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                                   {"FECHA", QDate(2024, 3, 1)},
                                                   {"COMISIONISTA", QStringLiteral("ANA")},
                                                   {"CODIGO_PRUEBA", 5}});
         },
         6},
        {"a budget line of concept 20",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             // A new line takes its number from the budget header in hand: none here.
             t.datos->PresupuestosCabecera->Open();
             addRow(*t.datos->Presupuestos,
                    {{"NUMERO_PRESUPUESTO", QStringLiteral("0001")}, {"CODIGO_PRUEBA", 20}});
             t.datos->PresupuestosCabecera->Close();
         },
         21},
        {"a work of concept 30",
         [](CodigosNuevosTest& t) {
             t.concepto(1);
             addRow(*t.datos->Trabajos, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                         {"FECHA", QDate(2024, 3, 1)},
                                         {"CODIGO_PRUEBA", 30}});
         },
         31},
        {"company codes are not concept codes",
         [](CodigosNuevosTest& t) {
             t.concepto(2);
             // Code 50 appears as a company and on a patient, neither of which is a concept, so
             // concept 2 still leads to 3.
             t.compania(50);
             t.paciente(QStringLiteral("00001"), 50);
         },
         3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        vaciar();
        caso.preparar(*this);
        EXPECT_EQ(siguienteCodigoConcepto(*datos), caso.esperado);
    }
}

TEST_P(CodigosNuevosTest, DeletedLastCompanyCodeIsGivenAgainOnlyWhenNothingCarriesIt)
{
    compania(1);
    compania(2);
    compania(5);
    ASSERT_EQ(siguienteCodigoCompania(*datos), 6);
    compania(6, QStringLiteral("SIN USO"));
    // borrarCompania is given no code, so the table has to be open and standing on the company
    // before the call; FindKey puts it there.
    datos->Companias->Open();
    ASSERT_TRUE(datos->Companias->FindKey({6}));
    ASSERT_TRUE(borrarCompania(*datos, QStringLiteral("Prueba"), nunca));
    EXPECT_EQ(siguienteCodigoCompania(*datos), 6) << "nothing refers to 6 any more";

    // A company whose patients and charges outlive it keeps its code to itself.
    compania(6, QStringLiteral("CON PACIENTES"));
    // These two rows stay behind when the company goes. With them 6 is still the highest code in
    // use, so the next one is 7, where the first deletion gave 6 back.
    paciente(QStringLiteral("00001"), 6);
    lineaCobro(6, 1);
    ASSERT_TRUE(datos->Companias->FindKey({6}));
    ASSERT_TRUE(borrarCompania(*datos, QStringLiteral("Prueba"), nunca));
    EXPECT_EQ(filas(QStringLiteral("Companias"), QStringLiteral("COMPANIA = 6")), 0);
    EXPECT_EQ(siguienteCodigoCompania(*datos), 7);
}

// The same course for concepts: 5 is given again after the unused concept is deleted, but once a
// charge line carries 5 the deletion leads to 6.
TEST_P(CodigosNuevosTest, DeletedLastConceptCodeIsGivenAgainOnlyWhenNothingCarriesIt)
{
    for (int c = 1; c <= 4; ++c)
        concepto(c);
    ASSERT_EQ(siguienteCodigoConcepto(*datos), 5);
    concepto(5, QStringLiteral("SIN USO"));
    datos->Pruebas->Open();
    ASSERT_TRUE(datos->Pruebas->FindKey({5}));
    ASSERT_TRUE(borrarConcepto(*datos, QStringLiteral("Prueba"), nunca));
    EXPECT_EQ(siguienteCodigoConcepto(*datos), 5);

    concepto(5, QStringLiteral("COBRADO"));
    lineaCobro(1, 5);
    ASSERT_TRUE(datos->Pruebas->FindKey({5}));
    ASSERT_TRUE(borrarConcepto(*datos, QStringLiteral("Prueba"), nunca));
    EXPECT_EQ(siguienteCodigoConcepto(*datos), 6);
}

// Two workstations press "Nueva" at the same moment: both are offered the same code, the second
// to store it takes the next code and is stored, with what was typed.
TEST_P(CodigosNuevosTest, ConcurrentNewRowTakesTheNextCodeAndIsStored)
{
    // The same steps serve both catalogues; the case supplies the table, its two field names and
    // the function that works out the next code.
    struct Caso
    {
        const char* componente;
        const char* codigo;
        const char* nombre;
        std::function<qint64(TDatos&)> siguiente;
    };
    const Caso casos[] = {
        {"Companias", "COMPANIA", "NOMBRE", [](TDatos& d) { return siguienteCodigoCompania(d); }},
        {"Pruebas", "CODIGO_PRUEBA", "NOMBRE_PRUEBA", [](TDatos& d) { return siguienteCodigoConcepto(d); }},
    };
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.componente);
        const QString componente = QString::fromLatin1(caso.componente);
        const QString campoCodigo = QString::fromLatin1(caso.codigo);
        const QString campoNombre = QString::fromLatin1(caso.nombre);
        db::Table& tabla = *datos->tableByName(componente);
        addRow(tabla, {{caso.codigo, 1}, {caso.nombre, QStringLiteral("PRIMERA")}});
        addRow(tabla, {{caso.codigo, 2}, {caso.nombre, QStringLiteral("SEGUNDA")}});
        tabla.Open();

        // Built from the table definition over the second connection, so it is a separate
        // component with its own cursor and pending row, not the data module's.
        auto otraTabla = tablaDe(*otra, componente);
        otraTabla->Open();
        {
            // The rule holds for this block only, and the lambda is asked again at the moment of
            // the clash, so it counts the row the other workstation has just stored.
            CodigoNuevoSinDuplicados numeracion(tabla, campoCodigo, [&] { return caso.siguiente(*datos); });
            tabla.Append();
            tabla.FieldByName(campoCodigo)->setAsInteger(caso.siguiente(*datos));
            // Codes 1 and 2 are stored, so the row still being typed is offered 3.
            ASSERT_EQ(tabla.FieldByName(campoCodigo)->AsInteger(), 3);
            tabla.FieldByName(campoNombre)->setAsString(QStringLiteral("DE ESTE PUESTO"));

            // The other workstation stores its own new row with the same code first.
            otraTabla->Append();
            otraTabla->FieldByName(campoCodigo)->setAsInteger(3);
            otraTabla->FieldByName(campoNombre)->setAsString(QStringLiteral("DEL OTRO PUESTO"));
            otraTabla->Post();

            // Code 3 is taken by now. The row is given the highest code plus one, 3 + 1 = 4, and
            // is stored within this same call, so the table ends in Browse.
            tabla.Post();
            EXPECT_EQ(tabla.State(), db::DataSetState::Browse);
            EXPECT_EQ(tabla.FieldByName(campoCodigo)->AsInteger(), 4);
        }
        // The last arg call fills %3 and %4 together, giving for companies: COMPANIA = 3 AND
        // NOMBRE = 'DEL OTRO PUESTO'. Code and name are checked as a pair, so swapped rows would
        // fail.
        const QString donde = QStringLiteral("%1 = %2 AND %3 = '%4'");
        EXPECT_EQ(filas(tabla.TableName(), donde.arg(campoCodigo).arg(3).arg(campoNombre, "DEL OTRO PUESTO")),
                  1);
        EXPECT_EQ(filas(tabla.TableName(), donde.arg(campoCodigo).arg(4).arg(campoNombre, "DE ESTE PUESTO")),
                  1);

        // Once the rule is gone, the data module's own handler is back: the refused row stays
        // in insert, silently.
        tabla.Append();
        // Code 4 was stored a moment ago by this same table, which makes the clash certain without
        // the other workstation.
        tabla.FieldByName(campoCodigo)->setAsInteger(4);
        EXPECT_THROW(tabla.Post(), db::EAbort);
        EXPECT_EQ(tabla.State(), db::DataSetState::Insert);
        tabla.Cancel();
        tabla.Close();
        otraTabla->Close();
    }
}

// Tests written with TEST_P run only once their suite is instantiated, which is done here.
VELMORA_ENGINE_TESTS(CodigosNuevosTest);

} // namespace
