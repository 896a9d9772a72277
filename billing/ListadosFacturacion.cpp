#include "billing/ListadosFacturacion.h"

#include "core/BulkInsert.h"
#include "core/ColumnaIndexada.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QSqlQuery>
#include <map>
#include <tuple>

namespace velmora::listadosfact {

namespace {

using db::FieldType;

const QString kFormatoDos = QStringLiteral("###,###,##0.00");
const QString kFormatoTres = QStringLiteral("###,###,##0.000");

QString texto(const char* s)
{
    return QString::fromUtf8(s);
}

// The amount columns of the gathering templates, named alike in all of them.
const char* const kImportes[] = {"ppPrecio",           "ppComision",    "ppSubtotalPrecio",
                                 "ppSubtotalComision", "ppTotalPrecio", "ppTotalComision"};

// Sums of one row of a scratch table.
struct Sumas
{
    double precio = 0.0;
    double comision = 0.0;
    void sumar(double p, double c)
    {
        precio += p;
        comision += c;
    }
};

// A detail row's key: the master's key, the consultation date and the name.
template <class Clave> using ClaveDetalle = std::tuple<Clave, QDate, QString>;

// The names a gathering row carries, read from the columns `primera`.. of `q`: DESCRIPCION,
// CODIGO_PACIENTE, the patient's surnames, name and whether he exists, the concept's name and
// whether it exists.
NombresLinea nombresDe(const QSqlQuery& q, int primera)
{
    NombresLinea n;
    n.descripcion = q.value(primera).toString();
    n.codigoPaciente = q.value(primera + 1).toString();
    n.apellidos = q.value(primera + 2).toString();
    n.nombre = q.value(primera + 3).toString();
    n.hayPaciente = q.value(primera + 4).toLongLong() > 0;
    if (q.value(primera + 6).toLongLong() > 0)
        n.nombrePrueba = q.value(primera + 5).toString();
    return n;
}

// The columns nombresDe() reads, over the line `c`, the patient `p` and the concept `r`.
const QString kColumnasNombres =
    QStringLiteral("c.DESCRIPCION, c.CODIGO_PACIENTE, p.APELLIDOS, p.NOMBRE, "
                   "CASE WHEN p.CODIGO_PACIENTE IS NULL THEN 0 ELSE 1 END, r.NOMBRE_PRUEBA, "
                   "CASE WHEN r.CODIGO_PRUEBA IS NULL THEN 0 ELSE 1 END");

// The names of a small table (companies, concepts) by their integer code, read once.
QHash<qint64, QString> nombresPorCodigo(db::Database& d, const char* tabla, const char* codigo,
                                        const char* nombre)
{
    QHash<qint64, QString> nombres;
    QSqlQuery q = d.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                             .arg(QLatin1String(codigo), QLatin1String(nombre), QLatin1String(tabla)),
                         {}, QString::fromLatin1(tabla));
    while (q.next())
        if (!q.value(0).isNull())
            nombres.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return nombres;
}

// The days of the lines as the store gives them, each read once: a period holds many lines and
// few days.
class Dias
{
public:
    explicit Dias(const db::Database& d) : m_d(d) {}
    QDate operator()(const QVariant& valor)
    {
        const QString texto = valor.toString();
        auto dia = m_dias.constFind(texto);
        if (dia == m_dias.cend())
            dia = m_dias.insert(texto, m_d.fromSql(FieldType::Date, valor).toDate());
        return *dia;
    }

private:
    const db::Database& m_d;
    QHash<QString, QDate> m_dias;
};

// The patient and the concept of the line `c`, reached on their keys.
QString unionesNombres(const db::Database& d)
{
    return QStringLiteral(" LEFT JOIN Pacientes p ON %1 = %2 LEFT JOIN Pruebas r ON %3 = %4")
        .arg(columnaIndexada(d, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, QStringLiteral("p")),
             columnaIndexada(d, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, QStringLiteral("c")),
             columnaIndexada(d, QStringLiteral("CODIGO_PRUEBA"), FieldType::Integer, QStringLiteral("r")),
             columnaIndexada(d, QStringLiteral("CODIGO_PRUEBA"), FieldType::Integer, QStringLiteral("c")));
}

// A text column compared byte by byte, without the Spanish collation it is declared with, for
// grouping: that collation groups alike, as it holds two texts equal only when identical.
QString enBytes(const db::Database& d, const char* columna)
{
    return QString::fromLatin1(columna) + (d.engine() == db::Engine::PostgreSQL
                                               ? QStringLiteral(" COLLATE \"C\"")
                                               : QStringLiteral(" COLLATE BINARY"));
}

// The Spanish order of two texts read from the store, a null one first.
int compararTextos(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    return db::spanishCompare(a, b);
}

// The period of the lines `c`, as dates.
QString periodo(const db::Database& d, const QDate& desde, const QDate& hasta, QVariantList& valores)
{
    valores << d.toSql(FieldType::Date, desde) << d.toSql(FieldType::Date, hasta);
    return QStringLiteral("c.FECHA >= ? AND c.FECHA <= ?");
}

// A window table of the local store, as its window opens it.
db::Table tablaVentana(TDatos& datos, const char* componente)
{
    return db::Table(*datos.Database2, findTableDefinition(QString::fromLatin1(componente))->table);
}

bool hay(db::Database& d, const QString& where, const QVariantList& valores)
{
    QSqlQuery q =
        d.exec(QStringLiteral("SELECT 1 FROM CosteConsulta c WHERE ") + where + QStringLiteral(" LIMIT 1"),
               valores, QStringLiteral("CosteConsulta"));
    const bool encontrada = q.next();
    q.finish();
    return encontrada;
}

// Writes the sums into a master table (key, [name,] price, commission) and its detail table (key,
// date, name, price, commission), emptied first, in one transaction of the local store.
template <class Clave>
void escribir(db::Database& local, const db::TableDef& maestro, bool conNombre,
              const std::map<Clave, std::pair<QString, Sumas>>& filas, const db::TableDef& detalle,
              const std::map<ClaveDetalle<Clave>, Sumas>& detalles, int tamanoNombre)
{
    db::TransactionGuard transaccion(local);
    for (const db::TableDef* t : {&maestro, &detalle})
        local.execWrite(QStringLiteral("DELETE FROM ") + local.identifier(t->name), {}, t->name).finish();
    {
        QStringList campos{maestro.fields.at(0).name};
        if (conNombre)
            campos << QStringLiteral("NOMBRE");
        campos << QStringLiteral("PRECIO") << QStringLiteral("COMISION");
        BulkInsert m(local, maestro, campos);
        for (const auto& [clave, fila] : filas) {
            QVariantList valores{QVariant::fromValue(clave)};
            if (conNombre)
                valores << (fila.first.isEmpty() ? QVariant() : QVariant(fila.first));
            valores << fila.second.precio << fila.second.comision;
            m.add(valores);
        }
        m.finish();
    }
    {
        BulkInsert d(local, detalle,
                     {detalle.fields.at(0).name, QStringLiteral("FECHA"), QStringLiteral("NOMBRE"),
                      QStringLiteral("PRECIO"), QStringLiteral("COMISION")});
        for (const auto& [clave, sumas] : detalles) {
            const QString& nombre = std::get<2>(clave);
            d.add({QVariant::fromValue(std::get<0>(clave)), std::get<1>(clave),
                   nombre.isEmpty() ? QVariant() : QVariant(nombre.left(tamanoNombre)), sumas.precio,
                   sumas.comision});
        }
        d.finish();
    }
    transaccion.commit();
}

} // namespace

Detalle detallePor(bool conceptos, bool pacientes)
{
    if (conceptos && pacientes)
        return Detalle::Ambos;
    if (conceptos)
        return Detalle::Conceptos;
    return pacientes ? Detalle::Pacientes : Detalle::Ninguno;
}

QString tituloDetalle(Detalle detalle)
{
    switch (detalle) {
    case Detalle::Conceptos:
        return texto("Conceptos de Facturación");
    case Detalle::Pacientes:
        return QStringLiteral("Pacientes");
    case Detalle::Ambos:
        return texto("Paciente/Concepto de Facturación");
    case Detalle::Ninguno:
        break;
    }
    return {};
}

QString nombreDetalle(Detalle detalle, const NombresLinea& linea)
{
    const QString paciente =
        linea.hayPaciente ? linea.apellidos + QStringLiteral(" ,") + linea.nombre : linea.codigoPaciente;
    switch (detalle) {
    case Detalle::Conceptos:
        return linea.nombrePrueba ? *linea.nombrePrueba : linea.descripcion;
    case Detalle::Pacientes:
        return paciente;
    case Detalle::Ambos:
        return paciente + QStringLiteral("  (") + linea.descripcion + QLatin1Char(')');
    case Detalle::Ninguno:
        break;
    }
    return {};
}

// ---- Commission listing ----------------------------------------------------------------------

bool hayLineasComisiones(TDatos& datos, const PeticionComisiones& p)
{
    db::Database& d = *datos.Database1;
    QVariantList valores;
    QString where = periodo(d, p.desde, p.hasta, valores);
    if (p.compania) {
        where += QStringLiteral(" AND c.COMPANIA = ?");
        valores << *p.compania;
    }
    return hay(d, where, valores);
}

Sentencia sentenciaComisiones(const db::Database& d, const PeticionComisiones& p)
{
    // Each charged line of the period reaches the commission rows of its consultation and concept
    // on the key (patient, date, concept) of INDICE_CONCEPTO. With a detail each line comes with
    // its commission row and its names, unsorted: llenarComisiones() brings the parts of one row
    // together. Without one the store adds up each commission row, counted once, and then each
    // commissionist's rows.
    const auto k = [&](const char* columna, FieldType tipo, const char* alias) {
        return columnaIndexada(d, QString::fromLatin1(columna), tipo, QString::fromLatin1(alias));
    };
    const bool conDetalle = p.detalle != Detalle::Ninguno;
    const QString comisionista = enBytes(d, "k.COMISIONISTA");
    Sentencia s;
    s.sql = conDetalle ? QStringLiteral("SELECT k.COMISIONISTA, k.CODIGO_PACIENTE, k.FECHA, k.CODIGO_PRUEBA, "
                                        "k.COMISION, c.PRECIO, ") +
                             kColumnasNombres
                       : QStringLiteral("SELECT %1 AS COMISIONISTA, MIN(k.COMISION) AS COMISION, "
                                        "SUM(c.PRECIO) AS PRECIO")
                             .arg(comisionista);
    // CROSS JOIN keeps the lines the outer loop on SQLite, whatever the planner guesses.
    s.sql += QStringLiteral(" FROM CosteConsulta c CROSS JOIN ComisionesConsulta k");
    if (conDetalle)
        s.sql += unionesNombres(d);
    s.sql +=
        QStringLiteral(" WHERE %1 = %2 AND %3 = %4 AND %5 = %6 AND ")
            .arg(k("CODIGO_PACIENTE", FieldType::String, "k"), k("CODIGO_PACIENTE", FieldType::String, "c"),
                 k("FECHA", FieldType::Date, "k"), k("FECHA", FieldType::Date, "c"),
                 k("CODIGO_PRUEBA", FieldType::Integer, "k"), k("CODIGO_PRUEBA", FieldType::Integer, "c")) +
        periodo(d, p.desde, p.hasta, s.valores) + QStringLiteral(" AND c.NUMERO_FACTURA IS NOT NULL");
    if (p.compania) {
        s.sql += QStringLiteral(" AND c.COMPANIA = ?");
        s.valores << *p.compania;
    }
    if (p.comisionista) {
        s.sql += QStringLiteral(" AND k.COMISIONISTA = ?");
        s.valores << *p.comisionista;
    }
    if (!conDetalle)
        s.sql = QStringLiteral("SELECT f.COMISIONISTA, SUM(f.PRECIO), SUM(f.COMISION) FROM (") + s.sql +
                QStringLiteral(" GROUP BY %1, k.FECHA, k.CODIGO_PRUEBA, %2) f GROUP BY f.COMISIONISTA")
                    .arg(enBytes(d, "k.CODIGO_PACIENTE"), comisionista);
    return s;
}

qint64 llenarComisiones(TDatos& datos, const PeticionComisiones& p)
{
    db::Database& compartida = *datos.Database1;
    std::map<QString, std::pair<QString, Sumas>> comisionistas;
    std::map<ClaveDetalle<QString>, Sumas> detalles;

    // The lines of one commission row of one text (DESCRIPCION, CODIGO_PACIENTE): those texts, the
    // name the detail files them under and their price.
    struct Parte
    {
        QString descripcion;
        QString codigoPaciente;
        QString nombre;
        double precio = 0.0;
    };
    // One commission row: its commissionist, date and commission, its lines by their texts and, once
    // they are in order, their price.
    struct Fila
    {
        QString comisionista;
        QDate fecha;
        std::optional<double> comision;
        double precio = 0.0;
        std::vector<Parte> partes;
    };
    const auto anotar = [&](Fila& fila) {
        const double comision = fila.comision.value_or(0.0);
        // The texts in Spanish order; the row's price and the price by name added up in that order,
        // the names in the order they first come.
        std::sort(fila.partes.begin(), fila.partes.end(), [](const Parte& a, const Parte& b) {
            const int descripcion = compararTextos(a.descripcion, b.descripcion);
            return descripcion != 0 ? descripcion < 0
                                    : compararTextos(a.codigoPaciente, b.codigoPaciente) < 0;
        });
        std::vector<std::pair<QString, double>> nombres;
        for (const Parte& parte : fila.partes) {
            fila.precio += parte.precio;
            auto igual = std::find_if(nombres.begin(), nombres.end(),
                                      [&](const auto& n) { return n.first == parte.nombre; });
            if (igual == nombres.end())
                nombres.emplace_back(parte.nombre, parte.precio);
            else
                igual->second += parte.precio;
        }
        comisionistas[fila.comisionista].second.sumar(fila.precio, comision);
        // The commission goes to the names in proportion to their prices (equally when the lines
        // are free), the last name taking what is left, so the detail adds up to the row.
        double repartido = 0.0;
        for (size_t i = 0; i < nombres.size(); ++i) {
            const auto& [nombre, precio] = nombres[i];
            double parte = comision - repartido;
            if (i + 1 < nombres.size()) {
                parte =
                    fila.precio != 0.0 ? comision * precio / fila.precio : comision / double(nombres.size());
                parte = TDatos::Redondear(NumeroDecimales, parte);
            }
            repartido += parte;
            detalles[{fila.comisionista, fila.fecha, nombre}].sumar(precio, parte);
        }
    };

    const Sentencia s = sentenciaComisiones(compartida, p);
    QSqlQuery q = compartida.exec(s.sql, s.valores, QStringLiteral("CosteConsulta"));
    if (p.detalle == Detalle::Ninguno) {
        while (q.next())
            comisionistas[q.value(0).toString()].second.sumar(q.value(1).toDouble(), q.value(2).toDouble());
        q.finish();
    }
    // The lines of each commission row, in the order the rows first come; the commission is the
    // row's smallest.
    std::vector<Fila> filas;
    QHash<QString, size_t> filaDe;
    Dias dias(compartida);
    while (p.detalle != Detalle::Ninguno && q.next()) {
        const QString comisionista = q.value(0).toString();
        const QString clave = q.value(1).toString() + QChar(0) + q.value(2).toString() + QChar(0) +
                              QString::number(q.value(3).toLongLong()) + QChar(0) + comisionista;
        auto donde = filaDe.constFind(clave);
        if (donde == filaDe.cend()) {
            donde = filaDe.insert(clave, filas.size());
            filas.push_back(Fila{comisionista, dias(q.value(2)), {}, 0.0, {}});
        }
        Fila& fila = filas[*donde];
        const QVariant comision = q.value(4);
        if (!comision.isNull())
            fila.comision =
                fila.comision ? std::min(*fila.comision, comision.toDouble()) : comision.toDouble();
        const NombresLinea nombres = nombresDe(q, 6);
        const double precio = q.value(5).toDouble();
        auto parte = std::find_if(fila.partes.begin(), fila.partes.end(), [&](const Parte& x) {
            return x.descripcion == nombres.descripcion && x.codigoPaciente == nombres.codigoPaciente;
        });
        if (parte == fila.partes.end())
            fila.partes.push_back(
                {nombres.descripcion, nombres.codigoPaciente, nombreDetalle(p.detalle, nombres), precio});
        else
            parte->precio += precio;
    }
    q.finish();
    for (Fila& fila : filas)
        anotar(fila);

    const db::Table maestro = tablaVentana(datos, "AuxComisiones");
    const db::Table detalle = tablaVentana(datos, "AuxDetalleComisiones");
    escribir(*datos.Database2, maestro.definition(), false, comisionistas, detalle.definition(), detalles,
             126);
    return qint64(comisionistas.size());
}

QString plantillaComisiones(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Impreso Listado Comisiones.rtm")
                       : QStringLiteral("Impreso Listado Comisiones2.rtm");
}

// ---- Consultations by company -----------------------------------------------------------------

namespace {

QString filtroConsultas(const db::Database& d, const PeticionConsultas& p, QVariantList& valores)
{
    QString where =
        periodo(d, p.desde, p.hasta, valores) + QStringLiteral(" AND c.COMPANIA >= ? AND c.COMPANIA <= ?");
    valores << p.deCompania << p.aCompania;
    if (p.doctor) {
        // The lines' key starts with the doctor.
        where +=
            QStringLiteral(" AND %1 = ? AND c.DOCTOR = ?")
                .arg(columnaIndexada(d, QStringLiteral("DOCTOR"), FieldType::String, QStringLiteral("c")));
        valores << *p.doctor << *p.doctor;
    }
    return where;
}

} // namespace

bool hayLineasConsultas(TDatos& datos, const PeticionConsultas& p)
{
    db::Database& d = *datos.Database1;
    QVariantList valores;
    const QString where = filtroConsultas(d, p, valores);
    return hay(d, where, valores);
}

Sentencia sentenciaConsultas(const db::Database& d, const PeticionConsultas& p)
{
    Sentencia s;
    if (p.detalle == Detalle::Ninguno) {
        // One row per company; the line's company must still exist.
        s.sql =
            QStringLiteral("SELECT c.COMPANIA, MIN(e.NOMBRE), MIN(c.FECHA), SUM(c.PRECIO), SUM(c.COMISION) "
                           "FROM CosteConsulta c JOIN Companias e ON %1 = %2 WHERE ")
                .arg(
                    columnaIndexada(d, QStringLiteral("COMPANIA"), FieldType::Integer, QStringLiteral("e")),
                    columnaIndexada(d, QStringLiteral("COMPANIA"), FieldType::Integer, QStringLiteral("c"))) +
            filtroConsultas(d, p, s.valores) + QStringLiteral(" GROUP BY c.COMPANIA");
        return s;
    }
    // Each line with its patient, summed by company, date and name afterwards: the lines need no
    // sorting, and the few companies and concepts are looked up apart rather than line by line.
    s.sql =
        QStringLiteral("SELECT c.COMPANIA, c.FECHA, c.PRECIO, c.COMISION, c.DESCRIPCION, c.CODIGO_PACIENTE, "
                       "p.APELLIDOS, p.NOMBRE, CASE WHEN p.CODIGO_PACIENTE IS NULL THEN 0 ELSE 1 END, "
                       "c.CODIGO_PRUEBA FROM CosteConsulta c LEFT JOIN Pacientes p ON %1 = %2 WHERE ")
            .arg(
                columnaIndexada(d, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, QStringLiteral("p")),
                columnaIndexada(d, QStringLiteral("CODIGO_PACIENTE"), FieldType::String,
                                QStringLiteral("c"))) +
        filtroConsultas(d, p, s.valores);
    return s;
}

qint64 llenarConsultas(TDatos& datos, const PeticionConsultas& p)
{
    db::Database& compartida = *datos.Database1;
    std::map<qint64, std::pair<QString, Sumas>> companias;
    std::map<ClaveDetalle<qint64>, Sumas> detalles;
    const int tamano = fieldSize(QStringLiteral("AuxDetalleCompania"), QStringLiteral("NOMBRE"));

    const Sentencia s = sentenciaConsultas(compartida, p);
    // The names are read before the lines: on PostgreSQL a statement run while the lines are
    // being read would discard the lines not read yet.
    QHash<qint64, QString> nombresCompanias;
    QHash<qint64, QString> nombresPruebas;
    if (p.detalle != Detalle::Ninguno) {
        nombresCompanias = nombresPorCodigo(compartida, "Companias", "COMPANIA", "NOMBRE");
        nombresPruebas = nombresPorCodigo(compartida, "Pruebas", "CODIGO_PRUEBA", "NOMBRE_PRUEBA");
    }
    QSqlQuery q = compartida.exec(s.sql, s.valores, QStringLiteral("CosteConsulta"));
    if (p.detalle == Detalle::Ninguno) {
        while (q.next()) {
            auto& fila = companias[q.value(0).toLongLong()];
            fila.first = q.value(1).toString();
            fila.second.sumar(q.value(3).toDouble(), q.value(4).toDouble());
        }
    } else {
        Dias dias(compartida);
        while (q.next()) {
            const qint64 compania = q.value(0).toLongLong();
            const auto nombreCompania = nombresCompanias.constFind(compania);
            if (nombreCompania == nombresCompanias.cend())
                continue; // the line's company must still exist
            const double precio = q.value(2).toDouble();
            const double comision = q.value(3).toDouble();
            auto& fila = companias[compania];
            fila.first = *nombreCompania;
            fila.second.sumar(precio, comision);
            NombresLinea n;
            n.descripcion = q.value(4).toString();
            n.codigoPaciente = q.value(5).toString();
            n.apellidos = q.value(6).toString();
            n.nombre = q.value(7).toString();
            n.hayPaciente = q.value(8).toLongLong() > 0;
            if (!q.value(9).isNull()) {
                const auto prueba = nombresPruebas.constFind(q.value(9).toLongLong());
                if (prueba != nombresPruebas.cend())
                    n.nombrePrueba = *prueba;
            }
            detalles[{compania, dias(q.value(1)), nombreDetalle(p.detalle, n).left(tamano)}].sumar(precio,
                                                                                                   comision);
        }
    }
    q.finish();

    escribir(*datos.Database2, datos.AuxCompania->definition(), true, companias,
             datos.AuxDetalleCompania->definition(), detalles, tamano);
    return qint64(companias.size());
}

QString plantillaConsultas(bool sinMembrete, bool comisiones)
{
    QString nombre = QStringLiteral("Impreso Listado Consulta");
    if (comisiones)
        nombre += QStringLiteral(" Comision");
    if (!sinMembrete)
        nombre += QLatin1Char('2');
    return nombre + QStringLiteral(".rtm");
}

// ---- Printing the scratch tables ----------------------------------------------------------------

InformeAuxiliar::InformeAuxiliar(TDatos& datos, const QString& maestro, const QString& detalle,
                                 const QString& clave, db::FieldType tipoClave)
    : m_datos(datos), m_maestro(std::make_unique<db::Query>(*datos.Database2, maestro)),
      m_detalle(std::make_unique<db::Query>(*datos.Database2, detalle)),
      m_fuente(std::make_unique<db::DataSource>(m_maestro.get()))
{
    const db::Database& local = *datos.Database2;
    m_maestro->setSQL(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(maestro, local.sortExpression(clave, tipoClave)));
    // The master's rows in the order of the detail's key, as its index holds them: each master row's
    // lines are read along the index instead of sorted.
    m_detalle->setSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%3 ORDER BY %4, %5")
                          .arg(detalle, local.sortExpression(clave, tipoClave), clave,
                               local.sortExpression(QStringLiteral("FECHA"), FieldType::Date),
                               local.sortExpression(QStringLiteral("NOMBRE"), FieldType::String)));
    m_detalle->setMasterSource(m_fuente.get());
}

InformeAuxiliar::~InformeAuxiliar() = default;

void InformeAuxiliar::preparar(report::Report& informe, const QString& plantilla, const OpcionesInforme& o)
{
    m_detalle->Close();
    m_maestro->Close();
    m_maestro->Open();
    m_detalle->Open();
    informe.loadTemplate(plantilla);
    informe.bindPipeline(QStringLiteral("Maestro"), m_maestro.get());
    informe.bindPipeline(QStringLiteral("Detalle"), m_detalle.get());
    if (!m_datos.Empresas->Active())
        m_datos.Empresas->Open();
    informe.bindPipeline(QStringLiteral("Empresas"), m_datos.Empresas);

    if (auto* etiqueta = informe.findComponent(QStringLiteral("ppEtiquetaSeleccion")))
        etiqueta->setCaption(o.etiqueta);
    if (auto* valor = informe.findComponent(QStringLiteral("ppSeleccion"))) {
        valor->setCaption(o.valor);
        valor->setVisible(!o.etiqueta.isEmpty());
    }
    if (o.detalle == Detalle::Ninguno)
        informe.component(QStringLiteral("ppDetalle"))->setVisible(false);
    else
        informe.component(QStringLiteral("ppTituloNombre"))->setCaption(tituloDetalle(o.detalle));
    for (const char* nombre : kImportes)
        if (auto* importe = informe.findComponent(QString::fromLatin1(nombre)))
            importe->setDisplayFormat(o.tresDecimales ? kFormatoTres : kFormatoDos);
    if (o.certificados) {
        informe.component(QStringLiteral("ppTitulo"))
            ->setCaption(QStringLiteral("Listado de Consultas por Tipo de Tarifa"));
        informe.component(QStringLiteral("ppEtiquetaCompania"))->setCaption(QStringLiteral("Tarifa"));
    }
}

// ---- Company and tariff listings ---------------------------------------------------------------

std::pair<QVariant, QVariant> companiasExtremas(TDatos& datos)
{
    QSqlQuery q = datos.Database1->exec(QStringLiteral("SELECT MIN(COMPANIA), MAX(COMPANIA) FROM Companias"),
                                        {}, QStringLiteral("Companias"));
    std::pair<QVariant, QVariant> extremos;
    if (q.next())
        extremos = {q.value(0), q.value(1)};
    q.finish();
    return extremos;
}

QString plantillaCompanias(bool detallado, bool sinMembrete)
{
    return QStringLiteral("Informe Companias%1%2.rtm")
        .arg(detallado ? QString() : QStringLiteral("2"), sinMembrete ? QString() : QStringLiteral("L"));
}

InformeCompanias::InformeCompanias(TDatos& datos)
    : m_datos(datos), m_filas(std::make_unique<db::Query>(*datos.Database1))
{
}

InformeCompanias::~InformeCompanias() = default;

bool InformeCompanias::seleccionarCompanias(qint64 de, qint64 a)
{
    m_filas->Close();
    m_filas->setSQL(
        QStringLiteral("SELECT * FROM Companias WHERE COMPANIA >= :DE AND COMPANIA <= :A ORDER BY COMPANIA"));
    m_filas->ParamByName(QStringLiteral("DE"))->setAsInteger(de);
    m_filas->ParamByName(QStringLiteral("A"))->setAsInteger(a);
    m_filas->Open();
    return !m_filas->IsEmpty();
}

void InformeCompanias::prepararCompanias(report::Report& informe, bool detallado, bool sinMembrete)
{
    informe.loadTemplate(plantillaCompanias(detallado, sinMembrete));
    informe.bindPipeline(QStringLiteral("Companias"), m_filas.get());
    if (!m_datos.Empresas->Active())
        m_datos.Empresas->Open();
    informe.bindPipeline(QStringLiteral("Empresas"), m_datos.Empresas);
}

bool InformeCompanias::seleccionarTarifas(const QVariant& compania)
{
    m_filas->Close();
    m_nombreCompania.clear();
    if (compania.isNull())
        return false;
    {
        QSqlQuery q =
            m_datos.Database1->exec(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = ?"),
                                    {compania}, QStringLiteral("Companias"));
        if (q.next())
            m_nombreCompania = q.value(0).toString();
        q.finish();
    }
    m_filas->setSQL(
        QStringLiteral("SELECT * FROM TarifasCompanias WHERE COMPANIA = :COMPANIA ORDER BY CODIGO_PRUEBA"));
    m_filas->ParamByName(QStringLiteral("COMPANIA"))->Value = compania;
    m_filas->Open();
    return !m_filas->IsEmpty();
}

void InformeCompanias::prepararTarifas(report::Report& informe, bool tresDecimales, bool certificados)
{
    informe.loadTemplate(plantillaTarifas());
    informe.bindPipeline(QStringLiteral("TarifasCompanias"), m_filas.get());
    informe.component(QStringLiteral("ppCompania"))->setCaption(m_nombreCompania);
    informe.component(QStringLiteral("ppPrecio"))
        ->setDisplayFormat(tresDecimales ? kFormatoTres : kFormatoDos);
    if (certificados) {
        informe.component(QStringLiteral("ppTitulo"))->setCaption(texto("Listado de Asignación de Tarifas"));
        informe.component(QStringLiteral("ppEtiquetaCompania"))->setCaption(QStringLiteral("TARIFA:"));
        informe.component(QStringLiteral("ppColumnaNombre"))->setCaption(texto("CONCEPTO DE FACTURACIÓN"));
    }
}

} // namespace velmora::listadosfact
