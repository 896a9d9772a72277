#pragma once

#include "billing/Presupuestos.h"
#include "core/MarcoBusqueda.h"

#include <QList>

class QRadioButton;
class QTreeView;

namespace velmora {

class CampoPrecio;

namespace ui {
class DateEdit;
}

// The budget search: the group " Seleccione el argumento de Búsqueda " with six choices (budget
// date, chosen at start; validity date; number; patient code; total; user) and the input of the
// chosen one (a date, initially today; an amount; the text box), the list of the budgets found,
// "Buscar" (F2) and "Salir" (Esc). The budget window writes the shown budget's number into
// Busquedas.BUSCAR_PRESUPUESTO before it opens the search; picking a budget in the list writes
// its number there. A search that finds nothing says so (message 157).
class TBuscarPresupuesto : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBuscarPresupuesto(QWidget* parent = nullptr);
    ~TBuscarPresupuesto() override;

    QList<QRadioButton*> Opciones; // in the order of presupuestos::Argumento
    ui::DateEdit* Calendario = nullptr;
    CampoPrecio* CurrencyEdit1 = nullptr;
    QTreeView* Lista = nullptr;

    // Chooses the radio button of `argumento`, shows its input and focuses it.
    void elegirOpcion(presupuestos::Argumento argumento);
    void BotonBuscarClick() override;

protected:
    void FormClose() override;

private:
    presupuestos::Argumento argumentoElegido() const;
    QWidget* entradaVisible() const;
};

} // namespace velmora
