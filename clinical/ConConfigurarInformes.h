#pragma once

#include "core/VentanaFicha.h"

#include <exception>

class QListWidget;

namespace velmora {

// " Configurar Informes": the report types, by name, with the last one selected. "Nuevo Informe"
// (F4) stores a new type named "INFORME SIN NOMBRE" at once and opens it in the type editor;
// "Ver/Modificar Informe" (F2) opens the selected type; "Borrar Informe" (F9) deletes it, after
// question 14, with the data folder's file of its name when that file is no file of the program's
// own. The reports made from a type stay.
class TConfigurarInformes : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConfigurarInformes(QWidget* parent = nullptr);
    ~TConfigurarInformes() override;

    QListWidget* ListaInformes = nullptr;
    ui::FunctionKeyButton* BotonNuevo = nullptr;     // F4
    ui::FunctionKeyButton* BotonModificar = nullptr; // F2
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9

    void BotonNuevoClick();
    void BotonModificarClick();
    void BotonBorrarClick();

    // The window's application exception handler: a record another workstation holds gives
    // message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

private:
    void CargarLista();
    void abrirEditor(bool nuevo);
};

} // namespace velmora
