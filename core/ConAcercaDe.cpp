/*
 * Shows a frameless modal window with one of eight painted pictures, closed by a click on it. The
 * constructor paints all eight into a stack and raises the one imagenAcercaDe picks from the
 * active modes. Pictures are numbered from 1 to the outside, while the table and the stack count
 * from 0.
 */
#include "core/ConAcercaDe.h"

#include "core/Globales.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>

namespace velmora {

namespace {

constexpr int kAncho = 420;
constexpr int kAlto = 260;

// The pictures: the program's name and the line of its edition or module over a colour of its own.
struct Lamina
{
    const char* subtitulo;
    QRgb color;
};
// The order is fixed by imagenAcercaDe: picture n is entry n - 1, so moving an entry changes what
// each mode shows.
constexpr Lamina kLaminas[8] = {
    {"Gestión de consultas médicas", 0x1f4e79},
    {"Centro de Reconocimiento de Conductores", 0x375623},
    {"Gestión de clínicas dentales", 0x0b6e8a},
    {"Audiometría", 0x7030a0},
    {"ZEV 2004", 0x833c0b},
    {"Cutora 2004 - Dermatología", 0x9c2a4a},
    {"Edición Serie", 0x2f5597},
    {"Gestión integral de la consulta", 0x404040},
};

// The background runs from a lighter shade at the top to the plain colour at the bottom. The
// colours carry no alpha, which QColor ignores when built from a QRgb, so they come out opaque.
QPixmap pintarLamina(const Lamina& lamina)
{
    QPixmap dibujo(kAncho, kAlto);
    QPainter pintor(&dibujo);
    QLinearGradient fondo(0, 0, 0, kAlto);
    fondo.setColorAt(0, QColor(lamina.color).lighter(140));
    fondo.setColorAt(1, QColor(lamina.color));
    pintor.fillRect(dibujo.rect(), fondo);
    pintor.setPen(Qt::white);
    QFont letra(QStringLiteral("Arial"), 30, QFont::Bold);
    pintor.setFont(letra);
    pintor.drawText(QRect(0, 40, kAncho, 70), Qt::AlignCenter, QStringLiteral("Velmora"));
    letra.setPointSize(12);
    letra.setBold(false);
    pintor.setFont(letra);
    pintor.drawText(QRect(0, 115, kAncho, 30), Qt::AlignCenter, QString::fromUtf8(lamina.subtitulo));
    letra.setPointSize(9);
    pintor.setFont(letra);
    pintor.drawText(QRect(0, kAlto - 50, kAncho, 20), Qt::AlignCenter,
                    QStringLiteral("Versión %1").arg(QApplication::applicationVersion()));
    pintor.drawText(QRect(0, kAlto - 30, kAncho, 20), Qt::AlignCenter,
                    QStringLiteral("Pulse sobre la imagen para cerrar"));
    return dibujo;
}

} // namespace

// The tests are not exclusive and the last one that holds wins: with ModoCertificados and
// ModoDental both on the result is 3, and EdicionReducida equal to 1 gives 7 whatever the modes.
// With none it stays 1.
int imagenAcercaDe()
{
    int imagen = 1;
    if (activo(ModoCertificados))
        imagen = 2;
    if (activo(ModoDental))
        imagen = 3;
    if (activo(ModoAudiometria))
        imagen = 4;
    if (EdicionReducida == 1)
        imagen = 7;
    return imagen;
}

TAcercaDe::TAcercaDe(QWidget* parent)
    : ui::FormBase(QStringLiteral("AcercaDe"), parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TAcercaDe"));
    setWindowTitle(QStringLiteral(" Acerca De ..."));
    setModal(true);
    auto* pila = new QStackedLayout(this);
    pila->setContentsMargins(0, 0, 0, 0);
    const int visible = imagenAcercaDe();
    for (int i = 0; i < 8; ++i) {
        auto* imagen = new QLabel(this);
        imagen->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        imagen->setPixmap(pintarLamina(kLaminas[i]));
        // A QLabel does not act on clicks by itself, so each picture sends its events through this
        // window's eventFilter.
        imagen->installEventFilter(this);
        pila->addWidget(imagen);
        Imagenes << imagen;
    }
    pila->setCurrentIndex(visible - 1);
    setFixedSize(kAncho, kAlto);
    // Runs after setFixedSize because rect() must already have the final size for the centring to
    // be right. Without a screen the window is not moved.
    if (QScreen* pantalla = parent ? parent->screen() : QApplication::primaryScreen())
        move(pantalla->geometry().center() - rect().center());
}

int TAcercaDe::imagenVisible() const
{
    // isHidden() tells the stack's current picture even before the window is shown, when
    // isVisible() would be false for all of them.
    for (int i = 0; i < Imagenes.size(); ++i)
        if (!Imagenes.at(i)->isHidden())
            return i + 1;
    return 0;
}

bool TAcercaDe::eventFilter(QObject* watched, QEvent* event)
{
    // The cast gives null for an object that is not a label, and the list holds no null, so only
    // presses on the pictures close the window. Returning true stops the press there; other events
    // go on to the base class.
    if (event->type() == QEvent::MouseButtonPress && Imagenes.contains(qobject_cast<QLabel*>(watched))) {
        close();
        return true;
    }
    return ui::FormBase::eventFilter(watched, event);
}

} // namespace velmora
