#pragma once

class QKeyEvent;
class QWidget;

namespace velmora {

namespace ui {
class MaskEdit;
}

// The four shift hours of the schedule windows: morning start and end, afternoon start and end.
struct CamposHora
{
    ui::MaskEdit* inicio1 = nullptr;
    ui::MaskEdit* final1 = nullptr;
    ui::MaskEdit* inicio2 = nullptr;
    ui::MaskEdit* final2 = nullptr;

    // The hour that has the focus; nullptr when none has it.
    ui::MaskEdit* conFoco() const;
    // Ctrl with an arrow key from the focused hour: right or down to the next one (from the last
    // to `trasUltimo`), left or up to the previous one (none before the first). False when no
    // hour has the focus or the key is not an arrow.
    bool moverFoco(const QKeyEvent* event, QWidget* trasUltimo) const;
};

// Leaving an hour whose text is not a valid time: information message 2 quoting the text, and
// the focus back to the field. `avisando` is set while the message is on screen, so the focus
// change it makes does not warn again.
void avisarHoraErronea(ui::MaskEdit* campo, bool& avisando);

} // namespace velmora
