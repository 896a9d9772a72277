#pragma once

#include "platform/ui/FormBase.h"

#include <QAbstractTableModel>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

class QAbstractItemView;
class QGroupBox;
class QLineEdit;
class QTreeView;
class QVBoxLayout;

namespace velmora {

namespace db {
class Field;
class Query;
} // namespace db

namespace ui {
class FunctionKeyButton;
}

// What a search by words looks for in a text column of `tamanoCampo` characters (0: no limit):
// the typed text without the blanks around it, cut just past the column's size (a longer text
// matches nothing, and the engine's pattern stays within its limits), in Spanish upper case,
// between "%". It is meant for "UPPER(column) LIKE :pattern", as a bound value, so both sides are
// in upper case and "ñ" and accented letters match whatever case they were typed in. With an
// `escape` character, "%", "_" and the escape itself are plain characters (each preceded by
// `escape`), for "LIKE ... ESCAPE"; without one they keep their pattern meaning.
QString patronBusqueda(const QString& tecleado, int tamanoCampo, QChar escape = QChar());

// Writes `valor` (null: empty) into `campo` of the one row of the search keys table Busquedas,
// appending the row when there is none; a refused post leaves the row as it was.
void ponerBusqueda(db::Field& campo, const QVariant& valor);

// The rows a search found, read from its query a batch at a time as the list scrolls, so a search
// that matches a whole catalogue shows its first rows at once: one line per row, the columns
// `columnas` (fields of the query, shown as their display text), each line keyed by the field
// `clave`.
class ModeloResultados : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kLote = 100;

    ModeloResultados(QString clave, QStringList columnas, QObject* parent = nullptr);

    // Starts over from the first row of `consulta` (closed: no rows).
    void recargar(db::Query& consulta);
    void vaciar();

    QVariant clave(int fila) const { return m_filas.at(size_t(fila)).first; }
    // The line of `clave` among those read so far; -1 when it is not there.
    int filaDe(const QVariant& clave) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    using Fila = std::pair<QVariant, QStringList>;
    // Reads the next batch from the query's current row on.
    void leer(std::vector<Fila>& destino);

    QString m_clave;
    QStringList m_columnas;
    db::Query* m_consulta = nullptr;
    std::vector<Fila> m_filas;
    bool m_fin = true;
};

// The frame of a search by words: a box with the words to look for, a box
// " Resultado de la Búsqueda " that holds the search's result list, and the buttons "Buscar"
// (F2), which runs the search, and "Salir" (Esc), which closes the window. Each search makes
// its own list as a child of GroupBox2, places it with colocarLista, and runs its query in
// BotonBuscarClick (with patronBusqueda for the words typed in Edit1). A search that asks for
// more than words adds its controls to GroupBox1's layout. The window is modal.
class MarcoBusqueda : public ui::FormBase
{
    Q_OBJECT

public:
    ~MarcoBusqueda() override;

    QGroupBox* GroupBox1 = nullptr; // the words to look for, under each search's own caption
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;               // " Resultado de la Búsqueda "
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BotonSalir = nullptr;  // Esc

    virtual void BotonBuscarClick() = 0;
    void BotonSalirClick();

protected:
    // `formulario`: the form name the window claims its tables under; `objeto`: the window's
    // object name; `titulo`: its caption; `rotuloPalabras`: the caption of the box with the words.
    MarcoBusqueda(const QString& formulario, const QString& objeto, const QString& titulo,
                  const QString& rotuloPalabras, QWidget* parent);

    // Places `lista`, a child of GroupBox2, in that box: named "Lista", one row picked at a time,
    // seven rows high, and between "Buscar" and "Salir" in the tab order. Focus alone picks
    // nothing in it: a row is picked by a click or by the arrow keys, and the first arrow press
    // on a list with nothing picked picks the row the cursor is on instead of jumping past it.
    void colocarLista(QAbstractItemView* lista);

    // Makes and places the result list of a search whose rows `modelo` reads: its columns share
    // the list's width in proportion to `anchos`, without titles. Picking a row writes its key
    // into `elegido`, a field of Busquedas, where the window that opened the search reads it.
    QTreeView* crearResultados(ModeloResultados* modelo, db::Field* elegido, const QList<int>& anchos);
    // Shows the rows `consulta` found in the result list, the row of the key `elegido` holds (when
    // it is among them) as the current one, without picking it.
    void mostrarResultados(db::Query& consulta);
    // Empties the result list.
    void vaciarResultados();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_resultado = nullptr; // the layout of GroupBox2
    QAbstractItemView* m_lista = nullptr;
    ModeloResultados* m_modelo = nullptr;
    db::Field* m_elegido = nullptr;
    bool m_cargando = false;
};

} // namespace velmora
