#include "clinical/VisoresModificaciones.h"

#include "clinical/RegistrosConsulta.h"
#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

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
    const int numero = int(datos.ConsultaPAUTO->AsInteger());
    if (numero == 1)
        return detalle;
    detalle.numero = numeroInstantanea(numero);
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

    // The open consultations, read whole before any is written (blank is stored as null, and the
    // statement is finished before the edits begin), then put in key order here: ordered by the
    // engine, the query would walk the key's index and look every row up instead of one scan.
    std::vector<std::pair<QString, QDate>> abiertas;
    {
        QSqlQuery fila =
            base.exec(QStringLiteral("SELECT CODIGO_PACIENTE, FECHA FROM %1 WHERE USUARIO IS NULL")
                          .arg(base.identifier(QStringLiteral("Consulta"))));
        while (fila.next())
            abiertas.emplace_back(fila.value(0).toString(),
                                  base.fromSql(db::FieldType::Date, fila.value(1)).toDate());
        fila.finish();
    }
    std::sort(abiertas.begin(), abiertas.end());
    const auto sinRango = qScopeGuard([&consulta] { consulta->CancelRange(); });

    RegistrosConsulta registros(datos);
    int cerradas = 0;
    // One transaction for the whole run, so the store is written once. A row another
    // workstation holds ends the run: what was closed before it is kept.
    db::TransactionGuard transaccion(base, {datos.Consulta});
    try {
        for (const auto& [paciente, fecha] : abiertas)
            if (registros.cerrar(paciente, fecha) == RegistrosConsulta::Cierre::Cerrada)
                ++cerradas;
    } catch (...) {
        transaccion.commit();
        throw;
    }
    transaccion.commit();
    return cerradas;
}

} // namespace velmora
