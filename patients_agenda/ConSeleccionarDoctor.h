#pragma once

#include "platform/ui/FormBase.h"

class QListWidget;
class QPushButton;

namespace velmora {

// The doctor chooser (" Seleccionar Doctor") of the agenda windows: a list of the users of
// Doctores as the caller left that table (the callers lift the login's filter first). It starts
// on the logged-in user; choosing a name writes it into AuxAgendaDoctor.DOCTOR (the doctor the
// agenda windows work on) and makes that Doctores row current. "Aceptar" and Esc close it.
class TSeleccionarDoctor : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TSeleccionarDoctor(QWidget* parent = nullptr);
    ~TSeleccionarDoctor() override;

    QListWidget* ListaSeleccion = nullptr;
    QPushButton* BotonAceptar = nullptr;

    // Writes `doctor` into AuxAgendaDoctor.DOCTOR and makes its Doctores row current.
    void elegir(const QString& doctor);
    void ListaSeleccionChange();
    void BotonAceptarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void cargarLista();
    void abrir();
};

} // namespace velmora
