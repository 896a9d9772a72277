#include "core/VentanasCore.h"

#include "core/ConConfigurarClaveUsuario.h"
#include "core/ConConfigurarDatosEmpresa.h"
#include "core/ConConfigurarEComplementarias.h"
#include "core/ConConfigurarProfesiones.h"
#include "core/ConConfigurarVademecum.h"
#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCore()
{
    registrarVentana(QStringLiteral("TConfigurarClaveUsuario"),
                     [](QWidget* parent) { return new TConfigurarClaveUsuario(parent); });
    registrarVentana(QStringLiteral("TConfigurarDatosEmpresa"),
                     [](QWidget* parent) { return new TConfigurarDatosEmpresa(parent); });
    registrarVentana(QStringLiteral("TConfigurarProfesiones"),
                     [](QWidget* parent) { return new TConfigurarProfesiones(parent); });
    registrarVentana(QStringLiteral("TConfigurarVademecum"),
                     [](QWidget* parent) { return new TConfigurarVademecum(parent); });
    registrarVentana(QStringLiteral("TConfigurarEComplementarias"),
                     [](QWidget* parent) { return new TConfigurarEComplementarias(parent); });
}

} // namespace velmora
