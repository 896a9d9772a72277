/*
 * Shows a notice that must scroll through once before the user can go on. The constructor builds
 * the title, the scrolling panel and a disabled button; the first show starts the scroll, and the
 * panel's vueltaCompleta signal enables the button. That enabled state is the only record that the
 * text has run through, and the close query reads it too. Closing stops the scroll.
 */
#include "core/ConDisclaimer.h"

#include "core/PanelDesplazable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QStringList kTextoAviso = {
    QStringLiteral("Este programa se cede para su uso en la consulta"),
    QStringLiteral("que figura en la licencia, y sólo en ella."),
    QStringLiteral("No está permitido copiarlo, cederlo ni modificarlo."),
    QStringLiteral(""),
    QStringLiteral("Los datos de los pacientes son datos de salud"),
    QStringLiteral("especialmente protegidos por la normativa de"),
    QStringLiteral("protección de datos personales."),
    QStringLiteral("El responsable del fichero debe informar a los"),
    QStringLiteral("pacientes, custodiar las copias de seguridad,"),
    QStringLiteral("dar a cada usuario su propia clave y limitar el"),
    QStringLiteral("acceso a quien lo necesite para su trabajo."),
    QStringLiteral(""),
    QStringLiteral("Al pulsar Aceptar declara conocer estas condiciones."),
};

} // namespace

// BotonAceptar is created after the connection that uses it. This holds because the handler reads
// the member only when the signal arrives, and the scroll does not start before showEvent.
TDisclaimer::TDisclaimer(QWidget* parent)
    : ui::FormBase(QStringLiteral("Disclaimer"), parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TDisclaimer"));
    setWindowTitle(QStringLiteral(" ADVERTENCIA"));
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    Titulo = new QLabel(QStringLiteral("Uso del producto y Protección de Datos"), this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    QFont letra = Titulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    Titulo->setFont(letra);
    Titulo->setAlignment(Qt::AlignCenter);
    raiz->addWidget(Titulo);

    Texto = new PanelDesplazable(kTextoAviso, this);
    Texto->setObjectName(QStringLiteral("Texto"));
    Texto->setFixedHeight(180);
    raiz->addWidget(Texto);
    connect(Texto, &PanelDesplazable::vueltaCompleta, this, [this] { BotonAceptar->setEnabled(true); });

    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setEnabled(false);
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addStretch();
    raiz->addLayout(botones);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));

    setFixedSize(420, 280);
}

// The base class handles the event first, then the scroll starts, so no text passes while the
// window is still hidden.
void TDisclaimer::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    Texto->iniciar();
}

void TDisclaimer::BotonAceptarClick()
{
    accept();
}

// Anything else that enabled or disabled the button would also change whether the window may
// close.
bool TDisclaimer::FormCloseQuery()
{
    // The notice is read through before the program goes on.
    return BotonAceptar->isEnabled();
}

void TDisclaimer::FormClose()
{
    Texto->detener();
}

} // namespace velmora
