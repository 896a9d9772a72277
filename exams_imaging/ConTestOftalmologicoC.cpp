#include "exams_imaging/ConTestOftalmologicoC.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcion()
{
    static const cuestionario::Descripcion d{
        Cuestionario::OftalmologicoC,
        "TTestOftalmologicoC",
        "TestOftalmologicoC",
        " Cuestionario del Conductor (Oftalmología)",
        {
            {"AGUDEZA VISUAL", 0, 0, {{"AGUDEZA_VISUAL_OD", "O.D."}, {"AGUDEZA_VISUAL_OI", "O.I."}}},
            {"ESTENOPEICO", 0, 1, {{"ESTENOPEICO_OD", "O.D."}, {"ESTENOPEICO_OI", "O.I."}}},
            {"",
             1,
             0,
             {{"SENTIDO_LUMINOSO", "Test de Deslumbramiento", "Normal/Anormal"},
              {"EXTRINSECA", "M.O.E.: Motilidad Ocular Extrínseca", "Conservada/No Conservada"},
              {"INTRINSECA", "M.O.I.: Motilidad Ocular Intrínseca", "Conservada/No Conservada"},
              {"ESTEREOPSIS", "Test de Estereopsis", "Positivo/Negativo"}},
             1,
             2},
            {"", 2, 0, {{"OBSERVACIONES", "Observaciones"}, {"CALIFICACION", "Calificación"}}, 1, 2},
        }};
    return d;
}

} // namespace

TTestOftalmologicoC::TTestOftalmologicoC(QWidget* parent) : TVentanaCuestionario(descripcion(), parent) {}

} // namespace velmora
