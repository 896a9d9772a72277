#pragma once

#include "platform/ui/FormBase.h"

class QCheckBox;
class QGroupBox;

namespace velmora {

namespace ui {
class DBLookupComboBox;
class ListingFrame;
} // namespace ui

// " Listado de Diagnósticos/Tratamientos": prints the catalogue of diagnoses with their standard
// treatments, every diagnosis ("&Todos") or the one chosen in the list ("&Selección"), to the
// screen, a printer, an Excel file or a PDF file. The catalogue's cursors are back as they were
// once the listing is printed.
class TListadoTratamientos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoTratamientos(QWidget* parent = nullptr);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    QGroupBox* GrupoImprimir = nullptr;   // " Imprimir"
    QCheckBox* BTodos = nullptr;
    QCheckBox* BSeleccion = nullptr;
    ui::DBLookupComboBox* ListaDiagnosticos = nullptr; // " Diagnósticos": Busquedas.BUSCAR_DIAGNOSTICO

    void BotonImprimirClick();
    void BTodosClick();
    void BSeleccionClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

} // namespace velmora
