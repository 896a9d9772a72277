// Amounts typed into the works' dialogs as a person types them, on each engine: the field is
// entered by a click where a hand puts it (or by the keyboard) while it shows 0, and what is
// typed is the amount the dialog takes and the store keeps.
#include "TrabajosFixture.h"

#include "billing/ConCobroEfectivo.h"
#include "billing/ConIntroTrabajos2.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/VentanasFacturacion.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velmora::test {
namespace {

// How the person gets into the amount field.
enum class Entrada { ClicDerecha, ClicIzquierda, Teclado };

const char* nombreEntrada(Entrada e)
{
    switch (e) {
    case Entrada::ClicDerecha:
        return "click in the right half";
    case Entrada::ClicIzquierda:
        return "click at the far left";
    case Entrada::Teclado:
        return "Shift+Tab from the button";
    }
    return "";
}

// Enters `campo` from `desde` (a button after it in the Tab order) as `entrada` says.
void entrar(QWidget* campo, QWidget* desde, Entrada entrada)
{
    switch (entrada) {
    case Entrada::ClicDerecha:
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() * 3 / 4, campo->height() / 2));
        break;
    case Entrada::ClicIzquierda:
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(3, campo->height() / 2));
        break;
    case Entrada::Teclado:
        desde->setFocus();
        ASSERT_TRUE(waitFor([&] { return desde->hasFocus(); }));
        QTest::keyClick(desde, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    }
    ASSERT_TRUE(waitFor([&] { return campo->hasFocus(); }));
}

class ImportesTecleadosTest : public TrabajosTest
{
protected:
    const QDate hoy = QDate::currentDate();

    void SetUp() override
    {
        TrabajosTest::SetUp();
        if (!datos)
            return;
        registrarVentanasFacturacion();
    }

    void TearDown() override
    {
        if (ventana && ventana->isVisible())
            ventana->close();
        ventana.reset();
        if (datos)
            TresDecimales = QStringLiteral("NO");
        TrabajosTest::TearDown();
    }

    TTrabajosConsulta& abrir()
    {
        ventana = std::make_unique<TTrabajosConsulta>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    std::unique_ptr<TTrabajosConsulta> ventana;
};

// A work of 15 paid with 20 handed over: the change is 5 and the work is paid, whichever way the
// person got into "Entregado".
TEST_P(ImportesTecleadosTest, TheAmountHandedOverIsTheAmountTyped)
{
    struct Caso
    {
        bool tres;
        const char* cambio;
    };
    // A work free of charge, so that the window opens with its commands enabled.
    trabajo(hoy.addDays(-1), kSinImporte, QStringLiteral("ANA"), {{"SIN_CARGO", QStringLiteral("SI")}});
    abrir();
    for (const Caso caso : {Caso{false, "Cambio      5.00"}, Caso{true, "Cambio     5.000"}}) {
        for (const Entrada entrada : {Entrada::ClicDerecha, Entrada::ClicIzquierda, Entrada::Teclado}) {
            SCOPED_TRACE(std::string(nombreEntrada(entrada)) + (caso.tres ? ", three decimals" : ""));
            TresDecimales = caso.tres ? QStringLiteral("SI") : QStringLiteral("NO");
            const qint64 aux = trabajo(hoy, 15.0, QStringLiteral("LUIS"));
            ScriptedDialogs pago;
            pago.onDialog(QStringLiteral("TCobroEfectivo"), [&](QDialog& d) {
                auto& cobro = dynamic_cast<TCobroEfectivo&>(d);
                EXPECT_TRUE(showActive(cobro));
                entrar(cobro.CurrencyEdit1, cobro.BotonAceptar, entrada);
                QTest::keyClicks(cobro.CurrencyEdit1, QStringLiteral("20"));
                QTest::keyClick(cobro.CurrencyEdit1, Qt::Key_Tab);
                EXPECT_EQ(cobro.LCDLabel2->text(), QString::fromLatin1(caso.cambio));
                EXPECT_EQ(cobro.CurrencyEdit1->text(),
                          caso.tres ? QStringLiteral("20.000") : QStringLiteral("20.00"));
                QTest::mouseClick(cobro.BotonAceptar, Qt::LeftButton);
                return cobro.result();
            });
            QTest::keyClick(ventana.get(), Qt::Key_F8);
            EXPECT_TRUE(pago.allUsed());
            EXPECT_DOUBLE_EQ(deTrabajo(aux, "COBRADO").toDouble(), 15.0);
            EXPECT_DOUBLE_EQ(deTrabajo(aux, "PENDIENTE").toDouble(), 0.0);
        }
    }
}

// A new work priced by typing into "Precio" after clicking in it: the work costs what was typed.
TEST_P(ImportesTecleadosTest, TheTypedPriceIsThePriceOfTheWork)
{
    TTrabajosConsulta& v = abrir();
    double precio = 14;
    for (const Entrada entrada : {Entrada::ClicDerecha, Entrada::ClicIzquierda, Entrada::Teclado}) {
        SCOPED_TRACE(nombreEntrada(entrada));
        precio += 1;
        ScriptedDialogs alta;
        alta.onDialog(QStringLiteral("TIntroTrabajos2"), [&](QDialog& d) {
            auto& dialogo = dynamic_cast<TIntroTrabajos2&>(d);
            EXPECT_TRUE(showActive(dialogo));
            ponerBusqueda(*datos->BusquedasBUSCAR_PRUEBA, 2);
            dialogo.ComboDescripcionChange();
            EXPECT_EQ(dialogo.CurrencyEdit2->text(), QStringLiteral("0.00"));
            entrar(dialogo.CurrencyEdit2, dialogo.CurrencyEdit3, entrada);
            QTest::keyClicks(dialogo.CurrencyEdit2, QString::number(precio));
            QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
            return dialogo.result();
        });
        v.BotonIntroducir->click();
        EXPECT_TRUE(alta.allUsed());
        EXPECT_DOUBLE_EQ(
            valor(QStringLiteral("SELECT MAX(PRECIO) FROM Trabajos WHERE CODIGO_PACIENTE = ?"), {kGarcia})
                .toDouble(),
            precio);
        EXPECT_DOUBLE_EQ(
            valor(QStringLiteral("SELECT MAX(TOTAL) FROM Trabajos WHERE CODIGO_PACIENTE = ?"), {kGarcia})
                .toDouble(),
            precio);
    }
}

VELMORA_ENGINE_TESTS(ImportesTecleadosTest);

} // namespace
} // namespace velmora::test
