/*
 * Runs the import of an older database as a chain of steps in one window. The continue button
 * starts a search in GrupoFiltrando, whose callback brings the file found, or an empty name, to
 * BusquedaTerminada. That method either reports that there is nothing to import or starts the
 * transfer, and closes the window in both cases. Closing at any moment stops the search and the
 * scrolling text.
 */
#include "core/ConFiltrarCutora.h"

#include "core/ConMensajeInformacion.h"
#include "core/PanelDesplazable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

TFiltrarCutora::TFiltrarCutora(QWidget* parent) : ui::FormBase(QStringLiteral("FiltrarCutora"), parent)
{
    setObjectName(QStringLiteral("TFiltrarCutora"));
    setWindowTitle(QStringLiteral("Filtrar Bases de Datos de versión anterior de Cutora"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    Texto =
        new PanelDesplazable({QStringLiteral("Si dispone de una versión anterior de CUTORA instalada en su"),
                              QStringLiteral("ordenador, pulse en continuar, para efectuar de forma"),
                              QStringLiteral("automática el traspaso de datos  a la versión 2004.")},
                             this);
    Texto->setObjectName(QStringLiteral("Texto"));
    Texto->setFixedHeight(90);
    raiz->addWidget(Texto);

    GrupoFiltrando = new GrupoTraspasoCutora(this);
    raiz->addWidget(GrupoFiltrando);
    raiz->addStretch();

    auto* botones = new QHBoxLayout;
    BotonContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    botones->addStretch();
    botones->addWidget(BotonContinuar);
    botones->addWidget(BotonCancelar);
    raiz->addLayout(botones);
    connect(BotonContinuar, &QPushButton::clicked, this, ui::guarded([this] { BotonContinuarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    setFixedSize(480, 230);
    // The text runs from the window's creation.
    Texto->iniciar();
}

// The button is disabled first so that a second click cannot start another search while this one
// runs. The callback has its own guard because it runs later, outside the one around the click.
void TFiltrarCutora::BotonContinuarClick()
{
    // The search runs while the window goes on answering: "Cancelar", Esc or the program's end
    // stop it.
    BotonContinuar->setEnabled(false);
    GrupoFiltrando->buscar(
        [this](const QString& fichero) { ui::guard([&] { BusquedaTerminada(fichero); }); });
}

void TFiltrarCutora::BusquedaTerminada(const QString& fichero)
{
    // The import itself goes to its end: its rows come in batches and a stop half-way would leave
    // part of the old data.
    BotonCancelar->setEnabled(false);
    // Closes the window on every way out of this method: after the message that nothing was found,
    // after the transfer call returns, and also when that call throws.
    const auto cerrar = qScopeGuard([this] { close(); });
    if (fichero.isEmpty()) {
        MensajeInformacion->PonerMensaje(126);
        MensajeInformacion->ShowModal();
        return;
    }
    GrupoFiltrando->traspasar(VarianteTraspaso::Posterior, fichero, [] {
        MensajeInformacion->PonerMensaje(125);
        MensajeInformacion->ShowModal();
    });
}

void TFiltrarCutora::BotonCancelarClick()
{
    close();
}

// Reached from the cancel button as well as from the scope guard in BusquedaTerminada, so the
// group is told to stop whether or not a search was started.
void TFiltrarCutora::FormClose()
{
    GrupoFiltrando->detener();
    Texto->detener();
}

} // namespace velmora
