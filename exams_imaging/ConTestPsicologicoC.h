#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario del Conductor (Psicología)": the driver's psychology questionnaire (Test3), one row per
// consultation.
class TTestPsicologicoC : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestPsicologicoC(QWidget* parent = nullptr);
};

} // namespace velmora
