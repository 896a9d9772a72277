#pragma once

// The history windows as the daily consultation opens them: patient 00001 (Ana Ruiz Núñez) in
// hand, the consultations laid out by each test, Consulta ranged on the one in hand and the lock
// flags set, the report templates installed and the company's row in Empresas.

#include "../consulta/ConsultaFixture.h"

#include "../VistaPrevia.h"
#include "core/PacienteActual.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

namespace velmora::test {

class HistoriaTest : public ConsultaTest
{
protected:
    static inline const QString kPaciente = QStringLiteral("00001");
    static inline const QString kHub = QStringLiteral("ConsultaDiaria");

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        FicheroCapturaHistoria = QStringLiteral("NO");
        HistoriaModificada = 0;
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", kPaciente}, {"NOMBRE", "Ana"}, {"APELLIDOS", "Ruiz Núñez"}});
        ponerPacienteActual(*datos, kPaciente);
        ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")},
                      {"DESCRIPCION", QStringLiteral("Medicina general")},
                      {"CHECK_EMPRESA", false}});
        installReportTemplates(folder);
    }

    void TearDown() override
    {
        if (datos) {
            if (m_reclamada)
                datos->CerrarTabla(datos->Consulta, kHub);
            m_reclamada = false;
            m_lector.reset();
            FicheroCapturaHistoria = QStringLiteral("NO");
            HistoriaModificada = 0;
            ModoNotasAgenda = QStringLiteral("NO");
        }
        ConsultaTest::TearDown();
    }

    // The hub holds its claim on Consulta while its sections open and close.
    void reclamarConsulta()
    {
        if (!m_reclamada) {
            datos->AbrirTabla(datos->Consulta, kHub);
            m_reclamada = true;
        }
    }

    // The consultation of `fecha` in hand, as the hub leaves it: its date, Consulta ranged on it.
    void enMano(const QDate& fecha)
    {
        FechaConsultaActiva = fecha.toString(QStringLiteral("dd/MM/yyyy"));
        reclamarConsulta();
        db::Table& consulta = *datos->Consulta;
        consulta.setIndexName(QString());
        consulta.SetRange({kPaciente, fecha}, {kPaciente, fecha});
    }

    // Removes every consultation (the cursor follows).
    void sinConsultas()
    {
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta")).finish();
        if (datos->Consulta->Active())
            datos->Consulta->Refresh();
    }

    // The stored history of the consultation of `fecha`, read from the store.
    QString historiaGuardada(const QDate& fecha)
    {
        if (!m_lector)
            m_lector = segundoPuesto(QStringLiteral("Lector"));
        db::Table& consulta = *m_lector->Consulta;
        consulta.Close();
        consulta.Open();
        if (!consulta.FindKey({kPaciente, fecha}))
            return QStringLiteral("(sin consulta)");
        return m_lector->ConsultaCONSULTA->AsString();
    }

    void ponerSinDatosEmpresa(bool sinDatos) { ponerEmpresa({{"CHECK_EMPRESA", sinDatos}}); }

private:
    bool m_reclamada = false;
    std::unique_ptr<TDatos> m_lector; // another workstation that reads what was stored
};

} // namespace velmora::test
