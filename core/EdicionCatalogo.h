#pragma once

#include "platform/db/CursorState.h"
#include "platform/db/Table.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class TDatos;
namespace db {
class Database;
}

// What the catalogue editors share: new codes that never reuse a code other rows still carry, new
// rows that survive another workstation taking the same code first, deletions that run whole or
// not at all.

// A column that holds a catalogue's code: the catalogue's own key or a row that refers to it.
struct ColumnaCodigo
{
    QString tabla; // SQL name of the table
    QString campo;
};

// The highest code any of `columnas` holds, plus one; 1 when none holds a code. Tables the store
// does not have (an old data folder not yet updated) are left out.
qint64 siguienteCodigoEnUso(db::Database& database, const std::vector<ColumnaCodigo>& columnas);

// While it lives, a new row of `tabla` that the store refuses for a duplicate key (another
// workstation took the same code a moment before) takes the code `siguiente` gives and is posted
// again, a bounded number of times. Any other refusal, and a refused edit of a stored row, goes
// to the handler that was in force, which is put back when this object ends.
class CodigoNuevoSinDuplicados
{
public:
    CodigoNuevoSinDuplicados(db::Table& tabla, QString campoCodigo, std::function<qint64()> siguiente);
    ~CodigoNuevoSinDuplicados();
    CodigoNuevoSinDuplicados(const CodigoNuevoSinDuplicados&) = delete;
    CodigoNuevoSinDuplicados& operator=(const CodigoNuevoSinDuplicados&) = delete;

    static constexpr int kIntentos = 20;

private:
    db::Table& m_tabla;
    std::function<void(db::Table&, const db::EDatabaseError&, db::DataAction&)> m_anterior;
    std::function<void(db::Table&)> m_anteriorDespues;
};

// Deletes every row that `tabla` shows within its range or filter.
void borrarFilasVisibles(db::Table& tabla);

// A table claimed under a window's name for one step of a deletion. Its index, range and filter
// are put back (db::CursorState), and the claim released, when the step ends, whatever happened.
class TablaDePaso
{
public:
    // Throws when the table cannot be opened: a deletion never goes on without seeing it.
    TablaDePaso(TDatos& datos, db::Table& tabla, const QString& formulario);
    ~TablaDePaso();
    TablaDePaso(const TablaDePaso&) = delete;
    TablaDePaso& operator=(const TablaDePaso&) = delete;

    db::Table& tabla() { return m_tabla; }
    // Limits the table, on its primary key, to the rows whose first key fields equal `clave`.
    void rango(const QVariantList& clave);
    // Shows only the rows that pass `filtro` (a filter text).
    void filtrar(const QString& filtro);

private:
    TDatos& m_datos;
    db::Table& m_tabla;
    QString m_formulario;
    std::optional<db::CursorState> m_estado;
};

// Deletes the row on which `catalogo` stands after `cascada` has deleted the rows that go with
// it, all in one transaction of the shared database. When anything fails nothing is deleted,
// `catalogo` goes back to the row (code `codigo`) it showed, and the error goes on.
void borrarConCascada(TDatos& datos, db::Table& catalogo, db::Field& codigo,
                      const std::function<void()>& cascada);

// Whether `error` is the engine's refusal of a row another workstation is editing ("Record locked
// by another user."): an engine error whose code says so, whatever text travels with it.
bool esRegistroBloqueado(const std::exception& error);
// What the windows answer to such an error: message 53 ("Registro editado por otro usuario"). Returns
// whether `error` was one (and the message was shown), so the handler stops there.
bool avisarRegistroBloqueado(const std::exception& error);

// Whether `tabla` holds typing not yet posted: it is editing a row or inserting one.
bool editando(const db::Dataset& tabla);

} // namespace velmora
