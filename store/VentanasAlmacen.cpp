/*
 * Ties the class names of the store windows to functions that create them.
 * registrarVentanasAlmacen() makes one registrar() call per window, and each hands
 * registrarVentana() the name with a small factory. No window is built at this point; one is
 * created when its factory is called with a parent. The includes are needed in full, because the
 * factories construct the classes themselves.
 */
#include "store/VentanasAlmacen.h"

#include "core/ConMain.h"
#include "store/ConBuscarEntrada.h"
#include "store/ConBuscarEntradaProtesis.h"
#include "store/ConBuscarPedido.h"
#include "store/ConBuscarPedidoProtesis.h"
#include "store/ConBuscarSalida.h"
#include "store/ConBusquedaLaboratorios.h"
#include "store/ConBusquedaMateriales.h"
#include "store/ConEntradaMaterial.h"
#include "store/ConEntradaProtesico.h"
#include "store/ConIntroArticulos.h"
#include "store/ConIntroArticulos2.h"
#include "store/ConIntroArticulos3.h"
#include "store/ConIntroProtesis.h"
#include "store/ConIntroProtesis2.h"
#include "store/ConLaboratorioProveedor.h"
#include "store/ConListadoLaboratorios.h"
#include "store/ConListadoMateriales.h"
#include "store/ConMaterialFProtesis.h"
#include "store/ConModificarArticulos.h"
#include "store/ConModificarArticulos2.h"
#include "store/ConModificarArticulos3.h"
#include "store/ConModificarProtesis.h"
#include "store/ConModificarProtesis2.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConPedidoProtesico.h"
#include "store/ConResumenEntradasMateriales.h"
#include "store/ConResumenEntradasProtesicos.h"
#include "store/ConResumenPedidosMateriales.h"
#include "store/ConResumenPedidosProtesicos.h"
#include "store/ConResumenSalidasMateriales.h"
#include "store/ConSalidaMaterial.h"
#include "store/ConValidarPedidoProveedor.h"
#include "store/ConValidarPedidoProveedor2.h"

namespace velmora {

namespace {

// Ventana must derive from ui::FormBase and have a constructor that takes a parent widget, or its
// line below does not compile. The name is not derived from the type, so nothing checks that the
// two agree.
template <class Ventana> void registrar(const char* clase)
{
    // The lambda captures nothing, as the class is fixed by the template argument. Each call of it
    // returns a new window, built with the parent it is given.
    registrarVentana(QString::fromLatin1(clase),
                     [](QWidget* padre) -> ui::FormBase* { return new Ventana(padre); });
}

} // namespace

// A new store window needs its header included above and a line here, with the name spelled
// exactly as the code that opens it asks for it.
void registrarVentanasAlmacen()
{
    registrar<TMaterialFProtesis>("TMaterialFProtesis");
    registrar<TBusquedaMateriales>("TBusquedaMateriales");
    registrar<TLaboratorioProveedor>("TLaboratorioProveedor");
    registrar<TBusquedaLaboratorios>("TBusquedaLaboratorios");
    registrar<TPedidoMaterial>("TPedidoMaterial");
    registrar<TEntradaMaterial>("TEntradaMaterial");
    registrar<TSalidaMaterial>("TSalidaMaterial");
    registrar<TBuscarPedido>("TBuscarPedido");
    registrar<TBuscarEntrada>("TBuscarEntrada");
    registrar<TBuscarSalida>("TBuscarSalida");
    registrar<TIntroArticulos>("TIntroArticulos");
    registrar<TModificarArticulos>("TModificarArticulos");
    registrar<TIntroArticulos2>("TIntroArticulos2");
    registrar<TModificarArticulos2>("TModificarArticulos2");
    registrar<TIntroArticulos3>("TIntroArticulos3");
    registrar<TModificarArticulos3>("TModificarArticulos3");
    registrar<TValidarPedidoProveedor>("TValidarPedidoProveedor");
    registrar<TPedidoProtesico>("TPedidoProtesico");
    registrar<TEntradaProtesico>("TEntradaProtesico");
    registrar<TIntroProtesis>("TIntroProtesis");
    registrar<TModificarProtesis>("TModificarProtesis");
    registrar<TIntroProtesis2>("TIntroProtesis2");
    registrar<TModificarProtesis2>("TModificarProtesis2");
    registrar<TValidarPedidoProveedor2>("TValidarPedidoProveedor2");
    registrar<TBuscarPedidoProtesis>("TBuscarPedidoProtesis");
    registrar<TBuscarEntradaProtesis>("TBuscarEntradaProtesis");
    // The listing and summary windows are registered in the same way as the editing ones, since
    // what sets them apart is passed inside their own constructors and not here.
    registrar<TListadoMateriales>("TListadoMateriales");
    registrar<TListadoLaboratorios>("TListadoLaboratorios");
    registrar<TResumenPedidosMateriales>("TResumenPedidosMateriales");
    registrar<TResumenEntradasMateriales>("TResumenEntradasMateriales");
    registrar<TResumenSalidasMateriales>("TResumenSalidasMateriales");
    registrar<TResumenPedidosProtesicos>("TResumenPedidosProtesicos");
    registrar<TResumenEntradasProtesicos>("TResumenEntradasProtesicos");
}

} // namespace velmora
