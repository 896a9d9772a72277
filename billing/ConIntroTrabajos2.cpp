/*
 * Fixes the shared add dialog to lines bound for Trabajo.
 */
#include "billing/ConIntroTrabajos2.h"

namespace velmora {

TIntroTrabajos2::TIntroTrabajos2(QWidget* parent)
    : TDialogoAltaLinea(DestinoLinea::Trabajo, QStringLiteral("TIntroTrabajos2"), parent)
{
}

} // namespace velmora
