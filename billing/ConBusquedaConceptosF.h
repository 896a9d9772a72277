#pragma once

#include "core/MarcoBusqueda.h"

class QListView;

namespace velmora {

class ModeloResultados;

// The search of billing concepts by words of their names. The concept picked in the list is
// kept in Busquedas.BUSCAR_PRUEBA; when the dialog closes the concepts table stands on it (or on
// the concept picked in an earlier search, when none was picked this time). The box with the
// words is captioned " Introduzca la palabra/s de búsqueda".
class TBusquedaConceptosF : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaConceptosF(QWidget* parent = nullptr);
    ~TBusquedaConceptosF() override;

    QListView* Lista = nullptr; // the concepts found; picking one stores its code

    void BotonBuscarClick() override;

protected:
    void FormClose() override;

private:
    // Stores the code of the concept on `fila` of the list.
    void elegir(int fila);
    // Shows as picked the row of the concept Busquedas holds, when it is in the list.
    void mostrarElegido();

    ModeloResultados* m_modelo = nullptr;
    bool m_cargando = false;
};

} // namespace velmora
