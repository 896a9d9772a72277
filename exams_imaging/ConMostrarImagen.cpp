/*
 * Builds a fixed-size window with a picture frame and an exit button, then loads the picture of
 * the current `Imagenes` row into the frame. All of it happens in the constructor, so the caller
 * must place the table on the wanted row before creating the window, and a load error is announced
 * before the window appears.
 */
#include "exams_imaging/ConMostrarImagen.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "exams_imaging/Imagenes.h"
#include "exams_imaging/PanelImagen.h"
#include "platform/db/Table.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

TMostrarImagen::TMostrarImagen(QWidget* parent)
    : ui::FormBase(QStringLiteral("MostrarImagen"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TMostrarImagen"));
    setWindowTitle(QStringLiteral("+"));
    setModal(true);
    PanelExploracion = new PanelImagen(this);
    PanelExploracion->setObjectName(QStringLiteral("PanelExploracion"));
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    BotonSalir->setMinimumWidth(90);
    connect(BotonSalir, &QAbstractButton::clicked, this, &QDialog::close);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BotonSalir);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(PanelExploracion);
    capa->addLayout(botones);

    db::Table& imagenes = *Datos->Imagenes;
    // With the table closed or without rows the window is already laid out and simply opens with
    // an empty frame. Active() is tested first, so a closed table is not asked whether it is
    // empty.
    if (!imagenes.Active() || imagenes.IsEmpty())
        return;
    const QString fichero = Datos->ImagenesNOMBRE_IMAGEN->AsString();
    // The full path is used for loading, while the message names only the stored file name.
    if (!PanelExploracion->cargar(rutaImagen(fichero))) {
        MensajeInformacion->PonerMensaje(95, fichero);
        MensajeInformacion->ShowModal();
    }
}

} // namespace velmora
