#pragma once

#include "platform/ui/FormBase.h"

#include <exception>
#include <memory>

class QGroupBox;
class QLabel;

namespace velmora {

class CodigoNuevoSinDuplicados;

namespace ui {
class DBEdit;
class DBMemo;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// The billing concepts, one record at a time. Typing goes into the shown concept, which is
// posted when another concept is shown and when the window closes. "Nuevo" appends a concept
// with the next free code, "Buscar" finds a concept by words of its name, "Borrar" deletes the
// shown one with its tariff rows.
class TPruebasMedicas : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TPruebasMedicas(QWidget* parent = nullptr);
    ~TPruebasMedicas() override;

    QLabel* Panel3 = nullptr; // "Conceptos de Facturación", then " Concepto de Facturación: N/M "
    QGroupBox* GroupBox1 = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBMemo* CampoDetalle = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;     // F4
    ui::FunctionKeyButton* BotonBuscar = nullptr;    // F2
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9
    ui::FunctionKeyButton* BotonInicio = nullptr;    // F5
    ui::FunctionKeyButton* BotonAnterior = nullptr;  // F6
    ui::FunctionKeyButton* BotonSiguiente = nullptr; // F7
    ui::FunctionKeyButton* BotonFinal = nullptr;     // F8
    ui::FunctionKeyButton* BotonSalir = nullptr;     // Esc
    ui::InformationButton* BotonAyuda = nullptr;

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonBorrarClick();
    void BotonInicioClick();
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonFinalClick();
    void BotonSalirClick();

    // The window's application exception handler: a record another workstation is editing gives
    // message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void activarEdicion(bool activar);
    void actualizarCabecera();

    std::unique_ptr<CodigoNuevoSinDuplicados> m_numeracion;
};

} // namespace velmora
