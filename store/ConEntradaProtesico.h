#pragma once

#include "store/VentanaDocumento.h"

namespace velmora {

// The prosthesis deliveries of a laboratory (" Entradas de Prótesis"), on the store's document
// frame. Lines are typed by hand ("&Introducir", which reprices the prosthesis) or validated from
// the laboratory's pending order lines ("Validar", F10). Leaving by "Salir" or Esc leaves a
// notice in AuxAvisos for each line of the delivery shown not yet notified; the close box and
// the information mode leave none.
class TEntradaProtesico : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TEntradaProtesico(QWidget* parent = nullptr);
    ~TEntradaProtesico() override;

protected:
    void alSalir() override;
    bool borrarMostrado() override;
};

} // namespace velmora
