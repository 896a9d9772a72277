#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

class QLabel;

namespace velmora {

// The frame a picture is shown in by the exploration window and the picture viewer: a panel of
// 578 by 436 pixels with the picture area `Imagen1` (569 by 425) 5 pixels inside it. A picture is
// drawn from the area's top-left corner at its own size, or shrunk in proportion when larger.
class PanelImagen : public QFrame
{
    Q_OBJECT

public:
    explicit PanelImagen(QWidget* parent = nullptr);

    QLabel* Imagen1 = nullptr;

    // Shows the picture file `ruta`; false (and the area cleared) when it is missing or is no
    // picture this program reads.
    bool cargar(const QString& ruta);
    void limpiar();
    // The picture as it is drawn; null while none is shown.
    const QImage& imagen() const { return m_imagen; }

private:
    QImage m_imagen;
};

// The raised banner "PanelPaciente" that names the patient across the top of the exploration and
// video windows, empty until the window fills it.
QLabel* crearPanelPaciente(QWidget* ventana);

} // namespace velmora
