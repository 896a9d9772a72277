/*
 * Keeps capture settings, recorded clips and still pictures in step between the database tables
 * and the disk. A recording is moved onto a reserved name before its Videos row is written;
 * deletion takes the row out first, inside a transaction, and then the file. Stills live in
 * Imagenes2 as JPEG bytes, numbered per patient, and leave together with their markers. Tables are
 * opened for the length of a call, and a failed post is cancelled before the exception travels on.
 */
#include "exams_imaging/CapturaVideo.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/TableDefinitions.h"
#include "exams_imaging/Imagenes.h"
#include "exams_imaging/Videos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/image/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

// Meant for catch blocks, where the failure may have struck before or after the table left its
// edit state.
void cancelarSiEdita(db::Table& tabla)
{
    if (tabla.State() != db::DataSetState::Browse)
        tabla.Cancel();
}

// The last number of the patient's rows of `tabla` (column `columna`), plus one; 1 when none.
int siguienteDelPaciente(db::Database& base, const QString& tabla, const QString& columna,
                         const QString& paciente)
{
    QVariantList valores;
    const QVariant mayor = base.scalar(
        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE ").arg(columna, tabla) +
            base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, paciente, valores),
        valores);
    // MAX over no rows is null, hence the 1. Gaps are not filled: numbers 1, 2 and 5 lead to 6.
    return mayor.isNull() ? 1 : mayor.toInt() + 1;
}

// Sets one field of the current row and posts it; a failed post leaves the table browsing.
void guardarCampo(db::Table& tabla, db::Field* campo, const QVariant& valor)
{
    // Outside the try because, when Edit itself throws, there is no change of this call to cancel.
    tabla.Edit();
    try {
        campo->setValue(valor);
        tabla.Post();
    } catch (...) {
        cancelarSiEdita(tabla);
        throw;
    }
}

// A path as the rows and the file dialog are compared: absolute and cleaned.
QString rutaNormalizada(const QString& ruta)
{
    // Works on the text alone, so a file that no longer exists can still be matched:
    // "/datos/x/../Videos/a.avi" becomes "/datos/Videos/a.avi".
    return QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
}

} // namespace

// ---- settings -------------------------------------------------------------------------------

ConfiguracionCaptura completarConfiguracionCaptura(TDatos& datos)
{
    db::OpenedForScope tabla(*datos.ConfiguracionVideo);
    const ConfiguracionCaptura defecto;
    {
        db::TransactionGuard transaccion(*datos.Database1, {datos.ConfiguracionVideo});
        // Makes the emptiness test and the append one step, so two workstations starting together
        // leave a single settings row.
        db::RecordLockGuard todo(*datos.Database1, tabla->TableName(), db::RecordLockGuard::kWholeTable,
                                 db::RecordLockGuard::kEspera);
        // Read again under the lock, to see a row that another workstation added just before.
        tabla->Refresh();
        tabla->First();
        if (tabla->IsEmpty()) {
            tabla->Append();
            try {
                tabla->Post();
            } catch (...) {
                cancelarSiEdita(*tabla);
                throw;
            }
        }
        transaccion.commit();
    }
    // Each empty field is filled and posted on its own.
    const auto completar = [&](db::Field* campo, const QVariant& valor) {
        // Only a null field takes its default; a stored value stays, even a zero.
        if (campo->IsNull())
            guardarCampo(*tabla, campo, valor);
    };
    completar(datos.ConfiguracionVideoBITS, defecto.bits);
    completar(datos.ConfiguracionVideoMODO, defecto.modo);
    completar(datos.ConfiguracionVideoFRAMES, defecto.frames);
    // Read back from the row, so the caller gets values stored earlier as well as the defaults
    // just filled in.
    return {int(datos.ConfiguracionVideoBITS->AsInteger()), datos.ConfiguracionVideoMODO->AsString(),
            int(datos.ConfiguracionVideoFRAMES->AsInteger())};
}

namespace {

void guardarCampoCaptura(TDatos& datos, db::Field* campo, const QVariant& valor)
{
    db::OpenedForScope tabla(*datos.ConfiguracionVideo);
    // With no settings row the value is dropped without an error, so
    // completarConfiguracionCaptura, which creates the row, has to run first.
    tabla->First();
    if (!tabla->IsEmpty())
        guardarCampo(*tabla, campo, valor);
}

} // namespace

void guardarBitsCaptura(TDatos& datos, int bits)
{
    guardarCampoCaptura(datos, datos.ConfiguracionVideoBITS, bits);
}

void guardarModoCaptura(TDatos& datos, const QString& modo)
{
    guardarCampoCaptura(datos, datos.ConfiguracionVideoMODO, modo);
}

// ---- clips ----------------------------------------------------------------------------------

QString carpetaVideos(const QString& carpetaServidor)
{
    // Either separator at the end is accepted, so "D:/Datos" and "D:/Datos/" both lead to
    // "D:/Datos/Videos".
    if (carpetaServidor.endsWith(QLatin1Char('/')) || carpetaServidor.endsWith(QLatin1Char('\\')))
        return carpetaServidor + QStringLiteral("Videos");
    return carpetaServidor + QStringLiteral("/Videos");
}

VideoCapturado guardarVideoGrabado(TDatos& datos, const QString& paciente, const QString& descripcion,
                                   const QString& carpeta, const QString& grabado)
{
    VideoCapturado resultado;
    const QFileInfo fichero(grabado);
    // A missing or empty recording ends here, before a number and name are reserved for it.
    if (grabado.isEmpty() || !fichero.isFile() || fichero.size() == 0)
        return resultado;
    // Number, name and path all come from this one reservation, which keeps the file on disk and
    // its row in agreement.
    VideoReservado reserva(datos, paciente, carpeta);
    if (reserva.nombre().isEmpty())
        return resultado;
    // The recording replaces the empty file that claims its name, in one step.
    std::error_code error;
    // std::filesystem::rename replaces an existing target, whereas QFile::rename would refuse
    // because the reserved file is already there. If it fails, the recording stays at its first
    // path and no row is written.
    std::filesystem::rename(QFile::encodeName(grabado).toStdString(),
                            QFile::encodeName(reserva.ruta()).toStdString(), error);
    if (error)
        return resultado;
    db::OpenedForScope videos(*datos.Videos);
    try {
        videos->Append();
        datos.VideosNUMERO_VIDEO->setAsInteger(reserva.numero());
        // Cut to the column's size, so the length of a description does not decide whether the
        // clip can be stored.
        datos.VideosNOMBRE->setAsString(
            descripcion.left(fieldSize(QStringLiteral("Videos"), QStringLiteral("NOMBRE"))));
        datos.VideosCODIGO_PACIENTE->setAsString(paciente);
        datos.VideosRUTA->setAsString(reserva.ruta());
        datos.VideosNOMBRE_REAL->setAsString(reserva.nombre());
        videos->Post();
    } catch (...) {
        cancelarSiEdita(*videos);
        // The recording keeps its first name: it is not lost, and no row names it.
        QFile::rename(reserva.ruta(), grabado);
        reserva.conservar();
        throw;
    }
    reserva.conservar();
    resultado.guardado = true;
    resultado.numero = reserva.numero();
    resultado.ruta = reserva.ruta();
    resultado.nombreReal = reserva.nombre();
    return resultado;
}

// Returns the row id of the patient's clip at this path, or 0 for an empty path or no match. The
// query narrows by patient and file name; the full path is compared here because the stored
// spelling may differ from the caller's.
qint64 filaVideoDePaciente(TDatos& datos, const QString& paciente, const QString& ruta)
{
    if (ruta.isEmpty())
        return 0;
    const QString buscada = rutaNormalizada(ruta);
    const QString nombre = QFileInfo(ruta).fileName();
    qint64 fila = 0;
    db::Database& base = *datos.Database1;
    QVariantList valores;
    const QString donde =
        base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, paciente, valores);
    // Added after the patient's value because the placeholders are filled in order and NOMBRE_REAL
    // comes last.
    valores << nombre;
    base.readCached(QStringLiteral("SELECT %1, RUTA FROM Videos WHERE %2 AND NOMBRE_REAL = ? ORDER BY %1")
                        .arg(QLatin1String(db::kRowIdColumn), donde),
                    valores, QStringLiteral("Videos"), [&](QSqlQuery& q) {
                        // Rows arrive by ascending id and the first match is kept, so the lowest
                        // id wins when several rows name the same file.
                        if (fila == 0 && rutaNormalizada(q.value(1).toString()) == buscada)
                            fila = q.value(0).toLongLong();
                    });
    return fila;
}

QString descripcionVideo(TDatos& datos, const QString& paciente, const QString& ruta)
{
    // Going through the patient's own rows means a clip of somebody else yields an empty text, not
    // that person's description.
    const qint64 fila = filaVideoDePaciente(datos, paciente, ruta);
    if (fila == 0)
        return {};
    return datos.Database1
        ->scalar(
            QStringLiteral("SELECT NOMBRE FROM Videos WHERE %1 = ?").arg(QLatin1String(db::kRowIdColumn)),
            {fila})
        .toString();
}

BorradoVideo borrarVideoDePaciente(TDatos& datos, const QString& paciente, const QString& ruta)
{
    db::OpenedForScope videos(*datos.Videos);
    // Taken before the range and filter are dropped below, while the caller's view of the table is
    // still intact.
    const db::CursorState estado(*videos);
    db::TransactionGuard transaccion(*datos.Database1, {datos.Videos});
    const qint64 fila = filaVideoDePaciente(datos, paciente, ruta);
    // The file is left alone too: a path is removed from disk only when a row of this patient
    // names it.
    if (fila == 0)
        return BorradoVideo::Ajeno;
    // A range or filter still in force could hide the row from irAFila.
    videos->CancelRange();
    videos->setFiltered(false);
    // The row goes before the file because a rollback can bring back a row, but nothing here could
    // bring back a removed file.
    if (irAFila(*videos, fila))
        videos->Delete();
    // The row goes only with its file; a file already missing leaves nothing to keep.
    if (QFileInfo::exists(ruta) && !QFile::remove(ruta)) {
        transaccion.rollback();
        return BorradoVideo::NoBorrado;
    }
    transaccion.commit();
    return BorradoVideo::Borrado;
}

// ---- stills ---------------------------------------------------------------------------------

qint64 guardarImagenCapturada(TDatos& datos, const QString& paciente, const QImage& imagen,
                              const QString& descripcion)
{
    if (imagen.isNull())
        return 0;
    // Encoded before the table is opened, so a picture that cannot be encoded returns 0 with
    // nothing to undo.
    const QByteArray jpeg = image::writeJpeg(imagen, 100);
    if (jpeg.isEmpty())
        return 0;
    db::OpenedForScope tabla(*datos.Imagenes2);
    db::Database& base = *datos.Database1;
    // Queries afresh at each call: once for the first number, and again whenever numeracion needs
    // another after a clash.
    const auto siguiente = [&] {
        return siguienteDelPaciente(base, QStringLiteral("Imagenes2"), QStringLiteral("NUMERO_IMAGEN"),
                                    paciente);
    };
    // A number another workstation took a moment ago passes to the next one.
    const CodigoNuevoSinDuplicados numeracion(*tabla, QStringLiteral("NUMERO_IMAGEN"), siguiente);
    tabla->Append();
    try {
        datos.Imagenes2NUMERO_IMAGEN->setAsInteger(siguiente());
        datos.Imagenes2IMAGEN->setAsBytes(jpeg);
        datos.Imagenes2NOMBRE->setAsString(
            descripcion.left(fieldSize(QStringLiteral("Imagenes2"), QStringLiteral("NOMBRE"))));
        datos.Imagenes2CODIGO_PACIENTE->setAsString(paciente);
        tabla->Post();
    } catch (...) {
        cancelarSiEdita(*tabla);
        throw;
    }
    // Read after the post, while the table still stands on the new row.
    return tabla->currentRowId();
}

void borrarImagenPaciente(TDatos& datos, const QString& paciente, qint64 fila)
{
    db::OpenedForScope imagenes(*datos.Imagenes2);
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    db::Database& base = *datos.Database1;
    db::TransactionGuard transaccion(base, {datos.Imagenes2, datos.Exploraciones});
    {
        const db::CursorState estado(*imagenes);
        imagenes->CancelRange();
        imagenes->setFiltered(false);
        // The row is located first, since the field test reads the current row. A missing row or
        // another patient's picture returns before anything is deleted.
        if (!irAFila(*imagenes, fila) || datos.Imagenes2CODIGO_PACIENTE->AsString() != paciente)
            return;
        // Read before the delete, after which the table no longer stands on this picture. Numbers
        // repeat between patients, so the statement below also needs the patient: removing picture
        // 3 of one must spare the markers on picture 3 of another.
        const qint64 numero = datos.Imagenes2NUMERO_IMAGEN->AsInteger();
        // The markers of this picture: those of the patient's pictures of this number in the
        // patient's own consultations (their exploration keys).
        base.execWrite(
            QStringLiteral("DELETE FROM Exploraciones WHERE NUMERO_IMAGEN = ? AND DE_PACIENTE = 'SI' "
                           "AND NUMERO_EXPLORACION IN (SELECT NUMERO_EXPLORACION FROM Consulta "
                           "WHERE CODIGO_PACIENTE = ? AND NUMERO_EXPLORACION IS NOT NULL)"),
            {numero, paciente}, QStringLiteral("Exploraciones"));
        imagenes->Delete();
    }
    // Markers and picture are committed together; an exception before this point leaves both in
    // place.
    transaccion.commit();
}

} // namespace velmora
