#pragma once

#include "platform/ui/FormBase.h"

class QLabel;
class QPushButton;

namespace velmora {

namespace ui {
class DBGrid;
}

// The doctor's pending notices (" Avisos pendientes de realizar"): the rows of AuxAvisos in the
// range its caller set. "&Eliminar Aviso" marks the selected notice's prosthesis line as told
// and deletes the notice; "&Salir" and Esc close it.
class TAvisoPacientes : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TAvisoPacientes(QWidget* parent = nullptr);
    ~TAvisoPacientes() override;

    QLabel* Caja2 = nullptr;
    ui::DBGrid* Rejilla = nullptr;
    QPushButton* BotonEliminar = nullptr;
    QPushButton* BotonSalir = nullptr;

    void BotonEliminarClick();
};

} // namespace velmora
