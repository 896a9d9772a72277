// The history of modifications without its windows: how a snapshot is shown and "Cierre" of
// every open consultation.
#include "ModificacionesFixture.h"

#include "clinical/VisoresModificaciones.h"
#include "core/EdicionCatalogo.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Checks the text forms of a modification snapshot and cerrarConsultasAbiertas, which writes the
// user as closer into the open rows of Consulta. The closing tests share two helpers:
// retenerConsulta has a second TDatos hold one row in edit, and cerrarHastaLaRetenida then runs
// the closing into that row and accepts only the record-lock error. After that a test looks at
// which rows got a closer, cancels the held edit and closes again to see the remainder finished.
TEST(NumeroInstantanea, PaddedToFourDigitsAndNeverCut)
{
    const struct
    {
        int numero;
        const char* texto;
    } casos[] = {{1, "0001"}, {7, "0007"}, {9999, "9999"}, {12345, "12345"}};
    for (const auto& c : casos)
        EXPECT_EQ(numeroInstantanea(c.numero), QString::fromLatin1(c.texto)) << c.numero;
    // The line form carries the user and parts its fields with semicolons; the sheet form further
    // down leaves the user out.
    EXPECT_EQ(lineaInstantanea({QDate(2026, 3, 5), 7, QStringLiteral("LUIS")}),
              QStringLiteral("05/03/2026;(0007);LUIS"));
    EXPECT_EQ(hojaInstantanea({QDate(2026, 3, 5), 7, {}}), QStringLiteral("05/03/2026 (0007)"));
    EXPECT_EQ(hojaInstantanea({QDate(2026, 3, 5), 12345, {}}), QStringLiteral("05/03/2026 (12345)"));
}

class CierreConsultasTest : public ModificacionesTest
{
protected:
    // Another workstation editing the consultation of `paciente` on `fecha`: it holds the row.
    std::unique_ptr<TDatos> retenerConsulta(const QString& paciente, const QDate& fecha)
    {
        // The caller must keep the returned TDatos for as long as the row has to stay held.
        auto otro = segundoPuesto();
        db::Table& suya = *otro->Consulta;
        suya.Open();
        // EXPECT and not ASSERT, since a fatal assertion needs a void function; the callers look
        // at HasFailure() before they go on.
        EXPECT_TRUE(suya.FindKey({paciente, fecha}));
        suya.Edit();
        return otro;
    }

    // Runs the closing, which a held row stops with the record-lock error.
    void cerrarHastaLaRetenida()
    {
        try {
            cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP"));
            ADD_FAILURE() << "the held row stops the run";
        } catch (const std::exception& error) {
            // An exception of another kind fails the test here and shows its own text.
            EXPECT_TRUE(esRegistroBloqueado(error)) << error.what();
        }
    }
};

TEST_P(CierreConsultasTest, ClosesEveryOpenConsultationToTheUserAndKeepsEarlierClosers)
{
    anadirConsulta(kPaciente, QDate(2026, 1, 5), QStringLiteral("A"));
    // The fourth argument gives this row a closer beforehand, so it does not count as open.
    anadirConsulta(kPaciente, QDate(2026, 2, 5), QStringLiteral("B"), QStringLiteral("LUIS"));
    anadirConsulta(kPaciente2, QDate(2026, 1, 7), QStringLiteral("C"));
    const auto antes = tablasCompartidas(QStringLiteral("Consulta"));

    // Three rows but a count of 2: the one LUIS closed is neither counted nor rewritten.
    EXPECT_EQ(cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP")), 2);
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 1, 5)), QStringLiteral("ANA"));
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 2, 5)), QStringLiteral("LUIS"));
    EXPECT_EQ(cerrador(kPaciente2, QDate(2026, 1, 7)), QStringLiteral("ANA"));
    EXPECT_EQ(tablasCompartidas(QStringLiteral("Consulta")), antes);
    EXPECT_FALSE(datos->Consulta->rangeActive()) << "no range is left on Consulta";

    // Nothing left to close.
    EXPECT_EQ(cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP")), 0);
}

TEST_P(CierreConsultasTest, ARowAnotherWorkstationHoldsStopsTheRunAndWhatWasClosedStays)
{
    anadirConsulta(kPaciente, QDate(2026, 1, 5), QStringLiteral("A"));
    anadirConsulta(kPaciente2, QDate(2026, 1, 7), QStringLiteral("B"));
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", "00003"}, {"NOMBRE", "Carla"}, {"APELLIDOS", "Cano"}});
    anadirConsulta(QStringLiteral("00003"), QDate(2026, 1, 9), QStringLiteral("C"));

    // The held row is the second of the three in the order the run takes them, so one row is
    // closed before the failure and one is never reached.
    const auto otro = retenerConsulta(kPaciente2, QDate(2026, 1, 7));
    ASSERT_FALSE(HasFailure());
    db::Table& suya = *otro->Consulta;
    cerrarHastaLaRetenida();
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 1, 5)), QStringLiteral("ANA"));
    EXPECT_EQ(cerrador(kPaciente2, QDate(2026, 1, 7)), QString());
    EXPECT_EQ(cerrador(QStringLiteral("00003"), QDate(2026, 1, 9)), QString());
    EXPECT_FALSE(datos->Consulta->rangeActive());

    // Once the row is let go, running it again finishes.
    suya.Cancel();
    // The count is 2, the row that was held and the one behind it; the row closed by the first run
    // is not counted again.
    EXPECT_EQ(cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP")), 2);
    EXPECT_EQ(cerrador(kPaciente2, QDate(2026, 1, 7)), QStringLiteral("ANA"));
    EXPECT_EQ(cerrador(QStringLiteral("00003"), QDate(2026, 1, 9)), QStringLiteral("ANA"));
}

TEST_P(CierreConsultasTest, AHeldRowInALaterBatchKeepsTheEarlierBatchesAndTheRowsBeforeIt)
{
    // More open consultations than one transaction closes, the held one well into the second.
    const QDate primera(2025, 1, 1);
    constexpr int kAbiertasCierre = 230;
    constexpr int kRetenida = 160;
    // One transaction around the 230 inserts, committed before the other workstation looks for its
    // row.
    datos->Database1->StartTransaction();
    for (int d = 0; d < kAbiertasCierre; ++d)
        anadirConsulta(kPaciente, primera.addDays(d), QStringLiteral("M"));
    datos->Database1->Commit();

    const auto otro = retenerConsulta(kPaciente, primera.addDays(kRetenida));
    ASSERT_FALSE(HasFailure());
    db::Table& suya = *otro->Consulta;
    cerrarHastaLaRetenida();
    // Offsets 99 and 100 lie on either side of the hundredth row, and 159 is the last one before
    // the held row.
    for (int d : {0, 99, 100, kRetenida - 1})
        EXPECT_EQ(cerrador(kPaciente, primera.addDays(d)), QStringLiteral("ANA")) << d;
    // The held row itself, its neighbour and the last row of all must still be open.
    for (int d : {kRetenida, kRetenida + 1, kAbiertasCierre - 1})
        EXPECT_EQ(cerrador(kPaciente, primera.addDays(d)), QString()) << d;

    // The rows it closed are not kept locked.
    suya.Cancel();
    // Edit takes the row lock, so it would throw here if the failed run still held row 159.
    ASSERT_TRUE(suya.FindKey({kPaciente, primera.addDays(kRetenida - 1)}));
    suya.Edit();
    suya.Cancel();
    // 230 - 160 = 70 rows remain, from the held one to the last.
    EXPECT_EQ(cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP")),
              kAbiertasCierre - kRetenida);
    EXPECT_EQ(cerrador(kPaciente, primera.addDays(kAbiertasCierre - 1)), QStringLiteral("ANA"));
}

TEST_P(CierreConsultasTest, AnEditInProgressHereIsStoredFirstAndTheRowInHandShowsItsCloser)
{
    anadirConsulta(kPaciente, QDate(2026, 1, 5), QStringLiteral("A"));
    anadirConsulta(kPaciente, QDate(2026, 2, 5), QStringLiteral("B"));
    // Another window of this workstation holds Consulta and is editing a row of it.
    ReclamoTabla hub(*datos->Consulta, QStringLiteral("ConsultaDiaria"));
    db::Table& consulta = *hub;
    ASSERT_TRUE(consulta.FindKey({kPaciente, QDate(2026, 2, 5)}));
    consulta.Edit();
    // Left unposted on purpose: the closing has to store this text itself before it writes the
    // closer.
    datos->ConsultaDIAGNOSTICO->setAsString(QStringLiteral("Motivo nuevo"));

    // The row being edited counts as open too, which makes 2.
    EXPECT_EQ(cerrarConsultasAbiertas(*datos, QStringLiteral("ConsultaDiariaP")), 2);
    EXPECT_EQ(consulta.State(), db::DataSetState::Browse);
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 2, 5)), QStringLiteral("ANA"));
    // Asked of the database and not of the cursor, so that only a stored text passes.
    EXPECT_EQ(datos->Database1
                  ->scalar(QStringLiteral("SELECT DIAGNOSTICO FROM Consulta WHERE CODIGO_PACIENTE = ? AND "
                                          "FECHA = ?"),
                           {kPaciente, datos->Database1->toSql(db::FieldType::Date, QDate(2026, 2, 5))})
                  .toString(),
              QStringLiteral("Motivo nuevo"));
    // The row the cursor stands on is read again, not shown as it was before the run.
    ASSERT_FALSE(consulta.IsEmpty());
    // The cursor now stands on the January row, not on the February one that was being edited.
    EXPECT_EQ(datos->ConsultaFECHA->AsDate(), QDate(2026, 1, 5));
    EXPECT_EQ(datos->ConsultaUSUARIO->AsString(), QStringLiteral("ANA"));
}

VELMORA_ENGINE_TESTS(CierreConsultasTest);

} // namespace
} // namespace velmora::test
