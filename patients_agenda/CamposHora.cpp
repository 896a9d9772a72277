/*
 * Moves the focus among four hour fields in a fixed order and holds the person at an hour that
 * cannot be read. Both parts depend on focus: the arrows start from the field that has it, and the
 * warning gives it back after its message closes.
 */
#include "patients_agenda/CamposHora.h"

#include "core/ConMensajeInformacion.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/MaskEdit.h"

#include <QKeyEvent>
#include <QTimer>

namespace velmora {

ui::MaskEdit* CamposHora::conFoco() const
{
    // Fields left null are skipped, so the structure may be partly filled.
    for (ui::MaskEdit* campo : {inicio1, final1, inicio2, final2})
        if (campo && campo->hasFocus())
            return campo;
    return nullptr;
}

bool CamposHora::moverFoco(const QKeyEvent* event, QWidget* trasUltimo) const
{
    ui::MaskEdit* campo = conFoco();
    if (!campo)
        return false;
    const bool adelante = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    const bool atras = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
    if (!adelante && !atras)
        return false;
    QWidget* destino = nullptr;
    if (campo == inicio1)
        destino = adelante ? final1 : nullptr;
    else if (campo == final1)
        destino = adelante ? inicio2 : inicio1;
    else if (campo == inicio2)
        destino = adelante ? static_cast<QWidget*>(final2) : final1;
    else
        destino = adelante ? trasUltimo : inicio2;
    // With no target, as when going back from the first hour, the focus stays put but the key
    // still counts as handled.
    if (destino)
        destino->setFocus(Qt::TabFocusReason);
    return true;
}

void avisarHoraErronea(ui::MaskEdit* campo, bool& avisando)
{
    if (avisando || leerHora(campo->Text()))
        return;
    avisando = true;
    MensajeInformacion->PonerMensaje(2, campo->editText());
    MensajeInformacion->ShowModal();
    avisando = false;
    // Back to the field once the focus change that left it has ended.
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
}

} // namespace velmora
