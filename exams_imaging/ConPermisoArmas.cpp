/*
 * Builds the three panels of the firearms permit over one record and shows the one that matches
 * the variant. It also guards the weapon group at two moments: an event filter checks it when the
 * focus moves to another field, and registroValido() checks it when the base window asks whether
 * the record may be stored. Both end in ComprobarGrupoArmas(), which shows the message and returns
 * the person to the field. The flag `m_comprobando` keeps the message itself from setting off
 * another check.
 */
#include "exams_imaging/ConPermisoArmas.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>

namespace velmora {

TPermisoArmas::TPermisoArmas(QWidget* parent)
    : TVentanaPermiso(TipoPermiso::Armas, QStringLiteral("PermisoConductoresInt"), parent)
{
    setObjectName(QStringLiteral("TPermisoArmas"));
    // The variant is settled by the base class, whose constructor has already run, so the caption
    // here and the panel chosen at the end follow the same value.
    switch (variante()) {
    case VariantePermiso::Normal:
        setWindowTitle(QStringLiteral(" Permiso de Armas (Ministerio Interior)"));
        break;
    case VariantePermiso::Interrumpido:
        setWindowTitle(QStringLiteral(" Permiso de Armas. Informe Negativo o Interrumpido."));
        break;
    case VariantePermiso::Seguridad:
        setWindowTitle(QStringLiteral(" Permiso de Armas. Seguridad Privada."));
        break;
    }
    db::DataSource* fuente = Datos->Permisos2Source;

    PanelPermiso = new QGroupBox(this);
    PanelPermiso->setObjectName(QStringLiteral("PanelPermiso"));
    // Each entry holds the address of a member pointer, which crearCampos() fills with the control
    // it makes, and the name of the database field behind it. `celda` is row, column and, where
    // given, the columns spanned: {3, 0, 2} is row 3, from column 0, two columns wide, under the
    // pairs of boxes.
    crearCampos(PanelPermiso, fuente, Disposicion::RotuloEncima,
                {{.control = &CampoGrupoArmas,
                  .nombre = "CampoGrupoArmas",
                  .rotulo = {"Grupo de Armas (M/L)"},
                  .dato = "GRUPO_ARMAS",
                  .celda = {0, 0}},
                 {.control = &CampoA1,
                  .nombre = "CampoA1",
                  .rotulo = {"Obtención/Prórroga"},
                  .dato = "A1",
                  .celda = {1, 0}},
                 {.control = &CampoA2,
                  .nombre = "CampoA2",
                  .rotulo = {"Positivo/Negativo"},
                  .dato = "A2",
                  .celda = {1, 1}},
                 {.control = &CampoA3,
                  .nombre = "CampoA3",
                  .rotulo = {"Apto/No Apto"},
                  .dato = "A3",
                  .celda = {2, 0}},
                 {.control = &CampoA4,
                  .nombre = "CampoA4",
                  .rotulo = {"Obtención/Renovar"},
                  .dato = "A4",
                  .celda = {2, 1}},
                 {.control = &CampoEnfermedades,
                  .nombre = "CampoEnfermedades",
                  .rotulo = {"ENFERMEDADES O DEFICIENCIAS"},
                  .dato = "ENFERMEDADES_ARMAS",
                  .celda = {3, 0, 2}},
                 {.control = &CampoObservaciones,
                  .nombre = "CampoObservaciones",
                  .rotulo = {"OBSERVACIONES"},
                  .dato = "OBSERVACIONES_ARMAS",
                  .celda = {4, 0, 2}}});
    // Must follow crearCampos(): until then the pointer is null.
    CampoGrupoArmas->installEventFilter(this);

    PanelPermisoInt = new QGroupBox(this);
    PanelPermisoInt->setObjectName(QStringLiteral("PanelPermisoInt"));
    // This panel has no weapon group, so registroValido() has nothing to check while it is the one
    // shown.
    crearCampos(PanelPermisoInt, fuente, Disposicion::RotuloEncima,
                {{.control = &CampoCategoria,
                  .nombre = "CampoCategoria",
                  .rotulo = {"Categoría"},
                  .dato = "CATEGORIA_ARMAS",
                  .celda = {0, 0}},
                 {.control = &CampoI1,
                  .nombre = "CampoI1",
                  .rotulo = {"Obtención/Renovación"},
                  .dato = "I1",
                  .celda = {1, 0}},
                 {.control = &CampoI2,
                  .nombre = "CampoI2",
                  .rotulo = {"Negativo/Interrumpido"},
                  .dato = "I2",
                  .celda = {1, 1}},
                 {.control = &CampoCausas,
                  .nombre = "CampoCausas",
                  .rotulo = {"CAUSAS"},
                  .dato = "CAUSAS_ARMAS",
                  .celda = {2, 0, 2}}});

    PanelSeguridad = new QGroupBox(this);
    PanelSeguridad->setObjectName(QStringLiteral("PanelSeguridad"));
    // The two memos here write to ENFERMEDADES_ARMAS and OBSERVACIONES_ARMAS, the same fields as
    // those of the normal panel. The S boxes have fields of their own. A change to either shared
    // field name has to be made in both panels.
    crearCampos(PanelSeguridad, fuente, Disposicion::RotuloEncima,
                {{.control = &CampoS1,
                  .nombre = "CampoS1",
                  .rotulo = {"Inicial/Periódica"},
                  .dato = "S1",
                  .celda = {0, 0}},
                 {.control = &CampoS2,
                  .nombre = "CampoS2",
                  .rotulo = {"Positivo/Negativo"},
                  .dato = "S2",
                  .celda = {0, 1}},
                 {.control = &CampoS3,
                  .nombre = "CampoS3",
                  .rotulo = {"Apto/No Apto"},
                  .dato = "S3",
                  .celda = {1, 0}},
                 {.control = &CampoS4,
                  .nombre = "CampoS4",
                  .rotulo = {"Obtención/Mantenimiento vigencia"},
                  .dato = "S4",
                  .celda = {1, 1}},
                 {.control = &CampoEnfermedadesSeguridad,
                  .nombre = "CampoEnfermedadesSeguridad",
                  .rotulo = {"ENFERMEDADES O DEFICIENCIAS"},
                  .dato = "ENFERMEDADES_ARMAS",
                  .celda = {2, 0, 2}},
                 {.control = &CampoObservacionesSeguridad,
                  .nombre = "CampoObservacionesSeguridad",
                  .rotulo = {"OBSERVACIONES"},
                  .dato = "OBSERVACIONES_ARMAS",
                  .celda = {3, 0, 2}}});

    // All three panels exist whatever the variant, so the member pointers are set in each case;
    // the variant only decides which panel is passed as the visible one. Normal is the fallback of
    // this choice.
    QWidget* visible = variante() == VariantePermiso::Interrumpido ? PanelPermisoInt
                       : variante() == VariantePermiso::Seguridad  ? PanelSeguridad
                                                                   : PanelPermiso;
    montar({PanelPermiso, PanelPermisoInt, PanelSeguridad}, visible);
}

// Tests the text in the box, not the stored field, so it also sees what has not yet reached the
// record. A valid group returns true with no side effect; otherwise the message is shown and the
// result is false.
bool TPermisoArmas::ComprobarGrupoArmas()
{
    if (grupoArmasValido(CampoGrupoArmas->text()))
        return true;
    // The modal message takes the focus and may cause a FocusOut on the group. The flag must be up
    // before the message opens and down only after it closes, or the filter could start a second
    // check on the same mistake.
    m_comprobando = true;
    MensajeInformacion->PonerMensaje(151);
    MensajeInformacion->ShowModal();
    m_comprobando = false;
    // Done after the message has closed, so the focus is not taken away again. A hidden field is
    // left alone.
    if (CampoGrupoArmas->isVisible())
        CampoGrupoArmas->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TPermisoArmas::registroValido()
{
    // isVisibleTo(this) asks whether the field would show if the window did, so the answer does
    // not depend on the window being on screen at that moment. With the group's panel hidden the
    // first half is true and the check is skipped.
    return !CampoGrupoArmas->isVisibleTo(this) || ComprobarGrupoArmas();
}

bool TPermisoArmas::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the group for another field checks it; a command pressed meanwhile checks it
    // itself (closing does), so one mistake gives one message.
    if (watched == CampoGrupoArmas && event->type() == QEvent::FocusOut && !m_comprobando && !isClosing()) {
        // Qt has already recorded the new focus widget when FocusOut arrives, so this is where the
        // focus is going. It is null when the person switches to another program, and then nothing
        // is checked. isAncestorOf() is false for widgets of other windows, which rules out
        // dialogs as well. With "X" typed, moving to CampoA1 brings message 151, while moving to a
        // push button does not.
        QWidget* destino = QApplication::focusWidget();
        if (destino && destino != CampoGrupoArmas && isAncestorOf(destino) &&
            !qobject_cast<QPushButton*>(destino) && !grupoArmasValido(CampoGrupoArmas->text()))
            ComprobarGrupoArmas();
    }
    // The event goes on to the base class in every case, so the check never swallows the change of
    // focus.
    return TVentanaPermiso::eventFilter(watched, event);
}

} // namespace velmora
