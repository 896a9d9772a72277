#include "store/VentanasAlmacen.h"

#include "core/ConMain.h"
#include "store/ConBusquedaLaboratorios.h"
#include "store/ConBusquedaMateriales.h"
#include "store/ConLaboratorioProveedor.h"
#include "store/ConMaterialFProtesis.h"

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
}

} // namespace velmora
