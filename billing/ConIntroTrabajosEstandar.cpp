/*
 * Fixes the shared add dialog to lines bound for Estandar, adding no behaviour.
 */
#include "billing/ConIntroTrabajosEstandar.h"

namespace velmora {

TIntroTrabajosEstandar::TIntroTrabajosEstandar(QWidget* parent)
    : TDialogoAltaLinea(DestinoLinea::Estandar, QStringLiteral("TIntroTrabajosEstandar"), parent)
{
}

} // namespace velmora
