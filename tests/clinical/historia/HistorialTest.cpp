// The histories of all the patient's consultations, one tab per date.
#include "HistoriaFixture.h"

#include "clinical/ConHistorial.h"
#include "clinical/HistoriaClinica.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Opens the patient's history window on each engine and compares its tabs, text, heading and
// printout with the consultations stored for the test. A test first calls consultas, which stores
// the rows, claims Consulta and ranges it on the patient, and then abrir, which shows a window
// kept in ventana. Global flags such as ConsultaSoloLectura and the company's row are set before
// abrir, so that the window opens with them in place. From there the window is driven with tab
// changes, clicks and keys.
class HistorialTest : public HistoriaTest
{
protected:
    void TearDown() override
    {
        // The window goes first, while datos is still there and the hub still holds its claim on
        // Consulta; the base class gives that claim back.
        ventana.reset();
        HistoriaTest::TearDown();
    }

    // `n` consultations a week apart from 01/01/2024, history "historia k", reason "motivo k".
    QList<QDate> consultas(int n)
    {
        QList<QDate> fechas;
        for (int k = 1; k <= n; ++k) {
            // The dates run forward with k: k = 1 gives 01/01/2024, k = 3 gives 15/01/2024 and k =
            // 31 gives 29/07/2024.
            const QDate fecha = QDate(2024, 1, 1).addDays(7 * (k - 1));
            anadirConsulta(kPaciente, fecha, QStringLiteral("motivo %1").arg(k), {},
                           {{"CONSULTA", QStringLiteral("historia %1").arg(k)}});
            fechas << fecha;
        }
        reclamarConsulta();
        // Ranged on the patient's code alone, Consulta spans all the patient's dates, where enMano
        // narrows it to one.
        datos->Consulta->SetRange({kPaciente}, {kPaciente});
        return fechas;
    }

    THistorial& abrir()
    {
        // The new window is built before the assignment destroys a previous one, so a test that
        // opens several resets ventana between them.
        ventana = std::make_unique<THistorial>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    QStringList pestanas() const
    {
        QStringList titulos;
        for (int i = 0; i < ventana->Carpeta->count(); ++i)
            titulos << ventana->Carpeta->tabText(i);
        return titulos;
    }

    std::unique_ptr<THistorial> ventana;
};

TEST_P(HistorialTest, ATabPerConsultationOldestFirstTheNewestShown)
{
    struct Caso
    {
        const char* nombre;
        int consultas;
        int pestanas;
        int primera; // the consultation of the first tab
    };
    // With 31 consultations the oldest is left out: the first tab is consultation 2 (08/01/2024),
    // the last has index 29 and shows "historia 31".
    for (const Caso& caso :
         {Caso{"three", 3, 3, 1}, Caso{"thirty", 30, 30, 1}, Caso{"thirty-one: the newest 30", 31, 30, 2}}) {
        SCOPED_TRACE(caso.nombre);
        // Each round stores the same dates for the same patient, so the rows of the round before
        // must be gone.
        sinConsultas();
        const QList<QDate> fechas = consultas(caso.consultas);
        THistorial& v = abrir();
        EXPECT_EQ(v.windowTitle(), QStringLiteral(" Historial del paciente"));
        ASSERT_EQ(v.Carpeta->count(), caso.pestanas);
        EXPECT_EQ(pestanas().first(), fechas.at(caso.primera - 1).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(pestanas().last(), fechas.last().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(v.Carpeta->currentIndex(), caso.pestanas - 1);
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("historia %1").arg(caso.consultas));
        EXPECT_EQ(v.Panel->text(), QStringLiteral("Ana Ruiz Núñez.  motivo %1").arg(caso.consultas));
        EXPECT_TRUE(v.Texto->isReadOnly());
        ventana.reset();
    }
}

TEST_P(HistorialTest, AnotherTabShowsItsConsultationAndNothingIsWritten)
{
    consultas(3);
    THistorial& v = abrir();
    v.Carpeta->setCurrentIndex(0);
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("historia 1"));
    EXPECT_EQ(v.Panel->text(), QStringLiteral("Ana Ruiz Núñez.  motivo 1"));
    EXPECT_EQ(datos->Consulta->RecordCount(), 1) << "Consulta is ranged on the tab's consultation";
    v.Texto->setFocus();
    QTest::keyClicks(v.Texto, QStringLiteral("x"));
    EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);

    // While the information mode is on, a click on the tabs describes them.
    ui::InformationMode::setOn(true);
    QTest::mouseClick(v.Carpeta, Qt::LeftButton, {}, v.Carpeta->tabRect(2).center());
    EXPECT_EQ(v.Carpeta->currentIndex(), 0);
    EXPECT_EQ(v.balloon()->text(),
              QStringLiteral("Muestra la evolución del historial del paciente a lo largo de "
                             "todas las consultas realizadas."));
    ui::InformationMode::setOn(false);
    QTest::mouseClick(v.Carpeta, Qt::LeftButton, {}, v.Carpeta->tabRect(2).center());
    EXPECT_EQ(v.Carpeta->currentIndex(), 2);
    QTest::keyClick(&v, Qt::Key_Escape);
    ventana.reset();
    // Read through another workstation once the window is destroyed, so that a write made while
    // closing would show here too.
    EXPECT_EQ(historiaGuardada(QDate(2024, 1, 1)), QStringLiteral("historia 1"));
}

TEST_P(HistorialTest, PrintsTheTabShownWithOrWithoutTheCompanysHeader)
{
    consultas(3);
    for (const bool sinDatos : {false, true}) {
        SCOPED_TRACE(sinDatos ? "without the company's data" : "with the company's data");
        ponerSinDatosEmpresa(sinDatos);
        THistorial& v = abrir();
        v.Carpeta->setCurrentIndex(1);
        // Tab 1 of 0 to 2 is the middle one: finding "historia 2" without "historia 3" shows that
        // the selected tab is printed, not the newest that the window opens on.
        const QString texto = textoImpreso(folder.path(QStringLiteral("historial.pdf")),
                                           [&v] { QTest::keyClick(&v, Qt::Key_F3); });
        EXPECT_TRUE(texto.contains(QStringLiteral("Historial del paciente: Ana Ruiz Núñez")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("historia 2"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("historia 3"))) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Clínica Núñez")), !sinDatos) << texto.toStdString();
        EXPECT_EQ(datos->ConsultaCONSULTA->AsString(), QStringLiteral("historia 2"));
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("historia 2"));
        ventana.reset();
    }
}

TEST_P(HistorialTest, AConsultationClosedByAnotherUserCannotBePrinted)
{
    consultas(2);
    ConsultaSoloLectura = 1;
    THistorial& v = abrir();
    EXPECT_FALSE(v.BotonImprimirHistorial->isEnabled());
    ScriptedDialogs guion;
    QTest::keyClick(&v, Qt::Key_F3);
    // No dialog is scripted and none may appear: F3 has to respect the disabled button.
    EXPECT_TRUE(guion.seen().isEmpty());
}

VELMORA_ENGINE_TESTS(HistorialTest);

} // namespace
} // namespace velmora::test
