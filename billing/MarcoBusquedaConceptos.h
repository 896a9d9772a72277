#pragma once

#include "platform/ui/FormBase.h"

class QGroupBox;
class QLineEdit;
class QListView;
class QVBoxLayout;

namespace velmora {

namespace ui {
class FunctionKeyButton;
}

// The frame the concept searches share: a box with the words to look for, a box
// " Resultado de la Búsqueda " that holds the search's result list, and the buttons "Buscar"
// (F2), which runs the search, and "Salir" (Esc), which closes the window. It claims Busquedas,
// where the searches keep the concept picked. Each search makes its own list as a child of
// GroupBox2 and places it with colocarLista.
class MarcoBusquedaConceptos : public ui::FormBase
{
    Q_OBJECT

public:
    ~MarcoBusquedaConceptos() override;

    QGroupBox* GroupBox1 = nullptr; // the words to look for, under each search's own caption
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;               // " Resultado de la Búsqueda "
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BotonSalir = nullptr;  // Esc

    virtual void BotonBuscarClick() = 0;
    void BotonSalirClick();

protected:
    // `formulario`: the form name the window claims its tables under; `objeto`: the window's
    // object name; `rotuloPalabras`: the caption of the box with the words.
    MarcoBusquedaConceptos(const QString& formulario, const QString& objeto, const QString& rotuloPalabras,
                           QWidget* parent);

    // Places `lista`, a child of GroupBox2, in that box: named "Lista", one row picked at a time,
    // seven rows high, and between "Buscar" and "Salir" in the tab order.
    void colocarLista(QListView* lista);

private:
    QVBoxLayout* m_resultado = nullptr; // the layout of GroupBox2
};

} // namespace velmora
