// The store's five document searches, each as its window opens it: its title, its choices in
// their order with the date chosen at start, the decimals of its amount under the
// three-decimal switch, the columns of its list and the message of a search that finds nothing.
#include "AlmacenFixture.h"

#include "core/Globales.h"
#include "platform/ui/CurrencyEdit.h"
#include "store/BuscarDocumento.h"
#include "store/ConBuscarEntrada.h"
#include "store/ConBuscarEntradaProtesis.h"
#include "store/ConBuscarPedido.h"
#include "store/ConBuscarPedidoProtesis.h"
#include "store/ConBuscarSalida.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeView>
#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// One parameterised test runs a table of expectations against five search windows, reached through
// their common base so that the same checks serve them all. Each turn builds and shows a window,
// compares its starting state with the table, then runs a search that matches nothing under a
// scripted message. The three-decimal switch is global: it is set before the first window is built
// and put back after the last.
class BuscarDocumentoTest : public AlmacenTest
{
};

struct CasoBusqueda
{
    const char* nombre;
    // A maker rather than a ready window, so that the window is built inside the loop, after the
    // three-decimal switch is set.
    std::function<std::unique_ptr<TBuscarDocumento>()> crear;
    QString titulo;
    // Texts with their accelerator marks, in screen order; a position found here is also used as
    // the index into the window's Opciones.
    QStringList opciones;
    int decimales; // of the amount with the three-decimal switch on
    // Number of the message expected when the search finds no document.
    int sinResultado;
};

// Gives the makers one signature: the concrete window is returned as its base, which Ventana must
// therefore derive from.
template <class Ventana> std::unique_ptr<TBuscarDocumento> nuevaBusqueda()
{
    return std::make_unique<Ventana>();
}

TEST_P(BuscarDocumentoTest, EachSearchOffersItsOwnChoicesColumnsAndMessage)
{
    const std::vector<CasoBusqueda> casos = {
        {"pedido",
         nuevaBusqueda<TBuscarPedido>,
         QStringLiteral(" Búsqueda de Pedidos"),
         {QStringLiteral("&Número de Pedido"), QStringLiteral("&Fecha"), QStringLiteral("&Importe Total"),
          QStringLiteral("&Código Proveedor"), QStringLiteral("Nombre &Proveedor")},
         3,
         137},
        {"entrada",
         nuevaBusqueda<TBuscarEntrada>,
         QStringLiteral(" Búsqueda de Entradas"),
         {QStringLiteral("&Número de Entrada"), QStringLiteral("&Fecha"), QStringLiteral("&Importe Total"),
          QStringLiteral("&Código Proveedor"), QStringLiteral("Nombre &Proveedor")},
         3,
         140},
        {"salida",
         nuevaBusqueda<TBuscarSalida>,
         QStringLiteral(" Búsqueda de Salidas"),
         {QStringLiteral("&Número de Salida"), QStringLiteral("&Fecha"), QStringLiteral("&Cantidad Total")},
         2,
         154},
        {"pedido de prótesis",
         nuevaBusqueda<TBuscarPedidoProtesis>,
         QStringLiteral(" Búsqueda de Pedidos"),
         {QStringLiteral("&Fecha"), QStringLiteral("&Número de Pedido"),
          QStringLiteral("&Código Laboratorio"), QStringLiteral("Nombre &Laboratorio")},
         2,
         137},
        {"entrada de prótesis",
         nuevaBusqueda<TBuscarEntradaProtesis>,
         QStringLiteral(" Búsqueda de Entradas"),
         {QStringLiteral("&Fecha"), QStringLiteral("&Número de Entrada"), QStringLiteral("&Importe Total"),
          QStringLiteral("&Código Laboratorio"), QStringLiteral("Nombre &Laboratorio")},
         3,
         140},
    };
    // With the switch on, three cases go to 3 decimals, while "salida" and "pedido de prótesis"
    // must stay at 2.
    TresDecimales = QStringLiteral("SI");
    for (const CasoBusqueda& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::unique_ptr<TBuscarDocumento> b = caso.crear();
        ASSERT_TRUE(showActive(*b));
        EXPECT_EQ(b->windowTitle(), caso.titulo);
        QStringList opciones;
        for (QRadioButton* opcion : b->Opciones)
            opciones << opcion->text();
        EXPECT_EQ(opciones, caso.opciones);
        // The position differs by window: 1 in the first three cases, 0 in the two prosthesis
        // ones.
        const int fecha = int(caso.opciones.indexOf(QStringLiteral("&Fecha")));
        EXPECT_TRUE(b->Opciones.at(fecha)->isChecked()) << "the date is chosen at start";
        EXPECT_EQ(b->CurrencyEdit1->decimalPlaces(), caso.decimales);
        EXPECT_EQ(b->Lista->model()->columnCount(), 3);

        // The expression has to match a whole entry, hence the trailing ".*"; it gives 0 for
        // "pedido" and 1 for "pedido de prótesis". The click takes the search off the date before
        // a text that is no date is typed.
        b->Opciones.at(int(caso.opciones.indexOf(QRegularExpression(QStringLiteral("&Número.*")))))->click();
        teclear(b->Edit1, QStringLiteral("NINGUNO"));
        // Declared inside the loop so that each window answers for its own message only.
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(caso.sinResultado);
        b->BotonBuscar->click();
        EXPECT_TRUE(mensaje.allUsed());
        EXPECT_EQ(b->Lista->model()->rowCount(), 0);
        b->close();
    }
    TresDecimales = QStringLiteral("NO");
}

VELMORA_ENGINE_TESTS(BuscarDocumentoTest);

} // namespace
