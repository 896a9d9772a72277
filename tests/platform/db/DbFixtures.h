#pragma once

#include "platform/db/Schema.h"

namespace velmora::test {

using db::FieldType;

// A patient-like table: text key, secondary indexes, every common type.
inline db::TableDef patientsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Pacientes");
    def.fields = {
        {QStringLiteral("CODIGO_PACIENTE"), FieldType::String, 20},
        {QStringLiteral("NOMBRE"), FieldType::String, 30},
        {QStringLiteral("APELLIDOS"), FieldType::String, 40},
        {QStringLiteral("FECHA_ALTA"), FieldType::Date},
        {QStringLiteral("HORA"), FieldType::Time},
        {QStringLiteral("EDAD"), FieldType::Integer},
        {QStringLiteral("SALDO"), FieldType::Currency, 0, false, QStringLiteral("###,##0.00")},
        {QStringLiteral("TODOS"), FieldType::Boolean},
        {QStringLiteral("DOCTOR"), FieldType::String, 30},
        {QStringLiteral("NOTAS"), FieldType::Memo},
        {QStringLiteral("125AD"), FieldType::Integer},
    };
    def.primaryKey = {QStringLiteral("CODIGO_PACIENTE")};
    def.indexes = {
        {QStringLiteral("INDICE_APELLIDOS"), {QStringLiteral("APELLIDOS"), QStringLiteral("NOMBRE")}},
        {QStringLiteral("INDICE_FECHA"), {QStringLiteral("FECHA_ALTA")}},
        {QStringLiteral("INDICE_DOCTOR"), {QStringLiteral("DOCTOR")}},
    };
    return def;
}

// A one-row counter table without a key.
inline db::TableDef countersDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Contadores");
    def.fields = {{QStringLiteral("CODIGO_PACIENTE"), FieldType::Integer},
                  {QStringLiteral("FACTURA"), FieldType::Integer}};
    return def;
}

// A detail table whose key holds an auto-increment number.
inline db::TableDef visitsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Visitas");
    def.fields = {
        {QStringLiteral("CODIGO_PACIENTE"), FieldType::String, 20},
        {QStringLiteral("NUMERO"), FieldType::AutoInc},
        {QStringLiteral("MOTIVO"), FieldType::String, 60},
    };
    def.primaryKey = {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NUMERO")};
    return def;
}

} // namespace velmora::test
