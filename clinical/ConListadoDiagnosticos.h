#pragma once

#include "clinical/ListadosDiagnosticos.h"
#include "platform/ui/FormBase.h"

#include <vector>

class QGroupBox;
class QListWidget;
class QProgressBar;

namespace velmora {

namespace ui {
class DateEdit;
class ListingFrame;
} // namespace ui

// " Listado de Diagnósticos por Pacientes": for the diagnoses chosen in the list and a period,
// prints the patients whose consultations in that period carry each diagnosis, with the date and
// the patient's company, and how many rows each diagnosis has, to the screen, a printer, an Excel
// file or a PDF file. Each line of the list carries its diagnosis number.
class TListadoDiagnosticos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoDiagnosticos(QWidget* parent = nullptr);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    QGroupBox* GrupoFechas = nullptr;     // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QListWidget* Lista = nullptr; // the catalogue in alphabetical order, several lines chosen at once
    QProgressBar* Progreso = nullptr;

    void BotonImprimirClick();
    // Fills the list and AuxEstadistica with every diagnosis of the catalogue.
    void CargarDiagnosticos();
    // The numbers of the lines chosen; nothing when every line is chosen.
    diagnosticos::Eleccion eleccion() const;

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmora
