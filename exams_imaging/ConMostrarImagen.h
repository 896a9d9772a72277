#pragma once

#include "platform/ui/FormBase.h"

namespace velmora {

class PanelImagen;

namespace ui {
class FunctionKeyButton;
}

// "+": one generic picture of the catalogue, the one on which `Imagenes` stands, in the same frame
// as the exploration window shows it. A missing picture file gives message 95, naming it, and the
// viewer opens without a picture.
class TMostrarImagen : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TMostrarImagen(QWidget* parent = nullptr);

    PanelImagen* PanelExploracion = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr; // Esc
};

} // namespace velmora
