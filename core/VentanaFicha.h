#pragma once

#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace velmora {

class TDatos;

namespace db {
class DataSource;
class Table;
} // namespace db

namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBText;
} // namespace ui

class TVentanaFicha;

// The tables a record window is described with (see TVentanaFicha).
namespace ficha {

// Where a field goes in the record's grid: its row and column, and how many columns it spans.
struct Celda
{
    int fila = 0;
    int columna = 0;
    int ancho = 1;
};

// The object names of the controls Ctrl with an arrow key moves to from a field; empty: none.
struct Vecinos
{
    QString derecha;
    QString izquierda;
    QString arriba;
    QString abajo;
};

// The label of a field (for a check box, the box's own caption). An empty text: no label.
struct Rotulo
{
    QString texto;
    QString nombre = {};        // the label's object name
    QLabel** miembro = nullptr; // the member that receives the label
};

// The rows a look-up field picks from: their data source, the key stored in the field and the
// field of the row the list shows.
struct Lista
{
    db::DataSource* fuente = nullptr;
    QString clave;
    QString muestra;
};

// The member that receives a field's control. Its type chooses the control the builder
// creates; a window with a control of its own passes the function that creates it.
class Control
{
public:
    enum class Tipo { Texto, Memo, Fecha, Lista, Dato, Casilla, CasillaLibre, Propio };

    template <class W>
    Control(W** miembro)
        : m_tipo(tipoDe<W>()), m_poner([miembro](QWidget* control) { *miembro = static_cast<W*>(control); })
    {
    }
    template <class W>
    Control(W** miembro, std::function<std::type_identity_t<W>*(QWidget* padre)> crear)
        : m_tipo(Tipo::Propio),
          m_crear([crear = std::move(crear)](QWidget* padre) -> QWidget* { return crear(padre); }),
          m_poner([miembro](QWidget* control) { *miembro = static_cast<W*>(control); })
    {
    }

private:
    friend class velmora::TVentanaFicha;

    template <class W> static constexpr Tipo tipoDe()
    {
        if constexpr (std::is_same_v<W, ui::DBEdit>)
            return Tipo::Texto;
        else if constexpr (std::is_same_v<W, ui::DBMemo>)
            return Tipo::Memo;
        else if constexpr (std::is_same_v<W, ui::DBDateEdit>)
            return Tipo::Fecha;
        else if constexpr (std::is_same_v<W, ui::DBLookupComboBox>)
            return Tipo::Lista;
        else if constexpr (std::is_same_v<W, ui::DBText>)
            return Tipo::Dato;
        else if constexpr (std::is_same_v<W, ui::DBCheckBox>)
            return Tipo::Casilla;
        else if constexpr (std::is_same_v<W, QCheckBox>)
            return Tipo::CasillaLibre;
        else
            static_assert(sizeof(W) == 0, "a control the builder does not make: pass its creation");
    }

    Tipo m_tipo;
    std::function<QWidget*(QWidget*)> m_crear;
    std::function<void(QWidget*)> m_poner;
};

// One field of the record.
struct Campo
{
    Control control;
    QString nombre;           // the control's object name
    Rotulo rotulo = {};       // its label
    QString dato = {};        // the bound field; empty: none
    Celda celda = {};         // where it goes
    QString descripcion = {}; // what the information mode shows for it
    Vecinos vecinos = {};     // where Ctrl with an arrow key moves from it
    Lista lista = {};         // the rows of a look-up field
};

// The member that receives a command's button: a FunctionKeyButton (or an InformationButton)
// when the command has a key, a QPushButton when it has none.
class Boton
{
public:
    template <class B>
    Boton(B** miembro) : m_poner([miembro](QAbstractButton* boton) { *miembro = static_cast<B*>(boton); })
    {
    }

private:
    friend class velmora::TVentanaFicha;
    std::function<void(QAbstractButton*)> m_poner;
};

// One command of the window.
struct Orden
{
    Boton boton;
    QString nombre;           // the button's object name
    QString titulo;           // its caption
    QKeySequence tecla = {};  // its key; none: a plain button
    QString descripcion = {}; // what the information mode shows for it
    std::function<void()> accion = {};
    QString rotuloTecla = {}; // the key's label when it is not the key's usual one ("Supr")
    // False: the handler makes the information-mode call itself (it looks at something
    // first), so the builder runs it in that mode too.
    bool describe = true;
};

// Where the labels go: above their controls (two grid rows per record row), or before them in
// a column of their own (the control's column is the label's plus one).
enum class Disposicion { RotuloEncima, RotuloDelante };

// The standard commands.
enum class Paso { Inicio, Anterior, Siguiente, Final, Salir };

} // namespace ficha

// A window that shows and edits the records of one shared table, one record at a time: the
// catalogue editors, the configuration editors, the patient file and the record windows to come.
// The window describes its fields and its commands as tables and this base builds them:
//
// - Fields (Campo): the member that receives the control (its type chooses the control: DBEdit,
//   DBMemo, DBDateEdit, DBLookupComboBox, DBText, DBCheckBox, or an unbound QCheckBox), the
//   object name, the label, the bound field, the cell in the record's grid, the text the
//   information mode shows, and the fields Ctrl with an arrow key moves to. crearCampos creates
//   the controls and their labels in a grid that fits the 800x600 display.
// - Commands (Orden): the member that receives the button (a FunctionKeyButton with a key, a
//   QPushButton without one), the object name, the caption, the key and its label, the text the
//   information mode shows, and the handler. crearOrdenes lays the buttons out in as few rows as
//   the 800-pixel display allows, with the information button "?" at the end. A click or the
//   key runs the handler under the window's error handling; with the information mode on it
//   shows the command's description instead (the handler is not run).
// - navegacion gives the standard commands Inicio (F5), Anterior (F6), Siguiente (F7), Final (F8)
//   and Salir (Esc), which store the pending typing (guardarPendiente) before they move or close.
//
// What the base does for the fields it built:
// - While the information mode is on, entering a described field shows its description (the
//   field still works); pressing a described look-up list or check box only describes it, and
//   pressing a described field that takes no focus (a data text) describes it.
// - Ctrl with an arrow key moves to the neighbour named in the field's table (a disabled one
//   keeps the focus where it is); without a neighbour the key goes on to the field.
// - A look-up field is cleared, and the record posted, by Delete in its list or a double click on
//   its label (LimpiarCampo); Esc with its list open closes the list only.
// - Closing the window stores the pending typing (FormClose calls guardarPendiente).
//
// Example: a catalogue of two fields and a command of its own besides the standard ones.
//
//     TConfigurarBancos::TConfigurarBancos(QWidget* parent)
//         : TVentanaFicha(QStringLiteral("ConfigurarBancos"), &TDatos::Bancos, parent)
//     {
//         claimTable(*Datos->Bancos);
//         claimTable(*Datos->Provincias);
//         auto* raiz = new QVBoxLayout(this);
//         auto* caja = new QGroupBox(this);
//         raiz->addWidget(caja);
//         crearCampos(caja, Datos->BancosSource, Disposicion::RotuloEncima,
//                     {{.control = &CampoNombre, .nombre = "CampoNombre", .rotulo = {"Nombre"},
//                       .dato = "NOMBRE", .celda = {0, 0, 2},
//                       .descripcion = "Nombre del banco. Máximo 30 caracteres.",
//                       .vecinos = {.abajo = "CampoProvincia"}},
//                      {.control = &CampoProvincia, .nombre = "CampoProvincia",
//                       .rotulo = {"Provincia", "EtiquetaProvincia"}, .dato = "PROVINCIA",
//                       .celda = {1, 0}, .descripcion = "Provincia del banco.",
//                       .vecinos = {.arriba = "CampoNombre"},
//                       .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}}});
//         raiz->addLayout(crearOrdenes(
//             {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
//               "Botón utilizado para crear un nuevo banco. La tecla de función asignada es F4",
//               [this] { BotonNuevoClick(); }},
//              navegacion(Paso::Inicio, "Botón utilizado para moverse al primer banco. ..."),
//              navegacion(Paso::Salir, "Botón utilizado para salir de la pantalla actual. ...")}));
//     }
class TVentanaFicha : public ui::FormBase
{
    Q_OBJECT

public:
    ~TVentanaFicha() override;

    // The standard commands, once navegacion has built them.
    ui::FunctionKeyButton* BotonInicio = nullptr;    // F5
    ui::FunctionKeyButton* BotonAnterior = nullptr;  // F6
    ui::FunctionKeyButton* BotonSiguiente = nullptr; // F7
    ui::FunctionKeyButton* BotonFinal = nullptr;     // F8
    ui::FunctionKeyButton* BotonSalir = nullptr;     // Esc
    ui::InformationButton* BotonAyuda = nullptr;     // "?", once crearOrdenes has built it

    // The standard commands' handlers: each stores the pending typing first.
    void BotonInicioClick();
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonFinalClick();
    void BotonSalirClick();

    // Clears the look-up field shown by `lista` in the shown record and posts the record.
    virtual void LimpiarCampo(ui::DBLookupComboBox* lista);

protected:
    using Campo = ficha::Campo;
    using Orden = ficha::Orden;
    using Disposicion = ficha::Disposicion;
    using Paso = ficha::Paso;

    // `tabla`: the member of the data module that holds the records.
    TVentanaFicha(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent);

    db::Table& tabla() const;

    // Creates the controls of `campos`, bound to `fuente`, with their labels, in a grid set on
    // `caja`, and returns the grid (the window may stretch its rows and columns).
    QGridLayout* crearCampos(QWidget* caja, db::DataSource* fuente, Disposicion disposicion,
                             const std::vector<Campo>& campos);
    // Creates the buttons of `ordenes` in rows that fit the 800-pixel display, with the
    // information button at the end when `ayuda`, and returns their layout for the window to add.
    QGridLayout* crearOrdenes(const std::vector<Orden>& ordenes, bool ayuda = true);
    // A standard command: its button, caption, key and handler, with `descripcion`.
    Orden navegacion(Paso paso, const QString& descripcion);
    // Runs `accion` under the window's error handling each time `boton` is clicked.
    void alPulsar(QAbstractButton* boton, std::function<void()> accion);

    // Stores what was typed into the shown record; the standard commands and closing call it.
    virtual void guardarPendiente();

    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CampoHecho
    {
        QWidget* control;
        QLabel* rotulo;
        ficha::Vecinos vecinos;
    };
    const CampoHecho* campoDe(const QWidget* control) const;
    const CampoHecho* campoConFoco() const;
    void irA(Paso paso);

    db::Table* TDatos::*m_tabla;
    std::vector<CampoHecho> m_campos;
};

} // namespace velmora
