/*
 * Fills a list widget with diagnosis lines and reads its selection back by the number each line
 * carries, so a choice taken with numerosElegidos can be put back with elegirNumeros after
 * llenarLista has rebuilt the items.
 */
#include "clinical/ListaDiagnosticos.h"

#include <QListWidget>

namespace velmora::diagnosticos {

void llenarLista(QListWidget& lista, const std::vector<LineaDiagnostico>& lineas)
{
    lista.clear();
    for (const LineaDiagnostico& linea : lineas) {
        auto* item = new QListWidgetItem(linea.texto, &lista);
        item->setData(Qt::UserRole, linea.numero);
    }
}

QSet<QString> numerosElegidos(const QListWidget& lista)
{
    QSet<QString> numeros;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->isSelected())
            numeros.insert(lista.item(i)->data(Qt::UserRole).toString());
    return numeros;
}

Eleccion eleccionDeLista(const QListWidget& lista)
{
    QStringList numeros;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->isSelected())
            numeros << lista.item(i)->data(Qt::UserRole).toString();
    // With 3 lines, choosing all 3 gives nothing, which stands for every diagnosis, and choosing 2
    // gives their numbers. A list without lines must give an empty choice instead, hence the
    // second test.
    if (numeros.size() == lista.count() && !numeros.isEmpty())
        return std::nullopt;
    return numeros;
}

void elegirNumeros(QListWidget& lista, const QSet<QString>& numeros)
{
    for (int i = 0; i < lista.count(); ++i) {
        QListWidgetItem* item = lista.item(i);
        if (numeros.contains(item->data(Qt::UserRole).toString())) {
            item->setSelected(true);
            if (lista.selectionMode() == QAbstractItemView::SingleSelection)
                lista.setCurrentItem(item);
        }
    }
}

} // namespace velmora::diagnosticos
