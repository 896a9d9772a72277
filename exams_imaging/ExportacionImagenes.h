#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace velmora {

class TDatos;

namespace db {
class Query;
}

// The export of patients' pictures with their masks burned in, so that the copies hide what the
// masks cover.

// A patient's picture found by the export's search.
struct ImagenExportable
{
    QString paciente;
    int numero = 0;
    QString nombre;
    QString fichero;
};

// Finds the patients' pictures whose description contains `tecleado` (trimmed, in any case; every
// character typed is text, quotes and "%" included) with the shared query `consulta`, and returns
// them in the query's order.
QList<ImagenExportable> buscarImagenes(db::Query& consulta, const QString& tecleado);

// The picture of `imagen` at its own size with the masks of its patient burned in as black
// rectangles; null, with the reason in `error`, when its file is missing or is no picture.
QImage imagenConMascaras(TDatos& datos, const ImagenExportable& imagen, QString* error = nullptr);

// A description as a file name: the characters a file name may not hold ("/", "\", ":", "*", "?",
// quotes, "<", ">", "|" and control characters) become "_", and so do leading dots, so the name
// never leaves the chosen folder.
QString nombreFicheroSeguro(const QString& texto);

// The file an exported picture is written to: folder + "/" + description + running number + "." +
// the stored file's extension (the part of its name after the first ".", trimmed).
QString ficheroExportado(const QString& carpeta, const ImagenExportable& imagen, int orden);

// Writes the pictures, in order, as JPEG files into `carpeta` (an existing file is replaced);
// returns how many. Stops at the first picture that cannot be read or written with a
// db::EFOpenError or os::EWriteError; the files already written stay.
int exportarImagenes(TDatos& datos, const QList<ImagenExportable>& imagenes, const QString& carpeta);

} // namespace velmora
