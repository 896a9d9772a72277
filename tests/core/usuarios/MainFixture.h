#pragma once

// A run of the program as the start-up leaves it, for window tests: a new data folder with the
// data module, the table registry behind the windows' claims, the message dialogs, the switches
// of the shipped configuration and, on demand, the main window.
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajeInformacion2.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/DatosFixture.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "platform/ui/FormBase.h"
#include "support/ScriptedDialogs.h"

#include <QMenu>
#include <memory>

namespace velmora::test {

class MainFixture : public DatosTest
{
protected:
    void SetUp() override
    {
        DatosTest::SetUp();
        ponerEdicionDeSerie();
        Datos = datos.get();
        ui::FormBase::setTableClaims(&m_claims);
        informacion = std::make_unique<TMensajeInformacion>();
        pregunta = std::make_unique<TMensajePregunta>();
        informacion2 = std::make_unique<TMensajeInformacion2>();
        pregunta2 = std::make_unique<TMensajePregunta2>();
        MensajeInformacion = informacion.get();
        MensajePregunta = pregunta.get();
        MensajeInformacion2 = informacion2.get();
        MensajePregunta2 = pregunta2.get();
        UsuarioActual.clear();
        UsuarioAnterior.clear();
        UsuarioSupervisor = 0;
        UsuarioPacientesPropios = 0;
        ClaveCorrecta = 0;
    }

    void TearDown() override
    {
        main.reset();
        MensajeInformacion = nullptr;
        MensajePregunta = nullptr;
        MensajeInformacion2 = nullptr;
        MensajePregunta2 = nullptr;
        informacion.reset();
        pregunta.reset();
        informacion2.reset();
        pregunta2.reset();
        ui::FormBase::setTableClaims(nullptr);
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
        db::Table& t = *datos->Doctores;
        const bool abierta = t.Active();
        if (!abierta)
            t.Open();
        const bool filtrada = t.Filtered();
        t.setFiltered(false);
        t.Append();
        datos->DoctoresDOCTOR->setAsString(nombre);
        datos->DoctoresCLAVE->setAsString(cifrarClave(clave));
        datos->DoctoresACTIVO->setAsBoolean(false);
        datos->DoctoresSUPERVISOR->setAsBoolean(derechos.supervisor);
        datos->DoctoresCONSULTA_DIARIA->setAsBoolean(derechos.consultaDiaria);
        datos->DoctoresDIAGNOSTICOS_TRATAMIENTOS->setAsBoolean(derechos.diagnosticosTratamientos);
        datos->DoctoresTARIFAS->setAsBoolean(derechos.tarifas);
        datos->DoctoresALMACEN->setAsBoolean(derechos.almacen);
        datos->DoctoresPRESUPUESTOS->setAsBoolean(derechos.presupuestos);
        t.Post();
        t.setFiltered(filtrada);
        if (!abierta)
            t.Close();
    }

    static DerechosUsuario todosLosDerechos() { return {true, true, true, true, true, true}; }

    std::unique_ptr<TMensajeInformacion> informacion;
    std::unique_ptr<TMensajePregunta> pregunta;
    std::unique_ptr<TMensajeInformacion2> informacion2;
    std::unique_ptr<TMensajePregunta2> pregunta2;
    std::unique_ptr<TMain> main;

private:
    // Windows claim and release their tables through the data module's registry.
    class Reclamos : public ui::TableClaims
    {
    public:
        void claim(db::Table& table, const QString& name) override { Datos->AbrirTabla(&table, name); }
        void release(db::Table& table, const QString& name) override { Datos->CerrarTabla(&table, name); }
    };
    Reclamos m_claims;
};

} // namespace velmora::test
