#include "exams_imaging/ConTestOftalmologicoA.h"

namespace velmora {

namespace {

const cuestionario::Descripcion& descripcion()
{
    static const cuestionario::Descripcion d{Cuestionario::OftalmologicoA, "TTestOftalmologicoA",
                                             "TestOftalmologicoA", " Cuestionario de Armas (Oftalmología)",
                                             cuestionario::gruposOftalmologia()};
    return d;
}

} // namespace

TTestOftalmologicoA::TTestOftalmologicoA(QWidget* parent) : TVentanaCuestionario(descripcion(), parent) {}

} // namespace velmora
