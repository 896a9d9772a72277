// A restore while a patient file is open in the main window: the window holds its patient's row,
// which in the restored data may be another patient's or none, so the restore is refused with a
// message saying to close the windows, and nothing is restored; with the window closed it goes
// through.
#include "core/ConMensajeInformacion.h"
#include "core/CopiaSeguridadFixture.h"
#include "patients_agenda/ConPaciente.h"
#include "platform/ui/UiTestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <memory>

using namespace velmora;

namespace {

using RestauracionVentanasTest = test::CopiaSeguridadTest;

TEST_P(RestauracionVentanasTest, ARestoreWaitsUntilEveryWindowIsClosed)
{
    if (!datos)
        return;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    const QString archivo = copiar(QStringLiteral("antes de MARTÍN"));
    ASSERT_EQ(estado, QStringLiteral("Copia Finalizada"));
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("MARTÍN"));

    auto principal = std::make_unique<TMain>();
    auto* ficha = new TPaciente(principal->areaHijas());
    QMdiSubWindow* marco = ficha->showChild(principal->areaHijas());
    ASSERT_TRUE(marco);
    ASSERT_EQ(principal->areaHijas()->subWindowList().size(), 1);

    ModoRestaurar = 1;
    {
        TCopiaSeguridad ventana;
        dialogos.onMessageNumber(21);
        ventana.BitBtn1->click();
        EXPECT_TRUE(dialogos.allUsed()) << "no archive asked for, message 21 shown";
        EXPECT_TRUE(informacion->MemoDetalles->toPlainText().contains(
            QStringLiteral("Cierre todas las pantallas (ventanas) del programa antes de restaurar la copia "
                           "de seguridad.")))
            << informacion->MemoDetalles->toPlainText().toStdString();
        EXPECT_NE(ventana.LCDEstado->text(), QStringLiteral("Fin de Restauracion"));
    }
    EXPECT_EQ(pacientes(), (QStringList{QStringLiteral("GARCÍA"), QStringLiteral("MARTÍN")}))
        << "nothing restored";

    marco->close();
    ASSERT_TRUE(test::waitFor([&] { return principal->areaHijas()->subWindowList().isEmpty(); }));
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(pacientes(), QStringList{QStringLiteral("GARCÍA")});
    principal.reset();
}

VELMORA_ENGINE_TESTS(RestauracionVentanasTest);

} // namespace
