#pragma once

// Backups and restores through their window on each engine, with "Sistema.ini" naming the data
// folder. The data folder is a folder of its own, as when several workstations share it, or the
// program's "Datos" folder, as a single workstation installs it: the local store lies beside the
// shared data and goes into the backups too.
#include "core/ConCopiaSeguridad.h"
#include "core/ConMain.h"
#include "core/CopiaSeguridad.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/zip/Archive.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>

namespace velmora::test {

class CopiaSeguridadTest : public ProgramaMotorTest
{
protected:
    enum class Disposicion { CarpetaPropia, PuestoUnico };

    explicit CopiaSeguridadTest(Disposicion disposicion = Disposicion::CarpetaPropia)
        : m_disposicion(disposicion)
    {
    }

    void SetUp() override
    {
        if (m_disposicion == Disposicion::PuestoUnico) {
            // The program's "Datos" folder is the data folder: the test's stores are made in one
            // folder, which the program reaches under both names.
            QDir(folder.localDataDir()).removeRecursively();
            ASSERT_TRUE(QFile::link(folder.dataDir(), folder.localDataDir()));
        }
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        const QString carpetaDatos =
            m_disposicion == Disposicion::PuestoUnico ? folder.localDataDir() : folder.dataDir();
        writeFile(QDir(folder.programDir()).filePath(QStringLiteral("Sistema.ini")),
                  QStringLiteral("[Sesion]\nDatos=%1\n").arg(carpetaDatos).toUtf8());
        if (GetParam() == db::Engine::PostgreSQL)
            writeFile(datosPath(QStringLiteral("velmora.pgsql")), storeAddress().mid(6).toUtf8());
        copias = os::programPath(QStringLiteral("Copias Seguridad"));
        ui::DialogRunner::setScript(&dialogos);
    }
    void TearDown() override
    {
        ui::DialogRunner::setScript(nullptr);
        ProgramaMotorTest::TearDown();
    }

    QString datosPath(const QString& nombre) const { return QDir(folder.dataDir()).filePath(nombre); }

    void anadirPaciente(const QString& codigo, const QString& nombre)
    {
        db->exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, ?)"),
                 {codigo, nombre});
    }
    QStringList pacientes()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT NOMBRE FROM Pacientes ORDER BY CODIGO_PACIENTE"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // A backup through the window: "&Copiar" with `nombre` typed in the save dialog.
    QString copiar(const QString& nombre, copia::Tipo tipo = copia::Tipo::Completa)
    {
        ModoRestaurar = 0;
        TCopiaSeguridad ventana;
        (tipo == copia::Tipo::Parcial ? ventana.BParcial : ventana.BCompleta)->setChecked(true);
        dialogos.onFile(QDir(copias).filePath(nombre));
        ventana.BitBtn1->click();
        estado = ventana.LCDEstado->text();
        return QDir(copias).filePath(nombre + QStringLiteral(".zip"));
    }
    // A restore through the window of `archivo`; `mensaje`: the numbered message it must show.
    void restaurar(const QString& archivo, int mensaje = 0)
    {
        ModoRestaurar = 1;
        TCopiaSeguridad ventana;
        EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Restaurar Copia de Seguridad"));
        dialogos.onFile(archivo);
        if (mensaje)
            dialogos.onMessageNumber(mensaje);
        ventana.BitBtn1->click();
        estado = ventana.LCDEstado->text();
    }

    QStringList entradas(const QString& archivo)
    {
        QStringList nombres;
        zip::ArchiveReader lector(archivo);
        for (const zip::Entry& e : lector.entries())
            nombres << e.name;
        return nombres;
    }

    ScriptedDialogs dialogos;
    QString copias;
    QString estado;

private:
    Disposicion m_disposicion;
};

// The single workstation: the data folder is the program's "Datos" folder.
class CopiaPuestoUnicoTest : public CopiaSeguridadTest
{
protected:
    CopiaPuestoUnicoTest() : CopiaSeguridadTest(Disposicion::PuestoUnico) {}
};

} // namespace velmora::test
