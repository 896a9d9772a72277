/*
 * Builds the two panels of the driving permit, one for the normal report and one for the
 * interrupted one, and shows the one that the variant calls for. Both work on the same record
 * through one data source, and the controls are described in tables that crearCampos() turns into
 * widgets. This class adds no checks of its own: it only sets up the window and leaves the rest to
 * its base.
 */
#include "exams_imaging/ConPermisoConductores.h"

#include "core/Datos.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"

#include <QGroupBox>

namespace velmora {

// The base constructor receives the permit type and runs first, so variante() can already be asked
// in the body.
TPermisoConductores::TPermisoConductores(QWidget* parent)
    : TVentanaPermiso(TipoPermiso::Conductores, QStringLiteral("PermisoConductores"), parent)
{
    setObjectName(QStringLiteral("TPermisoConductores"));
    // Only Normal is tested, so any other variant counts as interrupted. The choice of panel at
    // the end uses the same test; keep the two alike, or the caption would name one report while
    // the other is shown.
    setWindowTitle(variante() == VariantePermiso::Normal
                       ? QStringLiteral(" Permiso de Conducción (D.G.T.)")
                       : QStringLiteral(" Permiso de Conducción Interrumpido (D.G.T.)"));
    db::DataSource* fuente = Datos->PermisosSource;
    // Shared by both panels, which label the same field with it.
    const QString clase = QStringLiteral("Clase de Permiso o de Licencia");

    PanelPermiso = new QGroupBox(this);
    PanelPermiso->setObjectName(QStringLiteral("PanelPermiso"));
    // The table gives, per control, the member to fill, its label, its field and its cell. The
    // permit class and the memos span two columns, as in {0, 0, 2}, while the four boxes sit in
    // pairs: T1 and T2 on row 1, T3 and T4 on row 2.
    crearCampos(PanelPermiso, fuente, Disposicion::RotuloEncima,
                {{.control = &CampoTipoPermiso,
                  .nombre = "CampoTipoPermiso",
                  .rotulo = {clase},
                  .dato = "TIPO_PERMISO",
                  .celda = {0, 0, 2}},
                 {.control = &CampoT1,
                  .nombre = "CampoT1",
                  .rotulo = {"Obtención/Prórroga"},
                  .dato = "T1",
                  .celda = {1, 0}},
                 {.control = &CampoT2,
                  .nombre = "CampoT2",
                  .rotulo = {"Positivo/Negativo"},
                  .dato = "T2",
                  .celda = {1, 1}},
                 {.control = &CampoT3,
                  .nombre = "CampoT3",
                  .rotulo = {"Apto/No Apto"},
                  .dato = "T3",
                  .celda = {2, 0}},
                 {.control = &CampoT4,
                  .nombre = "CampoT4",
                  .rotulo = {"Obtención/Renovar"},
                  .dato = "T4",
                  .celda = {2, 1}},
                 {.control = &CampoEnfermedades,
                  .nombre = "CampoEnfermedades",
                  .rotulo = {"ENFERMEDADES O DEFICIENCIAS"},
                  .dato = "ENFERMEDADES_CONDUCTOR",
                  .celda = {3, 0, 2}},
                 {.control = &CampoObservaciones,
                  .nombre = "CampoObservaciones",
                  .rotulo = {"OBSERVACIONES"},
                  .dato = "OBSERVACIONES_CONDUCTOR",
                  .celda = {4, 0, 2}}});

    PanelPermisoInt = new QGroupBox(this);
    PanelPermisoInt->setObjectName(QStringLiteral("PanelPermisoInt"));
    // CampoTipoPermisoInt is a second control over TIPO_PERMISO, so the permit class is one value
    // whichever panel shows it. N1 and the causes have fields that the other panel does not use.
    // This layout has a single column, so no cell needs a span.
    crearCampos(PanelPermisoInt, fuente, Disposicion::RotuloEncima,
                {{.control = &CampoTipoPermisoInt,
                  .nombre = "CampoTipoPermisoInt",
                  .rotulo = {clase},
                  .dato = "TIPO_PERMISO",
                  .celda = {0, 0}},
                 {.control = &CampoN1,
                  .nombre = "CampoN1",
                  .rotulo = {"Negativo/Interrumpido"},
                  .dato = "N1",
                  .celda = {1, 0}},
                 {.control = &CampoCausas,
                  .nombre = "CampoCausas",
                  .rotulo = {"CAUSAS"},
                  .dato = "CAUSAS_CONDUCTOR",
                  .celda = {2, 0}}});

    // Called last, once both panels have their controls. Both are handed over, with the one to
    // show named separately.
    montar({PanelPermiso, PanelPermisoInt},
           variante() == VariantePermiso::Normal ? PanelPermiso : PanelPermisoInt);
}

} // namespace velmora
