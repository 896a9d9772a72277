#include "exams_imaging/ConNombreImagen2.h"

#include "exams_imaging/Imagenes.h"
#include "platform/ui/DialogRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TNombreImagen2::TNombreImagen2(QWidget* parent)
    : ui::FormBase(QStringLiteral("NombreImagen2"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TNombreImagen2"));
    setWindowTitle(QStringLiteral(" Descripción de la Imagen"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    Edit1->setMinimumWidth(300);
    // Typed in upper case, as the description is stored.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(texto.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    BotonContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonContinuar->setDefault(true);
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
    dialogo.Edit1->setText(propuesta);
    ui::DialogRunner::exec(dialogo);
    DescripcionImagen = dialogo.Edit1->text();
    return DescripcionImagen;
}

} // namespace velmora
