#include "clinical/CobroConsultaDiaria.h"

#include "core/ConMain.h"

namespace velmora {

void cobrarConsultaDiaria(QWidget* ventana, const QString& paciente, const QDate& fecha)
{
    Q_UNUSED(paciente);
    Q_UNUSED(fecha);
    ejecutarVentana(QStringLiteral("TFinConsulta"), ventana, QStringLiteral("Cobro"));
}

} // namespace velmora
