/*
 * Asks for a picture's description in a dialog without a cancel button. The function fills the
 * box, runs the dialog and takes the box's text whatever the dialog result was.
 */
#include "exams_imaging/ConNombreImagen2.h"

#include "exams_imaging/Imagenes.h"
#include "platform/ui/DialogRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TNombreImagen2::TNombreImagen2(QWidget* parent) : TDialogoDescripcion(QStringLiteral("NombreImagen2"), parent)
{
    connect(BotonContinuar, &QPushButton::clicked, this, &QDialog::accept);

    auto* fila = new QHBoxLayout;
    fila->addWidget(Edit1, 1);
    fila->addWidget(BotonContinuar);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(fila);
}

void TNombreImagen2::FormClose()
{
    DescripcionImagen = Edit1->text();
}

QString pedirDescripcionImagen(QWidget* parent, const QString& propuesta)
{
    TNombreImagen2 dialogo(parent);
    // The proposal passes through the box's own rules: "torax" appears as "TORAX", and anything
    // beyond 30 characters is cut.
    dialogo.Edit1->setText(propuesta);
    ui::DialogRunner::exec(dialogo);
    // The dialog object outlives its closing, so its box can still be read here.
    DescripcionImagen = dialogo.Edit1->text();
    return DescripcionImagen;
}

} // namespace velmora
