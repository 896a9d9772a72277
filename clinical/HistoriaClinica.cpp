/*
 * Holds the rules of the clinical history that need no window: when a history counts as empty,
 * which file is captured into a new one, and what titles, dates and layouts its views and prints
 * use. The capture setting lives in the global FicheroCapturaHistoria, which capturarSiempre
 * refreshes from the ini file and ficheroCaptura interprets for capturarAlAbrir.
 */
#include "clinical/HistoriaClinica.h"

#include "core/Arranque.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/IniFile.h"
#include "platform/report/Report.h"

#include <QTextDocument>

#include <algorithm>

namespace velmora {

namespace {

const QString kSesion = QStringLiteral("Sesion");
const QString kCapturarHistorial = QStringLiteral("CAPTURAR HISTORIAL");
const QString kSinCaptura = QStringLiteral("NO");

} // namespace

bool historiaVacia(const QString& guardada)
{
    if (guardada.trimmed().isEmpty())
        return true;
    // Plain text that is not blank has content. Rich text must be parsed first, because markup
    // such as "<p></p>" is not blank as a string yet shows nothing.
    if (!Qt::mightBeRichText(guardada))
        return false;
    QTextDocument documento;
    documento.setHtml(guardada);
    return documento.toPlainText().trimmed().isEmpty();
}

QString ficheroCaptura()
{
    const QString fichero = FicheroCapturaHistoria.trimmed();
    return fichero == kSinCaptura ? QString() : fichero;
}

bool capturarAlAbrir(bool editable, const QString& guardada)
{
    return editable && !ficheroCaptura().isEmpty() && historiaVacia(guardada);
}

void capturarSiempre(const QString& carpetaPrograma, const QString& fichero)
{
    os::IniFile ini(rutaSistemaIni(carpetaPrograma));
    QString error;
    if (!ini.load(&error))
        throw os::EWriteError(error, ini.path());
    ini.writeString(kSesion, kCapturarHistorial, fichero);
    if (!ini.save(&error))
        throw os::EWriteError(error, ini.path());
    // Reached only after a successful save, so a failed load or save leaves the global with its
    // former value.
    FicheroCapturaHistoria = ini.readString(kSesion, kCapturarHistorial, kSinCaptura);
}

QString tituloHistoriaActual(const QString& nombre, const QString& apellidos, const QString& fecha,
                             const QDate& nacimiento, bool notasAgenda)
{
    QString titulo = nombre + QLatin1Char(' ') + apellidos + QStringLiteral(". ") + fecha;
    if (notasAgenda && nacimiento.isValid())
        titulo = nacimiento.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + titulo;
    return titulo;
}

QString tituloHistorial(const QString& nombre, const QString& apellidos, const QString& motivo)
{
    return nombre + QLatin1Char(' ') + apellidos + QStringLiteral(".  ") + motivo;
}

QList<QDate> fechasHistorial(db::Table& consulta, int maximo)
{
    QList<QDate> fechas;
    if (consulta.IsEmpty() || maximo <= 0)
        return fechas;
    db::Field* fecha = consulta.FieldByName(QStringLiteral("FECHA"));
    // Walks back from the newest row and prepends each date, which leaves the list oldest first:
    // with 45 rows and a limit of 30 it holds rows 16 to 45.
    consulta.Last();
    while (fechas.size() < maximo) {
        fechas.prepend(fecha->AsDate());
        if (consulta.Bof())
            break;
        consulta.Prior();
        // Prior found no earlier row; without this test the oldest date would be added a second
        // time.
        if (consulta.Bof())
            break;
    }
    consulta.Last();
    return fechas;
}

QString plantillaHistoriaActual(bool sinDatosEmpresa)
{
    return sinDatosEmpresa ? QStringLiteral("Impreso Historia Actual2.rtm")
                           : QStringLiteral("Impreso Historia Actual.rtm");
}

QString plantillaHistorial(bool sinDatosEmpresa)
{
    return sinDatosEmpresa ? QStringLiteral("Impreso Historial2.rtm")
                           : QStringLiteral("Impreso Historial.rtm");
}

void prepararImpresionHistoria(report::Report& informe, TDatos& datos, const QString& plantilla,
                               const QString& titulo, db::Table* consulta)
{
    // The template comes first because the title component is looked up in it; each layout passed
    // here must have a "ppTitulo".
    informe.loadTemplate(plantilla);
    informe.bindPipeline(QStringLiteral("Consulta"), consulta ? consulta : datos.Consulta);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
    informe.component(QStringLiteral("ppTitulo"))->setCaption(titulo);
}

} // namespace velmora
