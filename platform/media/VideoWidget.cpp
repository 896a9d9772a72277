/*
 * Shows the latest frame centred on black, either fitted to the widget or at a fixed zoom. Setters
 * store their value and ask for a repaint.
 */
#include "platform/media/Media.h"

#include <QPainter>

#include <algorithm>

namespace velmora::media {

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWidget::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void VideoWidget::setZoom(int percent)
{
    m_zoom = std::max(0, percent);
    update();
}

void VideoWidget::clear()
{
    m_frame = {};
    update();
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    QSize size = m_frame.size();
    // Zoom 50 draws 640x480 as 320x240; zoom 0 fits it, giving 800x600 in an 800x800 widget.
    if (m_zoom > 0)
        size = size * (m_zoom / 100.0);
    else
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_frame);
}

} // namespace velmora::media
