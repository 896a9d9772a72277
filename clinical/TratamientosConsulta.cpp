/*
 * Keeps a consultation's diagnoses and treatments as two checked scratch lists and writes the
 * result back to its stored rows. cargar merges the catalogue with the rows of the consultation,
 * or of one snapshot, into AuxLista and AuxLista2 in Database2. Marking and opening a treatment
 * change those scratch rows alone; guardar compares them with the stored rows in Database1 and
 * writes the differences, while anadirTratamiento stores its row at once. The stored rows are tied
 * to the consultation by NUMERO_TRATAMIENTO, the key numeroTratamientoConsulta hands out. cargar
 * has to run before the other list methods, which work on what it left there.
 */
#include "clinical/TratamientosConsulta.h"

#include "clinical/RegistrosConsulta.h"
#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <vector>

namespace velmora {

quint8 TratamientoConsultaAbierto = 0;
quint8 BusquedaDesdeTratamientoConsulta = 0;

namespace {

// Longest consultation key in characters. The date takes eight, which leaves eight for the patient
// code; a derived key gives up the end of the first form for its suffix.
constexpr int kLargoClave = 16;
// Keys tried after the first form before giving up: far more than patients can share a date.
constexpr int kClavesDerivadas = 99999;

// A text column as the tables' indexes hold it: ordering and equality on this use the index.
QString orden(db::Database& base, const char* columna)
{
    return base.sortExpression(QString::fromLatin1(columna), db::FieldType::String);
}

// A stored value as text; blank (null) is empty.
QString texto(const QSqlQuery& fila, int columna)
{
    return fila.value(columna).isNull() ? QString() : fila.value(columna).toString();
}

// Empty text is stored blank.
QVariant valorTexto(const QString& valor)
{
    return valor.isEmpty() ? QVariant() : QVariant(valor);
}

// Reads the rows of `sql` with `leer` and finishes the statement at once.
void leerFilas(db::Database& base, const QString& sql, const QVariantList& valores,
               const std::function<void(const QSqlQuery&)>& leer)
{
    QSqlQuery fila = base.exec(sql, valores);
    while (fila.next())
        leer(fila);
    fila.finish();
}

// Whether no consultation and no row of the lists uses `clave` yet.
bool claveLibre(db::Database& base, const QString& clave)
{
    // The two list tables are asked as well: rows left there under a key that no consultation
    // holds would otherwise turn up in the new consultation.
    for (const char* tabla : {"Consulta", "DiagnosticosPacientes", "TratamientosPacientes"})
        if (db::rowExists(base, QString::fromLatin1(tabla), QStringLiteral("NUMERO_TRATAMIENTO"),
                          db::FieldType::String, clave))
            return false;
    return true;
}

// Returns `primera` if it is free, else the first free form with a suffix -1, -2 and so on. The
// suffix replaces the end when the key would pass 16 characters: ABCDEFGHIJKLMNOP gives
// ABCDEFGHIJKLMN-1 and later ABCDEFGHIJKLM-10, while a short ABC gives ABC-1. The answer holds
// only as long as nobody else can take a key, so the caller has to hold the lock on key
// assignment.
QString claveLibreDesde(db::Database& base, const QString& primera)
{
    if (claveLibre(base, primera))
        return primera;
    for (int n = 1; n <= kClavesDerivadas; ++n) {
        const QString sufijo = QLatin1Char('-') + QString::number(n);
        const QString clave = primera.left(kLargoClave - sufijo.size()) + sufijo;
        if (claveLibre(base, clave))
            return clave;
    }
    throw db::EDatabaseError(QStringLiteral("No queda ninguna clave libre para la consulta."),
                             QStringLiteral("Consulta"));
}

// A scratch row of a treatment: the consultation's check and its own name and text.
struct FilaTratamiento
{
    // Position among the treatments of its own diagnosis, from 0; it starts again for the next
    // diagnosis.
    int orden = 0;
    QString tratamiento;
    bool marcado = false;
    // Empty while the row has no text of its own; situarTratamiento and guardar take that as the
    // sign to use the catalogue's name and text.
    QString nombre;
    QString memo;
};

// The treatment columns of the scratch list, in BulkInsert's order.
const QStringList kColumnasLista2{QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("ORDEN"),
                                  QStringLiteral("TRATAMIENTO"),        QStringLiteral("CHECKED"),
                                  QStringLiteral("NOMBRE_TRATAMIENTO"), QStringLiteral("MEMO_TRATAMIENTO")};

// The values have to follow the order of kColumnasLista2, which both users of this function pass
// to their BulkInsert.
void anadirFila(BulkInsert& lista2, const QString& diagnostico, const FilaTratamiento& fila)
{
    lista2.add({diagnostico, fila.orden, fila.tratamiento, fila.marcado, valorTexto(fila.nombre),
                valorTexto(fila.memo)});
}

// Joins both numbers into one hash key. The separator keeps pairs apart that would read the same
// when simply joined, such as 1 with 23 and 12 with 3.
QString claveDe(const QString& diagnostico, const QString& tratamiento)
{
    return diagnostico + QChar(0x1f) + tratamiento;
}

} // namespace

// Builds the first form of a key: the date as eight digits, then the patient code, cut at 16
// characters. Codes that agree in their first eight characters therefore give the same key on the
// same date, and claveLibreDesde has to tell them apart.
QString claveTratamientoConsulta(const QDate& fecha, const QString& paciente)
{
    return QString(fecha.toString(QStringLiteral("ddMMyyyy")) + paciente).left(kLargoClave);
}

// Returns the key of the consultation the cursor stands on. It is empty when the table is empty,
// and also when the row has no key and `escribir` is false; with `escribir` true a missing key is
// chosen and stored before returning.
QString numeroTratamientoConsulta(TDatos& datos, bool escribir)
{
    db::Table& consulta = *datos.Consulta;
    if (consulta.IsEmpty())
        return {};
    QString numero = datos.ConsultaNUMERO_TRATAMIENTO->AsString();
    if (!numero.isEmpty() || !escribir)
        return numero;
    db::Database& base = *datos.Database1;
    // The unlocked read above is enough when a key is there, since an existing key is returned as
    // it is. A missing one is read again below, under the lock, before a new one is chosen.
    db::TransactionGuard transaccion(base, {datos.Consulta});
    // Workstations choose new keys one at a time, so two never take the same free one.
    db::RecordLockGuard unaALaVez(base, QStringLiteral("Consulta"), db::RecordLockGuard::kWholeTable,
                                  db::RecordLockGuard::kEspera);
    consulta.Edit(); // re-reads the row: another workstation may have given it its key meanwhile
    numero = datos.ConsultaNUMERO_TRATAMIENTO->AsString();
    if (numero.isEmpty()) {
        numero = claveLibreDesde(base, claveTratamientoConsulta(datos.ConsultaFECHA->AsDate(),
                                                                datos.ConsultaCODIGO_PACIENTE->AsString()));
        datos.ConsultaNUMERO_TRATAMIENTO->setAsString(numero);
        consulta.Post();
    } else {
        // Another workstation gave the row its key in the meantime: that key is returned and the
        // edit is closed without writing.
        consulta.Cancel();
    }
    // The commit comes while the lock is still held, as unaALaVez lives to the end of the
    // function. The next workstation to get the lock then finds this key already taken.
    transaccion.commit();
    return numero;
}

int ordenDiagnosticoEnLista(TDatos& datos, const QString& numero)
{
    db::Database& local = *datos.Database2;
    const QVariant orden = local.scalar(
        QStringLiteral("SELECT ORDEN FROM %1 WHERE NUMERO_DIAGNOSTICO = ?").arg(local.identifier("AuxLista")),
        {numero});
    return orden.isValid() && !orden.isNull() ? orden.toInt() : -1;
}

// The result counts within `diagnostico`, not over the whole table, so it means something only
// together with that diagnosis. It is -1 when the pair is not listed.
int ordenTratamientoEnLista(TDatos& datos, const QString& diagnostico, const QString& tratamiento)
{
    db::Database& local = *datos.Database2;
    const QVariant orden =
        local.scalar(QStringLiteral("SELECT ORDEN FROM %1 WHERE NUMERO_DIAGNOSTICO = ? AND TRATAMIENTO = ?")
                         .arg(local.identifier("AuxLista2")),
                     {diagnostico, tratamiento});
    return orden.isValid() && !orden.isNull() ? orden.toInt() : -1;
}

// For lists known by their key alone. With `instantanea` they come from the snapshot tables and
// cannot be stored; without m_consulta, comprobarConsulta has nothing to compare and lets writes
// through.
ListasTratamientoConsulta::ListasTratamientoConsulta(TDatos& datos, QString numeroTratamiento,
                                                     std::optional<int> instantanea)
    : m_datos(datos), m_numero(std::move(numeroTratamiento)), m_instantanea(instantanea)
{
}

// For lists tied to a patient and date: before guardar or anadirTratamiento writes,
// comprobarConsulta checks that this consultation still has the key given here.
ListasTratamientoConsulta::ListasTratamientoConsulta(TDatos& datos, QString paciente, QDate fecha,
                                                     QString numeroTratamiento)
    : m_datos(datos), m_numero(std::move(numeroTratamiento)),
      m_consulta(ConsultaDeLasListas{std::move(paciente), fecha})
{
}

// Both callers run this right after opening their transaction and before their first write, so a
// consultation that was replaced stops the operation with nothing written yet.
void ListasTratamientoConsulta::comprobarConsulta()
{
    if (!m_consulta)
        return;
    const RegistrosConsulta::Bloqueada consulta =
        RegistrosConsulta(m_datos).bloquear(m_consulta->paciente, m_consulta->fecha);
    // The same patient and date with another key is another record than the one these lists
    // were read from.
    if (consulta.numeroTratamiento != m_numero)
        throw db::EDBEngineError::recordDeleted(m_datos.Consulta->TableName());
}

QList<LineaLista> ListasTratamientoConsulta::cargar(const std::function<void(int, int)>& avance)
{
    db::Database& base = *m_datos.Database1;
    db::Database& local = *m_datos.Database2;

    // The catalogue, once: its diagnoses by their text, its treatments in key order.
    QHash<QString, QString> nombres;
    // The same rows twice on purpose: this one keeps the order by text, while the hash above finds
    // a name by its number.
    std::vector<std::pair<QString, QString>> porTexto;
    leerFilas(base,
              QStringLiteral("SELECT NUMERO_DIAGNOSTICO, DIAGNOSTICO FROM %1 ORDER BY %2, %3")
                  .arg(base.identifier("Diagnosticos"), orden(base, "DIAGNOSTICO"),
                       orden(base, "NUMERO_DIAGNOSTICO")),
              {}, [&](const QSqlQuery& fila) {
                  porTexto.emplace_back(texto(fila, 0), texto(fila, 1));
                  nombres.insert(texto(fila, 0), texto(fila, 1));
              });

    // The consultation's rows, by its key.
    QList<LineaLista> lineas;
    // Diagnoses already listed as the consultation's own; the loop over the catalogue skips them
    // so that none is listed twice.
    QSet<QString> propios;
    QHash<QString, std::pair<QString, QString>> tratamientosPropios;
    // Without a key there are no rows to look for, and the whole catalogue is listed unchecked.
    if (!m_numero.isEmpty()) {
        // A snapshot's rows are those of its number.
        const QString deLaCopia = m_instantanea ? QStringLiteral(" AND AUTO = ?") : QString();
        // Bound in the order of the placeholders: the AUTO condition is added at the end of the
        // WHERE clause, so its value has to come second.
        QVariantList clave{m_numero};
        if (m_instantanea)
            clave.append(*m_instantanea);
        const QString diagnosticos = m_instantanea ? QStringLiteral("DiagnosticosPacientesP")
                                                   : QStringLiteral("DiagnosticosPacientes");
        const QString tratamientos = m_instantanea ? QStringLiteral("TratamientosPacientesP")
                                                   : QStringLiteral("TratamientosPacientes");
        leerFilas(base,
                  QStringLiteral("SELECT NUMERO_DIAGNOSTICO, DIAGNOSTICO FROM %1 WHERE %3 = ?%4 ORDER BY %2")
                      .arg(base.identifier(diagnosticos), orden(base, "NUMERO_DIAGNOSTICO"),
                           orden(base, "NUMERO_TRATAMIENTO"), deLaCopia),
                  clave, [&](const QSqlQuery& fila) {
                      const QString numero = texto(fila, 0);
                      // One the catalogue no longer has keeps the text stored with it.
                      const auto nombre = nombres.constFind(numero);
                      lineas.append({nombre != nombres.cend() ? *nombre : texto(fila, 1), true,
                                     int(lineas.size()), numero});
                      propios.insert(numero);
                  });
        leerFilas(
            base,
            QStringLiteral("SELECT NUMERO_DIAGNOSTICO, TRATAMIENTO, NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO "
                           "FROM %1 WHERE %2 = ?%3")
                .arg(base.identifier(tratamientos), orden(base, "NUMERO_TRATAMIENTO"), deLaCopia),
            clave, [&](const QSqlQuery& fila) {
                tratamientosPropios.insert(claveDe(texto(fila, 0), texto(fila, 1)),
                                           {texto(fila, 2), texto(fila, 3)});
            });
    }
    // Numbering goes on from the own diagnoses, so `orden` equals the index in `lineas`;
    // AuxLista.ORDEN gets the same number, and the other methods find the diagnosis by it.
    for (const auto& [numero, nombre] : porTexto)
        if (!propios.contains(numero))
            lineas.append({nombre, false, int(lineas.size()), numero});

    // Emptying and refilling both lists is one transaction, as their rows belong together:
    // AuxLista2 refers to the diagnoses by number.
    db::TransactionGuard transaccion(local, {m_datos.AuxLista, m_datos.AuxLista2});
    for (const char* tabla : {"AuxLista", "AuxLista2"})
        local.execWrite(QStringLiteral("DELETE FROM %1").arg(local.identifier(QString::fromLatin1(tabla))));
    local.noteLocalChange();
    {
        BulkInsert lista(
            local, m_datos.AuxLista->definition(),
            {QStringLiteral("ORDEN"), QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("CHECKED")});
        for (const LineaLista& linea : lineas) {
            lista.add({linea.orden, linea.clave, linea.marcada});
            if (avance)
                avance(linea.orden + 1, int(lineas.size()));
        }
        lista.finish();
    }
    {
        BulkInsert lista2(local, m_datos.AuxLista2->definition(), kColumnasLista2);
        QString diagnostico;
        int n = 0;
        QSqlQuery fila =
            base.exec(QStringLiteral("SELECT NUMERO_DIAGNOSTICO, TRATAMIENTO FROM %1 ORDER BY %2, %3")
                          .arg(base.identifier("Tratamientos"), orden(base, "NUMERO_DIAGNOSTICO"),
                               orden(base, "TRATAMIENTO")));
        // Read to the end before the first insert, so the catalogue's statement is already
        // finished while the scratch list is written.
        std::vector<std::pair<QString, QString>> tratamientos;
        while (fila.next())
            tratamientos.emplace_back(texto(fila, 0), texto(fila, 1));
        fila.finish();
        // The rows come sorted by diagnosis, so a change of number starts a new group and the
        // count again: treatments A and B of one diagnosis and C of the next get 0, 1 and 0.
        for (const auto& [numeroDiagnostico, tratamiento] : tratamientos) {
            // Treatments of a diagnosis the catalogue lost are not listed.
            if (!nombres.contains(numeroDiagnostico))
                continue;
            if (numeroDiagnostico != diagnostico) {
                diagnostico = numeroDiagnostico;
                n = 0;
            }
            // Starts unchecked and without a name; situarTratamiento fills in the catalogue's text
            // when the treatment is opened.
            FilaTratamiento nueva{n++, tratamiento};
            const auto propio = tratamientosPropios.constFind(claveDe(diagnostico, tratamiento));
            // A treatment the consultation has comes checked, with the name and text stored there.
            // One the catalogue no longer has finds no line here, and guardar leaves its stored
            // row alone as long as its diagnosis stays checked.
            if (propio != tratamientosPropios.cend())
                nueva = {nueva.orden, tratamiento, true, propio->first, propio->second};
            anadirFila(lista2, diagnostico, nueva);
        }
        lista2.finish();
    }
    transaccion.commit();
    m_datos.AuxLista->First();
    m_datos.AuxLista2->First();
    return lineas;
}

// Turns a line of the diagnosis list into the diagnosis number. Empty means no such line;
// tratamientos and situarTratamiento test for that.
QString ListasTratamientoConsulta::diagnostico(int orden)
{
    db::Database& local = *m_datos.Database2;
    return local
        .scalar(QStringLiteral("SELECT NUMERO_DIAGNOSTICO FROM %1 WHERE ORDEN = ?")
                    .arg(local.identifier("AuxLista")),
                {orden})
        .toString();
}

// Lists the treatments of the diagnosis on line `orden`, joining the scratch rows with the
// catalogue as it is now. The `orden` of a result is the stored ORDEN and not its index: if the
// second of three treatments has since left the catalogue, the two lines returned carry 0 and 2.
// Callers have to pass that number back, not the row they show it on.
QList<LineaLista> ListasTratamientoConsulta::tratamientos(int orden)
{
    QList<LineaLista> lineas;
    const QString numero = diagnostico(orden);
    if (numero.isEmpty())
        return lineas;
    db::Database& base = *m_datos.Database1;
    QHash<QString, QString> catalogo;
    leerFilas(base,
              QStringLiteral("SELECT TRATAMIENTO, NOMBRE_TRATAMIENTO FROM %1 WHERE NUMERO_DIAGNOSTICO = ?")
                  .arg(base.identifier("Tratamientos")),
              {numero}, [&](const QSqlQuery& fila) { catalogo.insert(texto(fila, 0), texto(fila, 1)); });
    db::Database& local = *m_datos.Database2;
    leerFilas(local,
              QStringLiteral("SELECT ORDEN, TRATAMIENTO, CHECKED, NOMBRE_TRATAMIENTO FROM %1 "
                             "WHERE NUMERO_DIAGNOSTICO = ? ORDER BY ORDEN")
                  .arg(local.identifier("AuxLista2")),
              {numero}, [&](const QSqlQuery& fila) {
                  const auto nombre = catalogo.constFind(texto(fila, 1));
                  if (nombre == catalogo.cend())
                      return;
                  const bool marcado = local.fromSql(db::FieldType::Boolean, fila.value(2)).toBool();
                  const QString propio = texto(fila, 3);
                  // The consultation's own name shows only while the treatment is checked;
                  // unchecked, the line goes back to the catalogue's name although the scratch row
                  // keeps its text.
                  lineas.append({marcado && !propio.isEmpty() ? propio : *nombre, marcado,
                                 fila.value(0).toInt(), texto(fila, 1)});
              });
    return lineas;
}

// Unchecking a diagnosis also unchecks its treatments, while checking it leaves them as they are.
// Names and texts in the scratch rows stay in both cases, and the consultation's stored rows
// change only with guardar.
void ListasTratamientoConsulta::marcarDiagnostico(int orden, bool marcado)
{
    db::Database& local = *m_datos.Database2;
    const QVariant valor = local.toSql(db::FieldType::Boolean, marcado);
    local.execWrite(
        QStringLiteral("UPDATE %1 SET CHECKED = ? WHERE ORDEN = ?").arg(local.identifier("AuxLista")),
        {valor, orden});
    if (!marcado)
        local.execWrite(QStringLiteral("UPDATE %1 SET CHECKED = ? WHERE NUMERO_DIAGNOSTICO = ?")
                            .arg(local.identifier("AuxLista2")),
                        {valor, diagnostico(orden)});
    local.noteLocalChange();
}

// Needs both positions, because ORDEN repeats from one diagnosis to the next. The diagnosis is not
// checked along with the treatment, and guardar removes all treatments of an unchecked diagnosis
// whatever their own checks say.
void ListasTratamientoConsulta::marcarTratamiento(int ordenDiagnostico, int ordenTratamiento, bool marcado)
{
    db::Database& local = *m_datos.Database2;
    local.execWrite(
        QStringLiteral("UPDATE %1 SET CHECKED = ? WHERE NUMERO_DIAGNOSTICO = ? AND ORDEN = ?")
            .arg(local.identifier("AuxLista2")),
        {local.toSql(db::FieldType::Boolean, marcado), diagnostico(ordenDiagnostico), ordenTratamiento});
    local.noteLocalChange();
}

// Puts the cursor of AuxLista2 on a treatment so its text can be shown or edited, and gives it the
// catalogue's name and text if it has none. Returns false when the line does not exist or the
// catalogue no longer has the treatment; in the second case the cursor has already moved.
bool ListasTratamientoConsulta::situarTratamiento(int ordenDiagnostico, int ordenTratamiento)
{
    const QString numero = diagnostico(ordenDiagnostico);
    db::Table& lista2 = *m_datos.AuxLista2;
    // A filter, another index or a range left on the table could hide the row or change what the
    // key values mean. With the default index they are the diagnosis and ORDEN.
    lista2.setFiltered(false);
    lista2.setIndexName({});
    lista2.CancelRange();
    if (numero.isEmpty() || !lista2.FindKey({numero, ordenTratamiento}))
        return false;
    const QVariantList catalogo =
        m_datos.Tratamientos
            ->Lookup(QStringLiteral("NUMERO_DIAGNOSTICO;TRATAMIENTO"),
                     {numero, m_datos.AuxLista2TRATAMIENTO->AsString()},
                     QStringLiteral("NUMERO_DIAGNOSTICO;NOMBRE_TRATAMIENTO;MEMO_TRATAMIENTO"))
            .toList();
    // The diagnosis number is asked for just for this test: a found row has it, while its name or
    // text may be blank. A lookup that yields no list gives an empty one here, so the size is
    // tested before the first element.
    if (catalogo.size() < 3 || catalogo.at(0).isNull())
        return false;
    // A row with a name keeps it, so text edited earlier or taken from the consultation is not
    // overwritten when the treatment is opened again.
    if (m_datos.AuxLista2NOMBRE_TRATAMIENTO->AsString().isEmpty()) {
        lista2.Edit();
        m_datos.AuxLista2NOMBRE_TRATAMIENTO->setValue(catalogo.at(1));
        m_datos.AuxLista2MEMO_TRATAMIENTO->setValue(catalogo.at(2));
        lista2.Post();
    }
    return true;
}

// Stores a treatment on the consultation at once, copied from the catalogue, then rebuilds the
// scratch lines of its diagnosis. These are two databases and two transactions: the stored row is
// committed before the scratch list is touched. The diagnosis gets no row of its own here; that is
// left to guardar. On a snapshot nothing happens.
void ListasTratamientoConsulta::anadirTratamiento(const QString& diagnostico, const QString& tratamiento)
{
    if (m_instantanea)
        return;
    db::Database& base = *m_datos.Database1;
    db::Database& local = *m_datos.Database2;
    QString nombre;
    QString memo;
    leerFilas(base,
              QStringLiteral("SELECT NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO FROM %1 "
                             "WHERE NUMERO_DIAGNOSTICO = ? AND TRATAMIENTO = ?")
                  .arg(base.identifier("Tratamientos")),
              {diagnostico, tratamiento}, [&](const QSqlQuery& fila) {
                  nombre = texto(fila, 0);
                  memo = texto(fila, 1);
              });
    {
        db::Table& propios = *m_datos.TratamientosPacientes;
        // Declared before the transaction and so destroyed after it: the table gets its former
        // position and conditions back once the transaction has ended.
        db::CursorState estado(propios);
        db::TransactionGuard transaccion(base, {&propios});
        comprobarConsulta();
        propios.Append();
        m_datos.TratamientosPacientesNUMERO_TRATAMIENTO->setAsString(m_numero);
        m_datos.TratamientosPacientesNUMERO_DIAGNOSTICO->setAsString(diagnostico);
        m_datos.TratamientosPacientesTRATAMIENTO->setAsString(tratamiento);
        m_datos.TratamientosPacientesNOMBRE_TRATAMIENTO->setValue(valorTexto(nombre));
        m_datos.TratamientosPacientesMEMO_TRATAMIENTO->setValue(valorTexto(memo));
        try {
            propios.Post();
        } catch (...) {
            // Drops the row just appended, so the table is not left in the middle of an insert
            // when the error reaches the caller.
            propios.Cancel();
            throw;
        }
        transaccion.commit();
    }

    // The diagnosis's list again in the catalogue's order, the new treatment in its place. What
    // the person checked and wrote in the others stays; a treatment not listed yet comes as the
    // consultation has it.
    QHash<QString, FilaTratamiento> antes;
    leerFilas(local,
              QStringLiteral("SELECT TRATAMIENTO, CHECKED, NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO FROM %1 "
                             "WHERE NUMERO_DIAGNOSTICO = ?")
                  .arg(local.identifier("AuxLista2")),
              {diagnostico}, [&](const QSqlQuery& fila) {
                  antes.insert(texto(fila, 0), {0, texto(fila, 0),
                                                local.fromSql(db::FieldType::Boolean, fila.value(1)).toBool(),
                                                texto(fila, 2), texto(fila, 3)});
              });
    // Read after the commit above, so the new treatment is among these rows.
    QHash<QString, std::pair<QString, QString>> guardados;
    leerFilas(base,
              QStringLiteral("SELECT TRATAMIENTO, NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO FROM %1 "
                             "WHERE %2 = ? AND %3 = ?")
                  .arg(base.identifier("TratamientosPacientes"), orden(base, "NUMERO_TRATAMIENTO"),
                       orden(base, "NUMERO_DIAGNOSTICO")),
              {m_numero, diagnostico}, [&](const QSqlQuery& fila) {
                  guardados.insert(texto(fila, 0), {texto(fila, 1), texto(fila, 2)});
              });
    std::vector<FilaTratamiento> filas;
    leerFilas(base,
              QStringLiteral("SELECT TRATAMIENTO FROM %1 WHERE NUMERO_DIAGNOSTICO = ? ORDER BY %2")
                  .arg(base.identifier("Tratamientos"), orden(base, "TRATAMIENTO")),
              {diagnostico}, [&](const QSqlQuery& fila) {
                  const QString numero = texto(fila, 0);
                  // Lines are numbered afresh, so those behind the new treatment move: with A at 0
                  // and C at 1, adding B gives A 0, B 1 and C 2. Positions a caller noted before
                  // are no longer valid.
                  FilaTratamiento nueva{int(filas.size()), numero};
                  // The new treatment passes over its earlier scratch line, which may be
                  // unchecked, and takes the stored row instead, checked. One found in neither
                  // place stays unchecked and without a name.
                  if (const auto previa = antes.constFind(numero);
                      previa != antes.cend() && numero != tratamiento)
                      nueva = {nueva.orden, numero, previa->marcado, previa->nombre, previa->memo};
                  else if (const auto guardado = guardados.constFind(numero); guardado != guardados.cend())
                      nueva = {nueva.orden, numero, true, guardado->first, guardado->second};
                  filas.push_back(nueva);
              });

    // Replaces the lines of this one diagnosis in a single transaction; those of other diagnoses,
    // with their unsaved checks, are not touched.
    db::TransactionGuard transaccion(local, {m_datos.AuxLista2});
    local.execWrite(
        QStringLiteral("DELETE FROM %1 WHERE NUMERO_DIAGNOSTICO = ?").arg(local.identifier("AuxLista2")),
        {diagnostico});
    local.noteLocalChange();
    BulkInsert lista2(local, m_datos.AuxLista2->definition(), kColumnasLista2);
    for (const FilaTratamiento& fila : filas)
        anadirFila(lista2, diagnostico, fila);
    lista2.finish();
    transaccion.commit();
}

// Brings the consultation's stored rows in line with the scratch lists. It reads the lists, opens
// the transaction, checks the consultation, reads what is stored now and then writes the
// differences, so unchanged rows are not written again. If anything throws on the way, the commit
// is not reached.
void ListasTratamientoConsulta::guardar()
{
    // A snapshot is read-only, and without a key or a consultation to check there is nothing the
    // rows could belong to.
    if (m_instantanea || (m_numero.isEmpty() && !m_consulta))
        return;
    db::Database& base = *m_datos.Database1;
    db::Database& local = *m_datos.Database2;

    // What the lists hold.
    std::vector<std::pair<QString, bool>> diagnosticos;
    leerFilas(local,
              QStringLiteral("SELECT NUMERO_DIAGNOSTICO, CHECKED FROM %1 ORDER BY ORDEN")
                  .arg(local.identifier("AuxLista")),
              {}, [&](const QSqlQuery& fila) {
                  diagnosticos.emplace_back(texto(fila, 0),
                                            local.fromSql(db::FieldType::Boolean, fila.value(1)).toBool());
              });
    QHash<QString, std::vector<FilaTratamiento>> tratamientos;
    leerFilas(local,
              QStringLiteral("SELECT NUMERO_DIAGNOSTICO, ORDEN, TRATAMIENTO, CHECKED, NOMBRE_TRATAMIENTO, "
                             "MEMO_TRATAMIENTO FROM %1 ORDER BY NUMERO_DIAGNOSTICO, ORDEN")
                  .arg(local.identifier("AuxLista2")),
              {}, [&](const QSqlQuery& fila) {
                  tratamientos[texto(fila, 0)].push_back(
                      {fila.value(1).toInt(), texto(fila, 2),
                       local.fromSql(db::FieldType::Boolean, fila.value(3)).toBool(), texto(fila, 4),
                       texto(fila, 5)});
              });

    db::Table& propiosD = *m_datos.DiagnosticosPacientes;
    db::Table& propiosT = *m_datos.TratamientosPacientes;
    // Their conditions come back after the transaction has ended, however it ends.
    db::CursorState estadoD(propiosD);
    db::CursorState estadoT(propiosT);
    db::TransactionGuard transaccion(base, {m_datos.DiagnosticosPacientes, m_datos.TratamientosPacientes});
    comprobarConsulta();
    // The default index goes by consultation key, then diagnosis, then treatment for propiosT; the
    // ranges and FindKey calls below give their values in that order.
    propiosD.setIndexName({});
    propiosT.setIndexName({});
    propiosD.SetRange({m_numero}, {m_numero});
    propiosT.SetRange({m_numero}, {m_numero});

    // What the consultation holds now.
    QSet<QString> guardadosD;
    leerFilas(base,
              QStringLiteral("SELECT NUMERO_DIAGNOSTICO FROM %1 WHERE %2 = ?")
                  .arg(base.identifier("DiagnosticosPacientes"), orden(base, "NUMERO_TRATAMIENTO")),
              {m_numero}, [&](const QSqlQuery& fila) { guardadosD.insert(texto(fila, 0)); });
    QHash<QString, std::pair<QString, QString>> guardadosT;
    // The diagnoses the consultation has treatments of, with or without their own row: a new
    // treatment is stored at once, before its diagnosis is.
    QSet<QString> conTratamientos;
    leerFilas(
        base,
        QStringLiteral("SELECT NUMERO_DIAGNOSTICO, TRATAMIENTO, NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO FROM %1 "
                       "WHERE %2 = ?")
            .arg(base.identifier("TratamientosPacientes"), orden(base, "NUMERO_TRATAMIENTO")),
        {m_numero}, [&](const QSqlQuery& fila) {
            guardadosT.insert(claveDe(texto(fila, 0), texto(fila, 1)), {texto(fila, 2), texto(fila, 3)});
            conTratamientos.insert(texto(fila, 0));
        });

    // Moves propiosT to a row that was found in guardadosT. If it is gone by now the save stops
    // with an error; going on would edit or delete whatever row the cursor happened to be on.
    const auto situarT = [&](const QString& diagnostico, const QString& tratamiento) {
        if (!propiosT.FindKey({m_numero, diagnostico, tratamiento}))
            throw db::EDBEngineError(db::EDBEngineError::Code::RecordChanged,
                                     QStringLiteral("Record/Key deleted."),
                                     QStringLiteral("TratamientosPacientes"));
    };
    for (const auto& [diagnostico, marcado] : diagnosticos) {
        if (!marcado) {
            // The diagnosis goes with every treatment the consultation has of it, also one stored
            // under it before the diagnosis itself was.
            if (conTratamientos.contains(diagnostico)) {
                // The range is narrowed to this diagnosis, because the loop deletes until nothing
                // is left in view. With the wider range it would take the consultation's other
                // treatments too.
                propiosT.SetRange({m_numero, diagnostico}, {m_numero, diagnostico});
                // There is no Next: after a delete the cursor stands on a remaining row, and the
                // loop ends when the range is empty.
                for (propiosT.First(); !propiosT.IsEmpty();)
                    propiosT.Delete();
                // Back to the whole consultation, or the treatments of the diagnoses still to come
                // would lie outside the range and situarT would not find them.
                propiosT.SetRange({m_numero}, {m_numero});
            }
            if (guardadosD.contains(diagnostico) && propiosD.FindKey({m_numero, diagnostico}))
                propiosD.Delete();
            continue;
        }
        // A stored diagnosis is left as it is, with the text it was saved with. A new one gets a
        // copy of the catalogue's text, which cargar falls back on if the diagnosis later leaves
        // the catalogue.
        if (!guardadosD.contains(diagnostico)) {
            propiosD.Append();
            m_datos.DiagnosticosPacientesNUMERO_TRATAMIENTO->setAsString(m_numero);
            m_datos.DiagnosticosPacientesNUMERO_DIAGNOSTICO->setAsString(diagnostico);
            m_datos.DiagnosticosPacientesDIAGNOSTICO->setValue(m_datos.Diagnosticos->Lookup(
                QStringLiteral("NUMERO_DIAGNOSTICO"), {diagnostico}, QStringLiteral("DIAGNOSTICO")));
            propiosD.Post();
        }
        // Compares the check with the stored row: checked and stored updates if the text differs,
        // checked but not stored inserts, stored but unchecked deletes, and neither does nothing.
        // A diagnosis with no listed treatments gives an empty list, and its stored rows stay.
        for (const FilaTratamiento& fila : tratamientos.value(diagnostico)) {
            const auto guardado = guardadosT.constFind(claveDe(diagnostico, fila.tratamiento));
            const bool existe = guardado != guardadosT.cend();
            if (fila.marcado && existe) {
                // An empty name means the scratch row has no text of its own, so the stored text
                // wins and is not blanked.
                if (fila.nombre.isEmpty() ||
                    (fila.nombre == guardado->first && fila.memo == guardado->second))
                    continue;
                situarT(diagnostico, fila.tratamiento);
                propiosT.Edit();
                m_datos.TratamientosPacientesNOMBRE_TRATAMIENTO->setAsString(fila.nombre);
                m_datos.TratamientosPacientesMEMO_TRATAMIENTO->setValue(valorTexto(fila.memo));
                propiosT.Post();
            } else if (fila.marcado) {
                QVariant nombre = valorTexto(fila.nombre);
                QVariant memo = valorTexto(fila.memo);
                if (fila.nombre.isEmpty()) {
                    // Never opened: the catalogue's name and text, placeholders unfilled.
                    const QVariantList catalogo =
                        m_datos.Tratamientos
                            ->Lookup(QStringLiteral("NUMERO_DIAGNOSTICO;TRATAMIENTO"),
                                     {diagnostico, fila.tratamiento},
                                     QStringLiteral("NOMBRE_TRATAMIENTO;MEMO_TRATAMIENTO"))
                            .toList();
                    // value() gives a blank for a position that is not there, so a treatment the
                    // catalogue has lost since is stored without name and text.
                    nombre = catalogo.value(0);
                    memo = catalogo.value(1);
                }
                propiosT.Append();
                m_datos.TratamientosPacientesNUMERO_TRATAMIENTO->setAsString(m_numero);
                m_datos.TratamientosPacientesNUMERO_DIAGNOSTICO->setAsString(diagnostico);
                m_datos.TratamientosPacientesTRATAMIENTO->setAsString(fila.tratamiento);
                m_datos.TratamientosPacientesNOMBRE_TRATAMIENTO->setValue(nombre);
                m_datos.TratamientosPacientesMEMO_TRATAMIENTO->setValue(memo);
                propiosT.Post();
            } else if (existe) {
                situarT(diagnostico, fila.tratamiento);
                propiosT.Delete();
            }
        }
    }
    // A change the author makes to a consultation he closed is stored with its history copy.
    if (ConsultaCerradaPropia) {
        // Each list has its own flag, so only the one that changed is copied. The copy comes after
        // the rows are written, to hold their new state, and before the commit.
        if (DiagnosticosModificados)
            CopiarDiagnosticosPacientesP(m_datos);
        if (TratamientosModificados)
            CopiarTratamientosPacientesP(m_datos);
    }
    transaccion.commit();
    // Cleared only once the commit has gone through: after a failed save the flags still stand,
    // and the next attempt makes the history copies.
    DiagnosticosModificados = 0;
    TratamientosModificados = 0;
}

} // namespace velmora
