#pragma once

#include "store/BuscarDocumento.h"

namespace velmora {

// The search of prosthesis deliveries (" Búsqueda de Entradas") by date, number, total, laboratory code or
// laboratory name; the document chosen goes to Busquedas.BUSCAR_ENTRADA.
class TBuscarEntradaProtesis : public TBuscarDocumento
{
    Q_OBJECT

public:
    explicit TBuscarEntradaProtesis(QWidget* parent = nullptr);
};

} // namespace velmora
