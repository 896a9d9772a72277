// Passwords, the per-user filters and rows, and the greeting of the login.
#include "core/Usuarios.h"
#include "core/DatosFixture.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"

#include <QSqlQuery>

using namespace velmora;
using velmora::test::DatosTest;

namespace {

TEST(Clave, IsStoredHashedAndVerifies)
{
    const QString hash = cifrarClave(QStringLiteral("secreto1"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(hash.contains(QLatin1String("secreto1")));
    EXPECT_NE(hash, cifrarClave(QStringLiteral("secreto1"))) << "every hash has its own salt";
    EXPECT_TRUE(claveCoincide(hash, QStringLiteral("secreto1")));
    EXPECT_FALSE(claveCoincide(hash, QStringLiteral("Secreto1"))) << "case matters";
    EXPECT_FALSE(claveCoincide(hash, QString()));
    EXPECT_FALSE(claveSinCifrar(hash));
}

TEST(Clave, EmptyPasswordStaysEmptyAndMatchesOnlyEmptyText)
{
    EXPECT_TRUE(cifrarClave(QString()).isEmpty());
    EXPECT_TRUE(claveCoincide(QString(), QString()));
    EXPECT_FALSE(claveCoincide(QString(), QStringLiteral("x")));
}

TEST(Clave, ClearTextOfAnOlderVersionIsComparedAndMarkedForHashing)
{
    EXPECT_TRUE(claveCoincide(QStringLiteral("antigua"), QStringLiteral("antigua")));
    EXPECT_FALSE(claveCoincide(QStringLiteral("antigua"), QStringLiteral("antigu")));
    EXPECT_TRUE(claveSinCifrar(QStringLiteral("antigua")));
    EXPECT_FALSE(claveSinCifrar(QString()));
}

TEST(Clave, TypedTextIsCutToEightCharacters)
{
    EXPECT_EQ(cortarClave(QStringLiteral("123456789")), QStringLiteral("12345678"));
    EXPECT_EQ(cortarClave(QStringLiteral("ñandú")), QStringLiteral("ñandú"));
}

TEST(Filtro, NamesAreQuotedValuesNeverFilterText)
{
    EXPECT_EQ(filtroDoctor(QStringLiteral("PEREZ")), QStringLiteral("(DOCTOR='PEREZ')"));
    EXPECT_EQ(filtroUsuario(QStringLiteral("O'BRIEN")), QStringLiteral("(USUARIO='O''BRIEN')"));
    EXPECT_EQ(literalFiltro(QStringLiteral("') OR (DOCTOR<>'")), QStringLiteral("''') OR (DOCTOR<>'''"));
}

TEST(Saludo, FollowsTheClock)
{
    const struct
    {
        QTime hora;
        const char* saludo;
    } casos[] = {
        {QTime(5, 59), "Buenas Noches"}, {QTime(6, 0), "Buenos Días"},    {QTime(9, 30), "Buenos Días"},
        {QTime(13, 59), "Buenos Días"},  {QTime(14, 0), "Buenas Tardes"}, {QTime(20, 0), "Buenas Tardes"},
        {QTime(20, 1), "Buenas Noches"}, {QTime(0, 0), "Buenas Noches"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Saludo(caso.hora), QString::fromUtf8(caso.saludo)) << caso.hora.toString().toStdString();
}

class UsuariosDatosTest : public DatosTest
{
protected:
    void anadirUsuario(const QString& nombre, const QString& clave, bool supervisor = false)
    {
        db::Table& t = *datos->Doctores;
        t.Append();
        datos->DoctoresDOCTOR->setAsString(nombre);
        datos->DoctoresCLAVE->setAsString(cifrarClave(clave));
        datos->DoctoresSUPERVISOR->setAsBoolean(supervisor);
        datos->DoctoresCONSULTA_DIARIA->setAsBoolean(true);
        datos->DoctoresTARIFAS->setAsBoolean(supervisor);
        t.Post();
    }

    void abrirTablas()
    {
        for (db::Table* t :
             {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario})
            t->Open();
    }

    int filasDe(const QString& tabla, const QString& usuario, db::Database& base)
    {
        QSqlQuery q =
            base.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE USUARIO = ?").arg(tabla), {usuario});
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(UsuariosDatosTest, UserWithPasswordIsFoundWhateverTheFilterAndTheFilterStays)
{
    abrirTablas();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("clave1"));
    anadirUsuario(QStringLiteral("LUIS"), QStringLiteral("clave2"));
    anadirUsuario(QStringLiteral("SIN CLAVE"), QString());
    datos->Doctores->setFilter(filtroDoctor(QStringLiteral("ANA")));
    datos->Doctores->setFiltered(true);

    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave2")), QStringLiteral("LUIS"));
    EXPECT_EQ(usuarioConClave(*datos, QString()), QStringLiteral("SIN CLAVE"));
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave3")), std::nullopt);
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave2"), QStringLiteral("LUIS")), std::nullopt)
        << "the user whose password changes is left out";
    EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(QStringLiteral("ANA")));
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
}

TEST_F(UsuariosDatosTest, PerUserRowsAreCompletedOnceWithTheirDefaults)
{
    abrirTablas();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("a"));
    anadirUsuario(QStringLiteral("O'BRIEN"), QStringLiteral("b"));
    // A filter left by an earlier login does not hide the other users' rows.
    filtrarTablasUsuario(*datos, QStringLiteral("ANA"));

    completarFilasUsuarios(*datos);
    completarFilasUsuarios(*datos);

    for (const QString& usuario : {QStringLiteral("ANA"), QStringLiteral("O'BRIEN")}) {
        EXPECT_EQ(filasDe(QStringLiteral("AuxAgendaConsulta"), usuario, *datos->Database2), 1);
        EXPECT_EQ(filasDe(QStringLiteral("AuxAgendaDoctor"), usuario, *datos->Database2), 1);
        EXPECT_EQ(filasDe(QStringLiteral("SistemaCalendario"), usuario, *datos->Database1), 1);
    }
    filtrarTablasUsuario(*datos, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(datos->SistemaCalendarioCOLOR_CITA->AsInteger(), 8);
    EXPECT_EQ(datos->SistemaCalendarioCOLOR_DESCANSO->AsInteger(), 7);
    EXPECT_FALSE(datos->SistemaCalendarioPACIENTE_ABREVIADO->IsNull());
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(datos->AuxAgendaDoctor->RecordCount(), 1);
}

TEST_F(UsuariosDatosTest, FilteringOnAUserWithoutRowsAppendsThem)
{
    abrirTablas();
    anadirUsuario(QStringLiteral("NUEVO"), QStringLiteral("n"));
    filtrarTablasUsuario(*datos, QStringLiteral("NUEVO"));
    for (db::Table* t : {datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario}) {
        EXPECT_EQ(t->RecordCount(), 1) << t->TableName().toStdString();
        EXPECT_EQ(t->FieldByName(QStringLiteral("USUARIO"))->AsString(), QStringLiteral("NUEVO"));
    }
}

TEST_F(UsuariosDatosTest, RightsAreReadFromTheUsersRow)
{
    abrirTablas();
    anadirUsuario(QStringLiteral("JEFE"), QStringLiteral("j"), true);
    filtrarTablasUsuario(*datos, QStringLiteral("JEFE"));
    const DerechosUsuario d = derechosActuales(*datos);
    EXPECT_TRUE(d.supervisor);
    EXPECT_TRUE(d.consultaDiaria);
    EXPECT_TRUE(d.tarifas);
    EXPECT_FALSE(d.almacen);
    EXPECT_FALSE(d.diagnosticosTratamientos);
}

TEST_F(UsuariosDatosTest, PatientInHandIsTheLoggedInUsersOwn)
{
    UsuarioActual = QStringLiteral("ANA");
    ponerPacienteActual(*datos, QStringLiteral("00007")); // table closed, no row yet
    EXPECT_FALSE(datos->AuxAgendaConsulta->Active());
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00007"));

    UsuarioActual = QStringLiteral("O'BRIEN");
    abrirTablas();
    filtrarTablasUsuario(*datos, QStringLiteral("O'BRIEN"));
    ponerPacienteActual(*datos, QStringLiteral("00009"));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00009"));
    EXPECT_EQ(datos->AuxAgendaConsulta->Filter(), filtroUsuario(QStringLiteral("O'BRIEN")));
    UsuarioActual = QStringLiteral("ANA");
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00007"));
    UsuarioActual.clear();
}

} // namespace
