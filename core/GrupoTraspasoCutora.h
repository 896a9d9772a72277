#pragma once

#include "core/ImportacionCutora.h"

#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

namespace velmora {

// The group " Filtrando Datos " of the windows that bring over the previous Cutora version's data
// (the first-run wizard and the main window's import). It is hidden but while it works: its bar
// goes round while the disk is searched for the old database, then follows the import.
class GrupoTraspasoCutora : public QGroupBox
{
public:
    explicit GrupoTraspasoCutora(QWidget* parent);
    ~GrupoTraspasoCutora() override;

    QProgressBar* Progreso = nullptr;
    QLabel* Carpeta = nullptr; // the folder the search is reading

    // Looks on the disk for the old database; the first one found becomes the data source and its
    // data come in (`variante`), after which `traspasado` runs while the group still shows. The
    // group shows meanwhile and hides again however the work ends; an error goes on to the
    // caller. Whether an old database was found.
    bool filtrar(VarianteTraspaso variante, const std::function<void()>& traspasado = {});

    // The search alone, without holding the window: it starts and the group shows, its bar going
    // round and its line naming the folder being read. When the search ends by itself,
    // `encontrado` runs with the old database found (empty when none was). detener() ends a search
    // under way, hides the group and leaves everything as it was; `encontrado` does not run.
    void buscar(std::function<void(const QString& fichero)> encontrado);
    void detener();
    bool buscando() const { return m_busqueda != nullptr; }
    // Brings the data of the old database `fichero` (it becomes the data source), the bar
    // following it, then runs `traspasado` while the group still shows; the group hides however
    // the import ends, and an error goes on to the caller.
    void traspasar(VarianteTraspaso variante, const QString& fichero,
                   const std::function<void()>& traspasado = {});

private:
    // The search of the disk, stepping the bar.
    void BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista);
    // The import, the bar following it.
    void TraspasarDatos(VarianteTraspaso variante);
    // The bar's progress, repainting the group now and then so the person sees it move while
    // the work holds the window.
    void pasoBusqueda();
    void progresoTraspaso(qint64 valor, qint64 maximo);
    // A look at the search under way: the bar and the folder, and its end.
    void seguirBusqueda();
    void mostrarCarpeta(const QString& carpeta);

    std::unique_ptr<BusquedaCutora> m_busqueda;
    std::function<void(const QString&)> m_encontrado;
    QTimer* m_seguimiento = nullptr;
};

} // namespace velmora
