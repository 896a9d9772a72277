#pragma once

// A run of the program on each engine (SQLite, and PostgreSQL when the tests have a server) as
// the start-up leaves it for the window tests: the data module with its rules, the shipped
// switches, no usage log, the message dialogs and the table registry behind the claims. Each
// test's own fixture adds its users and rows.
#include "core/DatosMotorFixture.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/ReglasDatos.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/InformationMode.h"

namespace velmora::test {

class ProgramaMotorTest : public DatosMotorTest, protected ProgramaFixture
{
protected:
    // `datos` stays empty when the engine's case is skipped.
    void SetUp() override
    {
        DatosMotorTest::SetUp();
        if (!datos)
            return;
        instalarReglasDatos(*datos);
        ponerEdicionDeSerie();
        FicheroLog = QStringLiteral("NO");
        RespuestaMensaje = 0;
        ui::InformationMode::setOn(false);
        abrirDialogos();
    }

    void TearDown() override
    {
        if (datos) {
            ui::ApplicationErrors::clearHandler();
            ui::InformationMode::setOn(false);
            cerrarDialogos();
            UsuarioActual.clear();
            ponerEdicionDeSerie();
        }
        DatosMotorTest::TearDown();
    }
};

} // namespace velmora::test
