#include "patients_agenda/ConContadores.h"

#include "core/ContadoresEditados.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TContadores::TContadores(QWidget* parent) : ui::FormBase(QStringLiteral("Contadores"), parent)
{
    setObjectName(QStringLiteral("TContadores"));
    setWindowTitle(QStringLiteral(" Contador de Pacientes"));
    setModal(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(10);
    GroupBox1 = new QGroupBox(QStringLiteral(" Valor "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* valor = new QVBoxLayout(GroupBox1);
    Contador = new ui::CurrencyEdit(GroupBox1);
    Contador->setObjectName(QStringLiteral("Contador"));
    Contador->setDecimalPlaces(0);
    Contador->setDisplayFormat(QStringLiteral("0"));
    Contador->setToolTip(QStringLiteral(" Introduzca el nuevo valor "));
    valor->addWidget(Contador);
    raiz->addWidget(GroupBox1);
    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar =
        new ui::FunctionKeyButton(QStringLiteral("&Cancelar"), QKeySequence(Qt::Key_Escape), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);
    raiz->addLayout(botones);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    setFixedWidth(260);

    claimTable(*Datos->Contadores);
    db::Table& contadores = *Datos->Contadores;
    // The value as it is stored now, not as this cursor last saw it.
    contadores.Refresh();
    Contador->setValue(double(Datos->ContadoresCODIGO_PACIENTE->AsInteger()));
}

TContadores::~TContadores() = default;

void TContadores::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (QScreen* pantalla = screen()) {
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    Contador->setFocus();
    Contador->selectAll();
}

std::optional<qint64> TContadores::valorTecleado()
{
    const auto rechazar = [this]() -> std::optional<qint64> {
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(),
                                  QStringLiteral("Introduzca un número entre 0 y 2,147,483,647."));
        Contador->setFocus();
        Contador->selectAll();
        return std::nullopt;
    };
    const std::optional<qint64> valor = contadorTecleado(*Contador);
    return valor ? valor : rechazar();
}

void TContadores::BotonAceptarClick()
{
    const std::optional<qint64> valor = valorTecleado();
    if (!valor)
        return;
    db::Table& contadores = *Datos->Contadores;
    contadores.Edit();
    try {
        Datos->ContadoresCODIGO_PACIENTE->setAsInteger(*valor);
        contadores.Post();
    } catch (...) {
        contadores.Cancel();
        throw;
    }
    close();
}

void TContadores::BotonCancelarClick()
{
    close();
}

} // namespace velmora
