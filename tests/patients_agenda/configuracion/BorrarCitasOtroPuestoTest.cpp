// "Borrar Citas Antiguas" deleting an appointment another workstation is editing: the booking
// stored next is a row of its own, so the editing workstation's post is refused with the
// Spanish "record deleted" text and the new booking keeps its own notes.
#include "ConfiguracionFixture.h"
#include "patients_agenda/ConBorrarCitas.h"
#include "platform/db/Errors.h"
#include "platform/ui/Spanish.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QPushButton>
#include <QSpinBox>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each test plays two workstations: compartida() deletes and books, while a second store holds an
// edit open. What was stored is read back in SQL, apart from that edit.
class BorrarCitasOtroPuestoTest : public ConfiguracionTest
{
protected:
    // Goes straight to the database, so a pending value in an editing table never shows up in the
    // result.
    QVariant guardado(const QString& sql, const QVariantList& valores = {})
    {
        return compartida().scalar(sql, valores);
    }
};

TEST_P(BorrarCitasOtroPuestoTest, TheEditingWorkstationsPostIsRefusedAndTheNewBookingKeepsItsNotes)
{
    if (!datos)
        return;
    anadirFila(QStringLiteral("AgendaConsulta"), QStringLiteral("ANA"), 3, 5, 2004, QStringLiteral("10:00"));
    // There is no WHERE, so this relies on the row just added being the only one; the code is what
    // Locate searches for below.
    compartida().exec(QStringLiteral("UPDATE AgendaConsulta SET CODIGO_PACIENTE = '00001'"));

    // The other workstation is writing notes on that appointment.
    auto otro = openStore(QStringLiteral("Puesto2"));
    // The table works on *otro, so `otro` is declared first and therefore destroyed after it.
    db::Table agenda(*otro, datos->AgendaConsulta->definition());
    agenda.Open();
    ASSERT_TRUE(agenda.Locate(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("00001")}));
    const qint64 fila = agenda.currentRowId();
    ASSERT_EQ(fila, guardado(QStringLiteral("SELECT max(vrow_id) FROM AgendaConsulta")).toLongLong());
    agenda.Edit();
    // The text stays in the edit buffer until Post() near the end, after the row has been deleted.
    agenda.FieldByName(QStringLiteral("OBSERVACIONES"))->setAsString(QStringLiteral("TRAER RADIOGRAFÍAS"));

    TBorrarCitas dialogo;
    ASSERT_TRUE(showActive(dialogo));
    dialogo.CurrencyEdit1->setValue(1995);
    dialogo.CurrencyEdit2->setValue(2004);
    ScriptedDialogs dialogos;
    // The answers are queued before the click because the dialogs open while the click is being
    // handled.
    dialogos.onMessageNumber(22, QDialog::Accepted).onMessageNumber(97);
    dialogo.BotonContinuar->click();
    ASSERT_TRUE(dialogos.allUsed());
    ASSERT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 0);

    // A new booking for another patient.
    compartida().exec(
        QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE) "
                       "VALUES (6, 15, 2026, '12:00', 'LUIS', '00002')"));
    compartida().noteLocalChange();
    // SQLite by default numbers a new row one above the highest present, so an emptied table can
    // hand out an old id again. With the same id, a post looking for its row by id could write
    // patient 00001's notes onto 00002's booking.
    EXPECT_NE(guardado(QStringLiteral("SELECT vrow_id FROM AgendaConsulta")).toLongLong(), fila);

    try {
        agenda.Post();
        ADD_FAILURE() << "the notes were stored";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordChanged);
        EXPECT_EQ(ui::spanishErrorText(error.message()),
                  QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    }
    // The refused post also ends the edit, so no pending notes remain that could be posted later.
    EXPECT_EQ(agenda.State(), db::DataSetState::Browse);
    EXPECT_TRUE(guardado(QStringLiteral("SELECT OBSERVACIONES FROM AgendaConsulta")).isNull())
        << "the new booking keeps its own (empty) notes";
    EXPECT_EQ(guardado(QStringLiteral("SELECT CODIGO_PACIENTE FROM AgendaConsulta")).toString(),
              QStringLiteral("00002"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 1);
}

INSTANTIATE_TEST_SUITE_P(Motores, BorrarCitasOtroPuestoTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
