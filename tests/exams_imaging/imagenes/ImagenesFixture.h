#pragma once

// The daily consultation's run on each engine, with the shared data folder as the folder the
// pictures are copied into, a patient with a consultation, and helpers that make picture files.

#include "clinical/consulta/ConsultaFixture.h"
#include "core/PacienteActual.h"
#include "exams_imaging/Imagenes.h"
#include "platform/image/Jpeg.h"
#include "platform/os/AtomicFile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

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
