#pragma once

// A run of the program as the start-up leaves it, for window tests: a new data folder with the
// data module, the table registry behind the windows' claims, the message dialogs, the switches
// of the shipped configuration and, on demand, the main window.
#include "core/ConMain.h"
#include "core/DatosFixture.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/Usuarios.h"
#include "platform/ui/FormBase.h"
#include "support/ScriptedDialogs.h"

#include <QMenu>
#include <memory>

namespace velmora::test {

class MainFixture : public DatosTest, protected ProgramaFixture
{
protected:
    void SetUp() override
    {
        DatosTest::SetUp();
        ponerEdicionDeSerie();
        Datos = datos.get();
        abrirDialogos();
        UsuarioActual.clear();
        UsuarioAnterior.clear();
        UsuarioSupervisor = 0;
        UsuarioPacientesPropios = 0;
        ClaveCorrecta = 0;
    }

    void TearDown() override
    {
        main.reset();
        cerrarDialogos();
        Datos = nullptr;
        ponerEdicionDeSerie();
        DatosTest::TearDown();
    }

    // The main window, created after the test has set the switches.
    TMain& crearMain()
    {
        main = std::make_unique<TMain>();
        return *main;
    }

    // Appends a user with the given rights; `clave` is stored hashed.
    void anadirUsuario(const QString& nombre, const QString& clave, const DerechosUsuario& derechos = {})
    {
        anadirDoctor(*datos, nombre, [&] {
            datos->DoctoresCLAVE->setAsString(cifrarClave(clave));
            datos->DoctoresSUPERVISOR->setAsBoolean(derechos.supervisor);
            datos->DoctoresCONSULTA_DIARIA->setAsBoolean(derechos.consultaDiaria);
            datos->DoctoresDIAGNOSTICOS_TRATAMIENTOS->setAsBoolean(derechos.diagnosticosTratamientos);
            datos->DoctoresTARIFAS->setAsBoolean(derechos.tarifas);
            datos->DoctoresALMACEN->setAsBoolean(derechos.almacen);
            datos->DoctoresPRESUPUESTOS->setAsBoolean(derechos.presupuestos);
        });
    }

    static DerechosUsuario todosLosDerechos() { return {true, true, true, true, true, true}; }

    std::unique_ptr<TMain> main;
};

} // namespace velmora::test
