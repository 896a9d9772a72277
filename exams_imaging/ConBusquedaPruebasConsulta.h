#pragma once

#include "core/MarcoBusqueda.h"

class QTreeView;

namespace velmora {

// " Búsqueda de Exploraciones complementarias" (" Búsqueda de Trabajos" in the dental edition):
// finds catalogue entries by words in their name; the entry picked is left in
// Busquedas.BUSCAR_EXPLORACIONC. Every search starts with nothing picked. On closing, opened from
// the exploration-type editor (BusquedaDesdeConfiguracion 1) it puts the catalogue table on the
// entry picked; opened from the explorations of a consultation, it selects that entry's line in
// the list (without ticking it). Closed without a pick, or on an entry the list does not show,
// nothing moves.
class TBusquedaPruebasConsulta : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaPruebasConsulta(QWidget* parent = nullptr);
    ~TBusquedaPruebasConsulta() override;

    QTreeView* Lista = nullptr; // the names of the entries found

    void BotonBuscarClick() override;

protected:
    void FormClose() override;
};

} // namespace velmora
