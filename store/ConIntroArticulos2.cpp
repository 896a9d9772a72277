#include "store/ConIntroArticulos2.h"

#include "core/Datos.h"

namespace velmora {

TIntroArticulos2::TIntroArticulos2(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TIntroArticulos2"), QStringLiteral("Introducir línea en la entrada"),
                     QStringLiteral(" Material Entrada "), true, true},
                    parent)
{
}

// Stores the material and figures gathered by the base dialog as a line of the goods entry, and
// returns the outcome to the base unchanged.
almacen::Efecto TIntroArticulos2::guardar()
{
    return almacen::anadirLineaEntrada(*Datos, materialElegido(), valores());
}

} // namespace velmora
