#pragma once

#include "core/MarcoBusqueda.h"

#include <QString>
#include <QVariant>

class QListWidget;

namespace velmora {

namespace db {
class Query;
}

// What the search of a company's tariff looks for: the typed text without the blanks around it,
// in upper case, anywhere in the name. "%" and "_" typed are plain characters: they are escaped
// with "!" (as is "!" itself), so the pattern is meant for "LIKE ... ESCAPE '!'".
QString patronBusquedaTarifa(const QString& tecleado);

// Runs the search of the tariff rows of company `compania` whose concept name, in upper case,
// holds the typed text, ordered by name, on `consulta` (the query module's CTarifasCompanias).
// The text and the company are values of the statement, never part of its text. A null company
// finds nothing. Returns whether any row was found.
bool buscarTarifasCompania(db::Query& consulta, const QVariant& compania, const QString& tecleado);

// The concept search of the charge window: the user looks for words among the tariff rows of
// the company on which Companias stands and picks one; its code is left in
// Busquedas.BUSCAR_PRUEBA. ConceptoElegido is set once a search has found rows. Opening the
// dialog empties both. The box with the words is captioned
// " Introduzca las palabra/s de Búsqueda ".
class TBusquedaPruebas : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaPruebas(QWidget* parent = nullptr);
    ~TBusquedaPruebas() override;

    QListWidget* Lista = nullptr; // the rows found; picking one stores its code

    void BotonBuscarClick() override;

protected:
    void FormClose() override;

private:
    // Stores the code of the concept on `fila` of the list.
    void elegir(int fila);
    // Fills the list from the search's result and shows as picked the concept Busquedas holds.
    void llenarLista();

    bool m_cargando = false;
};

} // namespace velmora
