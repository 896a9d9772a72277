/*
 * Scrolls lines of text upward through a framed panel. While the timer runs, each timeout calls
 * paso, which advances one shared offset and requests a repaint; paintEvent places the lines from
 * that offset alone. Stopping keeps the offset, so a later start resumes where the text stood.
 */
#include "core/PanelDesplazable.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace velmora {

PanelDesplazable::PanelDesplazable(const QStringList& lineas, QWidget* parent)
    : QFrame(parent), m_lineas(lineas), m_reloj(new QTimer(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumHeight(70);
    QPalette colores = palette();
    colores.setColor(QPalette::Window, QColor(0, 0, 96));
    colores.setColor(QPalette::WindowText, Qt::white);
    setPalette(colores);
    setAutoFillBackground(true);
    m_reloj->setInterval(kIntervalo);
    connect(m_reloj, &QTimer::timeout, this, &PanelDesplazable::paso);
}

void PanelDesplazable::iniciar()
{
    m_reloj->start();
}

void PanelDesplazable::detener()
{
    m_reloj->stop();
}

bool PanelDesplazable::enMarcha() const
{
    return m_reloj->isActive();
}

int PanelDesplazable::altoTexto() const
{
    return QFontMetrics(font()).lineSpacing() * int(m_lineas.size());
}

// Computed afresh at each step, so a resize or font change counts in mid-round: 70 pixels of
// height and three lines of 15 give 115 steps.
int PanelDesplazable::pasosPorVuelta() const
{
    // From below the panel until the last line has left at the top.
    return contentsRect().height() + altoTexto();
}

void PanelDesplazable::paso()
{
    if (++m_desplazamiento >= pasosPorVuelta()) {
        // Reset before the signal goes out, so a slot already finds the new round begun.
        m_desplazamiento = 0;
        update();
        Q_EMIT vueltaCompleta();
        return;
    }
    update();
}

void PanelDesplazable::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter pintor(this);
    const QRect area = contentsRect();
    // Keeps lines that are partly in view from painting over the frame.
    pintor.setClipRect(area);
    const QFontMetrics medidas(font());
    int y = area.bottom() - m_desplazamiento;
    for (const QString& linea : std::as_const(m_lineas)) {
        pintor.drawText(QRect(area.left(), y, area.width(), medidas.lineSpacing()), Qt::AlignHCenter, linea);
        y += medidas.lineSpacing();
    }
}

void PanelDesplazable::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    Q_EMIT pulsado();
}

} // namespace velmora
