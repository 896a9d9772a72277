#pragma once

#include "exams_imaging/ExportacionImagenes.h"
#include "platform/ui/FormBase.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QScrollArea;

namespace velmora {

namespace ui {
class FunctionKeyButton;
class InformationButton;
} // namespace ui

// " Exportar Imágenes": finds patients' pictures by words of their description, across all
// patients, and writes the chosen ones to a folder as JPEG files with their masks burned in.
class TExportarImagenes : public ui::FormBase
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
    ui::FunctionKeyButton* BotonSalir = nullptr;            // Esc
    ui::InformationButton* BotonAyuda = nullptr;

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

private:
    void construir();
    void activarExportacion(bool activar);

    QList<ImagenExportable> m_encontradas;
};

} // namespace velmora
