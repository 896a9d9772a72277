#pragma once

#include <QImage>
#include <QString>

namespace velmora {

class TDatos;

// The capture window's data: its settings row, the clips it records into the clip folder of the
// server folder (rows of `Videos`) and the stills it keeps in the picture field of `Imagenes2`.

// ---- settings -------------------------------------------------------------------------------

// The one row of `ConfiguracionVideo`: the colour depth (24, 16, 8, 4, 2 or 1), the display mode
// ("NINGUNO", "PREVIEW" or "OVERLAY") and the frames per second.
struct ConfiguracionCaptura
{
    int bits = 24;
    QString modo = QStringLiteral("OVERLAY");
    int frames = 15;
    bool operator==(const ConfiguracionCaptura&) const = default;
};

// The display modes in the order of the window's radio group.
inline const QStringList& modosConexion()
{
    static const QStringList modos = {QStringLiteral("NINGUNO"), QStringLiteral("PREVIEW"),
                                      QStringLiteral("OVERLAY")};
    return modos;
}

// Reads the settings row, filling each empty field with its default (24, "OVERLAY", 15) and posting
// it on its own; creates the row when the table has none. The check and the creation run under a
// lock of the whole table held to the commit, so two workstations opening at once make one row.
ConfiguracionCaptura completarConfiguracionCaptura(TDatos& datos);
// Stores one setting of the row (edit, post).
void guardarBitsCaptura(TDatos& datos, int bits);
void guardarModoCaptura(TDatos& datos, const QString& modo);

// ---- clips ----------------------------------------------------------------------------------

// The clip folder: the server folder followed by "Videos" (after a separator) or by "/Videos".
QString carpetaVideos(const QString& carpetaServidor);

// A recording kept as a clip of the patient.
struct VideoCapturado
{
    bool guardado = false;
    int numero = 0;
    QString ruta;       // RUTA: the clip folder and the file name
    QString nombreReal; // NOMBRE_REAL: the file name
};

// Keeps the recording `grabado` as the patient's next clip in `carpeta`: the number and the file
// name are claimed as for any stored clip (VideoReservado: the patient's last number plus one,
// passed over while a row or a file holds its name), the recording is moved onto that name and
// the `Videos` row appended. A recording that produced no file (or an empty one) is not kept:
// nothing is stored. When the row cannot be stored the recording keeps its first name.
VideoCapturado guardarVideoGrabado(TDatos& datos, const QString& paciente, const QString& descripcion,
                                   const QString& carpeta, const QString& grabado);

// The `Videos` row of patient `paciente` that names file `ruta` (its full path, as RUTA holds it,
// and its file name, as NOMBRE_REAL does); 0 when the patient has none.
qint64 filaVideoDePaciente(TDatos& datos, const QString& paciente, const QString& ruta);
// The description (NOMBRE) of that row; empty without a row.
QString descripcionVideo(TDatos& datos, const QString& paciente, const QString& ruta);

enum class BorradoVideo {
    Borrado,   // the row and the file are gone
    Ajeno,     // the file is no clip of this patient: nothing was deleted
    NoBorrado, // the file could not be deleted: the row stays too
};
// Deletes a clip of patient `paciente` chosen by its file `ruta`: its row and its file together,
// in one transaction that keeps the row when the file cannot be removed. A file that is no clip
// of this patient's rows (another patient's clip, any other file) is left alone.
BorradoVideo borrarVideoDePaciente(TDatos& datos, const QString& paciente, const QString& ruta);

// ---- stills ---------------------------------------------------------------------------------

// Stores `imagen` (a grabbed frame, as JPEG of quality 100) as the patient's next picture of
// `Imagenes2` with description `descripcion` and no picture file; returns its row. A null
// frame stores nothing and returns 0.
qint64 guardarImagenCapturada(TDatos& datos, const QString& paciente, const QImage& imagen,
                              const QString& descripcion);

// Deletes the patient's picture of row `fila` of `Imagenes2` and, in the same transaction, the
// markers placed on it in the patient's consultations, so the picture that takes its number next
// starts without them. A row another workstation deleted already is no error.
void borrarImagenPaciente(TDatos& datos, const QString& paciente, qint64 fila);

} // namespace velmora
