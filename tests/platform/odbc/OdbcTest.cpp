// The ODBC layer over unixODBC with the SQLite driver: a user data source registered into the
// test's own odbc.ini, identifiers with blanks and "ñ", text read whole in pieces, nulls, and the
// driver's errors.
#include "platform/odbc/Odbc.h"
#include "support/FuenteCutora.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::FuenteCutora;
using velmora::test::OdbcIniDePrueba;

namespace {

// Googletest builds a new fixture object for each test, so every test works in a fresh folder, and
// QTemporaryDir deletes it with the object. Both paths are worked out from that folder, and no
// file exists at either until a test creates it.
class OdbcTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("odbc.ini")); }
    QString base() const { return dir.filePath(QStringLiteral("di.dat")); }
};

TEST_F(OdbcTest, RegistersAUserSourceInTheFileOdbciniNames)
{
    // Set up ahead of both registrations, because the test then reads ini() straight from disk to
    // see what they wrote.
    OdbcIniDePrueba odbcIni(ini());
    odbc::registerUserDataSource(QStringLiteral("CUTOR2"), QStringLiteral("SQLite3"),
                                 QStringLiteral("/a/b.dat"));
    // Registering again replaces the source: one section, the last file.
    odbc::registerUserDataSource(QStringLiteral("CUTOR2"), QStringLiteral("SQLite3"), base());
    QFile file(ini());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // A count, not a plain contains: a second registration that appended its own section would
    // give 2 here. The check further down that the first path is gone covers the other half, a
    // section kept with its old values.
    EXPECT_EQ(text.count(QStringLiteral("[CUTOR2]")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Driver")) && text.contains(QStringLiteral("SQLite3")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Database")) && text.contains(base())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("/a/b.dat"))) << text.toStdString();
    // No password was passed to the registration, so none may turn up in this plain text file.
    EXPECT_FALSE(text.contains(QStringLiteral("PWD"))) << text.toStdString();
}

TEST_F(OdbcTest, ReadsQuotedNamesLongTextNullsAndTypes)
{
    OdbcIniDePrueba odbcIni(ini());
    // 69,993 x's plus the 7 characters of the ending make 70,000. The accented letters come last,
    // so a piece lost at the end or decoded wrongly changes them. In UTF-8 the text takes 70,003
    // bytes, so character and byte counts differ.
    const QString memo = QString(70000 - 7, QLatin1Char('x')) + QStringLiteral("ñandú ñ");
    {
        // The inner scope destroys the writer before the same file is opened through ODBC.
        FuenteCutora fuente(base());
        fuente.fila(QStringLiteral("Paciente"),
                    {{QStringLiteral("historia"), QStringLiteral("H-1")},
                     {QStringLiteral("fecha de nacimiento"), QDateTime(QDate(1970, 5, 17), QTime(13, 45))},
                     {QStringLiteral("sexo"), true},
                     {QStringLiteral("idCompañia"), 12},
                     {QStringLiteral("observaciones"), memo}});
        // Only one column is given, so the others can be read back as nulls. The value is false to
        // show that a false boolean is not taken for a null.
        fuente.fila(QStringLiteral("Paciente"), {{QStringLiteral("sexo"), false}});
    }
    odbc::registerUserDataSource(QStringLiteral("CUTOR2"), QStringLiteral("SQLite3"), base());
    odbc::Connection conexion(QStringLiteral("DSN=CUTOR2;PWD=ab123"));
    EXPECT_EQ(conexion.rowCount(QStringLiteral("Paciente")), 2);
    // The position in this list is the index that value() takes below: 0 is idPaciente, 5 is
    // observaciones. Neither row was given an idPaciente, yet the first must read 1.
    odbc::Cursor filas = conexion.select(QStringLiteral("Paciente"),
                                         {{QStringLiteral("idPaciente"), odbc::ColumnType::Integer},
                                          {QStringLiteral("historia"), odbc::ColumnType::Text},
                                          {QStringLiteral("fecha de nacimiento"), odbc::ColumnType::DateTime},
                                          {QStringLiteral("sexo"), odbc::ColumnType::Boolean},
                                          {QStringLiteral("idCompañia"), odbc::ColumnType::Integer},
                                          {QStringLiteral("observaciones"), odbc::ColumnType::Text}});
    ASSERT_TRUE(filas.next());
    EXPECT_EQ(filas.value(0).toLongLong(), 1);
    EXPECT_EQ(filas.value(1).toString(), QStringLiteral("H-1"));
    EXPECT_EQ(filas.value(2).toDateTime(), QDateTime(QDate(1970, 5, 17), QTime(13, 45)));
    EXPECT_EQ(filas.value(3), QVariant(true));
    EXPECT_EQ(filas.value(4).toLongLong(), 12);
    const QString leido = filas.value(5).toString();
    EXPECT_EQ(leido.size(), memo.size());
    // Compared as a bool so that a failure doesn't print two texts of 70,000 characters; the size
    // check above tells a cut text from an altered one.
    EXPECT_TRUE(leido == memo) << "the memo came back changed";
    ASSERT_TRUE(filas.next());
    // Column 0 is left out because it is the row's id, and 3 because it was set.
    for (int columna : {1, 2, 4, 5})
        EXPECT_TRUE(filas.value(columna).isNull()) << columna;
    EXPECT_EQ(filas.value(3), QVariant(false));
    EXPECT_FALSE(filas.next());
}

TEST_F(OdbcTest, DriverErrorsAreThrownWithTheirDiagnostics)
{
    OdbcIniDePrueba odbcIni(ini());
    {
        // The second argument names the table that the query below must find missing.
        FuenteCutora fuente(base(), QStringLiteral("Consulta"));
    }
    odbc::registerUserDataSource(QStringLiteral("CUTOR2"), QStringLiteral("SQLite3"), base());
    odbc::Connection conexion(QStringLiteral("DSN=CUTOR2"));
    // A try block in place of EXPECT_THROW, since the message is checked too. The error has to
    // come from select() itself: if it waited for the first next(), FAIL would be reached.
    try {
        conexion.select(QStringLiteral("Consulta"), {{QStringLiteral("fecha"), odbc::ColumnType::DateTime}});
        FAIL() << "a missing table was read";
    } catch (const odbc::Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Consulta"))) << e.what();
    }
    // An unknown source must fail in the constructor, so no unconnected Connection is ever handed
    // out.
    EXPECT_THROW(odbc::Connection(QStringLiteral("DSN=NOEXISTE")), odbc::Error);
}

} // namespace
