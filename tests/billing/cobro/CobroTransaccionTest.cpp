// "Cobro" as one transaction: the invoice number, the numbered lines and the cash row stand or
// fall together, the receipt is laid out once they are stored, and a second workstation never
// gets the same number.
#include "billing/cobro/CobroFixture.h"

#include "billing/Cobro.h"
#include "core/ReglasDatos.h"
#include "platform/db/Errors.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QFile>
#include <latch>
#include <stdexcept>
#include <thread>

namespace velmora::test {
namespace {

// A receipt reduced to the lines, with a handler that runs while the charge's transaction is open.
const char* const kPlantillaPrueba = R"({
  "format": "velmora-report", "version": 1, "documentName": "Prueba",
  "page": {"size": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "pipeline": "CosteConsulta",
  "bands": {
    "detail": {"name": "ppDetailBand1", "height": 6, "beforePrint": "Durante", "components": [
      {"type": "dbText", "name": "ppDescripcion", "field": "DESCRIPCION", "x": 0, "y": 0, "width": 80, "height": 5}
    ]}
  }
})";

class CobroTransaccionTest : public CobroTest
{
protected:
    void SetUp() override
    {
        CobroTest::SetUp();
        if (!datos)
            return;
        const QString ruta = folder.path(QStringLiteral("prueba.rtm"));
        QFile fichero(ruta);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(kPlantillaPrueba);
        fichero.close();
        recibo.loadTemplate(ruta);
        recibo.bindPipeline(QStringLiteral("CosteConsulta"), datos->CosteConsulta);
        situarConsulta();
        for (db::Table* t : {datos->CosteConsulta, datos->Cajas, datos->TarifasCompanias})
            t->Open();
        cobro = std::make_unique<CobroConsulta>(*datos, VentanaCobro::ConsultaDiaria);
        cobro->situar(QStringLiteral("ANA"));
        ASSERT_TRUE(cobro->anadirLinea(1));
        ASSERT_TRUE(cobro->anadirLinea(2));
    }

    void TearDown() override
    {
        cobro.reset();
        CobroTest::TearDown();
    }

    // The second workstation charges the same consultation after this one read its lines, which
    // it still shows unnumbered.
    void cobrarEnOtroPuesto()
    {
        ASSERT_FALSE(cobro->cobrada());
        puesto2 = segundoPuesto();
        for (db::Table* t :
             {puesto2->Consulta, puesto2->Pacientes, puesto2->Companias, puesto2->TarifasCompanias,
              puesto2->CosteConsulta, puesto2->Cajas, puesto2->Contadores})
            t->Open();
        ASSERT_TRUE(puesto2->Consulta->FindKey({kPaciente, kFechaConsulta}));
        ASSERT_TRUE(puesto2->Pacientes->FindKey({kPaciente}));
        ASSERT_TRUE(puesto2->Companias->FindKey({kCompania}));
        CobroConsulta cobro2(*puesto2, VentanaCobro::ConsultaDiaria);
        cobro2.situar(QStringLiteral("ANA"));
        report::Report recibo2;
        recibo2.loadTemplate(folder.path(QStringLiteral("prueba.rtm")));
        recibo2.bindPipeline(QStringLiteral("CosteConsulta"), puesto2->CosteConsulta);
        recibo2.setHandler(QStringLiteral("Durante"), [] {});
        ASSERT_NE(cobro2.cobrar(recibo2), nullptr);
        ASSERT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
        ASSERT_FALSE(cobro->cobrada()) << "this workstation's copy is stale";
    }

    report::Report recibo;
    std::unique_ptr<CobroConsulta> cobro;
    std::unique_ptr<TDatos> puesto2;
};

TEST_P(CobroTransaccionTest, AChargeMadeMeanwhileElsewhereIsNotMadeASecondTime)
{
    recibo.setHandler(QStringLiteral("Durante"), [] {});
    cobrarEnOtroPuesto();
    try {
        cobro->cobrar(recibo);
        FAIL() << "charged twice";
    } catch (const ConsultaYaCobrada& e) {
        EXPECT_EQ(e.message(), QStringLiteral("La consulta ya está cobrada con la factura Nº 00001."));
    }
    EXPECT_EQ(contador().toLongLong(), 1) << "no second invoice number";
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1) << "no second cash row";
    EXPECT_TRUE(cobro->cobrada()) << "the lines are shown as stored";
}

TEST_P(CobroTransaccionTest, ALineChargedMeanwhileElsewhereIsNotDeleted)
{
    cobrarEnOtroPuesto();
    bool devuelta = false;
    EXPECT_THROW(cobro->borrarLinea([&] { devuelta = true; }), ConsultaYaCobrada);
    EXPECT_FALSE(devuelta) << "nothing is given back for a line that stays";
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_TRUE(cobro->cobrada());
    EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);

    // An open line is deleted, with what goes with it, in one step.
    datos->Database1->exec(QStringLiteral("UPDATE CosteConsulta SET NUMERO_FACTURA = NULL"));
    datos->CosteConsulta->Refresh();
    cobro->borrarLinea([&] { devuelta = true; });
    EXPECT_TRUE(devuelta);
    EXPECT_EQ(numerosDeLineas(), (QStringList{""}));
}

TEST_P(CobroTransaccionTest, AReceiptThatCannotBeLaidOutLeavesTheChargeMadeAndIsLaidOutAgain)
{
    recibo.setHandler(QStringLiteral("Durante"),
                      [] { throw std::runtime_error("la impresora se ha quedado sin papel"); });
    EXPECT_THROW(cobro->cobrar(recibo), std::runtime_error);
    EXPECT_EQ(contador().toLongLong(), 1);
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
    EXPECT_TRUE(cobro->cobrada()) << "the charge stands without its receipt";

    // "Cobro" again lays the receipt out without numbering or booking the charge a second time.
    recibo.setHandler(QStringLiteral("Durante"), [] {});
    ASSERT_NE(cobro->cobrar(recibo), nullptr);
    EXPECT_EQ(contador().toLongLong(), 1);
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
}

TEST_P(CobroTransaccionTest, AFailureAfterTheNumberIsTakenLeavesNothingBehind)
{
    // The store refuses to number the lines, once the cash row is written and the number taken.
    if (GetParam() == db::Engine::SQLite) {
        datos->Database1->exec(
            QStringLiteral("CREATE TRIGGER sin_numero BEFORE UPDATE OF NUMERO_FACTURA ON CosteConsulta "
                           "BEGIN SELECT RAISE(ABORT, 'numeración rechazada'); END"));
    } else {
        datos->Database1->exec(
            QStringLiteral("CREATE FUNCTION sin_numero() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'numeración rechazada'; END $$"));
        datos->Database1->exec(QStringLiteral("CREATE TRIGGER sin_numero BEFORE UPDATE OF NUMERO_FACTURA "
                                              "ON CosteConsulta FOR EACH ROW EXECUTE FUNCTION sin_numero()"));
    }
    recibo.setHandler(QStringLiteral("Durante"), [] {});
    EXPECT_ANY_THROW(cobro->cobrar(recibo));
    EXPECT_TRUE(contador().isNull()) << "the number taken is given back";
    EXPECT_EQ(numerosDeLineas(), (QStringList{"", ""}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 0);
    EXPECT_FALSE(cobro->cobrada());
    EXPECT_EQ(cobro->total(), std::optional<double>(30.5));
}

TEST_P(CobroTransaccionTest, TwoWorkstationsChargingAtOnceGetDistinctNumbers)
{
    // The second workstation charges another patient's consultation.
    const QString otro = QStringLiteral("0000000043");
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", otro},
                               {"NOMBRE", QStringLiteral("Ana")},
                               {"APELLIDOS", QStringLiteral("Pérez")},
                               {"COMPANIA", kCompania}});
    anadirConsulta(otro, kFechaConsulta, QStringLiteral("Dolor"));

    // It works on a thread of its own (its connections belong to it): it prepares its charge,
    // then makes "Cobro" while this workstation's charge holds the invoice counter.
    std::latch preparado(1);
    std::latch adelante(1);
    std::latch acabado(1);
    std::unique_ptr<TDatos> puesto2;
    QVariant sesion; // its PostgreSQL session
    qint64 numero2 = 0;
    std::string fallo;
    std::thread hilo([&] {
        try {
            puesto2 = segundoPuesto();
            for (db::Table* t :
                 {puesto2->Consulta, puesto2->Pacientes, puesto2->Companias, puesto2->TarifasCompanias,
                  puesto2->CosteConsulta, puesto2->Cajas, puesto2->Contadores})
                t->Open();
            if (!puesto2->Consulta->FindKey({otro, kFechaConsulta}) || !puesto2->Pacientes->FindKey({otro}) ||
                !puesto2->Companias->FindKey({kCompania}))
                throw std::runtime_error("the other consultation is not there");
            CobroConsulta cobro2(*puesto2, VentanaCobro::ConsultaDiaria);
            cobro2.situar(QStringLiteral("LUIS"));
            if (!cobro2.anadirLinea(3))
                throw std::runtime_error("no concept 3");
            report::Report recibo2;
            recibo2.loadTemplate(folder.path(QStringLiteral("prueba.rtm")));
            recibo2.bindPipeline(QStringLiteral("CosteConsulta"), puesto2->CosteConsulta);
            recibo2.setHandler(QStringLiteral("Durante"), [] {});
            if (GetParam() == db::Engine::PostgreSQL)
                sesion = puesto2->Database1->scalar(QStringLiteral("SELECT pg_backend_pid()"));
            preparado.count_down();
            adelante.wait();
            if (!cobro2.cobrar(recibo2) || !cobro2.cobrada())
                throw std::runtime_error("not charged");
            numero2 = puesto2->CosteConsultaNUMERO_FACTURA->AsInteger();
        } catch (const std::exception& error) {
            fallo = error.what();
            preparado.count_down();
        }
        acabado.wait();
        puesto2.reset();
    });
    preparado.wait();
    // On PostgreSQL a third connection watches the other workstation's session.
    std::unique_ptr<db::Database> observador;
    if (fallo.empty() && GetParam() == db::Engine::PostgreSQL)
        observador = openStore(QStringLiteral("Observador"));

    // While this workstation's charge holds the invoice counter (its number taken, its commit to
    // come), the other one waits (on PostgreSQL for the counter's lock, seen in its session; on
    // SQLite for the store's write lock) instead of being refused.
    bool probado = false;
    recibo.setHandler(QStringLiteral("Durante"), [] {});
    datos->Contadores->AfterPost = [&](db::Table&) {
        if (probado)
            return;
        probado = true;
        adelante.count_down();
        if (!observador)
            return;
        const QString espera = QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = ?");
        QElapsedTimer reloj;
        reloj.start();
        while (observador->scalar(espera, {sesion}).toString() != QLatin1String("Lock") &&
               reloj.elapsed() < 30000)
            std::this_thread::yield();
        EXPECT_EQ(observador->scalar(espera, {sesion}).toString(), QStringLiteral("Lock"));
    };
    const auto paginas = cobro->cobrar(recibo);
    acabado.count_down();
    hilo.join();
    ASSERT_NE(paginas, nullptr);
    ASSERT_TRUE(probado);

    // Once this charge is committed, the other one takes the next number.
    EXPECT_EQ(fallo, "");
    EXPECT_EQ(numero2, 2);
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_EQ(contador().toLongLong(), 2);
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 2);
}

TEST_P(CobroTransaccionTest, ALineAddedElsewhereWhileTheChargeIsMadeWaitsForItAndIsRefused)
{
    // The second workstation, on a thread of its own (its connections belong to it), has the same
    // charge open and adds a concept while this workstation's "Cobro" is under way.
    std::latch preparado(1);
    std::latch adelante(1);
    std::latch acabado(1);
    std::unique_ptr<TDatos> puesto2;
    std::string resultado;
    std::thread hilo([&] {
        try {
            puesto2 = segundoPuesto();
            for (db::Table* t :
                 {puesto2->Consulta, puesto2->Companias, puesto2->TarifasCompanias, puesto2->CosteConsulta})
                t->Open();
            if (!puesto2->Consulta->FindKey({kPaciente, kFechaConsulta}) ||
                !puesto2->Companias->FindKey({kCompania}))
                throw std::runtime_error("the consultation is not there");
            CobroConsulta cobro2(*puesto2, VentanaCobro::ConsultaDiaria);
            cobro2.situar(QStringLiteral("ANA"));
            preparado.count_down();
            adelante.wait();
            try {
                cobro2.anadirLinea(3);
                resultado = "added";
            } catch (const ConsultaYaCobrada& cobrada) {
                resultado = "refused " + cobrada.numero().toStdString();
            }
        } catch (const std::exception& error) {
            resultado = error.what();
            preparado.count_down();
        }
        acabado.wait();
        puesto2.reset();
    });
    preparado.wait();

    // Once this charge has taken its number, the other workstation goes; its addition waits for
    // the consultation until this charge is committed.
    bool esperada = false;
    recibo.setHandler(QStringLiteral("Durante"), [] {});
    datos->Contadores->AfterPost = [&](db::Table&) {
        adelante.count_down();
        if (!puesto2)
            return;
        QElapsedTimer reloj;
        reloj.start();
        while (puesto2->Database1->recordLockWaits() == 0 && reloj.elapsed() < 10000)
            std::this_thread::yield();
        esperada = puesto2->Database1->recordLockWaits() > 0;
    };
    const auto paginas = cobro->cobrar(recibo);
    datos->Contadores->AfterPost = nullptr;
    acabado.count_down();
    hilo.join();
    ASSERT_NE(paginas, nullptr);

    EXPECT_TRUE(esperada) << "the addition waited for the charge";
    EXPECT_EQ(resultado, "refused 00001");
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"})) << "no unnumbered line in the invoice";
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
    EXPECT_DOUBLE_EQ(datos->Database1->scalar(QStringLiteral("SELECT INGRESO FROM Cajas")).toDouble(), 30.5);
}

TEST(ConceptoCajaTest, TextOfTheCashRow)
{
    EXPECT_EQ(conceptoCaja(QStringLiteral("0000000042"), QStringLiteral("  García Núñez "),
                           QStringLiteral(" Juan "), QDate(2026, 3, 10)),
              QStringLiteral("Paciente : 0000000042  García Núñez, Juan (Consulta : 10/03/2026)"));
    const QString largo = conceptoCaja(QStringLiteral("0000000042"), QString(90, QLatin1Char('A')),
                                       QStringLiteral("Juan"), QDate(2026, 3, 10));
    EXPECT_EQ(largo.size(), 100) << "the field holds 100 characters";
}

VELMORA_ENGINE_TESTS(CobroTransaccionTest);

} // namespace
} // namespace velmora::test
