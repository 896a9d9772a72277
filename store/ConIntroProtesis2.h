#pragma once

#include "store/ConIntroProtesis.h"

namespace velmora {

// " Introducir línea en la entrada": a hand-typed line of the prosthesis delivery shown, at the
// price typed, which becomes the prosthesis's catalogue price.
class TIntroProtesis2 : public TDialogoProtesis
{
    Q_OBJECT

public:
    explicit TIntroProtesis2(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar(const almacen::LineaProtesis& linea) override;
};

} // namespace velmora
