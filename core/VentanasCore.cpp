/*
 * Ties window class names to functions that create the windows, and fills two hooks that open
 * windows through those names. Each factory returns a new window that has the given parent, so
 * code holding only the name can open it without including its header. The hooks capture nothing:
 * Main is read when a hook runs, not when registrarVentanasCore does, so registration may come
 * before the main window exists, but running a hook may not.
 */
#include "core/VentanasCore.h"

#include "core/Arranque.h"
#include "core/ConAcercaDe.h"
#include "core/ConActualizacionBD.h"
#include "core/ConAsistenteInicio.h"
#include "core/ConAsistenteInicio2.h"
#include "core/ConConfigurarClaveUsuario.h"
#include "core/ConConfigurarDatosEmpresa.h"
#include "core/ConConfigurarEComplementarias.h"
#include "core/ConConfigurarProfesiones.h"
#include "core/ConConfigurarVademecum.h"
#include "core/ConCopiaSeguridad.h"
#include "core/ConDisclaimer.h"
#include "core/ConEnlacesInteres.h"
#include "core/ConFiltrarCutora.h"
#include "core/ConMain.h"
#include "core/ConVerificarDatos.h"
#include "platform/ui/DialogRunner.h"

#include <memory>

namespace velmora {

void registrarVentanasCore()
{
    // The string is the key that openers must repeat exactly; the hooks below depend on two of
    // these keys, TVerificarDatos and TActualizacionBD.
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
    registrarVentana(QStringLiteral("TVerificarDatos"),
                     [](QWidget* parent) { return new TVerificarDatos(parent); });
    registrarVentana(QStringLiteral("TActualizacionBD"),
                     [](QWidget* parent) { return new TActualizacionBD(parent); });
    registrarVentana(QStringLiteral("TCopiaSeguridad"),
                     [](QWidget* parent) { return new TCopiaSeguridad(parent); });
    registrarVentana(QStringLiteral("TDisclaimer"), [](QWidget* parent) { return new TDisclaimer(parent); });
    registrarVentana(QStringLiteral("TAsistenteInicio"),
                     [](QWidget* parent) { return new TAsistenteInicio(parent); });
    registrarVentana(QStringLiteral("TAsistenteInicio2"),
                     [](QWidget* parent) { return new TAsistenteInicio2(parent); });
    registrarVentana(QStringLiteral("TFiltrarCutora"),
                     [](QWidget* parent) { return new TFiltrarCutora(parent); });
    registrarVentana(QStringLiteral("TAcercaDe"), [](QWidget* parent) { return new TAcercaDe(parent); });
    registrarVentana(QStringLiteral("TEnlacesInteres"),
                     [](QWidget* parent) { return new TEnlacesInteres(parent); });

    // The first tick of the main window runs them.
    VerificarDatos = [] { ejecutarVentana(QStringLiteral("TVerificarDatos"), Main); };
    // Unlike VerificarDatos, this hook gives back a result: true when the update window reports
    // itself completed after it closes, false otherwise.
    ActualizarEstructuraBD = [] {
        std::unique_ptr<ui::FormBase> ventana(crearVentana(QStringLiteral("TActualizacionBD"), Main));
        // The cast gives null both for a null window and for one of another class; either way the
        // hook answers false without showing anything.
        auto* actualizacion = qobject_cast<TActualizacionBD*>(ventana.get());
        if (!actualizacion)
            return false;
        ui::DialogRunner::exec(*actualizacion);
        // The unique_ptr keeps the window alive after its loop ends, so its outcome can still be
        // read; it is destroyed on return instead of staying with Main as a hidden child.
        return actualizacion->completada();
    };
}

} // namespace velmora
