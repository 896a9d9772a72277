#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {

class TDatos;

namespace db {
class Database;
class Query;
} // namespace db

// One line of a consultation's list of complementary explorations: the catalogue entry, whether
// the consultation has it, and the entry's code.
struct LineaPrueba
{
    QString nombre;
    bool marcada = false;
    int codigo = 0;
};

// The complementary explorations of one consultation (patient, date) without their window.
// While the window is open the list lives in the workstation's scratch list AuxLista: one row per
// line (ORDEN = the line, from 0), its check and the entry's code (NUMERO_PRUEBA). Closing writes
// the checked entries back as the consultation's rows of PruebasPacientes.
class PruebasConsulta
{
public:
    PruebasConsulta(TDatos& datos, QString paciente, QDate fecha);

    const QString& paciente() const { return m_paciente; }
    const QDate& fecha() const { return m_fecha; }

    // Empties AuxLista and fills it with the catalogue ExploracionesC in key order, each entry
    // checked when the consultation has it. With `tarifaDe` (the agenda-notes edition) only the
    // entries that the tariff of that company holds are listed (a null company holds none). The
    // catalogue, the consultation's rows and the tariff are each read once; `avance` hears of
    // every catalogue entry gone through, out of all. Returns the lines.
    QList<LineaPrueba> cargar(const std::optional<QVariant>& tarifaDe = std::nullopt,
                              const std::function<void(int hechos, int total)>& avance = {});

    // The line to select when the list is shown: the first checked one, else line 0.
    static int lineaInicial(const QList<LineaPrueba>& lineas);

    // Stores the check of line `orden` in the scratch list.
    void marcar(int orden, bool marcada);
    // The line of catalogue code `codigo` in the scratch list; -1 when it is not listed.
    int lineaDeCodigo(const QVariant& codigo);

    // Replaces the consultation's rows by the checked lines, in one transaction: an error (a row
    // another workstation is writing, a lost connection) rolls everything back, so the
    // consultation keeps the rows it had, and is thrown again.
    void guardar();

private:
    // "the consultation's key = (patient, date)" through the key's index; appends its values.
    QString clave(db::Database& base, QVariantList& valores) const;

    TDatos& m_datos;
    QString m_paciente;
    QDate m_fecha;
};

// The exploration search: the catalogue entries whose name, in Spanish upper case, holds the
// typed text (trimmed) anywhere, in code order, run on `consulta` (the query module's
// CExploracionesC). The text is a bound value: quotes, "%" and "_" typed are plain characters. An
// empty text finds every entry. Returns whether any entry was found.
bool buscarExploraciones(db::Query& consulta, const QString& tecleado);

} // namespace velmora
