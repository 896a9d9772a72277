#pragma once

#include <QFrame>
#include <QStringList>

class QTimer;

namespace velmora {

// A panel whose lines of text move up through it, one pixel per step, and start again from the
// bottom once they have all left at the top. A step comes every 75 ms while it runs; tests drive
// it with paso() instead of the clock.
class PanelDesplazable : public QFrame
{
    Q_OBJECT

public:
    explicit PanelDesplazable(const QStringList& lineas, QWidget* parent = nullptr);

    static constexpr int kIntervalo = 75; // ms per step

    void iniciar();
    void detener();
    bool enMarcha() const;
    // One step of the text; at the end of a round the text starts again and vueltaCompleta is sent.
    void paso();
    // Steps a whole round takes at the panel's present height.
    int pasosPorVuelta() const;
    QStringList lineas() const { return m_lineas; }

Q_SIGNALS:
    void vueltaCompleta();
    void pulsado();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int altoTexto() const;

    QStringList m_lineas;
    QTimer* m_reloj;
    int m_desplazamiento = 0; // pixels the text has moved up from its start below the panel
};

} // namespace velmora
