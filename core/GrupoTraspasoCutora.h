#pragma once

#include "core/ImportacionCutora.h"

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QProgressBar;

namespace velmora {

// The group " Filtrando Datos " of the windows that bring over the previous Cutora version's data
// (the first-run wizard and the main window's import). It is hidden but while it works: its bar
// goes round while the disk is searched for the old database, then follows the import.
class GrupoTraspasoCutora : public QGroupBox
{
public:
    explicit GrupoTraspasoCutora(QWidget* parent);

    QProgressBar* Progreso = nullptr;

    // Looks on the disk for the old database; the first one found becomes the data source and its
    // data come in (`variante`), after which `traspasado` runs while the group still shows. The
    // group shows meanwhile and hides again however the work ends; an error goes on to the
    // caller. Whether an old database was found.
    bool filtrar(VarianteTraspaso variante, const std::function<void()>& traspasado = {});

private:
    // The search of the disk, stepping the bar.
    void BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista);
    // The import, the bar following it.
    void TraspasarDatos(VarianteTraspaso variante);
    // The bar's progress, repainting the group now and then so the person sees it move while
    // the work holds the window.
    void pasoBusqueda();
    void progresoTraspaso(qint64 valor, qint64 maximo);
};

} // namespace velmora
