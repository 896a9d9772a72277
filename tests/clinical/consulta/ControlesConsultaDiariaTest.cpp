// The daily consultation's controls built on a plain widget, without the window: their names,
// captions and keys in each edition, what each edition hides, the list each list number shows and
// the wait panel over the middle of the window.

#include "ConsultaFixture.h"

#include "clinical/ControlesConsultaDiaria.h"
#include "clinical/PacientesConsulta.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {
namespace {

// The controls with the routines the window calls made reachable.
struct Controles : ControlesConsultaDiaria
{
    using ControlesConsultaDiaria::colocarBotones;
    using ControlesConsultaDiaria::lista;
    using ControlesConsultaDiaria::mostrarEdicion;
    using ControlesConsultaDiaria::mostrarEspera;
    using ControlesConsultaDiaria::setupUi;
};

class ControlesConsultaDiariaTest : public ConsultaTest
{
protected:
    void TearDown() override
    {
        ventana.reset();
        ConsultaTest::TearDown();
    }

    Controles& crear(bool certificados)
    {
        ventana = std::make_unique<QWidget>();
        controles.setupUi(ventana.get(), *datos, certificados);
        return controles;
    }

    std::unique_ptr<QWidget> ventana;
    Controles controles;
};

// Each edition's title, captions and column, with the same names and keys for the commands.
TEST_P(ControlesConsultaDiariaTest, NamesCaptionsAndKeysOfEachEdition)
{
    const struct
    {
        const char* nombre;
        bool certificados;
        const char* cutora;
        QString titulo;
        QString nueva;
        QString columna;
    } casos[] = {
        {"medical", false, "NO", QStringLiteral(" Consulta Diaria"), QStringLiteral("Nueva"),
         QStringLiteral("Motivo de la Consulta")},
        {"cutora", false, "SI", QStringLiteral("Consulta Diaria (Historias)"), QStringLiteral("Nueva"),
         QStringLiteral("Motivo de la Consulta")},
        {"certificate centre", true, "NO", QStringLiteral("Gestión de Permisos"), QStringLiteral("Nuevo"),
         QStringLiteral("Permiso")},
    };
    const QString edicionAntes = EdicionCutora;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EdicionCutora = QLatin1String(caso.cutora);
        Controles& c = crear(caso.certificados);
        EXPECT_EQ(ventana->windowTitle(), caso.titulo);
        EXPECT_EQ(c.BotonNuevaConsulta->text(), caso.nueva);
        EXPECT_EQ(c.ListaConsultas->headerItem()->text(2), caso.columna);
        EXPECT_EQ(c.ListaBotonesConductores->isHidden(), !caso.certificados);
        EXPECT_EQ(c.Caja2->text(), QStringLiteral(" Pacientes "));

        const struct
        {
            ui::FunctionKeyButton* boton;
            const char* nombre;
            QKeySequence tecla;
        } botones[] = {
            {c.BotonNuevaConsulta, "BotonNuevaConsulta", QKeySequence(Qt::Key_F4)},
            {c.BotonImprimir, "BotonImprimir", QKeySequence(Qt::Key_F8)},
            {c.BotonBuscar, "BotonBuscar", QKeySequence(Qt::Key_F2)},
            {c.BotonBorrarConsulta, "BotonBorrarConsulta", QKeySequence(Qt::Key_F9)},
            {c.BotonFinConsulta, "BotonFinConsulta", QKeySequence(Qt::CTRL | Qt::Key_F10)},
            {c.BotonCierre, "BotonCierre", QKeySequence(Qt::Key_F10)},
            {c.BotonSalir, "BotonSalir", QKeySequence(Qt::Key_Escape)},
        };
        for (const auto& b : botones) {
            EXPECT_EQ(b.boton->objectName(), QLatin1String(b.nombre));
            EXPECT_EQ(b.boton->functionKey(), b.tecla) << b.nombre;
            EXPECT_EQ(ventana->findChild<ui::FunctionKeyButton*>(QLatin1String(b.nombre)), b.boton);
        }
        // The patient lists read their own tables; only the list of all patients shows at first.
        for (const char* nombre :
             {"ListaBotones2", "Caja2", "ListaPacientes", "ListaPacientesHoy", "ListaPacientesHoy2",
              "ListaConsultas", "ListaBotones", "ListaBotonesConductores", "Shape1", "PanelEspera",
              "PanelEspera2", "BotonAyuda", "PopupMenu1", "PopupMenu2"})
            EXPECT_NE(ventana->findChild<QObject*>(QLatin1String(nombre)), nullptr) << nombre;
        EXPECT_FALSE(c.ListaPacientes->isHidden());
        EXPECT_TRUE(c.ListaPacientesHoy->isHidden());
        EXPECT_TRUE(c.ListaPacientesHoy2->isHidden());
        EXPECT_TRUE(c.Shape1->isHidden());
    }
    EdicionCutora = edicionAntes;
}

// What each edition hides once the controls are made, and the rows the commands left take.
TEST_P(ControlesConsultaDiariaTest, EachEditionHidesWhatItLacks)
{
    const struct
    {
        const char* nombre;
        bool certificados;
        bool sinCobro;
    } casos[] = {
        {"medical", false, false}, {"dental or reduced", false, true}, {"certificate centre", true, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Controles& c = crear(caso.certificados);
        c.mostrarEdicion(caso.certificados, caso.sinCobro);
        c.colocarBotones(ventana.get());
        EXPECT_EQ(c.BotonImprimir->isHidden(), !caso.certificados);
        EXPECT_EQ(c.BotonFinConsulta->isHidden(), caso.sinCobro);
        EXPECT_EQ(c.ListaBotones->isHidden(), caso.certificados);
        EXPECT_EQ(c.ListaBotones->isEnabled(), !caso.certificados);
        EXPECT_EQ(ventana->size(), QSize(800, 560));
        // A hidden command leaves no gap: "Salir" follows straight on from the command before it.
        ventana->show();
        EXPECT_TRUE(c.BotonSalir->isVisible());
        EXPECT_TRUE(c.BotonCierre->isVisible());
        EXPECT_LT(c.BotonCierre->geometry().right(), c.BotonSalir->geometry().left());
        EXPECT_LT(c.BotonSalir->geometry().left() - c.BotonCierre->geometry().right(),
                  c.BotonSalir->width() / 2);
    }
}

// Each list number shows its own list; the wait panel stands over the middle of the window.
TEST_P(ControlesConsultaDiariaTest, ListNumbersAndTheWaitPanel)
{
    Controles& c = crear(false);
    EXPECT_EQ(c.lista(ListaTodos), c.ListaPacientes);
    EXPECT_EQ(c.lista(ListaSalaEspera), c.ListaPacientesHoy);
    EXPECT_EQ(c.lista(ListaCitadosHoy), c.ListaPacientesHoy2);
    EXPECT_EQ(c.lista(0), c.ListaPacientes);

    c.colocarBotones(ventana.get());
    ventana->show();
    c.mostrarEspera(c.PanelEspera2);
    EXPECT_TRUE(c.PanelEspera2->isVisible());
    EXPECT_FALSE(c.PanelEspera->isVisible());
    EXPECT_EQ(c.PanelEspera2->geometry().center(), ventana->rect().center());
    // Its lower line blinks while it shows; hidden, the blinking stops.
    auto* linea = c.PanelEspera2->findChild<QLabel*>(QStringLiteral("Parpadeo"));
    ASSERT_NE(linea, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!linea->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(linea->isVisible(), 5000);
    c.PanelEspera2->hide();
    auto* parpadeo = ventana->findChild<QTimer*>();
    ASSERT_NE(parpadeo, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!parpadeo->isActive(), 5000);
}

VELMORA_ENGINE_TESTS(ControlesConsultaDiariaTest);

} // namespace
} // namespace velmora::test
