// Typing that arrives while a catalogue editor makes its new record, on each engine: the keys a
// person types right after "Nuevo" (clicked, or F4) wait in the window's queue while the record
// is numbered, and every one of them reaches the field the editor puts the focus in. What the
// field shows is what the catalogue stores when the window is left with "Salir".
#include "ConsultaDemo.h"
#include "app/VentanasPrograma.h"
#include "core/ConMain.h"
#include "core/Consultas.h"
#include "core/Ediciones.h"
#include "core/Globales.h"
#include "core/ProgramaMotorFixture.h"
#include "core/VentanasCore.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

using namespace velmora;

namespace {

// Queues `texto` on the window as the keyboard does: each key goes, when it is read, to the
// control that has the focus at that moment.
void encolarTecleo(QWidget& ventana, const QString& texto)
{
    for (const QChar c : texto) {
        const int tecla = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.unicode());
        QCoreApplication::postEvent(ventana.windowHandle(),
                                    new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(ventana.windowHandle(),
                                    new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c)));
    }
}

class TecleoCatalogosTest : public test::ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        test::llenarConsultaDemo(*datos->Database1, 5, 1);
        Datos = datos.get();
        registrarVentanasCore();
        registrarVentanasPrograma();
        ponerEdicion(Edicion::Completa);
        ModoDental = QStringLiteral("SI");
        test::iniciarSesion(*datos, QString::fromLatin1(demo::kFirstUser));
        UsuarioSupervisor = 1;
    }

    void TearDown() override
    {
        if (datos) {
            ModoDental = QStringLiteral("NO");
            Datos = nullptr;
        }
        ProgramaMotorTest::TearDown();
    }
};

// The catalogue editors that number a new record as they make it.
constexpr const char* kCatalogos[] = {
    "TConfigurarCompanias",        "TConfigurarTiposTarifa", "TPruebasMedicas",    "TConfigurarProfesiones",
    "TConfigurarEComplementarias", "TLaboratorioProveedor",  "TMaterialFProtesis",
};

TEST_P(TecleoCatalogosTest, EveryKeyTypedRightAfterNuevoIsShownAndStored)
{
    TConsultas consultas(*datos, activo(TresDecimales));
    Consultas = &consultas;
    int vuelta = 0;
    for (const char* clase : kCatalogos) {
        for (const bool conTecla : {false, true}) {
            SCOPED_TRACE(std::string(clase) + (conTecla ? ", F4" : ", click on Nuevo"));
            const QString nombre = QStringLiteral("NUEVO TECLEADO %1").arg(++vuelta);
            QPointer<ui::FormBase> ventana;
            ASSERT_TRUE(ui::guard([&] { ventana = crearVentana(QString::fromLatin1(clase), nullptr); }));
            ASSERT_TRUE(ventana);
            ASSERT_TRUE(test::showActive(*ventana));
            auto* nuevo = ventana->findChild<ui::FunctionKeyButton*>(QStringLiteral("BotonNuevo"));
            auto* salir = ventana->findChild<ui::FunctionKeyButton*>(QStringLiteral("BotonSalir"));
            ASSERT_TRUE(nuevo && salir);

            if (conTecla) {
                QCoreApplication::postEvent(ventana->windowHandle(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier));
                QCoreApplication::postEvent(ventana->windowHandle(),
                                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier));
            }
            encolarTecleo(*ventana, nombre);
            if (!conTecla)
                QTest::mouseClick(nuevo, Qt::LeftButton, Qt::NoModifier, nuevo->rect().center());
            QCoreApplication::sendPostedEvents();

            auto* campo = qobject_cast<ui::DBEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(campo) << "the focus is not in a field after Nuevo";
            EXPECT_EQ(campo->text(), nombre);
            ASSERT_TRUE(campo->Field());
            const QString dato = campo->Field()->FieldName();
            auto* tabla = dynamic_cast<db::Table*>(campo->Field()->DataSet());
            ASSERT_TRUE(tabla);
            const QString nombreTabla = tabla->TableName();

            QTest::mouseClick(salir, Qt::LeftButton, Qt::NoModifier, salir->rect().center());
            ASSERT_TRUE(test::waitFor([&] { return !ventana || !ventana->isVisible(); }));
            delete ventana.data();
            EXPECT_EQ(
                datos->Database1
                    ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(nombreTabla, dato),
                             {nombre})
                    .toInt(),
                1)
                << nombreTabla.toStdString() << "." << dato.toStdString();
        }
    }
    Consultas = nullptr;
}

VELMORA_ENGINE_TESTS(TecleoCatalogosTest);

} // namespace
