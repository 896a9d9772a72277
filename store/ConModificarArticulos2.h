#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The change dialog of an entry line: closing it stores the figures shown, moving the entry's
// total and the stock by the differences and repricing the material.
class TModificarArticulos2 : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TModificarArticulos2(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
