#include "core/GrupoTraspasoCutora.h"

#include "core/Datos.h"

#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

GrupoTraspasoCutora::GrupoTraspasoCutora(QWidget* parent)
    : QGroupBox(QStringLiteral(" Filtrando Datos "), parent)
{
    setObjectName(QStringLiteral("GrupoFiltrando"));
    auto* grupo = new QVBoxLayout(this);
    Progreso = new QProgressBar(this);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setRange(0, 100);
    Progreso->setValue(0);
    grupo->addWidget(Progreso);
    hide();
}

bool GrupoTraspasoCutora::filtrar(VarianteTraspaso variante, const std::function<void()>& traspasado)
{
    show();
    const auto ocultar = qScopeGuard([this] { hide(); });
    QStringList encontrados;
    BuscarFichero(configuracionCutora().raiz, QLatin1String(kFicheroCutora), true, encontrados);
    if (encontrados.isEmpty())
        return false;
    registrarOrigenCutora(encontrados.first());
    TraspasarDatos(variante);
    if (traspasado)
        traspasado();
    return true;
}

void GrupoTraspasoCutora::BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo,
                                        QStringList& lista)
{
    velmora::BuscarFichero(carpeta, nombre, recursivo, lista, [this] { pasoBusqueda(); });
    Progreso->setValue(0);
}

void GrupoTraspasoCutora::TraspasarDatos(VarianteTraspaso variante)
{
    velmora::TraspasarDatos(*Datos, variante,
                            [this](qint64 valor, qint64 maximo) { progresoTraspaso(valor, maximo); });
}

void GrupoTraspasoCutora::pasoBusqueda()
{
    // The bar goes round while the disk is walked: its length is not known in advance.
    Progreso->setValue(Progreso->value() >= Progreso->maximum() ? 0 : Progreso->value() + 1);
    if (Progreso->value() % 64 == 0)
        repaint();
}

void GrupoTraspasoCutora::progresoTraspaso(qint64 valor, qint64 maximo)
{
    const int tope = int(qMin<qint64>(maximo, INT_MAX));
    if (Progreso->maximum() != tope)
        Progreso->setMaximum(tope);
    Progreso->setValue(int(qMin<qint64>(valor, tope)));
    // A repaint per row would cost more than the row itself.
    if (maximo <= 0 || valor == 0 || valor == maximo || valor % 256 == 0)
        repaint();
}

} // namespace velmora
