#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/ExportacionImagenes.h"

#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QScrollArea;

namespace velmora {

// " Exportar Imágenes": finds patients' pictures by words of their description, across all
// patients, and writes the chosen ones to a folder as JPEG files with their masks burned in.
class TExportarImagenes : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TExportarImagenes(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;                            // "Texto de Búsqueda"
    ui::FunctionKeyButton* BotonFiltrarImagenes = nullptr; // F5
    QListWidget* ListaImagenes = nullptr;                  // each click selects or unselects an item
    QScrollArea* Marco = nullptr;
    QLabel* Imagen1 = nullptr;                              // the previewed picture at its own size
    ui::FunctionKeyButton* BotonExportarImagenes = nullptr; // F7

    // The pictures the list shows, in its order.
    const QList<ImagenExportable>& encontradas() const { return m_encontradas; }

    void BotonFiltrarImagenesClick();
    void previsualizar(QListWidgetItem* item);
    void BotonExportarImagenesClick();
    void seleccionarTodas();
    void anularSeleccion();

    // The folder the export proposes: "Imagenes" beside the program.
    static QString carpetaExportacion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void activarExportacion(bool activar);

    QList<ImagenExportable> m_encontradas;
    QPointer<QWidget> m_principal; // the program's main window, which the window covers
};

} // namespace velmora
