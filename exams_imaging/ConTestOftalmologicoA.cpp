/*
 * Passes one questionnaire's identity and title to TVentanaCuestionario, with groups that come
 * from a shared function.
 */
#include "exams_imaging/ConTestOftalmologicoA.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcionOftalmologicoA()
{
    // gruposOftalmologia also feeds the driver's questionnaire, so a field changed there changes
    // both windows.
    static const cuestionario::Descripcion d{Cuestionario::OftalmologicoA, "TTestOftalmologicoA",
                                             "TestOftalmologicoA", " Cuestionario de Armas (Oftalmología)",
                                             cuestionario::gruposOftalmologia()};
    return d;
}

} // namespace

TTestOftalmologicoA::TTestOftalmologicoA(QWidget* parent)
    : TVentanaCuestionario(descripcionOftalmologicoA(), parent)
{
}

} // namespace velmora
