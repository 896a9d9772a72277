#pragma once

#include "exams_imaging/VentanaPermiso.h"

class QGroupBox;

namespace velmora {

namespace ui {
class DBCheckBox;
class DBEdit;
class DBMemo;
} // namespace ui

// The driving permit record of the consultation (Permisos), opened by a driving questionnaire:
// " Permiso de Conducción (D.G.T.)" with the verdict boxes, illnesses and observations of the
// report, or " Permiso de Conducción Interrumpido (D.G.T.)" with the causes of a negative or
// interrupted one (PermisoConductoresNormal chooses).
class TPermisoConductores : public TVentanaPermiso
{
    Q_OBJECT

public:
    explicit TPermisoConductores(QWidget* parent = nullptr);

    QGroupBox* PanelPermiso = nullptr;
    QGroupBox* PanelPermisoInt = nullptr;
    ui::DBEdit* CampoTipoPermiso = nullptr;
    ui::DBCheckBox* CampoT1 = nullptr;
    ui::DBCheckBox* CampoT2 = nullptr;
    ui::DBCheckBox* CampoT3 = nullptr;
    ui::DBCheckBox* CampoT4 = nullptr;
    ui::DBMemo* CampoEnfermedades = nullptr;
    ui::DBMemo* CampoObservaciones = nullptr;
    ui::DBEdit* CampoTipoPermisoInt = nullptr;
    ui::DBCheckBox* CampoN1 = nullptr;
    ui::DBMemo* CampoCausas = nullptr;
};

} // namespace velmora
