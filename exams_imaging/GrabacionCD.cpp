/*
 * Writes one file to a CD while the program goes on working. The static start function checks the
 * drive, prepares the disc, compares the space and starts the writer; the object is created only
 * after all of that has succeeded. From then on a timer polls the writer, and each poll updates
 * the block count and emits the progress. The first poll that finds the drive idle ends the write,
 * shows the outcome and lets the object delete itself.
 */
#include "exams_imaging/GrabacionCD.h"

#include "core/ConMensajeInformacion.h"
#include "platform/cd/DiscWriter.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace velmora {

namespace {

const QString kErrorGrabacion = QStringLiteral("ERROR EN GRABACION DE CD");

QString kb(qint64 bloques)
{
    // Multiplies before dividing, so whole blocks lose nothing: 3 blocks are 3 * 2048 / 1024 = 6
    // KB.
    return QString::number(bloques * GrabacionCD::kBloque / 1024);
}

} // namespace

QString GrabacionCD::textoEspacio(qint64 requeridos, qint64 libres)
{
    return QStringLiteral("INSUFICIENTE ESPACIO EN CD. REQUERIDO ") + kb(requeridos) +
           QStringLiteral("KB ,  DISPONIBLE ") + kb(libres) + QStringLiteral("KB");
}

GrabacionCD* GrabacionCD::iniciar(const QString& unidad, const QString& fichero, QObject* receptor,
                                  const std::function<void(const QString&)>& linea)
{
    if (!cd::initialise() || unidad.isEmpty()) {
        linea(QStringLiteral("Error inicializando GRABADORA CD"));
        return nullptr;
    }
    std::unique_ptr<cd::DiscWriter> grabador;
    cd::DiscWriter::Preparation preparada = cd::DiscWriter::Preparation::NotWritable;
    try {
        grabador = std::make_unique<cd::DiscWriter>(unidad);
        // Never finalised: the disc takes later sessions.
        preparada = grabador->prepare(fichero, false);
    } catch (const cd::ECdError& e) {
        linea(e.message());
        linea(kErrorGrabacion);
        return nullptr;
    }
    if (preparada != cd::DiscWriter::Preparation::Ready) {
        linea(kErrorGrabacion);
        return nullptr;
    }
    if (!grabador->fits()) {
        linea(textoEspacio(grabador->requiredBlocks(), grabador->freeBlocks()));
        linea(kErrorGrabacion);
        return nullptr;
    }
    linea(QStringLiteral("GRABANDO CD. POR FAVOR ESPERE"));
    try {
        grabador->start();
    } catch (const cd::ECdError& e) {
        linea(e.message());
        linea(kErrorGrabacion);
        return nullptr;
    }
    auto* grabacion = new GrabacionCD(std::move(grabador));
    // Up to here the lines went straight to the callback; later ones arrive through the signal,
    // and without a receiver the callback gets no more of them.
    if (receptor)
        QObject::connect(grabacion, &GrabacionCD::linea, receptor, linea);
    return grabacion;
}

GrabacionCD::GrabacionCD(std::unique_ptr<cd::DiscWriter> grabador)
    : QObject(QCoreApplication::instance()), m_grabador(std::move(grabador))
{
    m_reloj = new QTimer(this);
    m_reloj->setInterval(kIntervalo);
    connect(m_reloj, &QTimer::timeout, this, &GrabacionCD::mirar);
    m_reloj->start();
}

// Waits for a write still running (the program is ending), then gives the drive back.
GrabacionCD::~GrabacionCD() = default;

qint64 GrabacionCD::bloquesTotales() const
{
    return m_grabador ? m_grabador->requiredBlocks() : 0;
}

void GrabacionCD::mirar()
{
    if (!m_grabador)
        return;
    const cd::DiscWriter::Status estado = m_grabador->poll();
    // Whole blocks only, so 5000 bytes count as 2. The limit keeps the progress from passing the
    // total if the drive reports more bytes than the file's blocks.
    m_escritos = std::min(estado.bytesWritten / kBloque, m_grabador->requiredBlocks());
    Q_EMIT progreso(m_escritos, m_grabador->requiredBlocks());
    // The closing state can last for several polls; the flag lets the line be told once.
    if (estado.closing && !m_finalizando) {
        m_finalizando = true;
        Q_EMIT linea(QStringLiteral("FINALIZANDO SESION. POR FAVOR ESPERE"));
    }
    if (!estado.busy)
        terminar();
}

void GrabacionCD::terminar()
{
    // Stopped first, because the modal message below runs an event loop in which the timer would
    // go on firing.
    m_reloj->stop();
    // The outcome counts only once the drive is idle again.
    const bool bien = m_grabador->wroteWell();
    // The outcome has been read by now, and the writer is released before the message waits for
    // the user.
    m_grabador.reset();
    if (MensajeInformacion) {
        MensajeInformacion->PonerMensaje(bien ? 2002 : 2003);
        MensajeInformacion->ShowModal();
    }
    Q_EMIT terminada(bien);
    // This runs inside the timeout signal of a timer the object owns, so deleting it directly
    // would destroy the timer while it is still emitting.
    deleteLater();
}

} // namespace velmora
