#pragma once

#include "core/MarcoBusquedaArgumentos.h"
#include "store/BusquedasAlmacen.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace velmora {

class TConsultas;
class TDatos;

namespace db {
class Field;
class Query;
} // namespace db

namespace ui {
class CurrencyEdit;
} // namespace ui

// One choice of what a document search looks for: its radio button's caption.
struct OpcionBusqueda
{
    almacen::ArgumentoDocumento argumento;
    QString titulo;
};

// What one document search is made of.
struct DescripcionBusqueda
{
    const almacen::TipoDocumento* tipo = nullptr;
    QString formulario;                   // the name it claims under ("BuscarPedido")
    QString clase;                        // "TBuscarPedido"
    QString titulo;                       // " Búsqueda de Pedidos"
    std::vector<OpcionBusqueda> opciones; // in their order; "&Fecha" is chosen at start
    db::Query* TConsultas::*consulta = nullptr;
    db::Field* TDatos::*elegido = nullptr; // the field of Busquedas the document chosen goes to
    QStringList columnas;                  // the fields the result list shows, the number first
    QList<int> anchos;
    std::function<void()> ponerSinResultado; // puts the message of a search that finds nothing
    bool importeTresDecimales = false;       // the amount has three decimals with the three-decimal switch
};

// The frame of the store's document searches: a group " Seleccione el argumento de Búsqueda "
// with one radio button per choice and the input of the chosen one (a date for "&Fecha", an
// amount for the total, the text box for the rest), the result list of the documents found
// (their number first), "Buscar" (F2) and "Salir" (Esc). The document window writes the shown
// document's number into the field of Busquedas before it opens the search; picking a document
// in the list writes its number there.
class TBuscarDocumento : public MarcoBusquedaArgumentos
{
    Q_OBJECT

public:
    ~TBuscarDocumento() override;

    ui::CurrencyEdit* CurrencyEdit1 = nullptr;

    // Chooses the radio button of `argumento` and shows its input.
    void elegirOpcion(almacen::ArgumentoDocumento argumento);
    void BotonBuscarClick() override;

protected:
    TBuscarDocumento(DescripcionBusqueda descripcion, QWidget* parent);
    void elegirOpcionEn(int indice) override;
    void FormClose() override;

private:
    TBuscarDocumento(DescripcionBusqueda descripcion, ui::CurrencyEdit* importe, QWidget* parent);

    DescripcionBusqueda m_descripcion;
};

// The search of the documents that name a supplier, orders and entries of material and of
// prostheses (`tipo` one of almacen::pedidoMaterial, entradaMaterial, pedidoProtesis,
// entradaProtesis): the number, the date, the total (not for a prosthesis order) and the
// supplier's code and name, the laboratory's for prostheses, whose date comes first; the list
// shows the number, the supplier's name and the date; a total is typed with three decimals under
// the switch.
DescripcionBusqueda busquedaConProveedor(const almacen::TipoDocumento& tipo);

} // namespace velmora
