// The patient search without its window, on each engine: where every option looks, how the
// typed text is compared (upper case, accents and ñ, as typed), what an empty text or no match
// gives, that quotes and SQL in the text are only text, the key look-ups and the patient in hand
// they leave, the option remembered for the run, and the scratch table Busquedas.
#include "patients_agenda/BusquedaPacientes.h"
#include "BusquedaFixture.h"

#include <algorithm>

using namespace velmora;
using velmora::test::BusquedaTest;

namespace {

// Runs patient searches against eight stored patients and compares the codes found, the row count
// and the patient in hand afterwards. An option and a text go into buscarPacientes, which takes
// one of two paths: query options leave their rows in CPacientes, which codigosEncontrados reads
// back, while key options move the Pacientes table itself and change the current patient. SetUp
// must have stored the patients and put 00002 in hand first, because the expected codes and counts
// below are worked out from those rows. The last two tests leave the patients aside and work on
// the one-row table Busquedas.
class BusquedaPacientesTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here; otherwise the lines below would work on a data module that may not be
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        abrirPacientesComo();
        // The one patient with a telephone, mobile, NIF, address and town, so a search on any of
        // those columns has a single possible match.
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Ana"), QStringLiteral("García López"),
                       {{QStringLiteral("TELEFONO"), QStringLiteral("912345678")},
                        {QStringLiteral("MOVIL"), QStringLiteral("600111222")},
                        {QStringLiteral("NIF"), QStringLiteral("12345678Z")},
                        {QStringLiteral("DIRECCION"), QStringLiteral("C/ Mayor 5")},
                        {QStringLiteral("POBLACION"), QStringLiteral("Madrid")}});
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("Luis"), QStringLiteral("Garrido Núñez"));
        // This surname is stored in lower case on purpose: "NÚÑEZ PÉ" can only match it if the
        // column is upper-cased as well as the typed text.
        anadirPaciente(QStringLiteral("00003"), QStringLiteral("María"), QStringLiteral("núñez pérez"));
        anadirPaciente(QStringLiteral("00004"), QStringLiteral("Pedro"), QStringLiteral("O'Donnell"));
        anadirPaciente(QStringLiteral("00005"), QStringLiteral("Carmen"), QStringLiteral("PEÑA"),
                       {{QStringLiteral("E_MAIL"), QStringLiteral("Carmen.Pena@Example.com")}});
        // The other patients are given no history number, yet the text "0000" is expected to find
        // them by it below, because theirs is their own code. This one has "A1" and so drops out
        // of that result.
        anadirPaciente(QStringLiteral("00006"), QStringLiteral("Sofía"), QStringLiteral("Ibáñez"),
                       {{QStringLiteral("NUM_HIST_CLINICA"), QStringLiteral("A1")},
                        {QStringLiteral("NUMERO_MUTUA"), QStringLiteral("MX-100")}});
        // Pairs with PEÑA above: the two surnames differ only in ñ and n at that place, which
        // shows whether an engine folds one letter into the other.
        anadirPaciente(QStringLiteral("00007"), QStringLiteral("Rosa"), QStringLiteral("Pena Ruiz"));
        anadirPaciente(QStringLiteral("00008"), QStringLiteral("Blas"), QStringLiteral("Abad"));
        ponerPacienteActual(*datos, QStringLiteral("00002"));
    }

    // The codes CPacientes holds after a search, in order.
    QStringList codigosEncontrados()
    {
        QStringList codigos;
        db::Query& q = *consultas->CPacientes;
        // Needs CPacientes open, and leaves it at its end. The codes come in whatever order the
        // query returned them.
        for (q.First(); !q.Eof(); q.Next())
            codigos << consultas->CPacientesCODIGO_PACIENTE->AsString();
        return codigos;
    }
};

TEST_P(BusquedaPacientesTest, QueryOptionsFindTheTextAnywhereInTheirColumn)
{
    struct Caso
    {
        const char* nombre;
        OpcionBusqueda opcion;
        QString texto;
        // Must be listed in ascending order, because the codes found are sorted before they are
        // compared.
        QStringList codigos;
    };
    // Mirrors the patients of SetUp. A patient added there has to be added here, to the "0000"
    // case and to the checks that count 8 patients.
    const QStringList todos = {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003"),
                               QStringLiteral("00004"), QStringLiteral("00005"), QStringLiteral("00006"),
                               QStringLiteral("00007"), QStringLiteral("00008")};
    // The pattern is the trimmed text between two % signs. For "gar%ez" it is %GAR%EZ%, which fits
    // GARCÍA LÓPEZ and GARRIDO NÚÑEZ. The two backslash cases come close to the surname Abad, so
    // they would show a backslash that was swallowed instead of being looked for.
    const Caso casos[] = {
        {"surname fragment in any case",
         OpcionBusqueda::Apellidos,
         QStringLiteral("gar"),
         {QStringLiteral("00001"), QStringLiteral("00002")}},
        {"accented letters and ñ typed in lower case",
         OpcionBusqueda::Apellidos,
         QStringLiteral("núñez"),
         {QStringLiteral("00002"), QStringLiteral("00003")}},
        {"upper-case text finds a lower-case surname",
         OpcionBusqueda::Apellidos,
         QStringLiteral("NÚÑEZ PÉ"),
         {QStringLiteral("00003")}},
        {"ñ is not n", OpcionBusqueda::Apellidos, QStringLiteral("peña"), {QStringLiteral("00005")}},
        {"n is not ñ", OpcionBusqueda::Apellidos, QStringLiteral("pena"), {QStringLiteral("00007")}},
        {"blanks around the text are dropped",
         OpcionBusqueda::Apellidos,
         QStringLiteral("  ibáñez  "),
         {QStringLiteral("00006")}},
        {"a quote is a quote", OpcionBusqueda::Apellidos, QStringLiteral("o'don"), {QStringLiteral("00004")}},
        {"SQL in the text is only text", OpcionBusqueda::Apellidos, QStringLiteral("x' OR '1'='1"), {}},
        {"a backslash is an ordinary character", OpcionBusqueda::Apellidos, QStringLiteral("a\\bad"), {}},
        {"a backslash at the end", OpcionBusqueda::Apellidos, QStringLiteral("abad\\"), {}},
        {"% inside the text still stands for any text",
         OpcionBusqueda::Apellidos,
         QStringLiteral("gar%ez"),
         {QStringLiteral("00001"), QStringLiteral("00002")}},
        {"empty text lists every patient", OpcionBusqueda::Apellidos, QString(), todos},
        {"only blanks list every patient", OpcionBusqueda::Apellidos, QStringLiteral("   "), todos},
        {"no match", OpcionBusqueda::Apellidos, QStringLiteral("zzz"), {}},
        {"address", OpcionBusqueda::Direccion, QStringLiteral("mayor"), {QStringLiteral("00001")}},
        {"town", OpcionBusqueda::Poblacion, QStringLiteral("madr"), {QStringLiteral("00001")}},
        {"e-mail in any case",
         OpcionBusqueda::Mail,
         QStringLiteral("pena@example"),
         {QStringLiteral("00005")}},
        {"history number as typed",
         OpcionBusqueda::Historia,
         QStringLiteral("A1"),
         {QStringLiteral("00006")}},
        {"history number is case-sensitive", OpcionBusqueda::Historia, QStringLiteral("a1"), {}},
        {"history number of a code",
         OpcionBusqueda::Historia,
         QStringLiteral("0000"),
         {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003"), QStringLiteral("00004"),
          QStringLiteral("00005"), QStringLiteral("00007"), QStringLiteral("00008")}},
        {"insurer number as typed",
         OpcionBusqueda::Compania,
         QStringLiteral("X-1"),
         {QStringLiteral("00006")}},
        {"insurer number is case-sensitive", OpcionBusqueda::Compania, QStringLiteral("mx"), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const ResultadoBusqueda resultado = buscarPacientes(*datos, *consultas, caso.opcion, caso.texto);
        EXPECT_FALSE(resultado.porClave);
        EXPECT_EQ(resultado.filas, caso.codigos.size());
        QStringList codigos = codigosEncontrados();
        // The statement has no ORDER BY, so each engine may return the rows in its own order;
        // sorting makes the comparison independent of it.
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos, caso.codigos);
    }
    // A query neither moves nor changes the patient in hand, and writes nothing.
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));
    EXPECT_EQ(pacientes(), 8);
}

// Looks first at the statement and pattern as they are built, then at what reached the database,
// so that text leaking into the SQL would show at either stage.
TEST_P(BusquedaPacientesTest, TheTypedTextIsBoundNeverWrittenIntoTheStatement)
{
    const QString texto = QStringLiteral("o'; DROP TABLE Pacientes; --");
    const ConsultaBusqueda consulta = consultaBusqueda(OpcionBusqueda::Apellidos, texto);
    // Comparing the whole statement proves that the typed text is not in it: only the parameter
    // PATRON carries it. UPPER on the column goes together with the upper-cased pattern checked
    // next.
    EXPECT_EQ(consulta.sql,
              QStringLiteral("SELECT * FROM Pacientes \nWHERE UPPER(APELLIDOS) LIKE :PATRON ESCAPE '\\'"));
    EXPECT_EQ(consulta.patron, QStringLiteral("%O'; DROP TABLE PACIENTES; --%"));
    // The backslash is declared as the ESCAPE character, so a typed one has to be doubled to stand
    // for itself: a\1 becomes %a\\1%. The letter stays in lower case because history numbers are
    // compared as typed, without UPPER.
    EXPECT_EQ(consultaBusqueda(OpcionBusqueda::Historia, QStringLiteral("a\\1")).patron,
              QStringLiteral("%a\\\\1%"));
    EXPECT_EQ(consultaBusqueda(OpcionBusqueda::Historia, QStringLiteral("a1")).sql,
              QStringLiteral("SELECT * FROM Pacientes \nWHERE NUM_HIST_CLINICA LIKE :PATRON ESCAPE '\\'"));

    buscarPacientes(*datos, *consultas, OpcionBusqueda::Apellidos, texto);
    // lastSql is the statement really sent. Counting the patients afterwards also shows that the
    // table is still there.
    EXPECT_FALSE(datos->Database1->lastSql().contains(QStringLiteral("DROP")));
    EXPECT_EQ(pacientes(), 8);
}

// Text no box would hold: far longer than any field, or with NUL characters pasted in. It is
// still only text to look for, never an engine error.
TEST_P(BusquedaPacientesTest, OversizedTextFindsNothingAndNulCharactersAreDropped)
{
    // A stored surname followed by 100000 more letters, 100012 characters in all. The pattern has
    // to match as a whole, so the known beginning must not bring patient 00001 back.
    const QString largo = QStringLiteral("García López") + QString(100000, QLatin1Char('x'));
    for (const OpcionBusqueda opcion :
         {OpcionBusqueda::Apellidos, OpcionBusqueda::Direccion, OpcionBusqueda::Poblacion,
          OpcionBusqueda::Mail, OpcionBusqueda::Historia, OpcionBusqueda::Compania}) {
        SCOPED_TRACE(int(opcion));
        EXPECT_EQ(buscarPacientes(*datos, *consultas, opcion, largo).filas, 0);
    }
    // With the NUL dropped the text reads "García", which finds 00001 alone; cut off at the NUL it
    // would be "Gar" and find Garrido too.
    const QString conNul = QStringLiteral("Gar") + QChar(0) + QStringLiteral("cía");
    EXPECT_EQ(buscarPacientes(*datos, *consultas, OpcionBusqueda::Apellidos, conNul).filas, 1);
    EXPECT_EQ(codigosEncontrados(), QStringList{QStringLiteral("00001")});
}

TEST_P(BusquedaPacientesTest, KeyOptionsNeedTheWholeStoredText)
{
    struct Caso
    {
        const char* nombre;
        OpcionBusqueda opcion;
        QString texto;
        QString codigo; // empty: not found
    };
    // A key look-up compares the whole value after trimming blanks. "12345678Z12345" begins with a
    // stored NIF, so cutting it to nine characters before the look-up would turn a miss into a
    // match. The telephone typed under the mobile option shows that each option reads its own
    // column.
    const Caso casos[] = {
        {"telephone", OpcionBusqueda::Telefono, QStringLiteral("912345678"), QStringLiteral("00001")},
        {"telephone with blanks around", OpcionBusqueda::Telefono, QStringLiteral(" 912345678 "),
         QStringLiteral("00001")},
        {"part of a telephone", OpcionBusqueda::Telefono, QStringLiteral("91234"), {}},
        {"mobile", OpcionBusqueda::Movil, QStringLiteral("600111222"), QStringLiteral("00001")},
        {"telephone number in the mobile option", OpcionBusqueda::Movil, QStringLiteral("912345678"), {}},
        {"NIF", OpcionBusqueda::NIF, QStringLiteral("12345678Z"), QStringLiteral("00001")},
        {"NIF letter in another case", OpcionBusqueda::NIF, QStringLiteral("12345678z"), {}},
        {"NIF longer than the field", OpcionBusqueda::NIF, QStringLiteral("12345678Z12345"), {}},
        {"code", OpcionBusqueda::Codigo, QStringLiteral("00003"), QStringLiteral("00003")},
        {"code without its zeros", OpcionBusqueda::Codigo, QStringLiteral("3"), {}},
        {"empty text", OpcionBusqueda::Telefono, QString(), {}},
        {"empty code", OpcionBusqueda::Codigo, QStringLiteral("  "), {}},
        {"a quote", OpcionBusqueda::Codigo, QStringLiteral("'"), {}},
        {"SQL", OpcionBusqueda::NIF, QStringLiteral("' OR 1=1"), {}},
    };
    db::Table& p = *datos->Pacientes;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case starts from 00002 again, since a match in the case before has changed the
        // patient in hand.
        ponerPacienteActual(*datos, QStringLiteral("00002"));
        // The cursor is put on 00002 as well, because its code is read after the search. FindKey
        // takes a patient code here, so the table must be on its primary key, which the last
        // checks of the previous turn confirm.
        ASSERT_TRUE(p.FindKey({QStringLiteral("00002")}));
        const ResultadoBusqueda resultado = buscarPacientes(*datos, *consultas, caso.opcion, caso.texto);
        EXPECT_TRUE(resultado.porClave);
        EXPECT_EQ(resultado.filas, caso.codigo.isEmpty() ? 0 : 1);
        // A match becomes the patient in hand and the current patient; a miss changes neither.
        const QString esperado = caso.codigo.isEmpty() ? QStringLiteral("00002") : caso.codigo;
        EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), esperado);
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), esperado);
        // The patients are left on their primary key either way.
        EXPECT_TRUE(p.IndexName().isEmpty());
        EXPECT_EQ(p.indexFields(), QStringList{QStringLiteral("CODIGO_PACIENTE")});
    }
}

TEST_P(BusquedaPacientesTest, TheFoundPatientIsHandedToTheLoggedInUserOnly)
{
    // The patient in hand is kept per user: ANA gets 00002, LUIS gets 00008, and ANA is logged in
    // again before the search. Each call to ponerPacienteActual writes for whoever is logged in at
    // that moment.
    ponerPacienteActual(*datos, QStringLiteral("00002"));
    entrarComo(QStringLiteral("LUIS"));
    ponerPacienteActual(*datos, QStringLiteral("00008"));
    entrarComo(QStringLiteral("ANA"));

    ASSERT_EQ(buscarPacientes(*datos, *consultas, OpcionBusqueda::Movil, QStringLiteral("600111222")).filas,
              1);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00001"));
    // LUIS keeps 00008, so the search wrote to one user's row and not to the whole table.
    EXPECT_EQ(pacienteEnMano(QStringLiteral("LUIS")), QStringLiteral("00008"));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    // The user's table stays on the user's row.
    EXPECT_EQ(datos->AuxAgendaConsulta->RecordCount(), 1);
    EXPECT_EQ(datos->AuxAgendaConsultaUSUARIO->AsString(), QStringLiteral("ANA"));
}

TEST_P(BusquedaPacientesTest, ThePatientFileOwnPatientsFilterDoesNotNarrowAQuery)
{
    db::Table& p = *datos->Pacientes;
    // No patient of SetUp has a doctor, so this filter hides all eight; IsEmpty below confirms
    // that it is working before the search runs. The query reads the table with its own SELECT and
    // still finds two.
    p.setFilter(QStringLiteral("(DOCTOR='ANA')"));
    p.setFiltered(true);
    ASSERT_TRUE(p.IsEmpty());
    EXPECT_EQ(buscarPacientes(*datos, *consultas, OpcionBusqueda::Apellidos, QStringLiteral("gar")).filas, 2);
}

TEST_P(BusquedaPacientesTest, TheOptionOfTheRunStartsOnSurnames)
{
    // The remembered option is kept outside the data module, so this check needs it to be back on
    // surnames when the test starts, also after another test has changed it.
    EXPECT_EQ(opcionBusquedaRecordada(), OpcionBusqueda::Apellidos);
    recordarOpcionBusqueda(OpcionBusqueda::Telefono);
    EXPECT_EQ(opcionBusquedaRecordada(), OpcionBusqueda::Telefono);
    recordarOpcionBusqueda(OpcionBusqueda::Compania);
    EXPECT_EQ(opcionBusquedaRecordada(), OpcionBusqueda::Compania);
}

TEST_P(BusquedaPacientesTest, EveryOptionLooksWhereItsNameSays)
{
    const struct
    {
        OpcionBusqueda opcion;
        bool porClave;
        // Empty for the query options, and also for Codigo, which is a key look-up on the primary
        // key and needs no named index.
        const char* indice;
    } opciones[] = {
        {OpcionBusqueda::Apellidos, false, ""},
        {OpcionBusqueda::Codigo, true, ""},
        {OpcionBusqueda::NIF, true, "INDICE_NIF"},
        {OpcionBusqueda::Telefono, true, "INDICE_TELEFONO"},
        {OpcionBusqueda::Movil, true, "INDICE_MOVIL"},
        {OpcionBusqueda::Direccion, false, ""},
        {OpcionBusqueda::Poblacion, false, ""},
        {OpcionBusqueda::Historia, false, ""},
        {OpcionBusqueda::Mail, false, ""},
        {OpcionBusqueda::Compania, false, ""},
    };
    for (const auto& o : opciones) {
        SCOPED_TRACE(int(o.opcion));
        EXPECT_EQ(busquedaPorClave(o.opcion), o.porClave);
        EXPECT_EQ(indiceBusqueda(o.opcion), QLatin1String(o.indice));
        // The named indexes must also exist in the table definition; an index renamed there but
        // not in the search would be caught here.
        if (!indiceBusqueda(o.opcion).isEmpty()) {
            EXPECT_NE(datos->Pacientes->definition().index(indiceBusqueda(o.opcion)), nullptr);
        }
    }
}

// ---- the scratch table Busquedas ----------------------------------------------------------

TEST_P(BusquedaPacientesTest, BusquedasKeepsTheLastKeyOfEachFamilyInItsOneRow)
{
    db::Table& busquedas = *datos->Busquedas;
    ASSERT_FALSE(busquedas.Active());
    // A field that has not been written reads as null, and reading works while the table is
    // closed.
    EXPECT_TRUE(busquedaGuardada(*datos, QStringLiteral("BUSCAR_DOCTOR")).isNull());

    // Two fields are written and the first is written again: ANA replaces LUIS, while the 7 in the
    // other field must survive both writes.
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_DOCTOR"), QStringLiteral("LUIS"));
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_COMPANIA"), 7);
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_DOCTOR"), QStringLiteral("ANA"));
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_DOCTOR")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_COMPANIA")).toInt(), 7);
    EXPECT_TRUE(busquedaGuardada(*datos, QStringLiteral("BUSCAR_MATERIAL")).isNull());
    // Still one row, and the table is closed again as it was found.
    EXPECT_FALSE(busquedas.Active());
    // Reads the table with plain SQL, past the functions under test. A count of 1 after three
    // writes shows that they changed the existing row instead of adding rows.
    QSqlQuery q =
        datos->Database2->exec(QStringLiteral("SELECT count(*), max(BUSCAR_DOCTOR) FROM Busquedas"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ANA"));
    // Ends the SELECT so that it holds no resources on the connection when the test is torn down.
    q.finish();
}

TEST_P(BusquedaPacientesTest, BusquedasWithoutItsRowGetsOneWhenWritten)
{
    // With the row gone, reading must still answer null, and the next write has to insert a row
    // before it can set the field.
    datos->Database2->exec(QStringLiteral("DELETE FROM Busquedas")).finish();
    EXPECT_TRUE(busquedaGuardada(*datos, QStringLiteral("BUSCAR_PEDIDO")).isNull());
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_PEDIDO"), QStringLiteral("P-0001"));
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_PEDIDO")).toString(), QStringLiteral("P-0001"));
    // A field the table does not have is an error, and nothing is written.
    EXPECT_THROW(guardarBusqueda(*datos, QStringLiteral("BUSCAR_NADA"), 1), db::EDatabaseError);
    QSqlQuery q = datos->Database2->exec(QStringLiteral("SELECT count(*) FROM Busquedas"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q.finish();
}

// TEST_P bodies run only for the parameters an instantiation gives them; this line provides the
// engines for this fixture, so a new fixture class needs a line of its own.
VELMORA_ENGINE_TESTS(BusquedaPacientesTest);

} // namespace
