#pragma once

#include "platform/ui/FormBase.h"

#include <memory>

class QToolButton;

namespace velmora {

namespace db {
class DataSource;
class Table;
} // namespace db

namespace ui {
class DBCheckBox;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The per-user agenda options (" Configurar Parámetros de la Agenda"): automatic booking, short
// creation of patients and the colours of the agenda calendars. From the main menu it edits the
// SistemaCalendario row the table stands on (the logged-in user's, or the doctor chosen last);
// from the users editor, the row of the user shown there, through a cursor of its own.
class TConfigurarAgenda : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfigurarAgenda(QWidget* parent = nullptr);
    ~TConfigurarAgenda() override;

    ui::DBCheckBox* CampoAgendaAutomatica = nullptr;
    ui::DBCheckBox* CampoPacientesAbreviados = nullptr;
    QToolButton* BotonColorLaborable = nullptr;
    QToolButton* BotonDiasDescanso = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;

    // The options row the dialog edits.
    db::Table& opciones() const;

    void BotonColorLaborableClick();
    void BotonDiasDescansoClick();

    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elegirColor(quint8 diasConsulta);

    std::unique_ptr<db::Table> m_propia; // the shown user's row, opened from the users editor
    std::unique_ptr<db::DataSource> m_fuente;
};

// Which colour the colour dialog edits: 1 the days with consultation (COLOR_CITA), 0 the rest
// days (COLOR_DESCANSO).
extern quint8 ColorDiasConsulta;

} // namespace velmora
