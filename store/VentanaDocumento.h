#pragma once

#include "core/VentanaFicha.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/SubWindowActivation.h"
#include "store/LineasAlmacen.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace almacen {
struct TipoDocumento;
}

namespace ui {
class DBDateEdit;
class DBLookupComboBox;
class DBText;
class FunctionKeyButton;
} // namespace ui

// One choice of a document's print button: its caption and the name of its template (without
// the "2" of the layout without letterhead and without ".rtm"; see almacen::plantillaDocumento).
struct EleccionImpresion
{
    QString titulo;
    QString plantilla;
};

// The texts the information mode shows for a document window's controls.
struct TextosDocumento
{
    QString inicio, anterior, siguiente, final, nuevo, borrar, buscar, f10, imprimir, salir;
    QString introducir, modificar, eliminar;
    QString numero, fecha, codigoProveedor, nombreProveedor, rejilla, total;

    // The texts every kind words alike: the moves through the documents of `documentos`
    // ("Pedidos", "entradas"), Salir, Introducir and Modificar.
    static TextosDocumento comunes(const QString& documentos);
    // The common texts and those every kind of order (material, prostheses) or of entry words
    // alike: Nuevo/Nueva, Borrar, "&Eliminar", the grid and, for entries, Validar.
    static TextosDocumento pedidos();
    static TextosDocumento entradas();
};

// What one window of store documents is made of, within the frame.
struct DescripcionDocumento
{
    const almacen::TipoDocumento* tipo = nullptr;
    QString clase;        // the window's class name, its object name ("TPedidoMaterial")
    QString titulo;       // its caption
    QString grupo;        // the caption of the header's box (" Pedido ")
    QString rotuloNumero; // the number's label ("Nº Pedido")
    QString rotuloProveedor =
        QStringLiteral("Proveedor"); // the supplier's label (its double click clears it)
    QString nuevo;                   // the caption of F4: "Nuevo" or "Nueva"
    QString f10;                     // the caption of F10 ("Aceptar", "Validar"); empty: no such button
    QString nombreF10;               // its object name ("BotonAceptar")
    bool total = true;               // the header has a TOTAL, shown in the lines' box
    // The print button's choices: one prints at once, several drop down a menu.
    std::vector<EleccionImpresion> impresiones;
    QString busqueda; // the class of the search dialog ("TBuscarPedido")
    db::Field* TDatos::*campoBusqueda =
        nullptr;                               // the field of Busquedas the search hands over (BUSCAR_PEDIDO)
    std::function<void()> ponerPreguntaBorrar; // puts the question the whole delete asks
    // The usual line commands: the classes of the dialogs of "&Introducir", "&Modificar" and F10,
    // the question "&Eliminar" asks and the deletion of the line of a key. A command the kind
    // leaves empty (and does not override) tells that it is not available.
    QString dialogoIntroducir, dialogoModificar, dialogoF10;
    std::function<void()> ponerPreguntaEliminar;
    std::function<almacen::Efecto(const almacen::ClaveLinea&)> borrarLinea;
    QList<ui::GridColumn> columnas; // the lines' columns
    // Fields of the header beyond the number, date and supplier (the order's "Aceptado"), placed
    // in the header's grid from column 4 of the first row on.
    std::vector<ficha::Campo> camposCabecera;
    TextosDocumento textos;
};

// The frame of the store's document windows (material orders, goods entries, material outputs,
// prosthesis orders and deliveries): a child window of the main window that shows one document
// at a time, its header above a read-only grid of its lines, with one row of function-key
// commands. The header stands on the kind's header table; its lines are limited to it.
//
// What the frame does:
// - Opening claims the header and lines tables, Materiales, Proveedores and Busquedas under the
//   kind's name, and shows the last document by number (or an empty header with the document
//   commands disabled).
// - The kind's filters on Materiales and Proveedores and the lines' limit to the shown document
//   are put back whenever the window is activated and before each command, since other windows
//   share those tables and change them (the catalogue editors show both kinds).
// - F4 creates a document (almacen::nuevoDocumento), F5..F8 move through them in number order, F9
//   deletes the shown one whole after the kind's question (almacen::borrarDocumento), F2 opens
//   the kind's search and shows the document chosen there, Esc closes.
// - The supplier fields (orders and entries): picking a supplier in either one, with the mouse or
//   the keys, stores it at once with its name and the lines' supplier (almacen::elegirProveedor),
//   so a command clicked next finds it stored; entering and leaving a field writes nothing;
//   Delete in either and a double click on the label clear it, the lines' too. An accepted order
//   keeps its supplier (documentoAceptado).
// - Whenever another document is shown (DocumentoMostrado) the lines follow it and "&Modificar"
//   and "&Eliminar" are enabled when it has lines.
//
// What the kinds give it: a DescripcionDocumento, passed to construirDocumento from their
// constructor, and these overrides (each runs after the window has stored pending typing and put
// its tables' conditions back):
// - BotonIntroducirClick, BotonModificarClick, BotonEliminarClick: the line dialogs and the
//   deletion of a line ("&Introducir", "&Modificar", "&Eliminar"); BotonF10Click: the F10
//   command when the kind has one. By default they run the dialogs and the deletion the
//   description names ("&Modificar" and "&Eliminar" only when the document has lines, the
//   deletion after its question) and then enable the line commands as the document's lines
//   are; what the description leaves empty tells the person that the option is not available
//   in this version. "&Eliminar" deletes the line that was current when its question was asked,
//   by its key (borrarLineaMostrada), and a change dialog writes to the line it was opened on:
//   a line another workstation deleted meanwhile is said gone and nothing is written.
// - imprimir: one print choice; the frame prints the document with the choice's template in a
//   preview, with Empresas and Provincias claimed while it prints.
// - documentoMostrado: what else follows the shown document (the order's fields that its
//   acceptance makes read-only); puedeBorrar: whether the shown document may be deleted (the
//   accepted order may not: it says why and returns false).
// - alSalir: what leaving by "Salir" or Esc does first (the prosthesis deliveries' notices).
// - documentoAceptado: what a change of the supplier or a whole delete refused because the order
//   is accepted (here or at another workstation) tells the person.
// - activarLineas(bool) enables or disables "&Modificar" and "&Eliminar", as the line dialogs
//   leave the document; ActivarBotones(bool) the commands that need a document.
class TVentanaDocumento : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TVentanaDocumento() override;

    QGroupBox* GrupoCabecera = nullptr;
    QGroupBox* GrupoLineas = nullptr; // " Líneas "
    ui::DBText* CampoNumero = nullptr;
    ui::DBDateEdit* CampoFecha = nullptr;
    QLabel* EtiquetaProveedor = nullptr;
    ui::DBLookupComboBox* CampoCodigoProveedor = nullptr; // shows CODIGO_PROVEEDORES
    ui::DBLookupComboBox* CampoProveedor = nullptr;       // shows DESCRIPCION
    ui::DBText* CampoTotal = nullptr;
    ui::DBGrid* Rejilla = nullptr;

    ui::FunctionKeyButton* BotonBuscar = nullptr;   // F2
    ui::FunctionKeyButton* BotonNuevo = nullptr;    // F4
    ui::FunctionKeyButton* BotonBorrar = nullptr;   // F9
    ui::FunctionKeyButton* BotonF10 = nullptr;      // F10, when the kind has it
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F12
    QMenu* MenuImprimir = nullptr;                  // the print choices, when there are several
    QPushButton* BotonIntroducir = nullptr;
    QPushButton* BotonModificar = nullptr;
    QPushButton* BotonEliminar = nullptr;

    // The commands that need a document: Borrar, Buscar, the moves, Imprimir, F10, Introducir.
    void ActivarBotones(bool activar);
    void activarLineas(bool activar);

    void BotonNuevoClick();
    void BotonBorrarClick();
    void BotonBuscarClick();
    void BotonImprimirClick();

    virtual void BotonIntroducirClick();
    virtual void BotonModificarClick();
    virtual void BotonEliminarClick();
    virtual void BotonF10Click();

    // Clears the header's supplier (either supplier field, by Delete or the label's double click).
    void LimpiarCampo(ui::DBLookupComboBox* lista) override;
    // Stores the supplier just picked in either supplier field.
    void proveedorElegido();

    const DescripcionDocumento& descripcion() const { return m_descripcion; }

    // The lines' columns of the documents that are valued (orders and entries): code,
    // description, quantity, price, discount, VAT and amount.
    static QList<ui::GridColumn> columnasValoradas();

protected:
    TVentanaDocumento(const almacen::TipoDocumento& tipo, QWidget* parent);

    // Builds the window of `descripcion`, claims its tables and shows the last document.
    void construirDocumento(DescripcionDocumento descripcion);

    virtual void imprimir(const EleccionImpresion& eleccion);
    virtual void documentoMostrado() {}
    // What leaving by "Salir" or Esc does before the window closes (not its close box, nor
    // the information mode, which only describes the button): the deliveries' notices.
    virtual void alSalir();
    // Deletes the shown document whole, once the question was answered yes; false, and nothing
    // deleted, when it is an order accepted meanwhile (the check under its record lock).
    virtual bool borrarMostrado();
    virtual bool puedeBorrar() { return true; }
    // A change of the supplier or a whole delete was refused: the document is an accepted order.
    virtual void documentoAceptado();

    // Tells the person that `entrada` is not available in this version.
    void avisoNoDisponible(const QString& entrada);
    // Whether the shown document has lines; enables or disables "&Modificar" and "&Eliminar"
    // after it, and returns it.
    bool lineasTrasCambio();
    // Asks the question MensajePregunta holds; whether the answer was yes.
    static bool preguntar();
    // "&Eliminar" once the document has lines: asks the question MensajePregunta holds about the
    // current line and then runs `borrar` on that line's key. Whatever `borrar` comes to is
    // returned (SinDocumento for a No); a line gone meanwhile is said so, and the lines show what
    // is stored.
    almacen::Efecto
    borrarLineaMostrada(const std::function<almacen::Efecto(const almacen::ClaveLinea&)>& borrar);
    db::Table& cabecera() const;
    db::Table& lineas() const;
    // Puts the kind's filters and the lines' limit back, then stores pending typing: what every
    // command does first.
    void prepararOrden();

    void FormClose() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::DataSource* datosFuente() const;
    void construirCabecera();
    void construirLineas();
    void construirOrdenes(QVBoxLayout* raiz);
    // The number-change event: whenever another document is shown.
    void seguirDocumento(bool siempre = false);
    void DocumentoMostrado();

    const almacen::TipoDocumento& m_tipo;
    DescripcionDocumento m_descripcion;
    QVariant m_numeroMostrado;
    ui::SubWindowActivation m_activacion; // the activation of the main window's frame
};

} // namespace velmora
