#pragma once

#include "core/VentanaResumen.h"

class QCheckBox;
class QGroupBox;

namespace velmora {

namespace ui {
class DateEdit;
class DBLookupComboBox;
class ListingFrame;
} // namespace ui

// " Resumen de Presupuestos a Pacientes": prints the budgets of a range of patient codes (at
// start, from the lowest code to the highest) dated within a range of budget dates or, with the
// validity box ticked, of validity dates (all four dates today at start), each with its lines
// below it when "&Mostrar Líneas Presupuesto" is ticked. The output is chosen among the
// screen, the printer, an Excel file and a PDF file. Nothing in the ranges: message 94.
class TResumenPresupuestos : public TVentanaResumen
{
    Q_OBJECT

public:
    explicit TResumenPresupuestos(QWidget* parent = nullptr);

    QGroupBox* LMDGroupBox6 = nullptr; // " Rango de Fechas Prespuesto "
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr; // " Rango de Fechas Validez "
    QCheckBox* BValidez = nullptr;
    ui::DateEdit* Calendario3 = nullptr;
    ui::DateEdit* Calendario4 = nullptr;
    QGroupBox* LMDGroupBox2 = nullptr; // " Pacientes "
    ui::DBLookupComboBox* DePaciente = nullptr;
    ui::DBLookupComboBox* APaciente = nullptr;

    void BotonImprimirClick() override;
    void BValidezClick();
};

} // namespace velmora
