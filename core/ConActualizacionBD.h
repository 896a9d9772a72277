#pragma once

#include "core/ActualizacionBD.h"
#include "platform/ui/FormBase.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velmora {

// The update of the stores' structure at start-up, when "Actualizacion.dat" is older than the
// program: one second after it is shown it runs the steps dated from FechaActualizacion on, a bar
// point per step, and "Finalizado" lets the person go on. The users table is closed while it
// runs and opened again when the window closes, if it was open.
class TActualizacionBD : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TActualizacionBD(QWidget* parent = nullptr);
    ~TActualizacionBD() override;

    QLabel* Etiqueta = nullptr;
    QProgressBar* Progreso = nullptr;
    QPushButton* BotonAceptar = nullptr; // "Finalizado"
    QTimer* Timer1 = nullptr;
    QLabel* Label1 = nullptr; // visible until the run starts
    // How long a step waits for another workstation's change of the same store.
    int esperaMs = kEsperaEstructuraMs;

    // Runs the update (the first tick of Timer1 calls it) and ends the run.
    void ActualizarBaseDatos();
    void BotonAceptarClick();

    const ResultadoActualizacion& resultado() const { return m_resultado; }
    // Whether the update ran to its end; one that stopped, or never ran, is tried at the next start.
    bool completada() const { return m_terminada && m_resultado.completa(); }

protected:
    // The window stays until the run has ended.
    bool FormCloseQuery() override { return m_terminada; }
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();
    void reabrirDoctores();

    bool m_doctoresAbierta = false;
    bool m_terminada = false;
    ResultadoActualizacion m_resultado;
};

} // namespace velmora
