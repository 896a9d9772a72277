#pragma once

#include "core/VentanaFicha.h"

#include <exception>

class QGroupBox;
class QLabel;

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
class FunctionKeyButton;
} // namespace ui

// " Agenda de Direcciones": the practice's address book of colleagues, one entry at a time. What
// is typed is stored when another entry is shown and when the window closes; an entry without a
// name is never stored. "Buscar" finds an entry by a word and from then on the entries follow
// the name order.
class TAgendaDirecciones : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TAgendaDirecciones(QWidget* parent = nullptr);
    ~TAgendaDirecciones() override;

    QGroupBox* Panel1 = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoEspecialidad = nullptr;
    ui::DBEdit* CampoHospital = nullptr; // "Nº Colegiado" in the agenda-notes variant
    QLabel* EtiquetaHospital = nullptr;
    ui::DBEdit* CampoHospital2 = nullptr; // "N.I.F." in the agenda-notes variant
    QLabel* EtiquetaHospital2 = nullptr;
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBEdit* CampoPoblacion = nullptr;
    ui::DBEdit* CampoCodPostal = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    QLabel* Etiquetaprovincia = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;  // F4
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BotonBorrar = nullptr; // F9

    // Enables or disables the fields and the commands that need an entry; "Nuevo" and "Salir"
    // always work.
    void ActivarBotones(bool activar);

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonBorrarClick();

    // A second entry with the same name gives message 38 and the focus goes to the name; an entry
    // another workstation is editing gives message 53; anything else the default error box.
    void ErrorAplicacion(const std::exception& error);

protected:
    // Stores the typing of the shown entry, or gives up an entry that has no name.
    void guardarPendiente() override;
};

} // namespace velmora
