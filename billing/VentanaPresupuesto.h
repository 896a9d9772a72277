#pragma once

#include "billing/Presupuestos.h"
#include "core/VentanaFicha.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/SubWindowActivation.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class QAbstractItemView;
class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace ui {
class DBDateEdit;
class DBText;
class FunctionKeyButton;
class TDrawDBGrid;
} // namespace ui

// The pop-up of a grid of priced lines (budget lines, works): its one entry Cargo1, "Sin Cargo" or
// "Con Cargo" (also Ctrl+C in the grid). `alAbrir` runs as the menu opens (it sets the caption and
// whether the entry acts), `alElegir` when the entry is chosen; both under the window's error
// handling.
std::pair<QMenu*, QAction*> crearMenuCargo(QWidget* ventana, QAbstractItemView* rejilla,
                                           std::function<void()> alAbrir, std::function<void()> alElegir);

// What one budget window is made of, within the frame. A refused change of an accepted budget
// says message 156, or 141 in a patient's budgets.
struct DescripcionPresupuesto
{
    presupuestos::Clase clase = presupuestos::Clase::Estandar;
    QString objeto;      // the window's class name ("TPresupuestoEstandar")
    QString dialogoAlta; // the add and modify dialogs of a line
    QString dialogoCambio;
    QKeySequence teclaObserv;                 // the notes' key
    std::vector<ficha::Campo> camposCabecera; // header fields beyond number and dates, from row 1
    std::vector<ficha::Orden> ordenesPrevias; // commands before "Nuevo" (the search)
    QList<ui::GridColumn> columnasExtra;      // line columns after the common ones
    QString textoAceptar, textoAceptado, textoIntroducir, textoModificar, textoObserv;
};

// The frame of the budget windows (the standard budgets and a patient's budgets of the dental
// mode): a child window of the main window that shows one budget at a time, its header (number,
// budget and validity dates, and what the kind adds) above the read-only grid of its lines with
// their commands, "Aceptado" and "TOTAL", and one row of function-key commands.
//
// - The lines follow the budget shown; "&Modificar" and "&Eliminar" are enabled when it has lines.
// - Every change of a line and of the header total it moves is one step (presupuestos::); an
//   accepted budget refuses them with the kind's message, its pop-up "Sin Cargo"/"Con Cargo"
//   disabled; the dates, the patient, the notes and the print stay available.
// - It opens on the first budget. The budget and the line it shows are its own: another budget
//   window moves the shared cursors, and the window's conditions (the patient's budgets only, the
//   lines of the budget shown), its budget and its selected line are put back when it is
//   activated and before each command.
// - The "DOCTOR" cell of a line that has become a work is light red.
class TVentanaPresupuesto : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TVentanaPresupuesto() override;

    QGroupBox* GrupoCabecera = nullptr;
    ui::DBText* CampoPedido = nullptr;
    ui::DBDateEdit* CampoFecha = nullptr;
    ui::DBDateEdit* CampoFecha2 = nullptr;
    QGroupBox* GrupoLineas = nullptr; // " Líneas "
    ui::TDrawDBGrid* Rejilla = nullptr;
    QPushButton* BotonIntroducir = nullptr;
    QPushButton* BotonModificar = nullptr;
    QPushButton* BotonEliminar = nullptr;
    ui::DBText* CampoAceptado = nullptr;
    ui::DBText* CampoTotal = nullptr;
    QMenu* MenuRejilla = nullptr;
    QAction* Cargo1 = nullptr; // "Sin Cargo" / "Con Cargo"

    ui::FunctionKeyButton* BotonNuevo = nullptr;    // F4
    ui::FunctionKeyButton* BotonBorrar = nullptr;   // F9
    ui::FunctionKeyButton* BotonAceptar = nullptr;  // F10
    ui::FunctionKeyButton* BotonObserv = nullptr;   // F3, or F2 in a patient's budgets
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F12

    // The commands that need a budget: Borrar, Observ., the moves, Imprimir, Aceptar, Introducir.
    virtual void ActivarBotones(bool activar);

    void BotonNuevoClick();
    void BotonBorrarClick();
    void BotonAceptarClick();
    void BotonObservClick();
    void BotonImprimirClick();
    void BotonIntroducirClick();
    void BotonModificarClick();
    void BotonEliminarClick();
    // The pop-up of the grid as it opens: the entry's caption and whether it acts.
    void MenuRejillaPopup();
    void Cargo1Click();

    presupuestos::Clase clase() const { return m_descripcion.clase; }

protected:
    explicit TVentanaPresupuesto(const QString& formulario, QWidget* parent);

    // Builds the window of `descripcion`, claims its tables and shows the first budget.
    void construir(DescripcionPresupuesto descripcion);

    // The kind's conditions on the header table: for standard budgets none (a filter another
    // budget window left is removed).
    virtual void filtrarCabeceras();
    // The patient of a new budget (patient budgets).
    virtual QString pacienteNuevo() const { return {}; }
    // What else follows the budget shown.
    virtual void presupuestoMostrado() {}
    // The conditions back and pending typing stored: what every command does first.
    void prepararOrden();
    // Whenever another budget is shown, or `siempre`.
    void seguirPresupuesto(bool siempre = false);
    QVariant numeroMostrado() const { return m_numeroMostrado; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose() override;

private:
    void construirCabecera();
    void construirLineas();
    void construirOrdenes(QVBoxLayout* raiz);
    // Tells that the budget is accepted when it is: true.
    bool rechazarAceptado();
    void activarLineas();
    // Back in front: its conditions and its budget put back on the shared tables.
    void alActivarse();

    DescripcionPresupuesto m_descripcion;
    QVariant m_numeroMostrado;
    ui::SubWindowActivation m_activacion; // the activation of the main window's frame
};

} // namespace velmora
