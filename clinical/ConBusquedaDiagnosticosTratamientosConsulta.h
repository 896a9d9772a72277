#pragma once

#include "clinical/ConBusquedaDiagnosticosTratamientos.h"

namespace velmora {

// A window that lists a consultation's diagnoses and treatments in the scratch lists AuxLista
// and AuxLista2 (the consultation's own, or a snapshot of them in its history viewer) and lets
// TBusquedaDiagnosticosTratamientosConsulta find a line in them.
class VentanaListasConsulta
{
public:
    virtual ~VentanaListasConsulta() = default;

    // The treatment (its ORDEN in AuxLista2) that the lists of treatments select after a search
    // by treatment name, each time they are shown, until the search is opened again; -1: none.
    int FilaTratamientoBuscado = -1;

    // Selects diagnosis line `orden` (as a click does not: nothing is checked or unchecked) and
    // shows its treatments when it is checked or `siempre`; else empties the treatment list.
    virtual void irADiagnostico(int orden, bool siempre) = 0;
};

// " Búsqueda de Diagnósticos/Tratamientos" of a consultation's lists: the catalogue search by
// diagnosis or treatment name (without the C.I.E. option). A search without result gives
// message 101. When it closes after a row was picked, the window that opened it (its parent)
// selects the diagnosis picked, showing its treatments when it is checked, or the diagnosis of
// the treatment picked with its treatments shown and that treatment selected.
class TBusquedaDiagnosticosTratamientosConsulta : public TBusquedaDiagnosticosTratamientos
{
    Q_OBJECT

public:
    explicit TBusquedaDiagnosticosTratamientosConsulta(QWidget* parent = nullptr);
    ~TBusquedaDiagnosticosTratamientosConsulta() override;

protected:
    void FormClose() override;

private:
    VentanaListasConsulta* m_listas = nullptr;
};

} // namespace velmora
