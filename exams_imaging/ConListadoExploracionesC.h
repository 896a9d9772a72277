#pragma once

#include "platform/ui/FormBase.h"

namespace velmora {

namespace ui {
class ListingFrame;
}

// " Listado de Exploraciones Complementarias" (" Listado de Trabajos" in the dental edition):
// prints the catalogue of exploration (or work) types, one line per type in code order, to the
// screen, the printer, an Excel file or a PDF file.
class TListadoExploracionesC : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoExploracionesC(QWidget* parent = nullptr);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)

    void BotonImprimirClick();
};

} // namespace velmora
