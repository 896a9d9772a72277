#include "store/VentanasAlmacen.h"

#include "core/ConMain.h"
#include "store/ConBuscarEntrada.h"
#include "store/ConBuscarPedido.h"
#include "store/ConBuscarSalida.h"
#include "store/ConBusquedaLaboratorios.h"
#include "store/ConBusquedaMateriales.h"
#include "store/ConEntradaMaterial.h"
#include "store/ConLaboratorioProveedor.h"
#include "store/ConMaterialFProtesis.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConSalidaMaterial.h"

namespace velmora {

namespace {

template <class Ventana> void registrar(const char* clase)
{
    registrarVentana(QString::fromLatin1(clase),
                     [](QWidget* padre) -> ui::FormBase* { return new Ventana(padre); });
}

} // namespace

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
}

} // namespace velmora
