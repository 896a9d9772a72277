#pragma once

// What the patient-file tests share: patients written as a window would write them, stored
// values read straight from the store, and the run as the login leaves it for a user.
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace velmora::test {

struct FilaPaciente
{
    QString codigo;
    QString nombre;
    QString apellidos;
    QVariant compania = {};
    QDate alta = QDate(2024, 3, 1);
};

// Appends patients through the table, as a window posts them; the table's open state and
// position are left as they were found (a closed table is closed again).
inline void anadirPacientes(TDatos& datos, const std::vector<FilaPaciente>& filas)
{
    db::Table& p = *datos.Pacientes;
    const bool abierta = p.Active();
    if (!abierta)
        p.Open();
    for (const FilaPaciente& f : filas) {
        p.Append();
        datos.PacientesCODIGO_PACIENTE->setAsString(f.codigo);
        datos.PacientesNOMBRE->setAsString(f.nombre);
        datos.PacientesAPELLIDOS->setAsString(f.apellidos);
        datos.PacientesFECHA_ALTA->setAsDate(f.alta);
        if (!f.compania.isNull())
            datos.PacientesCOMPANIA->setValue(f.compania);
        p.Post();
    }
    if (!abierta)
        p.Close();
}

// A stored value of the shared store, read by SQL whatever the cursors show.
inline QVariant valorGuardado(TDatos& datos, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q = datos.Database1->exec(sql, valores);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

inline QVariant campoPaciente(TDatos& datos, const QString& codigo, const QString& campo)
{
    return valorGuardado(
        datos, QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = ?").arg(campo), {codigo});
}

inline qint64 numeroPacientes(TDatos& datos)
{
    return valorGuardado(datos, QStringLiteral("SELECT count(*) FROM Pacientes")).toLongLong();
}

inline QVariant contador(TDatos& datos, const QString& campo)
{
    return valorGuardado(datos, QStringLiteral("SELECT %1 FROM Contadores").arg(campo));
}

inline void ponerContadores(TDatos& datos, const QVariant& codigo, const QVariant& compania)
{
    datos.Database1
        ->execWrite(QStringLiteral("UPDATE Contadores SET CODIGO_PACIENTE = ?, COMPANIA_PREDETERMINADA = ?"),
                    {codigo, compania}, QStringLiteral("Contadores"))
        .finish();
}

// The login of `usuario`, with the per-user tables closed again.
inline void entrarComo(TDatos& datos, const QString& usuario)
{
    iniciarSesion(datos, usuario);
    for (db::Table* t : tablasDeUsuario(datos))
        t->Close();
}

} // namespace velmora::test
