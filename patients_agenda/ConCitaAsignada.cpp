/*
 * Shows one proposed appointment and turns the button the person presses into an answer for the
 * automatic booking. proponer fills the two labels, runs the dialog modally and translates its
 * result code into a RespuestaPropuesta; nothing is booked or stored here. The patient shown is
 * the patient in hand and the hour is the shared HoraPropuesta, so both must be set before the
 * dialog opens. Showing the window fills the labels a second time, from the date of the agenda
 * that is its parent.
 */
#include "patients_agenda/ConCitaAsignada.h"

#include "core/Datos.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/Reloj.h"
#include "patients_agenda/CitaAutomatica.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace velmora {

TCitaAsignada::TCitaAsignada(QWidget* parent)
    : ui::FormBase(QStringLiteral("CitaAsignada"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TCitaAsignada"));
    setWindowTitle(QStringLiteral(" Asignación de cita de consulta"));
    EtiquetaPaciente = new QLabel(this);
    EtiquetaPaciente->setObjectName(QStringLiteral("EtiquetaPaciente"));
    EtiquetaFecha = new QLabel(this);
    EtiquetaFecha->setObjectName(QStringLiteral("EtiquetaFecha"));
    for (QLabel* etiqueta : {EtiquetaPaciente, EtiquetaFecha}) {
        QFont letra = etiqueta->font();
        letra.setBold(true);
        etiqueta->setFont(letra);
        etiqueta->setAlignment(Qt::AlignCenter);
        etiqueta->setMinimumWidth(420);
    }
    auto boton = [this](const char* nombre, const char* titulo) {
        auto* b = new QPushButton(QString::fromUtf8(titulo), this);
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    BotonAceptar = boton("BotonAceptar", "Aceptar");
    BotonCancelar = boton("BotonCancelar", "Cancelar");
    BotonManual = boton("BotonManual", "Manual");
    BotonOtraHora = boton("BotonOtraHora", "Buscar otra hora");
    BotonOtraDia = boton("BotonOtraDia", "Buscar otro día");
    BotonAceptar->setDefault(true);
    auto* botones = new QGridLayout;
    botones->addWidget(BotonAceptar, 0, 0);
    botones->addWidget(BotonOtraHora, 0, 1);
    botones->addWidget(BotonOtraDia, 0, 2);
    botones->addWidget(BotonManual, 1, 0);
    botones->addWidget(BotonCancelar, 1, 2);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(EtiquetaPaciente);
    capa->addWidget(EtiquetaFecha);
    capa->addSpacing(8);
    capa->addLayout(botones);

    // Each button ends the dialog with its own Resultado code. The codes start at 1, so none of
    // them equals the 0 that Qt uses for a rejected dialog.
    connect(BotonAceptar, &QPushButton::clicked, this, [this] { done(Aceptar); });
    connect(BotonCancelar, &QPushButton::clicked, this, [this] { done(Cancelar); });
    connect(BotonManual, &QPushButton::clicked, this, [this] { done(Manual); });
    connect(BotonOtraHora, &QPushButton::clicked, this, [this] { done(OtraHora); });
    connect(BotonOtraDia, &QPushButton::clicked, this, [this] { done(OtroDia); });
    setFixedSize(sizeHint());
}

void TCitaAsignada::mostrarPropuesta(const QDate& fecha)
{
    QString paciente = QStringLiteral("PACIENTE");
    // The indexes follow the order of the field list, surname first. When no patient record is
    // found the list is empty and the word PACIENTE stays as a placeholder.
    if (const QVariantList p =
            camposPaciente(*Datos, PacienteActual(*Datos), QStringLiteral("APELLIDOS, NOMBRE"));
        !p.isEmpty())
        paciente = p.at(0).toString() + QStringLiteral(" , ") + p.at(1).toString();
    EtiquetaPaciente->setText(paciente);
    // The locale is fixed so that weekday and month come out in Spanish whatever the language of
    // the system.
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    EtiquetaFecha->setText(espanol.toString(fecha, QLocale::LongFormat).toUpper() + QStringLiteral(" ; ") +
                           HoraPropuesta + QStringLiteral(" Hrs."));
}

RespuestaPropuesta TCitaAsignada::proponer(const QDate& fecha)
{
    mostrarPropuesta(fecha);
    switch (ui::DialogRunner::exec(*this)) {
    case Aceptar:
        return RespuestaPropuesta::Aceptar;
    case Manual:
        return RespuestaPropuesta::Manual;
    case OtroDia:
        return RespuestaPropuesta::OtroDia;
    case OtraHora:
        return RespuestaPropuesta::OtraHora;
    default: // "Cancelar", Esc
        return RespuestaPropuesta::Cancelar;
    }
}

void TCitaAsignada::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    auto* agenda = qobject_cast<TCitasAgenda*>(parentWidget());
    // Under proponer this runs after its own call to mostrarPropuesta, so the date that stays
    // visible is the agenda's. The caller must have moved the agenda to the proposed day first.
    // Without an agenda as parent, today is shown.
    ui::guard([this, agenda] { mostrarPropuesta(agenda ? agenda->fecha() : hoy()); });
}

void TCitaAsignada::reject()
{
    // Esc and the window's close button arrive here; ending with Cancelar gives them the same code
    // as the cancel button.
    done(Cancelar);
}

} // namespace velmora
