#pragma once

#include "exams_imaging/ConNombreImagen.h"

namespace velmora {

// " Descripción de la Imagen": the description of a newly loaded picture, in upper case, at most
// 30 characters. However the dialog closes, the box's text goes to DescripcionImagen.
class TNombreImagen2 : public TDialogoDescripcion
{
    Q_OBJECT

public:
    explicit TNombreImagen2(QWidget* parent = nullptr);

protected:
    void FormClose() override;
};

// Asks the description of a new picture with `propuesta` in the box; returns what the dialog left
// in DescripcionImagen.
QString pedirDescripcionImagen(QWidget* parent, const QString& propuesta);

} // namespace velmora
