#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario del Conductor (Oftalmología)": the driver's ophthalmology questionnaire (Test2), one row per
// consultation.
class TTestOftalmologicoC : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestOftalmologicoC(QWidget* parent = nullptr);
};

} // namespace velmora
