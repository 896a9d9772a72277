#pragma once

#include "core/VentanaCatalogo.h"

namespace velmora {


namespace ui {
class DBEdit;
}

// The tariff types of the certificate-centre mode (the rows of Companias), one record at a
// time. Typing goes into the shown type, which is posted when another type is shown and when the
// window closes. "Nuevo" appends a type with the next free company code, "Borrar" deletes the
// shown one with its tariffs.
class TConfigurarTiposTarifa : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TConfigurarTiposTarifa(QWidget* parent = nullptr);
    ~TConfigurarTiposTarifa() override;

    // Panel3 reads "Tipos de Tarifa", then " Tipo de Tarifa: N/M ".
    ui::DBEdit* CampoNombre = nullptr;

    void BotonNuevoClick();
    void BotonBorrarClick();

private:
    void construir();
};

} // namespace velmora
