/*
 * Manages the catalogue of report types (Informes) and the reports attached to a patient's
 * consultation (InformesPacientes), and sets up their prints. A type is created without a name,
 * then named and stored by guardarTipoInforme; anadirInforme copies its text into a new report
 * row, so later changes to the type do not reach that report. The functions that write a
 * consultation's report open a transaction, call bloquear for the consultation, write and then
 * commit, in that order. Deleting a type may also remove a file of the same name, after the checks
 * of ficheroDeTipoBorrable.
 */
#include "clinical/Informes.h"

#include "clinical/RegistrosConsulta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace velmora {

namespace {

const QString kCampoNombreInforme = QStringLiteral("NOMBRE_INFORME");

bool esViolacionDeClave(const db::EDBEngineError& error)
{
    return error.code() == db::EDBEngineError::Code::KeyViolation;
}

void ordenarNombresInforme(QStringList& nombres)
{
    // Spanish rules keep accented letters beside their plain ones and Ñ after N; comparing by
    // character code would put them all behind Z.
    QCollator espanol{QLocale(QLocale::Spanish, QLocale::Spain)};
    std::sort(nombres.begin(), nombres.end(),
              [&](const QString& a, const QString& b) { return espanol.compare(a, b) < 0; });
}

// Whether a picture or clip of the tables is stored in the data folder as `nombre` (compared
// without regard to case, as the folder's file system of old did).
bool esFicheroDeImagenes(TDatos& datos, const QString& nombre)
{
    db::Database& base = *datos.Database1;
    const struct
    {
        const char* tabla;
        const char* campo;
    } columnas[] = {{"Imagenes", "NOMBRE_IMAGEN"}, {"Imagenes2", "NOMBRE_IMAGEN"}, {"Videos", "NOMBRE_REAL"}};
    for (const auto& c : columnas) {
        // The table and column names come from the fixed list above; the file name is bound as a
        // parameter, so quotes in it do no harm to the statement.
        const QString sql =
            QStringLiteral("SELECT 1 FROM %1 WHERE UPPER(%2) = ? LIMIT 1")
                .arg(base.identifier(QString::fromLatin1(c.tabla)), QString::fromLatin1(c.campo));
        if (base.scalar(sql, {nombre.toUpper()}).isValid())
            return true;
    }
    return false;
}

// Whether `nombre` is one of the store's own files in its data folder: the SQLite database and
// every file beside it whose name starts with it (its journals and lock file), and the
// PostgreSQL parameters.
bool esFicheroDelAlmacen(const QString& nombre)
{
    const QString sqlite = QStringLiteral("velmora.sqlite3");
    // The prefix test also covers names such as "velmora.sqlite3-wal"; the parameter file has to
    // match in full.
    return nombre.startsWith(sqlite, Qt::CaseInsensitive) ||
           nombre.compare(QStringLiteral("velmora.pgsql"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString nombreTipoInforme(const QString& tecleado)
{
    // " alta " becomes "ALTA", so names that differ only in case or outer blanks are the same
    // type.
    return tecleado.trimmed().toUpper();
}

QStringList nombresInformes(db::Table& tabla)
{
    // Taken before the walk, which runs the cursor to the end. The table's filter and range stay
    // in force, so the caller decides which rows are listed.
    db::CursorState estado(tabla, db::CursorState::KeepRow);
    QStringList nombres;
    db::Field* nombre = tabla.FieldByName(kCampoNombreInforme);
    for (tabla.First(); !tabla.Eof(); tabla.Next())
        nombres << nombre->AsString();
    return nombres;
}

QStringList tiposInforme(TDatos& datos)
{
    db::Table& informes = *datos.Informes;
    db::CursorState estado(informes, db::CursorState::KeepRow);
    // Filter, index and range are dropped so that the list covers the whole catalogue, whatever
    // view of it was in use.
    informes.setFiltered(false);
    informes.setIndexName({});
    informes.CancelRange();
    QStringList nombres = nombresInformes(informes);
    ordenarNombresInforme(nombres);
    return nombres;
}

void crearTipoInforme(TDatos& datos)
{
    db::Table& informes = *datos.Informes;
    informes.Append();
    try {
        datos.InformesNOMBRE_INFORME->setAsString(kInformeSinNombre);
        informes.Post();
    } catch (...) {
        // Takes the table out of the insert state when the row cannot be stored; the caller still
        // gets the error.
        informes.Cancel();
        throw;
    }
}

NombreTipo guardarTipoInforme(TDatos& datos, const QString& tecleado)
{
    db::Table& informes = *datos.Informes;
    // With no row there is nothing to store, and that counts as saved.
    if (informes.IsEmpty())
        return NombreTipo::Guardado;
    const QString nombre = nombreTipoInforme(tecleado);
    // The name edit is not bound to the row: the row holds the name stored before.
    const QString antes = datos.InformesNOMBRE_INFORME->AsString();
    NombreTipo resultado = NombreTipo::Guardado;
    if (nombre.isEmpty()) {
        resultado = NombreTipo::SinNombre;
    } else if (nombre != antes) {
        // The name differs from this row's own, so a hit here is another type.
        if (!informes.Lookup(kCampoNombreInforme, {nombre}, kCampoNombreInforme).isNull()) {
            resultado = NombreTipo::NombreUsado;
        } else {
            if (!editando(informes))
                informes.Edit();
            datos.InformesNOMBRE_INFORME->setAsString(nombre);
            try {
                informes.Post();
                // The post stored the new name together with the other changes of the row.
                return resultado;
            } catch (const db::EDBEngineError& error) {
                // Another workstation gave a type that name a moment ago.
                if (!esViolacionDeClave(error))
                    throw;
                resultado = NombreTipo::NombreUsado;
                // The refused row is still being edited; it gets its old name back so that the
                // post below can store the rest of its changes.
                datos.InformesNOMBRE_INFORME->setAsString(antes);
            }
        }
    }
    // The text typed is stored under the name the row had.
    if (editando(informes))
        informes.Post();
    return resultado;
}

bool ficheroDeTipoBorrable(TDatos& datos, const QString& carpeta, const QString& nombre)
{
    // The name must be a bare file name; a separator or ".." would lead out of the folder.
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) ||
        nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return false;
    if (carpeta.isEmpty() || esFicheroDelAlmacen(nombre))
        return false;
    const QFileInfo fichero(QDir(carpeta).filePath(nombre));
    // isFile follows links and accepts one that points to a file, so links are ruled out
    // separately.
    if (!fichero.isFile() || fichero.isSymLink())
        return false;
    // The tables are queried last, only for a name that belongs to an existing file: one that a
    // picture or clip still uses must stay.
    return !esFicheroDeImagenes(datos, nombre);
}

bool borrarTipoInforme(TDatos& datos, const QString& carpeta, const QString& nombre)
{
    db::Table& informes = *datos.Informes;
    db::CursorState estado(informes);
    informes.setFiltered(false);
    informes.setIndexName({});
    informes.CancelRange();
    // The filter and range are gone by now, so a type hidden by the current view is found too.
    // False means there was no such type.
    if (!informes.FindKey({nombre}))
        return false;
    const bool conFichero = ficheroDeTipoBorrable(datos, carpeta, nombre);
    // The row goes first: a row another workstation holds keeps its file too.
    informes.Delete();
    if (conFichero)
        QFile::remove(QDir(carpeta).filePath(nombre));
    return true;
}

QStringList tiposLibres(TDatos& datos)
{
    // Counts as used the types in the rows InformesPacientes shows at this moment, so its range
    // must already be the consultation in question. The result keeps the sorted order of
    // tiposInforme.
    const QStringList usados = nombresInformes(*datos.InformesPacientes);
    QStringList libres;
    for (const QString& tipo : tiposInforme(datos))
        if (!usados.contains(tipo))
            libres << tipo;
    return libres;
}

AltaInforme anadirInforme(TDatos& datos, const QString& paciente, const QDate& fecha, const QString& tipo)
{
    const QVariant texto =
        datos.Informes->Lookup(kCampoNombreInforme, {tipo}, QStringLiteral("MEMO_INFORME"));
    // The text alone cannot tell a missing type from a type with an empty text, so the name is
    // looked up to decide.
    if (datos.Informes->Lookup(kCampoNombreInforme, {tipo}, kCampoNombreInforme).isNull())
        return AltaInforme::SinTipo;
    db::Table& informes = *datos.InformesPacientes;
    db::Table& contadores = *datos.Contadores;
    const QString clave = claveInforme(fecha);
    try {
        db::TransactionGuard transaccion(*datos.Database1, {&informes, &contadores});
        // Inside the transaction and before the first write, the same order as in borrarInforme
        // and guardarInforme.
        RegistrosConsulta(datos).bloquear(paciente, fecha);
        informes.Append();
        datos.InformesPacientesCODIGO_PACIENTE->setAsString(paciente);
        datos.InformesPacientesCONSULTA->setAsString(clave);
        datos.InformesPacientesNOMBRE_INFORME->setAsString(tipo);
        datos.InformesPacientesCARGADO->setAsBoolean(true);
        datos.InformesPacientesMEMO_INFORME->setValue(texto);
        // The number last, just before the row that carries it: another workstation's report
        // waits for the counter only to the commit.
        datos.InformesPacientesNUMERO_INFORME->setAsString(
            QString::number(tomarNumero(contadores, QStringLiteral("NUMERO_INFORME"))));
        informes.Post();
        transaccion.commit();
    } catch (const db::EDBEngineError& error) {
        // The failure may come before Append or after Post, when there is no edit to cancel, hence
        // the test of the state.
        if (informes.State() != db::DataSetState::Browse)
            informes.Cancel();
        if (!esViolacionDeClave(error))
            throw;
        // A key violation is an expected outcome, a report of this type already in the
        // consultation, so it is returned and not thrown.
        return AltaInforme::YaExiste;
    } catch (...) {
        if (informes.State() != db::DataSetState::Browse)
            informes.Cancel();
        throw;
    }
    // Puts the cursor on the new report; the values must follow the order of the key: patient,
    // consultation, type.
    informes.FindKey({paciente, clave, tipo});
    return AltaInforme::Anadido;
}

bool borrarInforme(TDatos& datos, const QString& paciente, const QDate& fecha, const QString& nombre)
{
    db::Table& informes = *datos.InformesPacientes;
    db::TransactionGuard transaccion(*datos.Database1, {&informes});
    RegistrosConsulta(datos).bloquear(paciente, fecha);
    const QVariant clave = claveInforme(fecha);
    // By its key, not by the row the list stood on.
    if (!informes.Locate(QStringLiteral("CODIGO_PACIENTE;CONSULTA;NOMBRE_INFORME"),
                         {paciente, clave, nombre}))
        return false;
    informes.Delete();
    transaccion.commit();
    return true;
}

// Posts the edit the table already holds. The patient and date serve only for bloquear, so they
// must be those of the row being edited.
void guardarInforme(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    db::Table& informes = *datos.InformesPacientes;
    db::TransactionGuard transaccion(*datos.Database1);
    RegistrosConsulta(datos).bloquear(paciente, fecha);
    informes.Post();
    transaccion.commit();
}

QString plantillaTipoInforme(bool sinDatosEmpresa)
{
    // The "2" here marks the layout with the company's data, the reverse of the history layouts,
    // where it marks the one without.
    return sinDatosEmpresa ? QStringLiteral("Crear Impreso.rtm") : QStringLiteral("Crear Impreso2.rtm");
}

QString plantillaInformePaciente(bool sinDatosEmpresa)
{
    return sinDatosEmpresa ? QStringLiteral("Impreso Pacientes.rtm")
                           : QStringLiteral("Impreso Pacientes2.rtm");
}

void prepararImpresionTipoInforme(report::Report& informe, TDatos& datos, const QString& nombre)
{
    // The row by its key: a name with a quote in it prints as well.
    db::Table& informes = *datos.Informes;
    informes.setFiltered(false);
    informes.setIndexName({});
    // Equal ends narrow the table to the one type. The range is still set on return, so the report
    // reads just that row through its pipeline.
    informes.SetRange({nombre}, {nombre});
    informe.loadTemplate(plantillaTipoInforme(sinDatosEmpresa(datos)));
    informe.bindPipeline(QStringLiteral("Informes"), datos.Informes);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
}

// Sets no range or row on InformesAux: the caller must have it showing the report to print.
void prepararImpresionInformePaciente(report::Report& informe, TDatos& datos)
{
    informe.loadTemplate(plantillaInformePaciente(sinDatosEmpresa(datos)));
    informe.bindPipeline(QStringLiteral("InformesAux"), datos.InformesAux);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
}

} // namespace velmora
