// "Modificar Apunte" on each engine while another workstation works on the same cash book: the
// change lands only on the entry the dialog was opened on, and an entry deleted meanwhile closes
// the dialog with nothing written anywhere.
#include "billing/ConModificarApunte.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/Spanish.h"
#include "platform/ui/UiTestSupport.h"
#include "support/Rows.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

class ModificarApunteOtroPuestoTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        datos->Cajas->Open();
        for (const char* concepto : {"luz", "agua", "alquiler"})
            addRow(
                *datos->Cajas,
                {{"FECHA", QDate(2024, 3, 1)}, {"GASTO", 50.0}, {"CONCEPTO", QString::fromLatin1(concepto)}});
        datos->Cajas->Refresh();
    }

    void TearDown() override
    {
        dialogo.reset();
        ProgramaMotorTest::TearDown();
    }

    // The dialog on the entry `concepto`, shown.
    TModificarApunte& abrir(const QString& concepto)
    {
        EXPECT_TRUE(datos->Cajas->Locate(QStringLiteral("CONCEPTO"), {concepto}));
        dialogo = std::make_unique<TModificarApunte>();
        showActive(*dialogo);
        return *dialogo;
    }

    static void teclear(QLineEdit* caja, const QString& texto)
    {
        caja->setFocus();
        caja->selectAll();
        QTest::keyClicks(caja, texto);
    }

    // Every entry as stored, "CONCEPTO|GASTO", in the order they were written.
    QStringList guardados()
    {
        QStringList filas;
        QSqlQuery q =
            datos->Database1->exec(QStringLiteral("SELECT CONCEPTO, GASTO FROM Cajas ORDER BY CONCEPTO"));
        while (q.next())
            filas << q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toDouble());
        return filas;
    }

    std::unique_ptr<TModificarApunte> dialogo;
};

TEST_P(ModificarApunteOtroPuestoTest, TheChangeGoesToTheEntryTheDialogWasOpenedOnWhereverTheTableMoved)
{
    TModificarApunte& d = abrir(QStringLiteral("agua"));
    datos->Cajas->Last();
    teclear(d.CurrencyEdit1, QStringLiteral("75"));
    QTest::mouseClick(d.BotonAceptar, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(guardados(), (QStringList{"agua|75", "alquiler|50", "luz|50"}));
}

TEST_P(ModificarApunteOtroPuestoTest, AnEntryDeletedElsewhereClosesTheDialogWithNothingWritten)
{
    TModificarApunte& d = abrir(QStringLiteral("agua"));
    // The other workstation deletes the entry and books a new one.
    auto puesto2 = segundoPuesto();
    puesto2->Cajas->Open();
    ASSERT_TRUE(puesto2->Cajas->Locate(QStringLiteral("CONCEPTO"), {QStringLiteral("agua")}));
    puesto2->Cajas->Delete();
    addRow(*puesto2->Cajas,
           {{"FECHA", QDate(2024, 3, 2)}, {"GASTO", 20.0}, {"CONCEPTO", QStringLiteral("gas")}});

    CapturedErrors errores;
    teclear(d.CurrencyEdit1, QStringLiteral("75"));
    teclear(d.Edit1, QStringLiteral("agua corregida"));
    QTest::mouseClick(d.BotonAceptar, Qt::LeftButton);
    // A person seeing the dialog still open presses "Aceptar" again.
    if (d.isVisible())
        QTest::mouseClick(d.BotonAceptar, Qt::LeftButton);
    ASSERT_FALSE(errores.messages.isEmpty());
    EXPECT_EQ(ui::spanishErrorText(errores.messages.first()),
              QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    EXPECT_FALSE(d.isVisible()) << "the dialog closes";
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(guardados(), (QStringList{"alquiler|50", "gas|20", "luz|50"}));
    EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);
}

VELMORA_ENGINE_TESTS(ModificarApunteOtroPuestoTest);

} // namespace
