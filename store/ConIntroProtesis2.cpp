/*
 * Adds a typed prosthesis line to an entry: the base dialog supplies the line and guardar hands it
 * to anadirLineaEntradaProtesis.
 */
#include "store/ConIntroProtesis2.h"

#include "core/Datos.h"

namespace velmora {

TIntroProtesis2::TIntroProtesis2(QWidget* parent)
    : TDialogoProtesis(QStringLiteral("TIntroProtesis2"), QStringLiteral(" Introducir línea en la entrada"),
                       true, parent)
{
}

almacen::Efecto TIntroProtesis2::guardar(const almacen::LineaProtesis& linea)
{
    return almacen::anadirLineaEntradaProtesis(*Datos, linea);
}

} // namespace velmora
