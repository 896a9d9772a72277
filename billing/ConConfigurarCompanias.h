#pragma once

#include "platform/ui/FormBase.h"

#include <exception>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace velmora {

class CodigoNuevoSinDuplicados;

namespace ui {
class DBEdit;
class DBLookupComboBox;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The insurance companies, one record at a time. Typing goes into the shown company, which is
// posted when another company is shown and when the window closes. "Nueva" appends a company
// with the next free code, "Borrar" deletes the shown one with its tariffs and commission
// percentages, and the box " Compañía Predeterminada" makes the shown company the one new
// patients receive.
class TConfigurarCompanias : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfigurarCompanias(QWidget* parent = nullptr);
    ~TConfigurarCompanias() override;

    QLabel* Panel3 = nullptr; // "Compañías", then " Compañía: N/M "
    QGroupBox* GroupBox1 = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoCIF = nullptr;
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoCPostal = nullptr;
    ui::DBEdit* CampoPoblacion = nullptr;
    QLabel* EtiquetaProvincia = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBEdit* CampoFax = nullptr;
    ui::DBEdit* CampoEMail = nullptr;
    ui::DBEdit* CampoContacto = nullptr;
    QCheckBox* LMDCheckBox7 = nullptr; // " Compañía Predeterminada"
    ui::DBEdit* DBEdit1 = nullptr;     // hidden: the shown company's code

    ui::FunctionKeyButton* BotonNuevo = nullptr;     // F4
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9
    ui::FunctionKeyButton* BotonInicio = nullptr;    // F5
    ui::FunctionKeyButton* BotonAnterior = nullptr;  // F6
    ui::FunctionKeyButton* BotonSiguiente = nullptr; // F7
    ui::FunctionKeyButton* BotonFinal = nullptr;     // F8
    ui::FunctionKeyButton* BotonSalir = nullptr;     // Esc
    ui::InformationButton* BotonAyuda = nullptr;

    void BotonNuevoClick();
    void BotonBorrarClick();
    void BotonInicioClick();
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonFinalClick();
    void BotonSalirClick();
    void LMDCheckBox7Click();
    // Clears the shown company's province (Delete in the list, a double click on its label).
    void BorrarProvincia();

    // The window's application exception handler: a record another workstation is editing gives
    // message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void activarEdicion(bool activar);
    void actualizarCabecera();
    // Ticks the box when the shown company is the default one.
    void DBEdit1Change();
    // The field the focus moves to from `campo` with Ctrl and an arrow key; nullptr when none.
    QWidget* vecino(QWidget* campo, int tecla) const;
    void restaurarAcciones();

    std::unique_ptr<CodigoNuevoSinDuplicados> m_numeracion;
    bool m_accion15 = true;
    bool m_accion33 = true;
    bool m_accionesRestauradas = false;
};

} // namespace velmora
