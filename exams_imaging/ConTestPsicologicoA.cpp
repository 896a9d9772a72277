/*
 * Holds the groups, fields and captions of one questionnaire as constant data and gives them to
 * TVentanaCuestionario, which the class extends with nothing more.
 */
#include "exams_imaging/ConTestPsicologicoA.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionPsicologicoA()
{
    // Field names must stay distinct although captions repeat: "A C" stands for AC in one group
    // and AC2 in another, "E R" for ER and ER2, and "T M R" for TMR and TMR1. Values in a group
    // are positional, so the first group has to write false and {} to reach its final 200, while
    // groups that need no later value simply stop earlier. The static is built on the first call
    // and then shared by reference.
    static const cuestionario::Descripcion d{
        Cuestionario::PsicologicoA,
        "TTestPsicologicoA",
        "TestPsicologicoA",
        " Cuestionario de Armas (Psicología)",
        {
            {"ESTADO MENTAL",
             0,
             0,
             {{"INTELIGENCIA", "Inteligencia"},
              {"PSICOSIS", "Psicosis"},
              {"NEUROSIS", "Neurosis"},
              {"PSICOPATIAS", "Psicopatías"},
              {"DEPRESIONES", "Depresiones"},
              {"OBSERVACIONES", "Observaciones"},
              {"CALIFICACION", "Calificación"}},
             3,
             1,
             false,
             {},
             200},
            {"ATENC. DISCRIMINATIVA", 0, 1, {{"TMRA", "T M R A"}, {"AC", "A C"}, {"ER", "E R"}}, 1, 1, true},
            {"RESIST. A LA FATIGA",
             1,
             1,
             {{"TMR", "T M R"}, {"AC2", "A C"}, {"ER2", "E R"}, {"D1", "D 1"}, {"D2", "D 2"}},
             1,
             1,
             true,
             "TIEMPO DE REACCION DISCRIMINATIVA"},
            {"", 2, 1, {{"TMR1", "T M R"}, {"DMR", "D M R"}, {"TMT", "T M T"}, {"DMT", "D M T"}}, 1, 1, true},
            {"ANTICIPACION DE LA VELOCIDAD",
             0,
             2,
             {{"NRL", "R N L"}, {"NPR", "N P"}, {"TMP", "T M P"}, {"DMP", "D M P"}, {"NR", "N R"}},
             1,
             1,
             true},
            {"TOMA DE DECISIONES",
             1,
             2,
             {{"TMRA_DECISIONES", "T M R A"},
              {"TMRE_DECISIONES", "T M R E"},
              {"PPRA_DECISIONES", "P P R A"},
              {"PPRE_DECISIONES", "P P R E"},
              {"PNC_DECISIONES", "P N C"}},
             2,
             1,
             true},
        }};
    return d;
}

} // namespace

TTestPsicologicoA::TTestPsicologicoA(QWidget* parent)
    : TVentanaCuestionario(descripcionPsicologicoA(), parent)
{
}

} // namespace velmora
