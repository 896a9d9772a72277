#pragma once

#include "platform/ui/FormBase.h"

class QLabel;

namespace velmora {

namespace ui {
class BarChart;
class FunctionKeyButton;
class PieChart;
} // namespace ui

// " Estadística de Diagnósticos por Pacientes (Global)": the counts of AuxEstadistica2 as bars,
// one per diagnosis with its total on it, three at a time; "Avance Página" and "Página Atrás"
// show only when there are more than three.
class TGraficoVentas : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TGraficoVentas(QWidget* parent = nullptr);

    static constexpr int kBarrasPorPagina = 3;

    ui::BarChart* DBChart1 = nullptr;
    ui::FunctionKeyButton* BotonAvance = nullptr;
    ui::FunctionKeyButton* BotonAtras = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr; // Esc
};

// "Estadística de Diagnósticos por Pacientes (por Edades)": the counts of AuxEstadistica2 of one
// diagnosis as a pie, one slice per age group marked with the age and its share; every group is
// shown at once.
class TGraficoVentas2 : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TGraficoVentas2(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr; // the diagnosis
    ui::PieChart* DBChart1 = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr; // Esc
};

} // namespace velmora
