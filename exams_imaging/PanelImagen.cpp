/*
 * Shows one picture file at a time in a fixed sunken frame, and builds the patient banner as a
 * separate plain label. Loading decodes the file to fit the picture area, keeps that image and
 * hands a pixmap of it to the label, so the stored image and the drawn one agree.
 */
#include "exams_imaging/PanelImagen.h"

#include "exams_imaging/Imagenes.h"
#include "platform/image/Picture.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace velmora {

PanelImagen::PanelImagen(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(kPanelImagen);
    Imagen1 = new QLabel(this);
    Imagen1->setObjectName(QStringLiteral("Imagen1"));
    Imagen1->setGeometry(QRect(QPoint(kMargenImagen, kMargenImagen), kAreaImagen));
    Imagen1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool PanelImagen::cargar(const QString& ruta)
{
    // Clearing first means that both failure returns below leave neither the previous picture nor
    // its image behind.
    limpiar();
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly))
        return false;
    m_imagen = image::readPicture(fichero.readAll(), nullptr, kAreaImagen);
    if (m_imagen.isNull())
        return false;
    Imagen1->setPixmap(QPixmap::fromImage(m_imagen));
    return true;
}

void PanelImagen::limpiar()
{
    m_imagen = QImage();
    Imagen1->clear();
}

QLabel* crearPanelPaciente(QWidget* ventana)
{
    auto* panel = new QLabel(ventana);
    panel->setObjectName(QStringLiteral("PanelPaciente"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(26);
    return panel;
}

} // namespace velmora
