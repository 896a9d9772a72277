/*
 * Describes one questionnaire as constant data and passes it to TVentanaCuestionario, leaving the
 * window's behaviour to that base.
 */
#include "exams_imaging/ConTestMedicinaInternaC.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionMedicinaInternaC()
{
    // A function-local static is initialised once and outlives the windows that refer to it.
    // Groups are positional: title, two numbers, then field name and caption pairs. The field name
    // is the first text of a pair; changing the second alters only the wording.
    static const cuestionario::Descripcion d{
        Cuestionario::MedicinaInternaC,
        "TTestMedicinaInternaC",
        "TestMedicinaInternaC",
        " Cuestionario del Conductor (Medicia Interna)",
        {
            {"",
             0,
             0,
             {{"SENTIDO", "Sentido del Oido"},
              {"MOTILIDAD", "Motilidad"},
              {"CARDIO_CIRCULATORIO", "S. Cardio-Circulatorio"},
              {"TA", "T.A."}}},
            {"Pulso", 1, 0, {{"FRECUENCIA", "Frecuencia"}, {"RITMO", "Ritmo"}}},
            {"",
             2,
             0,
             {{"A_RESPIRATORIO", "A. Respiratorio"},
              {"ENF_METABOLICAS", "Enf.Metabólicas"},
              {"SIS_NERVIOSO_MUSCULAR", "S. Nervioso y Muscular"},
              {"TOXICODEPENDENCIA", "Tóxicodependencias"},
              {"OBSERVACIONES", "Observaciones"},
              {"CALIFICACION", "Calificación"}}},
        }};
    return d;
}

} // namespace

TTestMedicinaInternaC::TTestMedicinaInternaC(QWidget* parent)
    : TVentanaCuestionario(descripcionMedicinaInternaC(), parent)
{
}

} // namespace velmora
