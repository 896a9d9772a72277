#pragma once

// Rows of the tariff tables written and read for the tests, through cursors and statements of
// their own, so what a test sees is what is stored whatever the windows' cursors hold.
#include "core/Datos.h"
#include "platform/db/Table.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <string>
#include <vector>

namespace velmora::test {

// Appends one row to the stored table of `modelo`.
inline void anadirFila(db::Table& modelo, const QVariantMap& valores)
{
    db::Table tabla(modelo.database(), modelo.definition());
    tabla.Open();
    tabla.Append();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        tabla.FieldByName(it.key())->setValue(it.value());
    tabla.Post();
}

inline void anadirCompania(TDatos& datos, int compania, const QString& nombre)
{
    anadirFila(*datos.Companias,
               {{QStringLiteral("COMPANIA"), compania}, {QStringLiteral("NOMBRE"), nombre}});
}

inline void anadirConcepto(TDatos& datos, int concepto, const QString& nombre)
{
    anadirFila(*datos.Pruebas,
               {{QStringLiteral("CODIGO_PRUEBA"), concepto}, {QStringLiteral("NOMBRE_PRUEBA"), nombre}});
}

inline void anadirTarifa(TDatos& datos, int compania, int concepto, const QString& nombre,
                         const QVariant& precio)
{
    anadirFila(*datos.TarifasCompanias, {{QStringLiteral("COMPANIA"), compania},
                                         {QStringLiteral("CODIGO_PRUEBA"), concepto},
                                         {QStringLiteral("NOMBRE_PRUEBA"), nombre},
                                         {QStringLiteral("PRECIO"), precio}});
}

inline void anadirComision(TDatos& datos, int compania, int concepto, const QString& doctor,
                           const QVariant& comision, const QVariant& anterior = {})
{
    anadirFila(*datos.ComisionesDoctores,
               {{QStringLiteral("CODIGO_COMPANIA"), compania},
                {QStringLiteral("CODIGO_CONCEPTO"), concepto},
                {QStringLiteral("DOCTOR"), doctor},
                {QStringLiteral("NOMBRE_DOCTOR"), QString(QStringLiteral("Dr. ") + doctor)},
                {QStringLiteral("COMISION"), comision},
                {QStringLiteral("COMISION_ANT"), anterior}});
}

inline std::string texto(const QVariant& valor)
{
    if (valor.isNull())
        return "-";
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return QString::number(valor.toDouble(), 'g', 12).toStdString();
    return valor.toString().toStdString();
}

// The stored rows of a statement, one text per row with its columns joined by "|".
inline std::vector<std::string> filas(db::Database& base, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = base.exec(sql, valores);
    std::vector<std::string> resultado;
    while (q.next()) {
        std::string fila;
        for (int i = 0; i < q.record().count(); ++i) {
            QVariant valor = q.value(i);
            // Both engines give numbers back as their own types: show every amount the same way.
            if (!valor.isNull() && i > 0 &&
                (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::LongLong ||
                 valor.typeId() == QMetaType::Int))
                valor = valor.toDouble();
            fila += (i ? "|" : "") + texto(valor);
        }
        resultado.push_back(fila);
    }
    q.finish();
    return resultado;
}

// "concept|name|price" of each stored tariff row of `compania`, by concept.
inline std::vector<std::string> tarifas(TDatos& datos, int compania)
{
    return filas(*datos.Database1,
                 QStringLiteral("SELECT CODIGO_PRUEBA, NOMBRE_PRUEBA, PRECIO FROM TarifasCompanias "
                                "WHERE COMPANIA = ? ORDER BY CODIGO_PRUEBA"),
                 {compania});
}

// "concept|doctor|name|percentage|previous" of each stored commission row of `compania`.
inline std::vector<std::string> comisiones(TDatos& datos, int compania)
{
    return filas(
        *datos.Database1,
        QStringLiteral("SELECT CODIGO_CONCEPTO, DOCTOR, NOMBRE_DOCTOR, COMISION, COMISION_ANT "
                       "FROM ComisionesDoctores WHERE CODIGO_COMPANIA = ? ORDER BY CODIGO_CONCEPTO, DOCTOR"),
        {compania});
}

} // namespace velmora::test
