#pragma once

#include "core/VentanaCatalogo.h"

namespace velmora {

class CodigoNuevoNoRepetido;

namespace ui {
class DBEdit;
}

// The professions offered in the patient file, one record at a time. Typing goes into the shown
// profession, which is posted when another one is shown and when the window closes. "Nueva"
// appends a profession with the next free code, "Borrar" deletes the shown one.
class TConfigurarProfesiones : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TConfigurarProfesiones(QWidget* parent = nullptr);
    ~TConfigurarProfesiones() override;

    // Panel3 reads "Profesiones", then " Profesión: N/M ".
    ui::DBEdit* CampoNombre = nullptr;

    void BotonNuevoClick();
    void BotonBorrarClick();

private:
    void construir();

    std::unique_ptr<CodigoNuevoNoRepetido> m_sinRepetir;
};

} // namespace velmora
