#pragma once

#include "platform/ui/FormBase.h"
#include "store/ListadosAlmacen.h"

namespace velmora {

namespace db {
class Query;
}

namespace ui {
class ChoiceGroup;
class ListingFrame;
} // namespace ui

// The window shared by the two catalogue listings: the output choice, the kind (dental mode
// only; outside it the first kind of materials and the second of suppliers is printed) and the
// order, each a group of boxes acting as one choice, and "Imprimir" (F3) and "Salir" (Esc).
// A kind without records gives message 94 and prints nothing.
class TVentanaListadoCatalogo : public ui::FormBase
{
    Q_OBJECT

public:
    ui::ListingFrame* Opciones = nullptr;    // LMDGroupBox4, BotonImprimir, BotonSalir
    ui::ChoiceGroup* LMDGroupBox1 = nullptr; // " Imprimir": the kind
    ui::ChoiceGroup* LMDGroupBox8 = nullptr; // " Ordenado por ... "

    // What the window's choices print.
    almacen::ListadoCatalogo listado() const;
    void BotonImprimirClick();

protected:
    struct Descripcion
    {
        almacen::Catalogo catalogo;
        const char* clase;  // "TListadoMateriales"
        const char* titulo; // outside dental mode
        const char* tituloDental;
        const char* primera; // the kind boxes' captions and names
        const char* nombrePrimera;
        const char* segunda;
        const char* nombreSegunda;
        const char* descripcion; // the order's second box
        const char* ayudaClase;  // the kind group's information text
    };
    TVentanaListadoCatalogo(const Descripcion& descripcion, QWidget* parent);
    void FormClose() override;

private:
    almacen::Catalogo m_catalogo;
    db::Query* m_consulta;
};

} // namespace velmora
