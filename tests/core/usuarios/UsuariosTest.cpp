// Passwords, the per-user filters and rows, and the greeting of the login.
#include "core/Usuarios.h"
#include "core/ConClaveUsuario.h"
#include "core/DatosFixture.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ProgramaMotorFixture.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <sodium.h>

using namespace velmora;
using velmora::test::DatosTest;

namespace {

// The stored hash of "vieja123" as an earlier version wrote it: Argon2id at 1 MiB and 2 passes.
const QString kHashAntiguo = QStringLiteral(
    "$argon2id$v=19$m=1024,t=2,p=1$SJelELJSGstqzuN6xlwcgQ$4xocwe9mK6NEyDYfF7rNYjlTimTSn+1WeeL1mQQ6rtE");

// A password hashed as that earlier version did: quick to make and verify, so a test can keep
// many users' passwords.
QString cifradaAntes(const QString& clave)
{
    // crypto_pwhash_STRBYTES is the room libsodium asks for to write the whole encoded hash with
    // its closing zero, so the conversion at the end can read it as a plain C string.
    char hash[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = clave.toUtf8();
    // sodium_init has to succeed before any hashing. It returns 1 when the library is already
    // initialised, so only a negative result counts as failure and repeated calls are fine. The
    // limits are given in passes and bytes: 2 and 1024 * 1024 come out as t=2 and m=1024 (KiB) in
    // the string, the same cost as kHashAntiguo. ADD_FAILURE is used because the ASSERT macros
    // cannot return from a function that yields a value.
    if (sodium_init() < 0 ||
        crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), 2, 1024 * 1024) != 0)
        ADD_FAILURE() << "libsodium";
    return QString::fromLatin1(hash);
}
// What every hash stored now starts with: Argon2id at 19 MiB (19456 KiB) and 2 passes.
constexpr QLatin1String kCosteActual("$argon2id$v=19$m=19456,t=2,p=1$");

TEST(Clave, IsStoredHashedAtTodaysCostAndVerifies)
{
    const QString hash = cifrarClave(QStringLiteral("secreto1"));
    EXPECT_TRUE(hash.startsWith(kCosteActual)) << hash.toStdString();
    EXPECT_FALSE(hash.contains(QLatin1String("secreto1")));
    // The salt makes two hashes of one text differ, so stored passwords can only be compared
    // through claveCoincide, not by string equality.
    EXPECT_NE(hash, cifrarClave(QStringLiteral("secreto1"))) << "every hash has its own salt";
    EXPECT_TRUE(claveCoincide(hash, QStringLiteral("secreto1")));
    EXPECT_FALSE(claveCoincide(hash, QStringLiteral("Secreto1"))) << "case matters";
    // A user who has a password is not matched by an empty box.
    EXPECT_FALSE(claveCoincide(hash, QString()));
    EXPECT_FALSE(claveSinCifrar(hash));
}

// An empty stored value means that the user has no password. It is kept empty rather than hashed,
// so it stays recognisable without a verification and no typed text but the empty one matches it.
TEST(Clave, EmptyPasswordStaysEmptyAndMatchesOnlyEmptyText)
{
    EXPECT_TRUE(cifrarClave(QString()).isEmpty());
    EXPECT_TRUE(claveCoincide(QString(), QString()));
    EXPECT_FALSE(claveCoincide(QString(), QStringLiteral("x")));
}

TEST(Clave, ClearTextOfAnOlderVersionIsComparedAndMarkedForHashing)
{
    EXPECT_TRUE(claveCoincide(QStringLiteral("antigua"), QStringLiteral("antigua")));
    // The whole text has to be equal: a prefix that lacks only the last letter is refused.
    EXPECT_FALSE(claveCoincide(QStringLiteral("antigua"), QStringLiteral("antigu")));
    EXPECT_TRUE(claveSinCifrar(QStringLiteral("antigua")));
    // An empty value is not clear text waiting to be hashed; otherwise users without a password
    // would be picked for renewal.
    EXPECT_FALSE(claveSinCifrar(QString()));
}

TEST(Clave, WhatIsStoredAgainAtTheNextLogin)
{
    // One row for each kind of stored value. Both a hash at a lower cost and clear text ask for
    // renewal, while a hash at kCosteActual and an empty value are left as they are.
    const struct
    {
        const char* caso;
        QString guardada;
        bool renovar;
    } casos[] = {
        {"hash of today", cifrarClave(QStringLiteral("nueva")), false},
        {"hash of an earlier version", kHashAntiguo, true},
        {"clear text of an older version", QStringLiteral("antigua"), true},
        {"no password", QString(), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(claveARenovar(caso.guardada), caso.renovar) << caso.caso;
    // Needing renewal does not make a hash unusable. Its cost and salt are part of the string, so
    // verification runs with m=1024 and t=2 whatever cost new hashes get.
    EXPECT_TRUE(claveCoincide(kHashAntiguo, QStringLiteral("vieja123"))) << "earlier hashes still verify";
    EXPECT_FALSE(claveCoincide(kHashAntiguo, QStringLiteral("vieja12")));
}

// The stored passwords of many users, more than the cores that verify them, hashed at both
// costs: the first match in list order is the answer, whichever verification ends first.
TEST(Clave, FirstMatchInListOrderWhateverCoreFindsItFirst)
{
    QStringList guardadas;
    // Every slot first gets a password of its own, u0 to u23, and some are overwritten below. Slot
    // 13 is left alone, which is why "u13" is expected at 13.
    for (int i = 0; i < 24; ++i)
        guardadas.append(cifradaAntes(QStringLiteral("u%1").arg(i)));
    // Slots 0 and 1 share the very same string, so a duplicate in neighbouring places has to give
    // 0.
    guardadas[1] = guardadas[0] = cifradaAntes(QStringLiteral("dos"));
    guardadas[4] = kHashAntiguo;
    // The same password as in slot 4 but with another salt: the two strings differ and both
    // verify, so the answer has to be 4.
    guardadas[15] = cifradaAntes(QStringLiteral("vieja123"));
    // Two users without a password: an empty typed text has to give the lower index, 5, and must
    // not be taken for "no match".
    guardadas[5] = guardadas[12] = QString();
    // Slot 7 needs 19 MiB and slot 22 only 1 MiB for the same password. The later match can well
    // finish first, so a search that took the first result to arrive would answer 22 instead of 7.
    guardadas[7] = cifrarClave(QStringLiteral("tres"));
    guardadas[22] = cifradaAntes(QStringLiteral("tres"));
    // Clear text in slot 9 comes before a hash of the same word in slot 10. The two kinds are
    // compared in different ways but still share one list order.
    guardadas[9] = QStringLiteral("claro");
    guardadas[10] = cifradaAntes(QStringLiteral("claro"));
    // The only match sits in the last slot, so a search that left out the end of the list would
    // show up here.
    guardadas[23] = cifrarClave(QStringLiteral("ultima"));
    const struct
    {
        const char* tecleada;
        // Expected index in the list, or -1 when nothing matches.
        qsizetype primera;
    } casos[] = {
        {"dos", 0},   {"vieja123", 4}, {"", 5},        {"tres", 7},
        {"claro", 9}, {"u13", 13},     {"ultima", 23}, {"ninguna", -1},
    };
    // The lookups are repeated because a result that depends on the timing of the threads may come
    // out right once by chance.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const auto& caso : casos)
            EXPECT_EQ(primeraClaveCoincidente(guardadas, QString::fromUtf8(caso.tecleada)), caso.primera)
                << caso.tecleada;
    // With no users at all the search has to end with -1 rather than wait for verifications that
    // were not started.
    EXPECT_EQ(primeraClaveCoincidente({}, QStringLiteral("dos")), -1);
}

// The limit counts characters. Nine digits lose the last one, and a shorter text with accented
// letters comes back untouched.
TEST(Clave, TypedTextIsCutToEightCharacters)
{
    EXPECT_EQ(cortarClave(QStringLiteral("123456789")), QStringLiteral("12345678"));
    EXPECT_EQ(cortarClave(QStringLiteral("ñandú")), QStringLiteral("ñandú"));
}

TEST(Filtro, NamesAreQuotedValuesNeverFilterText)
{
    EXPECT_EQ(filtroDoctor(QStringLiteral("PEREZ")), QStringLiteral("(DOCTOR='PEREZ')"));
    EXPECT_EQ(filtroUsuario(QStringLiteral("O'BRIEN")), QStringLiteral("(USUARIO='O''BRIEN')"));
    // Each quote inside the value is doubled and the whole is wrapped in quotes. The leading quote
    // thus becomes three, one that opens the literal and two for the character, and the trailing
    // one likewise, so the OR stays part of the text being compared.
    EXPECT_EQ(literalFiltro(QStringLiteral("') OR (DOCTOR<>'")), QStringLiteral("''') OR (DOCTOR<>'''"));
}

TEST(Saludo, FollowsTheClock)
{
    // The rows sit on both sides of each change: morning starts at 6:00 itself, afternoon at
    // 14:00, and 20:00 still belongs to the afternoon while 20:01 is night. Night runs across
    // midnight, so 0:00 and 5:59 share one greeting.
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
    // Doctores must already be open, so abrirTablas goes first. The rights not set here stay unset
    // in the row, and the rights test relies on that to see them read as not granted.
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

    // Opens the user list and the three tables with a row per user. It is a separate step, not
    // part of the set-up, because one test needs to start with them closed.
    void abrirTablas()
    {
        for (db::Table* t :
             {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario})
            t->Open();
    }

    // Counts with SQL on the database itself, so a filter set on the table object cannot hide
    // rows. The table name has to be spliced in, as SQL cannot bind it, while the user is bound
    // and O'BRIEN needs no quoting. A query without a result gives -1, which no expected count
    // equals.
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
    // Two users with one password (kept by an older version): the first in key order.
    anadirUsuario(QStringLiteral("ZOE"), QStringLiteral("compart"));
    anadirUsuario(QStringLiteral("BEA"), QStringLiteral("compart"));
    // From here the table shows only ANA, so the searches below succeed only if they look past the
    // filter.
    datos->Doctores->setFilter(filtroDoctor(QStringLiteral("ANA")));
    datos->Doctores->setFiltered(true);

    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave2")), QStringLiteral("LUIS"));
    // An empty password is a real search that finds the user without one; "nobody" is
    // std::nullopt, not an empty name.
    EXPECT_EQ(usuarioConClave(*datos, QString()), QStringLiteral("SIN CLAVE"));
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave3")), std::nullopt);
    // ZOE was added first, so BEA shows that key order decides and not the order of insertion.
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("compart")), QStringLiteral("BEA"));
    // The third argument leaves a user out of the search, so with BEA skipped the next holder of
    // the same password is found.
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("compart"), QStringLiteral("BEA")),
              QStringLiteral("ZOE"));
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("clave2"), QStringLiteral("LUIS")), std::nullopt)
        << "the user whose password changes is left out";
    EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(QStringLiteral("ANA")));
    // One visible row shows that the filter is still in force, not merely that its text was kept.
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
}

TEST_F(UsuariosDatosTest, PerUserRowsAreCompletedOnceWithTheirDefaults)
{
    abrirTablas();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("a"));
    anadirUsuario(QStringLiteral("O'BRIEN"), QStringLiteral("b"));
    // A filter left by an earlier login does not hide the other users' rows.
    filtrarTablasUsuario(*datos, QStringLiteral("ANA"));

    // The second call finds the rows of the first and must add none, hence the counts of exactly 1
    // below.
    completarFilasUsuarios(*datos);
    completarFilasUsuarios(*datos);

    for (const QString& usuario : {QStringLiteral("ANA"), QStringLiteral("O'BRIEN")}) {
        // The agenda rows are counted in Database2 and the calendar rows in Database1, where each
        // table lives.
        EXPECT_EQ(filasDe(QStringLiteral("AuxAgendaConsulta"), usuario, *datos->Database2), 1);
        EXPECT_EQ(filasDe(QStringLiteral("AuxAgendaDoctor"), usuario, *datos->Database2), 1);
        EXPECT_EQ(filasDe(QStringLiteral("SistemaCalendario"), usuario, *datos->Database1), 1);
    }
    filtrarTablasUsuario(*datos, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(datos->SistemaCalendarioCOLOR_CITA->AsInteger(), 8);
    EXPECT_EQ(datos->SistemaCalendarioCOLOR_DESCANSO->AsInteger(), 7);
    EXPECT_FALSE(datos->SistemaCalendarioPACIENTE_ABREVIADO->IsNull());
    // The same call narrows Doctores to the user's own row, which makes it the current record for
    // whoever reads it next.
    EXPECT_EQ(datos->Doctores->RecordCount(), 1);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(datos->AuxAgendaDoctor->RecordCount(), 1);
}

// completarFilasUsuarios is not called here, so the rows can only come from the filtering itself.
// Each one has to carry the user's name or its own filter would hide it.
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
    // derechosActuales takes no user name: it reads the current row of Doctores, so the filtering
    // has to come first.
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
    // The global UsuarioActual chooses whose patient is read or written, so the test changes user
    // by assigning it.
    UsuarioActual = QStringLiteral("ANA");
    ponerPacienteActual(*datos, QStringLiteral("00007")); // table closed, no row yet
    EXPECT_FALSE(datos->AuxAgendaConsulta->Active());
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00007"));

    UsuarioActual = QStringLiteral("O'BRIEN");
    abrirTablas();
    filtrarTablasUsuario(*datos, QStringLiteral("O'BRIEN"));
    ponerPacienteActual(*datos, QStringLiteral("00009"));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00009"));
    // Writing the patient must leave the filter of the logged-in user in place.
    EXPECT_EQ(datos->AuxAgendaConsulta->Filter(), filtroUsuario(QStringLiteral("O'BRIEN")));
    // The table is still filtered on O'BRIEN, so ANA's patient is found only if the read goes by
    // UsuarioActual and not by the visible row.
    UsuarioActual = QStringLiteral("ANA");
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00007"));
    // The global outlives the test, so it is emptied for those that follow.
    UsuarioActual.clear();
}

// A hash of an earlier version is stored again at today's cost by its user's next login, on
// each engine; a wrong password changes nothing.
class ClaveRenovadaTest : public test::ProgramaMotorTest
{
protected:
    // Reads the database and not the table object, so it sees only what has been stored. "(no
    // row)" keeps a missing user apart from an empty password.
    QString claveGuardada(const QString& usuario)
    {
        QSqlQuery q =
            datos->Database1->exec(QStringLiteral("SELECT CLAVE FROM Doctores WHERE DOCTOR = ?"), {usuario});
        return q.next() ? q.value(0).toString() : QStringLiteral("(no row)");
    }
};

TEST_P(ClaveRenovadaTest, EarlierHashIsRenewedByALoginNotByAWrongPassword)
{
    if (!datos)
        return;
    // Kept in a variable because hashing "bea" again would give another salt, and the last check
    // compares the stored string exactly.
    const QString deBea = cifrarClave(QStringLiteral("bea"));
    test::anadirDoctor(*datos, QStringLiteral("ANA"),
                       [&] { datos->DoctoresCLAVE->setAsString(kHashAntiguo); });
    test::anadirDoctor(*datos, QStringLiteral("BEA"), [&] { datos->DoctoresCLAVE->setAsString(deBea); });

    test::ScriptedDialogs dialogos;
    // The script has to be in place before the dialog is run, as it executes while the dialog is
    // open. The refused password must leave the dialog usable, since the same one then takes the
    // correct text.
    dialogos.onDialog(QStringLiteral("TClaveUsuario"), [&](QDialog& d) {
        auto& f = static_cast<TClaveUsuarioBase&>(d);
        f.CampoClave->setText(QStringLiteral("vieja12"));
        f.BotonAceptarClick();
        EXPECT_EQ(claveGuardada(QStringLiteral("ANA")), kHashAntiguo) << "a wrong password renews nothing";
        f.CampoClave->setText(QStringLiteral("vieja123"));
        f.BotonAceptarClick();
        return f.result();
    });
    // Registered before the login runs, so that the message numbered 31 has an answer when it
    // appears.
    dialogos.onMessageNumber(31);
    ASSERT_TRUE(ejecutarClaveUsuario(FormularioClave::Principal).entrado);
    EXPECT_EQ(UsuarioActual, QStringLiteral("ANA"));

    const QString renovada = claveGuardada(QStringLiteral("ANA"));
    EXPECT_TRUE(renovada.startsWith(kCosteActual)) << renovada.toStdString();
    EXPECT_TRUE(claveCoincide(renovada, QStringLiteral("vieja123")));
    EXPECT_EQ(claveGuardada(QStringLiteral("BEA")), deBea) << "the other users' hashes stay";
}

// A TEST_P body runs only once its suite is instantiated, which is left to this macro.
VELMORA_ENGINE_TESTS(ClaveRenovadaTest);

} // namespace
