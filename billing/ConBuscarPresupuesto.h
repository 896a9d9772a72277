#pragma once

#include "billing/Presupuestos.h"
#include "core/MarcoBusquedaArgumentos.h"

namespace velmora {

class CampoPrecio;

// The budget search: the group " Seleccione el argumento de Búsqueda " with six choices (budget
// date, chosen at start; validity date; number; patient code; total; user) and the input of the
// chosen one (a date, initially today; an amount; the text box), the list of the budgets found,
// "Buscar" (F2) and "Salir" (Esc). The budget window writes the shown budget's number into
// Busquedas.BUSCAR_PRESUPUESTO before it opens the search; picking a budget in the list writes
// its number there. A search that finds nothing says so (message 157).
class TBuscarPresupuesto : public MarcoBusquedaArgumentos
{
    Q_OBJECT

public:
    explicit TBuscarPresupuesto(QWidget* parent = nullptr);
    ~TBuscarPresupuesto() override;

    CampoPrecio* CurrencyEdit1 = nullptr;

    // Chooses the radio button of `argumento`, shows its input and focuses it.
    void elegirOpcion(presupuestos::Argumento argumento);
    void BotonBuscarClick() override;

protected:
    void elegirOpcionEn(int indice) override;
    void FormClose() override;

private:
    TBuscarPresupuesto(CampoPrecio* importe, QWidget* parent);
};

} // namespace velmora
