// Recording video in each compression mode of "Video.ini", on the test source at 640x480 and 30
// frames a second with its test tone.
// - <Mode>/Ours: the wall time from the start of a 10-second recording to its whole clip: the
//   recording, its file finished, and, compressing after capturing, the encoding of the
//   uncompressed recording.
// - <Mode>/Baseline: the same live source previewed for the same 10 seconds without recording:
//   the clip's length in real time.
// The ratio is recording time over clip length (1.0: real time). The counters give the frames
// the clip holds (300 for 10 seconds), the frames repeated because the encoder could not keep
// up with the source (0 when it kept up) and the seconds of encoding after capturing.
#include "bench/BenchMain.h"
#include "platform/media/Media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

using namespace velmora;
using Compression = media::Grabber::Compression;

constexpr int kSegundos = 10;

// Runs the event loop for `ms` milliseconds or until `hecho` says so.
template <class F> void esperar(int ms, F hecho)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!hecho() && reloj.elapsed() < ms) {
        QEventLoop bucle;
        QTimer::singleShot(10, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
}

// The frames an AVI file's main header counts; -1 when it is no AVI.
qint64 fotogramasAvi(const QString& fichero)
{
    QFile in(fichero);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray cabecera = in.read(52);
    if (cabecera.size() < 52 || !cabecera.startsWith("RIFF") || cabecera.mid(24, 4) != "avih")
        return -1;
    return qFromLittleEndian<quint32>(cabecera.constData() + 48);
}

// A grabber previewing the test device at 640x480, 30 a second, with its tone, into `carpeta`.
bool preparar(media::Grabber& grabber, const QString& carpeta)
{
    media::registerTestDevices();
    media::hideSystemDevices(true);
    grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice));
    grabber.setAudioDevice(QString::fromLatin1(media::kTestAudioDevice));
    grabber.setAudioCapture(true);
    grabber.setCaptureSize(QSize(640, 480));
    grabber.setFrameRate(30);
    grabber.setDateStamp(true);
    grabber.setStoragePath(carpeta);
    bool empezado = false;
    QObject::connect(&grabber, &media::Grabber::previewStarted, [&] { empezado = true; });
    if (!grabber.startPreview())
        return false;
    esperar(20000, [&] { return empezado; });
    return empezado;
}

void grabacion(benchmark::State& state, Compression modo, const char* video, const char* audio)
{
    QTemporaryDir carpeta;
    media::Grabber grabber;
    grabber.setCompression(modo);
    grabber.setCompressedStreams(media::Grabber::CompressedStreams::AudioAndVideo);
    grabber.setVideoEncoder(QString::fromLatin1(video));
    grabber.setAudioEncoder(QString::fromLatin1(audio));
    if (!preparar(grabber, carpeta.path())) {
        state.SkipWithError("the test source does not start");
        return;
    }
    QString clip;
    QObject::connect(&grabber, &media::Grabber::recordingStopped, [&](const QString& f) { clip = f; });
    // Frames the encoder could not keep up with, as the grabber logs them.
    qint64 repetidos = 0;
    QObject::connect(&grabber, &media::Grabber::errorLog, [&](const QString&, const QString& texto) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d+) fotogramas repetidos")).match(texto);
        if (m.hasMatch())
            repetidos += m.captured(1).toLongLong();
    });
    qint64 fotogramas = 0;
    double msCompresion = 0;
    for (auto _ : state) {
        clip.clear();
        QElapsedTimer reloj;
        reloj.start();
        if (!grabber.startRecording()) {
            state.SkipWithError("the recording does not start");
            return;
        }
        esperar(kSegundos * 1000, [] { return false; });
        grabber.stopRecording();
        QElapsedTimer compresion;
        compresion.start();
        esperar(600000, [&] { return !clip.isEmpty(); });
        msCompresion = modo == Compression::AfterCapturing ? double(compresion.elapsed()) : 0;
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
        fotogramas = fotogramasAvi(clip);
        QFile::remove(clip);
    }
    state.counters["frames"] = double(fotogramas);
    state.counters["repeated_frames"] = double(repetidos) / double(state.iterations());
    state.counters["encoding_s"] = msCompresion / 1000;
}

void fuenteSola(benchmark::State& state)
{
    QTemporaryDir carpeta;
    media::Grabber grabber;
    if (!preparar(grabber, carpeta.path())) {
        state.SkipWithError("the test source does not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        esperar(kSegundos * 1000, [] { return false; });
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
    }
    state.counters["frames"] = kSegundos * 30;
}

void registrarCasos()
{
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    };
    struct Caso
    {
        const char* nombre;
        Compression modo;
        const char* video;
        const char* audio;
    };
    for (const Caso& c :
         {Caso{"RecordNoCompression", Compression::None, "jpegenc", "PCM"},
          Caso{"RecordWhileCapturingJpeg", Compression::WhileCapturing, "jpegenc", "lamemp3enc"},
          Caso{"RecordWhileCapturingVp8", Compression::WhileCapturing, "vp8enc", "lamemp3enc"},
          Caso{"RecordAfterCapturingJpeg", Compression::AfterCapturing, "jpegenc", "lamemp3enc"},
          Caso{"RecordAfterCapturingVp8", Compression::AfterCapturing, "vp8enc", "lamemp3enc"}}) {
        medido(benchmark::RegisterBenchmark((std::string(c.nombre) + "/Ours").c_str(), grabacion, c.modo,
                                            c.video, c.audio));
        medido(benchmark::RegisterBenchmark((std::string(c.nombre) + "/Baseline").c_str(), fuenteSola));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registrarCasos);
}
