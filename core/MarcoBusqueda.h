#pragma once

#include "platform/ui/FormBase.h"

#include <QChar>
#include <QString>

class QGroupBox;
class QLineEdit;
class QListView;
class QVBoxLayout;

namespace velmora {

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

// The frame of a search by words: a box with the words to look for, a box
// " Resultado de la Búsqueda " that holds the search's result list, and the buttons "Buscar"
// (F2), which runs the search, and "Salir" (Esc), which closes the window. Each search makes
// its own list as a child of GroupBox2, places it with colocarLista, and runs its query in
// BotonBuscarClick (with patronBusqueda for the words typed in Edit1). The window is modal.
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
    void colocarLista(QListView* lista);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_resultado = nullptr; // the layout of GroupBox2
    QListView* m_lista = nullptr;
};

} // namespace velmora
