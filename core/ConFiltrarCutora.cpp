#include "core/ConFiltrarCutora.h"

#include "core/ConAsistenteInicio.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/ImportacionCutora.h"
#include "core/PanelDesplazable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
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

    GrupoFiltrando = new QGroupBox(QStringLiteral(" Filtrando Datos "), this);
    GrupoFiltrando->setObjectName(QStringLiteral("GrupoFiltrando"));
    auto* grupo = new QVBoxLayout(GrupoFiltrando);
    Progreso = new QProgressBar(GrupoFiltrando);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setRange(0, 100);
    Progreso->setValue(0);
    grupo->addWidget(Progreso);
    GrupoFiltrando->hide();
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

void TFiltrarCutora::BotonContinuarClick()
{
    BotonContinuar->setEnabled(false);
    BotonCancelar->setEnabled(false);
    repaint();
    GrupoFiltrando->show();
    QStringList encontrados;
    try {
        BuscarFichero(configuracionCutora().raiz, QLatin1String(kFicheroCutora), true, encontrados);
        if (!encontrados.isEmpty()) {
            registrarOrigenCutora(encontrados.first());
            TraspasarDatos();
        }
    } catch (...) {
        // The error goes on to the error box; the window is done with all the same.
        GrupoFiltrando->hide();
        close();
        throw;
    }
    GrupoFiltrando->hide();
    if (encontrados.isEmpty()) {
        MensajeInformacion->PonerMensaje(126);
        MensajeInformacion->ShowModal();
    }
    close();
}

void TFiltrarCutora::BotonCancelarClick()
{
    close();
}

void TFiltrarCutora::BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo,
                                   QStringList& lista)
{
    velmora::BuscarFichero(carpeta, nombre, recursivo, lista,
                           [this] { pasoBusqueda(GrupoFiltrando, Progreso); });
    Progreso->setValue(0);
}

void TFiltrarCutora::TraspasarDatos()
{
    velmora::TraspasarDatos(*Datos, VarianteTraspaso::Posterior, [this](qint64 valor, qint64 maximo) {
        progresoTraspaso(GrupoFiltrando, Progreso, valor, maximo);
    });
    MensajeInformacion->PonerMensaje(125);
    MensajeInformacion->ShowModal();
}

void TFiltrarCutora::FormClose()
{
    Texto->detener();
}

} // namespace velmora
