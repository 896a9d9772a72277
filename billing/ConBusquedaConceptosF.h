#pragma once

#include "platform/ui/FormBase.h"

class QGroupBox;
class QLineEdit;
class QListView;

namespace velmora {

namespace ui {
class FunctionKeyButton;
}

class ModeloConceptosEncontrados;

// The search of billing concepts by words of their names. The concept picked in the list is
// kept in Busquedas.BUSCAR_PRUEBA; when the dialog closes the concepts table stands on it (or on
// the concept picked in an earlier search, when none was picked this time).
class TBusquedaConceptosF : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TBusquedaConceptosF(QWidget* parent = nullptr);
    ~TBusquedaConceptosF() override;

    QGroupBox* GroupBox1 = nullptr; // " Introduzca la palabra/s de búsqueda"
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;               // " Resultado de la Búsqueda "
    QListView* Lista = nullptr;                   // the concepts found; picking one stores its code
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BotonSalir = nullptr;  // Esc

    void BotonBuscarClick();
    void BotonSalirClick();

protected:
    void FormClose() override;

private:
    // Stores the code of the concept on `fila` of the list.
    void elegir(int fila);
    // Shows as picked the row of the concept Busquedas holds, when it is in the list.
    void mostrarElegido();

    ModeloConceptosEncontrados* m_modelo = nullptr;
    bool m_cargando = false;
};

} // namespace velmora
