#pragma once

// The video consultation's run on each engine: the patient with a consultation of the picture
// tests, the media layer's test devices (and no other), and helpers that make clip files,
// "Video.ini" and stored clip rows.

#include "exams_imaging/Videos.h"
#include "exams_imaging/imagenes/ImagenesFixture.h"
#include "platform/media/Media.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace velmora::test {

class VideoTest : public ImagenesTest
{
protected:
    void SetUp() override
    {
        ImagenesTest::SetUp();
        if (!datos)
            return;
        media::registerTestDevices();
        media::hideSystemDevices(true);
        datos->Videos->Open();
    }

    void TearDown() override
    {
        if (datos)
            media::hideSystemDevices(false);
        ImagenesTest::TearDown();
    }

    // The folder recordings are made in, as the window makes it.
    static QString trabajo() { return os::programPath(QStringLiteral("Videos/Temp")); }

    // A clip file of `bytes` bytes of noise at `ruta` (a bare name goes into the working folder).
    QString clip(const QString& ruta, int bytes = 20000)
    {
        const QString destino = ruta.contains(QLatin1Char('/')) ? ruta : QDir(trabajo()).filePath(ruta);
        QDir().mkpath(QFileInfo(destino).path());
        QByteArray datosClip(bytes, Qt::Uninitialized);
        for (int i = 0; i < bytes; ++i)
            datosClip[i] = char(QRandomGenerator::global()->bounded(256));
        writeFile(destino, datosClip);
        return destino;
    }

    // "Video.ini" naming the test devices and the CD drive `grabadora`, with the lines `mas` at
    // its end ("[Seccion]", "Clave=valor").
    static void videoIni(const QString& grabadora = {}, const QStringList& mas = {})
    {
        QString texto = QStringLiteral("[Video]\nFuente=%1\nGrabadora=%2\n[Audio]\nFuente=%3\n")
                            .arg(QString::fromLatin1(media::kTestVideoDevice), grabadora,
                                 QString::fromLatin1(media::kTestAudioDevice));
        for (const QString& linea : mas)
            texto += linea + QLatin1Char('\n');
        writeFile(os::programPath(QStringLiteral("Video.ini")), texto.toUtf8());
    }

    // A stored clip row.
    void videoGuardado(const QString& codigo, int numero, const QString& nombre, const QString& ruta,
                       const QString& nombreReal)
    {
        addRow(*datos->Videos, {{"NUMERO_VIDEO", numero},
                                {"CODIGO_PACIENTE", codigo},
                                {"NOMBRE", nombre},
                                {"RUTA", ruta},
                                {"NOMBRE_REAL", nombreReal}});
    }
};

} // namespace velmora::test
