#pragma once

#include "clinical/ConTextoTratamiento.h"

namespace velmora {

class TDatos;

namespace report {
class Report;
}

// " Descripción del Tratamiento" of a consultation: the consultation's own copy of a treatment
// (name and text of the current row of AuxLista2), with the patient's data filled into the
// text's placeholders as it opens. The formatting bar, the pop-up menu and "&Vademecum" are
// those of the catalogue's editor; "Imprimir" (F3) prints the text. In a consultation closed by
// another user nothing can be changed or printed. Closing stores the copy in the scratch row;
// the consultation's window writes it to the consultation.
class TTextoTratamientoModificado : public TTextoTratamiento
{
    Q_OBJECT

public:
    explicit TTextoTratamientoModificado(QWidget* parent = nullptr);
    ~TTextoTratamientoModificado() override;

    ui::FunctionKeyButton* BotonImprimir = nullptr; // F3

    void BotonImprimirClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The layout of the printed treatment of a consultation: "Informe Tratamiento Consulta.rtm"
// without the company's data, "Informe Tratamiento Consulta2.rtm" with it.
QString plantillaTratamientoConsulta(bool sinDatosEmpresa);
// Loads the layout the company row asks for and binds AuxLista2, limited to its current row, and
// Empresas to it.
void prepararImpresionTratamientoConsulta(report::Report& informe, TDatos& datos);

} // namespace velmora
