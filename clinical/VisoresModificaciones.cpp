#include "clinical/VisoresModificaciones.h"

#include "clinical/RegistrosConsulta.h"
#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace velmora {

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
// Rows "Cierre" closes per transaction.
constexpr size_t kFilasPorTransaccion = 100;

} // namespace

QString numeroInstantanea(int numero)
{
    return QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
}

QString lineaInstantanea(const Instantanea& instantanea)
{
    return instantanea.fecha.toString(kFormatoFecha) + QStringLiteral(";(") +
           numeroInstantanea(instantanea.numero) + QStringLiteral(");") + instantanea.usuario;
}

QString hojaInstantanea(const Instantanea& instantanea)
{
    return instantanea.fecha.toString(kFormatoFecha) + QStringLiteral(" (") +
           numeroInstantanea(instantanea.numero) + QLatin1Char(')');
}

QList<Instantanea> instantaneasPaciente(TDatos& datos, const QString& paciente)
{
    db::Table& copias = *datos.ConsultaP;
    if (!copias.Active())
        copias.Open();
    copias.setIndexName({});
    copias.SetRange({paciente}, {paciente});
    QList<Instantanea> lista;
    for (copias.First(); !copias.IsEmpty() && !copias.Eof(); copias.Next())
        lista.append({datos.ConsultaPFECHA->AsDate(), int(datos.ConsultaPAUTO->AsInteger()),
                      datos.ConsultaPUSUARIO->AsString()});
    return lista;
}

bool situarInstantanea(TDatos& datos, const QString& paciente, const QDate& fecha, int numero)
{
    db::Table& copias = *datos.ConsultaP;
    if (!copias.Active())
        copias.Open();
    copias.setIndexName({});
    copias.SetRange({paciente, fecha, numero}, {paciente, fecha, numero});
    copias.First();
    return !copias.IsEmpty();
}

DetalleInstantanea detalleInstantanea(TDatos& datos)
{
    DetalleInstantanea detalle;
    if (datos.ConsultaP->IsEmpty())
        return detalle;
    detalle.fecha = datos.ConsultaPFECHA->AsDate().toString(kFormatoFecha);
    detalle.realizadaPor = datos.ConsultaPUSUARIO->AsString();
    detalle.numero = numeroInstantanea(int(datos.ConsultaPAUTO->AsInteger()));
    detalle.modificadaPor = datos.ConsultaPUSUARIO_MOD->AsString();
    detalle.fechaMod = datos.ConsultaPFECHA_MOD->IsNull()
                           ? QString()
                           : datos.ConsultaPFECHA_MOD->AsDate().toString(kFormatoFecha);
    detalle.horaMod = datos.ConsultaPHORA_MOD->IsNull()
                          ? QString()
                          : datos.ConsultaPHORA_MOD->AsTime().toString(QStringLiteral("hh:mm:ss"));
    return detalle;
}

int cerrarConsultasAbiertas(TDatos& datos, const QString& formulario)
{
    ReclamoTabla consulta(*datos.Consulta, formulario);
    db::Database& base = *datos.Database1;
    const QString tabla = consulta->definition().name;
    // An edit of Consulta in progress here is settled first, as leaving its row would; the run
    // then starts from the whole table.
    consulta->CancelRange();

    // The open consultations, read whole before any is written (blank is stored as null, and the
    // statement is finished before the writes begin), then put in key order here: ordered by the
    // engine, the query would walk the key's index and look every row up instead of one scan.
    struct Abierta
    {
        QString paciente;
        QDate fecha;
        qint64 fila = 0; // the row id its record lock is taken on
    };
    std::vector<Abierta> abiertas;
    {
        QSqlQuery fila =
            base.exec(QStringLiteral("SELECT %1, CODIGO_PACIENTE, FECHA FROM %2 WHERE USUARIO IS NULL")
                          .arg(QLatin1String(db::kRowIdColumn), base.identifier(tabla)));
        while (fila.next())
            abiertas.push_back({fila.value(1).toString(),
                                base.fromSql(db::FieldType::Date, fila.value(2)).toDate(),
                                fila.value(0).toLongLong()});
        fila.finish();
    }
    std::sort(abiertas.begin(), abiertas.end(), [](const Abierta& a, const Abierta& b) {
        return std::tie(a.paciente, a.fecha) < std::tie(b.paciente, b.fecha);
    });

    // The name as a post of the field would store it.
    const db::Field& campo = *datos.ConsultaUSUARIO;
    QString usuario = RegistrosConsulta(datos).usuarioActual();
    if (campo.Size() > 0 && usuario.size() > campo.Size())
        usuario.truncate(campo.Size());
    const QVariant valor = base.toSql(db::FieldType::String, usuario);

    int cerradas = 0;
    try {
        // A batch of rows per transaction: each row is closed under its record lock, and the
        // locks (with the store's write lock on SQLite) are held only until the batch commits.
        for (size_t inicio = 0; inicio < abiertas.size(); inicio += kFilasPorTransaccion) {
            const size_t fin = std::min(abiertas.size(), inicio + kFilasPorTransaccion);
            db::TransactionGuard transaccion(base, {datos.Consulta});
            std::vector<qint64> filas;
            for (size_t i = inicio; i < fin; ++i)
                filas.push_back(abiertas[i].fila);
            // Another workstation editing a row holds it: the run stops there, and the rows
            // before it are closed.
            const size_t tomadas = base.lockRecords(tabla, filas);
            const bool bloqueada = tomadas < filas.size();
            QStringList marcas;
            QVariantList valores{valor};
            for (size_t i = 0; i < tomadas; ++i) {
                // Inside the transaction a lock is given back when it ends.
                base.releaseRecord(tabla, filas[i]);
                marcas << QStringLiteral("?");
                valores << filas[i];
            }
            if (!marcas.isEmpty()) {
                // Under the locks nobody is editing these rows, but one may have been closed
                // since it was read: it keeps its closer.
                QSqlQuery cambio = base.execWrite(
                    QStringLiteral("UPDATE %1 SET USUARIO = ? WHERE %2 IN (%3) AND USUARIO IS NULL")
                        .arg(base.identifier(tabla), QLatin1String(db::kRowIdColumn),
                             marcas.join(QLatin1Char(','))),
                    valores, tabla);
                cerradas += std::max(cambio.numRowsAffected(), 0);
                cambio.finish();
                base.noteLocalChange();
            }
            transaccion.commit();
            if (bloqueada)
                throw db::EDBEngineError::recordLocked(tabla);
        }
    } catch (...) {
        try {
            consulta->CancelRange();
        } catch (const std::exception&) {
            // The error that stopped the run is the one to report.
        }
        throw;
    }
    // The cursor reads the table again: the row in hand may be one just closed.
    consulta->CancelRange();
    return cerradas;
}

} // namespace velmora
