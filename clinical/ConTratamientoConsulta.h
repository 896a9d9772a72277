#pragma once

#include "clinical/ConBusquedaDiagnosticosTratamientosConsulta.h"
#include "core/VentanaFicha.h"

#include <exception>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;

namespace velmora {

class ListasTratamientoConsulta;

// " Diagnóstico/Tratamientos del paciente ": the diagnoses and treatments of the consultation the
// daily consultation has in hand (Consulta on it, the lock flags set). Every catalogue diagnosis
// is listed with a check box, the consultation's own first and checked; below, the treatments of
// the selected diagnosis. "Ver/Modificar" (F5) opens the consultation's copy of a checked
// treatment with the patient's data filled in; "Nuevo Tratamiento" (F4) adds a treatment to the
// catalogue and to the consultation at once; "Buscar" (F2) finds a diagnosis or treatment by
// name. Closing writes the checked sets into the consultation in one transaction; when that
// fails (a row another workstation holds: message 53) nothing is written and the window stays.
// A consultation closed by another user is shown only: checks stay as they are, nothing is
// written. In one closed by its own author, changes raise DiagnosticosModificados and
// TratamientosModificados.
class TTratamientoConsulta : public TVentanaFicha, public VentanaListasConsulta
{
    Q_OBJECT

public:
    explicit TTratamientoConsulta(QWidget* parent = nullptr);
    ~TTratamientoConsulta() override;

    QLabel* Panel = nullptr; // the patient and the date
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* Lista = nullptr; // the diagnoses
    QGroupBox* GroupBox2 = nullptr;
    QListWidget* Lista2 = nullptr; // the treatments of the selected diagnosis
    QProgressBar* Progreso = nullptr;
    ui::FunctionKeyButton* BotonBuscar = nullptr;       // F2
    ui::FunctionKeyButton* BotonVerModificar = nullptr; // F5
    ui::FunctionKeyButton* BotonNuevo = nullptr;        // F4

    // The consultation's key of its lists (empty for a read-only one that has none).
    QString numeroTratamiento() const;

    void MostrarTratamientos();
    void ListaClick();
    void ListaClickCheck(int fila);
    void Lista2Click();
    void Lista2ClickCheck(int fila);
    void BotonVerModificarClick();
    void BotonNuevoClick();
    void BotonBuscarClick();

    void irADiagnostico(int orden, bool siempre) override;

    // The window's application exception handler: a record another workstation holds gives
    // message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    // The window over the consultation, or (`instantanea`) over the snapshot the history of
    // modifications chose, as TTratamientoConsultaP shows it.
    TTratamientoConsulta(QWidget* parent, bool instantanea);

    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void construir();
    void CargarListas();
    // Shows the treatments of the selected diagnosis, selecting the treatment `elegido` (its
    // ORDEN) when it is listed; with `enfocar`, a checked treatment takes the focus to
    // Ver/Modificar.
    void mostrarTratamientos(int elegido, bool enfocar);
    int ordenDiagnostico() const;
    // Ver/Modificar acts on the selected treatment when it is checked.
    void seguirTratamiento();
    // What a click on the check box of line `fila` of `lista` does first: in another user's
    // closed consultation it is undone (false); in one closed by its author it raises
    // `modificados`; the line becomes the selected one.
    bool aceptarMarca(QListWidget* lista, int fila, quint8& modificados);
    // Runs `cambio` on the lists without their handlers hearing of it.
    void enSilencio(const std::function<void()>& cambio);

    std::unique_ptr<ListasTratamientoConsulta> m_listas;
    bool m_llenando = false;
    bool m_instantanea = false;
    // The consultation was found gone, or closed by another user, when the window wrote to it:
    // that was said, and the window closes writing nothing more.
    bool m_consultaPerdida = false;
};

// " Diagnóstico/Tratamientos del paciente " of the history of modifications: the diagnoses and
// treatments of the snapshot (patient in hand, FechaConsultaP, AutoConsultaP) as they were then,
// the snapshot's diagnoses first and checked. Nothing can be checked, unchecked, added or saved:
// a click on a check box is undone at once. "Ver" (F5) shows a checked treatment's text,
// read-only and without printing; "Buscar" (F2) finds a line by name.
class TTratamientoConsultaP : public TTratamientoConsulta
{
    Q_OBJECT

public:
    explicit TTratamientoConsultaP(QWidget* parent = nullptr);
    ~TTratamientoConsultaP() override;
};

} // namespace velmora
