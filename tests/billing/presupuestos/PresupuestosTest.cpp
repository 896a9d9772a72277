// The budgets' data routines on each engine, without windows: numbering, the header total kept
// as the sum of the lines through every change (also under a second workstation), the frozen
// accepted budget, the works written by the same dialogs, and the budget search.
#include "PresupuestosFixture.h"

#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

#include <QSqlQuery>
#include <cmath>

namespace velmora::test {
namespace {

using presupuestos::Clase;

// Adds to the fixture the balance check run after each change, a way to create either class of
// budget, and a move to a given line.
class PresupuestosDatosTest : public PresupuestosTest
{
protected:
    // The header total against the lines after a step (an empty header total counts as 0).
    void cuadra(const QString& numero, double esperado, const char* paso)
    {
        SCOPED_TRACE(paso);
        // Both comparisons are needed: the first alone would pass if header and lines were wrong
        // by the same amount. The tolerance absorbs floating point noise but not a rounding, since
        // 28.556 and 28.56 differ by 0.004.
        EXPECT_NEAR(totalGuardado(numero).toDouble(), sumaLineas(numero), 1e-9);
        EXPECT_NEAR(totalGuardado(numero).toDouble(), esperado, 1e-9);
    }

    // The budget of `clase` with its lines cursor limited to it.
    QString nuevo(Clase clase)
    {
        // A standard budget is made without a patient, the other class for García. Either way the
        // lines cursor ends up limited to the new budget.
        if (clase == Clase::Estandar)
            return nuevoEstandar();
        presupuestos::nuevoPresupuesto(*datos, clase, QStringLiteral("Presupuesto"), kGarcia);
        presupuestos::limitarLineas(*datos);
        return datos->PresupuestosCabeceraNUMERO_PRESUPUESTO->AsString();
    }

    // Moves the lines cursor to the `n`-th line (0 first).
    void aLinea(int n)
    {
        // Counts from the first line of the limited cursor, so limitarLineas must have run and n
        // must be below the number of lines.
        datos->Presupuestos->First();
        for (int i = 0; i < n; ++i)
            datos->Presupuestos->Next();
    }
};

TEST_P(PresupuestosDatosTest, NumberingOfANewBudget)
{
    const QString numero = nuevoEstandar();
    // The counter starts blank, so the first number is 1, padded to four digits.
    EXPECT_EQ(numero, QStringLiteral("0001"));
    db::Table& cab = *datos->PresupuestosCabecera;
    // This is a count of budgets kept in the header itself, apart from the number: it goes to 2
    // with the second budget below.
    EXPECT_EQ(cab.FieldByName(QStringLiteral("CONTADOR_PRESUPUESTO"))->AsInteger(), 1);
    EXPECT_EQ(cab.FieldByName(QStringLiteral("FECHA_PRESUPUESTO"))->AsDate(), QDate::currentDate());
    EXPECT_EQ(cab.FieldByName(QStringLiteral("FECHA_VALIDEZ"))->AsDate(), QDate::currentDate().addDays(90));
    EXPECT_EQ(cab.FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("ANA"));
    EXPECT_TRUE(cab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->IsNull());
    // The number given out is written back to the counter, so the next budget starts from it.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PRESUPUESTO FROM Contadores")).toLongLong(), 1);

    // The second counts the first.
    nuevoEstandar();
    EXPECT_EQ(cab.FieldByName(QStringLiteral("CONTADOR_PRESUPUESTO"))->AsInteger(), 2);

    // Nothing added, nothing cut past four digits.
    contador("Contadores", 9999);
    // 9999 + 1 takes five digits; the padding to four is a minimum, not a limit.
    EXPECT_EQ(nuevoEstandar(), QStringLiteral("10000"));
}

TEST_P(PresupuestosDatosTest, ANumberTheOtherKindUsedIsPassedOver)
{
    ASSERT_EQ(nuevoEstandar(), QStringLiteral("0001"));
    ASSERT_EQ(nuevoEstandar(), QStringLiteral("0002"));
    // The patient budgets count from their own counter, past the numbers already taken.
    presupuestos::nuevoPresupuesto(*datos, Clase::Paciente, QStringLiteral("Presupuesto"), kGarcia);
    // ContadoresDental has not moved yet, so its first candidates 1 and 2 collide with the
    // standard budgets; the first free number is 3.
    db::Table& cab = *datos->PresupuestosCabecera;
    EXPECT_EQ(cab.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))->AsString(), QStringLiteral("0003"));
    EXPECT_EQ(cab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), kGarcia);
    // The two classes fill opposite fields: a patient's budget has a patient and no doctor, a
    // standard one the reverse.
    EXPECT_TRUE(cab.FieldByName(QStringLiteral("DOCTOR"))->IsNull());
    // The counter jumps to the number really used, 3, so the next budget does not try 1 and 2
    // again. The other counter stays at 2.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PRESUPUESTO FROM ContadoresDental")).toLongLong(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_PRESUPUESTO FROM Contadores")).toLongLong(), 2);
}

TEST_P(PresupuestosDatosTest, ThePatientsBudgetsCountOnlyTheOnesShown)
{
    nuevoEstandar();
    nuevoEstandar();
    db::Table& cab = *datos->PresupuestosCabecera;
    // The two standard budgets have no patient, so this filter hides them. Counted without it, the
    // new budget would be the third; with it, the first.
    cab.setFilter(QStringLiteral("(CODIGO_PACIENTE='") + kGarcia + QStringLiteral("')"));
    cab.setFiltered(true);
    presupuestos::nuevoPresupuesto(*datos, Clase::Paciente, QStringLiteral("Presupuesto"), kGarcia);
    EXPECT_EQ(cab.FieldByName(QStringLiteral("CONTADOR_PRESUPUESTO"))->AsInteger(), 1);
    cab.setFiltered(false);
}

// A plain TEST: these functions work on their arguments alone, so they need no session and no
// engine.
TEST(LineaPresupuestoTest, AmountAndWholeNumbers)
{
    EXPECT_DOUBLE_EQ(presupuestos::totalLinea(2, 10.0, 10), 18.0);
    // 3 × 33.33 = 99.99, less 10 % (9.999) = 89.991: the amount is not rounded to the money
    // decimals.
    EXPECT_NEAR(presupuestos::totalLinea(3, 33.33, 10), 89.991, 1e-12);
    EXPECT_DOUBLE_EQ(presupuestos::totalLinea(1, 10.556, 0), 10.556);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, 0.5 gives 0 and -1.5 gives -2.
    // Rounding halves up would fail on the first case.
    const struct
    {
        double tecleado;
        qint64 guardado;
    } casos[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {-1.5, -2}, {0.5, 0}};
    for (const auto& caso : casos)
        EXPECT_EQ(presupuestos::numeroEntero(caso.tecleado), caso.guardado) << caso.tecleado;
    EXPECT_EQ(presupuestos::textoNumero(7), QStringLiteral("0007"));
    EXPECT_EQ(presupuestos::textoNumero(12345), QStringLiteral("12345"));
}

// One sequence of changes runs for both classes and both decimal settings, and cuadra checks the
// header after each step. The order matters, because every expected total builds on the step
// before.
TEST_P(PresupuestosDatosTest, TheHeaderTotalIsTheSumOfItsLinesAfterEveryStep)
{
    for (Clase clase : {Clase::Estandar, Clase::Paciente}) {
        for (const bool tres : {false, true}) {
            SCOPED_TRACE(clase == Clase::Estandar ? "estándar" : "de paciente");
            SCOPED_TRACE(tres ? "tres decimales" : "dos decimales");
            // Set before the budget is made, so that all its steps run under one number of
            // decimals.
            TresDecimales = tres ? QStringLiteral("SI") : QStringLiteral("NO");
            const QString numero = nuevo(clase);
            ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(2, 10.0, 10)));
            cuadra(numero, 18, "2 × 10.00 − 10 %");
            // 18 + 89.991 = 107.991. Adding a line stores its total unrounded even with two
            // decimals.
            ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(3, 33.33, 10, 2)));
            cuadra(numero, 107.991, "3 × 33.33 − 10 %");
            EXPECT_NEAR(totalesLineas(numero).value(1).toDouble(), 89.991, 1e-9) << "stored unrounded";

            // The line routines act on the line under the cursor, and adding has left it
            // elsewhere, so each step positions first.
            aLinea(0);
            // The same call switches both ways: this one makes the line free and takes its 18 off
            // the header, and the one below charges it again.
            ASSERT_TRUE(presupuestos::cambiarCargo(*datos, clase));
            cuadra(numero, 89.991, "Sin Cargo");
            // Either form adds nothing to the header sum, but the stored values differ by class,
            // so null is tested and not only the amount.
            EXPECT_EQ(totalesLineas(numero).value(0).isNull(), clase == Clase::Paciente)
                << "a free line's total: 0 in a standard budget, empty in a patient's";
            EXPECT_TRUE(presupuestos::lineaSinCargo(*datos));
            ASSERT_TRUE(presupuestos::cambiarCargo(*datos, clase));
            cuadra(numero, 107.991, "Con Cargo");
            EXPECT_FALSE(presupuestos::lineaSinCargo(*datos));

            // A free line changed stays free; charging it again counts it once.
            aLinea(1);
            ASSERT_TRUE(presupuestos::cambiarCargo(*datos, clase));
            cuadra(numero, 18, "Sin Cargo on the second");
            // The line's new amount, 10.556, must not reach the header while the line is free, so
            // the total stays at 18.
            ASSERT_TRUE(
                presupuestos::modificarLinea(*datos, {.cantidad = 1, .precio = 10.556, .descuento = 0}));
            cuadra(numero, 18, "a free line modified");
            EXPECT_EQ(totalesLineas(numero).value(1).isNull(), clase == Clase::Paciente);
            ASSERT_TRUE(presupuestos::cambiarCargo(*datos, clase));
            // Charging works the amount out again and rounds it: 18 + 10.556 = 28.556 with three
            // decimals, 18 + 10.56 = 28.56 with two.
            cuadra(numero, tres ? 28.556 : 28.56, "Con Cargo rounds to the money decimals");

            // A charged line changed moves the header by the difference.
            aLinea(0);
            // The first line goes from 18 to 89.991, so the header rises by 71.991: 28.556 +
            // 71.991 = 100.547 with three decimals. Unlike charging, modifying does not round.
            ASSERT_TRUE(
                presupuestos::modificarLinea(*datos, {.cantidad = 3, .precio = 33.33, .descuento = 10}));
            cuadra(numero, (tres ? 10.556 : 10.56) + 89.991, "modified");

            aLinea(1);
            ASSERT_TRUE(presupuestos::borrarLinea(*datos, clase));
            cuadra(numero, 89.991, "one line deleted");
            // No move in between: after the first deletion the cursor has to stand on the line
            // that remains.
            ASSERT_TRUE(presupuestos::borrarLinea(*datos, clase));
            cuadra(numero, 0, "the last one deleted");
            EXPECT_FALSE(presupuestos::tieneLineas(*datos));
        }
    }
}

// Each kind of change is tried on an accepted budget, accepting it a second time included. They
// must refuse by returning false, not by throwing.
TEST_P(PresupuestosDatosTest, AnAcceptedBudgetIsFrozen)
{
    const QString numero = nuevoEstandar();
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(2, 10.0, 10)));
    ASSERT_TRUE(presupuestos::aceptarPresupuesto(*datos));
    EXPECT_TRUE(presupuestos::aceptado(*datos));
    // No WHERE is needed because this test has made just one budget.
    EXPECT_EQ(valor(QStringLiteral("SELECT ACEPTADO FROM PresupuestosCabecera")).toString(),
              QStringLiteral("SI"));

    EXPECT_FALSE(presupuestos::anadirLinea(*datos, linea(1, 5.0, 0)));
    EXPECT_FALSE(presupuestos::modificarLinea(*datos, {.cantidad = 9, .precio = 9, .descuento = 0}));
    EXPECT_FALSE(presupuestos::cambiarCargo(*datos, Clase::Estandar));
    EXPECT_FALSE(presupuestos::borrarLinea(*datos, Clase::Estandar));
    EXPECT_FALSE(presupuestos::borrarPresupuesto(*datos));
    EXPECT_FALSE(presupuestos::aceptarPresupuesto(*datos));
    EXPECT_EQ(totalesLineas(numero), (QVariantList{18.0}));
    cuadra(numero, 18, "nothing changed");
    // A refusal must also leave both cursors browsing; one left in edit would carry a half-made
    // change into the next operation.
    EXPECT_EQ(datos->PresupuestosCabecera->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->Presupuestos->State(), db::DataSetState::Browse);
}

TEST_P(PresupuestosDatosTest, AcceptedElsewhereMeanwhileIsFrozenToo)
{
    const QString numero = nuevoEstandar();
    // A second session on the same data stands for another workstation, with cursors and row locks
    // of its own.
    auto puesto2 = segundoPuesto();
    puesto2->PresupuestosCabecera->Open();
    ASSERT_TRUE(puesto2->PresupuestosCabecera->FindKey({numero}));
    // Accepted by a direct edit on the other side, so nothing tells the first workstation that its
    // header is out of date.
    puesto2->PresupuestosCabecera->Edit();
    puesto2->PresupuestosCabeceraACEPTADO->setAsString(QStringLiteral("SI"));
    puesto2->PresupuestosCabecera->Post();
    // This workstation still shows it open: the change is refused as read under the lock.
    EXPECT_FALSE(presupuestos::anadirLinea(*datos, linea(1, 5.0, 0)));
    EXPECT_TRUE(totalesLineas(numero).isEmpty());
    // The refused call has also re-read the header, so the user sees why the change was turned
    // down.
    EXPECT_TRUE(presupuestos::aceptado(*datos)) << "the header shows what is stored";
}

TEST_P(PresupuestosDatosTest, TwoWorkstationsAddingLinesBothCount)
{
    const QString numero = nuevoEstandar();
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(1, 10.0, 0)));
    auto puesto2 = segundoPuesto();
    // This second workstation adds lines itself, so it gets the data rules as well, before its
    // tables are opened; in the tests where it only holds or edits a row it goes without them.
    instalarReglasDatos(*puesto2);
    for (db::Table* t : {puesto2->PresupuestosCabecera, puesto2->Presupuestos})
        t->Open();
    ASSERT_TRUE(puesto2->PresupuestosCabecera->FindKey({numero}));
    presupuestos::limitarLineas(*puesto2);
    // Each workstation read the header before the other added: both lines count.
    ASSERT_TRUE(presupuestos::anadirLinea(*puesto2, linea(1, 20.0, 0)));
    // The header shown here is still 10 while 30 is stored. Adding to the shown value would give
    // 40; re-reading gives 60.
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(1, 30.0, 0)));
    EXPECT_NEAR(datos->PresupuestosCabeceraTOTAL->AsFloat(), 60, 1e-9)
        << "added to the total stored, not the one shown";
    // The same from the other side: it last saw 30, and 30 + 40 = 70 would lose the first
    // workstation's 30. The right total is 100.
    ASSERT_TRUE(presupuestos::anadirLinea(*puesto2, linea(1, 40.0, 0)));
    cuadra(numero, 100, "four lines from two workstations");
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ?"), {numero})
            .toInt(),
        4);
}

TEST_P(PresupuestosDatosTest, ARowHeldByAnotherWorkstationChangesNothing)
{
    const QString numero = nuevoEstandar();
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(2, 10.0, 10)));
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(1, 5.0, 0)));
    auto puesto2 = segundoPuesto();
    for (db::Table* t : {puesto2->PresupuestosCabecera, puesto2->Presupuestos})
        t->Open();
    ASSERT_TRUE(puesto2->PresupuestosCabecera->FindKey({numero}));
    presupuestos::limitarLineas(*puesto2);
    puesto2->Presupuestos->First();
    // Edit takes the row lock and keeps it until Post or Cancel, so the line stays held through
    // the whole loop below.
    puesto2->Presupuestos->Edit(); // holds the first line

    // Each change touches the held line; deleting the budget does so because it has to remove its
    // lines too.
    const struct
    {
        const char* paso;
        std::function<bool()> cambio;
    } pasos[] = {
        {"modify",
         [&] { return presupuestos::modificarLinea(*datos, {.cantidad = 5, .precio = 1, .descuento = 0}); }},
        {"Sin Cargo", [&] { return presupuestos::cambiarCargo(*datos, Clase::Estandar); }},
        {"delete the line", [&] { return presupuestos::borrarLinea(*datos, Clase::Estandar); }},
        {"delete the budget", [&] { return presupuestos::borrarPresupuesto(*datos); }},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.paso);
        // Back to the held line before each try, because a failed change may have moved the
        // cursor.
        datos->Presupuestos->First();
        try {
            // The returned bool is ignored: a held row is reported by an exception, while false
            // means that the budget is accepted.
            paso.cambio();
            ADD_FAILURE() << "the held line was changed";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Record locked by another user."));
        }
        // Checks for partial work: a budget deletion that had removed the free line or the header
        // before meeting the lock would show here. 18 + 5 = 23 must still stand.
        EXPECT_EQ(totalesLineas(numero), (QVariantList{18.0, 5.0}));
        cuadra(numero, 23, "nothing changed");
        EXPECT_EQ(datos->Presupuestos->State(), db::DataSetState::Browse);
        EXPECT_EQ(datos->PresupuestosCabecera->State(), db::DataSetState::Browse);
    }
    // The line is released before the header is held, so the next failure can come only from the
    // header.
    puesto2->Presupuestos->Cancel();

    // The header the other workstation holds keeps a line from being added.
    puesto2->PresupuestosCabecera->Edit();
    // Adding a line changes the header total as well, so a locked header has to stop it before the
    // line is stored.
    EXPECT_THROW(presupuestos::anadirLinea(*datos, linea(1, 7.0, 0)), db::EDBEngineError);
    EXPECT_EQ(totalesLineas(numero), (QVariantList{18.0, 5.0}));
    puesto2->PresupuestosCabecera->Cancel();

    // Once released, everything goes through.
    datos->Presupuestos->First();
    // The very call that failed above now works, so the failures have left nothing locked behind.
    // It removes the lines along with the header.
    ASSERT_TRUE(presupuestos::borrarPresupuesto(*datos));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Presupuestos")).toLongLong(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PresupuestosCabecera")).toLongLong(), 0);
}

TEST_P(PresupuestosDatosTest, TheLinesNotDoneFollowTheBudgetsPatient)
{
    const QString numero = nuevoEstandar();
    // Three lines made before the budget had a patient; the third has since become a work of
    // García, who keeps it: the work finds its line by his code.
    for (int concepto : {1, 2, 3})
        ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(1, 10.0, 0, concepto)));
    // Written straight to the table to reach the state of a line already done, without running the
    // steps that turn it into a work.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Presupuestos SET REALIZADO = 'SI', AUXCONSULTA = 99, "
                                   "CODIGO_PACIENTE = ? WHERE CODIGO_PRUEBA = 3"),
                    {kGarcia}, QStringLiteral("Presupuestos"))
        .finish();
    // A null patient, used both to clear the header and as the value expected in the lines.
    const QVariant nadie;
    const struct
    {
        const char* paso;
        QVariant paciente;
        QVariantList lineas; // the lines' patients in order of entry
    } pasos[] = {
        {"chosen", kPerez, {kPerez, kPerez, kGarcia}},
        {"changed", kGarcia, {kGarcia, kGarcia, kGarcia}},
        {"changed again", kPerez, {kPerez, kPerez, kGarcia}},
        {"cleared", nadie, {nadie, nadie, kGarcia}},
    };
    db::Table& cabecera = *datos->PresupuestosCabecera;
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.paso);
        cabecera.Edit();
        datos->PresupuestosCabeceraCODIGO_PACIENTE->setValue(paso.paciente);
        // Storing the header is what carries the patient to the lines; the test never touches them
        // itself.
        cabecera.Post();
        QVariantList lineas;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral(
                "SELECT CODIGO_PACIENTE FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ? ORDER BY AUX"),
            {numero});
        // A null from the driver can carry the column's type and would then not equal an empty
        // QVariant, so nulls are turned into the plain form that nadie has.
        while (q.next())
            lineas << (q.isNull(0) ? QVariant() : QVariant(q.value(0).toString()));
        q.finish();
        EXPECT_EQ(lineas, paso.lineas);
    }
}

TEST_P(PresupuestosDatosTest, ALineHeldElsewhereKeepsTheBudgetOnItsPatient)
{
    const QString numero = nuevoEstandar();
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(1, 10.0, 0)));
    ASSERT_TRUE(presupuestos::anadirLinea(*datos, linea(2, 20.0, 0)));
    auto puesto2 = segundoPuesto();
    for (db::Table* t : {puesto2->PresupuestosCabecera, puesto2->Presupuestos})
        t->Open();
    ASSERT_TRUE(puesto2->PresupuestosCabecera->FindKey({numero}));
    presupuestos::limitarLineas(*puesto2);
    // The last line is held, not the first, so the update can already have moved the first one
    // when it meets the lock.
    puesto2->Presupuestos->Last();
    puesto2->Presupuestos->Edit(); // holds the second line

    // Counts the budget's lines that carry García's code, read from the table: 0 before the header
    // is stored, 2 after.
    const auto pacientes = [&] {
        return valor(QStringLiteral("SELECT COUNT(*) FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ? AND "
                                    "CODIGO_PACIENTE = ?"),
                     {numero, kGarcia})
            .toInt();
    };
    db::Table& cabecera = *datos->PresupuestosCabecera;
    cabecera.Edit();
    datos->PresupuestosCabeceraCODIGO_PACIENTE->setAsString(kGarcia);
    try {
        cabecera.Post();
        ADD_FAILURE() << "the header was stored with a line left behind";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record locked by another user."));
    }
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM PresupuestosCabecera WHERE NUMERO_PRESUPUESTO = ?"),
              {numero})
            .isNull());
    // The first line was free to change, so 0 shows that its change was undone together with the
    // failed one.
    EXPECT_EQ(pacientes(), 0) << "neither line moved";
    // The failed Post leaves the header in edit with the chosen patient, which is why the second
    // Post below needs no new Edit.
    EXPECT_EQ(datos->PresupuestosCabeceraCODIGO_PACIENTE->AsString(), kGarcia)
        << "the choice is still in hand";

    // Released, the same post stores the header and both lines.
    puesto2->Presupuestos->Cancel();
    cabecera.Post();
    EXPECT_EQ(pacientes(), 2);
}

TEST_P(PresupuestosDatosTest, WorksTakeTheirLinesFromTheSameDialogs)
{
    // SetUp does not open this table, so the test does it before adding a work.
    datos->Trabajos->Open();
    presupuestos::Linea nueva = linea(3, 33.33, 10);
    nueva.pieza = QStringLiteral("11 12");
    presupuestos::anadirTrabajo(*datos, nueva, kGarcia);
    db::Table& trabajos = *datos->Trabajos;
    EXPECT_EQ(trabajos.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), kGarcia);
    EXPECT_EQ(trabajos.FieldByName(QStringLiteral("FECHA"))->AsDate(), QDate::currentDate());
    EXPECT_EQ(trabajos.FieldByName(QStringLiteral("PIEZA"))->AsString(), QStringLiteral("11 12"));
    EXPECT_NEAR(trabajos.FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 89.991, 1e-9);
    // Nothing has been collected yet, so the pending amount is the whole total, 3 × 33.33 less 10
    // % = 89.991.
    EXPECT_NEAR(trabajos.FieldByName(QStringLiteral("PENDIENTE"))->AsFloat(), 89.991, 1e-9);
    // These stay null instead of getting a zero or a "NO", so code that reads them has to treat
    // null as not set.
    for (const char* vacio : {"COBRADO", "PRESUPUESTO", "SIN_CARGO", "NOTA", "NUMERO_PRESUPUESTO"})
        EXPECT_TRUE(trabajos.FieldByName(QString::fromLatin1(vacio))->IsNull()) << vacio;

    // Total and pending amount are worked out again together: 2 × 10 = 20 for both.
    presupuestos::modificarTrabajo(
        *datos, {.cantidad = 2, .precio = 10, .descuento = 0, .pieza = QStringLiteral("21")});
    EXPECT_DOUBLE_EQ(trabajos.FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(trabajos.FieldByName(QStringLiteral("PENDIENTE"))->AsFloat(), 20.0);

    // A free work stays free.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Trabajos SET SIN_CARGO = 'SI', TOTAL = NULL, PENDIENTE = NULL"),
                    {}, QStringLiteral("Trabajos"))
        .finish();
    // The UPDATE went past the cursor, which still holds the charged work; without re-reading it,
    // the free mark would go unseen.
    trabajos.Refresh();
    presupuestos::modificarTrabajo(*datos, {.cantidad = 4, .precio = 10, .descuento = 0});
    // 4 × 10 would give 40, but a free work keeps both amounts null while its new quantity is
    // stored.
    EXPECT_TRUE(valor(QStringLiteral("SELECT TOTAL FROM Trabajos")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT PENDIENTE FROM Trabajos")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT CANTIDAD FROM Trabajos")).toInt(), 4);
}

// Four headers chosen so that each search argument picks a different subset, with values that
// strain matching: a quote, wildcard characters, an accent, an inexact sum and an empty total.
class BuscarPresupuestosTest : public PresupuestosTest
{
protected:
    void SetUp() override
    {
        PresupuestosTest::SetUp();
        if (!datos)
            return;
        // 0.1 + 0.2 is 0.30000000000000004 in a double, so an exact comparison with 0.3 would miss
        // this budget.
        cabecera("0001", QDate(2026, 3, 1), QDate(2026, 5, 30), kGarcia, QStringLiteral("ANA"), 0.1 + 0.2);
        cabecera("0002", QDate(2026, 3, 2), QDate(2026, 5, 31), kPerez, QStringLiteral("LUIS"), 18.0);
        // The total is null here and 0 in the next header; a search for 0 has to find both.
        cabecera("0012", QDate(2026, 3, 1), QDate(2026, 6, 1), QStringLiteral("O'Brien"),
                 QStringLiteral("ANA"), {});
        cabecera("0100", QDate(2026, 3, 3), QDate(2026, 6, 1), QStringLiteral("A%B_C"),
                 QStringLiteral("MARÍA"), 0.0);
    }

    // Adds the row directly instead of through nuevoPresupuesto, so the test decides the number
    // and the dates.
    void cabecera(const char* numero, const QDate& fecha, const QDate& validez, const QString& paciente,
                  const QString& doctor, const QVariant& total)
    {
        addRow(*datos->PresupuestosCabecera, {{"NUMERO_PRESUPUESTO", QString::fromLatin1(numero)},
                                              {"FECHA_PRESUPUESTO", fecha},
                                              {"FECHA_VALIDEZ", validez},
                                              {"CODIGO_PACIENTE", paciente},
                                              {"DOCTOR", doctor},
                                              {"TOTAL", total}});
    }

    QStringList buscar(presupuestos::Argumento argumento, const presupuestos::ValorBuscado& valor)
    {
        db::Query& consulta = *Consultas->CPresupuestosCabecera;
        QStringList numeros;
        // A search that was not run gives an empty list, the same as one without matches.
        if (!presupuestos::buscarPresupuestos(consulta, argumento, valor))
            return numeros;
        // The query's own order is kept, so the expected lists also require ascending numbers.
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            numeros << consulta.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))->AsString();
        return numeros;
    }
};

TEST_P(BuscarPresupuestosTest, EachArgument)
{
    using presupuestos::Argumento;
    // Numbers and users match anywhere in the field: " 1 " is trimmed and finds 0001, 0012 and
    // 0100, but not 0002. A patient code is matched as typed, though % and _ still act as
    // wildcards and a blank one finds every budget. Totals are compared at the given decimals.
    const struct
    {
        const char* nombre;
        Argumento argumento;
        presupuestos::ValorBuscado valor;
        QStringList encontrados;
    } casos[] = {
        {"budget date", Argumento::FechaPresupuesto, {.fecha = QDate(2026, 3, 1)}, {"0001", "0012"}},
        {"validity date", Argumento::FechaValidez, {.fecha = QDate(2026, 6, 1)}, {"0012", "0100"}},
        {"number anywhere", Argumento::Numero, {.texto = QStringLiteral(" 1 ")}, {"0001", "0012", "0100"}},
        {"number, typed pattern", Argumento::Numero, {.texto = QStringLiteral("1_0")}, {"0100"}},
        {"patient code as typed", Argumento::CodigoPaciente, {.texto = kGarcia}, {"0001"}},
        {"patient code, empty: all",
         Argumento::CodigoPaciente,
         {.texto = QStringLiteral("  ")},
         {"0001", "0002", "0012", "0100"}},
        {"patient code with a quote",
         Argumento::CodigoPaciente,
         {.texto = QStringLiteral("O'Brien")},
         {"0012"}},
        {"patient code, a statement typed",
         Argumento::CodigoPaciente,
         {.texto = QStringLiteral("'; DROP TABLE x; --")},
         {}},
        {"patient code, % keeps its meaning",
         Argumento::CodigoPaciente,
         {.texto = QStringLiteral("A%")},
         {"0100"}},
        {"total at the shown decimals", Argumento::Total, {.total = 0.3, .decimales = 2}, {"0001"}},
        {"total 18", Argumento::Total, {.total = 18, .decimales = 3}, {"0002"}},
        {"empty total: 0", Argumento::Total, {.total = 0, .decimales = 2}, {"0012", "0100"}},
        {"user anywhere", Argumento::Usuario, {.texto = QStringLiteral("RÍ")}, {"0100"}},
        {"user", Argumento::Usuario, {.texto = QStringLiteral("ANA")}, {"0001", "0012"}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(buscar(caso.argumento, caso.valor), caso.encontrados) << caso.nombre;
    // Counted after the last case: the text typed as a statement was only a value to compare, and
    // the four headers are still stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PresupuestosCabecera")).toLongLong(), 4);
}

// Each fixture with TEST_P bodies needs its own line here; LineaPresupuestoTest is a plain TEST
// and runs without one.
VELMORA_ENGINE_TESTS(PresupuestosDatosTest);
VELMORA_ENGINE_TESTS(BuscarPresupuestosTest);

} // namespace
} // namespace velmora::test
