#pragma once

#include "core/ConAsistenteInicio2.h"

#include <QStringList>

class QCheckBox;
class QGroupBox;
class QProgressBar;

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
    QGroupBox* GrupoFiltrando = nullptr;
    QProgressBar* Progreso = nullptr;

    void BotonAtrasClick() override;
    void BotonSiguienteClick() override;
    void BotonFinalizarClick() override;

    // The search of the disk for the old database, stepping the progress bar.
    void BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista);
    // The first-run import, following the progress bar.
    void TraspasarDatos();
};

// The progress of a search or an import on `barra`, repainting `grupo` now and then so the
// person sees it move while the work holds the window.
void pasoBusqueda(QGroupBox* grupo, QProgressBar* barra);
void progresoTraspaso(QGroupBox* grupo, QProgressBar* barra, qint64 valor, qint64 maximo);

} // namespace velmora
