#pragma once

#include "platform/ui/FormBase.h"

#include <memory>

namespace velmora {

class FilaAbierta;

namespace db {
class DataSource;
}
namespace ui {
class DBMemo;
class FunctionKeyButton;
} // namespace ui

// The patient's free notes (" Agenda del paciente") on the current row of Pacientes. Esc stores
// pending changes and closes; "Salir" closes and leaves them pending on the row, as the opener
// stores them with its next post or move. Only the patient it was opened on gets them: when
// another workstation deletes him meanwhile, it says so and closes, and nothing is kept.
//
// The history viewer sets the memo read-only (SoloLectura) and may show a history copy instead
// of Pacientes (Enlazar).
class TAgendaPaciente : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TAgendaPaciente(QWidget* parent = nullptr);
    ~TAgendaPaciente() override;

    ui::DBMemo* CampoAgenda = nullptr; // AGENDA
    ui::FunctionKeyButton* BotonSalir = nullptr;

    void SoloLectura(bool activar);
    void Enlazar(db::DataSource* fuente);

    void BotonSalirClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    db::DataSource* m_fuente = nullptr;
    std::unique_ptr<FilaAbierta> m_fila; // the row of m_fuente the dialog writes to
};

} // namespace velmora
