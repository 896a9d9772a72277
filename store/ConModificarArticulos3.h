#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The change dialog of an output line: closing it, however it is closed, stores the quantity and
// the doctor shown, moving the output's total and the stock by the difference. The doctor shown is
// the line's as stored, also a name that is no longer a user's, and changes only when the person
// picks another.
class TModificarArticulos3 : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TModificarArticulos3(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
