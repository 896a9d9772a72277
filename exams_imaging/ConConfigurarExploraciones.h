#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/Imagenes.h"

#include <exception>
#include <optional>

class QGroupBox;
class QListWidget;
class QRadioButton;

namespace velmora {

namespace ui {
class TCopyFile;
} // namespace ui

// " Configurar Exploraciones": the practice's generic pictures (`Imagenes`), offered to every
// patient's exploration, and the marker options of the whole practice (`Indicativos`), saved on
// every close.
class TConfigurarExploraciones : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConfigurarExploraciones(QWidget* parent = nullptr);

    QListWidget* ListaImagenes = nullptr; // descriptions in alphabetical order; each item keeps its row
    ui::FunctionKeyButton* BotonNuevaImagen = nullptr;  // F4
    ui::FunctionKeyButton* BotonVerImagen = nullptr;    // F2
    ui::FunctionKeyButton* BotonBorrarImagen = nullptr; // F9
    QGroupBox* GrupoIndicativos = nullptr;              // " Indicativos "
    QRadioButton* BotonIndicativo1 = nullptr;           // rounded square
    QRadioButton* BotonIndicativo2 = nullptr;           // circle
    QGroupBox* GrupoOpciones = nullptr;                 // " Opciones "
    QRadioButton* varioscolores = nullptr;
    QRadioButton* Negro = nullptr;
    ui::TCopyFile* CopyFile1 = nullptr;

    void CargarImagenes();
    void BotonNuevaImagenClick();
    void BotonVerImagenClick();
    void BotonBorrarImagenClick();

    static void ErrorAplicacion(const std::exception& error);

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    // The picture of the selected item, as the list read it.
    std::optional<ImagenGuardada> seleccionada() const;
    // Puts `Imagenes` on the selected picture; false when none is selected or it is gone (the
    // list then shows what is stored).
    bool situarSeleccionada();
};

} // namespace velmora
