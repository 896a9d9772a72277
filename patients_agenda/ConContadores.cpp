#include "patients_agenda/ConContadores.h"

#include "core/ContadoresEditados.h"
#include "core/Datos.h"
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

namespace {

const QString kCampo = QStringLiteral("CODIGO_PACIENTE");

} // namespace

QPointer<TContadores> TContadores::s_abierta;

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
    // The value as it is stored now, not as this cursor last saw it; an empty counter shows 0.
    const QVariant leido = leerContadores(*Datos, {kCampo}).value(kCampo);
    m_leido = leido.isNull() ? 0 : leido.toLongLong();
    Contador->setValue(double(m_leido));
    s_abierta = this;
}

TContadores::~TContadores() = default;

ui::FormBase* TContadores::abrir(QWidget* parent)
{
    // One editor at a time: it claims Contadores under its own name, and a second one would
    // write back over the first what it showed when it opened.
    if (s_abierta && s_abierta->isVisible()) {
        s_abierta->raise();
        s_abierta->activateWindow();
        return nullptr;
    }
    return new TContadores(parent);
}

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
    // Only a changed value is written, under the row's lock: a number left as it was shown keeps
    // the codes taken meanwhile by this or another workstation.
    escribirContadoresCambiados(*Datos, {{kCampo, m_leido}}, {{kCampo, *valor}});
    close();
}

void TContadores::BotonCancelarClick()
{
    close();
}

} // namespace velmora
