#pragma once

#include "store/VentanaListadoCatalogo.h"

namespace velmora {

// The listing of the articles: consumables or, in dental mode, prostheses, by code or by
// description.
class TListadoMateriales : public TVentanaListadoCatalogo
{
    Q_OBJECT

public:
    explicit TListadoMateriales(QWidget* parent = nullptr)
        : TVentanaListadoCatalogo({almacen::Catalogo::Materiales, "TListadoMateriales",
                                   " Listado de Materiales Fungibles",
                                   " Listado de Materiales Fungibles / Prótesis", "Materiales &Fungibles ",
                                   "Fungibles", "P&rótesis ", "Protesis", "De&scripción",
                                   "Seleccione que tipo de informe quiere imprimir: Materiales Fungibles o "
                                   "Materiales Protésicos"},
                                  parent)
    {
    }
};

} // namespace velmora
