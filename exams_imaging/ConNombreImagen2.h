#pragma once

#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace velmora {

// " Descripción de la Imagen": the description of a newly loaded picture, in upper case, at most
// 30 characters. However the dialog closes, the box's text goes to DescripcionImagen.
class TNombreImagen2 : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TNombreImagen2(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QPushButton* BotonContinuar = nullptr;

protected:
    void FormClose() override;
};

} // namespace velmora
