/*
 * Finds patients' pictures by description and writes copies of them with the mask rectangles
 * painted into the pixels. The search turns the query's rows into plain records, so the export no
 * longer needs the query. It takes the records one at a time: the stored file is decoded, its
 * masks are painted, a name is built from the description and the result is written as JPEG. The
 * stored file is opened for reading only, so the masks are burned into the copy.
 */
#include "exams_imaging/ExportacionImagenes.h"

#include "core/MarcoBusqueda.h"
#include "core/TableDefinitions.h"
#include "exams_imaging/Imagenes.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"
#include "platform/os/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace velmora {

QList<ImagenExportable> buscarImagenes(db::Query& consulta, const QString& tecleado)
{
    consulta.Close();
    consulta.setSQL(QStringLiteral("SELECT * FROM Imagenes2 \nWHERE UPPER(NOMBRE) LIKE :PATRON ESCAPE '!'"));
    // The '!' given here has to be the character named in the ESCAPE clause, or a typed "%" would
    // match as a wildcard.
    consulta.ParamByName(QStringLiteral("PATRON"))
        ->setAsString(patronBusqueda(
            tecleado, fieldSize(QStringLiteral("Imagenes2"), QStringLiteral("NOMBRE")), QLatin1Char('!')));
    consulta.Open();
    QList<ImagenExportable> lista;
    db::Field* paciente = consulta.FieldByName(QStringLiteral("CODIGO_PACIENTE"));
    db::Field* numero = consulta.FieldByName(QStringLiteral("NUMERO_IMAGEN"));
    db::Field* nombre = consulta.FieldByName(QStringLiteral("NOMBRE"));
    db::Field* fichero = consulta.FieldByName(QStringLiteral("NOMBRE_IMAGEN"));
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        lista.push_back(
            {paciente->AsString(), int(numero->AsInteger()), nombre->AsString(), fichero->AsString()});
    return lista;
}

QImage imagenConMascaras(TDatos& datos, const ImagenExportable& imagen, QString* error)
{
    QFile fichero(rutaImagen(imagen.fichero));
    if (!fichero.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No se puede abrir la imagen \"%1\": %2")
                         .arg(imagen.fichero, fichero.errorString());
        return {};
    }
    QString motivo;
    QImage dibujo = image::readPicture(fichero.readAll(), &motivo);
    if (dibujo.isNull()) {
        if (error)
            *error = QStringLiteral("La imagen \"%1\" no se puede leer. %2").arg(imagen.fichero, motivo);
        return {};
    }
    // QPainter cannot paint on an indexed image, and without an alpha channel the black rectangles
    // hide what lies under them completely.
    dibujo = dibujo.convertToFormat(QImage::Format_RGB888);
    QPainter pintor(&dibujo);
    for (const QPoint& mascara : mascarasDeImagen(datos, imagen.paciente, imagen.numero))
        pintor.fillRect(areaMascara(mascara, dibujo.size()), Qt::black);
    pintor.end();
    return dibujo;
}

QString nombreFicheroSeguro(const QString& texto)
{
    static const QString kProhibidos = QStringLiteral("/\\:*?\"<>|");
    QString nombre = texto;
    for (QChar& c : nombre) {
        if (c.category() == QChar::Other_Control || kProhibidos.contains(c))
            c = QLatin1Char('_');
    }
    // Only the leading run of dots is replaced: "../a.jpg" is ".._a.jpg" after the first loop and
    // "___a.jpg" after this one, with the dot of the extension kept.
    for (QChar& c : nombre) {
        if (c != QLatin1Char('.'))
            break;
        c = QLatin1Char('_');
    }
    return nombre;
}

QString ficheroExportado(const QString& carpeta, const ImagenExportable& imagen, int orden)
{
    // The first dot counts: "x.b.jpg" gives the extension "b.jpg". With the description "TORAX"
    // and order 0, "x.bmp" becomes "TORAX0.bmp".
    const qsizetype punto = imagen.fichero.indexOf(QLatin1Char('.'));
    const QString extension = punto < 0 ? QString() : imagen.fichero.mid(punto + 1).trimmed();
    return QDir(carpeta).filePath(
        nombreFicheroSeguro(imagen.nombre + QString::number(orden) + QLatin1Char('.') + extension));
}

int exportarImagenes(TDatos& datos, const QList<ImagenExportable>& imagenes, const QString& carpeta)
{
    // Serves both as the number in the file name, which keeps pictures with equal descriptions
    // apart, and as the count returned.
    int orden = 0;
    for (const ImagenExportable& imagen : imagenes) {
        QString error;
        const QImage dibujo = imagenConMascaras(datos, imagen, &error);
        if (dibujo.isNull())
            throw db::EFOpenError(error, rutaImagen(imagen.fichero));
        os::writeFileAtomically(ficheroExportado(carpeta, imagen, orden), image::writeJpeg(dibujo));
        ++orden;
    }
    return orden;
}

} // namespace velmora
