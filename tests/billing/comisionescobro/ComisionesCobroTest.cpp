// The doctors' commissions of a charge: the amount of a commission, and sequences of what the
// charge window and the daily consultation do to a consultation, checking after every step the
// stored commissions, each doctor's running total, and that the total always equals what is stored
// for the doctor.

#include "ComisionesFixture.h"

#include "billing/ConSeleccionarComisionistas.h"
#include "clinical/RegistrosConsulta.h"
#include "platform/ui/CheckListBox.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

// One row of the rounding table: the percentage applied to the price, rounded to `decimales`, must
// give `esperado`.
struct CasoImporte
{
    double porcentaje;
    double precio;
    int decimales;
    double esperado;
};

// `NumeroDecimales` is a global that outlives the test, so each case puts it back to 2 and the
// suites that run later do not inherit 3 decimals.
class ImporteComisionTest : public ::testing::TestWithParam<CasoImporte>
{
protected:
    void TearDown() override { NumeroDecimales = 2; }
};

TEST_P(ImporteComisionTest, RoundedToTheNumberOfDecimals)
{
    const CasoImporte& caso = GetParam();
    // `importeComision` receives just the percentage and the price, so the number of decimals has
    // to be set before the call.
    NumeroDecimales = caso.decimales;
    EXPECT_DOUBLE_EQ(importeComision(caso.porcentaje, caso.precio), caso.esperado);
}

// The pairs show one amount at two precisions: 12.5 % of 10.01 is 1.25125, giving 1.25 or 1.251.
// 10 % of 33.36 is 3.336 and must become 3.34, which tells rounding from cutting off. A zero
// percentage gives 0 and a negative price keeps its sign.
INSTANTIATE_TEST_SUITE_P(Casos, ImporteComisionTest,
                         ::testing::Values(CasoImporte{10, 33.33, 2, 3.33}, CasoImporte{10, 33.33, 3, 3.333},
                                           CasoImporte{12.5, 10.01, 2, 1.25},
                                           CasoImporte{12.5, 10.01, 3, 1.251},
                                           CasoImporte{10, 33.36, 2, 3.34}, CasoImporte{0, 250, 2, 0},
                                           CasoImporte{10, -50, 2, -5}));

// ---------------------------------------------------------------------------------------------

using Importes = std::map<std::string, std::optional<double>>;

// The tests are mostly written as tables of steps that `recorrer` runs and checks. The expected
// amounts rest on these percentages: for concept 10, ANA 10 % and LUIS 5 %; for concept 20, ANA
// 12.5 % and LUIS nothing; for concept 30, ANA has none.
class ComisionesCobroTest : public ComisionesTest
{
protected:
    // A step is an action plus the complete state expected after it, not the change it makes.
    // Lines and rows that earlier steps left behind must therefore be listed again.
    struct Paso
    {
        const char* nombre;
        std::function<void()> hacer;
        std::map<std::string, double> totales; // a doctor left out has 0 (or empty)
        Importes lineas;                       // COMISION by line text; nullopt = empty
        Importes filas;                        // commissionist rows by "DOCTOR/concept"
    };

    // Keeps an empty commission apart from a commission of 0 by turning a null into nullopt. The
    // tests rely on the difference: a line that earned nothing yet is empty, while a distributed
    // line may hold 0.
    static Importes leidos(const std::map<QString, QVariant>& almacenados)
    {
        Importes resultado;
        for (const auto& [clave, valor] : almacenados)
            resultado[clave.toStdString()] =
                valor.isNull() ? std::nullopt : std::optional<double>(valor.toDouble());
        return resultado;
    }

    // Comparing the sizes catches rows that should not be there, and the loop catches missing ones
    // by name. Together they make the match exact in both directions.
    static void comparar(const Importes& esperados, const Importes& leidos, const char* que)
    {
        EXPECT_EQ(esperados.size(), leidos.size()) << que;
        for (const auto& [clave, valor] : esperados) {
            const auto encontrado = leidos.find(clave);
            if (encontrado == leidos.end()) {
                ADD_FAILURE() << que << ": missing " << clave;
                // A missing key does not end the comparison, so one run reports the differences of
                // the remaining keys too.
                continue;
            }
            EXPECT_EQ(valor.has_value(), encontrado->second.has_value()) << que << ' ' << clave;
            // The line above already reports one side being empty, so amounts are compared just
            // when both exist. The tolerance absorbs binary fractions, not cents.
            if (valor && encontrado->second) {
                EXPECT_NEAR(*valor, *encontrado->second, 1e-9) << que << ' ' << clave;
            }
        }
    }

    // Runs the steps on the same data, each starting from what the one before it left. The order
    // of a table is therefore part of the test, and a step cannot be moved or removed without
    // working out the later amounts again.
    void recorrer(const std::vector<Paso>& pasos)
    {
        for (const Paso& paso : pasos) {
            SCOPED_TRACE(paso.nombre);
            paso.hacer();
            // An ASSERT inside `hacer` leaves the lambda but not this loop. Stopping here avoids a
            // trail of failures from steps built on a broken state.
            if (HasFatalFailure())
                return;
            comprobarInvariante();
            for (const char* doctor : {"ANA", "LUIS", "PEPE"}) {
                // A doctor missing from `totales` is still checked, against 0. An empty total
                // counts as 0 as well, so a doctor who was never credited and one whose earnings
                // were all taken back both pass.
                const auto esperado = paso.totales.find(doctor);
                EXPECT_NEAR(total(QString::fromLatin1(doctor)).value_or(0.0),
                            esperado == paso.totales.end() ? 0.0 : esperado->second, 1e-9)
                    << doctor;
            }
            comparar(paso.lineas, leidos(lineas()), "lines");
            comparar(paso.filas, leidos(filasComisionistas()), "commissionist rows");
            comprobarUsuarios();
        }
    }

    // "Cobro" in the commissionist path: the charge's lines get their invoice number, then, with
    // the users table unfiltered, the dialog opens on the consultation; `marcar` ticks or unticks
    // doctors before "&Aceptar". The ticks the dialog proposed are returned.
    std::map<QString, bool> cobrar(const std::map<QString, bool>& marcar = {})
    {
        // Comes before the dialog because the earnings are worked out from lines that have an
        // invoice number; a line without one earns nothing.
        numerarCobro();
        std::map<QString, bool> propuestos;
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TSeleccionarComisionistas"), [&](QDialog& dialogo) {
            auto& ventana = static_cast<TSeleccionarComisionistas&>(dialogo);
            for (int i = 0; i < ventana.Lista->lineCount(); ++i) {
                const QString doctor = ventana.Lista->lineText(i);
                // The tick is read before it is changed, so the result holds what the dialog
                // proposed. Doctors absent from `marcar` keep that proposal.
                propuestos[doctor] = ventana.Lista->isChecked(i);
                if (const auto m = marcar.find(doctor); m != marcar.end())
                    ventana.Lista->setChecked(i, m->second);
            }
            ventana.BotonAceptar->click();
            return ventana.result();
        });
        {
            // The charge window stands on the consultation's author, whose name the receipt
            // prints, and finds it there afterwards.
            UsuariosSinFiltro todos(*datos);
            EXPECT_TRUE(datos->Doctores->Locate(QStringLiteral("DOCTOR"), {QStringLiteral("PEPE")}));
            seleccionarComisionistas(nullptr);
            EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("PEPE"));
        }
        EXPECT_TRUE(guion.allUsed());
        return propuestos;
    }

    // The invoice number of the charge in hand on every line of it that has none.
    void numerarCobro()
    {
        db::Table& coste = *datos->CosteConsulta;
        // Counts up on each call, even when no line needs a number. Numbers may be skipped but are
        // not reused within a test.
        const qint64 numero = ++m_ultimaFactura;
        // Walks the lines of the charge that is open, so those of other doctors' charges keep
        // their state. `abrirCobro` decides which charge that is.
        for (coste.First(); !coste.IsEmpty() && !coste.Eof(); coste.Next()) {
            // Printing again must leave an already charged line under its first number.
            if (!datos->CosteConsultaNUMERO_FACTURA->IsNull())
                continue;
            coste.Edit();
            datos->CosteConsultaNUMERO_FACTURA->setAsInteger(numero);
            coste.Post();
        }
    }

    void borrarConsulta()
    {
        RegistrosConsulta registros(*datos);
        EXPECT_TRUE(registros.borrar(paciente, dia));
    }

    // GoogleTest builds a new fixture object for each test, so numbering starts again at 1.
    qint64 m_ultimaFactura = 0;
};

TEST_P(ComisionesCobroTest, LinePathKeepsEveryTotalEqualToTheStoredCommissions)
{
    // A price edits the line; nullopt stands for opening the editor and cancelling it.
    const auto precio = [this](const char* texto, std::optional<double> nuevo) {
        editarLinea(QString::fromLatin1(texto), nuevo);
    };
    recorrer({
        {"line with a percentage",
         [&] { anadirLinea(QStringLiteral("CONSULTA"), 10, 33.33); },
         {{"ANA", 3.33}},
         {{"CONSULTA", 3.33}},
         {}},
        {"line without a percentage row",
         [&] { anadirLinea(QStringLiteral("SIN COMISION"), 30, 50); },
         {{"ANA", 3.33}},
         {{"CONSULTA", 3.33}, {"SIN COMISION", std::nullopt}},
         {}},
        {"price changed",
         [&] { precio("CONSULTA", 120.0); },
         {{"ANA", 12}},
         {{"CONSULTA", 12}, {"SIN COMISION", std::nullopt}},
         {}},
        {"editor cancelled",
         [&] { precio("CONSULTA", std::nullopt); },
         {{"ANA", 12}},
         {{"CONSULTA", 12}, {"SIN COMISION", std::nullopt}},
         {}},
        {"percentage changed, line edited again",
         [&] {
             // The new percentage alone moves nothing. The cancelled edit that follows keeps the
             // price of 120 but still takes the old commission back and works it out again, so 12
             // becomes 24.
             porcentaje(10, QStringLiteral("ANA"), 20.0);
             precio("CONSULTA", std::nullopt);
         },
         {{"ANA", 24}},
         {{"CONSULTA", 24}, {"SIN COMISION", std::nullopt}},
         {}},
        {"line of another doctor's charge",
         [&] {
             // The commission goes to the doctor of the open charge: LUIS gets 5 % of 100, and
             // ANA's 24 stays as it was.
             abrirCobro(QStringLiteral("LUIS"));
             anadirLinea(QStringLiteral("LUIS CONSULTA"), 10, 100);
             EXPECT_EQ(datos->CosteConsultaDESCRIPCION->AsString(), QStringLiteral("LUIS CONSULTA"));
         },
         {{"ANA", 24}, {"LUIS", 5}},
         {{"CONSULTA", 24}, {"SIN COMISION", std::nullopt}, {"LUIS CONSULTA", 5}},
         {}},
        {"percentage row deleted, then the line",
         [&] {
             abrirCobro(QStringLiteral("ANA"));
             // The percentage disappears before the line does, so the 24 to take back can only
             // come from the amount stored on the line. Working it out again at this point would
             // leave ANA with money that no line explains.
             quitarPorcentaje(10, QStringLiteral("ANA"));
             borrarLinea(QStringLiteral("CONSULTA"));
         },
         {{"LUIS", 5}},
         {{"SIN COMISION", std::nullopt}, {"LUIS CONSULTA", 5}},
         {}},
        {"commission rounded",
         [&] {
             // Each line is rounded on its own before it is credited: 12.5 % of 10.01 is stored as
             // 1.25, and the two lines give ANA 2.50. Adding unrounded amounts would let the total
             // drift from the stored lines.
             anadirLinea(QStringLiteral("RADIOGRAFIA"), 20, 10.01);
             anadirLinea(QStringLiteral("OTRA RADIOGRAFIA"), 20, 10.01);
         },
         {{"ANA", 2.5}, {"LUIS", 5}},
         {{"SIN COMISION", std::nullopt},
          {"LUIS CONSULTA", 5},
          {"RADIOGRAFIA", 1.25},
          {"OTRA RADIOGRAFIA", 1.25}},
         {}},
    });
}

TEST_P(ComisionesCobroTest, RoutinesLeaveTheChargeRangeAndItsCurrentLine)
{
    anadirLinea(QStringLiteral("PRIMERA"), 10, 100);
    anadirLinea(QStringLiteral("SEGUNDA"), 10, 40);
    // Moves to the first of the two lines, because the last one added is already current and would
    // not show a routine that loses its place.
    ASSERT_TRUE(situarLinea(QStringLiteral("PRIMERA")));
    // Taking back and adding again must cancel out: PRIMERA goes from 10 to empty and back to 10,
    // while SEGUNDA keeps its 4.
    restarComision(*datos);
    sumarComision(*datos);
    EXPECT_EQ(datos->CosteConsultaDESCRIPCION->AsString(), QStringLiteral("PRIMERA"));
    EXPECT_TRUE(datos->CosteConsulta->rangeActive());
    EXPECT_EQ(datos->CosteConsulta->RecordCount(), 2);
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 10.0, 1e-9);
    comprobarUsuarios();

    // Routines on an empty charge do nothing.
    abrirCobro(QStringLiteral("PEPE"));
    sumarComision(*datos);
    restarComision(*datos);
    EXPECT_TRUE(datos->CosteConsulta->IsEmpty());
    // ANA still has 10 from PRIMERA and 4 from SEGUNDA, so the calls on PEPE's empty charge
    // touched nobody else's total.
    EXPECT_EQ(total(QStringLiteral("ANA")).value_or(0), 14.0);
    comprobarUsuarios();
}

TEST_P(ComisionesCobroTest, CommissionistPathKeepsEveryTotalEqualToTheStoredEarnings)
{
    // In this mode adding a line stores no commission. Earnings appear when the charge is made and
    // the ticked doctors are known.
    ModoComisiones = QStringLiteral("SI");
    std::map<QString, bool> propuestos;
    const Importes tresLineasVacias{
        {"CONSULTA", std::nullopt}, {"RADIOGRAFIA", std::nullopt}, {"REVISION", std::nullopt}};
    recorrer({
        {"lines added move nothing",
         [&] {
             anadirLinea(QStringLiteral("CONSULTA"), 10, 200);
             anadirLinea(QStringLiteral("RADIOGRAFIA"), 20, 100);
             anadirLinea(QStringLiteral("REVISION"), 10, 50);
         },
         {},
         tresLineasVacias,
         {}},
        {"charged with LUIS ticked",
         [&] {
             // ANA earns 10 % of 200 + 50 and 12.5 % of 100, so 25 + 12.5 = 37.5; LUIS earns 5 %
             // of 250, so 12.5. Each line holds the sum over the ticked doctors: CONSULTA is 15 %
             // of 200, or 30. Lines and totals both add up to 50.
             propuestos = cobrar({{QStringLiteral("LUIS"), true}});
             const std::map<QString, bool> esperados{{QStringLiteral("ANA"), true},
                                                     {QStringLiteral("LUIS"), false},
                                                     {QStringLiteral("PEPE"), false}};
             EXPECT_EQ(propuestos, esperados);
         },
         {{"ANA", 37.5}, {"LUIS", 12.5}},
         {{"CONSULTA", 30}, {"RADIOGRAFIA", 12.5}, {"REVISION", 7.5}},
         {{"ANA/10", 25}, {"ANA/20", 12.5}, {"LUIS/10", 12.5}, {"LUIS/20", 0}}},
        {"printed again with the same choice",
         [&] {
             // The earlier earnings are replaced, not added to, so the amounts match the previous
             // step. LUIS was not proposed the first time and now is.
             propuestos = cobrar();
             EXPECT_TRUE(propuestos[QStringLiteral("LUIS")]); // he earns from the consultation
             EXPECT_FALSE(propuestos[QStringLiteral("PEPE")]);
         },
         {{"ANA", 37.5}, {"LUIS", 12.5}},
         {{"CONSULTA", 30}, {"RADIOGRAFIA", 12.5}, {"REVISION", 7.5}},
         {{"ANA/10", 25}, {"ANA/20", 12.5}, {"LUIS/10", 12.5}, {"LUIS/20", 0}}},
        {"ANA unticked",
         [&] {
             // ANA's rows disappear and the lines shrink to LUIS's share: 10, 0 and 2.5.
             // RADIOGRAFIA holds 0 instead of being empty, because it was distributed to a doctor
             // with no percentage for it.
             cobrar({{QStringLiteral("ANA"), false}});
         },
         {{"LUIS", 12.5}},
         {{"CONSULTA", 10}, {"RADIOGRAFIA", 0}, {"REVISION", 2.5}},
         {{"LUIS/10", 12.5}, {"LUIS/20", 0}}},
        {"a line deleted, printed again",
         [&] {
             // Charging again reworks the earnings from the lines that remain, so LUIS falls from
             // 12.5 to 5 % of 200, which is 10.
             borrarLinea(QStringLiteral("REVISION"));
             cobrar({{QStringLiteral("ANA"), false}});
         },
         {{"LUIS", 10}},
         {{"CONSULTA", 10}, {"RADIOGRAFIA", 0}},
         {{"LUIS/10", 10}, {"LUIS/20", 0}}},
        {"every line deleted and the window closed",
         [&] {
             borrarLinea(QStringLiteral("CONSULTA"));
             borrarLinea(QStringLiteral("RADIOGRAFIA"));
             ASSERT_TRUE(datos->CosteConsulta->IsEmpty());
             UsuariosSinFiltro todos(*datos);
             // With no line left there is nothing to charge again, so the stored rows and the
             // totals they fed have to be withdrawn by this call.
             anularComisionistas(*datos, paciente, dia);
         },
         {},
         {},
         {}},
        {"charged again with the proposed choice",
         [&] {
             anadirLinea(QStringLiteral("CONSULTA"), 10, 200);
             anadirLinea(QStringLiteral("OTRA CONSULTA"), 10, 100);
             // LUIS's earlier tick is forgotten along with his earnings, and the proposal is ANA
             // alone again. She earns 10 % of 200 and of 100, 30 in all.
             cobrar();
         },
         {{"ANA", 30}},
         {{"CONSULTA", 20}, {"OTRA CONSULTA", 10}},
         {{"ANA/10", 30}}},
    });
}

TEST_P(ComisionesCobroTest, TwoChargesOfOneConsultationKeepEachOthersEarnings)
{
    // Percentages of concept 10: ANA 10 %, LUIS 5 %. ANA charges 200 and LUIS 100 of the same
    // consultation; the earnings are the consultation's, worked out from both charged lines.
    ModoComisiones = QStringLiteral("SI");
    // Both charges count for both doctors: ANA gets 10 % of 300 and LUIS 5 % of 300. Each line
    // carries 15 % of its own price, 30 for DE ANA and 15 for DE LUIS.
    const std::map<std::string, double> ambas{{"ANA", 30}, {"LUIS", 15}};
    const Importes lineasAmbas{{"DE ANA", 30}, {"DE LUIS", 15}};
    const Importes filasAmbas{{"ANA/10", 30}, {"LUIS/10", 15}};
    recorrer({
        {"ANA's charge made with LUIS ticked",
         [&] {
             anadirLinea(QStringLiteral("DE ANA"), 10, 200);
             cobrar({{QStringLiteral("LUIS"), true}});
         },
         {{"ANA", 20}, {"LUIS", 10}},
         {{"DE ANA", 30}},
         {{"ANA/10", 20}, {"LUIS/10", 10}}},
        {"LUIS's charge of the same consultation made",
         [&] {
             abrirCobro(QStringLiteral("LUIS"));
             anadirLinea(QStringLiteral("DE LUIS"), 10, 100);
             // No ticks are given: both doctors already earn from the consultation, so both are
             // proposed and keep their share.
             cobrar();
         },
         ambas, lineasAmbas, filasAmbas},
        {"ANA's charge printed again keeps LUIS's charge's earnings",
         [&] {
             abrirCobro(QStringLiteral("ANA"));
             // The open charge holds just DE ANA, yet the result must still include DE LUIS.
             // Working from the open charge alone would drop ANA back to 20 and LUIS to 10.
             cobrar();
         },
         ambas, lineasAmbas, filasAmbas},
        {"a line added to a third charge and not charged earns nothing",
         [&] {
             abrirCobro(QStringLiteral("PEPE"));
             // This line never gets an invoice number, because `cobrar` runs on ANA's charge. Had
             // it counted, ANA would rise from 30 to 130.
             anadirLinea(QStringLiteral("DE PEPE"), 10, 1000);
             abrirCobro(QStringLiteral("ANA"));
             cobrar();
         },
         ambas,
         {{"DE ANA", 30}, {"DE LUIS", 15}, {"DE PEPE", std::nullopt}},
         filasAmbas},
    });
    EXPECT_TRUE(consultaCobrada(*datos, paciente, dia));
}

// Deleting a consultation takes its charge lines away and nothing else: the doctors' totals, the
// commissionist rows and the cash row of the paid visit stay as they were.
TEST_P(ComisionesCobroTest, DeletingAConsultationLeavesTheCommissionsAndTheCashAsTheyAre)
{
    // The second pass runs on what the first left behind, including its totals. That is why
    // amounts are compared with a reading taken just before the deletion and not with fixed
    // figures.
    for (const bool comisionistas : {false, true}) {
        SCOPED_TRACE(comisionistas ? "commissionist path" : "line path");
        ModoComisiones = comisionistas ? QStringLiteral("SI") : QStringLiteral("NO");
        if (comisionistas) { // the consultation again, after the first case deleted it
            ASSERT_EQ(RegistrosConsulta(*datos).crear(paciente, dia, QStringLiteral("OTRA VEZ")),
                      RegistrosConsulta::Creacion::Creada);
        }
        abrirCobro(QStringLiteral("ANA"));
        anadirLinea(QStringLiteral("ANA HOY"), 10, 100);
        abrirCobro(QStringLiteral("LUIS"));
        anadirLinea(QStringLiteral("LUIS HOY"), 10, 100);
        if (comisionistas)
            cobrar({{QStringLiteral("LUIS"), true}});
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Cajas (FECHA, INGRESO, CONCEPTO) VALUES (?, ?, ?)"),
                        {dia, 200.0, QStringLiteral("CONSULTA P1")}, QStringLiteral("Cajas"))
            .finish();
        const std::optional<double> ana = total(QStringLiteral("ANA"));
        const std::optional<double> luis = total(QStringLiteral("LUIS"));
        ASSERT_TRUE(ana.has_value());
        ASSERT_TRUE(luis.has_value());
        const std::map<QString, QVariant> filasAntes = filasComisionistas();
        // Confirms that each pass really took its own path: commissionist rows exist only in the
        // second one.
        EXPECT_EQ(filasAntes.empty(), !comisionistas);

        borrarConsulta();

        EXPECT_TRUE(lineas().empty());
        // Compared exactly, without a tolerance, because deleting the consultation should do no
        // arithmetic on the totals.
        EXPECT_EQ(total(QStringLiteral("ANA")), ana);
        EXPECT_EQ(total(QStringLiteral("LUIS")), luis);
        EXPECT_EQ(filasComisionistas(), filasAntes);
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM Cajas")).toInt(), 1);
        comprobarUsuarios();
        // Removes the cash row so that the next pass again finds exactly one.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Cajas"), {}, QStringLiteral("Cajas"))
            .finish();
    }
}

// A line whose doctor is no longer a user keeps its commission when it is taken back: there is no
// total it could come from. The other doctors' lines give theirs back as before.
TEST_P(ComisionesCobroTest, TakingBackTheCommissionOfADeletedDoctorsLineLeavesTheLine)
{
    abrirCobro(QStringLiteral("PEPE"));
    // PEPE needs a percentage before his line is added; otherwise it would carry no commission to
    // take back.
    porcentaje(10, QStringLiteral("PEPE"), 10.0);
    anadirLinea(QStringLiteral("DE PEPE"), 10, 100);
    abrirCobro(QStringLiteral("ANA"));
    anadirLinea(QStringLiteral("DE ANA"), 10, 100);
    ASSERT_NEAR(total(QStringLiteral("PEPE")).value_or(0), 10.0, 1e-9);
    // Deletes the user row directly, so his line and its commission of 10 stay behind.
    datos->Database1
        ->execWrite(QStringLiteral("DELETE FROM Doctores WHERE DOCTOR = ?"), {QStringLiteral("PEPE")},
                    QStringLiteral("Doctores"))
        .finish();

    abrirCobro(QStringLiteral("PEPE"));
    ASSERT_TRUE(situarLinea(QStringLiteral("DE PEPE")));
    restarComision(*datos);
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 10.0, 1e-9);
    abrirCobro(QStringLiteral("ANA"));
    ASSERT_TRUE(situarLinea(QStringLiteral("DE ANA")));
    // ANA still has a total, so her line is emptied and her 10 goes back to 0.
    restarComision(*datos);
    EXPECT_TRUE(datos->CosteConsultaCOMISION->IsNull());
    comparar({{"DE PEPE", 10}, {"DE ANA", std::nullopt}}, leidos(lineas()), "lines");
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 0.0, 1e-9);
    comprobarUsuarios();
}

TEST_P(ComisionesCobroTest, ALockedDoctorRowLeavesLineAndTotalAgreeing)
{
    // A second connection plays the other workstation. Its Edit below locks ANA's row until Cancel
    // is called.
    auto otraEstacion = openStore();
    db::Table doctores(*otraEstacion, datos->Doctores->definition());
    doctores.Open();
    ASSERT_TRUE(doctores.Locate(QStringLiteral("DOCTOR"), {QStringLiteral("ANA")}));
    doctores.Edit();

    // Adding: the line is posted, its commission neither stored nor credited.
    EXPECT_THROW(anadirLinea(QStringLiteral("CONSULTA"), 10, 33.33), db::EDBEngineError);
    // The failure must not leave the table in edit mode, and the new line must still be the
    // current one.
    EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->CosteConsultaDESCRIPCION->AsString(), QStringLiteral("CONSULTA"));
    EXPECT_TRUE(datos->CosteConsultaCOMISION->IsNull());
    comparar({{"CONSULTA", std::nullopt}}, leidos(lineas()), "lines");
    // Empty, not 0: the total was never written.
    EXPECT_FALSE(total(QStringLiteral("ANA")).has_value());
    comprobarUsuarios();

    // With the row released, `sumarComision` completes the same line, so the user does not have to
    // enter it again.
    doctores.Cancel();
    sumarComision(*datos);
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 3.33, 1e-9);

    // Taking back: the line keeps what its doctor's total still holds.
    doctores.Edit();
    EXPECT_THROW(restarComision(*datos), db::EDBEngineError);
    // Emptying the line first and failing on the total would leave ANA credited with 3.33 that no
    // line explains.
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 3.33, 1e-9);
    comparar({{"CONSULTA", 3.33}}, leidos(lineas()), "lines");
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 3.33, 1e-9);
    comprobarUsuarios();
    doctores.Cancel();
}

// Another workstation is changing ANA's total: this charge's commission waits its turn and is
// credited once the other one lets the row go, instead of failing.
TEST_P(ComisionesCobroTest, ACommissionWaitsForTheDoctorRowAnotherWorkstationHolds)
{
    EsperaTotalDoctor = 60000; // far longer than the test needs
    // Holds the main thread until the other one has the lock, so the charge is sure to find the
    // row taken.
    std::latch sostenida(1);
    std::string fallo;
    std::thread otroPuesto([&] {
        // An exception leaving a thread function ends the whole program, so its text is kept and
        // checked after the join.
        try {
            // The thread opens a connection of its own, so the two sides compete for the row as
            // separate workstations would.
            auto conexion = openStore(QStringLiteral("Puesto2"));
            db::Table doctores(*conexion, datos->Doctores->definition());
            doctores.Open();
            if (!doctores.Locate(QStringLiteral("DOCTOR"), {QStringLiteral("ANA")}))
                throw std::runtime_error("no ANA");
            doctores.Edit();
            sostenida.count_down();
            // Let go only once this charge is seen waiting for the row.
            QElapsedTimer reloj;
            reloj.start();
            // The limit of 30 seconds lies below the 60 the charge may wait. If no wait is ever
            // counted, the thread still lets go and the test ends.
            while (datos->Database1->recordLockWaits() == 0 && reloj.elapsed() < 30000)
                std::this_thread::yield();
            doctores.Cancel();
        } catch (const std::exception& error) {
            // Without this release a failure to find ANA would leave the main thread blocked on
            // the latch.
            fallo = error.what();
            sostenida.count_down();
        }
    });
    sostenida.wait();
    EXPECT_NO_THROW(anadirLinea(QStringLiteral("CONSULTA"), 10, 33.33));
    // Joining first makes it valid to read `fallo`, which the other thread writes.
    otroPuesto.join();
    EXPECT_EQ(fallo, "");
    // Exactly one wait shows that the charge really met the lock and did not just arrive after it
    // was released.
    EXPECT_EQ(datos->Database1->recordLockWaits(), 1);
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 3.33, 1e-9);
    comparar({{"CONSULTA", 3.33}}, leidos(lineas()), "lines");
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 3.33, 1e-9);
    comprobarUsuarios();
}

TEST_P(ComisionesCobroTest, ALockedCommissionistRowRollsTheWholeDistributionBack)
{
    ModoComisiones = QStringLiteral("SI");
    anadirLinea(QStringLiteral("CONSULTA"), 10, 200);
    // Sets up a finished distribution to fall back to: ANA 10 % of 200, LUIS 5 %, and the line
    // their sum of 30.
    cobrar({{QStringLiteral("LUIS"), true}});
    const Importes lineasAntes{{"CONSULTA", 30}};
    const Importes filasAntes{{"ANA/10", 20}, {"LUIS/10", 10}};
    comparar(lineasAntes, leidos(lineas()), "lines");
    comparar(filasAntes, leidos(filasComisionistas()), "commissionist rows");

    auto otraEstacion = openStore();
    db::Table doctores(*otraEstacion, datos->Doctores->definition());
    doctores.Open();
    ASSERT_TRUE(doctores.Locate(QStringLiteral("DOCTOR"), {QStringLiteral("LUIS")}));
    // LUIS's row is the one locked so that the failure comes midway, with part of the work already
    // done.
    doctores.Edit();

    {
        UsuariosSinFiltro todos(*datos);
        // The dialog is built and its handler called directly, so the exception reaches
        // EXPECT_THROW without passing through Qt's signal handling.
        TSeleccionarComisionistas ventana;
        // ANA's earnings were already taken back when LUIS's row refuses the change.
        EXPECT_THROW(ventana.BotonAceptarClick(), db::EDBEngineError);
        EXPECT_NE(ventana.result(), QDialog::Accepted);
    }
    comparar(lineasAntes, leidos(lineas()), "lines");
    comparar(filasAntes, leidos(filasComisionistas()), "commissionist rows");
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 20, 1e-9);
    EXPECT_NEAR(total(QStringLiteral("LUIS")).value_or(0), 10, 1e-9);
    // The record in memory must agree as well as the stored one; a rollback in the database alone
    // could leave the window showing a value that was undone.
    EXPECT_NEAR(datos->CosteConsultaCOMISION->AsFloat(), 30, 1e-9);
    EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
    comprobarUsuarios();

    // The close of the emptied charge fails whole too.
    borrarLinea(QStringLiteral("CONSULTA"));
    // The deleted line left both doctors' rows in place, and LUIS's lock is still held. ANA must
    // keep her 20 although her own row is free.
    EXPECT_THROW(anularComisionistas(*datos, paciente, dia), db::EDBEngineError);
    comparar(filasAntes, leidos(filasComisionistas()), "commissionist rows");
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 20, 1e-9);
    comprobarUsuarios();
    doctores.Cancel();
}

// Supplies the instantiation the TEST_P cases above need; `ImporteComisionTest` has its own and
// does not depend on it.
VELMORA_ENGINE_TESTS(ComisionesCobroTest);

} // namespace
} // namespace velmora::test
