#pragma once

#include "clinical/ConInformesPacientes.h"

namespace velmora {

// " Informes del paciente " of the history of modifications: the reports of one snapshot of a
// consultation (InformesPacientesP ranged on patient, report key and snapshot number by the
// opener). "Ver Informe" (F5) shows the chosen report in the report editor, read-only and
// without printing; nothing is added, deleted or stored back.
class TInformespacientesP : public TVentanaInformes
{
    Q_OBJECT

public:
    explicit TInformespacientesP(QWidget* parent = nullptr);
    ~TInformespacientesP() override;

    ui::FunctionKeyButton* BotonVer = nullptr; // F5

    void BotonVerClick();
    void ListaInformesClick();
};

} // namespace velmora
