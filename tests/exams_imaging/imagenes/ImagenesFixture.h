#pragma once

// The daily consultation's run on each engine, with the shared data folder as the folder the
// pictures are copied into, a patient with a consultation, and helpers that make picture files.

#include "clinical/consulta/ConsultaFixture.h"
#include "core/ConMensajeInformacion.h"
#include "core/PacienteActual.h"
#include "exams_imaging/Imagenes.h"
#include "platform/image/Jpeg.h"
#include "platform/os/AtomicFile.h"
#include "support/Metafiles.h"
#include "support/ScriptedDialogs.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::test {

class ImagenesTest : public ConsultaTest
{
protected:
    static constexpr const char* kPaciente = "0000000001";
    static inline const QDate kFecha{2026, 12, 10};

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        RutaDatos = folder.dataDir();
        QDir().mkpath(origen());
        DescripcionImagen.clear();
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QString::fromLatin1(kPaciente)},
                                   {"NOMBRE", QStringLiteral("ANA")},
                                   {"APELLIDOS", QStringLiteral("PÉREZ")}});
        anadirConsulta(paciente(), kFecha, QStringLiteral("REVISION"));
        ponerPacienteActual(*datos, paciente());
        for (db::Table* t : {datos->Imagenes, datos->Imagenes2, datos->Exploraciones, datos->Indicativos,
                             datos->Consulta, datos->Pacientes})
            t->Open();
    }

    void TearDown() override
    {
        if (datos)
            RutaDatos.clear();
        ConsultaTest::TearDown();
    }

    static QString paciente() { return QString::fromLatin1(kPaciente); }
    // The folder the person chooses pictures from.
    QString origen() const { return folder.path(QStringLiteral("fotos")); }

    // A JPEG of `size` filled with `color`, written as `nombre` in the pictures' folder (or at
    // `ruta` when it has a folder); returns its path.
    QString foto(const QString& nombre, const QColor& color = Qt::white, const QSize& size = {64, 48})
    {
        QImage imagen(size, QImage::Format_RGB888);
        imagen.fill(color);
        const QString ruta = nombre.contains(QLatin1Char('/')) ? nombre : QDir(origen()).filePath(nombre);
        QDir().mkpath(QFileInfo(ruta).path());
        os::writeFileAtomically(ruta, image::writeJpeg(imagen, 95));
        return ruta;
    }

    // A photograph-like JPEG (shades and fine detail in every block, as a camera's picture has)
    // of `size`.
    static QByteArray fotografia(const QSize& size = {800, 600})
    {
        QImage imagen(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                imagen.setPixel(x, y,
                                qRgb((x * 255) / size.width(), (y * 255) / size.height(), (x * y * 7) % 256));
        return image::writeJpeg(imagen, 90);
    }

    // An anatomical drawing of `size`: a red rectangle at the top left, a blue ellipse at the
    // bottom right.
    template <typename Writer> static QByteArray dibujo(const QSize& size)
    {
        Writer writer(size);
        writer.pen(Qt::black, 1)
            .brush(Qt::red)
            .rectangle(QRect(QPoint(0, 0), size / 2))
            .brush(Qt::blue)
            .ellipse(QRect(QPoint(size.width() / 2, size.height() / 2), size / 2))
            .text(QPoint(size.width() * 3 / 5, size.height() / 10), QStringLiteral("Tórax"),
                  size.height() / 10);
        return writer.bytes();
    }
    static QByteArray dibujoEmf(const QSize& size = {600, 400}) { return dibujo<EmfWriter>(size); }
    static QByteArray dibujoWmf(const QSize& size = {600, 400}) { return dibujo<WmfWriter>(size); }

    // Files a picture window refuses with message 112: no picture, and pictures of each kind cut
    // to their first 40 %.
    static std::vector<std::pair<QString, QByteArray>> ficherosRechazados()
    {
        const auto cortado = [](const QByteArray& bytes) { return bytes.left(bytes.size() * 40 / 100); };
        return {{QStringLiteral("notas.jpg"), QByteArrayLiteral("no es una imagen")},
                {QStringLiteral("cortada.jpg"), cortado(fotografia())},
                {QStringLiteral("cortado.emf"), cortado(dibujoEmf())},
                {QStringLiteral("cortado.wmf"), cortado(dibujoWmf())}};
    }

    // Offers `ventana` each file of ficherosRechazados, chosen in the open dialog its key `tecla`
    // shows: each gives message 112 naming the file and leaves no copy in the data folder;
    // `nadaCambia` checks the window and the tables after each.
    void ofrecerRechazados(ScriptedDialogs& guion, QWidget& ventana, Qt::Key tecla,
                           const std::function<void()>& nadaCambia)
    {
        for (const auto& [nombre, bytes] : ficherosRechazados()) {
            SCOPED_TRACE(nombre.toStdString());
            guion.onFile(fichero(nombre, bytes)).onMessageNumber(112);
            QTest::keyClick(&ventana, tecla);
            EXPECT_TRUE(guion.allUsed());
            EXPECT_TRUE(MensajeInformacion->MemoDetalles->toPlainText().contains(nombre));
            EXPECT_FALSE(QFile::exists(rutaImagen(nombre)));
            nadaCambia();
        }
    }

    // `bytes` written as `nombre` in the pictures' folder; returns its path.
    QString fichero(const QString& nombre, const QByteArray& bytes)
    {
        const QString ruta = QDir(origen()).filePath(nombre);
        os::writeFileAtomically(ruta, bytes);
        return ruta;
    }

    // A stored picture row of the patient (Imagenes2) or of the catalogue (Imagenes).
    void imagenGuardada(OrigenImagen origenImagen, int numero, const QString& nombre, const QString& fichero,
                        const QString& codigo = QString::fromLatin1(kPaciente))
    {
        if (origenImagen == OrigenImagen::Paciente)
            addRow(*datos->Imagenes2, {{"NUMERO_IMAGEN", numero},
                                       {"NOMBRE", nombre},
                                       {"NOMBRE_IMAGEN", fichero},
                                       {"CODIGO_PACIENTE", codigo}});
        else
            addRow(*datos->Imagenes,
                   {{"NUMERO_IMAGEN", numero}, {"NOMBRE", nombre}, {"NOMBRE_IMAGEN", fichero}});
    }

    // Puts Consulta on the patient's consultation, as the daily consultation does before it opens
    // the exploration window, and gives it its exploration key.
    QString situarConsulta(const QString& codigo = QString::fromLatin1(kPaciente),
                           const QDate& fecha = kFecha)
    {
        datos->Consulta->setIndexName({});
        datos->Consulta->SetRange({codigo, fecha}, {codigo, fecha});
        datos->Consulta->First();
        FechaConsultaActiva = fecha.toString(QStringLiteral("dd/MM/yyyy"));
        return asegurarClaveExploracion(*datos);
    }

    QByteArray contenido(const QString& ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The files of the data folder other than the store's own.
    QStringList ficherosDatos() const
    {
        QStringList ficheros;
        for (const QString& f : QDir(RutaDatos).entryList(QDir::Files, QDir::Name))
            if (!f.startsWith(QLatin1String("velmora")))
                ficheros << f;
        return ficheros;
    }
};

} // namespace velmora::test
