#pragma once

#include "store/VentanaListadoCatalogo.h"

namespace velmora {

// The listing of the suppliers: plain suppliers or, in dental mode, prosthesis laboratories, by
// code or by name.
class TListadoLaboratorios : public TVentanaListadoCatalogo
{
    Q_OBJECT

public:
    explicit TListadoLaboratorios(QWidget* parent = nullptr)
        : TVentanaListadoCatalogo(
              {almacen::Catalogo::Proveedores, "TListadoLaboratorios", " Listado de Proveedores ",
               " Listado de Laboratorios Protésicos / Proveedores ", "&Laboratorios Protésicos ",
               "Laboratorios", "Pro&veedores ", "Proveedores", "&Nombre",
               "Seleccione que tipo de informe quiere imprimir: Laboratorios Protésicos o "
               "Proveedores"},
              parent)
    {
    }
};

} // namespace velmora
