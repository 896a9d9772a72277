#pragma once

#include <QSize>
#include <QString>

namespace velmora {

namespace media {
class Grabber;
}

// The capture settings of a workstation, "Video.ini" beside the program: written by the video
// settings window, read by the video consultation. Every value is the text stored; device,
// input, format and encoder values are the item texts of the media layer's lists, "NO" for no
// choice.
struct VideoIni
{
    // [Video]
    QString fuente;                        // Fuente: video device
    QString entrada;                       // Entrada: video input
    QString sAnalogica;                    // SAnalogica: analog standard
    QString compresor;                     // Compresor: video encoder
    QString compresion;                    // Compresion: "0" none, "1" while capturing, "2" after capturing
    QString tamanio = QStringLiteral("0"); // Tamanio: capture size index (see tamanioCaptura)
    QString ratio = QStringLiteral("0");   // Ratio: frame rate, a whole number
    QString frames = QStringLiteral("0");  // Frames: "0" both, "1" preview, "2" capture, "3" off
    QString grabadora;                     // Grabadora: CD drive
    // [Audio]
    QString audioFuente;                          // Fuente
    QString audioEntrada;                         // Entrada
    QString audioFormato;                         // Formato
    QString audioCompresor;                       // Compresor
    QString nivelEntrada;                         // Nivel Entrada: -10000..0
    QString volumen;                              // Volumen: -10000..0
    QString capturarAudio = QStringLiteral("SI"); // Compresion: "SI"/"NO" (audio capture)
    QString optimizar = QStringLiteral("SI");     // Optimizar: "SI"/"NO"
    // [Compresion]
    QString tipo; // Tipo: "0" video, "1" audio, "2" audio and video
};

// Which of the keys written only while their control is enabled go into the file.
struct VideoIniEscritura
{
    bool tipo = true;       // [Compresion] Tipo
    bool compresion = true; // [Video] Compresion
};

QString rutaVideoIni(); // os::programPath("Video.ini")
bool existeVideoIni();

// Reads every key; a missing key takes the value of `defectos` (so the caller passes the
// layer's current values where the file's default is "the current one").
VideoIni leerVideoIni(const VideoIni& defectos = {});

// Writes every key of `valores` (Tipo and Compresion as `escritura` says), keeping the file's
// other lines. False, with the reason, when the file cannot be written.
bool escribirVideoIni(const VideoIni& valores, const VideoIniEscritura& escritura = {},
                      QString* error = nullptr);

// The file of a workstation seen for the first time: the first video device, video encoder,
// audio device and audio encoder, "NO" for an empty list.
bool crearVideoIni(const QString& fuente, const QString& compresor, const QString& audioFuente,
                   const QString& audioCompresor, QString* error = nullptr);

// "NO" for an empty text, the text otherwise.
QString textoOpcion(const QString& texto);
// A stored choice: empty for "NO".
QString opcionDeTexto(const QString& texto);

// Capture sizes by index: 0 the source's own (QSize()), 1 80x60, 2 160x120, 3 320x240,
// 4 352x288, 5 640x480, 6 720x576. An unknown index gives the source's own size.
QSize tamanioCaptura(int indice);
int indiceTamanio(const QSize& tamanio); // 0 when the size is none of the list
constexpr int kTamaniosCaptura = 7;

// The frame rate as stored: rounded to a whole number (29.97 -> "30").
QString textoRatio(double fps);

// A stored choice of a radio group ("0", "1", ...): its index, or `defecto` when the text is none
// of the indexes below `opciones`.
int indiceOpcion(const QString& texto, int opciones, int defecto);

// How the grabber records, as the settings say: the video encoder ("Compresor", when the list
// has it), the compression mode ("Compresion"), audio capture ("Capturar Audio"), the audio
// encoder and the compression type (what "Tipo" says with audio capture on, video alone
// otherwise), the frame grabbing mode ("Frames") and the sound played while recording
// ("Optimizar"). A value that is none of its choices leaves the grabber's own.
void aplicarGrabacion(media::Grabber& grabber, const VideoIni& ini);

} // namespace velmora
