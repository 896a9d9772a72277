/*
 * Lists, finds and stores the video clips of a patient. guardarVideo reserves a number and a file
 * name through VideoReservado, copies the clip there and adds the row in Videos only after the
 * copy is complete. The reservation is confirmed last, once the row is posted, so a failed copy or
 * a failed Post never reaches conservar.
 */
#include "exams_imaging/Videos.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/TCopyFile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace velmora {

namespace {

const QString kTablaVideos = QStringLiteral("Videos");

// The column order is the one leerVideo reads by position, so the two must change together.
// `condicion` becomes part of the SQL text: it holds `?` marks, and the values are bound
// separately.
QString sqlVideos(const QString& condicion)
{
    return QStringLiteral(
               "SELECT %1, NUMERO_VIDEO, NOMBRE, RUTA, NOMBRE_REAL FROM Videos WHERE %2 ORDER BY %1")
        .arg(QLatin1String(db::kRowIdColumn), condicion);
}

VideoGuardado leerVideo(QSqlQuery& fila)
{
    return {fila.value(0).toLongLong(), fila.value(1).toInt(), fila.value(2).toString(),
            fila.value(3).toString(), fila.value(4).toString()};
}

// The highest number of the patient's clips plus one; 1 when the patient has none.
int siguienteNumeroVideo(db::Database& base, const QString& paciente)
{
    // MAX over no rows is NULL, not 0, hence the isNull test. With clips 1, 2 and 5 the result is
    // 6: gaps are not filled.
    const QVariant mayor = base.scalar(
        QStringLiteral("SELECT MAX(NUMERO_VIDEO) FROM Videos WHERE CODIGO_PACIENTE = ?"), {paciente});
    return mayor.isNull() ? 1 : mayor.toInt() + 1;
}

// Searches the clips of all patients, because a name is the patient code followed by the number:
// patient "1" with clip 12 and patient "11" with clip 2 both give "112.avi".
bool nombreEnUso(db::Database& base, const QString& nombre)
{
    return base.scalar(QStringLiteral("SELECT COUNT(*) FROM Videos WHERE NOMBRE_REAL = ?"), {nombre})
               .toInt() > 0;
}

} // namespace

QString carpetaTrabajoVideo()
{
    // mkpath also succeeds when the folder already exists, so an empty result means it could not
    // be created.
    const QString carpeta = os::programPath(QStringLiteral("Videos/Temp"));
    if (!QDir().mkpath(carpeta))
        return {};
    return carpeta;
}

void avisarFuenteDesconectada(QWidget* ventana)
{
    ui::DialogRunner::message(
        QMessageBox::Warning, ventana, ventana->windowTitle().trimmed(),
        QStringLiteral("¡Fuente de Vídeo DESCONECTADA!\n\nNo hay ninguna fuente de vídeo "
                       "conectada. Conecte la cámara o la capturadora de vídeo y vuelva a "
                       "intentarlo."));
}

QList<VideoGuardado> videosGuardados(TDatos& datos, const QString& paciente)
{
    QList<VideoGuardado> lista;
    datos.Database1->readCached(sqlVideos(QStringLiteral("CODIGO_PACIENTE = ?")), {paciente}, kTablaVideos,
                                [&](QSqlQuery& fila) { lista.push_back(leerVideo(fila)); });
    return lista;
}

bool buscarVideo(TDatos& datos, const QString& paciente, int numero, VideoGuardado& video)
{
    bool hallado = false;
    datos.Database1->readCached(sqlVideos(QStringLiteral("CODIGO_PACIENTE = ? AND NUMERO_VIDEO = ?")),
                                {paciente, numero}, kTablaVideos, [&](QSqlQuery& fila) {
                                    // Keeps the first row, the one with the lowest row id, if
                                    // several share the number. With no match `video` is left
                                    // untouched.
                                    if (!hallado)
                                        video = leerVideo(fila);
                                    hallado = true;
                                });
    return hallado;
}

// ---- the next clip's number and file ---------------------------------------------------------

VideoReservado::VideoReservado(TDatos& datos, const QString& paciente, const QString& carpeta)
    : FicheroReservado(carpeta)
{
    db::Database& base = *datos.Database1;
    const int largo = fieldSize(kTablaVideos, QStringLiteral("NOMBRE_REAL"));
    // One workstation at a time chooses a number and claims its file; the row comes after the copy.
    const db::RecordLockGuard bloqueo(base, kTablaVideos, db::RecordLockGuard::kWholeTable,
                                      db::RecordLockGuard::kEspera);
    int numero = siguienteNumeroVideo(base, paciente);
    // The number advances in the loop header, so `continue` moves on to the next one as well.
    // Leaving without a claim is how the search fails; guardarVideo recognises it by the empty
    // nombre().
    for (int intento = 0; intento < kIntentos; ++intento, ++numero) {
        const QString candidato = paciente + QString::number(numero) + QStringLiteral(".avi");
        // Later numbers are never shorter, so once a name does not fit the column there is no
        // point in trying on.
        if (candidato.size() > largo)
            return;
        if (nombreEnUso(base, candidato))
            continue;
        // Taken by a file already there: the next number; any other refusal ends the search.
        switch (reclamar(candidato)) {
        case Reclamo::Hecho:
            m_numero = numero;
            return;
        case Reclamo::Rechazado:
            return;
        // This break leaves only the switch; the loop goes on with the next number.
        case Reclamo::Ocupado:
            break;
        }
    }
}

// ---- storing a clip ------------------------------------------------------------------------

VideoAlmacenado guardarVideo(TDatos& datos, const QString& paciente, const QString& origen,
                             const QString& descripcion, ui::TCopyFile& copia)
{
    VideoAlmacenado resultado;
    // Execute reports its outcome through this global, so it is cleared first: a true left by an
    // earlier copy would pass for success.
    ui::CopiaCompleta = false;
    VideoReservado reserva(datos, paciente, RutaDatos);
    if (reserva.nombre().isEmpty())
        return resultado;
    copia.CopyFrom = origen;
    copia.CopyTo = reserva.ruta();
    copia.ShowFileNames = true;
    copia.TransferTimeDate = true;
    copia.Movefile = false;
    copia.Execute();
    // Returning here leaves no row pointing to an incomplete file.
    if (!ui::CopiaCompleta)
        return resultado;

    const db::OpenedForScope videos(*datos.Videos);
    videos->Append();
    try {
        datos.VideosNUMERO_VIDEO->setAsInteger(reserva.numero());
        datos.VideosNOMBRE->setAsString(descripcion.left(fieldSize(kTablaVideos, QStringLiteral("NOMBRE"))));
        datos.VideosCODIGO_PACIENTE->setAsString(paciente);
        datos.VideosRUTA->setAsString(reserva.ruta());
        datos.VideosNOMBRE_REAL->setAsString(reserva.nombre());
        videos->Post();
    } catch (...) {
        // A row still being inserted is cancelled so that the table is not left in edit mode. The
        // exception then goes on to the caller, and the reservation ends without conservar.
        if (videos->State() != db::DataSetState::Browse)
            videos->Cancel();
        throw;
    }
    reserva.conservar();
    resultado.copiado = true;
    resultado.numero = reserva.numero();
    resultado.nombreReal = reserva.nombre();
    resultado.ruta = reserva.ruta();
    return resultado;
}

} // namespace velmora
