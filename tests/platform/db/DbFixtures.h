/*
 * Builds table definitions for the data-layer tests and fills a patients table through its cursor.
 * The definition functions just describe a table and touch no store, so a test passes the
 * definition to createTable first and then gives the same one to a Table. addPatients works on
 * such a cursor and needs the five columns it sets by name. Those names are repeated as literals
 * in the definition, in addPatients and in the SQL of tests that load rows in bulk, so a rename
 * has to reach all of them.
 */
#pragma once

#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <initializer_list>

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
    // The key has two parts: a patient can have several visits, told apart by NUMERO.
    def.primaryKey = {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NUMERO")};
    return def;
}

struct PatientRow
{
    const char* code;
    const char* name;
    const char* surname;
    const char* date; // dd/mm/yyyy or ""
    const char* doctor;
};

// Appends patients through the cursor, as a window would; the table is left open or closed as
// it was.
inline void addPatients(db::Table& patients, std::initializer_list<PatientRow> rows)
{
    // Must be read before Open(), after which Active() no longer tells in what state the caller
    // left the table.
    const bool wasOpen = patients.Active();
    patients.Open();
    for (const PatientRow& r : rows) {
        patients.Append();
        patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromUtf8(r.code));
        patients.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QString::fromUtf8(r.name));
        patients.FieldByName(QStringLiteral("APELLIDOS"))->setAsString(QString::fromUtf8(r.surname));
        patients.FieldByName(QStringLiteral("FECHA_ALTA"))->setAsString(QString::fromUtf8(r.date));
        patients.FieldByName(QStringLiteral("DOCTOR"))->setAsString(QString::fromUtf8(r.doctor));
        // Posted inside the loop, so that a row is finished before the next Append starts another.
        patients.Post();
    }
    if (!wasOpen)
        patients.Close();
}

} // namespace velmora::test
