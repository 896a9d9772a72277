#pragma once

#include "core/ConMensajePregunta.h"

namespace velmora {

// Yes/no questions answered with "Continuar" or "Cancelar".
class TMensajePregunta2 : public QuestionDialog
{
    Q_OBJECT
public:
    explicit TMensajePregunta2(QWidget* parent = nullptr);

    void PonerMensaje(int numero);
};

// The second question dialog of the run; set by the start-up.
extern TMensajePregunta2* MensajePregunta2;

} // namespace velmora
