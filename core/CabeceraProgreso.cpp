/*
 * Builds the title, heading and bar of a progress window and returns pointers to them, so that the
 * caller can update them and add more to the layout.
 */
#include "core/CabeceraProgreso.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora {

CabeceraProgreso crearCabeceraProgreso(QWidget& ventana, const QString& titulo)
{
    ventana.setWindowTitle(titulo);

    CabeceraProgreso cabecera;
    // Giving the window to the constructor installs this as its layout, so the window must not
    // have one already. The window owns all three objects; the returned struct owns none.
    cabecera.raiz = new QVBoxLayout(&ventana);
    cabecera.raiz->setContentsMargins(16, 12, 16, 12);
    cabecera.etiqueta = new QLabel(titulo, &ventana);
    cabecera.etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    cabecera.etiqueta->setAlignment(Qt::AlignCenter);
    QFont letra = cabecera.etiqueta->font();
    letra.setBold(true);
    cabecera.etiqueta->setFont(letra);
    cabecera.raiz->addWidget(cabecera.etiqueta);

    cabecera.progreso = new QProgressBar(&ventana);
    cabecera.progreso->setObjectName(QStringLiteral("Progreso"));
    cabecera.progreso->setRange(0, 100);
    cabecera.progreso->setValue(0);
    // Qt replaces %p with the percentage done; as the range is 0 to 100, setValue(40) reads "40%".
    cabecera.progreso->setFormat(QStringLiteral("%p%"));
    cabecera.raiz->addWidget(cabecera.progreso);
    return cabecera;
}

} // namespace velmora
