#pragma once

#include "exams_imaging/VentanaCuestionario.h"

namespace velmora {

// "Cuestionario de Armas (Medicia Interna)": the firearms internal-medicine questionnaire (Test4), one row
// per consultation.
class TTestMedicinaInternaA : public TVentanaCuestionario
{
    Q_OBJECT

public:
    explicit TTestMedicinaInternaA(QWidget* parent = nullptr);
};

} // namespace velmora
