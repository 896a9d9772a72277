#pragma once

// The previous Cutora version's database as the tests and benchmarks reach it: an SQLite file
// with the three source tables ("Paciente", "Compañia", "Consulta", named and typed as the old
// Access tables), read through unixODBC's SQLite driver "SQLite3". The user data sources go to
// an odbc.ini of the test's own folder (ODBCINI), never to the user's.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace velmora::test {

// ODBCINI points at `file` while the object lives; the variable's former state comes back.
class OdbcIniDePrueba
{
public:
    explicit OdbcIniDePrueba(const QString& file)
    {
        m_had = qEnvironmentVariableIsSet("ODBCINI");
        m_previous = qgetenv("ODBCINI");
        qputenv("ODBCINI", file.toUtf8());
    }
    ~OdbcIniDePrueba()
    {
        if (m_had)
            qputenv("ODBCINI", m_previous);
        else
            qunsetenv("ODBCINI");
    }
    OdbcIniDePrueba(const OdbcIniDePrueba&) = delete;
    OdbcIniDePrueba& operator=(const OdbcIniDePrueba&) = delete;

private:
    bool m_had = false;
    QByteArray m_previous;
};

// Whether the old tables keep their keys unique, as the old program left them, or let a key
// repeat, as a damaged or hand-mended old database may.
enum class ClavesFuente { Unicas, Repetibles };

// The source tables; `sin` leaves one of them out (a damaged old database).
class FuenteCutora
{
public:
    explicit FuenteCutora(const QString& path, const QString& sin = {},
                          ClavesFuente claves = ClavesFuente::Unicas)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("no se puede crear " + path.toStdString());
        const bool unicas = claves == ClavesFuente::Unicas;
        const char* clave = unicas ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER";
        const std::string tablas[][2] = {
            {"Paciente",
             std::string(R"(CREATE TABLE "Paciente" ("idPaciente" )") + clave + R"(, "historia" VARCHAR(50),
                "nombre" VARCHAR(50), "apellidos" VARCHAR(80), "fecha de nacimiento" DATETIME, "sexo" BIT,
                "domicilio" VARCHAR(100), "localidad" VARCHAR(50), "provincia" VARCHAR(50), "cp" VARCHAR(5),
                "telefono1" VARCHAR(15), "telefono2" VARCHAR(15), "email" VARCHAR(80), "idCompañia" INTEGER,
                "numSS" VARCHAR(30), "observaciones" TEXT, "remitidoPor" VARCHAR(80),
                "antecedentes personales" TEXT, "antecedentes familiares" TEXT))"},
            {"Compañia",
             std::string(R"(CREATE TABLE "Compañia" ("idCompañia" )") + clave + R"(, "nombre" VARCHAR(50),
                "direccion" VARCHAR(100), "cp" VARCHAR(5), "telefono" VARCHAR(15), "fax" VARCHAR(15),
                "email" VARCHAR(80)))"},
            {"Consulta",
             R"(CREATE TABLE "Consulta" ("idConsulta" INTEGER PRIMARY KEY AUTOINCREMENT, "idPaciente" INTEGER,
                "fecha" DATETIME, "comentarios" TEXT, "tratamiento" TEXT, "analisis" TEXT, "estudio" TEXT,
                "exploracion textual" TEXT, "comentarioCita" TEXT))"},
        };
        for (const auto& t : tablas)
            if (sin != QString::fromStdString(t[0]))
                exec(t[1].c_str());
    }
    ~FuenteCutora() { sqlite3_close(m_db); }
    FuenteCutora(const FuenteCutora&) = delete;
    FuenteCutora& operator=(const FuenteCutora&) = delete;

    // One row of `tabla`; date-times are written as the driver reads them back.
    void fila(const QString& tabla, const QVariantMap& valores)
    {
        QStringList columnas;
        QStringList marcas;
        for (auto it = valores.begin(); it != valores.end(); ++it) {
            columnas << QLatin1Char('"') + it.key() + QLatin1Char('"');
            marcas << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        int i = 1;
        for (const QVariant& v : valores) {
            if (v.isNull()) {
                sqlite3_bind_null(st, i);
            } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
                const QByteArray texto =
                    v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                sqlite3_bind_text(st, i, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            } else if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int ||
                       v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(st, i, v.toLongLong());
            } else {
                const QByteArray texto = v.toString().toUtf8();
                sqlite3_bind_text(st, i, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            }
            ++i;
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string texto = error ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error(texto);
        }
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace velmora::test
