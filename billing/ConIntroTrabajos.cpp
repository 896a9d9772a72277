/*
 * Fixes the shared add dialog to lines bound for Paciente.
 */
#include "billing/ConIntroTrabajos.h"

namespace velmora {

TIntroTrabajos::TIntroTrabajos(QWidget* parent)
    : TDialogoAltaLinea(DestinoLinea::Paciente, QStringLiteral("TIntroTrabajos"), parent)
{
}

} // namespace velmora
