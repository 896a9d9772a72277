#pragma once

#include "core/VentanaFicha.h"

class QAction;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace db {
class DataSource;
}

namespace ui {
class DBEdit;
class DBRichEdit;
class RichTextToolbar;
} // namespace ui

// " Descripción del Tratamiento": the name and the formatted text of the treatment on which
// Tratamientos stands, with the formatting bar (hidden and shown again by the pop-up menu's
// "&Ocultar barra de herramientas") and "&Vademecum", which starts the outside vademecum
// program. Closing stores a pending change.
class TTextoTratamiento : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TTextoTratamiento(QWidget* parent = nullptr);
    ~TTextoTratamiento() override;

    ui::DBEdit* CampoDiagnostico = nullptr; // the treatment's name
    ui::RichTextToolbar* PanelFuentes = nullptr;
    ui::DBRichEdit* Texto = nullptr;
    QPushButton* BotonVademecum = nullptr;
    QAction* OcultarBarra = nullptr; // "&Ocultar barra de herramientas"

    void BotonVademecumClick();
    void OcultarBarraClick();

protected:
    // The editor of NOMBRE_TRATAMIENTO and MEMO_TRATAMIENTO of the row on which `tabla` (whose
    // fields `fuente` shows) stands, claimed under `formulario`, without its command row: the
    // window adds its own to raiz().
    TTextoTratamiento(const QString& formulario, db::Table* TDatos::*tabla, db::DataSource* fuente,
                      QWidget* parent);
    QVBoxLayout* raiz() const;
};

// Starts the vademecum program "viwin32.exe" in the folder the user configured
// (SistemaCalendario.VADEMECUM), with nothing passed to it; message 36 when it cannot start.
// `formulario` is the name SistemaCalendario is claimed under meanwhile.
void abrirVademecum(const QString& formulario);

} // namespace velmora
