#pragma once

#include <QString>

namespace velmora {

class TDatos;
namespace db {
class Table;
}

// The rules the data module's tables follow whatever window writes them: refused posts of
// patients and suppliers, defaults of new rows, towns and provinces found from a typed postal
// code or town, the range of audiometry values, and the fields that follow others.
void instalarReglasDatos(TDatos& datos);

// Takes the next number of a counter field of `Contadores` or `ContadoresDental`: the row is
// edited under its record lock (another workstation holding it gets the lock error), an empty
// field becomes 1, the number is posted and returned. Inside a transaction the lock stays taken
// until the transaction ends, so a rolled-back transaction gives its number back and no other
// workstation takes a number in between.
qint64 tomarNumero(db::Table& contadores, const QString& campo);
// A number as a text key, padded on the left with "0" to `ancho` characters.
QString numeroComoTexto(qint64 numero, int ancho);

} // namespace velmora
