#pragma once

#include "clinical/ListadosDiagnosticos.h"

#include <QSet>
#include <QString>
#include <vector>

class QListWidget;

namespace velmora::diagnosticos {

// The diagnosis list of the listing and the statistics windows: one line per catalogue
// diagnosis, its text shown and its number carried in Qt::UserRole.

// Empties `lista` and fills it with `lineas`, in their order.
void llenarLista(QListWidget& lista, const std::vector<LineaDiagnostico>& lineas);

// The numbers of the lines chosen in `lista`.
QSet<QString> numerosElegidos(const QListWidget& lista);

// The numbers of the lines chosen, in the list's order; nothing when every line is chosen.
Eleccion eleccionDeLista(const QListWidget& lista);

// Chooses again the lines of `lista` whose number is in `numeros`; in a list of one choice,
// the line chosen also becomes the current one.
void elegirNumeros(QListWidget& lista, const QSet<QString>& numeros);

} // namespace velmora::diagnosticos
