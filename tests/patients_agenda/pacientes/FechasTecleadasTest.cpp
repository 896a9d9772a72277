// Dates typed into the patient file as reception types them, on each engine: a click anywhere in
// an empty date field (the right half of it, where a hand tends to land) and the digits typed go
// into the date from its first position; the date stored is the date typed.
#include "PacientesFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "patients_agenda/ConPaciente.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

class FechasTecleadasTest : public ProgramaMotorTest
{
protected:
    void TearDown() override
    {
        ventana.reset();
        ProgramaMotorTest::TearDown();
    }

    std::unique_ptr<TPaciente> ventana;
};

TEST_P(FechasTecleadasTest, DigitsTypedAfterAClickInAnEmptyDateAreTheDateStored)
{
    anadirPacientes(*datos, {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ZAPATA")},
                             {QStringLiteral("00002"), QStringLiteral("BLAS"), QStringLiteral("YUSTE")}});
    ventana = std::make_unique<TPaciente>();
    ASSERT_TRUE(showActive(*ventana));
    struct Caso
    {
        ui::DBDateEdit* campo;
        const char* columna;
        QPoint clic; // where the person clicks, from the field's size
    };
    auto derecha = [](QWidget* w) { return QPoint(w->width() * 3 / 4, w->height() / 2); };
    auto centro = [](QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); };
    const Caso casos[] = {
        {ventana->CampoEdad, "FECHA_NACIMIENTO", derecha(ventana->CampoEdad)},
        {ventana->CampoEdad, "FECHA_NACIMIENTO", centro(ventana->CampoEdad)},
        {ventana->DBDateEdit1, "PROXIMA_VISITA", derecha(ventana->DBDateEdit1)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo->objectName().toStdString() +
                     " clicked at x=" + std::to_string(caso.clic.x()));
        ASSERT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"));
        ASSERT_EQ(caso.campo->editText(), QStringLiteral("__/__/____"));
        {
            ScriptedDialogs ninguno; // no "Formato de fecha erróneo", nor any other message
            QTest::mouseClick(caso.campo, Qt::LeftButton, {}, caso.clic);
            ASSERT_TRUE(waitFor([&] { return caso.campo->hasFocus(); }));
            QTest::keyClicks(caso.campo, QStringLiteral("15031980"));
            EXPECT_EQ(caso.campo->editText(), QStringLiteral("15/03/1980"));
            QTest::keyClick(caso.campo, Qt::Key_Tab);
            QTest::keyClick(ventana.get(), Qt::Key_F7); // the next patient: the row is stored
            EXPECT_TRUE(ninguno.seen().isEmpty());
        }
        EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QString::fromLatin1(caso.columna)).toDate(),
                  QDate(1980, 3, 15));
        // The date is emptied again for the next case.
        datos->Database1
            ->execWrite(
                QStringLiteral("UPDATE Pacientes SET %1 = NULL").arg(QString::fromLatin1(caso.columna)), {},
                QStringLiteral("Pacientes"))
            .finish();
        datos->Pacientes->Refresh();
        QTest::keyClick(ventana.get(), Qt::Key_F5);
    }
}

VELMORA_ENGINE_TESTS(FechasTecleadasTest);

} // namespace
