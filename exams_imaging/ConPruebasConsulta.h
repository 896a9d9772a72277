#pragma once

#include "core/VentanaFicha.h"

#include <QList>
#include <QVariant>
#include <exception>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace velmora {

class PruebasConsulta;
struct LineaPrueba;

namespace ui {
class CheckListBox;
}

// " Exploraciones realizadas al paciente ": the practice's catalogue of complementary
// explorations as a check list, ticked where the consultation in hand (the patient in hand, on
// FechaConsultaActiva) has them. Opened modally by the daily consultation with Consulta on the
// consultation and the lock flags set. Closing writes the ticks back as the consultation's rows;
// a consultation closed by another user is only shown: its ticks cannot change and nothing is
// written. In the agenda-notes edition only the explorations of the patient's company tariff are
// listed. With the audiometry switch, "Audiometría" (F5) opens the consultation's audiometry.
class TPruebasConsulta : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TPruebasConsulta(QWidget* parent = nullptr);
    ~TPruebasConsulta() override;

    QLabel* Panel = nullptr;        // patient's name and the consultation's date
    QGroupBox* GroupBox1 = nullptr; // " Exploraciones Complementarias "
    ui::CheckListBox* Lista = nullptr;
    QProgressBar* Progreso = nullptr;
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BAudio = nullptr;      // F5, only with the audiometry switch

    void CargarExploraciones();
    void CargarExploracionesTarifa();
    void BotonBuscarClick();
    void BAudioClick();
    // Selects, without ticking it, the line of catalogue code `codigo`; a code not listed leaves
    // the selection where it is. The search calls it when it closes.
    void seleccionarCodigo(const QVariant& codigo);

    // A row locked by another user gives message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormCloseQuery() override;

private:
    void construir();
    void mostrarLineas(const QList<LineaPrueba>& lineas);
    void ListaClickCheck(int linea);

    std::unique_ptr<PruebasConsulta> m_pruebas;
};

} // namespace velmora
