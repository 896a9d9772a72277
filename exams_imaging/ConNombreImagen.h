#pragma once

#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace velmora {

// What the description dialogs share: the " Descripción de la Imagen" caption, a box typed in
// upper case that holds at most 30 characters, and a default "Continuar" button. Each dialog
// wires the button and lays the two out.
class TDialogoDescripcion : public ui::FormBase
{
    Q_OBJECT

public:
    QLineEdit* Edit1 = nullptr;
    QPushButton* BotonContinuar = nullptr;

protected:
    // `nombre` is the form's name; the dialog's object name is "T" + nombre.
    TDialogoDescripcion(const QString& nombre, QWidget* parent);
};

// " Descripción de la Imagen": the description of a new still or clip, in upper case, at most 30
// characters, empty on opening. "Continuar" leaves the typed text in DescripcionImagen, "Cancelar"
// empties it; closing the dialog any other way (Esc, the title bar) leaves DescripcionImagen as
// the caller set it. The caller may change the caption ("Descripción del Vídeo").
class TNombreImagen : public TDialogoDescripcion
{
    Q_OBJECT

public:
    explicit TNombreImagen(QWidget* parent = nullptr);

    QPushButton* BotonCancelar = nullptr;

    void BotonContinuarClick();
    void BotonCancelarClick();
};

} // namespace velmora
