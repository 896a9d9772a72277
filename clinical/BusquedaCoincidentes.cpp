#include "clinical/BusquedaCoincidentes.h"

#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"

namespace velmora::coincidentes {

namespace {

// Where an option looks: the table, its column, whether both sides are compared in upper case,
// and the column of Consulta the matching rows give.
struct Destino
{
    const char* tabla;
    const char* columna;
    bool mayusculas;
    const char* enlace;
};

Destino destinoDe(Argumento argumento)
{
    switch (argumento) {
    case Argumento::Diagnostico:
        return {"DiagnosticosPacientes", "DIAGNOSTICO", true, "NUMERO_TRATAMIENTO"};
    case Argumento::Tratamiento:
        return {"TratamientosPacientes", "NOMBRE_TRATAMIENTO", true, "NUMERO_TRATAMIENTO"};
    case Argumento::Video:
        return {"Videos", "NOMBRE", false, "CODIGO_PACIENTE"};
    case Argumento::Imagen:
        return {"Imagenes2", "NOMBRE", false, "CODIGO_PACIENTE"};
    }
    return {"DiagnosticosPacientes", "DIAGNOSTICO", true, "NUMERO_TRATAMIENTO"};
}

} // namespace

Sentencia sentencia(const db::Database& database, Argumento argumento, const QString& texto)
{
    const Destino destino = destinoDe(argumento);
    const QString tabla = QLatin1String(destino.tabla);
    const QString columna = QLatin1String(destino.columna);
    const QString buscado = db::searchedText(texto.trimmed(), fieldSize(tabla, columna));
    // The backslash is the pattern's escape character on both engines: one typed is doubled so
    // that it stands for itself.
    Sentencia s;
    s.patron = QLatin1Char('%') + QString(buscado).replace(QLatin1Char('\\'), QLatin1String("\\\\")) +
               QLatin1Char('%');
    QString comparada = columna;
    if (destino.mayusculas) {
        s.patron = db::spanishUpper(s.patron);
        comparada = QStringLiteral("UPPER(%1)").arg(columna);
    }
    // Both sides of the semi-join in the form the key of Consulta holds them.
    const QString enlace = database.sortExpression(QLatin1String(destino.enlace), db::FieldType::String);
    s.sql = QStringLiteral("SELECT * FROM Consulta \nWHERE %1 IN (SELECT %1 FROM %2 WHERE %3 LIKE :PATRON "
                           "ESCAPE '\\')\nORDER BY %4, %5")
                .arg(enlace, tabla, comparada,
                     database.sortExpression(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String),
                     database.sortExpression(QStringLiteral("FECHA"), db::FieldType::Date));
    return s;
}

bool buscar(db::Query& consulta, Argumento argumento, const QString& texto)
{
    const Sentencia s = sentencia(consulta.database(), argumento, texto);
    consulta.Close();
    consulta.setSQL(s.sql);
    consulta.ParamByName(QStringLiteral("PATRON"))->setAsString(s.patron);
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace velmora::coincidentes
