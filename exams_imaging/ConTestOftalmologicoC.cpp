/*
 * Passes one questionnaire's identity and title to TVentanaCuestionario, with groups from a shared
 * function.
 */
#include "exams_imaging/ConTestOftalmologicoC.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionOftalmologicoC()
{
    // Only the identity, names and title are set here; the groups are those of the firearms
    // questionnaire too.
    static const cuestionario::Descripcion d{
        Cuestionario::OftalmologicoC, "TTestOftalmologicoC", "TestOftalmologicoC",
        " Cuestionario del Conductor (Oftalmología)", cuestionario::gruposOftalmologia()};
    return d;
}

} // namespace

TTestOftalmologicoC::TTestOftalmologicoC(QWidget* parent)
    : TVentanaCuestionario(descripcionOftalmologicoC(), parent)
{
}

} // namespace velmora
