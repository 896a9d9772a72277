#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario de Armas (Oftalmología)": the firearms ophthalmology questionnaire (Test5), one row per
// consultation.
class TTestOftalmologicoA : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestOftalmologicoA(QWidget* parent = nullptr);
};

} // namespace velmora
