#pragma once

#include "platform/ui/FormBase.h"

class QLabel;

namespace velmora {

namespace ui {
class FunctionKeyButton;
class InformationButton;
class TDrawDBGrid;
} // namespace ui

// "Diario de Caja": the child window that lists every entry of the cash book, of all dates,
// and adds, changes, deletes and prints them. It claims Cajas while it is open and opens on
// the last entry.
class TDiarioDeCaja : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TDiarioDeCaja(QWidget* parent = nullptr);

    QLabel* Panel2 = nullptr;
    ui::TDrawDBGrid* DrawDBGrid1 = nullptr;
    ui::FunctionKeyButton* BitBtn1 = nullptr;             // "Introducir" F4
    ui::FunctionKeyButton* BitBtn2 = nullptr;             // "Modificar" F5
    ui::FunctionKeyButton* BitBtn3 = nullptr;             // "Imprimir" F7
    ui::FunctionKeyButton* BotonBorrarConsulta = nullptr; // "Borrar" F9
    ui::FunctionKeyButton* BotonSalir = nullptr;          // "Salir" Esc
    ui::InformationButton* BotonAyuda = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BotonBorrarConsultaClick();
    void BotonSalirClick();

    // Room for the four columns inside the main window of an 800 × 600 display.
    QSize sizeHint() const override { return {760, 470}; }

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmora
