// The table registry, the usage logs and money rounding of the data module.
#include "core/Datos.h"

#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/InformationMode.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <string>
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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = os::writeFully(fd, line.constData(), size_t(line.size())) == 0;
    // A server folder may report a write it had delayed only when the file is closed.
    const bool closed = ::close(fd) == 0;
    return written && closed;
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
        std::fprintf(stderr,
                     "Velmora: no se puede escribir en %s; se omiten las líneas del registro de uso.\n",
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

namespace {

// The amount cut to `decimales` decimals as the decimal it stands for, the remainder past the
// last kept digit dropped; the result keeps the amount's sign.
double truncarDecimales(int decimales, double importe)
{
    // The amount is cut as the decimal it stands for, not as its binary fraction: 0.29 is held as
    // 0.28999999999999998..., which is 0.29 all the same. A double keeps every decimal of up to 15
    // significant digits, so those 15 digits are the amount; the digit after the last kept one
    // must be among them, or the amount is beyond the range where cutting can be exact.
    constexpr int kDigitos = std::numeric_limits<double>::digits10;
    const int conservados = std::max(decimales, 0);
    const auto fueraDeRango = [importe] {
        return db::EConvertError(
            QStringLiteral("El importe %1 no se puede redondear.").arg(importe, 0, 'g', 17));
    };
    if (!std::isfinite(importe))
        throw fueraDeRango();
    if (importe == 0)
        return 0;

    // "d.dddddddddddddde±x": the significant digits and the power of ten of the first one.
    char texto[32];
    const std::to_chars_result escrito = std::to_chars(texto, texto + sizeof texto, std::fabs(importe),
                                                       std::chars_format::scientific, kDigitos - 1);
    const char* e = std::find(texto, escrito.ptr, 'e');
    int exponente = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), escrito.ptr, exponente);
    if (exponente + conservados + 1 >= kDigitos)
        throw fueraDeRango();

    // Digit i weighs 10^(exponente - i); scaled to units of the last kept digit, 10^(posicion).
    unsigned long long unidades = 0;
    const char* cifra = texto;
    for (int i = 0; i < kDigitos; ++i, ++cifra) {
        if (*cifra == '.')
            ++cifra;
        if (exponente - i + conservados >= 0)
            unidades = unidades * 10 + unsigned(*cifra - '0');
    }
    if (unidades == 0)
        return 0;

    // The nearest double to the cut decimal.
    const std::string redondeado =
        (importe < 0 ? "-" : "") + std::to_string(unidades) + "e-" + std::to_string(conservados);
    double resultado = 0;
    std::from_chars(redondeado.data(), redondeado.data() + redondeado.size(), resultado);
    return resultado;
}

} // namespace

double TDatos::Redondear(int decimales, double importe)
{
    // The steps run in extended precision on the amount's binary value, as amounts were always
    // rounded: 10.005 is held as 10.00500000000000078..., a fraction above one half, so it rounds
    // up; 1.005 is held as 1.00499999999999989... and rounds down. Scaling a double by up to a
    // thousand is exact in the 64-bit mantissa.
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "money rounding needs the 64-bit mantissa of the x86 extended type");
    const bool negativo = importe < 0;
    long double escalado = std::fabs(static_cast<long double>(importe));
    for (int i = 0; i < decimales; ++i)
        escalado *= 10;
    // Whole units must fit in a signed 64-bit integer (NaN fails the test too).
    constexpr long double kLimite = 9223372036854775808.0L; // 2^63
    if (!(escalado < kLimite))
        throw db::EConvertError(
            QStringLiteral("El importe %1 no se puede redondear.").arg(importe, 0, 'g', 17));
    std::int64_t unidades = static_cast<std::int64_t>(escalado);
    if (escalado - static_cast<long double>(unidades) > 0.5L)
        ++unidades;
    if (unidades == 0)
        return 0; // never a negative zero, which would be shown as "-0,00"
    long double redondeado = static_cast<long double>(unidades);
    for (int i = 0; i < decimales; ++i)
        redondeado /= 10;
    return double(negativo ? -redondeado : redondeado);
}

double TDatos::Truncar(int decimales, double importe)
{
    return truncarDecimales(decimales, importe);
}

} // namespace velmora
