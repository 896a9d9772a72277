#pragma once

// A run of the program on each engine, as the daily consultation leaves it when it opens the
// charge: the users ANA (logged in) and LUIS, the company 7 with its tariff, the patient
// 0000000042 with a consultation, the report templates installed, and helpers that open the
// charge window on that consultation, add lines through a scripted concept search and read back
// what is stored.
#include "billing/ConFinConsulta.h"
#include "billing/VentanasFacturacion.h"
#include "billing/caja/CajaFixture.h"
#include "clinical/consulta/ConsultaFixture.h"
#include "core/ConMain.h"
#include "platform/report/PreviewWindow.h"
#include "support/ScriptedDialogs.h"

#include <QTest>
#include <QToolButton>
#include <memory>

namespace velmora::test {

inline const QString kPaciente = QStringLiteral("0000000042");
inline const QDate kFechaConsulta(2026, 3, 10);
inline constexpr int kCompania = 7;

class CobroTest : public ConsultaTest
{
protected:
    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
        addRow(*datos->Companias, {{"COMPANIA", kCompania}, {"NOMBRE", QStringLiteral("ASISA")}});
        addRow(*datos->Companias, {{"COMPANIA", 8}, {"NOMBRE", QStringLiteral("SANITAS")}});
        tarifa(1, QStringLiteral("CONSULTA"), 10.0);
        tarifa(2, QStringLiteral("RADIOGRAFÍA"), 20.5);
        tarifa(3, QStringLiteral("CURA"), 5.25);
        tarifa(4, QStringLiteral("IMPLANTE"), 1000.0);
        tarifa(5, QStringLiteral("CORONA"), 234.5);
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente},
                                   {"NOMBRE", QStringLiteral("Juan")},
                                   {"APELLIDOS", QStringLiteral("García Núñez")},
                                   {"NIF", QStringLiteral("12345678Z")},
                                   {"COMPANIA", kCompania}});
        anadirConsulta(kPaciente, kFechaConsulta, QStringLiteral("Revisión"));
        // The one-row tables the charge reads.
        for (db::Table* t : {datos->Busquedas, datos->Contadores, datos->Empresas}) {
            if (!t->Active())
                t->Open();
            if (t->IsEmpty()) {
                t->Append();
                t->Post();
            }
        }
    }

    void TearDown() override
    {
        ventana.reset();
        if (datos) {
            Datos->Companias->Close();
            ConceptoElegido = 0;
            ProximaVisitaAsignada = 0;
        }
        ConsultaTest::TearDown();
    }

    void tarifa(int codigo, const QString& nombre, double precio, int compania = kCompania)
    {
        addRow(*datos->Pruebas, {{"CODIGO_PRUEBA", codigo}, {"NOMBRE_PRUEBA", nombre}});
        addRow(*datos->TarifasCompanias, {{"COMPANIA", compania},
                                          {"CODIGO_PRUEBA", codigo},
                                          {"NOMBRE_PRUEBA", nombre},
                                          {"PRECIO", precio}});
    }

    // What the caller leaves positioned before the charge opens: the consultation, the patient
    // and his company.
    void situarConsulta(const QString& paciente = kPaciente, const QDate& fecha = kFechaConsulta)
    {
        for (db::Table* t : {datos->Consulta, datos->Pacientes, datos->Companias})
            if (!t->Active())
                t->Open();
        ASSERT_TRUE(datos->Consulta->FindKey({paciente, fecha}));
        datos->Pacientes->setIndexName(QString());
        ASSERT_TRUE(datos->Pacientes->FindKey({paciente}));
        datos->Companias->FindKey({datos->PacientesCOMPANIA->Value()});
    }

    template <class Ventana = TFinConsulta> Ventana& abrir()
    {
        situarConsulta();
        ventana = std::make_unique<Ventana>();
        ventana->show();
        return static_cast<Ventana&>(*ventana);
    }

    // "Añadir Concepto" with the concept search answered by picking `codigo`.
    void anadirConcepto(int codigo)
    {
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TBusquedaPruebas"), [&](QDialog&) {
            datos->Busquedas->Edit();
            datos->BusquedasBUSCAR_PRUEBA->setAsInteger(codigo);
            datos->Busquedas->Post();
            ConceptoElegido = 1;
            return int(QDialog::Accepted);
        });
        QTest::keyClick(ventana.get(), Qt::Key_F2);
        EXPECT_TRUE(dialogs.allUsed());
    }

    // "Cobro" with the receipt's preview saved as `pdf`.
    void cobrar(const QString& pdf)
    {
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
            dynamic_cast<report::PreviewWindow&>(d).saveButton()->click();
            return int(QDialog::Accepted);
        });
        dialogs.onFile(pdf);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
    }

    QString pdf(const QString& nombre) const { return folder.path(nombre + QStringLiteral(".pdf")); }

    QVariant contador()
    {
        return datos->Database1->scalar(QStringLiteral("SELECT NUMERO_FACTURA FROM Contadores"));
    }

    // NUMERO_FACTURA of every line of the patient, in the order they were added ("" when empty).
    QStringList numerosDeLineas()
    {
        QStringList numeros;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral(
                "SELECT NUMERO_FACTURA FROM CosteConsulta WHERE CODIGO_PACIENTE = ? ORDER BY CONTADOR"),
            {kPaciente});
        while (q.next())
            numeros << (q.value(0).isNull() ? QString() : q.value(0).toString());
        return numeros;
    }

    std::unique_ptr<ui::FormBase> ventana;
};

} // namespace velmora::test
