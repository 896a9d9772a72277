// The dental mode's notices: the doctor's range, deleting a notice once its prosthesis line is
// marked as told, a notice whose line is gone, two workstations, and the agenda's button.

#include "patients_agenda/AvisosPacientes.h"
#include "patients_agenda/ConAvisoPacientes.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "platform/ui/DBGrid.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::test {
namespace {

// Checks the notices that tell a doctor a prosthesis line is ready to be passed on to the patient.
// A notice in AuxAvisos points to a line of EntradaProtesisLineas by entry and number, and
// deleting it also marks that line SI. The functions tested work on the shared AuxAvisos cursor,
// so a test that deletes first sets the doctor's range, then moves to a notice with situarEn, then
// calls eliminarAviso. Results are read back with separate statements, apart from that cursor.
class AvisosPacientesTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so it is
        // checked before the data is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int numero : {1, 2})
            datos->Database1
                ->execWrite(
                    QStringLiteral("INSERT INTO EntradaProtesisLineas (NUMERO_ENTRADA, AUTO, DESCRIPCION) "
                                   "VALUES (?, ?, ?)"),
                    {QStringLiteral("E1"), numero, QStringLiteral("Corona")},
                    QStringLiteral("EntradaProtesisLineas"))
                .finish();
        // ANA: two notices with a line, one whose line is gone; LUIS: one.
        aviso(QStringLiteral("ANA"), QStringLiteral("1"), 1);
        aviso(QStringLiteral("ANA"), QStringLiteral("1"), 2);
        aviso(QStringLiteral("ANA"), QStringLiteral("2"), 9);
        aviso(QStringLiteral("LUIS"), QStringLiteral("3"), 1);
    }
    void aviso(const QString& doctor, const QString& paciente, int numero)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO AuxAvisos (DOCTOR, CODIGO_PACIENTE, NUMERO_ENTRADA, AUTO, "
                               "DESCRIPCION) VALUES (?, ?, ?, ?, ?)"),
                {doctor, paciente, QStringLiteral("E1"), numero, QStringLiteral("Corona")},
                QStringLiteral("AuxAvisos"))
            .finish();
    }
    // ANA's notices of line `numero`.
    qint64 avisos(int numero)
    {
        return guardado(QStringLiteral("SELECT count(*) FROM AuxAvisos WHERE DOCTOR = 'ANA' AND AUTO = ?"),
                        {numero})
            .toLongLong();
    }
    QString avisado(int numero)
    {
        return guardado(QStringLiteral("SELECT AVISADO FROM EntradaProtesisLineas WHERE AUTO = ?"), {numero})
            .toString();
    }
    void situarEn(int numero) { ASSERT_TRUE(datos->AuxAvisos->Locate(QStringLiteral("AUTO"), {numero})); }
    void elegirDoctor(const QString& doctor)
    {
        datos->AuxAgendaDoctor->Edit();
        datos->AuxAgendaDoctorDOCTOR->setAsString(doctor);
        datos->AuxAgendaDoctor->Post();
    }
};

// The result tells whether the doctor has notices, and the range bounds what the cursor counts: 3
// of the 4 rows for ANA, 1 for LUIS. The quote in O'NADIE has to be taken as part of the name.
TEST_P(AvisosPacientesTest, RangeShowsOnlyTheDoctorsNotices)
{
    EXPECT_TRUE(rangoAvisosDoctor(*datos, QStringLiteral("ANA")));
    EXPECT_EQ(datos->AuxAvisos->RecordCount(), 3);
    EXPECT_TRUE(rangoAvisosDoctor(*datos, QStringLiteral("LUIS")));
    EXPECT_EQ(datos->AuxAvisos->RecordCount(), 1);
    EXPECT_FALSE(rangoAvisosDoctor(*datos, QStringLiteral("O'NADIE")));
}

TEST_P(AvisosPacientesTest, TheNoticesAreShownOnlyToADoctorWhoHasSomeAndTheRangeGoesAfterwards)
{
    const struct
    {
        QString doctor;
        int vistos; // notices shown; -1: nothing shown
    } casos[] = {{QStringLiteral("ANA"), 3}, {QStringLiteral("LUIS"), 1}, {QStringLiteral("O'NADIE"), -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.doctor.toStdString());
        // Stays at -1 unless the callback runs; a 0 would mean that it ran with nothing to show.
        int vistos = -1;
        mostrarAvisosDoctor(*datos, c.doctor, QStringLiteral("Prueba"), [&] {
            EXPECT_TRUE(datos->EntradaProtesisLineas->Active()) << "the lines are there to be marked";
            vistos = int(datos->AuxAvisos->RecordCount());
        });
        EXPECT_EQ(vistos, c.vistos);
        EXPECT_FALSE(datos->AuxAvisos->rangeActive());
    }
    // A failing window leaves no range behind either.
    EXPECT_THROW(mostrarAvisosDoctor(*datos, QStringLiteral("ANA"), QStringLiteral("Prueba"),
                                     [] { throw std::runtime_error("sin ventana"); }),
                 std::runtime_error);
    EXPECT_FALSE(datos->AuxAvisos->rangeActive());
}

TEST_P(AvisosPacientesTest, DeletingANoticeMarksItsLineOrKeepsItWhenTheLineIsGone)
{
    struct Caso
    {
        int numero;
        bool borrado;
        const char* avisado;
    };
    // The notice that is kept stands between two that are deleted, so the last case also shows
    // that a refusal does not hinder the next deletion.
    const std::vector<Caso> casos{{1, true, "SI"}, {9, false, ""}, {2, true, "SI"}};
    ASSERT_TRUE(rangoAvisosDoctor(*datos, QStringLiteral("ANA")));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.numero);
        situarEn(caso.numero);
        EXPECT_EQ(eliminarAviso(*datos), caso.borrado);
        EXPECT_EQ(avisos(caso.numero), caso.borrado ? 0 : 1);
        EXPECT_EQ(avisado(caso.numero), caso.avisado);
    }
    // LUIS's notice with the same line number was not touched.
    EXPECT_EQ(guardado(QStringLiteral("SELECT count(*) FROM AuxAvisos WHERE DOCTOR = 'LUIS'")).toLongLong(),
              1);
    EXPECT_EQ(datos->EntradaProtesisLineas->State(), db::DataSetState::Browse);
}

TEST_P(AvisosPacientesTest, ANoticeDeletedElsewhereIsNotDeletedTwice)
{
    ASSERT_TRUE(rangoAvisosDoctor(*datos, QStringLiteral("ANA")));
    situarEn(1);
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    puesto2
        ->execWrite(QStringLiteral("DELETE FROM AuxAvisos WHERE DOCTOR = ? AND AUTO = ?"),
                    {QStringLiteral("ANA"), 1}, QStringLiteral("AuxAvisos"))
        .finish();
    // The row is already gone, yet the result is true and the line is marked. The total then
    // matters: 4 notices less the one deleted by the other workstation leaves 3, so no neighbour
    // went in its place.
    EXPECT_TRUE(eliminarAviso(*datos));
    EXPECT_EQ(avisado(1), "SI");
    // The other two notices of ANA and the one of LUIS are all still there.
    EXPECT_EQ(guardado(QStringLiteral("SELECT count(*) FROM AuxAvisos")).toLongLong(), 3);
}

TEST_P(AvisosPacientesTest, AgendaButtonShowsThePickedDoctorsNoticesInTheDentalModeOnly)
{
    struct Caso
    {
        const char* nombre;
        QString notas;
        QString doctor;
        bool dialogo;
    };
    const std::vector<Caso> casos{
        {"dental, doctor with notices", "NO", "ANA", true},
        {"dental, doctor without notices", "NO", "PEPE", false},
        {"notes variant too: daily consultation instead", "SI", "ANA", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Both modes are global and are set before the window is built. They outlive the test,
        // hence the return to NO at the end.
        ModoDental = QStringLiteral("SI");
        ModoNotasAgenda = caso.notas;
        TCitasAgenda v;
        elegirDoctor(caso.doctor);
        ScriptedDialogs guion;
        int filas = -1;
        QString etiqueta;
        if (caso.dialogo)
            guion.onDialog(QStringLiteral("TAvisoPacientes"), [&](QDialog& d) {
                auto& avisos = static_cast<TAvisoPacientes&>(d);
                // Runs while the dialog is open, with the range on: the count is ANA's 3, and
                // situarEn lands on her notice before the button deletes it.
                etiqueta = avisos.Caja2->text();
                filas = int(datos->AuxAvisos->RecordCount());
                situarEn(1);
                avisos.BotonEliminar->click();
                return int(QDialog::Accepted);
            });
        v.BCDiariaClick();
        EXPECT_TRUE(guion.allUsed());
        if (caso.dialogo) {
            EXPECT_EQ(etiqueta, "Avisos del Dr./Dra.:  ANA");
            EXPECT_EQ(filas, 3);
            EXPECT_EQ(avisado(1), "SI");
            EXPECT_EQ(avisos(1), 0);
        } else {
            // With nothing scripted, allUsed has nothing to miss; the empty seen list is what
            // shows that no dialog came up.
            EXPECT_TRUE(guion.seen().isEmpty());
        }
        EXPECT_FALSE(datos->AuxAvisos->rangeActive());
        v.close();
    }
    ModoDental = QStringLiteral("NO");
    ModoNotasAgenda = QStringLiteral("NO");
}

VELMORA_ENGINE_TESTS(AvisosPacientesTest);

} // namespace
} // namespace velmora::test
