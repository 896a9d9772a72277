/*
 * Runs the structure update of both databases from a modal, frameless progress window. The
 * constructor closes the users table, showing the window starts a timer, and its first tick makes
 * one blocking call to actualizarEstructura, whose callback moves the bar. "Finalizado" is enabled
 * only after that call returns, whether the steps were completed or stopped with an error.
 */
#include "core/ConActualizacionBD.h"

#include "core/CabeceraProgreso.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

TActualizacionBD::TActualizacionBD(QWidget* parent)
    : ui::FormBase(QStringLiteral("ActualizacionBD"), parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TActualizacionBD"));
    setModal(true);
    const CabeceraProgreso cabecera =
        crearCabeceraProgreso(*this, QStringLiteral("Actualización de Campos de Bases de Datos"));
    Etiqueta = cabecera.etiqueta;
    Progreso = cabecera.progreso;
    QVBoxLayout* raiz = cabecera.raiz;

    auto* fila = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    fila->addWidget(Label1);
    fila->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Finalizado"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setEnabled(false);
    BotonAceptar->setDefault(true);
    fila->addWidget(BotonAceptar);
    raiz->addLayout(fila);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, ui::guarded([this] { Timer1Timer(); }));

    setFixedSize(536, 126);

    // The steps change the users table's structure: it is closed while they run.
    if (Datos && Datos->Doctores->Active()) {
        Datos->Doctores->Close();
        m_doctoresAbierta = true;
    }
}

TActualizacionBD::~TActualizacionBD()
{
    // A window freed without being closed (never shown) gives the users table back too.
    try {
        // A std::exception is swallowed here, because one that left a destructor would end the
        // program.
        reabrirDoctores();
    } catch (const std::exception&) {
    }
}

void TActualizacionBD::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // Label1 doubles as the mark of a run not yet started: a second show before the first tick
    // leaves the timer alone, and one after the run does not start it again.
    if (!Label1->isHidden() && !Timer1->isActive())
        Timer1->start();
}

void TActualizacionBD::Timer1Timer()
{
    // Only the first tick runs the update.
    if (Label1->isHidden())
        return;
    ActualizarBaseDatos();
}

void TActualizacionBD::ActualizarBaseDatos()
{
    // Both lines come before the run: the warning box below has its own event loop, where a timer
    // still going would tick again.
    Label1->hide();
    Timer1->stop();
    Progreso->setValue(0);
    m_resultado = actualizarEstructura(
        *Datos->Database1, *Datos->Database2, FechaActualizacion,
        [this](int pasos) {
            // QProgressBar ignores a value above its maximum, so the count is cut to it: with a
            // maximum of 40, a count of 43 shows 40. The repaint draws the bar at once, as control
            // does not go back to the event loop between steps.
            Progreso->setValue(std::min(pasos, Progreso->maximum()));
            repaint();
        },
        esperaMs);
    m_terminada = true;
    if (m_resultado.completa())
        Progreso->setValue(Progreso->maximum());
    else
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), m_resultado.error);
    BotonAceptar->setEnabled(true);
    BotonAceptar->setFocus();
}

void TActualizacionBD::BotonAceptarClick()
{
    close();
}

void TActualizacionBD::FormClose()
{
    reabrirDoctores();
}

void TActualizacionBD::reabrirDoctores()
{
    if (!m_doctoresAbierta)
        return;
    // Cleared before Open, so that when Open fails in FormClose the destructor does not try it
    // again.
    m_doctoresAbierta = false;
    if (Datos && !Datos->Doctores->Active())
        Datos->Doctores->Open();
}

} // namespace velmora
