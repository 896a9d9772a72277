/*
 * Maintains the catalogue through the shared tables of TDatos, searches it through the queries of
 * TConsultas and prepares its printed sheet. New rows get their number from Contadores by way of
 * numeroLibre: a diagnosis is numbered and stored in one transaction, while a treatment stays an
 * unposted insert until AltaTratamiento posts or cancels it. Naming and deletion act on the row
 * where Diagnosticos stands, so the caller positions it first.
 */
#include "clinical/CatalogoTratamientos.h"

#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"

namespace velmora {

namespace {

// Each name serves twice: as the counter's field in Contadores and as the numbered column of the
// catalogue table.
const QString kNumeroDiagnostico = QStringLiteral("NUMERO_DIAGNOSTICO");
const QString kTratamiento = QStringLiteral("TRATAMIENTO");

// Numbers a counter may pass over before its field is taken as it comes: a catalogue is never
// that far ahead of its counter.
constexpr int kNumerosOcupadosMaximos = 1000;

// The next number of counter `campo` that no row of `tabla` holds yet in `columna`.
qint64 numeroLibre(TDatos& datos, const QString& campo, const QString& tabla, const QString& columna)
{
    db::Database& base = *datos.Database1;
    const QString ocupado =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(base.identifier(tabla), columna);
    // With 7 and 8 already in the table and the counter giving 7, the loop takes 8, then 9, and
    // returns 9. After 1000 occupied numbers the next one is returned without being looked up.
    qint64 numero = tomarNumero(*datos.Contadores, campo);
    for (int i = 0;
         i < kNumerosOcupadosMaximos && base.scalar(ocupado, {QString::number(numero)}).toLongLong() > 0; ++i)
        numero = tomarNumero(*datos.Contadores, campo);
    return numero;
}

} // namespace

QString nuevoDiagnostico(TDatos& datos)
{
    db::Table& diagnosticos = *datos.Diagnosticos;
    // Opened before the number is taken, so that the counter and the new row are covered by the
    // same commit.
    db::TransactionGuard transaccion(*datos.Database1, {datos.Diagnosticos, datos.Contadores});
    const QString numero = QString::number(
        numeroLibre(datos, kNumeroDiagnostico, QStringLiteral("Diagnosticos"), kNumeroDiagnostico));
    diagnosticos.Append();
    datos.DiagnosticosNUMERO_DIAGNOSTICO->setAsString(numero);
    diagnosticos.Post();
    transaccion.commit();
    return numero;
}

QString nombreDiagnosticoPorDefecto(const QString& numero)
{
    return QStringLiteral("DIAGNOSTICO") + numero;
}

bool nombrarDiagnosticoVacio(TDatos& datos)
{
    db::Table& diagnosticos = *datos.Diagnosticos;
    if (!diagnosticos.Active() || diagnosticos.IsEmpty() ||
        !datos.DiagnosticosDIAGNOSTICO->AsString().isEmpty())
        return false;
    // A row already being edited is not put into edit again; its other pending changes are stored
    // by the same Post.
    if (!editando(diagnosticos))
        diagnosticos.Edit();
    datos.DiagnosticosDIAGNOSTICO->setAsString(
        nombreDiagnosticoPorDefecto(datos.DiagnosticosNUMERO_DIAGNOSTICO->AsString()));
    diagnosticos.Post();
    return true;
}

AltaTratamiento::AltaTratamiento(TDatos& datos, const QString& diagnostico) : m_datos(datos)
{
    // Taken outside the try: if this fails there is neither a row nor a number to undo.
    m_numero =
        QString::number(numeroLibre(datos, kTratamiento, QStringLiteral("Tratamientos"), kTratamiento));
    try {
        datos.Tratamientos->Append();
        datos.TratamientosNUMERO_DIAGNOSTICO->setAsString(diagnostico);
        datos.TratamientosTRATAMIENTO->setAsString(m_numero);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the row and the
        // number are given up here.
        cancelar();
        throw;
    }
}

AltaTratamiento::~AltaTratamiento()
{
    // An exception leaving a destructor would end the program, hence ui::guard around the
    // cancellation.
    if (!m_terminada)
        ui::guard([this] { cancelar(); });
}

void AltaTratamiento::aceptar()
{
    m_datos.Tratamientos->Post();
    // Set only after Post succeeds: if it throws, the creation is still open and the destructor
    // cancels it.
    m_terminada = true;
}

void AltaTratamiento::cancelar()
{
    // Set first, so that the destructor does not cancel again even if a step below throws.
    m_terminada = true;
    // When Append itself failed there may be no insert to cancel, but the number still has to go
    // back.
    if (m_datos.Tratamientos->State() == db::DataSetState::Insert)
        m_datos.Tratamientos->Cancel();
    devolverNumero(*m_datos.Contadores, kTratamiento, m_numero.toLongLong());
}

void borrarDiagnostico(TDatos& datos)
{
    db::Table& diagnosticos = *datos.Diagnosticos;
    db::Table& tratamientos = *datos.Tratamientos;
    if (diagnosticos.IsEmpty())
        return;
    if (editando(diagnosticos))
        diagnosticos.Post();
    const QString numero = datos.DiagnosticosNUMERO_DIAGNOSTICO->AsString();
    // The treatments' index and range are put back after the transaction has ended.
    db::CursorState estado(tratamientos);
    tratamientos.setIndexName(QString());
    // The same number at both ends leaves only this diagnosis's treatments in view. The loop below
    // relies on it: without the range it would empty the whole table.
    tratamientos.SetRange({numero}, {numero});
    db::TransactionGuard transaccion(*datos.Database1, {datos.Diagnosticos, datos.Tratamientos});
    tratamientos.First();
    // Each Delete takes a row out of the range, so the loop needs no Next and ends when the range
    // is empty.
    while (!tratamientos.IsEmpty())
        tratamientos.Delete();
    diagnosticos.Delete();
    transaccion.commit();
}

ConsultaCatalogo consultaCatalogo(const TConsultas& consultas, OpcionCatalogo opcion, const QString& texto)
{
    const bool tratamiento = opcion == OpcionCatalogo::Tratamiento;
    const QString tabla = tratamiento ? QStringLiteral("Tratamientos") : QStringLiteral("Diagnosticos");
    const QString campo = tratamiento                     ? QStringLiteral("NOMBRE_TRATAMIENTO")
                          : opcion == OpcionCatalogo::CIE ? QStringLiteral("CIE")
                                                          : QStringLiteral("DIAGNOSTICO");
    const QString buscado = db::searchedText(texto.trimmed(), fieldSize(tabla, campo));
    // The backslash is the pattern's escape character on both engines: one typed is doubled so
    // that it stands for itself.
    QString patron = QLatin1Char('%') + QString(buscado).replace(QLatin1Char('\\'), QLatin1String("\\\\")) +
                     QLatin1Char('%');
    QString columna = campo;
    // A name search for "caries" compares "%CARIES%" with UPPER(DIAGNOSTICO); a code search for
    // "k02" compares "%k02%" with the plain CIE column, so there the case typed matters.
    if (opcion != OpcionCatalogo::CIE) {
        patron = db::spanishUpper(patron);
        columna = QStringLiteral("UPPER(%1)").arg(campo);
    }
    const db::Query* query = tratamiento ? consultas.CTratamientos : consultas.CDiagnosticos;
    ConsultaCatalogo consulta;
    // Built from the base statement and not from the query's current text, so that repeated
    // searches do not pile up conditions. The base must be able to take a WHERE at its end.
    consulta.sql =
        consultas.baseSql(query) + QStringLiteral(" \nWHERE %1 LIKE :PATRON ESCAPE '\\'").arg(columna);
    consulta.patron = patron;
    return consulta;
}

qint64 buscarEnCatalogo(TConsultas& consultas, OpcionCatalogo opcion, const QString& texto)
{
    const ConsultaCatalogo consulta = consultaCatalogo(consultas, opcion, texto);
    db::Query& query =
        opcion == OpcionCatalogo::Tratamiento ? *consultas.CTratamientos : *consultas.CDiagnosticos;
    query.Close();
    query.setSQL(consulta.sql);
    // Set after the new statement, which is what brings in :PATRON, and before Open, which runs
    // with it.
    query.ParamByName(QStringLiteral("PATRON"))->setAsString(consulta.patron);
    query.Open();
    return query.RecordCount();
}

QString plantillaTratamiento(bool sinDatosEmpresa)
{
    return sinDatosEmpresa ? QStringLiteral("Impreso Tratamiento.rtm")
                           : QStringLiteral("Impreso Tratamiento2.rtm");
}

void prepararImpresionTratamiento(report::Report& informe, TDatos& datos)
{
    informe.loadTemplate(plantillaTratamiento(sinDatosEmpresa(datos)));
    // Both tables are bound whichever layout was loaded, Empresas included when the sheet goes
    // without the company's data.
    informe.bindPipeline(QStringLiteral("Tratamientos"), datos.Tratamientos);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
}

} // namespace velmora
