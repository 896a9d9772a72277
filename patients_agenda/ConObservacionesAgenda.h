#pragma once

#include "core/FilaAbierta.h"
#include "platform/ui/FormBase.h"

namespace velmora {

namespace ui {
class DBMemo;
class FunctionKeyButton;
} // namespace ui

// The notes of the appointment on which AgendaConsulta stands when the dialog opens
// (" Notas sobre la cita ", or " Observaciones acerca de " and the patient's name). Closing it
// in any way stores the text typed, on that appointment only: when another workstation deletes it,
// moves it or gives its hour to another patient meanwhile, the dialog says so and closes without
// writing.
class TObservacionesAgenda : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TObservacionesAgenda(QWidget* parent = nullptr);

    ui::DBMemo* MemoObservaciones = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

protected:
    void FormClose() override;

private:
    FilaAbierta m_fila;
};

} // namespace velmora
