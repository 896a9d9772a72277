#pragma once

#include "billing/Cobro.h"
#include "platform/ui/FormBase.h"

class QGroupBox;
class QLabel;

namespace velmora {

namespace ui {
class FunctionKeyButton;
class TDrawDBGrid;
} // namespace ui

// " Cobro de la Consulta": the charge of the consultation in hand, opened modally by "Cobro" of
// the daily consultation. Lines come from the tariff of the patient's company ("Añadir
// Concepto"), are changed with the line editor ("Modif. Concepto") and deleted with Ctrl+Delete;
// "Cobro" gives the charge its invoice number, books it in the cash book and prints the receipt;
// "Próxima Cita" proposes the next visit. A consultation closed by another user is shown read
// only, with its author's lines. The doctors' commissions follow the lines. Every command that
// writes to the lines reads the charge again as stored when it writes: once another workstation
// has charged the consultation, it is refused with the invoice number and nothing is stored.
class TFinConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TFinConsulta(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* EtiquetaCompania = nullptr; // "Compañía", or "Tarifa" in the certificate-centre mode
    QLabel* CampoNombre = nullptr;
    QLabel* CampoApellidos = nullptr;
    QLabel* CampoCompania = nullptr;
    QLabel* CampoFecha = nullptr;
    ui::TDrawDBGrid* DBGrid1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* CampoPesetas = nullptr;
    QLabel* XXX = nullptr;
    ui::FunctionKeyButton* BotonNuevo = nullptr;           // "Añadir Concepto" F2
    ui::FunctionKeyButton* BotonModificarPrueba = nullptr; // "Modif. Concepto" F4
    ui::FunctionKeyButton* BotonProxConsulta = nullptr;    // "Próxima Cita" F5
    ui::FunctionKeyButton* BotonImprimir = nullptr;        // "Cobro" F3
    ui::FunctionKeyButton* BotonSalir = nullptr;           // "Salir" Esc

    void BotonNuevoClick();
    void BotonModificarPruebaClick();
    void BotonProxConsultaClick();
    void BotonImprimirClick();
    void BotonSalirClick();
    // Ctrl+Delete in the grid.
    void BorrarLinea();
    void CalcularTotal();

    bool soloLectura() const { return m_soloLectura; }
    const CobroConsulta& cobro() const { return m_cobro; }

protected:
    TFinConsulta(VentanaCobro ventana, QWidget* parent);

    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void abrir();
    void mostrarPaciente();
    void ponerBotones();
    // The lines as stored after another workstation charged them, and why this one could not.
    void mostrarCobrada(const QString& texto);
    bool modoComisionistas() const;

    VentanaCobro m_ventana;
    CobroConsulta m_cobro;
    bool m_soloLectura = false;
};

// The same charge opened from the agenda ("Co&bro de la Consulta del Paciente"): its doctor is the
// appointment's, it is never read only, and its receipts are the agenda's templates.
class TFinConsulta2 : public TFinConsulta
{
    Q_OBJECT

public:
    explicit TFinConsulta2(QWidget* parent = nullptr);
};

} // namespace velmora
