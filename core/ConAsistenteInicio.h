#pragma once

#include "core/ConAsistenteInicio2.h"
#include "core/GrupoTraspasoCutora.h"

class QCheckBox;

namespace velmora {

// The first-run wizard of the Cutora edition: a welcome page, the page of the supervisor, and the
// page that offers to bring over the data of the previous version. "Finalizar" makes the user and,
// with the box ticked, looks for the old database on the disk and imports it.
class TAsistenteInicio : public AsistenteUsuario
{
    Q_OBJECT

public:
    explicit TAsistenteInicio(QWidget* parent = nullptr);

    QCheckBox* CheckFiltrar = nullptr;
    GrupoTraspasoCutora* GrupoFiltrando = nullptr; // " Filtrando Datos ", while the import runs

    void BotonAtrasClick() override;
    void BotonSiguienteClick() override;
    void BotonFinalizarClick() override;
};

} // namespace velmora
