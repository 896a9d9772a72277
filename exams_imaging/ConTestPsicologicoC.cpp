/*
 * Holds the groups, fields and captions of one questionnaire as constant data and gives them to
 * TVentanaCuestionario, which the class extends with nothing more.
 */
#include "exams_imaging/ConTestPsicologicoC.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionPsicologicoC()
{
    // Titles do not identify a group: "Atención Concentrada" heads three of them, told apart by
    // the two numbers after the title, 1 0, 1 2 and 2 1. Field names do not repeat, even where
    // captions do, as with NC1 and NC2, both shown as "N C". The five OTRAS_PRUEBAS fields have
    // blank captions, so only their names distinguish them. Values are positional, so false and {}
    // are written out where a group needs the number that follows them.
    static const cuestionario::Descripcion d{
        Cuestionario::PsicologicoC,
        "TTestPsicologicoC",
        "TestPsicologicoC",
        " Cuestionario del Conductor (Psicología)",
        {
            {"Aptitudes Psicomotoras (TODOS)",
             0,
             0,
             {{"TMD", "T M D"}, {"DMD", "D M D"}},
             1,
             1,
             true,
             "Vdad. Anticipación"},
            {"Coord. Bimanual Visomotora", 0, 1, {{"TT", "T T"}, {"NT", "N T"}, {"PE", "P E"}}, 1, 1, true},
            {"PRIMERA", 0, 2, {{"AC1", "A C"}, {"ER", "E R"}}, 1, 1, true, "Tº de Reac. Mult.     I G"},
            {"Atención Concentrada",
             1,
             0,
             {{"NC2", "N C"}, {"TMR2", "T M R"}, {"TMRA2", "T M R A"}},
             1,
             1,
             true,
             "y Resistencia a la Monotonía"},
            {"Tº de Reac. Mult.", 1, 1, {{"RD", "R D"}}, 1, 1, true},
            {"Atención Concentrada", 1, 2, {{"AC2", "A C"}}, 1, 1, true},
            {"Tº de Reac. Mult.",
             2,
             0,
             {{"NC1", "N C"}, {"TMR1", "T M R"}, {"TMRA1", "T M R A"}},
             1,
             1,
             true},
            {"Atención Concentrada", 2, 1, {{"ER2", "E R"}}, 1, 1, true},
            {"Otras Pruebas",
             0,
             3,
             {{"OTRAS_PRUEBAS1", ""},
              {"OTRAS_PRUEBAS2", ""},
              {"OTRAS_PRUEBAS3", ""},
              {"OTRAS_PRUEBAS4", ""},
              {"OTRAS_PRUEBAS5", ""}},
             2,
             1,
             false,
             {},
             200},
            {"",
             2,
             2,
             {{"OBSERVACIONES", "Observaciones"}, {"CALIFICACION", "Calificación"}},
             1,
             2,
             false,
             {},
             260},
        }};
    return d;
}

} // namespace

TTestPsicologicoC::TTestPsicologicoC(QWidget* parent)
    : TVentanaCuestionario(descripcionPsicologicoC(), parent)
{
}

} // namespace velmora
