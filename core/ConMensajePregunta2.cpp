/*
 * Gives the shared question dialog the caption "Continuar" and the texts of question2Text;
 * QuestionDialog does the rest.
 */
#include "core/ConMensajePregunta2.h"

#include "core/Mensajes.h"

namespace velmora {

TMensajePregunta2* MensajePregunta2 = nullptr;

TMensajePregunta2::TMensajePregunta2(QWidget* parent) : QuestionDialog(QStringLiteral("Continuar"), parent)
{
    setObjectName(QStringLiteral("TMensajePregunta2"));
}

void TMensajePregunta2::PonerMensaje(int numero)
{
    setQuestion(numero, question2Text(numero));
}

} // namespace velmora
