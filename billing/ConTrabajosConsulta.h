#pragma once

#include "core/VentanaFicha.h"
#include "platform/ui/SubWindowActivation.h"

#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace velmora {

namespace ui {
class DBGrid;
class FunctionKeyButton;
} // namespace ui

// " Trabajos realizados": the works done on a patient (dental mode), a child window of the main
// window opened from the daily consultation on the patient in hand. The window keeps that patient
// for as long as it is open, whichever patient the consultation or another works window takes up
// meanwhile: everything it shows and every command it runs is his. Above, the patient's code, name
// and telephone; the grid of the patient's works with what is charged and pending; "&Introducir",
// "&Modificar", "&Eliminar" (a charged work refuses the last two with messages 145 and 146; a work
// from a budget line reopens the line when deleted); the grid's pop-up "Sin Cargo"/"Con Cargo"
// while nothing covers the work; "Validar" (F10) accepted budget lines into works; "Observ." (F2)
// the work's notes; "Nota" (F5) prints the consultation note and opens the payment records of the
// selected work's day; "Entrega" (F8) a cash payment over the works that are not free (144 when
// there is none); "Imprimir" (F12) the list of works; "Salir" (Esc).
class TTrabajosConsulta : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TTrabajosConsulta(QWidget* parent = nullptr);
    ~TTrabajosConsulta() override;

    QGroupBox* GrupoPaciente = nullptr;
    QLabel* CampoCodigo = nullptr;
    QLabel* Label1 = nullptr; // " " + surnames + ", " + name
    QLabel* CampoTelefono = nullptr;
    ui::DBGrid* Rejilla = nullptr;
    QGroupBox* GrupoTrabajos = nullptr; // " Trabajos "
    QPushButton* BotonIntroducir = nullptr;
    QPushButton* BotonModificar = nullptr;
    QPushButton* BotonEliminar = nullptr;
    ui::FunctionKeyButton* BotonObserv = nullptr;   // F2
    ui::FunctionKeyButton* BotonNota = nullptr;     // F5
    ui::FunctionKeyButton* BotonEntrega = nullptr;  // F8
    ui::FunctionKeyButton* BotonValidar = nullptr;  // F10
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F12
    QMenu* MenuRejilla = nullptr;
    QAction* Cargo1 = nullptr; // "Sin Cargo" / "Con Cargo"

    const QString& paciente() const { return m_paciente; }

    // "Nota", "Entrega", "Observ." and "Imprimir"; off also disables "&Modificar" and "&Eliminar".
    void ActivarBotones(bool activar);

    void BotonIntroducirClick();
    void BotonModificarClick();
    void BotonEliminarClick();
    void BotonValidarClick();
    void BotonObservClick();
    void BotonNotaClick();
    void BotonEntregaClick();
    void BotonImprimirClick();
    // The pop-up as it opens: the entry's caption and whether it acts.
    void MenuRejillaPopup();
    void Cargo1Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose() override;

private:
    // The works back on the patient's (another window may have moved the shared cursor).
    void prepararOrden();
    // The patient's code, name and telephone as stored.
    void mostrarPaciente();
    // Back in front: the works are the patient's again (another works window may have moved the
    // shared cursor) and his data as stored.
    void alActivarse();
    void activarLineas(bool activar);

    QString m_paciente;
    ui::SubWindowActivation m_activacion; // the activation of the main window's frame
};

// The patient of the works window that `ventana` is or was opened by (its dialogs act on him); for
// a window that no works window opened, the patient in hand.
QString pacienteDeTrabajos(const QWidget* ventana);

} // namespace velmora
