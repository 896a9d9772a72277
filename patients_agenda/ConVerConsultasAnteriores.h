#pragma once

#include "platform/ui/FormBase.h"

class QPushButton;
class QTreeWidget;

namespace velmora {

namespace ui {
class DateEdit;
class FunctionKeyButton;
} // namespace ui

// The previous consultations and appointments of the current patient of Pacientes
// (" Citas / Consultas Anteriores"). Both lists open with every row and the date edits on the
// first and last dates found (today when there are none); "Filtrar" lists only the rows
// between the dates, both days included.
class TVerConsultasAnteriores : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TVerConsultasAnteriores(QWidget* parent = nullptr);
    ~TVerConsultasAnteriores() override;

    QTreeWidget* ListaConsultas = nullptr; // "Fecha", "Doctor", "Motivo de la Consulta"
    QTreeWidget* ListaCitas = nullptr;     // "Hora", "Fecha", "Doctor"
    ui::DateEdit* Calendario1 = nullptr;   // "De Consulta"
    ui::DateEdit* Calendario2 = nullptr;   // "A Consulta"
    ui::DateEdit* Calendario3 = nullptr;   // "De Cita"
    ui::DateEdit* Calendario4 = nullptr;   // "A Cita"
    QPushButton* BotonFiltrar = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    // The lines of the lists, columns separated by ";".
    QStringList lineasConsultas() const;
    QStringList lineasCitas() const;

    void BotonFiltrarClick();
    void BotonSalirClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void llenar(bool conFiltro);

    QString m_codigo;
};

} // namespace velmora
