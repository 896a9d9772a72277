// Deleting a company or a concept: what goes with it, what keeps its code, and that a deletion
// that cannot finish leaves everything as it was.
#include "CatalogosFixture.h"

#include "billing/Companias.h"
#include "billing/Conceptos.h"

#include <QSqlRecord>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kFormulario = QStringLiteral("ConfigurarCompanias");

// Seeds a small catalogue for the deletion tests and gives them two shared checks. foto() turns
// the stored rows into text, so an undone or refused deletion can be compared with the state
// before it. tablasDePasoLiberadas() looks at the tariff and percentage tables in memory, which
// the text cannot show.
class BorradoCascadaTest : public CatalogosTest
{
protected:
    void SetUp() override
    {
        CatalogosTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the seeding uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Company 1 prices concepts 10 and 11, company 2 prices concept 10, company 3 prices
        // nothing but has percentages and patients.
        compania(1, QStringLiteral("ASISA"));
        compania(2, QStringLiteral("MAPFRE"));
        compania(3, QStringLiteral("PRIVADO"));
        concepto(10, QStringLiteral("CONSULTA"));
        concepto(11, QStringLiteral("REVISIÓN"));
        concepto(12, QStringLiteral("SIN TARIFA"));
        tarifa(1, 10);
        tarifa(1, 11);
        tarifa(2, 10);
        // Company 1 gets two percentages, so its deletion has more than one to remove. The row of
        // LUIS on concept 11 is the one a later test locks.
        comision(1, 10);
        comision(1, 11, QStringLiteral("LUIS"));
        comision(2, 10);
        comision(3, 12);
        // Companies 1 and 3, the ones CompanyDeletion works on, get one patient and one charge
        // line each. The charge lines also give concepts 10 and 12 one line each, which is why
        // both tests expect a count of exactly 1.
        paciente(QStringLiteral("00001"), 1);
        paciente(QStringLiteral("00002"), 3);
        lineaCobro(1, 10);
        lineaCobro(3, 12);
        // The default is the company that gets deleted, so the test can show that the setting
        // keeps its code even then.
        datos->Database1->exec(QStringLiteral("UPDATE Contadores SET COMPANIA_PREDETERMINADA = 1"));
        // The deletion routines receive no code: they work on the row where these two tables
        // stand, so each test places the cursor with FindKey first.
        datos->Companias->Open();
        datos->Pruebas->Open();
    }

    // What is stored of every table a deletion may touch, as one text.
    QString foto()
    {
        QStringList partes;
        // Each table is sorted by the columns named here because SQL promises no row order without
        // ORDER BY, and two pictures of the same data must give the same text.
        for (const auto& [tabla, orden] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Companias", "COMPANIA"},
                 {"Pruebas", "CODIGO_PRUEBA"},
                 {"TarifasCompanias", "COMPANIA, CODIGO_PRUEBA"},
                 {"ComisionesDoctores", "CODIGO_COMPANIA, CODIGO_CONCEPTO, DOCTOR"},
                 {"Pacientes", "CODIGO_PACIENTE"},
                 {"CosteConsulta", "CONTADOR"}}) {
            QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                                     .arg(QLatin1String(tabla), QLatin1String(orden)));
            QStringList filasTabla;
            while (q.next()) {
                QStringList valores;
                for (int i = 0; i < q.record().count(); ++i)
                    valores << q.value(i).toString();
                filasTabla << valores.join(QLatin1Char('|'));
            }
            partes << QString::fromLatin1(tabla) + QLatin1Char(':') + filasTabla.join(QLatin1Char(';'));
        }
        partes << QStringLiteral("Contadores:") +
                      datos->Database1
                          ->scalar(QStringLiteral("SELECT COMPANIA_PREDETERMINADA FROM Contadores"))
                          .toString();
        return partes.join(QLatin1Char('\n'));
    }

    // The tables a deletion claims are released and left without range or filter.
    void tablasDePasoLiberadas()
    {
        // Holds only while no other window has claimed these tables. The last test, where one has,
        // checks the tariff table by itself instead.
        EXPECT_FALSE(datos->TarifasCompanias->Active());
        EXPECT_FALSE(datos->ComisionesDoctores->Active());
        EXPECT_FALSE(datos->TarifasCompanias->rangeActive());
        EXPECT_FALSE(datos->ComisionesDoctores->rangeActive());
        EXPECT_FALSE(datos->TarifasCompanias->Filtered());
    }
};

// The cases run in order on the same data, and each starts from what the one before left. Company
// 3 therefore expects one foreign percentage, that of company 2 on concept 10, because the two of
// company 1 went in the second case.
TEST_P(BorradoCascadaTest, CompanyDeletion)
{
    struct Caso
    {
        const char* nombre;
        qint64 compania;
        bool respuesta; // the answer to "¡Existen Tarifas para la Compañia!. ¿Borrar?"
        int preguntas;  // how often it is asked
        bool borrada;
        qint64 tarifas;      // tariff rows of the company afterwards
        qint64 comisiones;   // its commission percentages afterwards
        qint64 otrasTarifas; // every other company's tariff rows afterwards
        qint64 otrasComisiones;
    };
    const Caso casos[] = {
        {"with tariffs, not confirmed: nothing goes", 1, false, 1, false, 2, 2, 1, 2},
        {"with tariffs, confirmed: tariffs and percentages go too", 1, true, 1, true, 0, 0, 1, 2},
        {"without tariffs: only the company, its percentages stay", 3, true, 0, true, 0, 1, 1, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString antes = foto();
        ASSERT_TRUE(datos->Companias->FindKey({caso.compania}));
        int preguntas = 0;
        // The callback stands in for the question to the user. It counts its calls, so the test
        // sees both that the answer is obeyed and that nothing is asked when there are no tariffs.
        const bool borrada = borrarCompania(*datos, kFormulario, [&] {
            ++preguntas;
            return caso.respuesta;
        });
        EXPECT_EQ(borrada, caso.borrada);
        EXPECT_EQ(preguntas, caso.preguntas);
        const QString deLa = QStringLiteral("COMPANIA = %1").arg(caso.compania);
        const QString deOtra = QStringLiteral("COMPANIA <> %1").arg(caso.compania);
        EXPECT_EQ(filas(QStringLiteral("Companias"), deLa), caso.borrada ? 0 : 1);
        EXPECT_EQ(filas(QStringLiteral("TarifasCompanias"), deLa), caso.tarifas);
        EXPECT_EQ(filas(QStringLiteral("TarifasCompanias"), deOtra), caso.otrasTarifas);
        // The percentages table names its column CODIGO_COMPANIA, so the prefix turns "COMPANIA =
        // 1" into "CODIGO_COMPANIA = 1".
        EXPECT_EQ(filas(QStringLiteral("ComisionesDoctores"), QStringLiteral("CODIGO_") + deLa),
                  caso.comisiones);
        EXPECT_EQ(filas(QStringLiteral("ComisionesDoctores"), QStringLiteral("CODIGO_") + deOtra),
                  caso.otrasComisiones);
        // Patients, charge lines and the default company keep the code.
        EXPECT_EQ(filas(QStringLiteral("Pacientes"), deLa), 1);
        EXPECT_EQ(filas(QStringLiteral("CosteConsulta"), deLa), 1);
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT COMPANIA_PREDETERMINADA FROM Contadores"))
                      .toInt(),
                  1);
        if (!caso.borrada) {
            EXPECT_EQ(foto(), antes);
            // After a refusal the cursor must still be on the same company, not just the data
            // unchanged.
            EXPECT_EQ(datos->CompaniasCOMPANIA->AsInteger(), caso.compania);
        }
        tablasDePasoLiberadas();
    }
}

// These cases also share their data. Concept 10 is priced by companies 1 and 2, so one question
// covers two tariff rows, and the single tariff left over is that of company 1 on concept 11. For
// concept 12 the prepared answer is no, yet the deletion goes through because the question is
// never asked.
TEST_P(BorradoCascadaTest, ConceptDeletion)
{
    struct Caso
    {
        const char* nombre;
        qint64 concepto;
        bool respuesta; // the answer to "¡Existen Tarifas para el Concepto de Facturación!. ¿Borrar?"
        int preguntas;
        bool borrado;
        qint64 tarifas;      // its tariff rows afterwards, all companies
        qint64 otrasTarifas; // other concepts' tariff rows afterwards
        qint64 comisiones;   // its commission percentages, kept
    };
    const Caso casos[] = {
        {"priced by two companies, not confirmed: nothing goes", 10, false, 1, false, 2, 1, 2},
        {"priced by two companies, confirmed: both tariff rows go", 10, true, 1, true, 0, 1, 2},
        {"priced by nobody: deleted without the second question", 12, false, 0, true, 0, 1, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString antes = foto();
        ASSERT_TRUE(datos->Pruebas->FindKey({caso.concepto}));
        int preguntas = 0;
        const bool borrado = borrarConcepto(*datos, QStringLiteral("PruebasMedicas"), [&] {
            ++preguntas;
            return caso.respuesta;
        });
        EXPECT_EQ(borrado, caso.borrado);
        EXPECT_EQ(preguntas, caso.preguntas);
        const QString delConcepto = QStringLiteral("CODIGO_PRUEBA = %1").arg(caso.concepto);
        EXPECT_EQ(filas(QStringLiteral("Pruebas"), delConcepto), caso.borrado ? 0 : 1);
        EXPECT_EQ(filas(QStringLiteral("TarifasCompanias"), delConcepto), caso.tarifas);
        EXPECT_EQ(filas(QStringLiteral("TarifasCompanias"),
                        QStringLiteral("CODIGO_PRUEBA <> %1").arg(caso.concepto)),
                  caso.otrasTarifas);
        // Percentages and charge lines keep the code.
        EXPECT_EQ(filas(QStringLiteral("ComisionesDoctores"),
                        QStringLiteral("CODIGO_CONCEPTO = %1").arg(caso.concepto)),
                  caso.comisiones);
        EXPECT_EQ(filas(QStringLiteral("CosteConsulta"), delConcepto), 1);
        if (!caso.borrado) {
            EXPECT_EQ(foto(), antes);
            EXPECT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), caso.concepto);
        }
        tablasDePasoLiberadas();
    }
}

// A row of the cascade that another workstation is editing stops the deletion half way: what
// was already deleted comes back, the error reaches the window.
TEST_P(BorradoCascadaTest, DeletionThatCannotFinishLeavesEverythingAsItWas)
{
    struct Caso
    {
        const char* nombre;
        const char* componente; // the table whose row the other workstation edits
        QVariantList clave;
        bool compania; // a company deletion, else a concept deletion
        qint64 codigo;
    };
    // The first two cases both delete company 1, which works only because the first deletion is
    // undone completely.
    const Caso casos[] = {
        {"company whose last commission percentage is being edited",
         "ComisionesDoctores",
         {1, 11, QStringLiteral("LUIS")},
         true,
         1},
        {"company that is being edited", "Companias", {1}, true, 1},
        {"concept that is being edited", "Pruebas", {10}, false, 10},
        {"concept whose tariff of the second company is being edited",
         "TarifasCompanias",
         {2, 10},
         false,
         10},
    };
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        auto otraTabla = tablaDe(*otra, QString::fromLatin1(caso.componente));
        otraTabla->Open();
        ASSERT_TRUE(otraTabla->FindKey(caso.clave));
        // The edit stays open during the deletion, and this is what makes the row locked for the
        // other connection.
        otraTabla->Edit();

        const QString antes = foto();
        db::Table& catalogo = caso.compania ? *datos->Companias : *datos->Pruebas;
        ASSERT_TRUE(catalogo.FindKey({caso.codigo}));
        try {
            if (caso.compania)
                borrarCompania(*datos, kFormulario, [] { return true; });
            else
                borrarConcepto(*datos, QStringLiteral("PruebasMedicas"), [] { return true; });
            // Reached only if the deletion returned without an exception; a plain false result
            // would count as a failure too.
            ADD_FAILURE() << "the deletion went through a locked row";
        } catch (const db::EDBEngineError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Record locked by another user."));
        }
        EXPECT_EQ(foto(), antes);
        // The undo must also bring the catalogue's cursor back to the row that was to be deleted.
        EXPECT_EQ(
            catalogo
                .FieldByName(caso.compania ? QStringLiteral("COMPANIA") : QStringLiteral("CODIGO_PRUEBA"))
                ->AsInteger(),
            caso.codigo);
        EXPECT_FALSE(datos->Database1->InTransaction());
        tablasDePasoLiberadas();
        // The edit ends before the next case so that each one meets only its own locked row.
        // Otherwise the second case could stop at the percentage of LUIS instead of at the
        // company.
        otraTabla->Cancel();
        otraTabla->Close();
    }
}

// Concept 11 is priced only by company 1, while the other window's filter shows only company 2.
// The deletion must therefore reach a row that this filter hides, and then put the filter back.
TEST_P(BorradoCascadaTest, ConceptTariffFilterQuotesItsCode)
{
    EXPECT_EQ(filtroTarifasConcepto(7), QStringLiteral("(CODIGO_PRUEBA='7')"));
    // The tariff table of another window keeps its own filter once the deletion is over.
    datos->AbrirTabla(datos->TarifasCompanias, QStringLiteral("OtraVentana"));
    datos->TarifasCompanias->setFilter(QStringLiteral("(COMPANIA='2')"));
    datos->TarifasCompanias->setFiltered(true);
    ASSERT_TRUE(datos->Pruebas->FindKey({11}));
    EXPECT_TRUE(borrarConcepto(*datos, QStringLiteral("PruebasMedicas"), [] { return true; }));
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias"), QStringLiteral("CODIGO_PRUEBA = 11")), 0);
    EXPECT_TRUE(datos->TarifasCompanias->Active());
    EXPECT_TRUE(datos->TarifasCompanias->Filtered());
    EXPECT_EQ(datos->TarifasCompanias->Filter(), QStringLiteral("(COMPANIA='2')"));
    // The one visible row is company 2 with concept 10. Without the filter there would be two,
    // since company 1 still prices concept 10.
    EXPECT_EQ(datos->TarifasCompanias->RecordCount(), 1);
    // Released under the same name that claimed it.
    datos->CerrarTabla(datos->TarifasCompanias, QStringLiteral("OtraVentana"));
}

// Parameterized tests run only once their suite is instantiated, here for the database engines.
VELMORA_ENGINE_TESTS(BorradoCascadaTest);

} // namespace
