#pragma once

#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace velmora {

// " Descripción de la Imagen": the description of a new still or clip, in upper case, at most 30
// characters, empty on opening. "Continuar" leaves the typed text in DescripcionImagen, "Cancelar"
// empties it; closing the dialog any other way (Esc, the title bar) leaves DescripcionImagen as
// the caller set it. The caller may change the caption ("Descripción del Vídeo").
class TNombreImagen : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TNombreImagen(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonContinuarClick();
    void BotonCancelarClick();
};

} // namespace velmora
