#pragma once

#include <QString>

namespace velmora {

namespace db {
class Table;
}

// A shared table claimed under `nombre` (a window's name) for as long as the object lives,
// through the table registry behind the windows' claims, and released however the work ends. A
// table the registry does not open (it has no registry row) is opened here and closed again at
// the end; a table another window holds is used as it stands and left open.
class ReclamoTabla
{
public:
    ReclamoTabla(db::Table& tabla, const QString& nombre);
    ~ReclamoTabla();
    ReclamoTabla(const ReclamoTabla&) = delete;
    ReclamoTabla& operator=(const ReclamoTabla&) = delete;

    db::Table& operator*() const { return m_tabla; }
    db::Table* operator->() const { return &m_tabla; }

private:
    db::Table& m_tabla;
    QString m_nombre;
    bool m_reclamada = false;
    bool m_abiertaAqui = false;
};

} // namespace velmora
