#pragma once

#include "platform/ui/FormBase.h"

class QGroupBox;

namespace velmora {

namespace ui {
class DateEdit;
class DBLookupComboBox;
class ListingFrame;
} // namespace ui

// " Listado de Exploraciones Complementarias por Fechas" (dental: " Listado de Trabajos por
// Fechas"): counts, per exploration type of a range of types (at start, the whole catalogue), the
// explorations recorded in consultations between two dates (at start, today), both ends
// included, or in the dental edition the works of patients, and prints one line per type with its
// total. Nothing in the ranges: message 120 (dental 132).
class TListadoExploracionesCFechas : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoExploracionesCFechas(QWidget* parent = nullptr);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    QGroupBox* GrupoFechas = nullptr;     // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* GrupoPruebas = nullptr; // " Exploraciones Complementarias" (dental: " Trabajos ")
    ui::DBLookupComboBox* DePrueba = nullptr;
    ui::DBLookupComboBox* APrueba = nullptr;

    void BotonImprimirClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

} // namespace velmora
