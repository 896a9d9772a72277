// The works' data routines on each engine, without windows: free of charge and back, what a
// charged or noted work refuses, deleting a work made from a budget line, the consultation note
// with its payment records, and the validation of accepted budget lines, also under a second
// workstation.
#include "TrabajosFixture.h"

#include "core/ReglasDatos.h"
#include "platform/db/Errors.h"

namespace velmora::test {
namespace {

using trabajos::Resultado;

// Each test stores budgets or works with the fixture's helpers, calls the routines under test, and
// reads the tables back to compare what was written. The tests share the data module `datos`, and
// its `Trabajos` cursor matters: toggling the charge, modifying and deleting take no work number
// and act on the row where the cursor stands. A test therefore places the cursor first, or relies
// on the row that adding a work or validating a line has just left current. Tests with a second
// workstation open another data module and use its `Edit` to hold a record while `datos` tries to
// write.
class TrabajosDatosTest : public TrabajosTest
{
protected:
    // Read once per test object, so dates stored and dates expected agree even if midnight passes
    // during the test.
    const QDate hoy = QDate::currentDate();
};

// Adding a work stores the amount as given, while toggling the charge off and on works it out
// again in cents: 10.004 goes in, null while free, 10.00 comes back. The result must be the same
// under both values of `TresDecimales`.
TEST_P(TrabajosDatosTest, FreeOfChargeAndBackRoundsToCentsWhateverTheDecimals)
{
    for (const char* tres : {"NO", "SI"}) {
        SCOPED_TRACE(tres);
        TresDecimales = QString::fromLatin1(tres);
        presupuestos::anadirTrabajo(*datos, linea(1, 10.004, 0), kGarcia);
        // Adding leaves the cursor on the new work. Its number is kept because the second pass
        // adds another work to the same table, and the checks must read the right one.
        const qint64 aux = datos->TrabajosAUX->AsInteger();
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "PENDIENTE").toDouble(), 10.004) << "a new work is all pending";
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "TOTAL").toDouble(), 10.004);

        ASSERT_EQ(trabajos::cambiarCargo(*datos), Resultado::Hecho);
        EXPECT_EQ(deTrabajo(aux, "SIN_CARGO").toString(), QStringLiteral("SI"));
        // A free work has null amounts, not zero, so code that reads them has to tell null from
        // 0.00.
        EXPECT_TRUE(deTrabajo(aux, "TOTAL").isNull());
        EXPECT_TRUE(deTrabajo(aux, "PENDIENTE").isNull());
        EXPECT_TRUE(trabajos::sinCargo(*datos));

        ASSERT_EQ(trabajos::cambiarCargo(*datos), Resultado::Hecho);
        EXPECT_TRUE(deTrabajo(aux, "SIN_CARGO").isNull());
        // Both amounts were null a moment ago, so the toggle cannot restore them from these
        // fields; it has to compute them anew, which is where the rounding to 10.00 happens.
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "TOTAL").toDouble(), 10.0);
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "PENDIENTE").toDouble(), 10.0);
    }
}

// The toggle reaches two records, the work and the budget line it came from. The budget's stored
// total is not recalculated, neither when the line loses its amount nor when it gets 20.00 back.
TEST_P(TrabajosDatosTest, TheToggleOfABudgetWorkIsCopiedToItsLineButNotToTheHeader)
{
    presupuesto(QStringLiteral("0001"), kGarcia, true, hoy, {{2, QStringLiteral("EMPASTE"), 20.0}});
    // Validation leaves the cursor on the work it makes, and the toggles below depend on that.
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0001"), 2));
    // Hides the fixture's `linea` within this test. The field name is pasted into the text because
    // SQL parameters can stand for values but not for column names; the query fits one line, the
    // only one budget 0001 has.
    auto linea = [&](const char* campo) {
        return valor(QStringLiteral("SELECT %1 FROM Presupuestos WHERE NUMERO_PRESUPUESTO = '0001'")
                         .arg(QString::fromLatin1(campo)));
    };
    ASSERT_EQ(trabajos::cambiarCargo(*datos), Resultado::Hecho);
    EXPECT_EQ(linea("SIN_CARGO").toString(), QStringLiteral("SI"));
    EXPECT_TRUE(linea("TOTAL").isNull());
    ASSERT_EQ(trabajos::cambiarCargo(*datos), Resultado::Hecho);
    EXPECT_TRUE(linea("SIN_CARGO").isNull());
    EXPECT_DOUBLE_EQ(linea("TOTAL").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(totalGuardado(QStringLiteral("0001")).toDouble(), 0.0) << "the header is left alone";
}

// The two states block different things. A partly charged work refuses the toggle, the change and
// the deletion; a noted one refuses the toggle alone and can still be modified and deleted.
TEST_P(TrabajosDatosTest, AChargedOrNotedWorkKeepsItsAmounts)
{
    // `cargo` and `borrado` are the answers expected from toggling and deleting, and `modifica`
    // the one from modifying. The charged case keeps its amounts consistent: of 20.00, 5.00 is
    // charged and 15.00 pending.
    const struct
    {
        const char* caso;
        Campos campos;
        Resultado cargo;
        Resultado borrado;
        bool modifica;
    } casos[] = {
        {"5.00 charged",
         {{"COBRADO", 5.0}, {"PENDIENTE", 15.0}},
         Resultado::Cobrado,
         Resultado::Cobrado,
         false},
        {"noted", {{"NOTA", QStringLiteral("SI")}}, Resultado::Anotado, Resultado::Hecho, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const qint64 aux = trabajo(hoy, 20.0, QStringLiteral("LUIS"), caso.campos);
        situar(aux);
        // As stored when the step starts, whatever the cursor showed.
        EXPECT_EQ(trabajos::cambiarCargo(*datos), caso.cargo);
        EXPECT_TRUE(deTrabajo(aux, "SIN_CARGO").isNull());
        // The new values, 3 at 1.00 without discount, differ from the stored 20.00, so a change
        // that slipped through on the charged work would show in its total.
        EXPECT_EQ(presupuestos::modificarTrabajo(*datos, {.cantidad = 3, .precio = 1, .descuento = 0}),
                  caso.modifica);
        // Checked on refusal only, since an accepted change is meant to replace the 20.00.
        if (!caso.modifica) {
            EXPECT_DOUBLE_EQ(deTrabajo(aux, "TOTAL").toDouble(), 20.0);
        }
        // Placed again so that the deletion meets this work, wherever the steps before left the
        // cursor.
        situar(aux);
        EXPECT_EQ(trabajos::borrarTrabajo(*datos), caso.borrado);
        EXPECT_EQ(trabajosCon(aux), caso.borrado == Resultado::Cobrado ? 1 : 0);
        // Done or refused, the routine must leave no edit open. An edit left behind would go on
        // holding its record and get in the way of the next case.
        EXPECT_EQ(datos->Trabajos->State(), db::DataSetState::Browse);
    }
}

// Deleting the work undoes the validation: the line loses its done mark and its link to the work,
// is listed as pending again, and can be validated a second time.
TEST_P(TrabajosDatosTest, DeletingAValidatedWorkReopensItsLine)
{
    // The budget is dated three days back because the work made from it takes the budget's date;
    // the unrelated work below is given the same day.
    presupuesto(QStringLiteral("0001"), kGarcia, true, hoy.addDays(-3),
                {{2, QStringLiteral("EMPASTE"), 20.0}});
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0001"), 2));
    EXPECT_TRUE(trabajos::lineasPendientes(*datos, kGarcia).empty());
    // Another work of the same day stays.
    const qint64 otro = trabajo(hoy.addDays(-3), 5.0, QStringLiteral("ANA"));
    // Finds the validated work by its budget mark, which the other work was not given. Without
    // this step the deletion could hit the wrong one of the two.
    ASSERT_TRUE(datos->Trabajos->Locate(QStringLiteral("PRESUPUESTO"), {QStringLiteral("SI")}));
    ASSERT_EQ(trabajos::borrarTrabajo(*datos), Resultado::Hecho);
    // The pair holds the line's done mark and the number of its work. Both have to return to null;
    // a number left behind would point to a deleted work.
    EXPECT_EQ(estadoLineas(QStringLiteral("0001")), (QList<QVariantList>{{QVariant(), QVariant()}}));
    ASSERT_EQ(trabajos::lineasPendientes(*datos, kGarcia).size(), 1u);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos")).toLongLong(), 1);
    EXPECT_EQ(trabajosCon(otro), 1);
    // Validated anew.
    EXPECT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0001"), 2));
}

TEST_P(TrabajosDatosTest, AWorkAndItsLineAreAlwaysTheBudgetsPatients)
{
    // A line stored before its accepted budget had García: it carries no patient.
    presupuesto(QStringLiteral("0005"), kGarcia, true, hoy, {{2, QStringLiteral("EMPASTE"), 20.0}});
    // Written with SQL straight to the table to produce a line without patient. No condition is
    // needed, as this budget is the only one stored.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Presupuestos SET CODIGO_PACIENTE = NULL"), {},
                    QStringLiteral("Presupuestos"))
        .finish();
    const auto pacienteLinea = [&] {
        return valor(QStringLiteral("SELECT CODIGO_PACIENTE FROM Presupuestos WHERE NUMERO_PRESUPUESTO = ?"),
                     {QStringLiteral("0005")});
    };
    // The line itself names nobody at this point, so the patient can only come from the budget's
    // header.
    EXPECT_EQ(trabajos::lineasPendientes(*datos, kGarcia).size(), 1u) << "listed for his budget's patient";
    EXPECT_TRUE(trabajos::lineasPendientes(*datos, kPerez).empty());
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0005"), 2));
    EXPECT_EQ(deTrabajo(datos->TrabajosAUX->AsInteger(), "CODIGO_PACIENTE").toString(), kGarcia);
    EXPECT_EQ(pacienteLinea().toString(), kGarcia) << "the line its work finds by his code";
    EXPECT_FALSE(trabajos::validarLinea(*datos, QString(), QStringLiteral("0005"), 2))
        << "never a work without patient";

    // The budget passes to Pérez: the done line stays with García's work; deleted, the work gives
    // the line back to the budget's patient.
    ASSERT_TRUE(datos->PresupuestosCabecera->FindKey({QStringLiteral("0005")}));
    // This time the patient is changed through the table component, with `Edit` and `Post`, on the
    // header alone; the checks after it show what becomes of the line.
    datos->PresupuestosCabecera->Edit();
    datos->PresupuestosCabeceraCODIGO_PACIENTE->setAsString(kPerez);
    datos->PresupuestosCabecera->Post();
    EXPECT_EQ(pacienteLinea().toString(), kGarcia);
    ASSERT_TRUE(datos->Trabajos->Locate(QStringLiteral("PRESUPUESTO"), {QStringLiteral("SI")}));
    ASSERT_EQ(trabajos::borrarTrabajo(*datos), Resultado::Hecho);
    EXPECT_EQ(pacienteLinea().toString(), kPerez);
    EXPECT_TRUE(trabajos::lineasPendientes(*datos, kGarcia).empty());
    EXPECT_EQ(trabajos::lineasPendientes(*datos, kPerez).size(), 1u);
}

// Of four works, two qualify: the one already noted and the one of the day before are left out.
// What counts is the patient and date passed in, not the row under the cursor.
TEST_P(TrabajosDatosTest, ANoteOpensThePaymentRecordsOfTheDaysWorksNotYetCovered)
{
    const qint64 ana = trabajo(hoy, 10.0, QStringLiteral("ANA"));
    const qint64 luis = trabajo(hoy, 25.5, QStringLiteral("LUIS"));
    const qint64 notado = trabajo(hoy, 7.0, QStringLiteral("LUIS"), {{"NOTA", QStringLiteral("SI")}});
    const qint64 ayer = trabajo(hoy.addDays(-1), 3.0, QStringLiteral("PEDRO"));
    // The cursor stands on another day's work of another doctor.
    situar(ayer);
    // The answer is the number of works noted by this call. The count over the whole table then
    // shows that no other record was opened.
    EXPECT_EQ(trabajos::anotarNota(*datos, kGarcia, hoy), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Entregas")).toLongLong(), 2);
    const struct
    {
        qint64 aux;
        double total;
        const char* doctor;
    } anotados[] = {{ana, 10.0, "ANA"}, {luis, 25.5, "LUIS"}};
    for (const auto& a : anotados) {
        SCOPED_TRACE(a.doctor);
        EXPECT_EQ(registros(a.aux), 1);
        EXPECT_DOUBLE_EQ(deRegistro(a.aux, "IMPORTE").toDouble(), a.total);
        EXPECT_DOUBLE_EQ(deRegistro(a.aux, "PENDIENTE").toDouble(), a.total);
        // The doctor is the one of the work itself. The cursor stood on a work of PEDRO, so a
        // value taken from the current row would show up here.
        EXPECT_EQ(deRegistro(a.aux, "USUARIO").toString(), QString::fromLatin1(a.doctor));
        EXPECT_EQ(deRegistro(a.aux, "FECHA").toDate(), hoy);
        EXPECT_EQ(deRegistro(a.aux, "FECHA_CONSULTA").toDate(), hoy);
        EXPECT_EQ(deRegistro(a.aux, "CODIGO_PACIENTE").toString(), kGarcia);
        EXPECT_EQ(deRegistro(a.aux, "APELLIDOS").toString(), QStringLiteral("García Núñez"));
        EXPECT_EQ(deRegistro(a.aux, "NOMBRE").toString(), QStringLiteral("Juan"));
        EXPECT_EQ(deTrabajo(a.aux, "NOTA").toString(), QStringLiteral("SI"));
    }
    EXPECT_EQ(registros(notado), 0);
    EXPECT_EQ(registros(ayer), 0);
    EXPECT_TRUE(deTrabajo(ayer, "NOTA").isNull());
    EXPECT_EQ(datos->TrabajosAUX->AsInteger(), ayer) << "the cursor is back where it stood";
    // The first call marked its works as noted, and that mark keeps them out of the second, so
    // repeating a note does not double the payment records.
    EXPECT_EQ(trabajos::anotarNota(*datos, kGarcia, hoy), 0) << "a second note makes nothing";
}

// The note is all or nothing: one locked work out of two makes it fail without a record or a mark
// for the other. Once the lock is gone, the work's mark decides which workstation makes the
// records.
TEST_P(TrabajosDatosTest, TwoWorkstationsNotingOneDayMakeOneRecordPerWork)
{
    const qint64 uno = trabajo(hoy, 10.0, QStringLiteral("ANA"));
    const qint64 dos = trabajo(hoy, 20.0, QStringLiteral("LUIS"));
    auto puesto2 = segundoPuesto();
    // The second data module gets its own rules and opens its own tables, so that it behaves like
    // a separate workstation.
    instalarReglasDatos(*puesto2);
    for (db::Table* t : {puesto2->Trabajos, puesto2->Entregas})
        t->Open();
    trabajos::limitarTrabajos(*puesto2, kGarcia);
    puesto2->Trabajos->First();

    // A work the other workstation holds stops the whole note: nothing is written.
    puesto2->Trabajos->Edit();
    EXPECT_THROW(trabajos::anotarNota(*datos, kGarcia, hoy), db::EDBEngineError);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Entregas")).toLongLong(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE NOTA = 'SI'")).toLongLong(), 0);
    // Gives up the held record without changing it; until then the note from `datos` would go on
    // failing.
    puesto2->Trabajos->Cancel();

    // Both press "Nota": the second finds the works noted as it reads them under their locks.
    EXPECT_EQ(trabajos::anotarNota(*datos, kGarcia, hoy), 2);
    EXPECT_EQ(trabajos::anotarNota(*puesto2, kGarcia, hoy), 0);
    EXPECT_EQ(registros(uno), 1);
    EXPECT_EQ(registros(dos), 1);
}

TEST_P(TrabajosDatosTest, TheValidationRowAndTheWorkItMakes)
{
    presupuesto(QStringLiteral("0007"), kGarcia, true, QDate(2026, 3, 2),
                {{12, QStringLiteral("Empaste"), 45.5}});
    // In this row the concept starts at offset 29 (4 + 25), the name at 50 (29 + 2 + 19), and the
    // text is 66 characters long (50 + 7 + 9). The trailing spaces count in the comparison.
    const QString fila = QStringLiteral("0007") + QString(25, QLatin1Char(' ')) + QStringLiteral("12") +
                         QString(19, QLatin1Char(' ')) + QStringLiteral("Empaste") +
                         QString(9, QLatin1Char(' '));
    const std::vector<trabajos::LineaPendiente> lista = trabajos::lineasPendientes(*datos, kGarcia);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].texto, fila);
    // Number and concept also travel as separate values, the ones `validarLinea` takes, so nobody
    // has to cut them out of the text.
    EXPECT_EQ(lista[0].numero, QStringLiteral("0007"));
    EXPECT_EQ(lista[0].concepto, 12);

    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0007"), 12));
    const qint64 aux = datos->TrabajosAUX->AsInteger();
    EXPECT_EQ(deTrabajo(aux, "FECHA").toDate(), QDate(2026, 3, 2)) << "dated with the budget";
    EXPECT_EQ(deTrabajo(aux, "CODIGO_PACIENTE").toString(), kGarcia);
    EXPECT_DOUBLE_EQ(deTrabajo(aux, "PENDIENTE").toDouble(), 45.5);
    EXPECT_DOUBLE_EQ(deTrabajo(aux, "TOTAL").toDouble(), 45.5);
    EXPECT_EQ(deTrabajo(aux, "PRESUPUESTO").toString(), QStringLiteral("SI"));
    EXPECT_EQ(deTrabajo(aux, "NUMERO_PRESUPUESTO").toString(), QStringLiteral("0007"));
    // Doctor, tooth and remark are not given in this test; they come from the line as the fixture
    // stores it, and the work must carry them over.
    EXPECT_EQ(deTrabajo(aux, "USUARIO").toString(), QStringLiteral("LUIS"));
    EXPECT_EQ(deTrabajo(aux, "PIEZA").toString(), QStringLiteral("36"));
    EXPECT_EQ(deTrabajo(aux, "OBSERVACIONES").toString(), QStringLiteral("nota"));
    EXPECT_TRUE(deTrabajo(aux, "COBRADO").isNull());
    EXPECT_TRUE(deTrabajo(aux, "NOTA").isNull());
    // The link runs both ways: the work holds the budget's number, and the line holds the done
    // mark with the work's number.
    EXPECT_EQ(estadoLineas(QStringLiteral("0007")), (QList<QVariantList>{{QStringLiteral("SI"), aux}}));
    EXPECT_TRUE(trabajos::lineasPendientes(*datos, kGarcia).empty()) << "the row disappears";
}

// Budget numbers must be compared whole. Were 10000 cut to four characters, it would meet budget
// 1000 of the other patient, and the work would cost 999.00 instead of 300.00.
TEST_P(TrabajosDatosTest, OnlyThePatientsAcceptedBudgetsAndTheRightBudgetOfLongNumbers)
{
    // A long number and a long concept, beside a budget whose number is its first four characters
    // and that belongs to another patient.
    presupuesto(QStringLiteral("10000"), kGarcia, true, hoy, {{12345, QStringLiteral("Corona"), 300.0}});
    presupuesto(QStringLiteral("1000"), kPerez, true, hoy, {{12345, QStringLiteral("Corona"), 999.0}});
    presupuesto(QStringLiteral("0002"), kGarcia, false, hoy, {{1, QStringLiteral("Limpieza"), 30.0}});
    const std::vector<trabajos::LineaPendiente> lista = trabajos::lineasPendientes(*datos, kGarcia);
    ASSERT_EQ(lista.size(), 1u) << "not accepted, or another patient's: no rows";
    EXPECT_EQ(lista[0].numero, QStringLiteral("10000"));
    EXPECT_EQ(lista[0].concepto, 12345);

    // The other patient's budget is not validated from here, even asked by its number.
    EXPECT_FALSE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("1000"), 12345));
    // The second refusal has another reason: budget 0002 does belong to García but is not
    // accepted.
    EXPECT_FALSE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0002"), 1));
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("10000"), 12345));
    // The query has no condition, so it relies on the refused calls having made no work.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TOTAL FROM Trabajos")).toDouble(), 300.0);
    EXPECT_EQ(estadoLineas(QStringLiteral("1000")), (QList<QVariantList>{{QVariant(), QVariant()}}));
    EXPECT_EQ(estadoLineas(QStringLiteral("0002")), (QList<QVariantList>{{QVariant(), QVariant()}}));
}

// Number and concept do not identify a line when a budget repeats a concept. Each call takes the
// first such line not yet done, so two calls validate two lines and the third finds nothing.
TEST_P(TrabajosDatosTest, TwoLinesOfOneConceptAndAFreeLine)
{
    presupuesto(QStringLiteral("0003"), kGarcia, true, hoy,
                {{2, QStringLiteral("Empaste"), 10.0},
                 {2, QStringLiteral("Empaste"), 20.0},
                 {3, QStringLiteral("Corona"), kSinImporte, true}});
    ASSERT_EQ(trabajos::lineasPendientes(*datos, kGarcia).size(), 3u);
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0003"), 2));
    const QList<QVariantList> tras1 = estadoLineas(QStringLiteral("0003"));
    EXPECT_EQ(tras1[0][0].toString(), QStringLiteral("SI")) << "the first in index order";
    EXPECT_TRUE(tras1[1][0].isNull());
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0003"), 2));
    EXPECT_EQ(estadoLineas(QStringLiteral("0003"))[1][0].toString(), QStringLiteral("SI"));
    EXPECT_FALSE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0003"), 2)) << "none is left";

    // The third line was stored free and without amount; its work must come out free too, with
    // null amounts.
    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0003"), 3));
    const qint64 libre = datos->TrabajosAUX->AsInteger();
    EXPECT_EQ(deTrabajo(libre, "SIN_CARGO").toString(), QStringLiteral("SI"));
    EXPECT_TRUE(deTrabajo(libre, "TOTAL").isNull());
    EXPECT_TRUE(deTrabajo(libre, "PENDIENTE").isNull());
    // SUM skips the nulls of the free work, so the result is 10.00 + 20.00 = 30.00.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(TOTAL) FROM Trabajos")).toDouble(), 30.0);
}

// Validating writes a work and marks its line, and the two must stand or fall together: with the
// line held elsewhere, no work may remain. Afterwards the line's stored mark, not the list read
// earlier, decides who may validate.
TEST_P(TrabajosDatosTest, TwoWorkstationsValidatingOneLineMakeOneWork)
{
    presupuesto(QStringLiteral("0004"), kGarcia, true, hoy, {{2, QStringLiteral("Empaste"), 10.0}});
    auto puesto2 = segundoPuesto();
    instalarReglasDatos(*puesto2);
    for (db::Table* t : {puesto2->Trabajos, puesto2->Presupuestos, puesto2->PresupuestosCabecera})
        t->Open();
    // Both listed the line; the other workstation holds it while this one validates.
    ASSERT_EQ(trabajos::lineasPendientes(*puesto2, kGarcia).size(), 1u);
    puesto2->Presupuestos->First();
    puesto2->Presupuestos->Edit();
    EXPECT_THROW(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0004"), 2), db::EDBEngineError);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos")).toLongLong(), 0)
        << "no work left behind";
    puesto2->Presupuestos->Cancel();

    ASSERT_TRUE(trabajos::validarLinea(*datos, kGarcia, QStringLiteral("0004"), 2));
    // This workstation listed the line while it was still pending, and must nevertheless find it
    // done.
    EXPECT_FALSE(trabajos::validarLinea(*puesto2, kGarcia, QStringLiteral("0004"), 2));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos")).toLongLong(), 1);
}

// Cases written with TEST_P do not run until their suite is instantiated, so a new suite needs a
// line like this one.
VELMORA_ENGINE_TESTS(TrabajosDatosTest);

} // namespace
} // namespace velmora::test
