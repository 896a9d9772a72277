#pragma once

// The company and concept windows in a run as the start-up leaves it: the data module with its
// rules, the query module, the message dialogs and the table registry behind the claims.
#include "CatalogosFixture.h"
#include "core/ModuloConsultas.h"
#include "core/usuarios/MainFixture.h"

#include "core/ReglasDatos.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace velmora::test {

class VentanasTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        instalarReglasDatos(*datos);
        consultas.abrir(*datos);
        ui::InformationMode::setOn(false);
    }

    void TearDown() override
    {
        ui::InformationMode::setOn(false);
        consultas.cerrar();
        MainFixture::TearDown();
    }

    qint64 filas(const QString& tabla, const QString& condicion = {})
    {
        return contar(*datos->Database1, tabla, condicion);
    }

    QVariant valor(const QString& sql) { return datos->Database1->scalar(sql); }

    // Types `texto` into a line edit as a person would, letters beyond ASCII included.
    static void teclear(QLineEdit* edit, const QString& texto) { typeText(edit, texto); }

    ModuloConsultas consultas;
};

} // namespace velmora::test
