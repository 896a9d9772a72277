#pragma once

#include "exams_imaging/VentanaPermiso.h"

class QGroupBox;

namespace velmora {

namespace ui {
class DBCheckBox;
class DBEdit;
class DBMemo;
} // namespace ui

// The firearms permit record of the consultation (Permisos2), opened by a firearms
// questionnaire as the normal report (" Permiso de Armas (Ministerio Interior)"), the negative or
// interrupted one (" Permiso de Armas. Informe Negativo o Interrumpido.") or the private-security
// one (" Permiso de Armas. Seguridad Privada."), as PermisoArmasInterrumpido and
// PermisoArmasSeguridad choose. The weapon group takes "M", "L" or nothing: anything else shows
// message 151 when the person leaves the field for another one, and before anything is stored
// ("Datos del Paciente", closing), which then waits until it is put right, so a wrong group never
// reaches the printed report. The group is checked only while its panel is the one shown: a
// report without it is never held open by a group the person can neither see nor mend.
class TPermisoArmas : public TVentanaPermiso
{
    Q_OBJECT

public:
    explicit TPermisoArmas(QWidget* parent = nullptr);

    QGroupBox* PanelPermiso = nullptr;
    QGroupBox* PanelPermisoInt = nullptr;
    QGroupBox* PanelSeguridad = nullptr;
    ui::DBEdit* CampoGrupoArmas = nullptr;
    ui::DBCheckBox* CampoA1 = nullptr;
    ui::DBCheckBox* CampoA2 = nullptr;
    ui::DBCheckBox* CampoA3 = nullptr;
    ui::DBCheckBox* CampoA4 = nullptr;
    ui::DBMemo* CampoEnfermedades = nullptr;
    ui::DBMemo* CampoObservaciones = nullptr;
    ui::DBEdit* CampoCategoria = nullptr;
    ui::DBCheckBox* CampoI1 = nullptr;
    ui::DBCheckBox* CampoI2 = nullptr;
    ui::DBMemo* CampoCausas = nullptr;
    ui::DBCheckBox* CampoS1 = nullptr;
    ui::DBCheckBox* CampoS2 = nullptr;
    ui::DBCheckBox* CampoS3 = nullptr;
    ui::DBCheckBox* CampoS4 = nullptr;
    ui::DBMemo* CampoEnfermedadesSeguridad = nullptr;
    ui::DBMemo* CampoObservacionesSeguridad = nullptr;

    // Whether the weapon group as typed may be stored; shows message 151 when not.
    bool ComprobarGrupoArmas();

protected:
    bool registroValido() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_comprobando = false;
};

} // namespace velmora
