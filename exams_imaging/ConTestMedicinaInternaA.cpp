/*
 * Supplies the fixed description of one questionnaire and hands it to TVentanaCuestionario, which
 * does the rest; the class adds no behaviour of its own.
 */
#include "exams_imaging/ConTestMedicinaInternaA.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionMedicinaInternaA()
{
    // Built once, on the first call, and kept until the program ends, so the reference stays valid
    // for each window opened later. A group gives its title, two numbers, then pairs of field name
    // and caption. Here no two groups repeat the same first two numbers, and no field name appears
    // twice.
    static const cuestionario::Descripcion d{
        Cuestionario::MedicinaInternaA,
        "TTestMedicinaInternaA",
        "TestMedicinaInternaA",
        " Cuestionario de Armas (Medicia Interna)",
        {
            {"Agudeza Auditiva :", 0, 0, {{"RINE", "Rine"}, {"WEBER", "Weber"}}},
            {"Equilibrio :", 0, 1, {{"SEGMENTARIAS", "Segmentarias"}, {"VESTIBULARES", "Vestibulares"}}},
            {"",
             1,
             0,
             {{"DEDO_NARIZ", "Dedo-Nariz"},
              {"EPILEPSIA", "Epilepsia"},
              {"TEMBLOR", "Temblor Intencional o Grandes Oscilaciones"}},
             1,
             2},
            {"Dinamometría :", 2, 0, {{"MD", "M.D."}, {"MI", "M.I."}}},
            {"Aparato Locomotor :", 2, 1, {{"MIEMBRO_D", "Miembro D."}, {"MIEMBRO_I", "Miembro I."}}},
            {"",
             3,
             0,
             {{"HIPERTENSION", "Hipertensión Intracraneal"},
              {"TOXICO_A", "Tóxicodependencias"},
              {"SECUELA", "Enfermedad o secuela no incluída"},
              {"OBSERVACIONES", "Observaciones"},
              {"CALIFICACION", "Calificación"}},
             1,
             2},
        }};
    return d;
}

} // namespace

// The description is fetched while the base is being constructed, which works because it depends
// on no member of this class.
TTestMedicinaInternaA::TTestMedicinaInternaA(QWidget* parent)
    : TVentanaCuestionario(descripcionMedicinaInternaA(), parent)
{
}

} // namespace velmora
