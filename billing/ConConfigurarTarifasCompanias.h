#pragma once

#include "platform/ui/FormBase.h"

#include <exception>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;

namespace velmora {

namespace ui {
class DBGrid;
class DBLookupComboBox;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The company whose tariff a copy takes: the one shown when a copy item of the tariffs window's
// pop-up menu was checked. Keeps its value for the rest of the run.
extern int CompaniaOrigenCopia;

// The tariffs of the insurance companies (in the certificate-centre mode, of the tariff types):
// the person picks a company and sees its price for each billing concept. "Nueva/Modificar
// Tarifa" (F4) gives a concept its price in TNuevaTarifa or, with a copy item of the pop-up menu
// checked, copies the tariff of the company shown when the item was checked into the one shown
// now (with or without the doctors' commission percentages). "Asignar Comisión" (F2) edits the
// percentages of the selected row in TAsignacionComision. Ctrl+Delete in the grid deletes the
// selected row with its percentages. The window sees every user while it is open.
class TConfigurarTarifasCompanias : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfigurarTarifasCompanias(QWidget* parent = nullptr);
    ~TConfigurarTarifasCompanias() override;

    QGroupBox* GroupBox1 = nullptr; // " Compañías "
    QLabel* Label1 = nullptr;       // "Compañía"
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    ui::FunctionKeyButton* BotonNuevo = nullptr;    // F4
    ui::FunctionKeyButton* BotonComision = nullptr; // F2
    ui::FunctionKeyButton* BotonSalir = nullptr;    // Esc
    ui::InformationButton* BotonAyuda = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* CopiarTarifa1 = nullptr;    // "Copiar Tarifa sin Comisiones"
    QAction* CopiarTarifacon1 = nullptr; // "Copiar Tarifa con Comisiones"

    void BotonNuevoClick();
    void BotonComisionClick();
    void BotonSalirClick();
    // A company was chosen in the look-up list: the grid shows its tariff.
    void DBLookupComboBox1Change();
    void CopiarTarifa1Click();
    void CopiarTarifacon1Click();
    // Ctrl+Delete in the grid: the selected row and its commission percentages go.
    void BorrarTarifaSeleccionada();

    // The window's application exception handler: a record another workstation is editing gives
    // message 53, a typed number that is none a message saying so; anything else the default
    // error box. It stays in force after the window closes.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void aplicarModoCertificados();
    // Limits the grid to the tariff of the company in Busquedas.BUSCAR_COMPANIA.
    void limitarTarifa();
    // "Asignar Comisión" can be used only while the shown tariff has rows.
    void activarBotonComision();
    void copiarTarifaMarcada();

    QString m_filtroDoctores;
};

} // namespace velmora
