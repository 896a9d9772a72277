// The table registry, the usage logs and money rounding of the data module.
#include "core/Datos.h"

#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"
#include "platform/ui/InformationMode.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// The registry key of a table: its file name up to the first ".".
QString claveRegistro(const QString& fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

} // namespace

bool anadirLineaRegistro(const QString& path, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
    return written == line.size();
}

void TDatos::AbrirTabla(db::Table* tabla, const QString& nombre)
{
    const TableDefinition& def = definitionOf(tabla);
    if (FicheroLog == QLatin1String("SI"))
        AnotarFicheroD(tabla, nombre, QStringLiteral("Abrir"));
    db::Table& registro = *NombresTablas;
    if (!registro.Active())
        registro.Open();
    if (!registro.FindKey({claveRegistro(def.fileName)}))
        return; // a table without a row is never opened by a claim
    QStringList& claims = m_claims[tabla];
    const bool abierta = tabla->Active() && !claims.isEmpty();
    if (!claims.contains(nombre))
        claims << nombre;
    const QString holder = registro.FieldByName(QStringLiteral("FORMULARIO"))->AsString();
    if (holder == nombre && !nombre.isEmpty())
        return;
    if (registro.FieldByName(QStringLiteral("ACTIVA"))->AsBoolean())
        return;
    registro.Edit();
    registro.FieldByName(QStringLiteral("FORMULARIO"))->setAsString(nombre);
    registro.FieldByName(QStringLiteral("ACTIVA"))->setAsBoolean(true);
    registro.Post();
    if (!abierta)
        tabla->Open();
}

void TDatos::CerrarTabla(db::Table* tabla, const QString& nombre)
{
    const TableDefinition& def = definitionOf(tabla);
    if (FicheroLog == QLatin1String("SI"))
        AnotarFicheroD(tabla, nombre, QStringLiteral("Cerrar"));
    db::Table& registro = *NombresTablas;
    if (!registro.Active())
        registro.Open();
    if (!registro.FindKey({claveRegistro(def.fileName)}))
        return;
    QStringList& claims = m_claims[tabla];
    const bool claimed = claims.removeOne(nombre);
    if (registro.FieldByName(QStringLiteral("FORMULARIO"))->AsString() == nombre &&
        registro.FieldByName(QStringLiteral("ACTIVA"))->AsBoolean()) {
        registro.Edit();
        registro.FieldByName(QStringLiteral("FORMULARIO"))->Clear();
        registro.FieldByName(QStringLiteral("ACTIVA"))->setAsBoolean(false);
        registro.Post();
        // The holder's release closes the table only when no other window still uses it.
        if (claims.isEmpty())
            tabla->Close();
        return;
    }
    // The holder left before: the last window that still used the table closes it.
    if (claimed && claims.isEmpty() && !registro.FieldByName(QStringLiteral("ACTIVA"))->AsBoolean())
        tabla->Close();
}

void TDatos::LiberarRegistro()
{
    db::Table& registro = *NombresTablas;
    if (!registro.Active())
        registro.Open();
    for (registro.First(); !registro.Eof(); registro.Next()) {
        registro.Edit();
        registro.FieldByName(QStringLiteral("ACTIVA"))->setAsBoolean(false);
        registro.FieldByName(QStringLiteral("FORMULARIO"))->Clear();
        registro.Post();
    }
    m_claims.clear();
}

void TDatos::anotar(const QString& fichero, const QStringList& campos)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    const QString linea = (QStringList{UsuarioWindowsLog, ahora.toString(QStringLiteral("dd/MM/yyyy")),
                                       ahora.toString(QStringLiteral("HH:mm:ss"))} +
                           campos)
                              .join(QLatin1Char('|')) +
                          QStringLiteral("\r\n");
    const QString path = QDir(RutaLog).filePath(fichero);
    for (int intento = 0; intento < 5; ++intento) {
        if (anadirLineaRegistro(path, linea.toUtf8()))
            return;
        QThread::msleep(20); // a server folder that is briefly busy
    }
    // A log that cannot be written never stops a window: the line is dropped, with one warning.
    if (!m_logWarned) {
        m_logWarned = true;
        std::fprintf(stderr, "Velmora: no se puede escribir en %s; se omiten las líneas del registro de uso.\n",
                     qPrintable(path));
    }
}

void TDatos::AnotarFicheroF(const QString& texto1, const QString& texto2)
{
    anotar(QStringLiteral("FicheroF.log"), {texto1, texto2});
}

void TDatos::AnotarFicheroD(db::Table* tabla, const QString& nombre, const QString& accion)
{
    anotar(QStringLiteral("FicheroD.log"), {definitionOf(tabla).fileName, nombre, accion});
}

void TDatos::CursorAyuda(QWidget* formulario, bool activar)
{
    ui::InformationMode::applyHelpCursors(formulario, activar);
}

double TDatos::Redondear(int decimales, double importe)
{
    // The amount scaled to whole units of the last kept digit must fit a 64-bit integer.
    const long double escala = std::pow(10.0L, std::max(decimales, 0));
    const long double v = std::fabs(static_cast<long double>(importe)) * escala;
    if (!std::isfinite(v) || v >= 9.2e18L)
        throw db::EConvertError(QStringLiteral("El importe %1 no se puede redondear.").arg(importe, 0, 'g', 17));
    long long entero = static_cast<long long>(v);
    if (v - static_cast<long double>(entero) > 0.5L)
        ++entero;
    const long double r = static_cast<long double>(entero) / escala;
    return static_cast<double>(importe < 0 ? -r : r);
}

} // namespace velmora
