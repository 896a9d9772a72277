/*
 * Brings the stored tables up to date by replaying a dated list of SQL-like statements, without
 * handing those statements to the engine. Each statement is parsed into an operation, and runs of
 * operations that only make sense together (widening a text field, redefining an index) are merged
 * into one unit. The units go in list order to an executor that first asks whether the effect is
 * already in the store and changes it only if not, so a run can be repeated or resumed after an
 * interruption. The first unit that fails with a database error ends the run, and the units before
 * it stay applied.
 */
#include "core/ActualizacionBD.h"

#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/RowIds.h"

#include <QRegularExpression>
#include <optional>

namespace velmora {

// clang-format off
const std::vector<PasoActualizacion>& pasosActualizacion()
{
    // Order matters twice over: later steps build on earlier ones, and a step's position is its
    // index in the result and, plus one, its number in error messages. Dates are eight digits,
    // year first, so comparing them as text is comparing them in time; keep the list in ascending
    // date order. A new statement must fit one of the shapes interpretarSentencia knows.
    static const std::vector<PasoActualizacion> pasos = {
    {"20040317", R"sql(ALTER TABLE Busquedas ADD BUSCAR_MATERIAL CHAR(8))sql"},
    {"20040317", R"sql(ALTER TABLE Busquedas ADD BUSCAR_PROVEEDOR CHAR(10))sql"},
    {"20040318", R"sql(ALTER TABLE Busquedas ADD BUSCAR_PEDIDO CHAR(10))sql"},
    {"20040322", R"sql(ALTER TABLE Busquedas ADD BUSCAR_ENTRADA CHAR(10))sql"},
    {"20040323", R"sql(ALTER TABLE Busquedas ADD BUSCAR_PACIENTE2 CHAR(10))sql"},
    {"20040416", R"sql(ALTER TABLE Busquedas ADD BUSCAR_MATERIAL2 CHAR(8))sql"},
    {"20040416", R"sql(ALTER TABLE Busquedas ADD BUSCAR_PROVEEDOR2 CHAR(10))sql"},
    {"20040614", R"sql(ALTER TABLE Empresas ADD NUMERO_REGISTRO CHAR(15))sql"},
    {"20040621", R"sql(ALTER TABLE Doctores ADD DIRECTOR BOOLEAN)sql"},
    {"20040621", R"sql(ALTER TABLE Doctores ADD ESPECIALIDAD CHAR(20))sql"},
    {"20040621", R"sql(ALTER TABLE Contadores DROP NUMERO_REGISTRO)sql"},
    {"20040621", R"sql(ALTER TABLE Contadores ADD NUMERO_REGISTRO_CONDUCTOR INTEGER)sql"},
    {"20040621", R"sql(ALTER TABLE Contadores ADD NUMERO_REGISTRO_ARMAS INTEGER)sql"},
    {"20040622", R"sql(ALTER TABLE Doctores ADD NOMBRE CHAR(50))sql"},
    {"20040831", R"sql(ALTER TABLE Contadores ADD SUFIJO_REGISTRO CHAR(6))sql"},
    {"20040831", R"sql(ALTER TABLE Permisos ADD SUFIJO_REGISTRO CHAR(6))sql"},
    {"20040831", R"sql(ALTER TABLE Permisos2 ADD SUFIJO_REGISTRO CHAR(6))sql"},
    {"20041026", R"sql(ALTER TABLE Pacientes ADD ANT_FAMILIARES CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE Pacientes ADD ANT_QUIRURGICOS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE Pacientes ADD ALERGIAS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE Pacientes ADD HABITOS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE Pacientes ADD GRUPO CHAR(3))sql"},
    {"20041026", R"sql(ALTER TABLE PacientesP ADD ANT_FAMILIARES CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE PacientesP ADD ANT_QUIRURGICOS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE PacientesP ADD ALERGIAS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE PacientesP ADD HABITOS CHAR(100))sql"},
    {"20041026", R"sql(ALTER TABLE PacientesP ADD GRUPO CHAR(3))sql"},
    {"20041026", R"sql(CREATE TABLE ExploracionesC (CODIGO_EXPLORACIONC INTEGER, NOMBRE_EXPLORACIONC CHAR(40), PRIMARY KEY(CODIGO_EXPLORACIONC)))sql"},
    {"20041026", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("ExploracionesC","",False,1))sql"},
    {"20041026", R"sql(ALTER TABLE Busquedas ADD BUSCAR_EXPLORACIONC INTEGER)sql"},
    {"20041026", R"sql(ALTER TABLE Busquedas ADD BUSCAR_EXPLORACIONC2 INTEGER)sql"},
    {"20041027", R"sql(CREATE TABLE ComisionesDoctores (CODIGO_COMPANIA INTEGER, CODIGO_CONCEPTO INTEGER, DOCTOR CHAR(30), NOMBRE_DOCTOR CHAR(50), COMISION FLOAT, COMISION_ANT FLOAT, PRIMARY KEY(CODIGO_COMPANIA,CODIGO_CONCEPTO,DOCTOR)))sql"},
    {"20041027", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("ComisionesDoctores","",False,1))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD DIRECCION CHAR(50))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD TELEFONO CHAR(30))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD MOVIL CHAR(15))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD POBLACION CHAR(50))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD CODIGO_POSTAL CHAR(5))sql"},
    {"20041027", R"sql(ALTER TABLE Doctores ADD PROVINCIA INTEGER)sql"},
    {"20041101", R"sql(ALTER TABLE Doctores ADD COMISION FLOAT)sql"},
    {"20041101", R"sql(ALTER TABLE CosteConsulta ADD COMISION FLOAT)sql"},
    {"20041101", R"sql(ALTER TABLE AuxCompania ADD COMISION FLOAT)sql"},
    {"20041101", R"sql(ALTER TABLE AuxDetalleCompania ADD COMISION FLOAT)sql"},
    {"20041101", R"sql(ALTER TABLE Contadores ADD COMPANIA_PREDETERMINADA INTEGER)sql"},
    {"20041102", R"sql(CREATE TABLE SalidasArticulos (NUMERO_SALIDA CHAR(10), FECHA_SALIDA DATE, TOTAL FLOAT, PRIMARY KEY(NUMERO_SALIDA)))sql"},
    {"20041102", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("SalidasArticulos","",False,1))sql"},
    {"20041102", R"sql(CREATE TABLE SalidasArticulosLineas (NUMERO_SALIDA CHAR(10), CAMPO_AUTO AUTOINC, CODIGO_ARTICULO CHAR(8), DESCRIPCION CHAR(30), CANTIDAD INTEGER, DOCTOR CHAR(30), PRIMARY KEY(NUMERO_SALIDA,CAMPO_AUTO)))sql"},
    {"20041102", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("SalidasArticulosLineas","",False,1))sql"},
    {"20041102", R"sql(ALTER TABLE Busquedas ADD BUSCAR_SALIDA CHAR(10))sql"},
    {"20041102", R"sql(ALTER TABLE ContadoresDental ADD NUMERO_SALIDA INTEGER)sql"},
    {"20050221", R"sql(DROP INDEX AgendaConsulta.INDICE_CODIGO_PACIENTE)sql"},
    {"20050221", R"sql(CREATE INDEX INDICE_CODIGO_PACIENTE ON AgendaConsulta (CODIGO_PACIENTE,ANIO,MES,DIA))sql"},
    {"20050223", R"sql(ALTER TABLE Proveedores ADD FAX CHAR(15))sql"},
    {"20050228", R"sql(ALTER TABLE Doctores ADD APLICAR_COMISION BOOLEAN)sql"},
    {"20050228", R"sql(CREATE TABLE ComisionesConsulta (CODIGO_PACIENTE CHAR(10), FECHA DATE, COMISIONISTA CHAR(30), CODIGO_PRUEBA INTEGER, COMISION FLOAT, PRIMARY KEY(CODIGO_PACIENTE, FECHA, COMISIONISTA, CODIGO_PRUEBA)))sql"},
    {"20050228", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("ComisionesConsulta","",False,1))sql"},
    {"20050301", R"sql(CREATE TABLE AuxComisiones (COMISIONISTA CHAR(30), PRECIO FLOAT, COMISION FLOAT, PRIMARY KEY(COMISIONISTA)))sql"},
    {"20050301", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("AuxComisiones","",False,1))sql"},
    {"20050301", R"sql(CREATE TABLE AuxDetalleComisiones (COMISIONISTA CHAR(30), FECHA DATE, NOMBRE CHAR(126), PRECIO FLOAT, COMISION FLOAT, PRIMARY KEY(COMISIONISTA,FECHA,NOMBRE)))sql"},
    {"20050301", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("AuxDetalleComisiones","",False,1))sql"},
    {"20050301", R"sql(CREATE INDEX INDICE_CONCEPTO ON ComisionesConsulta (CODIGO_PACIENTE,FECHA,CODIGO_PRUEBA,COMISIONISTA))sql"},
    {"20050302", R"sql(CREATE TABLE AuxFaltasPacientes (DOCTOR CHAR(30), FECHA DATE, CODIGO_PACIENTE CHAR(10), HORA CHAR(5), NOMBRE_PACIENTE CHAR(90), PRIMARY KEY(DOCTOR,FECHA,CODIGO_PACIENTE)))sql"},
    {"20050302", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("AuxFaltasPacientes","",False,1))sql"},
    {"20050307", R"sql(ALTER TABLE Contadores ADD NUMERO_PRESUPUESTO INTEGER)sql"},
    {"20050307", R"sql(ALTER TABLE PresupuestosCabecera ADD DOCTOR CHAR(30))sql"},
    {"20050307", R"sql(ALTER TABLE Busquedas ADD BUSCAR_PRESUPUESTO CHAR(10))sql"},
    {"20050307", R"sql(ALTER TABLE Empresas ADD SMTP CHAR(40))sql"},
    {"20050307", R"sql(ALTER TABLE Proveedores ADD E_MAIL CHAR(40))sql"},
    {"20050314", R"sql(ALTER TABLE Doctores ADD ALMACEN BOOLEAN)sql"},
    {"20050314", R"sql(ALTER TABLE Doctores ADD PRESUPUESTOS BOOLEAN)sql"},
    {"20050506", R"sql(ALTER TABLE AgendaConsulta ADD USUARIO CHAR(30))sql"},
    {"20050614", R"sql(ALTER TABLE Pruebas ADD NOMBRE_PRUEBA2 CHAR(40))sql"},
    {"20050614", R"sql(UPDATE Pruebas SET NOMBRE_PRUEBA2=NOMBRE_PRUEBA)sql"},
    {"20050614", R"sql(ALTER TABLE Pruebas DROP NOMBRE_PRUEBA)sql"},
    {"20050614", R"sql(ALTER TABLE Pruebas ADD NOMBRE_PRUEBA CHAR(70))sql"},
    {"20050614", R"sql(UPDATE Pruebas SET NOMBRE_PRUEBA=NOMBRE_PRUEBA2)sql"},
    {"20050614", R"sql(ALTER TABLE Pruebas DROP NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE TarifasCompanias ADD NOMBRE_PRUEBA2 CHAR(40))sql"},
    {"20050615", R"sql(UPDATE TarifasCompanias SET NOMBRE_PRUEBA2=NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE TarifasCompanias DROP NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE TarifasCompanias ADD NOMBRE_PRUEBA CHAR(70))sql"},
    {"20050615", R"sql(UPDATE TarifasCompanias SET NOMBRE_PRUEBA=NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE TarifasCompanias DROP NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE Presupuestos ADD NOMBRE_PRUEBA2 CHAR(40))sql"},
    {"20050615", R"sql(UPDATE Presupuestos SET NOMBRE_PRUEBA2=NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE Presupuestos DROP NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE Presupuestos ADD NOMBRE_PRUEBA CHAR(70))sql"},
    {"20050615", R"sql(UPDATE Presupuestos SET NOMBRE_PRUEBA=NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE Presupuestos DROP NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE Trabajos ADD NOMBRE_PRUEBA2 CHAR(40))sql"},
    {"20050615", R"sql(UPDATE Trabajos SET NOMBRE_PRUEBA2=NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE Trabajos DROP NOMBRE_PRUEBA)sql"},
    {"20050615", R"sql(ALTER TABLE Trabajos ADD NOMBRE_PRUEBA CHAR(70))sql"},
    {"20050615", R"sql(UPDATE Trabajos SET NOMBRE_PRUEBA=NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE Trabajos DROP NOMBRE_PRUEBA2)sql"},
    {"20050615", R"sql(ALTER TABLE Doctores ADD PACIENTES_PROPIOS BOOLEAN)sql"},
    {"20050615", R"sql(ALTER TABLE Pacientes ADD DOCTOR CHAR(30))sql"},
    {"20050615", R"sql(ALTER TABLE Pacientes ADD TODOS BOOLEAN)sql"},
    {"20050615", R"sql(CREATE INDEX INDICE_DOCTOR ON Pacientes (DOCTOR,TODOS))sql"},
    {"20050623", R"sql(ALTER TABLE Doctores ADD SUBDIRECTOR BOOLEAN)sql"},
    {"20050701", R"sql(ALTER TABLE Pacientes ADD FILTRO_TODOS CHAR(2))sql"},
    {"20050705", R"sql(ALTER TABLE AuxPacientes ADD DOCTOR CHAR(30))sql"},
    {"20050705", R"sql(ALTER TABLE AuxPacientes ADD FILTRO_TODOS CHAR(2))sql"},
    {"20051123", R"sql(CREATE TABLE AuxAgendaListado (PACIENTE CHAR(100), COMPANIA CHAR(30), OBSERVACIONES BLOB(20,1), HORA CHAR(5), TELEFONO CHAR(30)))sql"},
    {"20051123", R"sql(INSERT INTO Tablas (NOMBRE_TABLA, FORMULARIO, ACTIVA, DIR) VALUES ("AuxAgendaListado","",False,1))sql"},
    {"20051123", R"sql(ALTER TABLE ConfiguracionAgenda ADD HORA_MODIFICADA INTEGER)sql"},
    {"20051123", R"sql(ALTER TABLE ConfiguracionAgenda2 ADD HORA_MODIFICADA INTEGER)sql"},
    {"20261214", R"sql(ALTER TABLE * ALTER VROW_ID AUTOINC)sql"},
    };
    return pasos;
}
// clang-format on

namespace {

using Tipo = Operacion::Tipo;

// Being noreturn, it can end a branch of a function that must return a value. When parsing fails
// the exception leaves unidadesActualizacion, which actualizarEstructura calls outside its try
// block, so it reaches the caller instead of becoming a result with an error text.
[[noreturn]] void sentenciaDesconocida(const QString& sentencia)
{
    throw db::EDatabaseError(QStringLiteral("Sentencia de actualización no reconocida: %1").arg(sentencia));
}

// The parts of a list separated by commas outside parentheses and double quotes.
QStringList partes(const QString& lista)
{
    // One pass over the characters with two pieces of state: the parenthesis depth and whether a
    // quoted text is open. For example "CODIGO INTEGER, PRIMARY KEY(A,B)" gives two parts, because
    // the comma between A and B is met at depth 1.
    QStringList out;
    QString actual;
    int nivel = 0;
    bool enTexto = false;
    for (const QChar c : lista) {
        // Quotes are tested first, and parentheses count only outside them, so a parenthesis
        // inside a quoted value cannot upset the depth.
        if (c == QLatin1Char('"'))
            enTexto = !enTexto;
        else if (!enTexto && c == QLatin1Char('('))
            ++nivel;
        else if (!enTexto && c == QLatin1Char(')'))
            --nivel;
        // Quotes and parentheses also reach the else branch: they stay in the part, since campo
        // and literal need them to recognise a length or a text.
        if (c == QLatin1Char(',') && nivel == 0 && !enTexto) {
            out << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last part has no comma after it and is added here. An empty list therefore gives one
    // empty part, not an empty result.
    out << actual.trimmed();
    return out;
}

QStringList nombres(const QString& lista)
{
    QStringList out = partes(lista);
    for (QString& nombre : out)
        nombre = nombre.trimmed();
    return out;
}

// The pattern must cover the whole text, outer blanks aside, in either case; trailing words the
// pattern does not foresee make it fail instead of being ignored. The anchors are simply joined
// on, so a pattern with a top-level "|" would need its own group.
QRegularExpressionMatch encaja(const char* patron, const QString& texto)
{
    const QRegularExpression re(QLatin1String("^") + QLatin1String(patron) + QLatin1String("$"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(texto.trimmed());
}

// Turns a column's type as written in a statement into a field definition. The whole statement
// comes along only so that an unknown type can be reported with it.
db::FieldDef campo(const QString& nombre, const QString& tipo, const QString& sentencia)
{
    db::FieldDef f;
    f.name = nombre;
    const QString t = tipo.trimmed();
    // The length is kept as the field's size: "CHAR(70)" gives a String of size 70. That size is
    // what the widening of a field later compares with the stored one.
    if (const QRegularExpressionMatch m = encaja(R"(CHAR\s*\(\s*(\d+)\s*\))", t); m.hasMatch()) {
        f.type = db::FieldType::String;
        f.size = m.captured(1).toInt();
    } else if (const QRegularExpressionMatch b = encaja(R"(BLOB\s*\(\s*(\d+)\s*,\s*1\s*\))", t);
               b.hasMatch()) {
        // Only a BLOB whose second number is 1 gets here, as a Memo with the first number as its
        // size: "BLOB(20,1)" gives size 20. Another second number is refused as an unknown
        // statement.
        f.type = db::FieldType::Memo;
        f.size = b.captured(1).toInt();
    } else if (t.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0) {
        f.type = db::FieldType::Boolean;
    } else if (t.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        f.type = db::FieldType::Integer;
    } else if (t.compare(QLatin1String("FLOAT"), Qt::CaseInsensitive) == 0) {
        f.type = db::FieldType::Float;
    } else if (t.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
        f.type = db::FieldType::Date;
    } else if (t.compare(QLatin1String("AUTOINC"), Qt::CaseInsensitive) == 0) {
        f.type = db::FieldType::AutoInc;
    } else {
        sentenciaDesconocida(sentencia);
    }
    return f;
}

// Reads one value of a VALUES list: quoted text, True or False, or a whole number. The type of the
// QVariant matters afterwards, because valorGuardado falls back on it when the data model does not
// declare the column.
QVariant literal(const QString& texto, const QString& sentencia)
{
    const QString t = texto.trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // Only the outer quotes are removed; nothing inside is unescaped.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A decimal, an empty value or a bare word such as NULL is not a whole number for toLongLong
    // and is refused with the statement.
    bool numero = false;
    const qint64 n = t.toLongLong(&numero);
    if (!numero)
        sentenciaDesconocida(sentencia);
    return n;
}

} // namespace

// Tries the known statement shapes one after another and fills only the fields of Operacion that
// the shape uses. The shapes exclude each other, so at most one can match; a statement that fits
// none throws. Names keep the spelling of the statement, which is why later comparisons ignore
// case.
Operacion interpretarSentencia(const QString& sentencia)
{
    Operacion op;
    if (const auto r = encaja(R"(ALTER\s+TABLE\s+\*\s+ALTER\s+(\w+)\s+AUTOINC)", sentencia); r.hasMatch()) {
        // The only column that may be renumbered across all tables is the store's own row id;
        // another name there is an error, not a request for a new kind of step.
        if (r.captured(1).compare(QLatin1String(db::kRowIdColumn), Qt::CaseInsensitive) != 0)
            sentenciaDesconocida(sentencia);
        op.tipo = Tipo::NumerarFilas;
        // Not a table name: the executor and actualizarEstructura go by the operation's type
        // before they would look for a table called "*".
        op.tabla = QStringLiteral("*");
    } else if (const auto m = encaja(R"(ALTER\s+TABLE\s+(\w+)\s+ADD\s+(\w+)\s+(.+))", sentencia);
               m.hasMatch()) {
        op.tipo = Tipo::AnadirCampo;
        op.tabla = m.captured(1);
        op.campo = campo(m.captured(2), m.captured(3), sentencia);
    } else if (const auto d = encaja(R"(ALTER\s+TABLE\s+(\w+)\s+DROP\s+(\w+))", sentencia); d.hasMatch()) {
        op.tipo = Tipo::QuitarCampo;
        op.tabla = d.captured(1);
        // Only the name is known for a dropped field; its type and size are left as they were
        // built.
        op.campo.name = d.captured(2);
    } else if (const auto t = encaja(R"(CREATE\s+TABLE\s+(\w+)\s*\((.*)\))", sentencia); t.hasMatch()) {
        op.tipo = Tipo::CrearTabla;
        op.tabla = t.captured(1);
        op.definicion.name = op.tabla;
        // The captured body runs to the statement's last parenthesis, and partes keeps the lengths
        // and the key's own commas inside their parts.
        for (const QString& parte : partes(t.captured(2))) {
            // The key clause has to be tried before the column shape, which would also match it
            // and take PRIMARY for a column name and the rest for its type.
            if (const auto k = encaja(R"(PRIMARY\s+KEY\s*\((.*)\))", parte); k.hasMatch()) {
                op.definicion.primaryKey = nombres(k.captured(1));
                continue;
            }
            const auto c = encaja(R"((\w+)\s+(.+))", parte);
            if (!c.hasMatch())
                sentenciaDesconocida(sentencia);
            op.definicion.fields.push_back(campo(c.captured(1), c.captured(2), sentencia));
        }
        // Checked after the loop, when all the columns are known, so a key clause may stand
        // anywhere in the list. A key field that is not among the columns is refused here, before
        // a table is created.
        for (const QString& clave : std::as_const(op.definicion.primaryKey))
            if (!op.definicion.field(clave))
                sentenciaDesconocida(sentencia);
    } else if (const auto i = encaja(R"(CREATE\s+INDEX\s+(\w+)\s+ON\s+(\w+)\s*\((.*)\))", sentencia);
               i.hasMatch()) {
        op.tipo = Tipo::CrearIndice;
        // In CREATE INDEX the index name comes first and the table second, hence the crossed
        // captures.
        op.tabla = i.captured(2);
        op.indice.name = i.captured(1);
        op.indice.fields = nombres(i.captured(3));
    } else if (const auto q = encaja(R"(DROP\s+INDEX\s+(\w+)\.(\w+))", sentencia); q.hasMatch()) {
        op.tipo = Tipo::QuitarIndice;
        op.tabla = q.captured(1);
        op.indice.name = q.captured(2);
    } else if (const auto u = encaja(R"(UPDATE\s+(\w+)\s+SET\s+(\w+)\s*=\s*(\w+))", sentencia);
               u.hasMatch()) {
        // Only a plain copy of one field into another is accepted: the right side is a single
        // name, so an expression or a WHERE clause fails to match. The target goes into campo and
        // the source into origen.
        op.tipo = Tipo::CopiarCampo;
        op.tabla = u.captured(1);
        op.campo.name = u.captured(2);
        op.origen = u.captured(3);
    } else if (const auto f = encaja(R"(INSERT\s+INTO\s+(\w+)\s*\((.*)\)\s*VALUES\s*\((.*)\))", sentencia);
               f.hasMatch()) {
        op.tipo = Tipo::AnadirFila;
        op.tabla = f.captured(1);
        op.columnas = nombres(f.captured(2));
        for (const QString& valor : partes(f.captured(3)))
            op.valores << literal(valor, sentencia);
        // Values belong to columns by position. filaExiste and anadirFila index one list with the
        // other's positions, so they must have equal length.
        if (op.columnas.size() != op.valores.size())
            sentenciaDesconocida(sentencia);
    } else {
        sentenciaDesconocida(sentencia);
    }
    return op;
}

namespace {

bool mismoNombre(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ADD aux text; UPDATE aux=field; DROP field; ADD field wider text; UPDATE field=aux; DROP aux.
bool esEnsanche(const std::vector<Operacion>& ops, size_t i)
{
    // The sequence takes six operations, i to i + 5; near the end of the list there is no room for
    // one.
    if (i + 5 >= ops.size())
        return false;
    const Operacion& anadirAux = ops[i];
    const QString tabla = anadirAux.tabla;
    const QString aux = anadirAux.campo.name;
    // The field being widened is named by the source of the second step. If that step is not a
    // copy, its source says nothing, but the type check on it below then fails.
    const QString nombre = ops[i + 1].origen;
    const auto es = [&](size_t k, Tipo tipo, const QString& campo) {
        return ops[k].tipo == tipo && mismoNombre(ops[k].tabla, tabla) &&
               mismoNombre(ops[k].campo.name, campo);
    };
    // With Pruebas: NOMBRE_PRUEBA2 is added, filled from NOMBRE_PRUEBA, which is dropped, added
    // again with 70 characters, filled back, and NOMBRE_PRUEBA2 is dropped. The widths are not
    // compared here; the executor resizes only when the stored size is smaller.
    return anadirAux.tipo == Tipo::AnadirCampo && anadirAux.campo.type == db::FieldType::String &&
           es(i + 1, Tipo::CopiarCampo, aux) && es(i + 2, Tipo::QuitarCampo, nombre) &&
           es(i + 3, Tipo::AnadirCampo, nombre) && ops[i + 3].campo.type == db::FieldType::String &&
           es(i + 4, Tipo::CopiarCampo, nombre) && mismoNombre(ops[i + 4].origen, aux) &&
           es(i + 5, Tipo::QuitarCampo, aux);
}

// A drop followed by the creation of the same index on the same table. Taken one by one, a
// repeated run would find the index there, drop it and build it again each time; as one unit, it
// is judged by the fields the index sorts by.
bool esCambioIndice(const std::vector<Operacion>& ops, size_t i)
{
    return i + 1 < ops.size() && ops[i].tipo == Tipo::QuitarIndice && ops[i + 1].tipo == Tipo::CrearIndice &&
           mismoNombre(ops[i].tabla, ops[i + 1].tabla) &&
           mismoNombre(ops[i].indice.name, ops[i + 1].indice.name);
}

} // namespace

// Parses the whole list and groups it. The units cover the steps in order, without gaps or
// overlaps, so the ranges primero to ultimo add up to the list.
std::vector<UnidadActualizacion> unidadesActualizacion()
{
    const std::vector<PasoActualizacion>& pasos = pasosActualizacion();
    // Parallel to pasos: the same index means the same step in both, which the date check and
    // primero rely on.
    std::vector<Operacion> ops;
    ops.reserve(pasos.size());
    for (const PasoActualizacion& paso : pasos)
        ops.push_back(interpretarSentencia(QString::fromUtf8(paso.sentencia)));
    // actualizarEstructura judges a unit by the date of its first step alone, so steps are merged
    // only when the dates agree. Comparing the two ends is enough while the list is in date order.
    const auto mismaFecha = [&](size_t desde, size_t hasta) {
        return qstrcmp(pasos[desde].fecha, pasos[hasta].fecha) == 0;
    };

    std::vector<UnidadActualizacion> unidades;
    for (size_t i = 0; i < ops.size();) {
        UnidadActualizacion u;
        u.primero = int(i);
        if (esEnsanche(ops, i) && mismaFecha(i, i + 5)) {
            u.clase = UnidadActualizacion::Clase::Ensanche;
            // The fourth step stands for the whole unit: it adds the field again under its final
            // name and with its new width. The auxiliary name is kept to clear up a copy left by
            // an interrupted run.
            u.operacion = ops[i + 3];
            u.auxiliar = ops[i].campo.name;
            i += 6;
        } else if (esCambioIndice(ops, i) && mismaFecha(i, i + 1)) {
            u.clase = UnidadActualizacion::Clase::CambioIndice;
            // The creation carries the fields wanted at the end; the drop adds nothing beyond the
            // name the two share.
            u.operacion = ops[i + 1];
            i += 2;
        } else {
            u.operacion = ops[i];
            i += 1;
        }
        // i already points past the unit, and ultimo is inclusive: a widening that starts at 10
        // moves i to 16 and ends at 15.
        u.ultimo = int(i) - 1;
        unidades.push_back(std::move(u));
    }
    return unidades;
}

namespace {

// A table of the data model by its stored name, in either database.
const TableDefinition* tablaDeclarada(const QString& tabla)
{
    // The shared database is searched first, so a table name stored in both resolves to its shared
    // definition, and the change goes to the shared store.
    for (const char* baseDatos : {kSharedDatabase, kLocalDatabase})
        for (const TableDefinition* def : storedTables(QString::fromLatin1(baseDatos)))
            if (mismoNombre(def->table.name, tabla))
                return def;
    // Null is an ordinary answer: actualizarEstructura then works on the local store, and only
    // index steps need a definition.
    return nullptr;
}

// The stored name of an index is derived from the table's definition, so an index step cannot be
// carried out on a table the data model lacks. The exception ends up in the result's error text.
const db::TableDef& definicionDeIndice(const TableDefinition* declarada, const Operacion& op)
{
    if (!declarada)
        throw db::EDatabaseError(QStringLiteral("La tabla %1 no está en el modelo de datos.").arg(op.tabla),
                                 op.tabla);
    return declarada->table;
}

// The fields an index of the data model sorts by: its own, then the primary key's.
QStringList columnasIndice(const db::TableDef& def, const db::IndexDef& indice)
{
    // Upper case and in sorting order, because hecho compares this list exactly with the columns
    // read from the store; a different order counts as a different index.
    QStringList columnas;
    for (const QString& f : indice.fields + def.primaryKey)
        columnas << f.toUpper();
    return columnas;
}

// Carries out one unit on one store. hecho is the test and aplicar the work; aplicar does not test
// again, so it should run only after hecho has answered false while the store is held.
class Ejecutor
{
public:
    Ejecutor(db::Database& db, const UnidadActualizacion& unidad, const TableDefinition* declarada)
        : m_db(db), m_unidad(unidad), m_op(unidad.operacion), m_declarada(declarada)
    {
    }

    // Whether there is nothing to do: the effect is there, or the table is not.
    bool hecho()
    {
        // Answered before any table is looked up, since this step has no single table.
        if (m_op.tipo == Tipo::NumerarFilas)
            return db::tablesReusingRowIds(m_db).isEmpty();
        // Has to come before the next test: for a creation, a missing table means work to do,
        // while for the other steps it means there is nothing to change.
        if (m_op.tipo == Tipo::CrearTabla)
            return m_db.tableExists(m_op.tabla);
        if (!m_db.tableExists(m_op.tabla))
            return true;
        switch (m_unidad.clase) {
        case UnidadActualizacion::Clase::Ensanche: {
            const std::optional<db::StoredColumn> ancho = db::storedColumn(m_db, m_op.tabla, m_op.campo.name);
            // Both conditions count. A field already at 70 with its auxiliary copy still present
            // is not finished, and a missing field is not either: ensanchar deals with both.
            return ancho && ancho->size >= m_op.campo.size && !columna(m_unidad.auxiliar);
        }
        case UnidadActualizacion::Clase::CambioIndice: {
            const db::TableDef& def = definicionDeIndice(m_declarada, m_op);
            return db::indexedColumns(m_db, db::sqlIndexName(def, m_op.indice.name)) ==
                   columnasIndice(def, m_op.indice);
        }
        case UnidadActualizacion::Clase::Paso:
            break;
        }
        switch (m_op.tipo) {
        case Tipo::AnadirCampo:
            return columna(m_op.campo.name);
        case Tipo::QuitarCampo:
            return !columna(m_op.campo.name);
        case Tipo::CrearIndice:
            return db::indexExists(m_db,
                                   db::sqlIndexName(definicionDeIndice(m_declarada, m_op), m_op.indice.name));
        case Tipo::QuitarIndice:
            return !db::indexExists(
                m_db, db::sqlIndexName(definicionDeIndice(m_declarada, m_op), m_op.indice.name));
        case Tipo::CopiarCampo:
            // A copy leaves no trace that it was made, so it counts as pending while both fields
            // exist. Once either is gone there is nothing to copy.
            return !columna(m_op.campo.name) || !columna(m_op.origen);
        case Tipo::AnadirFila:
            return filaExiste();
        // Both were answered at the top; they are listed here so that the switch names every type.
        case Tipo::CrearTabla:
        case Tipo::NumerarFilas:
            break;
        }
        return false;
    }

    // The look without holding the store can meet another workstation's change half made
    // (PostgreSQL's catalogue functions fail on an index dropped meanwhile): then it is looked
    // at again once held.
    bool hechoSinEsperar()
    {
        try {
            return hecho();
        } catch (const db::EDatabaseError&) {
            // A lasting error is not lost: the second look, with the store held, meets it again,
            // and there actualizarEstructura reports it.
            return false;
        }
    }

    // Must run inside a StructureChange, which the caller commits once this returns; an exception
    // from here skips that commit.
    void aplicar()
    {
        switch (m_unidad.clase) {
        case UnidadActualizacion::Clase::Ensanche:
            ensanchar();
            return;
        case UnidadActualizacion::Clase::CambioIndice: {
            const db::TableDef& def = definicionDeIndice(m_declarada, m_op);
            // The drop has to come first because both indexes bear the same name. One commit
            // covers the two.
            db::dropIndex(m_db, def, m_op.indice.name);
            db::createIndex(m_db, def, m_op.indice);
            return;
        }
        case UnidadActualizacion::Clase::Paso:
            break;
        }
        switch (m_op.tipo) {
        case Tipo::AnadirCampo:
            db::addColumn(m_db, m_op.tabla, m_op.campo);
            break;
        case Tipo::QuitarCampo:
            db::dropColumn(m_db, m_op.tabla, m_op.campo.name);
            break;
        case Tipo::CrearTabla:
            crearTabla();
            break;
        case Tipo::CrearIndice:
            db::createIndex(m_db, definicionDeIndice(m_declarada, m_op), m_op.indice);
            break;
        case Tipo::QuitarIndice:
            db::dropIndex(m_db, definicionDeIndice(m_declarada, m_op), m_op.indice.name);
            break;
        case Tipo::CopiarCampo:
            copiar();
            break;
        case Tipo::AnadirFila:
            anadirFila();
            break;
        case Tipo::NumerarFilas:
            db::keepRowIdsUnique(m_db);
            break;
        }
    }

private:
    bool columna(const QString& nombre) { return db::storedColumn(m_db, m_op.tabla, nombre).has_value(); }

    // Overwrites the target in all rows, unlike the copy in ensanchar, which fills only the empty
    // ones.
    void copiar()
    {
        m_db.execWrite(QStringLiteral("UPDATE %1 SET %2 = %3")
                           .arg(m_db.identifier(m_op.tabla), m_db.identifier(m_op.campo.name),
                                m_db.identifier(m_op.origen)),
                       {}, m_op.tabla);
    }

    // The text field gets its new width in place, never through the narrower copy, so names
    // longer than the copy stay whole. A copy field an earlier, interrupted widening left gives
    // its values to the rows that lack them and goes.
    void ensanchar()
    {
        // No field at all means an earlier run stopped after dropping it and before adding it
        // again. It is added at its new width, empty, and the auxiliary copy below gives it back
        // its values.
        const std::optional<db::StoredColumn> actual = db::storedColumn(m_db, m_op.tabla, m_op.campo.name);
        if (!actual)
            db::addColumn(m_db, m_op.tabla, m_op.campo);
        else if (actual->size < m_op.campo.size)
            db::setTextColumnSize(m_db, m_op.tabla, m_op.campo.name, m_op.campo.size);
        if (columna(m_unidad.auxiliar)) {
            // The condition protects whole names: the copy holds at most the old width, so it may
            // fill a gap but not replace a value. The copy is dropped only after this, as it may
            // be the last place where a value survives.
            m_db.execWrite(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                               .arg(m_db.identifier(m_op.tabla), m_db.identifier(m_op.campo.name),
                                    m_db.identifier(m_unidad.auxiliar)),
                           {}, m_op.tabla);
            db::dropColumn(m_db, m_op.tabla, m_unidad.auxiliar);
        }
    }

    // The table gets the fields the statement lists, not those of the data model, but under the
    // model's spelling of its name when it has one.
    void crearTabla()
    {
        db::TableDef def = m_op.definicion;
        if (m_declarada)
            def.name = m_declarada->table.name;
        db::createTable(m_db, def);
        // The connection keeps the data model's definition of the table (formats and all).
        if (m_declarada)
            m_db.registerDefinition(m_declarada->table);
    }

    // The declared type decides how a value is stored. For a column or table the data model does
    // not declare, the type that literal gave the value decides instead.
    QVariant valorGuardado(const QString& columnaNombre, const QVariant& valor) const
    {
        const db::FieldDef* f = m_declarada ? m_declarada->table.field(columnaNombre) : nullptr;
        return f ? m_db.toSql(f->type, valor) : m_db.toSqlByValue(valor);
    }

    // The row is there when a row has its key (the whole row for a table without one).
    bool filaExiste()
    {
        // With a declared key, a row that agrees in the key but differs elsewhere counts as
        // present, so it is neither repeated nor updated.
        QStringList clave = m_declarada ? m_declarada->table.primaryKey : QStringList();
        if (clave.isEmpty())
            clave = m_op.columnas;
        QStringList condiciones;
        QVariantList valores;
        for (const QString& c : std::as_const(clave)) {
            // A key field that the INSERT does not list is looked for as null. The search respects
            // case, so the statement must spell its key columns as the data model does.
            const qsizetype i = m_op.columnas.indexOf(c);
            const QVariant valor = i < 0 ? QVariant() : valorGuardado(c, m_op.valores.at(i));
            if (valor.isNull()) {
                // In SQL "= NULL" is not true for any row, so a null has to be asked for with IS
                // NULL or the row would seem missing and be inserted again.
                condiciones << m_db.identifier(c) + QStringLiteral(" IS NULL");
            } else {
                condiciones << m_db.identifier(c) + QStringLiteral(" = ?");
                valores << valor;
            }
        }
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                               .arg(m_db.identifier(m_op.tabla), condiciones.join(QStringLiteral(" AND "))),
                           valores)
                   .toInt() > 0;
    }

    // Inserts just the listed columns, with values converted exactly as filaExiste converts them;
    // otherwise the next run might not recognise the row.
    void anadirFila()
    {
        QStringList columnas;
        QStringList marcas;
        QVariantList valores;
        for (qsizetype i = 0; i < m_op.columnas.size(); ++i) {
            columnas << m_db.identifier(m_op.columnas.at(i));
            marcas << QStringLiteral("?");
            valores << valorGuardado(m_op.columnas.at(i), m_op.valores.at(i));
        }
        m_db.execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(m_db.identifier(m_op.tabla), columnas.join(QStringLiteral(", ")),
                                marcas.join(QStringLiteral(", "))),
                       valores, m_op.tabla);
    }

    db::Database& m_db;
    // A reference into the list actualizarEstructura is going through, so an executor must not
    // outlive its turn of that loop.
    const UnidadActualizacion& m_unidad;
    Operacion m_op;
    // Null when the data model has no such table, and for the step on every table.
    const TableDefinition* m_declarada;
};

// Names the failed unit for the user's message. Steps are numbered from 1 here and from 0 in the
// code: a unit from 10 to 15 reads "los pasos 11 a 16".
QString descripcion(const UnidadActualizacion& u)
{
    const std::vector<PasoActualizacion>& pasos = pasosActualizacion();
    switch (u.clase) {
    case UnidadActualizacion::Clase::Ensanche:
        // Each arg call fills the lowest marker left, so the order of the calls must follow the
        // numbers; the call with two texts fills %3 and %4 together.
        return QStringLiteral("los pasos %1 a %2 (%3 de %4 a %5 caracteres)")
            .arg(u.primero + 1)
            .arg(u.ultimo + 1)
            .arg(u.operacion.campo.name, u.operacion.tabla)
            .arg(u.operacion.campo.size);
    case UnidadActualizacion::Clase::CambioIndice:
        return QStringLiteral("los pasos %1 a %2 (índice %3 de %4)")
            .arg(u.primero + 1)
            .arg(u.ultimo + 1)
            .arg(u.operacion.indice.name, u.operacion.tabla);
    case UnidadActualizacion::Clase::Paso:
        break;
    }
    return QStringLiteral("el paso %1 («%2»)")
        .arg(u.primero + 1)
        .arg(QString::fromUtf8(pasos[u.primero].sentencia));
}

} // namespace

// Runs the units whose date is not before fechaMarca and returns one state per step, plus an error
// text if a unit failed. Neither the mark nor its storage is touched here.
ResultadoActualizacion actualizarEstructura(db::Database& compartida, db::Database& local,
                                            const QString& fechaMarca,
                                            const std::function<void(int pasos)>& avance, int esperaMs)
{
    const std::vector<PasoActualizacion>& pasos = pasosActualizacion();
    ResultadoActualizacion resultado;
    // Steps keep this state if the run stops before them. The steps of the failed unit keep it
    // too, even when one of its two stores was already changed.
    resultado.pasos.assign(pasos.size(), EstadoPaso::SinLlegar);
    for (const UnidadActualizacion& unidad : unidadesActualizacion()) {
        EstadoPaso estado = EstadoPaso::Anterior;
        // A date equal to the mark is included, so steps added later under that same date are
        // still reached; those already done are skipped by hecho. An empty mark sorts before any
        // date and lets the whole list through.
        if (fechaMarca <= QLatin1String(pasos[unidad.primero].fecha)) {
            const TableDefinition* declarada = tablaDeclarada(unidad.operacion.tabla);
            // Each table is changed where the data model keeps it; a table the model does not
            // know belongs to the workstation. A step on every table runs on both stores, each
            // whole in one change.
            std::vector<db::Database*> almacenes;
            if (unidad.operacion.tipo == Tipo::NumerarFilas) {
                almacenes.push_back(&compartida);
                // When one database plays both parts, it must be visited only once.
                if (&local != &compartida)
                    almacenes.push_back(&local);
            } else {
                almacenes.push_back(declarada && declarada->isShared() ? &compartida : &local);
            }
            try {
                // Holds unless a store is really changed. With two stores, a change in either is
                // enough for Ejecutado.
                estado = EstadoPaso::Omitido;
                for (db::Database* db : almacenes) {
                    Ejecutor ejecutor(*db, unidad, declarada);
                    // Looked at first without holding the store, so that nothing to do waits for
                    // no one; looked at again once held, in case another workstation did it
                    // meanwhile.
                    if (ejecutor.hechoSinEsperar())
                        continue;
                    // Declared inside the loop, so each store is held only for its own change and
                    // let go before the next one is opened.
                    db::StructureChange cambio(*db, esperaMs);
                    if (!ejecutor.hecho()) {
                        ejecutor.aplicar();
                        // Reached only if aplicar did not throw. When the second look finds the
                        // work done, the change ends without a commit, as nothing was written.
                        cambio.commit();
                        estado = EstadoPaso::Ejecutado;
                    }
                }
            } catch (const db::EDatabaseError& e) {
                resultado.error =
                    QStringLiteral("No se ha podido completar la actualización de la base de datos "
                                   "en %1: %2\nSe volverá a intentar la próxima vez que se inicie "
                                   "el programa.")
                        .arg(descripcion(unidad), e.message());
                // Later units may depend on this one, so none is tried. Earlier ones are already
                // committed, and the next run passes over those it finds done.
                return resultado;
            }
        }
        // The steps merged into a unit share its outcome, so the result still has one entry per
        // statement.
        for (int i = unidad.primero; i <= unidad.ultimo; ++i)
            resultado.pasos[i] = estado;
        // Reports how many steps are behind, not how many units, so it can jump by six after a
        // widening. Steps skipped by date count too, and a complete run ends at the size of the
        // list.
        if (avance)
            avance(unidad.ultimo + 1);
    }
    return resultado;
}

} // namespace velmora
