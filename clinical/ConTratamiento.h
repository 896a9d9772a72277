#pragma once

#include "core/VentanaCatalogo.h"

class QListWidget;

namespace velmora {

namespace ui {
class DBEdit;
class DBRichEdit;
} // namespace ui

// Set by the catalogue search when it chose a treatment: the next change of the catalogue's
// diagnosis keeps that treatment selected, and clears the flag. Cleared when the catalogue opens.
extern quint8 ConservarTratamientoBuscado;
// What TNombretratamiento answered: 1 when it was left with "Continuar" and a name, else 0.
extern quint8 NombreTratamientoAceptado;

// " Diagnósticos / Tratamientos": the catalogue of diagnoses, one at a time, each with the list of
// its standard treatments and the text of the one selected. "Nuevo" (F4) stores a new numbered
// diagnosis at once; "Borrar" (F9) deletes the diagnosis with its treatments; "Buscar" (F2)
// searches the catalogue; F5 to F8 move through the diagnoses. The action list creates, deletes,
// edits and prints the treatments. A child window of the main window.
class TTratamiento : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TTratamiento(QWidget* parent = nullptr);
    ~TTratamiento() override;

    // GroupBox1 is the group of the diagnosis (CajaDiagnosticos); Panel3 the counter.
    ui::DBEdit* CampoDiagnostico = nullptr;
    QLabel* LCie = nullptr;
    ui::DBEdit* DCie = nullptr;
    ui::DBEdit* DBEdit1 = nullptr; // hidden: the diagnosis's number, whose changes it follows
    QListWidget* ListaBotones = nullptr;
    QListWidget* DBLookupListBox1 = nullptr;      // the treatments of the diagnosis
    ui::DBRichEdit* Texto = nullptr;              // the selected treatment's text, read-only
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonBorrarClick();

    void ActivarBotones(bool activar);
    void ActivarTratamientos(bool activar);
    // Fills the action list: kind 1 every action, kind 2 "Nuevo Tratamiento" alone.
    void CargarAcciones(int tipo);
    // Runs entry `entrada` of the action list.
    void ListaBotonesClick(int entrada);
    void NuevoTratamiento();
    void BorrarTratamiento();
    void VerTratamiento();
    void ImprimirTratamiento();
    // Follows a change of the shown diagnosis: its code field, its counter, its treatments.
    void DBEdit1Change();

protected:
    void activarEdicion(bool activar) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    // Ranges Tratamientos on the shown diagnosis.
    void limitarTratamientos();
    // The list of the diagnosis's treatments, the selected one current in Tratamientos.
    void llenarTratamientos();
    // Selects treatment `numero` (in the list, in Tratamientos and in Busquedas).
    void seleccionarTratamiento(const QString& numero);
    QString diagnosticoMostrado() const;
    bool hayTratamientos() const;

    bool m_llenando = false;
};

} // namespace velmora
