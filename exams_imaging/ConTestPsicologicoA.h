#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario de Armas (Psicología)": the firearms psychology questionnaire (Test6), one row per
// consultation.
class TTestPsicologicoA : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestPsicologicoA(QWidget* parent = nullptr);
};

} // namespace velmora
