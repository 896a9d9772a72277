// The catalogue of diagnoses and treatments without its windows: numbering, names, deletion,
// search and the printed treatment.
#include "TratamientosFixture.h"

#include "clinical/CatalogoTratamientos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Checks the catalogue functions on real tables, without windows: each test fills the tables
// through the fixture's helpers, calls a function on datos and reads the result from the fields
// and, through filas, from the database. Numbers come from Contadores, which holds the last one
// given; an AltaTratamiento takes the next when it is built and gives it back when cancelled,
// unless a later number has been taken meanwhile. Naming and deletion work on the current row of
// Diagnosticos, so a test must place that cursor first. SetUp opens the tables of datos only; a
// second workstation opens its own.
class CatalogoTratamientosTest : public TratamientosTest
{
protected:
    void SetUp() override
    {
        TratamientosTest::SetUp();
        // The base SetUp can leave datos empty, and then there is no table to open.
        if (!datos)
            return;
        for (db::Table* t : {datos->Diagnosticos, datos->Tratamientos, datos->Contadores, datos->Busquedas})
            t->Open();
    }
};

// The new number is the counter plus one, moved on past numbers in use: an empty counter gives 1,
// 11 gives 12, and 4 with 5 and 6 taken gives 7.
TEST_P(CatalogoTratamientosTest, NewDiagnosesTakeTheCounterAsPlainTextStoredAtOnce)
{
    struct Caso
    {
        const char* nombre;
        QVariant contador;    // before
        QStringList ocupados; // diagnoses already in the catalogue
        QString numero;       // the new diagnosis
    };
    const Caso casos[] = {
        {"empty counter", QVariant(), {}, QStringLiteral("1")},
        {"no leading zeros", 11, {}, QStringLiteral("12")},
        {"a number in use is passed over",
         4,
         {QStringLiteral("5"), QStringLiteral("6")},
         QStringLiteral("7")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The rows of the case before would otherwise count as numbers in use. The DELETE goes
        // past the open table, so Refresh has to follow it.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Diagnosticos")).finish();
        datos->Diagnosticos->Refresh();
        ponerContador(QStringLiteral("NUMERO_DIAGNOSTICO"), caso.contador);
        for (const QString& ocupado : caso.ocupados)
            diagnostico(ocupado, QStringLiteral("ya estaba"));
        EXPECT_EQ(nuevoDiagnostico(*datos), caso.numero);
        // Browse shows that the row is already posted; nobody has to save it afterwards.
        EXPECT_EQ(datos->Diagnosticos->State(), db::DataSetState::Browse);
        EXPECT_EQ(datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString(), caso.numero);
        // The row is stored with its number while its name is still NULL, which is what
        // nombrarDiagnosticoVacio later looks for.
        EXPECT_EQ(filas(QStringLiteral("Diagnosticos"),
                        QStringLiteral("NUMERO_DIAGNOSTICO = ? AND DIAGNOSTICO IS NULL"), {caso.numero}),
                  1);
        // The counter ends on the number really used: in the third case 7, not the 5 that was
        // tried first.
        EXPECT_EQ(contador(QStringLiteral("NUMERO_DIAGNOSTICO")).toString(), caso.numero);
    }
}

TEST_P(CatalogoTratamientosTest, TenSortsBeforeNineAndAnUnnamedDiagnosisTakesItsNumber)
{
    ponerContador(QStringLiteral("NUMERO_DIAGNOSTICO"), 8);
    EXPECT_EQ(nuevoDiagnostico(*datos), QStringLiteral("9"));
    EXPECT_EQ(nuevoDiagnostico(*datos), QStringLiteral("10"));
    // The numbers are text, and as text "10" comes before "9" because '1' sorts before '9'.
    datos->Diagnosticos->First();
    EXPECT_EQ(datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString(), QStringLiteral("10"));
    datos->Diagnosticos->Next();
    EXPECT_EQ(datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString(), QStringLiteral("9"));

    ponerContador(QStringLiteral("NUMERO_DIAGNOSTICO"), 11);
    nuevoDiagnostico(*datos);
    // True means that a name was given. It is made from the number, 11 + 1 = 12, and is already
    // stored when the call returns.
    EXPECT_TRUE(nombrarDiagnosticoVacio(*datos));
    EXPECT_EQ(datos->DiagnosticosDIAGNOSTICO->AsString(), QStringLiteral("DIAGNOSTICO12"));
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos"), QStringLiteral("DIAGNOSTICO = ?"),
                    {QStringLiteral("DIAGNOSTICO12")}),
              1);
    datos->Diagnosticos->Edit();
    datos->DiagnosticosDIAGNOSTICO->setAsString(QStringLiteral("Otitis"));
    datos->Diagnosticos->Post();
    EXPECT_FALSE(nombrarDiagnosticoVacio(*datos)) << "a named diagnosis keeps its name";
    EXPECT_EQ(datos->DiagnosticosDIAGNOSTICO->AsString(), QStringLiteral("Otitis"));
}

// Follows the number 42 through three attempts from a counter of 41: given back by cancelar, given
// back again by the destructor, and kept by aceptar.
TEST_P(CatalogoTratamientosTest, ACancelledTreatmentLeavesNoRowAndTheCounterAsItWas)
{
    diagnostico(QStringLiteral("3"), QStringLiteral("Otitis"));
    ponerContador(QStringLiteral("TRATAMIENTO"), 41);
    {
        // The inner block ends the life of alta before the counter and the rows are looked at.
        AltaTratamiento alta(*datos, QStringLiteral("3"));
        // Building the object is enough to take the number and to leave Tratamientos inserting a
        // row tied to diagnosis 3.
        EXPECT_EQ(alta.numero(), QStringLiteral("42"));
        EXPECT_EQ(datos->Tratamientos->State(), db::DataSetState::Insert);
        EXPECT_EQ(datos->TratamientosNUMERO_DIAGNOSTICO->AsString(), QStringLiteral("3"));
        alta.cancelar();
    }
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 41);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 0);
    {
        AltaTratamiento alta(*datos, QStringLiteral("3"));
        // Dropped without an answer (the window closed on an error): cancelled too.
    }
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 41);
    EXPECT_EQ(datos->Tratamientos->State(), db::DataSetState::Browse);

    // This one takes 42 again, since both earlier attempts returned it.
    AltaTratamiento alta(*datos, QStringLiteral("3"));
    // The name is written straight into the field of the pending row; aceptar posts it.
    datos->TratamientosNOMBRE_TRATAMIENTO->setAsString(QStringLiteral("Gotas"));
    alta.aceptar();
    EXPECT_EQ(filas(QStringLiteral("Tratamientos"),
                    QStringLiteral("TRATAMIENTO = ? AND NOMBRE_TRATAMIENTO = ?"),
                    {QStringLiteral("42"), QStringLiteral("Gotas")}),
              1);
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 42);
}

TEST_P(CatalogoTratamientosTest, ANumberGivenBackAfterAnotherWasTakenStaysUsed)
{
    diagnostico(QStringLiteral("3"), QStringLiteral("Otitis"));
    auto puesto2 = segundoPuesto();
    puesto2->Tratamientos->Open();
    // Both workstations must draw on the same counter for the numbers to follow each other, so
    // this one opens its Contadores as well.
    puesto2->Contadores->Open();

    // Held by pointer so that A can be destroyed in the middle of the test while B is still
    // pending.
    auto altaA = std::make_unique<AltaTratamiento>(*datos, QStringLiteral("3"));
    AltaTratamiento altaB(*puesto2, QStringLiteral("3"));
    EXPECT_EQ(altaA->numero(), QStringLiteral("1"));
    EXPECT_EQ(altaB.numero(), QStringLiteral("2"));
    // A holds 1 but the counter already says 2. Setting it back would hand out B's 2 a second
    // time, so it stays and the number 1 is simply lost.
    altaA->cancelar();
    altaA.reset();
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 2)
        << "B's number stays the last one given";

    AltaTratamiento siguiente(*datos, QStringLiteral("3"));
    EXPECT_EQ(siguiente.numero(), QStringLiteral("3")) << "never B's number a second time";
    siguiente.cancelar();
    altaB.cancelar();
}

TEST_P(CatalogoTratamientosTest, DeletingADiagnosisTakesItsTreatmentsAndLeavesTheConsultations)
{
    diagnostico(QStringLiteral("1"), QStringLiteral("Faringitis"));
    diagnostico(QStringLiteral("2"), QStringLiteral("Otitis"));
    for (const char* numero : {"4", "5", "6"})
        tratamiento(QStringLiteral("2"), QString::fromLatin1(numero),
                    QStringLiteral("T") + QString::fromLatin1(numero));
    tratamiento(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("de otro"));
    // These rows belong to a patient and only refer to the catalogue by number, so deleting
    // diagnosis 2 must not touch them.
    addRow(*datos->DiagnosticosPacientes,
           {{"NUMERO_TRATAMIENTO", "00001010324"}, {"NUMERO_DIAGNOSTICO", "2"}, {"DIAGNOSTICO", "Otitis"}});
    addRow(*datos->TratamientosPacientes,
           {{"NUMERO_TRATAMIENTO", "00001010324"}, {"NUMERO_DIAGNOSTICO", "2"}, {"TRATAMIENTO", "4"}});
    // The window's range on the shown diagnosis, which the deletion leaves in place.
    datos->Tratamientos->SetRange({QStringLiteral("1")}, {QStringLiteral("1")});
    // The cursor goes to diagnosis 2 while the range shows the treatments of diagnosis 1: the
    // deletion has to reach three rows that the table does not show at that moment.
    ASSERT_TRUE(datos->Diagnosticos->Locate(QStringLiteral("NUMERO_DIAGNOSTICO"), {QStringLiteral("2")}));

    borrarDiagnostico(*datos);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 1);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos"), QStringLiteral("NUMERO_DIAGNOSTICO = ?"),
                    {QStringLiteral("2")}),
              0);
    // The one left is treatment 7, which belongs to diagnosis 1.
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 1);
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")), 1);
    EXPECT_EQ(filas(QStringLiteral("TratamientosPacientes")), 1);
    // With its row gone, the cursor falls on the diagnosis that remains.
    EXPECT_EQ(datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString(), QStringLiteral("1"));
    EXPECT_EQ(datos->Tratamientos->RecordCount(), 1);
}

// The deletion is all or nothing: when it meets the locked treatment 6, the removal of 4 and 5 has
// to be undone and the diagnosis must stay.
TEST_P(CatalogoTratamientosTest, ATreatmentHeldElsewhereStopsTheDeletionWithNothingGone)
{
    diagnostico(QStringLiteral("2"), QStringLiteral("Otitis"));
    for (const char* numero : {"4", "5", "6"})
        tratamiento(QStringLiteral("2"), QString::fromLatin1(numero),
                    QStringLiteral("T") + QString::fromLatin1(numero));
    auto puesto2 = segundoPuesto();
    db::Table& ajena = *puesto2->Tratamientos;
    ajena.Open();
    ASSERT_TRUE(ajena.Locate(QStringLiteral("TRATAMIENTO"), {QStringLiteral("6")}));
    ajena.Edit();

    // borrarDiagnostico takes the current row, here the only diagnosis there is.
    datos->Diagnosticos->First();
    try {
        borrarDiagnostico(*datos);
        ADD_FAILURE() << "the third treatment is held by the other workstation";
    } catch (const std::exception& error) {
        EXPECT_TRUE(esRegistroBloqueado(error)) << error.what();
    }
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 1);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 3) << "the first two come back with the rollback";
    // The cursor and the table's own view must match the database again after the failure, not
    // just the stored rows.
    EXPECT_EQ(datos->DiagnosticosNUMERO_DIAGNOSTICO->AsString(), QStringLiteral("2"));
    EXPECT_EQ(datos->Tratamientos->RecordCount(), 3);
    ajena.Cancel();

    // With the lock released, the same call goes through without any other preparation.
    borrarDiagnostico(*datos);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 0);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 0);
}

// Names match in any case, accents included, and anywhere in the text, so "oído" finds "DOLOR DE
// OÍDO". Codes match only as typed: "H66" finds "H66.9" but "h66" finds nothing.
TEST_P(CatalogoTratamientosTest, TheSearchBindsTheTypedWordsForEachOption)
{
    diagnostico(QStringLiteral("1"), QStringLiteral("Otitis media"), QStringLiteral("H66.9"));
    diagnostico(QStringLiteral("2"), QStringLiteral("DOLOR DE OÍDO"), QStringLiteral("H92.0"));
    diagnostico(QStringLiteral("3"), QStringLiteral("Síndrome de O'Brien"));
    diagnostico(QStringLiteral("4"), QStringLiteral("Faringitis"), QStringLiteral("J02.9"));
    tratamiento(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("Gotas óticas"));
    tratamiento(QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("Analgésico para el oído"));
    tratamiento(QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("Gárgaras"));

    struct Caso
    {
        const char* nombre;
        OpcionCatalogo opcion;
        QString texto;
        QStringList encontrados; // names, or codes for C.I.E.
    };
    // Quotes must be searched for like any other character, and a text too long for the code field
    // must give no rows instead of an error or a match on its first characters.
    const Caso casos[] = {
        {"a word in any case",
         OpcionCatalogo::Diagnostico,
         QStringLiteral(" otitis "),
         {QStringLiteral("Otitis media")}},
        {"an accented word in upper case",
         OpcionCatalogo::Diagnostico,
         QStringLiteral("OÍDO"),
         {QStringLiteral("DOLOR DE OÍDO")}},
        {"an accented word in lower case",
         OpcionCatalogo::Diagnostico,
         QStringLiteral("oído"),
         {QStringLiteral("DOLOR DE OÍDO")}},
        {"a quote is a quote",
         OpcionCatalogo::Diagnostico,
         QStringLiteral("O'Brien"),
         {QStringLiteral("Síndrome de O'Brien")}},
        {"no match", OpcionCatalogo::Diagnostico, QStringLiteral("gripe"), {}},
        {"a treatment",
         OpcionCatalogo::Tratamiento,
         QStringLiteral("OÍDO"),
         {QStringLiteral("Analgésico para el oído")}},
        {"a treatment in lower case",
         OpcionCatalogo::Tratamiento,
         QStringLiteral("gárgaras"),
         {QStringLiteral("Gárgaras")}},
        {"no treatment", OpcionCatalogo::Tratamiento, QStringLiteral("jarabe"), {}},
        {"C.I.E. as typed", OpcionCatalogo::CIE, QStringLiteral("H66"), {QStringLiteral("H66.9")}},
        {"C.I.E. in another case", OpcionCatalogo::CIE, QStringLiteral("h66"), {}},
        {"C.I.E. with a quote", OpcionCatalogo::CIE, QStringLiteral("H'"), {}},
        {"text longer than the field", OpcionCatalogo::CIE, QStringLiteral("H66.9 y mucho más"), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const ConsultaCatalogo consulta = consultaCatalogo(*consultas, caso.opcion, caso.texto);
        // Trimmed because the first case is typed with blanks around it, which would hide the word
        // from this check.
        EXPECT_FALSE(consulta.sql.contains(caso.texto.trimmed())) << "typed text never reaches the statement";
        // The return value is the number of matches, 0 included.
        EXPECT_EQ(buscarEnCatalogo(*consultas, caso.opcion, caso.texto), caso.encontrados.size());
        const bool tratamientos = caso.opcion == OpcionCatalogo::Tratamiento;
        // Diagnoses and codes share one query; treatments have their own.
        db::Query& query = tratamientos ? *consultas->CTratamientos : *consultas->CDiagnosticos;
        // The code search returns whole diagnoses, so it is checked by CIE, the field that was
        // searched.
        const QString campo = tratamientos                         ? QStringLiteral("NOMBRE_TRATAMIENTO")
                              : caso.opcion == OpcionCatalogo::CIE ? QStringLiteral("CIE")
                                                                   : QStringLiteral("DIAGNOSTICO");
        // The rows are walked as well as counted, so a right number of wrong rows also fails.
        QStringList vistos;
        for (query.First(); !query.Eof(); query.Next())
            vistos << query.FieldByName(campo)->AsString();
        EXPECT_EQ(vistos, caso.encontrados);
    }
}

TEST_P(CatalogoTratamientosTest, TheTreatmentPrintsWithOrWithoutTheCompanysHeader)
{
    diagnostico(QStringLiteral("1"), QStringLiteral("Otitis media"));
    tratamiento(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("Gotas óticas"),
                QStringLiteral("<p>Tres gotas <b>cada ocho horas</b> durante una semana.</p>"));
    ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")},
                  {"DESCRIPCION", QStringLiteral("Otorrinolaringología")}});
    // Empresas is not among the tables opened by SetUp, and its row has just been written.
    datos->Empresas->Open();
    // Both ends of the range are the same key, diagnosis 1 and treatment 10, which leaves a single
    // row in view.
    datos->Tratamientos->SetRange({QStringLiteral("1"), QStringLiteral("10")},
                                  {QStringLiteral("1"), QStringLiteral("10")});
    struct Caso
    {
        bool sinDatosEmpresa;
        QString plantilla;
    };
    // The flag reads the other way round from what one expects: CHECK_EMPRESA set means printing
    // without the company's data, on the template without the 2.
    for (const Caso& caso : {Caso{true, QStringLiteral("Impreso Tratamiento.rtm")},
                             Caso{false, QStringLiteral("Impreso Tratamiento2.rtm")}}) {
        SCOPED_TRACE(caso.plantilla.toStdString());
        // The setting is posted before it is asked for, since sinDatosEmpresa reads it from datos.
        datos->Empresas->Edit();
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(caso.sinDatosEmpresa);
        datos->Empresas->Post();
        EXPECT_EQ(plantillaTratamiento(sinDatosEmpresa(*datos)), caso.plantilla);
        report::Report informe;
        prepararImpresionTratamiento(informe, *datos);
        // Both rounds print to the same path, the second over the first.
        const QString pdf = folder.path(QStringLiteral("tratamiento.pdf"));
        informe.setDeviceType(QStringLiteral("PDFFile"));
        informe.setOutputFileName(pdf);
        informe.print();
        const QStringList paginas = pdfPages(pdf);
        ASSERT_EQ(paginas.size(), 1);
        // Line breaks in the page would split the sentence looked for, so runs of white space
        // become one blank.
        const QString texto = paginas.first().simplified();
        EXPECT_TRUE(texto.contains(QStringLiteral("Gotas óticas"))) << texto.toStdString();
        // The sentence runs across the bold part of the stored HTML, so it is found only if the
        // tags are interpreted and not printed.
        EXPECT_TRUE(texto.contains(QStringLiteral("Tres gotas cada ocho horas durante una semana.")))
            << texto.toStdString();
        // The name and the description must be missing in the first round and present in the
        // second.
        EXPECT_EQ(texto.contains(QStringLiteral("Clínica Núñez")), !caso.sinDatosEmpresa)
            << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Otorrinolaringología")), !caso.sinDatosEmpresa)
            << texto.toStdString();
    }
}

VELMORA_ENGINE_TESTS(CatalogoTratamientosTest);

} // namespace
} // namespace velmora::test
