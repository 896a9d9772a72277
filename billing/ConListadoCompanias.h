#pragma once

#include "billing/VentanaListado.h"

class QCheckBox;
class QLabel;

namespace velmora {

// " Listado de Compañías": the insurance companies of a range of codes (every company at start),
// simple or detailed. No company in the range: message 116.
class TListadoCompanias : public TVentanaListado
{
    Q_OBJECT

public:
    explicit TListadoCompanias(QWidget* parent = nullptr);

    QGroupBox* LMDGroupBox2 = nullptr; // " Compañías"
    ui::DBLookupComboBox* DeCompania = nullptr;
    ui::DBLookupComboBox* ACompania = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr;
    QCheckBox* Detallado = nullptr;

    void BotonImprimirClick() override;
};

// " Listado de Tarifas por Compañías" (" Listado de Asignación de Tarifas" in the
// certificate-centre mode): the tariff of the company held in Busquedas.BUSCAR_COMPANIA, the one
// the tariff editor showed last. A company without tariff rows: message 119.
class TListadoTarifasCompanias : public TVentanaListado
{
    Q_OBJECT

public:
    explicit TListadoTarifasCompanias(QWidget* parent = nullptr);

    QGroupBox* LMDGroupBox1 = nullptr;
    QLabel* EtiquetaCompania = nullptr; // " Compañía" ("Tarifa")
    ui::DBLookupComboBox* ListaCompanias = nullptr;

    void BotonImprimirClick() override;
};

} // namespace velmora
