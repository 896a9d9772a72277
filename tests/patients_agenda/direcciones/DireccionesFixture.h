#pragma once

// The address book and the patient listings on each engine: the appointment book's run of the
// program (users ANA and LUIS, ANA logged in) with the query module and the report templates.

#include "core/ModuloConsultas.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/Rows.h"

#include <QSqlQuery>
#include <memory>

namespace velmora::test {

class DireccionesTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        if (!datos)
            return;
        consultas.abrir(*datos);
        installReportTemplates(folder);
    }

    void TearDown() override
    {
        if (datos) {
            consultas.cerrar();
        }
        AgendaTest::TearDown();
    }

    qint64 cuenta(const QString& tabla, const QString& condicion = {}, const QVariantList& valores = {})
    {
        return guardado(QStringLiteral("SELECT count(*) FROM %1 %2").arg(tabla, condicion), valores)
            .toLongLong();
    }

    // Closes a window a test left open (whatever it would ask then goes unanswered) and frees it.
    template <class Ventana> static void cerrar(std::unique_ptr<Ventana>& ventana)
    {
        if (ventana && ventana->isVisible()) {
            ScriptedDialogs cierre;
            ventana->close();
        }
        ventana.reset();
    }

    ModuloConsultas consultas;
};

} // namespace velmora::test
