#pragma once

// The company and concept windows in a run as the start-up leaves it: the data module with its
// rules, the query module, the message dialogs and the table registry behind the claims.
#include "CatalogosFixture.h"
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
        consultas = std::make_unique<TConsultas>(*datos);
        Consultas = consultas.get();
        ui::InformationMode::setOn(false);
    }

    void TearDown() override
    {
        ui::InformationMode::setOn(false);
        Consultas = nullptr;
        consultas.reset();
        MainFixture::TearDown();
    }

    qint64 filas(const QString& tabla, const QString& condicion = {})
    {
        return contar(*datos->Database1, tabla, condicion);
    }

    QVariant valor(const QString& sql) { return datos->Database1->scalar(sql); }

    // Types `texto` into a line edit as a person would, letters beyond ASCII included.
    static void teclear(QLineEdit* edit, const QString& texto) { typeText(edit, texto); }

    std::unique_ptr<TConsultas> consultas;
};

} // namespace velmora::test
