/*
 * Maintains the price each company has for each test, with the doctors' commissions on it, and
 * reads the amounts typed for them. Copying a tariff works on tables of its own and then refreshes
 * the shared ones; the other operations move the shared cursors of TDatos directly, so they first
 * drop pending edits where these would be in the way. The range on ComisionesDoctores links the
 * commission steps: preparing leaves it on one company and test, restoring changes only the rows
 * it shows, and deleting a tariff removes it. Changes to several rows share one transaction,
 * committed as the last step.
 */
#include "billing/Tarifas.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QRegularExpression>
#include <memory>
#include <vector>

namespace velmora {

// Without a pending edit there is nothing to post, and the call does nothing.
void guardarBusquedas(TDatos& datos)
{
    if (editando(*datos.Busquedas))
        datos.Busquedas->Post();
}

namespace {

// The controls bound to a cursor are told nothing while it walks its rows.
class SinAvisos
{
public:
    // Disabling here and enabling in the destructor keeps the two calls paired, also when a read
    // or write throws halfway through the walk.
    explicit SinAvisos(db::Dataset& datos) : m_datos(datos) { m_datos.DisableControls(); }
    ~SinAvisos() { m_datos.EnableControls(); }
    SinAvisos(const SinAvisos&) = delete;
    SinAvisos& operator=(const SinAvisos&) = delete;

private:
    db::Dataset& m_datos;
};

// A shared cursor shows what another cursor wrote.
void refrescar(db::Table& tabla)
{
    // A table in the middle of an edit is left alone, so the row being typed is not disturbed.
    if (tabla.State() == db::DataSetState::Browse)
        tabla.Refresh();
}

bool porcentajePuesto(const db::Field& campo)
{
    // Null and 0 both count as no percentage; 12.5 counts as one.
    return !campo.IsNull() && campo.AsFloat() != 0.0;
}

// The values stay as QVariant so that a null price is copied as null and not as 0.
struct FilaTarifa
{
    QVariant concepto;
    QVariant nombre;
    QVariant precio;
};

// Carries no COMISION_ANT: a copy hands over the current commission and leaves the target's
// previous one as it is.
struct FilaComision
{
    QVariant concepto;
    QVariant doctor;
    QVariant nombreDoctor;
    QVariant comision;
};

// The rows of company `compania`'s tariff, read by the window's query "CTarifasCompanias".
std::vector<FilaTarifa> tarifaDe(db::Database& base, int compania)
{
    db::Query consulta(base, QStringLiteral("CTarifasCompanias"));
    consulta.addField(QStringLiteral("COMPANIA"), db::FieldType::Integer);
    consulta.addField(QStringLiteral("CODIGO_PRUEBA"), db::FieldType::Integer);
    consulta.addField(QStringLiteral("NOMBRE_PRUEBA"), db::FieldType::String, 70);
    consulta.addField(QStringLiteral("PRECIO"), db::FieldType::Currency, 0,
                      activo(TresDecimales) ? QString::fromLatin1(kThreeDecimalFormat)
                                            : QStringLiteral("###,###,##0.00"));
    consulta.setSQL(
        QStringLiteral("SELECT * FROM TarifasCompanias WHERE COMPANIA = :COMPANIA ORDER BY CODIGO_PRUEBA"));
    consulta.ParamByName(QStringLiteral("COMPANIA"))->setAsInteger(compania);
    consulta.Open();
    // The rows are read into memory before the caller writes any, so rows added by the copy cannot
    // turn up in its own source.
    std::vector<FilaTarifa> filas;
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        filas.push_back({consulta.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->Value(),
                         consulta.FieldByName(QStringLiteral("NOMBRE_PRUEBA"))->Value(),
                         consulta.FieldByName(QStringLiteral("PRECIO"))->Value()});
    consulta.Close();
    return filas;
}

// The commission rows of company `compania`, read by the window's query "CComisionesDoctores".
std::vector<FilaComision> comisionesDe(db::Database& base, int compania)
{
    db::Query consulta(base, QStringLiteral("CComisionesDoctores"));
    consulta.addField(QStringLiteral("CODIGO_COMPANIA"), db::FieldType::Integer);
    consulta.addField(QStringLiteral("CODIGO_CONCEPTO"), db::FieldType::Integer);
    consulta.addField(QStringLiteral("DOCTOR"), db::FieldType::String, 30);
    consulta.addField(QStringLiteral("NOMBRE_DOCTOR"), db::FieldType::String, 50);
    consulta.addField(QStringLiteral("COMISION"), db::FieldType::Float);
    consulta.addField(QStringLiteral("COMISION_ANT"), db::FieldType::Float);
    consulta.setSQL(QStringLiteral("SELECT * FROM ComisionesDoctores WHERE CODIGO_COMPANIA = :COMPANIA "
                                   "ORDER BY CODIGO_CONCEPTO, DOCTOR"));
    consulta.ParamByName(QStringLiteral("COMPANIA"))->setAsInteger(compania);
    consulta.Open();
    // Collected in full before the writing starts, as for the prices.
    std::vector<FilaComision> filas;
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        filas.push_back({consulta.FieldByName(QStringLiteral("CODIGO_CONCEPTO"))->Value(),
                         consulta.FieldByName(QStringLiteral("DOCTOR"))->Value(),
                         consulta.FieldByName(QStringLiteral("NOMBRE_DOCTOR"))->Value(),
                         consulta.FieldByName(QStringLiteral("COMISION"))->Value()});
    consulta.Close();
    return filas;
}

} // namespace

// Merges the source into the target: concepts that only the target has stay untouched. With three
// prices in the source, one of them already in the target, the result counts 1 changed and 2 new.
// A changed price counts even if it had the same value before.
ResultadoCopiaTarifa copiarTarifa(TDatos& datos, int origen, int destino, bool conComisiones)
{
    db::Database& base = *datos.Database1;
    ResultadoCopiaTarifa resultado;
    // Built from the shared tables' definitions but separate from them, so the position, range and
    // pending edit of the windows' cursors are not touched by the copy.
    db::Table tarifas(base, datos.TarifasCompanias->definition());
    std::unique_ptr<db::Table> comisiones;
    if (conComisiones)
        comisiones = std::make_unique<db::Table>(base, datos.ComisionesDoctores->definition());
    {
        // The second pointer is null when commissions are not copied.
        db::TransactionGuard transaccion(base, {&tarifas, comisiones.get()});
        tarifas.Open();
        // Fetched once after opening and used for each row of the loop.
        db::Field* precio = tarifas.FieldByName(QStringLiteral("PRECIO"));
        for (const FilaTarifa& fila : tarifaDe(base, origen)) {
            // The key is company and then test. On a match only the price changes, and the target
            // keeps its own NOMBRE_PRUEBA.
            if (tarifas.FindKey({destino, fila.concepto})) {
                tarifas.Edit();
                precio->setValue(fila.precio);
                tarifas.Post();
                ++resultado.preciosCambiados;
                continue;
            }
            tarifas.Append();
            tarifas.FieldByName(QStringLiteral("COMPANIA"))->setAsInteger(destino);
            tarifas.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->setValue(fila.concepto);
            tarifas.FieldByName(QStringLiteral("NOMBRE_PRUEBA"))->setValue(fila.nombre);
            precio->setValue(fila.precio);
            tarifas.Post();
            ++resultado.tarifasNuevas;
        }

        // The commissions follow in the same transaction, so a failure here also prevents the
        // commit of the prices.
        if (comisiones) {
            comisiones->Open();
            db::Field* comision = comisiones->FieldByName(QStringLiteral("COMISION"));
            for (const FilaComision& fila : comisionesDe(base, origen)) {
                // The doctor is part of this key: one test has a row for each doctor.
                if (comisiones->FindKey({destino, fila.concepto, fila.doctor})) {
                    comisiones->Edit();
                    comision->setValue(fila.comision);
                    comisiones->Post();
                    ++resultado.comisionesCambiadas;
                    continue;
                }
                comisiones->Append();
                comisiones->FieldByName(QStringLiteral("CODIGO_COMPANIA"))->setAsInteger(destino);
                comisiones->FieldByName(QStringLiteral("CODIGO_CONCEPTO"))->setValue(fila.concepto);
                comisiones->FieldByName(QStringLiteral("DOCTOR"))->setValue(fila.doctor);
                comisiones->FieldByName(QStringLiteral("NOMBRE_DOCTOR"))->setValue(fila.nombreDoctor);
                comision->setValue(fila.comision);
                comisiones->Post();
                ++resultado.comisionesNuevas;
            }
        }
        // An exception above leaves the block without reaching this, and the caller then gets no
        // counts.
        transaccion.commit();
    }
    // Done after the transaction has closed, so the shared tables read the committed rows.
    if (datos.TarifasCompanias->Active())
        refrescar(*datos.TarifasCompanias);
    if (conComisiones && datos.ComisionesDoctores->Active())
        refrescar(*datos.ComisionesDoctores);
    return resultado;
}

bool conceptoExiste(TDatos& datos, const QVariant& concepto)
{
    if (concepto.isNull())
        return false;
    // The look-up asks for the key column itself, so a null result means that the row was not
    // found and not that some other column was empty.
    return !datos.Pruebas
                ->Lookup(QStringLiteral("CODIGO_PRUEBA"), {concepto}, QStringLiteral("CODIGO_PRUEBA"))
                .isNull();
}

// Updates the price of the test for the company, or creates the row when there is none. The shared
// table is left on the row that was saved.
void guardarPrecio(TDatos& datos, int compania, int concepto, double precio)
{
    db::Table& tarifas = *datos.TarifasCompanias;
    try {
        if (tarifas.FindKey({compania, concepto})) {
            tarifas.Edit();
            datos.TarifasCompaniasPRECIO->setAsFloat(precio);
            tarifas.Post();
            return;
        }
        // Read before the append, so that a failure here leaves no half-made row. A test missing
        // from Pruebas gives a null name.
        const QVariant nombre = datos.Pruebas->Lookup(QStringLiteral("CODIGO_PRUEBA"), {concepto},
                                                      QStringLiteral("NOMBRE_PRUEBA"));
        tarifas.Append();
        datos.TarifasCompaniasCOMPANIA->setAsInteger(compania);
        datos.TarifasCompaniasCODIGO_PRUEBA->setAsInteger(concepto);
        datos.TarifasCompaniasNOMBRE_PRUEBA->setValue(nombre);
        datos.TarifasCompaniasPRECIO->setAsFloat(precio);
        tarifas.Post();
    } catch (...) {
        // The shared table must not stay in edit mode after a failed save; the error itself still
        // goes on to the caller.
        if (editando(tarifas))
            tarifas.Cancel();
        throw;
    }
}

// Gives each named doctor a commission row for this company and test, and saves the current
// percentages so that restaurarComisiones can bring them back.
void prepararComisiones(TDatos& datos, int compania, int concepto)
{
    db::Table& comisiones = *datos.ComisionesDoctores;
    db::Table& doctores = *datos.Doctores;
    if (editando(comisiones))
        comisiones.Cancel();
    // A range left from another test would hide rows from FindKey, and doctors who already have a
    // row would be given a second one.
    comisiones.CancelRange();
    {
        db::TransactionGuard transaccion(*datos.Database1, {&comisiones});
        // The walk moves the shared Doctores table, so its position is kept to return to it at the
        // end.
        const db::Bookmark donde = doctores.GetBookmark();
        {
            SinAvisos sinAvisos(doctores);
            for (doctores.First(); !doctores.Eof(); doctores.Next()) {
                const QString doctor = datos.DoctoresDOCTOR->AsString();
                // A user row being created has no name yet, and a nameless row would be no one's.
                if (doctor.isEmpty())
                    continue;
                if (comisiones.FindKey({compania, concepto, doctor})) {
                    // An unset commission does not overwrite the saved one. With COMISION 15 the
                    // saved value becomes 15; with COMISION 0 and COMISION_ANT 10 it stays 10.
                    if (porcentajePuesto(*datos.ComisionesDoctoresCOMISION)) {
                        comisiones.Edit();
                        datos.ComisionesDoctoresCOMISION_ANT->setValue(
                            datos.ComisionesDoctoresCOMISION->Value());
                        comisiones.Post();
                    }
                    continue;
                }
                // COMISION and COMISION_ANT are not assigned in a new row.
                comisiones.Append();
                datos.ComisionesDoctoresCODIGO_COMPANIA->setAsInteger(compania);
                datos.ComisionesDoctoresCODIGO_CONCEPTO->setAsInteger(concepto);
                datos.ComisionesDoctoresDOCTOR->setAsString(doctor);
                datos.ComisionesDoctoresNOMBRE_DOCTOR->setValue(datos.DoctoresNOMBRE->Value());
                comisiones.Post();
            }
            // Still inside the block that silences the controls, so they are told again only once
            // the cursor is back.
            if (donde.valid())
                doctores.GotoBookmark(donde);
        }
        transaccion.commit();
    }
    // Set last, since the loop above needs the whole table; from here on the table shows just the
    // rows of this company and test.
    comisiones.SetRange({compania, concepto}, {compania, concepto});
}

// Undoes changed percentages in the rows that the current range shows, so it relies on the range
// left by prepararComisiones. A row with COMISION 20 and COMISION_ANT 15 returns to 15; one
// without a saved value ends with no commission.
void restaurarComisiones(db::Table& comisiones)
{
    if (!comisiones.Active())
        return;
    if (editando(comisiones))
        comisiones.Cancel();
    if (comisiones.IsEmpty())
        return;
    db::Field* comision = comisiones.FieldByName(QStringLiteral("COMISION"));
    db::Field* anterior = comisiones.FieldByName(QStringLiteral("COMISION_ANT"));
    db::TransactionGuard transaccion(comisiones.database(), {&comisiones});
    {
        SinAvisos sinAvisos(comisiones);
        for (comisiones.First(); !comisiones.Eof(); comisiones.Next()) {
            comisiones.Edit();
            if (porcentajePuesto(*anterior))
                comision->setValue(anterior->Value());
            else
                comision->Clear();
            // Posting each row is not yet final: the changes become so together, with the commit
            // after the loop.
            comisiones.Post();
        }
        comisiones.First();
    }
    transaccion.commit();
}

// Deletes the tariff row the shared table stands on, together with the commissions of the same
// company and test.
void borrarTarifa(TDatos& datos)
{
    db::Table& tarifas = *datos.TarifasCompanias;
    db::Table& comisiones = *datos.ComisionesDoctores;
    if (editando(tarifas))
        tarifas.Cancel();
    if (tarifas.IsEmpty())
        return;
    // Taken now, because both values are needed for the range and the row they come from is
    // deleted below.
    const QVariant compania = datos.TarifasCompaniasCOMPANIA->Value();
    const QVariant concepto = datos.TarifasCompaniasCODIGO_PRUEBA->Value();
    if (editando(comisiones))
        comisiones.Cancel();
    try {
        db::TransactionGuard transaccion(*datos.Database1, {&comisiones, &tarifas});
        comisiones.CancelRange();
        comisiones.SetRange({compania, concepto}, {compania, concepto});
        // Each deletion shortens the range, so taking the first row again reaches them all without
        // moving to the next.
        while (!comisiones.IsEmpty()) {
            comisiones.First();
            comisiones.Delete();
        }
        comisiones.CancelRange();
        // Comes after the commissions, within the same transaction, so neither is committed
        // without the other.
        tarifas.Delete();
        transaccion.commit();
    } catch (...) {
        // Tries to free the shared table from the range. A second failure here is dropped, so that
        // the final throw passes on the one that stopped the deletion.
        try {
            if (comisiones.State() == db::DataSetState::Browse && comisiones.rangeActive())
                comisiones.CancelRange();
        } catch (...) {
        }
        throw;
    }
}

// A blank text counts as 0, so an empty result tells the caller one thing only: the text is not a
// number.
std::optional<double> leerImporte(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return 0.0;
    try {
        return db::valueFromText(db::FieldType::Float, texto).toDouble();
    } catch (const db::EConvertError&) {
        // Only a conversion error is turned into an empty result; other exceptions pass through.
        return std::nullopt;
    }
}

QString textoNumeroErroneo(const QString& texto)
{
    return QStringLiteral("«%1» no es un número válido.\nEscriba el número con un punto antes de los "
                          "decimales y sin otros signos, por ejemplo: 1250.50")
        .arg(texto.trimmed());
}

// Recovers what was typed from a conversion error: "'12,5' is not a valid floating point value"
// gives 12,5. Other messages give no value, so the caller can tell them apart.
std::optional<QString> textoDeNumeroErroneo(const QString& mensajeError)
{
    // The pattern is anchored at both ends and its group is greedy, so quotes inside the typed
    // text stay in the capture, and the dot option admits line breaks. Being static, it is built
    // once.
    static const QRegularExpression patron(
        QStringLiteral("^'(.*)' is not a valid (floating point|integer) value$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch encontrado = patron.match(mensajeError);
    if (!encontrado.hasMatch())
        return std::nullopt;
    return encontrado.captured(1);
}

} // namespace velmora
