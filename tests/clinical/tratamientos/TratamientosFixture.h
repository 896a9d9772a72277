#pragma once

// The daily consultation's run on each engine (ConsultaTest) with the query module the catalogue
// search rewrites and the report templates installed beside the program.

#include "../consulta/ConsultaFixture.h"

#include "../VistaPrevia.h"
#include "core/ModuloConsultas.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ProgramFolder.h"

#include <memory>

namespace velmora::test {

class TratamientosTest : public ConsultaTest
{
protected:
    void SetUp() override
    {
        ConsultaTest::SetUp();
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
        ConsultaTest::TearDown();
    }

    // A diagnosis and a treatment of the catalogue.
    void diagnostico(const QString& numero, const QString& nombre, const QString& cie = {})
    {
        addRow(*datos->Diagnosticos, {{"NUMERO_DIAGNOSTICO", numero}, {"DIAGNOSTICO", nombre}, {"CIE", cie}});
    }
    void tratamiento(const QString& diagnostico, const QString& numero, const QString& nombre,
                     const QString& texto = {})
    {
        addRow(*datos->Tratamientos, {{"NUMERO_DIAGNOSTICO", diagnostico},
                                      {"TRATAMIENTO", numero},
                                      {"NOMBRE_TRATAMIENTO", nombre},
                                      {"MEMO_TRATAMIENTO", texto}});
    }

    // The value a counter of Contadores holds, read from the store.
    QVariant contador(const QString& campo)
    {
        return datos->Database1->scalar(QStringLiteral("SELECT %1 FROM Contadores").arg(campo));
    }
    void ponerContador(const QString& campo, const QVariant& valor)
    {
        datos->Database1->execWrite(QStringLiteral("UPDATE Contadores SET %1 = ?").arg(campo), {valor})
            .finish();
        if (datos->Contadores->Active())
            datos->Contadores->Refresh();
    }

    ModuloConsultas consultas;
};

} // namespace velmora::test
