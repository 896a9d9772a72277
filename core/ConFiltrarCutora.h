#pragma once

#include "core/GrupoTraspasoCutora.h"
#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

class PanelDesplazable;

// The main window's import of the previous Cutora version (Cutora edition): "Continuar" looks for
// the old database on the disk and adds to the present data what they do not hold yet (message
// 125), or says that none was found (message 126); "Cancelar" leaves without change, also while
// the disk is searched (so do Esc and the program's end).
class TFiltrarCutora : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TFiltrarCutora(QWidget* parent = nullptr);

    PanelDesplazable* Texto = nullptr;
    GrupoTraspasoCutora* GrupoFiltrando = nullptr; // " Filtrando Datos ", while the import runs
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonContinuarClick();
    void BotonCancelarClick();
    // The end of the search: the import of `fichero`, or message 126 when none was found.
    void BusquedaTerminada(const QString& fichero);

protected:
    void FormClose() override;
};

} // namespace velmora
