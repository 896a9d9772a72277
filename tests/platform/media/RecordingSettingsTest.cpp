// What the grabber's recording settings make of a clip, read back with GStreamer's discoverer:
// the compression mode, the compressed streams and the encoders chosen; stills by their source,
// the sound played while recording, and the colour depth asked of the device.
#include "platform/media/Media.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

using namespace velmora;

namespace {

// Milliseconds allowed to each wait; a wait ends as soon as its condition holds.
constexpr int kEspera = 30000;

// The streams of a media file as the discoverer reads them.
struct Contenido
{
    QString error;     // empty when the file was read
    QString envase;    // the container's media type ("video/x-msvideo")
    QStringList video; // each video stream's media type and format ("video/x-raw I420", "video/x-vp8")
    QStringList audio; // each sound stream's ("audio/x-raw S16LE", "audio/mpeg")
    QSize tamano;      // the first video stream's frame size
    qint64 msDuracion = 0;
};

// Joins the media type and, where the caps name one, the sample format: raw video gives
// "video/x-raw I420", while compressed streams without a format field give just their type, such
// as "video/x-vp8". Empty when the stream has no caps.
QString tipoDe(GstDiscovererStreamInfo* info)
{
    // The caps come with a reference of their own, given back below. The structure and its strings
    // belong to the caps, so they are copied into `tipo` before the unref.
    GstCaps* caps = gst_discoverer_stream_info_get_caps(info);
    if (!caps)
        return {};
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    QString tipo = QString::fromUtf8(gst_structure_get_name(s));
    if (const gchar* formato = gst_structure_get_string(s, "format"))
        tipo += QLatin1Char(' ') + QString::fromUtf8(formato);
    gst_caps_unref(caps);
    return tipo;
}

// Runs the discoverer on one file and blocks until it answers. On failure only `error` is filled
// in; otherwise it stays empty and the other fields describe the clip.
Contenido descubrir(const QString& fichero)
{
    Contenido c;
    GError* error = nullptr;
    // GStreamer counts time in nanoseconds, so GST_SECOND turns the 20 into a limit of twenty
    // seconds for the file.
    GstDiscoverer* discoverer = gst_discoverer_new(20 * GST_SECOND, &error);
    if (!discoverer) {
        c.error = QString::fromUtf8(error ? error->message : "no discoverer");
        g_clear_error(&error);
        return c;
    }
    // The path is put into the file system's encoding before it becomes a URI. The URI is
    // allocated by GLib and released with g_free.
    gchar* uri = gst_filename_to_uri(QFile::encodeName(fichero).constData(), nullptr);
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, &error);
    g_free(uri);
    // An info object can come back for a file that was not read, so its result is checked too. The
    // error may be unset in that case, hence the fixed text.
    if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        c.error = QString::fromUtf8(error ? error->message : "not read");
    } else {
        // Nanoseconds to milliseconds: 1,000,000,000 / GST_MSECOND (1,000,000) = 1000.
        c.msDuracion = qint64(gst_discoverer_info_get_duration(info) / GST_MSECOND);
        // The topmost stream info of an AVI file is its container, so its caps give the envelope's
        // type. It is a reference of its own, unlike the list elements below.
        if (GstDiscovererStreamInfo* raiz = gst_discoverer_info_get_stream_info(info)) {
            c.envase = tipoDe(raiz);
            gst_discoverer_stream_info_unref(raiz);
        }
        // The list holds the references to its streams. They are released together by the list's
        // free function, so no element is released in the loop.
        GList* videos = gst_discoverer_info_get_video_streams(info);
        for (GList* l = videos; l; l = l->next) {
            auto* v = static_cast<GstDiscovererStreamInfo*>(l->data);
            c.video << tipoDe(v);
            // A default QSize is invalid, so the first video stream sets the size and later ones
            // leave it alone.
            if (!c.tamano.isValid())
                c.tamano = QSize(int(gst_discoverer_video_info_get_width(GST_DISCOVERER_VIDEO_INFO(v))),
                                 int(gst_discoverer_video_info_get_height(GST_DISCOVERER_VIDEO_INFO(v))));
        }
        gst_discoverer_stream_info_list_free(videos);
        GList* sonidos = gst_discoverer_info_get_audio_streams(info);
        for (GList* l = sonidos; l; l = l->next)
            c.audio << tipoDe(static_cast<GstDiscovererStreamInfo*>(l->data));
        gst_discoverer_stream_info_list_free(sonidos);
    }
    g_clear_error(&error);
    // Both outcomes end here: a failed discovery may still have given an info object to release,
    // or none at all.
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return c;
}

// The length in seconds of each stream of an AVI file ("vids", "auds"), from its stream headers.
QMap<QByteArray, double> duracionesAvi(const QString& fichero)
{
    QMap<QByteArray, double> duraciones;
    QFile in(fichero);
    if (!in.open(QIODevice::ReadOnly))
        return duraciones;
    // The stream headers stand near the start of the file, ahead of the frames, so the first 64 KB
    // are enough. The tags are searched for in the bytes instead of walking the chunk tree.
    const QByteArray datos = in.read(64 * 1024);
    for (qsizetype i = datos.indexOf("strh"); i >= 0 && i + 40 <= datos.size();
         i = datos.indexOf("strh", i + 4)) {
        // Skips the "strh" tag and the chunk's length, 4 bytes each, to the header's data, which
        // begins with the stream's type.
        const char* h = datos.constData() + i + 8;
        const QByteArray tipo(h, 4);
        const quint32 escala = qFromLittleEndian<quint32>(h + 20);
        const quint32 ritmo = qFromLittleEndian<quint32>(h + 24);
        const quint32 largo = qFromLittleEndian<quint32>(h + 32);
        // Length times scale over rate gives seconds: 60 frames at scale 1 and rate 30 last 60 * 1
        // / 30 = 2. Converting to double first keeps the product from overflowing 32 bits and the
        // fraction from being cut off. A rate of zero leaves the stream out. Two streams of one
        // type share a key, and the later one stays.
        if (ritmo > 0)
            duraciones[tipo] = double(largo) * escala / ritmo;
    }
    return duraciones;
}

// GoogleTest's messages take a std::string, so a list is joined into one for the failure text.
std::string aTexto(const QStringList& lista)
{
    return lista.join(QStringLiteral(", ")).toStdString();
}

// Gives each test its own temporary folder and the test devices as the only ones on offer. A test
// sets its options on a grabber, then calls preparar to start the preview and grabar, or
// startRecording with fotogramas, to make a clip.
class RecordingSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media::ensureInit());
        // Cleared before registering, so that no test starts with devices left from elsewhere.
        media::clearTestDevices();
        media::registerTestDevices();
        media::hideSystemDevices(true);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        // The sound output and the test devices are set through free functions and belong to no
        // grabber, so they are put back for the tests that follow.
        media::setTestSoundOutput(false);
        media::clearTestDevices();
    }

    // A grabber previewing the test device at 320x240, 30 frames a second, with the test sound
    // device, into the test's folder.
    void preparar(media::Grabber& grabber, bool sonido)
    {
        ASSERT_TRUE(grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice)));
        ASSERT_TRUE(grabber.setAudioDevice(QString::fromLatin1(media::kTestAudioDevice)));
        // The test sound device is chosen in either case; `sonido` decides whether its sound goes
        // into the clip.
        grabber.setAudioCapture(sonido);
        grabber.setCaptureSize(QSize(320, 240));
        grabber.setFrameRate(30);
        grabber.setStoragePath(m_dir.path());
        // Created before startPreview, so that it is already connected when the preview reports
        // its start.
        QSignalSpy arranque(&grabber, &media::Grabber::previewStarted);
        ASSERT_TRUE(grabber.startPreview());
        ASSERT_TRUE(arranque.wait(kEspera));
    }

    // Runs the event loop until `n` new frames have arrived, counting from zero at each call. It
    // returns false on timeout instead of asserting, so that grabar can use it too and give back
    // an empty path.
    static bool fotogramas(media::Grabber& grabber, int n)
    {
        QSignalSpy llegados(&grabber, &media::Grabber::frame);
        return QTest::qWaitFor([&] { return llegados.count() >= n; }, kEspera);
    }

    // Records `n` frames and waits for the clip to be whole; its file.
    QString grabar(media::Grabber& grabber, int n = 20)
    {
        QSignalSpy detenida(&grabber, &media::Grabber::recordingStopped);
        if (!grabber.startRecording() || !fotogramas(grabber, n))
            return {};
        grabber.stopRecording();
        // The signal may come during stopRecording or, when the clip is compressed afterwards,
        // later. wait() sees only new signals, so one that is already there has to be looked for
        // first, or the wait would run to its limit.
        if (detenida.isEmpty() && !detenida.wait(kEspera))
            return {};
        return detenida.first().at(0).toString();
    }

    // Folders are not counted, which matters to the test that puts a folder in the way of the
    // encoder. The list is sorted by name.
    QStringList ficheros() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    // Deleted with its contents when the test's fixture is destroyed.
    QTemporaryDir m_dir;
};

// Checks both ends of the filter: encoders whose output an AVI file holds are listed, Theora and
// Vorbis are not. The VP8 and MP3 encoders must be installed, or this test fails instead of being
// skipped.
TEST_F(RecordingSettingsTest, TheListsOfferTheInstalledEncodersThatAnAviFileHolds)
{
    const QStringList video = media::videoEncoders();
    EXPECT_EQ(video.value(0), QStringLiteral("jpegenc"));
    EXPECT_TRUE(video.contains(QStringLiteral("vp8enc"))) << aTexto(video);
    EXPECT_FALSE(video.contains(QStringLiteral("theoraenc"))) << "an AVI file cannot hold Theora";
    const QStringList audio = media::audioEncoders();
    // Uncompressed sound leads the audio list as a choice of its own.
    EXPECT_EQ(audio.value(0), QString::fromLatin1(media::kPcmAudio));
    EXPECT_TRUE(audio.contains(QStringLiteral("lamemp3enc"))) << aTexto(audio);
    EXPECT_FALSE(audio.contains(QStringLiteral("vorbisenc"))) << "an AVI file cannot hold Vorbis";
}

// One table: the settings of a recording against the streams and formats of its clip.
TEST_F(RecordingSettingsTest, EachCompressionSettingGivesItsStreamsAndFormats)
{
    using C = media::Grabber::Compression;
    using S = media::Grabber::CompressedStreams;
    // One recording: the settings given to the grabber, then the stream types that tipoDe should
    // report for its clip.
    struct Caso
    {
        const char* nombre;
        C compresion;
        S flujos;
        const char* video; // encoder chosen
        const char* audio; // encoder chosen
        bool sonido;       // audio capture
        const char* esperadoVideo;
        const char* esperadoAudio; // "" when the clip has no sound
    };
    // An encoder works only when the mode compresses and its stream is among those chosen. "While
    // capturing, video, VP8" names the MP3 encoder as well, yet its sound stays raw; "no
    // compression" names both and uses neither. Choosing PCM keeps the sound raw even when both
    // streams are to be compressed, and an unknown video encoder falls back to JPEG.
    const Caso casos[] = {
        {"no compression", C::None, S::AudioAndVideo, "vp8enc", "lamemp3enc", true, "video/x-raw I420",
         "audio/x-raw S16LE"},
        {"while capturing, video, JPEG", C::WhileCapturing, S::Video, "jpegenc", "lamemp3enc", true,
         "image/jpeg", "audio/x-raw S16LE"},
        {"while capturing, video, VP8", C::WhileCapturing, S::Video, "vp8enc", "lamemp3enc", true,
         "video/x-vp8", "audio/x-raw S16LE"},
        {"while capturing, audio", C::WhileCapturing, S::Audio, "vp8enc", "lamemp3enc", true,
         "video/x-raw I420", "audio/mpeg"},
        {"while capturing, both", C::WhileCapturing, S::AudioAndVideo, "vp8enc", "lamemp3enc", true,
         "video/x-vp8", "audio/mpeg"},
        {"while capturing, both, PCM chosen", C::WhileCapturing, S::AudioAndVideo, "jpegenc", "PCM", true,
         "image/jpeg", "audio/x-raw S16LE"},
        {"while capturing, no sound captured", C::WhileCapturing, S::AudioAndVideo, "vp8enc", "lamemp3enc",
         false, "video/x-vp8", ""},
        {"unknown encoder: JPEG", C::WhileCapturing, S::Video, "noexiste", "PCM", false, "image/jpeg", ""},
        {"after capturing, video", C::AfterCapturing, S::Video, "vp8enc", "lamemp3enc", true, "video/x-vp8",
         "audio/x-raw S16LE"},
        {"after capturing, audio", C::AfterCapturing, S::Audio, "vp8enc", "lamemp3enc", true,
         "video/x-raw I420", "audio/mpeg"},
        {"after capturing, both", C::AfterCapturing, S::AudioAndVideo, "jpegenc", "lamemp3enc", true,
         "image/jpeg", "audio/mpeg"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each row starts with an empty folder, so its clip is vg0001.avi again and a file left
        // behind by its recording shows up in the list below.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        media::Grabber grabber;
        // Connected before the settings are made, so that an error logged at any point of the row
        // makes it fail at the end.
        QSignalSpy errores(&grabber, &media::Grabber::errorLog);
        grabber.setCompression(caso.compresion);
        grabber.setCompressedStreams(caso.flujos);
        grabber.setVideoEncoder(QString::fromLatin1(caso.video));
        grabber.setAudioEncoder(QString::fromLatin1(caso.audio));
        preparar(grabber, caso.sonido);
        // Covers the three modes alike: grabar returns once the clip is announced, which after a
        // recording compressed later means once the encoding is done.
        const QString clip = grabar(grabber);
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_EQ(QFileInfo(clip).fileName(), QStringLiteral("vg0001.avi"));
        EXPECT_EQ(ficheros(), QStringList{QStringLiteral("vg0001.avi")}) << "nothing else is left";
        const Contenido c = descubrir(clip);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.envase, QStringLiteral("video/x-msvideo"));
        EXPECT_EQ(c.video, QStringList{QString::fromLatin1(caso.esperadoVideo)}) << aTexto(c.video);
        EXPECT_EQ(c.audio,
                  *caso.esperadoAudio ? QStringList{QString::fromLatin1(caso.esperadoAudio)} : QStringList{})
            << aTexto(c.audio);
        EXPECT_EQ(c.tamano, QSize(320, 240));
        // Twenty frames at 30 a second are about 667 ms; 300 leaves room for frames that are lost
        // or late.
        EXPECT_GT(c.msDuracion, 300);
        for (const auto& e : errores)
            ADD_FAILURE() << e.at(0).toString().toStdString() << " " << e.at(1).toString().toStdString();

        // It plays: its first frame reaches the player.
        media::Player player;
        QSignalSpy reproducidos(&player, &media::Player::frame);
        // play is not called: opening the clip has to be enough to deliver its first frame.
        ASSERT_TRUE(player.open(clip));
        ASSERT_TRUE(reproducidos.wait(kEspera));
        EXPECT_EQ(reproducidos.first().at(0).value<QImage>().size(), QSize(320, 240));
    }
}

// Follows two recordings that are compressed after capturing, the second begun without waiting for
// the first to be encoded: their names, the order in which they are announced and the progress
// reported.
TEST_F(RecordingSettingsTest, AfterCapturingTheClipAppearsOnlyWholeWithItsProgress)
{
    media::Grabber grabber;
    grabber.setCompression(media::Grabber::Compression::AfterCapturing);
    grabber.setCompressedStreams(media::Grabber::CompressedStreams::AudioAndVideo);
    grabber.setVideoEncoder(QStringLiteral("vp8enc"));
    grabber.setAudioEncoder(QStringLiteral("lamemp3enc"));
    preparar(grabber, true);
    QSignalSpy progreso(&grabber, &media::Grabber::compressionProgress);
    QSignalSpy detenida(&grabber, &media::Grabber::recordingStopped);
    ASSERT_TRUE(grabber.startRecording());
    ASSERT_TRUE(fotogramas(grabber, 30));
    grabber.stopRecording();
    // Recorded, not yet encoded: no clip of that name, nothing to replay as the last one.
    EXPECT_FALSE(grabber.recording());
    EXPECT_TRUE(grabber.compressing());
    EXPECT_TRUE(detenida.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir.path()).filePath(QStringLiteral("vg0001.avi"))));
    EXPECT_TRUE(grabber.lastRecordingFile().isEmpty());
    // A recording started meanwhile takes the next name.
    ASSERT_TRUE(grabber.startRecording());
    ASSERT_TRUE(fotogramas(grabber, 10));
    grabber.stopRecording();

    // Two signals are awaited, one per clip, each sent when its encoding has ended. They must come
    // in the order of recording.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detenida.count() == 2; }, kEspera));
    EXPECT_FALSE(grabber.compressing());
    EXPECT_EQ(QFileInfo(detenida.at(0).at(0).toString()).fileName(), QStringLiteral("vg0001.avi"));
    EXPECT_EQ(QFileInfo(detenida.at(1).at(0).toString()).fileName(), QStringLiteral("vg0002.avi"));
    EXPECT_EQ(ficheros(), (QStringList{QStringLiteral("vg0001.avi"), QStringLiteral("vg0002.avi")}));
    // One encoding after the other, each from 0 to 100.
    QList<int> hecho;
    for (const auto& p : progreso)
        hecho << p.at(0).toInt();
    // Two encodings with a start and an end each give at least four reports, even if nothing is
    // reported in between.
    ASSERT_GE(hecho.size(), 4);
    EXPECT_EQ(hecho.count(0), 2);
    EXPECT_EQ(hecho.count(100), 2);
    EXPECT_EQ(hecho.first(), 0);
    EXPECT_EQ(hecho.last(), 100);
    // A 0 marks the start of the next encoding; any other value must exceed the one before it. So
    // 0, 40, 100, 0, 100 passes, and 0, 40, 40 does not.
    for (int i = 1; i < hecho.size(); ++i)
        if (hecho[i] != 0) {
            EXPECT_GT(hecho[i], hecho[i - 1]);
        }
    EXPECT_EQ(descubrir(detenida.at(0).at(0).toString()).video, QStringList{QStringLiteral("video/x-vp8")});
}

TEST_F(RecordingSettingsTest, AnEncodingThatFailsKeepsTheRecordingUncompressed)
{
    // The encoded clip cannot be written: a folder stands where its partial file goes.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("vg0001.avi.parcial")));
    // No video encoder trouble is involved: the settings are valid, and the encoding fails only
    // because its output file cannot be created.
    media::Grabber grabber;
    grabber.setCompression(media::Grabber::Compression::AfterCapturing);
    grabber.setVideoEncoder(QStringLiteral("vp8enc"));
    preparar(grabber, false);
    QSignalSpy detenida(&grabber, &media::Grabber::recordingStopped);
    QSignalSpy errores(&grabber, &media::Grabber::errorLog);
    ASSERT_TRUE(grabber.startRecording());
    ASSERT_TRUE(fotogramas(grabber, 10));
    grabber.stopRecording();
    // The failure may be reported during stopRecording or later, so a signal already received is
    // accepted before waiting for one.
    ASSERT_TRUE(!detenida.isEmpty() || detenida.wait(kEspera));
    EXPECT_FALSE(grabber.compressing());
    const QString clip = detenida.first().at(0).toString();
    EXPECT_EQ(QFileInfo(clip).fileName(), QStringLiteral("vg0001.avi"));
    EXPECT_EQ(grabber.lastRecordingFile(), clip);
    // The obstructing folder is still there but is not listed, as ficheros returns files alone.
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("vg0001.avi")}) << "the recording became the clip";
    // Raw video in the file shows that it is the recording itself, given the clip's name, and not
    // a partial encoding.
    EXPECT_EQ(descubrir(clip).video, QStringList{QStringLiteral("video/x-raw I420")});
    QStringList avisos;
    for (const auto& e : errores)
        avisos << e.at(1).toString();
    // The second argument of errorLog is its text. It is compared word for word, so a change of
    // wording in the grabber has to be made here too.
    EXPECT_TRUE(avisos.contains(QStringLiteral("El vídeo se ha guardado sin comprimir"))) << aTexto(avisos);
}

// The inner block destroys the grabber while its encoding is pending. By the time the destructor
// returns, the recording must carry the clip's name and no partial file may remain.
TEST_F(RecordingSettingsTest, AGrabberClosedWhileCompressingKeepsTheRecordingAsItsClip)
{
    {
        media::Grabber grabber;
        grabber.setCompression(media::Grabber::Compression::AfterCapturing);
        preparar(grabber, false);
        ASSERT_TRUE(grabber.startRecording());
        ASSERT_TRUE(fotogramas(grabber, 10));
        grabber.stopRecording();
        // Without this the test could pass for the wrong reason, with an encoding that had already
        // finished.
        ASSERT_TRUE(grabber.compressing());
    }
    ASSERT_EQ(ficheros(), QStringList{QStringLiteral("vg0001.avi")});
    const Contenido c = descubrir(QDir(m_dir.path()).filePath(QStringLiteral("vg0001.avi")));
    EXPECT_EQ(c.video, QStringList{QStringLiteral("video/x-raw I420")}) << c.error.toStdString();
}

// Compares the lengths in the two stream headers, since sound that ran on through the pause would
// make its stream longer than the video.
TEST_F(RecordingSettingsTest, APauseLeavesTheSoundOutAsItLeavesTheFramesOut)
{
    media::Grabber grabber;
    preparar(grabber, true);
    ASSERT_TRUE(grabber.startRecording());
    ASSERT_TRUE(fotogramas(grabber, 30));
    grabber.pauseRecording();
    ASSERT_TRUE(fotogramas(grabber, 60)); // two seconds paused
    grabber.resumeRecording();
    ASSERT_TRUE(fotogramas(grabber, 30));
    grabber.stopRecording();
    const QMap<QByteArray, double> duraciones = duracionesAvi(grabber.lastRecordingFile());
    ASSERT_TRUE(duraciones.contains("vids") && duraciones.contains("auds"));
    // 30 + 30 recorded frames at 30 a second make 2 seconds; with the 60 of the pause they would
    // make 4. The limit of 3 lies halfway.
    EXPECT_LT(duraciones["vids"], 3.0) << "the frames of the pause are left out";
    // Sound that kept running through the pause would be about two seconds longer than the video,
    // well beyond the half second allowed.
    EXPECT_NEAR(duraciones["auds"], duraciones["vids"], 0.5) << "and so is the sound";
}

// Tries a still twice for each source, first with the preview alone and then during a recording,
// because the capture stream gives pictures only while recording.
TEST_F(RecordingSettingsTest, AStillComesFromTheChosenStream)
{
    using F = media::Grabber::StillSource;
    struct Caso
    {
        const char* nombre;
        F fuente;
        bool previo;   // a still while only previewing
        bool grabando; // a still while recording
    };
    // "Both" and "preview" give a still at either moment, "capture" only during the recording,
    // "none" at neither.
    const Caso casos[] = {
        {"both", F::Both, true, true},
        {"preview", F::Preview, true, true},
        {"capture", F::Capture, false, true},
        {"none", F::None, false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        media::Grabber grabber;
        grabber.setStillSource(caso.fuente);
        EXPECT_EQ(grabber.stillSource(), caso.fuente);
        preparar(grabber, false);
        ASSERT_TRUE(fotogramas(grabber, 2));
        // Created just before the first still, so its count tells about that attempt: no entry
        // when the still was taken, at least one when it was refused.
        QSignalSpy avisos(&grabber, &media::Grabber::errorLog);
        const QString previo = grabber.captureStill();
        EXPECT_EQ(!previo.isEmpty(), caso.previo);
        EXPECT_EQ(avisos.isEmpty(), caso.previo) << "a still not taken is said in the log";
        ASSERT_TRUE(grabber.startRecording());
        ASSERT_TRUE(fotogramas(grabber, 5));
        const QString grabando = grabber.captureStill();
        EXPECT_EQ(!grabando.isEmpty(), caso.grabando);
        if (!grabando.isEmpty()) {
            EXPECT_EQ(QImage(grabando).size(), QSize(320, 240));
        }
        grabber.stopRecording();
        // Both paths may be empty, as a refused still returns no file name.
        for (const QString& f : {previo, grabando})
            if (!f.isEmpty())
                QFile::remove(f);
    }
}

// Records once with the sound played and once without, on the test sound output, and checks that
// the choice affects what is heard but not what is stored.
TEST_F(RecordingSettingsTest, OptimizarPlaysTheSoundWhileRecording)
{
    for (const bool reproducir : {true, false}) {
        SCOPED_TRACE(reproducir ? "rendering" : "not rendering");
        // Switched on in both rounds, so the silence of the second comes from the grabber's
        // setting and not from a missing output. The amount played has to start again from zero
        // there, as the first round reached 200 or more.
        media::setTestSoundOutput(true);
        media::Grabber grabber;
        grabber.setAudioRendering(reproducir);
        EXPECT_EQ(grabber.audioRendering(), reproducir);
        preparar(grabber, true);
        ASSERT_TRUE(grabber.startRecording());
        ASSERT_TRUE(fotogramas(grabber, 15));
        if (reproducir) {
            // Polled, since the sound may reach the output later than the frames reach the
            // program.
            EXPECT_TRUE(QTest::qWaitFor([] { return media::testSoundPlayed() >= 200; }, kEspera));
        }
        grabber.stopRecording();
        if (!reproducir) {
            // Looked at after the recording has ended, so that it covers the whole of it.
            EXPECT_EQ(media::testSoundPlayed(), 0);
        }
        // The clip keeps its sound either way.
        EXPECT_EQ(descubrir(grabber.lastRecordingFile()).audio.size(), 1);
        QFile::remove(grabber.lastRecordingFile());
    }
}

TEST_F(RecordingSettingsTest, TheColourDepthIsAskedOfTheDeviceOrConverted)
{
    // A grey ramp from top to bottom: the levels of red a frame keeps tell its depth (a palette
    // of 256 colours keeps a few greys, RGB 5-6-5 keeps 32 levels of red, RGB all of them).
    media::setTestVideoPattern(QStringLiteral("gradient"));
    // `formato` picks the device's format, `delDispositivo` is what deviceFormat should then begin
    // with, and the last two bound the distinct reds in a frame.
    struct Caso
    {
        const char* nombre;
        int bits;
        const char* formato;        // the device's format chosen ("" its own)
        const char* delDispositivo; // what the device gives, its start
        int minRojos, maxRojos;     // levels of red in a frame
    };
    // The three ranges do not overlap, so a frame of the wrong depth fails: up to 8 levels for the
    // palette, 9 to 32 for five bits of red (2^5 = 32), 33 to 256 for eight bits. In the I420 rows
    // the device keeps its own format and the frame still has fewer levels, so the depth is
    // reached by conversion. The space after a format name keeps "BGR " from matching a longer
    // name such as BGRx.
    const Caso casos[] = {
        {"8 bits", 8, "", "RGB8P ", 2, 8},
        {"16 bits", 16, "", "RGB16 ", 9, 32},
        {"24 bits", 24, "", "BGR ", 33, 256},
        {"8 bits from a device that gives I420", 8, "I420 640x480", "I420 ", 2, 8},
        {"16 bits from a device that gives I420", 16, "I420 640x480", "I420 ", 9, 32},
        {"1 bit: the device's own", 1, "", "", 33, 256},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        media::Grabber grabber;
        grabber.setColorDepth(caso.bits);
        // A depth of 1 is not taken: it reads back as 0, which leaves the device's own depth in
        // force.
        EXPECT_EQ(grabber.colorDepth(), caso.bits == 1 ? 0 : caso.bits);
        grabber.setVideoFormat(QString::fromLatin1(caso.formato));
        preparar(grabber, false);
        ASSERT_TRUE(fotogramas(grabber, 3));
        EXPECT_TRUE(grabber.deviceFormat().startsWith(QString::fromLatin1(caso.delDispositivo)))
            << grabber.deviceFormat().toStdString();
        const QImage imagen = grabber.lastFrame();
        // A set keeps each level once, so its size is the number of different reds in the frame,
        // however many pixels share them.
        QSet<int> rojos;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                rojos.insert(qRed(imagen.pixel(x, y)));
        EXPECT_GE(rojos.size(), caso.minRojos);
        EXPECT_LE(rojos.size(), caso.maxRojos);
    }
}

} // namespace
