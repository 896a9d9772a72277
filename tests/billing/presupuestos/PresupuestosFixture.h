/*
 * Sets up a session with known users, patients and tariffs, and gives the budget tests short ways
 * to create budgets and to read the result. Budgets are made through the program's own routines
 * and leave the header and lines cursors standing on them, which the line routines rely on. The
 * reading helpers go by SQL through Database1 instead of the open tables, so a test can compare
 * what is stored with what a cursor shows. The current user and the number of decimals are
 * globals, so they outlive a test unless they are set back.
 */
#pragma once

// A run of the program on each engine as the budget windows find it: the users ANA (logged in,
// the users table filtered on her row) and LUIS, two patients of company 7, three concepts with
// their tariff in that company, the one-row tables the budgets read, and helpers that read back
// what is stored.
#include "billing/Presupuestos.h"
#include "core/Datos.h"
#include "core/ModuloConsultas.h"
#include "core/ProgramaMotorFixture.h"
#include "core/Usuarios.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "support/Rows.h"
#include "support/QtPrinters.h"

#include <QSqlQuery>
#include <memory>

namespace velmora::test {

// Codes are text and their leading zeros count, so they are compared as strings.
inline const QString kGarcia = QStringLiteral("00042");
inline const QString kPerez = QStringLiteral("00043");
inline constexpr int kCompaniaPresupuestos = 7;

class PresupuestosTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        // Without a session there is nothing to fill; TearDown makes the same test before closing.
        if (!datos)
            return;
        consultas.abrir(*datos);
        addRow(*datos->Doctores, {{"DOCTOR", QStringLiteral("ANA")}, {"NOMBRE", QStringLiteral("Ana Ruiz")}});
        addRow(*datos->Doctores,
               {{"DOCTOR", QStringLiteral("LUIS")}, {"NOMBRE", QStringLiteral("Luis Gil")}});
        datos->Doctores->Open();
        // Set after both users are added: LUIS exists in the table, but the cursor shows only ANA,
        // as in a logged-in session.
        datos->Doctores->setFilter(filtroDoctor(QStringLiteral("ANA")));
        datos->Doctores->setFiltered(true);
        UsuarioActual = QStringLiteral("ANA");
        addRow(*datos->Companias, {{"COMPANIA", kCompaniaPresupuestos}, {"NOMBRE", QStringLiteral("ASISA")}});
        paciente(kGarcia, QStringLiteral("Juan"), QStringLiteral("García Núñez"));
        paciente(kPerez, QStringLiteral("Eva"), QStringLiteral("Pérez"));
        concepto(1, QStringLiteral("LIMPIEZA"), 45.0);
        concepto(2, QStringLiteral("EMPASTE"), 33.33);
        // Three decimals on purpose: at two decimals this price becomes 10.56.
        concepto(3, QStringLiteral("CORONA"), 10.556);
        for (db::Table* t : {datos->Busquedas, datos->Contadores, datos->ContadoresDental, datos->Empresas}) {
            if (!t->Active())
                t->Open();
            // A blank row is added only when the table has none. The contador helper relies on it,
            // since its UPDATE would change nothing in an empty table.
            if (t->IsEmpty()) {
                t->Append();
                t->Post();
            }
        }
        for (db::Table* t : {datos->PresupuestosCabecera, datos->Presupuestos, datos->Pruebas,
                             datos->Pacientes, datos->TarifasCompanias})
            if (!t->Active())
                t->Open();
    }

    void TearDown() override
    {
        if (datos) {
            // Closed before the base TearDown, while the session it was opened on still exists.
            consultas.cerrar();
            // A test may leave this on "SI"; without the reset, the next test in the same process
            // would start with three decimals.
            TresDecimales = QStringLiteral("NO");
        }
        ProgramaMotorTest::TearDown();
    }

    void paciente(const QString& codigo, const QString& nombre, const QString& apellidos)
    {
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", codigo},
                                   {"NOMBRE", nombre},
                                   {"APELLIDOS", apellidos},
                                   {"COMPANIA", kCompaniaPresupuestos}});
    }

    // A concept needs both rows: its name in Pruebas and its price in the tariff of company 7.
    void concepto(int codigo, const QString& nombre, double precio)
    {
        addRow(*datos->Pruebas, {{"CODIGO_PRUEBA", codigo}, {"NOMBRE_PRUEBA", nombre}});
        addRow(*datos->TarifasCompanias, {{"COMPANIA", kCompaniaPresupuestos},
                                          {"CODIGO_PRUEBA", codigo},
                                          {"NOMBRE_PRUEBA", nombre},
                                          {"PRECIO", precio}});
    }

    // A standard budget made as "Nuevo" makes it, the lines cursor limited to it.
    QString nuevoEstandar()
    {
        presupuestos::nuevoPresupuesto(*datos, presupuestos::Clase::Estandar,
                                       QStringLiteral("PresupuestoEstandar"));
        // Takes no number, so it has to follow the creation, while the header cursor stands on the
        // new budget.
        presupuestos::limitarLineas(*datos);
        return datos->PresupuestosCabeceraNUMERO_PRESUPUESTO->AsString();
    }

    // Only builds the value and stores nothing. The line's doctor is LUIS, unlike the ANA a
    // standard budget's header gets, and fields not named here keep their defaults.
    static presupuestos::Linea linea(double cantidad, double precio, double descuento, int concepto = 1)
    {
        return {.concepto = concepto,
                .nombre = QStringLiteral("CONCEPTO %1").arg(concepto),
                .cantidad = cantidad,
                .precio = precio,
                .descuento = descuento,
                .doctor = QStringLiteral("LUIS")};
    }

    // Sets a counter so that the next number can be foreseen: with 9999 in Contadores, the next
    // standard budget is 10000. The table name goes into the text because SQL cannot bind names;
    // the value is bound.
    void contador(const char* tabla, const QVariant& valor)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("UPDATE %1 SET NUMERO_PRESUPUESTO = ?").arg(QString::fromLatin1(tabla)),
                {valor}, QString::fromLatin1(tabla))
            .finish();
    }

    QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        return datos->Database1->scalar(sql, valores);
    }

    // The stored header total and the sum of its lines' totals.
    QVariant totalGuardado(const QString& numero)
    {
        return valor(QStringLiteral("SELECT TOTAL FROM PresupuestosCabecera WHERE NUMERO_PRESUPUESTO = ?"),
                     {numero});
    }
    double sumaLineas(const QString& numero)
    {
        // SUM skips null totals and gives null when there is nothing to add; COALESCE turns that
        // into 0, so a budget without lines compares as zero.
        return valor(QStringLiteral(
                         "SELECT COALESCE(SUM(TOTAL), 0) FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ?"),
                     {numero})
            .toDouble();
    }
    // The stored line totals of a budget, in the order they were added (null: empty).
    QVariantList totalesLineas(const QString& numero)
    {
        // Null totals are kept as entries, so position n in the list is still the n-th line added.
        QVariantList totales;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT TOTAL FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ? ORDER BY AUX"),
            {numero});
        while (q.next())
            totales << q.value(0);
        q.finish();
        return totales;
    }

    ModuloConsultas consultas;
};

} // namespace velmora::test
