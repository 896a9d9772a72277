#pragma once

#include "platform/ui/FormBase.h"

#include <QList>

class QLabel;

namespace velmora {

// The about box: a borderless picture in the middle of the screen, the one of the edition and
// modules in force. A click on it, or Esc, closes it.
class TAcercaDe : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TAcercaDe(QWidget* parent = nullptr);

    // Image1 to Image8; only one is visible.
    QList<QLabel*> Imagenes;
    // The number (1 to 8) of the picture shown.
    int imagenVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Which picture the switches in force choose: the first by default, then the second with the
// certificate centre, the third with the dental mode, the fourth with audiometry and the seventh
// with the reduced menu, each later one overriding the earlier.
int imagenAcercaDe();

} // namespace velmora
