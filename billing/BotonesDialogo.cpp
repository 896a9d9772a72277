/*
 * Builds a dialog's two-button row from the captions and handlers it is given. The buttons go
 * behind a stretch that pushes them right, each click is wired to its handler, and the pair comes
 * back accept first, cancel second.
 */
#include "billing/BotonesDialogo.h"

#include "platform/ui/ApplicationErrors.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

std::pair<QPushButton*, QPushButton*> anadirBotonesDialogo(QWidget* ventana, QBoxLayout* raiz,
                                                           const QString& aceptar, const QString& cancelar,
                                                           std::function<void()> alAceptar,
                                                           std::function<void()> alCancelar)
{
    auto* botones = new QHBoxLayout;
    auto* botonAceptar = new QPushButton(aceptar, ventana);
    botonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // Qt turns autoDefault on for push buttons inside a QDialog, so both buttons have to switch it
    // off explicitly.
    botonAceptar->setAutoDefault(false);
    auto* botonCancelar = new QPushButton(cancelar, ventana);
    botonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    botonCancelar->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(botonAceptar);
    botones->addWidget(botonCancelar);
    raiz->addLayout(botones);

    // With the window as context object, Qt drops the connection when the window is destroyed.
    QObject::connect(botonAceptar, &QPushButton::clicked, ventana, ui::guarded(std::move(alAceptar)));
    QObject::connect(botonCancelar, &QPushButton::clicked, ventana, ui::guarded(std::move(alCancelar)));
    return {botonAceptar, botonCancelar};
}

} // namespace velmora
