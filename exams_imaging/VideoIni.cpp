/*
 * Reads and writes the capture settings in "Video.ini" and turns them into calls on the grabber.
 * The values travel as text in a VideoIni, and the small functions in between convert that text to
 * sizes, indexes and optional choices. Reading and applying are tolerant: a missing key takes the
 * caller's default, and an unusable choice leaves the grabber as it was. Writing loads the file
 * first and reports failure through `error`.
 */
#include "exams_imaging/VideoIni.h"

#include "platform/media/Media.h"
#include "platform/os/IniFile.h"
#include "platform/os/ProgramFolder.h"

#include <QFileInfo>
#include <cmath>

namespace velmora {

namespace {

const QString kVideo = QStringLiteral("Video");
const QString kAudio = QStringLiteral("Audio");
// A section name here, but the same word is also a key in [Video], for the compression mode, and
// in [Audio], for whether sound is captured.
const QString kCompresion = QStringLiteral("Compresion");

// The file stores the position in this list, so changing the order would alter the meaning of
// settings already saved. Entry 0 is an invalid QSize and stands for the source's own size.
const QSize kTamanios[kTamaniosCaptura] = {QSize(),         QSize(80, 60),   QSize(160, 120), QSize(320, 240),
                                           QSize(352, 288), QSize(640, 480), QSize(720, 576)};

} // namespace

QString rutaVideoIni()
{
    return os::programPath(QStringLiteral("Video.ini"));
}

bool existeVideoIni()
{
    return QFileInfo(rutaVideoIni()).isFile();
}

VideoIni leerVideoIni(const VideoIni& defectos)
{
    os::IniFile ini(rutaVideoIni());
    ini.load();
    VideoIni v;
    auto leer = [&ini](const QString& seccion, const char* clave, const QString& defecto) {
        return ini.readString(seccion, QString::fromLatin1(clave), defecto);
    };
    v.fuente = leer(kVideo, "Fuente", defectos.fuente);
    v.entrada = leer(kVideo, "Entrada", defectos.entrada);
    v.sAnalogica = leer(kVideo, "SAnalogica", defectos.sAnalogica);
    v.compresor = leer(kVideo, "Compresor", defectos.compresor);
    v.compresion = leer(kVideo, "Compresion", defectos.compresion);
    v.tamanio = leer(kVideo, "Tamanio", defectos.tamanio);
    v.ratio = leer(kVideo, "Ratio", defectos.ratio);
    v.frames = leer(kVideo, "Frames", defectos.frames);
    v.grabadora = leer(kVideo, "Grabadora", defectos.grabadora);
    v.audioFuente = leer(kAudio, "Fuente", defectos.audioFuente);
    v.audioEntrada = leer(kAudio, "Entrada", defectos.audioEntrada);
    v.audioFormato = leer(kAudio, "Formato", defectos.audioFormato);
    v.audioCompresor = leer(kAudio, "Compresor", defectos.audioCompresor);
    v.nivelEntrada = leer(kAudio, "Nivel Entrada", defectos.nivelEntrada);
    v.volumen = leer(kAudio, "Volumen", defectos.volumen);
    // The field and its key have different names: audio capture is kept under "Compresion" in
    // [Audio], and escribirVideoIni writes it there as well.
    v.capturarAudio = leer(kAudio, "Compresion", defectos.capturarAudio);
    v.optimizar = leer(kAudio, "Optimizar", defectos.optimizar);
    v.tipo = leer(kCompresion, "Tipo", defectos.tipo);
    return v;
}

bool escribirVideoIni(const VideoIni& v, const VideoIniEscritura& escritura, QString* error)
{
    os::IniFile ini(rutaVideoIni());
    // Loading first is what keeps the lines this function does not write. If it fails, nothing is
    // saved, so the file is not replaced by one holding only these keys.
    if (!ini.load(error))
        return false;
    auto escribir = [&ini](const QString& seccion, const char* clave, const QString& valor) {
        ini.writeString(seccion, QString::fromLatin1(clave), valor);
    };
    // The order in which the settings window has always written them, so a new file lists its
    // keys the same way.
    escribir(kAudio, "Compresor", v.audioCompresor);
    escribir(kAudio, "Formato", v.audioFormato);
    escribir(kAudio, "Entrada", v.audioEntrada);
    escribir(kAudio, "Fuente", v.audioFuente);
    escribir(kVideo, "Tamanio", v.tamanio);
    escribir(kVideo, "Compresor", v.compresor);
    escribir(kVideo, "SAnalogica", v.sAnalogica);
    escribir(kVideo, "Entrada", v.entrada);
    escribir(kVideo, "Fuente", v.fuente);
    // Skipping the key leaves any value already in the file as it was; it is not cleared.
    if (escritura.tipo)
        escribir(kCompresion, "Tipo", v.tipo);
    escribir(kVideo, "Ratio", v.ratio);
    escribir(kAudio, "Nivel Entrada", v.nivelEntrada);
    escribir(kAudio, "Volumen", v.volumen);
    if (escritura.compresion)
        escribir(kVideo, "Compresion", v.compresion);
    escribir(kVideo, "Frames", v.frames);
    escribir(kAudio, "Compresion", v.capturarAudio);
    escribir(kAudio, "Optimizar", v.optimizar);
    escribir(kVideo, "Grabadora", v.grabadora);
    return ini.save(error);
}

bool crearVideoIni(const QString& fuente, const QString& compresor, const QString& audioFuente,
                   const QString& audioCompresor, QString* error)
{
    os::IniFile ini(rutaVideoIni());
    if (!ini.load(error))
        return false;
    // Only these four keys are written. In a new file the rest are missing, so leerVideoIni takes
    // them from its defaults.
    ini.writeString(kVideo, QStringLiteral("Fuente"), textoOpcion(fuente));
    ini.writeString(kVideo, QStringLiteral("Compresor"), textoOpcion(compresor));
    ini.writeString(kAudio, QStringLiteral("Fuente"), textoOpcion(audioFuente));
    ini.writeString(kAudio, QStringLiteral("Compresor"), textoOpcion(audioCompresor));
    return ini.save(error);
}

QString textoOpcion(const QString& texto)
{
    return texto.isEmpty() ? QStringLiteral("NO") : texto;
}

// Undoes textoOpcion. The comparison is exact, so "no" in lower case counts as a real item text.
QString opcionDeTexto(const QString& texto)
{
    return texto == QLatin1String("NO") ? QString() : texto;
}

QSize tamanioCaptura(int indice)
{
    // Index 7 or -1 gives the same invalid size as index 0.
    return indice >= 0 && indice < kTamaniosCaptura ? kTamanios[indice] : QSize();
}

int indiceTamanio(const QSize& tamanio)
{
    // Starts at 1 because 0 is also the answer for a size that is not listed: 320x240 gives 3,
    // while 100x100 and QSize() both give 0.
    for (int i = 1; i < kTamaniosCaptura; ++i)
        if (kTamanios[i] == tamanio)
            return i;
    return 0;
}

QString textoRatio(double fps)
{
    return QString::number(std::lround(fps));
}

int indiceOpcion(const QString& texto, int opciones, int defecto)
{
    bool ok = false;
    // toInt clears `ok` for an empty or non-numeric text. With three options, " 2 " gives 2, while
    // "3", "-1" and "" give `defecto`.
    const int indice = texto.trimmed().toInt(&ok);
    return ok && indice >= 0 && indice < opciones ? indice : defecto;
}

void aplicarGrabacion(media::Grabber& grabber, const VideoIni& ini)
{
    using G = media::Grabber;
    // The file may name an encoder this workstation does not list; the grabber then keeps its
    // current one.
    if (media::videoEncoders().contains(ini.compresor))
        grabber.setVideoEncoder(ini.compresor);
    if (media::audioEncoders().contains(ini.audioCompresor))
        grabber.setAudioEncoder(ini.audioCompresor);
    // The grabber's present mode is passed as the default, so an unusable text sets again what was
    // already set. The index is cast straight to the enum, so the stored numbers depend on the
    // order of its values.
    grabber.setCompression(G::Compression(indiceOpcion(ini.compresion, 3, int(grabber.compression()))));
    const bool audio = ini.capturarAudio == QLatin1String("SI");
    grabber.setAudioCapture(audio);
    // "Tipo" counts only while audio is captured. Otherwise the video stream alone is compressed,
    // whatever the file says.
    grabber.setCompressedStreams(
        audio ? G::CompressedStreams(indiceOpcion(ini.tipo, 3, int(grabber.compressedStreams())))
              : G::CompressedStreams::Video);
    grabber.setStillSource(G::StillSource(indiceOpcion(ini.frames, 4, int(grabber.stillSource()))));
    grabber.setAudioRendering(ini.optimizar == QLatin1String("SI"));
}

} // namespace velmora
