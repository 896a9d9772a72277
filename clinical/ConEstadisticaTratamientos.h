#pragma once

#include "clinical/ListadosDiagnosticos.h"
#include "platform/ui/FormBase.h"

#include <vector>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QRadioButton;

namespace velmora {

namespace ui {
class DateEdit;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// " Estadística de Diagnósticos por Pacientes": counts the consultation diagnoses of a period,
// "Global" (per chosen diagnosis) or by "Edades" (per patient age, for one diagnosis), and shows
// them as a listing (preview) or a chart. Each line of the list carries its diagnosis number.
class TEstadisticaTratamientos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TEstadisticaTratamientos(QWidget* parent = nullptr);

    QListWidget* Lista = nullptr;
    QGroupBox* GrupoFechas = nullptr; // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* GrupoEstadistica = nullptr; // " Estadística por..."
    QCheckBox* Edades = nullptr;
    QCheckBox* Global = nullptr;
    QGroupBox* GrupoImpresion = nullptr; // " Forma de Impresión"
    QRadioButton* BListado = nullptr;
    QRadioButton* BGrafico = nullptr;
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F3
    ui::FunctionKeyButton* BotonSalir = nullptr;    // Esc
    ui::InformationButton* BotonAyuda = nullptr;
    QProgressBar* Progreso = nullptr;

    // Empties AuxEstadistica and fills it and the list with every diagnosis of the catalogue.
    void CargarDiagnosticos();
    void BotonImprimirClick();
    void GlobalClick();
    void EdadesClick();

    // The numbers of the lines chosen; nothing when every line is chosen.
    diagnosticos::Eleccion eleccion() const;

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the chart or the listing over AuxEstadistica2.
    void mostrar(bool porEdades);

    std::vector<diagnosticos::LineaDiagnostico> m_lineas;
};

} // namespace velmora
