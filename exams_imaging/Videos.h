#pragma once

#include "exams_imaging/Imagenes.h"

#include <QList>
#include <QString>

class QWidget;

namespace velmora {

class TDatos;

namespace ui {
class TCopyFile;
}

// The clips kept with each patient: rows of `Videos` whose files lie in the shared data folder
// (RutaDatos) under the name NOMBRE_REAL, the patient code followed by the clip's number and
// ".avi"; RUTA holds the file's full path. Clips are numbered per patient from 1.

// The folder beside the program where recordings and stills are made before the person keeps
// them: "Videos/Temp". Created when missing; empty when it cannot be.
QString carpetaTrabajoVideo();

// Tells the person, over `ventana`, that no video source is connected: the capture could not
// start (no camera or capture card, or the one chosen is gone).
void avisarFuenteDesconectada(QWidget* ventana);

// A clip of the list: its number, description and file, and its row.
struct VideoGuardado
{
    qint64 fila = 0;
    int numero = 0;
    QString nombre;
    QString ruta;
    QString nombreReal;
    // The list item: number, "." and description.
    QString textoLista() const { return QString::number(numero) + QLatin1Char('.') + nombre; }
};
// The clips of patient `paciente`, in the order they were stored.
QList<VideoGuardado> videosGuardados(TDatos& datos, const QString& paciente);
// The clip of patient `paciente` numbered `numero` (the first stored with that number); false when
// there is none.
bool buscarVideo(TDatos& datos, const QString& paciente, int numero, VideoGuardado& video);

// The number of the next clip of a patient and the name of its file, claimed in the data folder
// by creating an empty file of that name, under a lock of the clip table, so that no other
// workstation storing a clip at the same moment gets the same number or file: the patient's
// highest number plus one (1 for the first clip), or the next number whose name no file nor row
// holds yet (a patient code followed by a number can spell another patient's name: "1" with 23
// and "12" with 3). The claimed file is removed when the object goes unless conservar() was
// called.
class VideoReservado : public FicheroReservado
{
public:
    static constexpr int kIntentos = 1000;

    VideoReservado(TDatos& datos, const QString& paciente, const QString& carpeta);

    // 0 and empty when no name could be claimed (the folder cannot be written).
    int numero() const { return m_numero; }

private:
    int m_numero = 0;
};

// The outcome of storing a clip.
struct VideoAlmacenado
{
    bool copiado = false;
    int numero = 0;
    QString nombreReal;
    QString ruta;
};

// Stores file `origen` as the next clip of patient `paciente` described as `descripcion`: copied
// with `copia` (its progress window shows the file names, the file's date is kept) into the data
// folder under the claimed name, then its row appended. When the copy or the row fails, neither
// the file nor the row is left.
VideoAlmacenado guardarVideo(TDatos& datos, const QString& paciente, const QString& origen,
                             const QString& descripcion, ui::TCopyFile& copia);

} // namespace velmora
