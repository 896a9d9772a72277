/*
 * Asks for the shift, the nearest day and a weekday, and passes the answers on through shared
 * state. The constructor sets PreferenciasCanceladas to 0, and Esc turns it to 1. Closing by any
 * route runs FormClose, which writes the two booleans of the shift and the nearest-day flag to
 * SistemaCalendario and the weekday to DiaPreferido. A cancelled booking therefore still leaves
 * its choices stored.
 */
#include "patients_agenda/ConPreferenciasPaciente.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "patients_agenda/CitaAutomatica.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TPreferenciasPaciente::TPreferenciasPaciente(QWidget* parent)
    : ui::FormBase(QStringLiteral("PreferenciasPaciente"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TPreferenciasPaciente"));
    setWindowTitle(QStringLiteral(" Preferencias del paciente"));
    // Closing from the title bar never touches this flag, so the 0 set here makes that route count
    // as going on with the booking.
    PreferenciasCanceladas = 0;

    // The three radio buttons share this parent, which is what makes them exclude one another.
    auto* turno = new QGroupBox(this);
    CampoIndiferente = new QRadioButton(QStringLiteral("&Indiferente"), turno);
    CampoIndiferente->setObjectName(QStringLiteral("CampoIndiferente"));
    CampoManianas = new QRadioButton(QStringLiteral("&Mañanas"), turno);
    CampoManianas->setObjectName(QStringLiteral("CampoManianas"));
    CampoTardes = new QRadioButton(QStringLiteral("&Tardes"), turno);
    CampoTardes->setObjectName(QStringLiteral("CampoTardes"));
    CampoIndiferente->setChecked(true);
    auto* filaTurno = new QHBoxLayout(turno);
    filaTurno->addWidget(CampoIndiferente);
    filaTurno->addWidget(CampoManianas);
    filaTurno->addWidget(CampoTardes);

    DiaCercano = new QCheckBox(QStringLiteral("&Dar prioridad al día más próximo"), this);
    DiaCercano->setObjectName(QStringLiteral("DiaCercano"));
    DiaCercano->setChecked(true);
    EtiquetaDia = new QLabel(QStringLiteral("Día Prioritario"), this);
    EtiquetaDia->setObjectName(QStringLiteral("EtiquetaDia"));
    PreferenciaDia = new QComboBox(this);
    PreferenciaDia->setObjectName(QStringLiteral("PreferenciaDia"));
    PreferenciaDia->addItems(diasPreferencia());
    PreferenciaDia->setCurrentIndex(0);
    EtiquetaDia->setBuddy(PreferenciaDia);
    BotonAceptar = new QPushButton(QStringLiteral("&Continuar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setDefault(true);

    auto* filaDia = new QHBoxLayout;
    filaDia->addWidget(EtiquetaDia);
    filaDia->addWidget(PreferenciaDia, 1);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(turno);
    capa->addWidget(DiaCercano);
    capa->addLayout(filaDia);
    capa->addWidget(BotonAceptar, 0, Qt::AlignRight);

    connect(DiaCercano, &QCheckBox::toggled, this, [this] { diaCercanoCambiado(); });
    connect(BotonAceptar, &QPushButton::clicked, this, [this] {
        PreferenciasCanceladas = 0;
        close();
    });
    // The box was ticked before its signal was connected, so the weekday controls need this call
    // to start disabled.
    diaCercanoCambiado();
    setFixedSize(sizeHint());
}

// Unticking the box enables the list again at its first entry; a weekday chosen earlier is not
// brought back.
void TPreferenciasPaciente::diaCercanoCambiado()
{
    // The nearest day leaves no weekday to prefer.
    const bool cercano = DiaCercano->isChecked();
    EtiquetaDia->setEnabled(!cercano);
    PreferenciaDia->setEnabled(!cercano);
    if (cercano)
        PreferenciaDia->setCurrentIndex(0);
}

bool TPreferenciasPaciente::FormKeyDown(QKeyEvent* event)
{
    // Esc with a modifier, such as Shift+Esc, does not cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PreferenciasCanceladas = 1;
        close();
        return true;
    }
    return false;
}

void TPreferenciasPaciente::FormClose()
{
    // However the dialog closes, the options row keeps what it shows.
    db::Table& opciones = *Datos->SistemaCalendario;
    // With the options table closed or empty nothing is stored there, yet DiaPreferido is still
    // set below.
    if (opciones.Active() && !opciones.IsEmpty()) {
        if (!editando(opciones))
            opciones.Edit();
        // Two fields hold three choices: mornings give PREFERENCIA true and
        // INDIFERENCIA_PREFERENCIA false, indifferent gives false and true, and afternoons give
        // false in both. CampoTardes is thus never read.
        Datos->SistemaCalendarioPREFERENCIA->setAsBoolean(CampoManianas->isChecked());
        Datos->SistemaCalendarioDIA_CERCANO->setAsBoolean(DiaCercano->isChecked());
        Datos->SistemaCalendarioINDIFERENCIA_PREFERENCIA->setAsBoolean(CampoIndiferente->isChecked());
        opciones.Post();
    }
    DiaPreferido = PreferenciaDia->currentText();
}

} // namespace velmora
