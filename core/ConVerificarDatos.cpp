/*
 * Shows a modal window that runs the store checks in a worker thread and reports on them.
 * BotonAceptarClick starts one QThread, whose callbacks post queued calls back to the window, so
 * widgets are touched in the window's own thread; when the thread ends, terminar frees it and
 * shows the verdict. A non-null m_hilo means that checks are running, and the global cancel flag
 * is the window's one way to stop them.
 */
#include "core/ConVerificarDatos.h"

#include "core/CabeceraProgreso.h"
#include "core/ConClaveNueva.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace velmora {

// Atomic because the window's thread sets it while the worker holds a reference to it.
std::atomic<bool> VerificacionCancelada{false};
bool VerificacionCorrecta = true;

namespace {
const QString kTitulo = QStringLiteral("Verificación de Bases de Datos");
}

TVerificarDatos::TVerificarDatos(QWidget* parent, AbrirBaseDatos abrir)
    : ui::FormBase(QStringLiteral("VerificarDatos"), parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_abrir(std::move(abrir))
{
    setObjectName(QStringLiteral("TVerificarDatos"));
    setModal(true);
    // Both globals outlive the window; a cancel left over from an earlier one would make
    // BotonAceptarClick return at once.
    VerificacionCancelada = false;
    VerificacionCorrecta = true;

    const CabeceraProgreso cabecera = crearCabeceraProgreso(*this, kTitulo);
    Etiqueta = cabecera.etiqueta;
    Progreso = cabecera.progreso;
    Progreso->hide();
    QVBoxLayout* raiz = cabecera.raiz;

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    raiz->addWidget(Memo1, 1);

    std::tie(BotonAceptar, BotonCancelar) = anadirAceptarCancelar(
        this, raiz, [this] { BotonAceptarClick(); }, [this] { BotonCancelarClick(); });

    setFixedSize(534, 265);
}

TVerificarDatos::~TVerificarDatos()
{
    // The worker's callbacks capture this, so the thread has to end before the object goes.
    if (m_hilo) {
        VerificacionCancelada = true;
        m_hilo->wait();
    }
}

void TVerificarDatos::BotonAceptarClick()
{
    if (m_hilo || VerificacionCancelada)
        return;
    BotonAceptar->setEnabled(false);
    Progreso->setValue(0);
    Progreso->show();
    repaint();

    // The switches are read here, once; the checks run away from the window's thread and tell
    // it what they are doing through its event queue.
    const std::vector<const TablaVerificada*> tablas = tablasAVerificar();
    m_hilo = QThread::create([this, tablas, abrir = m_abrir] {
        verificarBasesDatos(
            tablas, abrir, VerificacionCancelada,
            [this](const Comprobacion& c) {
                QMetaObject::invokeMethod(
                    this, [this, c] { comprobacionEmpieza(c); }, Qt::QueuedConnection);
            },
            [this](const QString& linea) {
                QMetaObject::invokeMethod(
                    this, [this, linea] { anotarFallo(linea); }, Qt::QueuedConnection);
            });
    });
    // Connected before start, so even a very short run is noticed; with this as context, terminar
    // runs in the window's thread.
    connect(m_hilo, &QThread::finished, this, [this] { terminar(); });
    m_hilo->start();
}

void TVerificarDatos::comprobacionEmpieza(const Comprobacion& comprobacion)
{
    const QString nombre = QString::fromLatin1(comprobacion.tabla->nombre);
    // An empty index name means that the table itself is being checked.
    if (comprobacion.indice.isEmpty()) {
        Etiqueta->setText(QStringLiteral("Verificando ") + nombre);
        // Only table checks move the bar.
        Progreso->setValue(std::min(Progreso->value() + 1, Progreso->maximum()));
    } else {
        Etiqueta->setText(QStringLiteral("Verificando Indices de ") + nombre);
    }
}

void TVerificarDatos::anotarFallo(const QString& linea)
{
    VerificacionCorrecta = false;
    Memo1->appendPlainText(linea);
}

void TVerificarDatos::terminar()
{
    // The finished signal comes while the thread is still winding down, so wait for its real end
    // before deleting it.
    m_hilo->wait();
    delete m_hilo;
    m_hilo = nullptr;
    // A close was asked for during the run; m_hilo is null by now, so FormCloseQuery lets this one
    // through.
    if (m_cerrarAlTerminar) {
        close();
        return;
    }
    if (VerificacionCancelada)
        Etiqueta->setText(kTitulo + QStringLiteral(" CANCELADA"));
    else if (VerificacionCorrecta)
        Etiqueta->setText(kTitulo + QStringLiteral(" CORRECTA"));
    else
        Etiqueta->setText(kTitulo + QStringLiteral(" con ERRORES"));
    BotonCancelar->setText(QStringLiteral("&Salir"));
    Progreso->hide();
}

void TVerificarDatos::BotonCancelarClick()
{
    close();
}

bool TVerificarDatos::FormCloseQuery()
{
    VerificacionCancelada = true;
    if (m_hilo) {
        // The check under way ends first; then the window closes.
        m_cerrarAlTerminar = true;
        BotonCancelar->setEnabled(false);
        return false;
    }
    return true;
}

} // namespace velmora
