#pragma once

// The budgets' run of the program (two patients of company 7, three concepts, the users ANA and
// LUIS) in the dental mode, with the patient in hand García and the works cursor limited to his
// works, as the works window leaves it; helpers that lay out works and accepted budgets and read
// back what is stored.
#include "billing/Trabajos.h"
#include "billing/presupuestos/PresupuestosFixture.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"

#include <QSqlQuery>

namespace velmora::test {

// An empty amount, typed for the engines that bind NULLs by type.
inline const QVariant kSinImporte = QVariant(QMetaType::fromType<double>());

class TrabajosTest : public PresupuestosTest
{
protected:
    void SetUp() override
    {
        PresupuestosTest::SetUp();
        if (!datos)
            return;
        ModoDental = QStringLiteral("SI");
        for (db::Table* t : {datos->Trabajos, datos->Entregas, datos->AuxAgendaConsulta})
            if (!t->Active())
                t->Open();
        ponerPacienteActual(*datos, kGarcia);
        datos->Pacientes->setIndexName(QString());
        datos->Pacientes->FindKey({kGarcia});
        trabajos::limitarTrabajos(*datos, kGarcia);
    }

    void TearDown() override
    {
        if (datos)
            ModoDental = QStringLiteral("NO");
        PresupuestosTest::TearDown();
    }

    // The practice's row: its name, and the layout without letterhead when `sinMembrete`.
    void ponerEmpresa(bool sinMembrete = false)
    {
        db::Table& empresas = *datos->Empresas;
        empresas.First();
        empresas.Edit();
        empresas.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("CLÍNICA DENTAL"));
        empresas.FieldByName(QStringLiteral("CHECK_EMPRESA"))->setAsBoolean(sinMembrete);
        empresas.Post();
    }

    using Campos = std::initializer_list<std::pair<const char*, QVariant>>;

    // A work of García (or `paciente`) stored as given: TOTAL and PENDIENTE `total`; returns its AUX.
    qint64 trabajo(const QDate& fecha, const QVariant& total, const QString& doctor, Campos mas = {},
                   const QString& paciente = kGarcia)
    {
        db::Table& t = *datos->Trabajos;
        t.Append();
        const std::pair<const char*, QVariant> comunes[] = {{"CODIGO_PACIENTE", paciente},
                                                            {"FECHA", fecha},
                                                            {"USUARIO", doctor},
                                                            {"CODIGO_PRUEBA", 1},
                                                            {"NOMBRE_PRUEBA", QStringLiteral("LIMPIEZA")},
                                                            {"CANTIDAD", 1},
                                                            {"PRECIO", total},
                                                            {"DESCUENTO", 0.0},
                                                            {"TOTAL", total},
                                                            {"PENDIENTE", total}};
        for (const auto& [campo, dato] : comunes)
            t.FieldByName(QString::fromLatin1(campo))->setValue(dato);
        for (const auto& [campo, dato] : mas)
            t.FieldByName(QString::fromLatin1(campo))->setValue(dato);
        t.Post();
        return t.FieldByName(QStringLiteral("AUX"))->AsInteger();
    }

    QVariant deTrabajo(qint64 aux, const char* campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM Trabajos WHERE AUX = ?").arg(QString::fromLatin1(campo)),
                     {aux});
    }
    QVariant deRegistro(qint64 aux, const char* campo)
    {
        return valor(
            QStringLiteral("SELECT %1 FROM Entregas WHERE AUX_CONSULTA = ?").arg(QString::fromLatin1(campo)),
            {aux});
    }
    qint64 trabajosCon(qint64 aux)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE AUX = ?"), {aux}).toLongLong();
    }
    qint64 registros(qint64 aux)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM Entregas WHERE AUX_CONSULTA = ?"), {aux})
            .toLongLong();
    }

    // Puts the works cursor on work `aux`.
    void situar(qint64 aux)
    {
        datos->Trabajos->Refresh();
        ASSERT_TRUE(datos->Trabajos->Locate(QStringLiteral("AUX"), {aux}));
    }

    // An accepted (or not) budget of `paciente` dated `fecha`, with its lines (concept, name,
    // total; a null total with SIN_CARGO "SI" is a free line).
    struct LineaPresupuesto
    {
        int concepto;
        QString nombre;
        QVariant total;
        bool libre = false;
    };
    void presupuesto(const QString& numero, const QString& paciente, bool aceptado, const QDate& fecha,
                     const std::vector<LineaPresupuesto>& lineas)
    {
        addRow(*datos->PresupuestosCabecera,
               {{"NUMERO_PRESUPUESTO", numero},
                {"FECHA_PRESUPUESTO", fecha},
                {"CODIGO_PACIENTE", paciente},
                {"ACEPTADO", aceptado ? QVariant(QStringLiteral("SI")) : QVariant()},
                {"TOTAL", 0.0}});
        for (const LineaPresupuesto& l : lineas)
            addRow(*datos->Presupuestos,
                   {{"NUMERO_PRESUPUESTO", numero},
                    {"CODIGO_PACIENTE", paciente},
                    {"FECHA", fecha},
                    {"USUARIO", QStringLiteral("LUIS")},
                    {"CODIGO_PRUEBA", l.concepto},
                    {"NOMBRE_PRUEBA", l.nombre},
                    {"PRECIO", l.total},
                    {"CANTIDAD", 1},
                    {"PIEZA", QStringLiteral("36")},
                    {"TOTAL", l.total},
                    {"DESCUENTO", 0.0},
                    {"SIN_CARGO", l.libre ? QVariant(QStringLiteral("SI")) : QVariant()},
                    {"OBSERVACIONES", QStringLiteral("nota")}});
    }

    // The lines of a budget in order of entry: (REALIZADO, AUXCONSULTA) of each.
    QList<QVariantList> estadoLineas(const QString& numero)
    {
        QList<QVariantList> filas;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral(
                "SELECT REALIZADO, AUXCONSULTA FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ? ORDER BY AUX"),
            {numero});
        while (q.next())
            filas << QVariantList{q.isNull(0) ? QVariant() : q.value(0),
                                  q.isNull(1) ? QVariant() : q.value(1)};
        q.finish();
        return filas;
    }
};

} // namespace velmora::test
