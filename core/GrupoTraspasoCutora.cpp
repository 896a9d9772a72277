/*
 * Finds the old Cutora database on the disk and imports it, showing both steps on one progress
 * bar. filtrar searches and imports within one call and holds its caller until the end. buscar
 * only starts a BusquedaCutora; a timer then polls it and hands the file found to a callback,
 * which can go on to traspasar, the import step that filtrar uses too. m_busqueda is set only
 * while a polled search is held.
 */
#include "core/GrupoTraspasoCutora.h"

#include "core/Datos.h"

#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// How often the window looks at the search under way (milliseconds).
constexpr int kMirarBusqueda = 100;

} // namespace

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
    Carpeta = new QLabel(this);
    Carpeta->setObjectName(QStringLiteral("Carpeta"));
    // A long path must not widen the window: the label shows what fits.
    Carpeta->setMinimumWidth(1);
    Carpeta->hide();
    grupo->addWidget(Carpeta);
    m_seguimiento = new QTimer(this);
    m_seguimiento->setInterval(kMirarBusqueda);
    connect(m_seguimiento, &QTimer::timeout, this, [this] { seguirBusqueda(); });
    hide();
}

GrupoTraspasoCutora::~GrupoTraspasoCutora() = default;

bool GrupoTraspasoCutora::filtrar(VarianteTraspaso variante, const std::function<void()>& traspasado)
{
    show();
    // The guard hides the group on every way out: nothing found, import done or an exception.
    const auto ocultar = qScopeGuard([this] { hide(); });
    QStringList encontrados;
    BuscarFichero(configuracionCutora().raiz, QLatin1String(kFicheroCutora), true, encontrados);
    if (encontrados.isEmpty())
        return false;
    traspasar(variante, encontrados.first(), traspasado);
    return true;
}

void GrupoTraspasoCutora::buscar(std::function<void(const QString&)> encontrado)
{
    // Ends an earlier search first, dropping its callback; it must precede the next line because
    // it clears m_encontrado.
    detener();
    m_encontrado = std::move(encontrado);
    m_busqueda = std::make_unique<BusquedaCutora>();
    // The bar goes round: how far the walk is cannot be told.
    Progreso->setRange(0, 100);
    Progreso->setValue(0);
    Progreso->setTextVisible(false);
    mostrarCarpeta(m_busqueda->carpeta());
    Carpeta->show();
    show();
    m_busqueda->iniciar();
    m_seguimiento->start();
}

void GrupoTraspasoCutora::detener()
{
    m_seguimiento->stop();
    m_encontrado = nullptr;
    // Without a polled search the group stays as it is, so a call here does not hide it during an
    // import.
    if (!m_busqueda)
        return;
    m_busqueda.reset(); // stops the search and waits for its thread
    Progreso->setTextVisible(true);
    Carpeta->hide();
    hide();
}

void GrupoTraspasoCutora::seguirBusqueda()
{
    if (!m_busqueda)
        return;
    if (!m_busqueda->terminada()) {
        // The remainder wraps the count onto the bar: with a maximum of 100, 250 entries show as
        // 250 % 101 = 48.
        Progreso->setValue(int(m_busqueda->entradas() % (Progreso->maximum() + 1)));
        mostrarCarpeta(m_busqueda->carpeta());
        return;
    }
    m_seguimiento->stop();
    // The result is copied out before the search object that holds it is destroyed.
    const QString fichero = m_busqueda->fichero();
    m_busqueda.reset();
    Progreso->setValue(0);
    Progreso->setTextVisible(true);
    Carpeta->hide();
    // The member is emptied before the call, so the callback may itself start a new search with
    // buscar without its new callback being overwritten afterwards.
    const auto encontrado = std::exchange(m_encontrado, nullptr);
    // When a file was found the group stays visible for the callback; traspasar hides it after
    // importing.
    if (fichero.isEmpty())
        hide();
    if (encontrado)
        encontrado(fichero);
}

void GrupoTraspasoCutora::mostrarCarpeta(const QString& carpeta)
{
    Carpeta->setToolTip(carpeta);
    Carpeta->setText(Carpeta->fontMetrics().elidedText(carpeta, Qt::ElideMiddle, Carpeta->width()));
}

void GrupoTraspasoCutora::traspasar(VarianteTraspaso variante, const QString& fichero,
                                    const std::function<void()>& traspasado)
{
    show();
    const auto ocultar = qScopeGuard([this] { hide(); });
    // The source has to be registered before the import that reads from it.
    registrarOrigenCutora(fichero);
    TraspasarDatos(variante);
    if (traspasado)
        traspasado();
}

void GrupoTraspasoCutora::BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo,
                                        QStringList& lista)
{
    // The qualifier selects the free function; the plain name would find this member instead.
    velmora::BuscarFichero(carpeta, nombre, recursivo, lista, [this](const QString&) {
        pasoBusqueda();
        return true;
    });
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
    // Within 0 to 100 this repaints at 0 and 64, twice a round.
    if (Progreso->value() % 64 == 0)
        repaint();
}

void GrupoTraspasoCutora::progresoTraspaso(qint64 valor, qint64 maximo)
{
    // The bar takes int, so larger totals are capped: a maximo of 3000000000 gives 2147483647, and
    // valor is held to the same limit.
    const int tope = int(qMin<qint64>(maximo, INT_MAX));
    if (Progreso->maximum() != tope)
        Progreso->setMaximum(tope);
    Progreso->setValue(int(qMin<qint64>(valor, tope)));
    // A repaint per row would cost more than the row itself.
    if (maximo <= 0 || valor == 0 || valor == maximo || valor % 256 == 0)
        repaint();
}

} // namespace velmora
