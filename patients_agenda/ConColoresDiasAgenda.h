#pragma once

#include "platform/ui/FormBase.h"

#include <array>

class QLabel;

namespace velmora {

namespace db {
class Table;
}

namespace ui {
class FunctionKeyButton;
}

// " Selección de color": the twelve colours of the agenda calendars; a click stores the colour of
// the days with consultation or of the rest days (ColorDiasConsulta) in the options row. The
// colour of the other kind of day is crossed out and cannot be chosen.
class TColoresDiasAgenda : public ui::FormBase
{
    Q_OBJECT

public:
    // `opciones`: the SistemaCalendario row to store in; nullptr: the shared cursor.
    explicit TColoresDiasAgenda(QWidget* parent = nullptr, db::Table* opciones = nullptr);

    // Marron (1) .. Agua (12), in the order of the colour table.
    std::array<QLabel*, 12> Paneles{};
    ui::FunctionKeyButton* BotonSalir = nullptr;

    void BloquearColor(int indice);
    void MarcarColor(int indice);
    void GuardarColor(int indice);
    // Whether panel `indice` (1 to 12) shows the lowered bevel.
    bool marcado(int indice) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Table& m_opciones;
};

} // namespace velmora
