#pragma once

#include "platform/ui/FormBase.h"

#include <QDate>

class QPushButton;

namespace velmora {

namespace ui {
class CheckListBox;
} // namespace ui

// The commissionists of the consultation in hand (the current Consulta row): every user, ticked
// when proposed as a commissionist or already earning from the consultation. "&Aceptar" (also
// Esc) takes the consultation's earlier distribution back and shares the charge's lines (the
// current range of CosteConsulta) among the ticked doctors; closing by the window frame changes
// nothing.
class TSeleccionarComisionistas : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TSeleccionarComisionistas(QWidget* parent = nullptr);
    ~TSeleccionarComisionistas() override;

    ui::CheckListBox* Lista = nullptr;
    QPushButton* BotonAceptar = nullptr; // "&Aceptar"

    void BotonAceptarClick();
    // Takes the consultation's earlier distribution back.
    void QuitarComisiones();
    // Shares the charge among the ticked doctors of the list and removes the others' earnings.
    void RepartirComisiones();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void construir();
    void llenarLista();

    QString m_paciente;
    QDate m_fecha;
};

} // namespace velmora
