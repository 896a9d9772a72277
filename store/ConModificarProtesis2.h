#pragma once

#include "store/ConModificarProtesis.h"

namespace velmora {

// " Modificar línea de la entrada": the line's amount is computed again and the delivery's TOTAL
// moves by the difference; the catalogue keeps its price.
class TModificarProtesis2 : public TModificarLineaProtesis
{
    Q_OBJECT

public:
    explicit TModificarProtesis2(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
