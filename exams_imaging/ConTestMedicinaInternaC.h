#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario del Conductor (Medicia Interna)": the driver's internal-medicine questionnaire (Test1), one
// row per consultation.
class TTestMedicinaInternaC : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestMedicinaInternaC(QWidget* parent = nullptr);
};

} // namespace velmora
