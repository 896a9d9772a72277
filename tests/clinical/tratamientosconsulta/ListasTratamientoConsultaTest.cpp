// The lists of a consultation's diagnoses and treatments without their window: the key that ties
// them to the consultation, the scratch lists, the saving of the checked sets.
#include "TratamientosConsultaFixture.h"

#include "clinical/RegistrosConsulta.h"
#include "core/EdicionCatalogo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora::test {
namespace {

// The day, month and year of this date open the keys spelled out below as "07032004", so changing
// it means changing those literals too.
const QDate kFecha(2004, 3, 7);

class ListasTratamientoConsultaTest : public TratamientosConsultaTest
{
protected:
    // Reads the key with SQL straight from the table, so the tests see what was really stored and
    // not what numeroTratamientoConsulta returns. It filters by patient alone and so suits
    // patients with a single consultation. A NULL key comes back as an empty string.
    QString claveGuardada(const QString& codigo)
    {
        return datos->Database1
            ->scalar(QStringLiteral("SELECT NUMERO_TRATAMIENTO FROM Consulta WHERE CODIGO_PACIENTE = ?"),
                     {codigo})
            .toString();
    }

    // Gives the scratch row of treatment `tratamiento` of diagnosis line `diagnostico` the
    // consultation's own name and text, as its editor does.
    void editarTratamiento(ListasTratamientoConsulta& listas, int diagnostico, int tratamiento,
                           const QString& nombre, const QString& texto)
    {
        // The edit below goes to whatever row AuxLista2 stands on, so the row has to be found
        // first. A failed ASSERT leaves only this helper, and the calling test goes on. Nothing
        // reaches the patient's tables here: the Post changes the scratch row, and guardar()
        // stores it later.
        ASSERT_TRUE(listas.situarTratamiento(diagnostico, tratamiento));
        datos->AuxLista2->Edit();
        datos->AuxLista2NOMBRE_TRATAMIENTO->setAsString(nombre);
        datos->AuxLista2MEMO_TRATAMIENTO->setAsString(texto);
        datos->AuxLista2->Post();
    }
};

// A consultation's own rows never go in without the key that ties them to it, whatever writes
// them: the post is refused with the field's name and nothing is stored.
TEST_P(ListasTratamientoConsultaTest, AConsultationsOwnRowIsRefusedWithoutItsConsultationsKey)
{
    using Campos = std::vector<std::pair<const char*, QVariant>>;
    const struct
    {
        // A pointer to member names the table without needing an object; it is bound to this
        // test's own datos inside the loop.
        db::Table* TDatos::*tabla;
        // The field left empty in this case. A report is tied by two fields, the patient's code
        // and the consultation, so InformesPacientes comes twice, each time with the other one
        // filled.
        const char* clave;
        Campos otros;
    } casos[] = {
        {&TDatos::DiagnosticosPacientes, "NUMERO_TRATAMIENTO", {{"NUMERO_DIAGNOSTICO", QStringLiteral("1")}}},
        {&TDatos::TratamientosPacientes,
         "NUMERO_TRATAMIENTO",
         {{"NUMERO_DIAGNOSTICO", QStringLiteral("1")}, {"TRATAMIENTO", QStringLiteral("1")}}},
        {&TDatos::InformesPacientes,
         "CODIGO_PACIENTE",
         {{"CONSULTA", QStringLiteral("070304")}, {"NOMBRE_INFORME", QStringLiteral("ALTA")}}},
        {&TDatos::InformesPacientes,
         "CONSULTA",
         {{"CODIGO_PACIENTE", QStringLiteral("00042")}, {"NOMBRE_INFORME", QStringLiteral("ALTA")}}},
    };
    for (const auto& caso : casos) {
        db::Table& tabla = *(datos.get()->*caso.tabla);
        SCOPED_TRACE(tabla.TableName().toStdString() + "." + caso.clave);
        if (!tabla.Active())
            tabla.Open();
        const QString clave = QString::fromLatin1(caso.clave);
        // NULL and the empty string are tried apart, because a check for only one of them would
        // let the other through.
        for (const QVariant& vacia : {QVariant(), QVariant(QString())}) {
            tabla.Append();
            for (const auto& [campo, valor] : caso.otros)
                tabla.FieldByName(QString::fromLatin1(campo))->setValue(valor);
            tabla.FieldByName(clave)->setValue(vacia);
            try {
                tabla.Post();
                ADD_FAILURE() << "stored without " << caso.clave << ": '" << vacia.toString().toStdString()
                              << "'";
            } catch (const db::EDatabaseError& error) {
                // The error has to carry the field's name as data, not just somewhere in its
                // message.
                EXPECT_EQ(error.fieldName(), clave) << error.what();
            }
            // A refused Post can leave the new row pending. It is cancelled so that the next
            // Append starts clean and the count below sees only stored rows.
            if (tabla.State() != db::DataSetState::Browse)
                tabla.Cancel();
            EXPECT_EQ(filas(tabla.TableName()), 0);
        }
        // With its key the same row goes in.
        tabla.Append();
        for (const auto& [campo, valor] : caso.otros)
            tabla.FieldByName(QString::fromLatin1(campo))->setValue(valor);
        // The counterpart of the refusals: the other fields are the same, so the key alone made
        // the difference.
        tabla.FieldByName(clave)->setValue(QStringLiteral("K1"));
        tabla.Post();
        EXPECT_EQ(filas(tabla.TableName()), 1);
        // The table has to be empty again, since filas() counts all its rows and InformesPacientes
        // is used by two cases.
        tabla.Delete();
    }
}

// The date takes 8 characters as day, month and year, which leaves 8 for the code. "00042" fits
// whole, "1" is not padded and gives a key of 9 characters, and "ABCDEFGHIJ" loses its "IJ". Two
// long codes with the same beginning therefore give the same key on the same day.
TEST_P(ListasTratamientoConsultaTest, TheKeyIsTheDateAndTheCodeCutTo16)
{
    const struct
    {
        QDate fecha;
        const char* codigo;
        const char* clave;
    } casos[] = {
        {kFecha, "00042", "0703200400042"},
        {QDate(2019, 12, 31), "1", "311220191"},
        {kFecha, "ABCDEFGHIJ", "07032004ABCDEFGH"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(claveTratamientoConsulta(caso.fecha, QString::fromLatin1(caso.codigo)),
                  QString::fromLatin1(caso.clave));
}

TEST_P(ListasTratamientoConsultaTest, AConsultationGetsItsKeyOnceAndNeverOneAnotherConsultationHas)
{
    struct Caso
    {
        const char* nombre;
        QString codigo;
        QString guardada; // the key the consultation already has
        // False stands for a consultation opened only to be read; a missing key then stays
        // missing, in the result and in the table.
        bool escribir;
        QString esperada;
    };
    const Caso casos[] = {
        {"first opening", QStringLiteral("00042"), {}, true, QStringLiteral("0703200400042")},
        {"a long code", QStringLiteral("ABCDEFGH01"), {}, true, QStringLiteral("07032004ABCDEFGH")},
        {"a stored key stays", QStringLiteral("00043"), QStringLiteral("CLAVEANTIGUA"), true,
         QStringLiteral("CLAVEANTIGUA")},
        {"read only: nothing is written", QStringLiteral("00044"), {}, false, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        enConsulta(caso.codigo, kFecha, caso.guardada);
        // The first call creates the key or finds the stored one, the query after it proves what
        // is in Consulta, and the second call must return the same key instead of taking its own
        // earlier one for somebody else's.
        EXPECT_EQ(numeroTratamientoConsulta(*datos, caso.escribir), caso.esperada);
        EXPECT_EQ(claveGuardada(caso.codigo), caso.esperada);
        EXPECT_EQ(numeroTratamientoConsulta(*datos, caso.escribir), caso.esperada) << "later openings";
    }

    // Another patient whose code shares its first 8 characters, seen the same day.
    enConsulta(QStringLiteral("ABCDEFGH02"), kFecha);
    // ABCDEFGH01 got "07032004ABCDEFGH" in the loop above, and this code is cut to the very same
    // key. The new key must differ and still keep the date in front and the length of 16, so the
    // difference has to be made within the last 8 characters.
    const QString otra = numeroTratamientoConsulta(*datos, true);
    EXPECT_NE(otra, QStringLiteral("07032004ABCDEFGH"));
    EXPECT_EQ(otra.size(), 16);
    EXPECT_TRUE(otra.startsWith(QStringLiteral("07032004"))) << otra.toStdString();
    EXPECT_EQ(claveGuardada(QStringLiteral("ABCDEFGH02")), otra);
    // Rows left under a key (a consultation deleted outside the program) keep it taken too.
    diagnosticoPropio(QStringLiteral("07032004ABCDEF-2"), QStringLiteral("1"), QStringLiteral("Faringitis"));
    enConsulta(QStringLiteral("ABCDEFGH03"), kFecha);
    // ABCDEFGH03 is cut to that same key once more. Now it must avoid the plain cut key, the
    // second patient's key and the key under which a diagnosis row was left, again without growing
    // past 16 characters.
    const QString tercera = numeroTratamientoConsulta(*datos, true);
    EXPECT_NE(tercera, otra);
    EXPECT_NE(tercera, QStringLiteral("07032004ABCDEFGH"));
    EXPECT_NE(tercera, QStringLiteral("07032004ABCDEF-2"));
    EXPECT_EQ(tercera.size(), 16);
}

// The lists are deleted by their key, so two consultations sharing one would lose their rows
// together. The codes agree in their first 8 characters and the date is the same, which is just
// the case where the cut keys would collide.
TEST_P(ListasTratamientoConsultaTest, DeletingOneConsultationLeavesTheListsOfAPatientWithASimilarCode)
{
    catalogo();
    QStringList claves;
    for (const char* codigo : {"ABCDEFGH01", "ABCDEFGH02"}) {
        enConsulta(QString::fromLatin1(codigo), kFecha);
        // Asking for the key with writing allowed stores it in Consulta, where the later deletion
        // can find it from the patient's code and the date.
        ListasTratamientoConsulta listas(*datos, numeroTratamientoConsulta(*datos, true));
        listas.cargar();
        listas.marcarDiagnostico(2, true); // Otitis media
        listas.marcarTratamiento(2, 0, true);
        listas.guardar();
        claves << listas.numeroTratamiento();
    }
    // With equal keys the counts below would say nothing, so the test stops here.
    ASSERT_NE(claves.at(0), claves.at(1));
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), claves.at(1)), 1);

    RegistrosConsulta registros(*datos);
    // The deletion is given only the patient and the date, never the key. The first patient's rows
    // must go from both tables and the second patient's must stay in both.
    ASSERT_TRUE(registros.borrar(QStringLiteral("ABCDEFGH01"), kFecha));
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), claves.at(0)), 0);
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), claves.at(0)), 0);
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), claves.at(1)), 1);
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), claves.at(1)), 1);
}

TEST_P(ListasTratamientoConsultaTest, TheConsultationsDiagnosesComeFirstThenTheCatalogueByItsText)
{
    catalogo();
    // It is added last and has the highest number, yet must come first among the unchecked lines:
    // those follow the text, neither the number nor the order of entry.
    diagnostico(QStringLiteral("10"), QStringLiteral("Asma"));
    const QString numero = QStringLiteral("N1");
    diagnosticoPropio(numero, QStringLiteral("2"), QStringLiteral("Otitis (texto de entonces)"));
    // A diagnosis the catalogue has lost since.
    diagnosticoPropio(numero, QStringLiteral("9"), QStringLiteral("Gastritis crónica"));
    tratamientoPropio(numero, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Analgésico infantil"),
                      QStringLiteral("<p>Dalsy</p>"));
    // A treatment the catalogue has lost: not listed.
    tratamientoPropio(numero, QStringLiteral("2"), QStringLiteral("77"), QStringLiteral("Huérfano"));
    // Another consultation's rows.
    diagnosticoPropio(QStringLiteral("N2"), QStringLiteral("1"), QStringLiteral("Faringitis"));
    tratamientoPropio(QStringLiteral("N2"), QStringLiteral("1"), QStringLiteral("1"),
                      QStringLiteral("Gárgaras"));

    // Rows of an earlier opening go.
    addRow(*datos->AuxLista, {{"ORDEN", 40}, {"NUMERO_DIAGNOSTICO", "X"}, {"CHECKED", true}});
    ListasTratamientoConsulta listas(*datos, numero);
    QList<std::pair<int, int>> avance;
    // The callback keeps each pair of lines done and lines in total, so that the last report can
    // be compared with the finished list.
    const QList<LineaLista> lineasDiagnostico = listas.cargar([&](int hechos, int total) {
        avance.append({hechos, total});
    });
    // Diagnosis 2 shows the catalogue's present text, not the "Otitis (texto de entonces)" stored
    // with the consultation. Diagnosis 9 is no longer in the catalogue, so its stored text is all
    // there is to show. Faringitis is checked only in consultation N2 and stays unchecked here.
    EXPECT_EQ(
        lineas(lineasDiagnostico),
        (QStringList{QStringLiteral("[x] Otitis media"), QStringLiteral("[x] Gastritis crónica"),
                     QStringLiteral("Asma"), QStringLiteral("Bronquitis"), QStringLiteral("Faringitis")}));
    // A line's orden is its position from 0, the same number by which the other calls name a
    // diagnosis.
    for (int i = 0; i < lineasDiagnostico.size(); ++i)
        EXPECT_EQ(lineasDiagnostico.at(i).orden, i);
    ASSERT_FALSE(avance.isEmpty());
    // Four diagnoses of the catalogue and the lost one make 5 lines, and the last report must say
    // that all are done.
    EXPECT_EQ(avance.last(), (std::pair<int, int>{5, 5}));
    // Five rows also mean that the row planted with ORDEN 40 is gone.
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxLista")).toInt(), 5);
    // Three treatments of Otitis media and one of Faringitis; the stored treatment 77 gets no
    // scratch row.
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxLista2")).toInt(), 4);
    EXPECT_EQ(listas.diagnostico(1), QStringLiteral("9"));
    // The search goes the other way, from a diagnosis number to its line: "1" is Faringitis, at
    // position 4. The "X" of the earlier opening is not found, which gives -1.
    EXPECT_EQ(ordenDiagnosticoEnLista(*datos, QStringLiteral("1")), 4);
    EXPECT_EQ(ordenDiagnosticoEnLista(*datos, QStringLiteral("X")), -1);

    // Unlike a diagnosis, a checked treatment shows the name stored with the consultation,
    // "Analgésico infantil"; the unchecked ones show the catalogue's. They are not sorted by name,
    // as Gotas óticas stands before Antibiótico.
    EXPECT_EQ(lineas(listas.tratamientos(0)),
              (QStringList{QStringLiteral("[x] Analgésico infantil"), QStringLiteral("Gotas óticas"),
                           QStringLiteral("Antibiótico")}));
    EXPECT_TRUE(listas.tratamientos(1).isEmpty());
    EXPECT_EQ(lineas(listas.tratamientos(4)), QStringList{QStringLiteral("Gárgaras")});
    // A line that does not exist gives an empty list, just as a diagnosis without treatments does.
    EXPECT_TRUE(listas.tratamientos(9).isEmpty());
    // The position is counted within the diagnosis: treatment "4" of diagnosis "2" is its third
    // line, hence 2.
    EXPECT_EQ(ordenTratamientoEnLista(*datos, QStringLiteral("2"), QStringLiteral("4")), 2);

    // A consultation without key has nothing checked.
    ListasTratamientoConsulta sinClave(*datos, QString());
    // The stored rows are still there, but without a key none of them belongs to this list.
    // Gastritis crónica disappears altogether, since only the consultation knew it, and Otitis
    // media returns to its place by text.
    EXPECT_EQ(lineas(sinClave.cargar()),
              (QStringList{QStringLiteral("Asma"), QStringLiteral("Bronquitis"), QStringLiteral("Faringitis"),
                           QStringLiteral("Otitis media")}));
}

TEST_P(ListasTratamientoConsultaTest, TheCheckedSetsAreStoredAndTheUncheckedOnesGo)
{
    catalogo();
    const QString numero = QStringLiteral("N1");
    ListasTratamientoConsulta listas(*datos, numero);
    EXPECT_EQ(lineas(listas.cargar()),
              (QStringList{QStringLiteral("Bronquitis"), QStringLiteral("Faringitis"),
                           QStringLiteral("Otitis media")}));
    // The positions are those of the list just loaded: 2 is Otitis media, and under it 0, 1 and 2
    // are treatments "2", "3" and "4".
    listas.marcarDiagnostico(2, true);
    listas.marcarTratamiento(2, 0, true); // Analgésico, never opened
    listas.marcarTratamiento(2, 2, true); // Antibiótico, with the consultation's own text
    editarTratamiento(listas, 2, 2, QStringLiteral("Antibiótico 7 días"), QStringLiteral("<p>Para Ana</p>"));
    // Checked through a search under a diagnosis that stays unchecked.
    listas.marcarTratamiento(1, 0, true);
    // Only what is checked under a checked diagnosis is stored. That makes one diagnosis and two
    // treatments; the mark under Faringitis is dropped with its unchecked diagnosis.
    listas.guardar();

    // The diagnosis text is stored beside the number, which is what lets a later opening show it
    // after the catalogue has lost it.
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes"),
                    QStringLiteral("NUMERO_TRATAMIENTO = ? AND NUMERO_DIAGNOSTICO = ? AND DIAGNOSTICO = ?"),
                    {numero, QStringLiteral("2"), QStringLiteral("Otitis media")}),
              1);
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), numero), 1);
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), numero), 2);
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("2")),
              (QStringList{QStringLiteral("Analgésico"),
                           QStringLiteral("<p>Paracetamol <b>1 g</b> para $NOMBRE#</p>")}))
        << "the catalogue's name and text, placeholders unfilled";
    // The edited scratch row wins over the catalogue, in the name and in the text.
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("4")),
              (QStringList{QStringLiteral("Antibiótico 7 días"), QStringLiteral("<p>Para Ana</p>")}));
    EXPECT_TRUE(tratamientoGuardado(numero, QStringLiteral("1"), QStringLiteral("1")).isEmpty());

    // The next opening: one treatment unchecked, the other's text changed.
    ListasTratamientoConsulta otra(*datos, numero);
    EXPECT_EQ(lineas(otra.cargar()).first(), QStringLiteral("[x] Otitis media"));
    otra.marcarTratamiento(0, 0, false);
    editarTratamiento(otra, 0, 2, QStringLiteral("Antibiótico 10 días"), QStringLiteral("<p>Para Ana</p>"));
    // This save has to do two things at once: delete the stored row of the unchecked treatment and
    // bring the changed name into the row of the one that stays checked.
    otra.guardar();
    EXPECT_TRUE(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("2")).isEmpty());
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("4")).value(0),
              QStringLiteral("Antibiótico 10 días"));
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), numero), 1);
}

TEST_P(ListasTratamientoConsultaTest, UncheckingADiagnosisDeletesItWithEveryTreatmentOfIt)
{
    catalogo();
    const QString numero = QStringLiteral("N1");
    diagnosticoPropio(numero, QStringLiteral("1"), QStringLiteral("Faringitis"));
    tratamientoPropio(numero, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Gárgaras"));
    diagnosticoPropio(numero, QStringLiteral("2"), QStringLiteral("Otitis media"));
    for (const char* tratamiento : {"2", "3", "77"}) // the last one the catalogue no longer has
        tratamientoPropio(numero, QStringLiteral("2"), QString::fromLatin1(tratamiento), QStringLiteral("T"));
    ListasTratamientoConsulta listas(*datos, numero);
    EXPECT_EQ(lineas(listas.cargar()).mid(0, 2),
              (QStringList{QStringLiteral("[x] Faringitis"), QStringLiteral("[x] Otitis media")}));
    // Two diagnoses and four treatments, 6 rows over both tables. Counting everything, not just
    // what the list shows, brings in treatment 77, which the catalogue no longer has.
    const qint64 antes =
        filas(QStringLiteral("DiagnosticosPacientes")) + filas(QStringLiteral("TratamientosPacientes"));
    listas.marcarDiagnostico(1, false);
    EXPECT_TRUE(lineas(listas.tratamientos(1)).filter(QStringLiteral("[x]")).isEmpty())
        << "unchecking a diagnosis unchecks its treatments";
    listas.guardar();
    // Four rows go: the diagnosis and its treatments "2", "3" and "77". The last one never had a
    // line that could be unchecked, so the deletion must cover every stored treatment of the
    // diagnosis, not only the listed ones.
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")) + filas(QStringLiteral("TratamientosPacientes")),
              antes - 4);
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), numero), 1);
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("1"), QStringLiteral("1")).value(0),
              QStringLiteral("Gárgaras"));
}

TEST_P(ListasTratamientoConsultaTest, ADiagnosisTheCatalogueLostStaysUnderItsOwnNumberUntilUnchecked)
{
    catalogo();
    const QString numero = QStringLiteral("N1");
    diagnosticoPropio(numero, QStringLiteral("9"), QStringLiteral("Gastritis crónica"));
    // Both rounds work on the same stored row, so the order matters: the first saves it still
    // checked and must leave it as it was, and the second finds it again and removes it.
    for (bool marcado : {true, false}) {
        SCOPED_TRACE(marcado ? "kept" : "unchecked");
        ListasTratamientoConsulta listas(*datos, numero);
        EXPECT_EQ(lineas(listas.cargar()).value(0), QStringLiteral("[x] Gastritis crónica"));
        // Whatever row the catalogue stands on is never stored in its place.
        datos->Diagnosticos->Last();
        listas.marcarDiagnostico(0, marcado);
        listas.guardar();
        // The total and the exact row are checked together. The total alone would miss a row
        // replaced by one of the catalogue, and the exact match alone would miss a row added
        // beside it.
        EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")), marcado ? 1 : 0);
        EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes"),
                        QStringLiteral("NUMERO_DIAGNOSTICO = ? AND DIAGNOSTICO = ?"),
                        {QStringLiteral("9"), QStringLiteral("Gastritis crónica")}),
                  marcado ? 1 : 0);
    }
}

TEST_P(ListasTratamientoConsultaTest, ARowHeldElsewhereStopsTheSaveWithNothingWritten)
{
    catalogo();
    const QString numero = QStringLiteral("N1");
    diagnosticoPropio(numero, QStringLiteral("1"), QStringLiteral("Faringitis"));
    tratamientoPropio(numero, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Gárgaras"));
    diagnosticoPropio(numero, QStringLiteral("2"), QStringLiteral("Otitis media"));
    tratamientoPropio(numero, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Gotas óticas"));
    auto puesto2 = segundoPuesto();
    db::Table& ajena = *puesto2->TratamientosPacientes;
    ajena.Open();
    ASSERT_TRUE(ajena.Locate(QStringLiteral("TRATAMIENTO"), {QStringLiteral("3")}));
    // The edit stays open, so the second workstation holds this row until the Cancel further down.
    ajena.Edit();

    ListasTratamientoConsulta listas(*datos, numero);
    listas.cargar();
    listas.marcarTratamiento(0, 0, false); // Gárgaras goes first...
    listas.marcarTratamiento(1, 1, false); // ...then the drops the other workstation holds
    listas.marcarDiagnostico(2, true);     // and Bronquitis would come last
    try {
        listas.guardar();
        ADD_FAILURE() << "the other workstation holds a row the save deletes";
    } catch (const std::exception& error) {
        // The exception must still be recognisable as a held record after passing through
        // guardar(), so that a caller can tell it from other failures.
        EXPECT_TRUE(esRegistroBloqueado(error)) << error.what();
    }
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), numero), 2)
        << "Gárgaras comes back with the rollback";
    // Still the two from the start: Bronquitis has not been added.
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), numero), 2);
    // After the failure the shared table must be neither in an edit nor limited to a range, or
    // whoever uses it next would see only part of its rows.
    EXPECT_EQ(datos->TratamientosPacientes->State(), db::DataSetState::Browse);
    EXPECT_FALSE(datos->TratamientosPacientes->rangeActive()) << "its conditions are back";

    ajena.Cancel();
    // The same object saves again without a new load, because a failed save leaves the marks in
    // the scratch lists. Both treatments now go, and Bronquitis joins the two diagnoses to make 3.
    listas.guardar();
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), numero), 0);
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), numero), 3);
}

TEST_P(ListasTratamientoConsultaTest, ANewTreatmentIsStoredAtOnceAndTheOthersKeepWhatWasNotStoredYet)
{
    catalogo();
    const QString numero = QStringLiteral("N1");
    tratamientoPropio(numero, QStringLiteral("2"), QStringLiteral("4"),
                      QStringLiteral("Antibiótico guardado"));
    diagnosticoPropio(numero, QStringLiteral("2"), QStringLiteral("Otitis media"));
    ListasTratamientoConsulta listas(*datos, numero);
    listas.cargar();
    // From here the scratch list differs from what is stored in three ways: one treatment newly
    // checked, one renamed and checked, one stored but unchecked. Adding a treatment must not lose
    // any of them.
    listas.marcarTratamiento(0, 0, true); // Analgésico, checked, not stored
    editarTratamiento(listas, 0, 1, QStringLiteral("Gotas 3 días"), QStringLiteral("Dos gotas"));
    listas.marcarTratamiento(0, 1, true);
    listas.marcarTratamiento(0, 2, false); // Antibiótico, stored, unchecked now
    // The new treatment has to be in the catalogue first, as the list shows no treatment the
    // catalogue lacks.
    tratamiento(QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("Lavado"), QStringLiteral("Suero"));
    // Another workstation's new treatment of the same diagnosis, stored for this consultation.
    tratamiento(QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("Calor local"));
    tratamientoPropio(numero, QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("Calor local"));

    // Stores treatment "10" without waiting for guardar() and brings the diagnosis's list up to
    // date: the new line comes in checked, the other workstation's "11" appears with it, and the
    // earlier lines keep their pending marks and names.
    listas.anadirTratamiento(QStringLiteral("2"), QStringLiteral("10"));
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("10")),
              (QStringList{QStringLiteral("Lavado"), QStringLiteral("Suero")}));
    // Key order: "10" and "11" before "2".
    EXPECT_EQ(lineas(listas.tratamientos(0)),
              (QStringList{QStringLiteral("[x] Lavado"), QStringLiteral("[x] Calor local"),
                           QStringLiteral("[x] Analgésico"), QStringLiteral("[x] Gotas 3 días"),
                           QStringLiteral("Antibiótico")}));
    // The keys are compared as text, so "10" goes to the front and pushes the older lines down;
    // Gotas 3 días moves from position 1 to 3. A position taken before the addition no longer
    // names the same treatment.
    EXPECT_EQ(ordenTratamientoEnLista(*datos, QStringLiteral("2"), QStringLiteral("10")), 0);
    // Now the pending changes are stored as well. Treatments "2" and "3" join "10" and "11", and
    // the unchecked "4" goes, which leaves 4 rows.
    listas.guardar();
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), numero), 4);
    EXPECT_EQ(tratamientoGuardado(numero, QStringLiteral("2"), QStringLiteral("3")).value(0),
              QStringLiteral("Gotas 3 días"));
}

VELMORA_ENGINE_TESTS(ListasTratamientoConsultaTest);

} // namespace
} // namespace velmora::test
