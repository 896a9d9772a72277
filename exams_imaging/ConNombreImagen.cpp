/*
 * Provides the common box and button of the description dialogs, and the variant that adds a
 * cancel button. The result travels through `DescripcionImagen`, which lives outside the dialog,
 * so a caller reads it after the dialog has closed.
 */
#include "exams_imaging/ConNombreImagen.h"

#include "exams_imaging/Imagenes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TDialogoDescripcion::TDialogoDescripcion(const QString& nombre, QWidget* parent)
    : ui::FormBase(nombre, parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("T") + nombre);
    setWindowTitle(QStringLiteral(" Descripción de la Imagen"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    Edit1->setMinimumWidth(300);
    // Typed in upper case, as the description is stored.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // setText() below emits textChanged again; this test ends that second pass, since the text
        // is by then in upper case.
        if (texto == texto.toUpper())
            return;
        // setText() moves the cursor to the end, so its place is kept. Typing "x" between the
        // letters of "AB" gives "AxB" with the cursor at 2; without the restore it would jump to
        // 3.
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(texto.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    BotonContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonContinuar->setDefault(true);
}

TNombreImagen::TNombreImagen(QWidget* parent) : TDialogoDescripcion(QStringLiteral("NombreImagen"), parent)
{
    connect(BotonContinuar, &QPushButton::clicked, this, [this] { BotonContinuarClick(); });
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    // Keeps this button from becoming the default when it gets the focus, so Enter still means
    // "Continuar".
    BotonCancelar->setAutoDefault(false);
    connect(BotonCancelar, &QPushButton::clicked, this, [this] { BotonCancelarClick(); });

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BotonContinuar);
    botones->addWidget(BotonCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Edit1);
    capa->addLayout(botones);
}

void TNombreImagen::BotonContinuarClick()
{
    // Stored before accept(), so the text is in place when the modal call returns.
    DescripcionImagen = Edit1->text();
    accept();
}

void TNombreImagen::BotonCancelarClick()
{
    // An empty text can also come from "Continuar" with an empty box; only the dialog result tells
    // the two apart.
    DescripcionImagen.clear();
    reject();
}

} // namespace velmora
