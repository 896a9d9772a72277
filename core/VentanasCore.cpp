#include "core/VentanasCore.h"

#include "core/ConConfigurarClaveUsuario.h"
#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCore()
{
    registrarVentana(QStringLiteral("TConfigurarClaveUsuario"),
                     [](QWidget* parent) { return new TConfigurarClaveUsuario(parent); });
}

} // namespace velmora
