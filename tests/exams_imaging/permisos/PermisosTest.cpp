// The permit questionnaires' rows and the permit records without windows: starting values, the
// variant marks, the registration numbers and their suffix, and several workstations at once.
#include "PermisosFixture.h"

#include "core/FechaEnLetra.h"

#include <QProcess>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// The fields of a questionnaire with a starting value other than empty; every other field but
// the key, DOCTOR and CALIFICACION ("APTO") starts empty.
struct Inicio
{
    Cuestionario cuestionario;
    // Serves both to look up the definition in Database1 and as the name given to guardado and
    // filas, so it must be the same table that tablaCuestionario returns for this cuestionario.
    const char* tabla;
    std::vector<const char*> normales; // "NORMAL"
    std::vector<const char*> marcadas; // ticked
};

// Empty lists still test something: for Test3 and Test6, a field other than the key, date, doctor
// and grade must then be found empty. A field that gets a new starting value needs its name added
// here, or the last branch of the loop below fails for it.
const Inicio kInicios[] = {
    {Cuestionario::MedicinaInternaC,
     "Test1",
     {"SENTIDO", "MOTILIDAD", "CARDIO_CIRCULATORIO", "FRECUENCIA", "RITMO", "A_RESPIRATORIO",
      "ENF_METABOLICAS", "SIS_NERVIOSO_MUSCULAR", "TOXICODEPENDENCIA"},
     {}},
    {Cuestionario::OftalmologicoC,
     "Test2",
     {},
     {"SENTIDO_LUMINOSO", "EXTRINSECA", "INTRINSECA", "ESTEREOPSIS"}},
    {Cuestionario::PsicologicoC, "Test3", {}, {}},
    {Cuestionario::MedicinaInternaA,
     "Test4",
     {"RINE", "WEBER", "SEGMENTARIAS", "VESTIBULARES", "DEDO_NARIZ", "EPILEPSIA", "TEMBLOR", "HIPERTENSION",
      "TOXICO_A", "MIEMBRO_D", "MIEMBRO_I", "SECUELA"},
     {}},
    {Cuestionario::OftalmologicoA,
     "Test5",
     {},
     {"SENTIDO_LUMINOSO", "EXTRINSECA", "INTRINSECA", "ESTEREOPSIS"}},
    {Cuestionario::PsicologicoA, "Test6", {}, {}},
};

} // namespace

TEST(FechaEnLetraTest, DatesInSpanishWords)
{
    // The style matters just for days below ten: the 5th gives "05" with DosCifras and "5" with
    // SinCero, while 31 and 10 come out whole with SinCero. The last row is an invalid QDate,
    // which must give an empty text.
    const struct
    {
        QDate fecha;
        DiaEnLetra dia;
        const char* texto;
    } casos[] = {
        {QDate(2026, 3, 5), DiaEnLetra::DosCifras, "05 de marzo de 2026"},
        {QDate(1980, 3, 5), DiaEnLetra::SinCero, "5 de marzo de 1980"},
        {QDate(2024, 1, 31), DiaEnLetra::SinCero, "31 de enero de 2024"},
        {QDate(2024, 12, 1), DiaEnLetra::DosCifras, "01 de diciembre de 2024"},
        {QDate(2025, 9, 10), DiaEnLetra::SinCero, "10 de septiembre de 2025"},
        {QDate(), DiaEnLetra::SinCero, ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(fechaEnLetra(caso.fecha, caso.dia), QString::fromUtf8(caso.texto));
    // Months run from 1 to 12, so 0 and 13 are the nearest values outside on either side; both
    // must give an empty name.
    EXPECT_EQ(nombreMes(0), QString());
    EXPECT_EQ(nombreMes(13), QString());
}

TEST(NumeroRegistroTest, DigitsDirectlyFollowedByTheSuffix)
{
    // 17 with "AB" gives "17AB" and an empty suffix leaves the bare "17". An unset number gives an
    // empty text even when a suffix is present, so a lone "AB" is not a possible result.
    EXPECT_EQ(numeroRegistro(17, QStringLiteral("AB")), QStringLiteral("17AB"));
    EXPECT_EQ(numeroRegistro(17, QString()), QStringLiteral("17"));
    EXPECT_EQ(numeroRegistro(QVariant(), QStringLiteral("AB")), QString());
}

TEST(GrupoArmasTest, OnlyEmptyOrCapitalMOrL)
{
    for (const char* valido : {"", "M", "L"})
        EXPECT_TRUE(grupoArmasValido(QString::fromLatin1(valido))) << valido;
    // The match is exact: lower case is refused, a blank does not count as empty, and two letters
    // that are valid singly are not valid together.
    for (const char* invalido : {"m", "l", "X", " ", "ML"})
        EXPECT_FALSE(grupoArmasValido(QString::fromLatin1(invalido))) << invalido;
}

TEST_P(PermisosTest, FirstOpeningOfEachQuestionnaireMakesItsRowWithItsStartingValues)
{
    for (const Inicio& inicio : kInicios) {
        const QString tabla = QString::fromLatin1(inicio.tabla);
        SCOPED_TRACE(inicio.tabla);
        db::Table& t = tablaCuestionario(*datos, inicio.cuestionario);
        t.Open();
        // The result tells whether this call made the row. It is true here and must be false for
        // the second call below, which finds the row already there.
        EXPECT_TRUE(situarCuestionario(*datos, inicio.cuestionario, consulta(), QStringLiteral("ANA")));
        const db::TableDef* def = datos->Database1->definition(tabla);
        ASSERT_NE(def, nullptr);
        // The walk follows the table's definition and not kInicios, so a field added to the table
        // later is checked too. The first matching branch decides. The last one accepts a null, an
        // empty text, 0 or false as empty, because QVariant::toBool gives false for them; a stray
        // text such as "NORMAL" fails there.
        for (const db::FieldDef& campo : def->fields) {
            const QVariant v = guardado(tabla, campo.name);
            if (campo.name == QLatin1String("CODIGO_PACIENTE"))
                EXPECT_EQ(v.toString(), paciente());
            else if (campo.name == QLatin1String("FECHA"))
                EXPECT_EQ(v.toDate(), kFecha);
            else if (campo.name == QLatin1String("DOCTOR"))
                EXPECT_EQ(v.toString(), QStringLiteral("ANA"));
            else if (campo.name == QLatin1String("CALIFICACION"))
                EXPECT_EQ(v.toString(), QStringLiteral("APTO"));
            else if (std::count_if(inicio.normales.begin(), inicio.normales.end(),
                                   [&](const char* n) { return campo.name == QLatin1String(n); }))
                EXPECT_EQ(v.toString(), QStringLiteral("NORMAL")) << campo.name.toStdString();
            else if (std::count_if(inicio.marcadas.begin(), inicio.marcadas.end(),
                                   [&](const char* n) { return campo.name == QLatin1String(n); }))
                EXPECT_TRUE(v.toBool()) << campo.name.toStdString();
            else
                EXPECT_TRUE(v.isNull() || !v.toBool())
                    << campo.name.toStdString() << " = " << v.toString().toStdString();
        }
        // Another doctor reopening it finds it as it was: the author stays.
        EXPECT_FALSE(situarCuestionario(*datos, inicio.cuestionario, consulta(), QStringLiteral("LUIS")));
        EXPECT_EQ(t.FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("ANA"));
        EXPECT_EQ(filas(tabla), 1);
        t.Close();
    }
}

TEST_P(PermisosTest, DrivingRecordKeepsItsNumberWhenItsVariantChanges)
{
    abrirPermisos();
    EXPECT_TRUE(abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Interrumpido,
                             QStringLiteral("B")));
    // Permit records keep their date in FECHA_PERMISO, not in FECHA as the questionnaires do, so
    // guardado has to be told the name of the date field.
    const auto permiso = [&](const char* campo) {
        return guardado(QStringLiteral("Permisos"), QString::fromLatin1(campo),
                        QStringLiteral("FECHA_PERMISO"));
    };
    EXPECT_EQ(permiso("INTERRUMPIDO").toString(), QStringLiteral("SI"));
    EXPECT_EQ(permiso("NUMERO_REGISTRO_CONDUCTOR").toInt(), 1);
    EXPECT_EQ(permiso("TIPO_PERMISO").toString(), QStringLiteral("B"));
    for (const char* casilla : {"T1", "T2", "T3", "T4", "N1"})
        EXPECT_FALSE(permiso(casilla).toBool()) << casilla;

    // Same consultation, other variant: false says that the existing record was found.
    // INTERRUMPIDO goes from "SI" to "NO" in place, the record keeps number 1 and the counter
    // stays at 1; a reopening that took a number would leave the counter at 2.
    EXPECT_FALSE(abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal));
    EXPECT_EQ(permiso("INTERRUMPIDO").toString(), QStringLiteral("NO"));
    EXPECT_EQ(permiso("NUMERO_REGISTRO_CONDUCTOR").toInt(), 1);
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 1);
    EXPECT_EQ(contador("NUMERO_REGISTRO_CONDUCTOR").toInt(), 1);
}

TEST_P(PermisosTest, FirearmsMarksFollowTheVariantsOpened)
{
    abrirPermisos();
    // The steps act on one and the same record, so their order matters: each expected pair depends
    // on what the step before left. Normal gives NO/NO at first but SI/NO after Seguridad, because
    // it leaves that mark alone; Interrumpido clears SEGURIDAD, and the last Seguridad clears
    // INTERRUMPIDO again.
    const struct
    {
        VariantePermiso variante;
        const char* seguridad;
        const char* interrumpido;
    } pasos[] = {
        {VariantePermiso::Normal, "NO", "NO"},       {VariantePermiso::Seguridad, "SI", "NO"},
        {VariantePermiso::Normal, "SI", "NO"}, // a private-security record stays one
        {VariantePermiso::Interrumpido, "NO", "SI"}, {VariantePermiso::Seguridad, "SI", "NO"},
    };
    int paso = 0;
    for (const auto& p : pasos) {
        // Numbers the step in a failure message. Normal and Seguridad both occur twice, so the
        // variant alone would not tell which step failed.
        SCOPED_TRACE(paso++);
        abrirPermiso(*datos, TipoPermiso::Armas, consulta(), p.variante);
        const auto valor = [&](const char* campo) {
            return guardado(QStringLiteral("Permisos2"), QString::fromLatin1(campo),
                            QStringLiteral("FECHA_PERMISO"))
                .toString();
        };
        EXPECT_EQ(valor("SEGURIDAD"), QString::fromLatin1(p.seguridad));
        EXPECT_EQ(valor("INTERRUMPIDO"), QString::fromLatin1(p.interrumpido));
        EXPECT_EQ(valor("NUMERO_REGISTRO_ARMAS"), QStringLiteral("1"));
    }
    EXPECT_EQ(filas(QStringLiteral("Permisos2")), 1);
}

TEST_P(PermisosTest, EachKindCountsFromOneAndTheSuffixOfItsDay)
{
    abrirPermisos();
    ponerContadores({{"SUFIJO_REGISTRO", QStringLiteral("AB")}});
    const QDate otra(2026, 3, 6);
    anadirConsulta(paciente(), otra, QStringLiteral("Conducción y Armas"));
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    abrirPermiso(*datos, TipoPermiso::Armas, consulta(), VariantePermiso::Normal);
    // The suffix changes between the openings, so a record shows which value was current when it
    // was made. The driving record of the second day takes "CD", while the two records of the
    // first day must keep "AB".
    ponerContadores({{"SUFIJO_REGISTRO", QStringLiteral("CD")}});
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(paciente(), otra), VariantePermiso::Normal);
    // Reopening the first record leaves its suffix as it was.
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Interrumpido);

    const struct
    {
        const char* tabla;
        const char* numero;
        QDate fecha;
        int esperado;
        const char* sufijo;
    } casos[] = {
        {"Permisos", "NUMERO_REGISTRO_CONDUCTOR", kFecha, 1, "AB"},
        {"Permisos2", "NUMERO_REGISTRO_ARMAS", kFecha, 1, "AB"},
        {"Permisos", "NUMERO_REGISTRO_CONDUCTOR", otra, 2, "CD"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabla);
        const QString tabla = QString::fromLatin1(c.tabla);
        const QString fecha = QStringLiteral("FECHA_PERMISO");
        // Permisos now holds two records of the same patient, so the patient and the date are both
        // needed to pick one.
        EXPECT_EQ(guardado(tabla, QString::fromLatin1(c.numero), fecha, paciente(), c.fecha).toInt(),
                  c.esperado);
        EXPECT_EQ(guardado(tabla, QStringLiteral("SUFIJO_REGISTRO"), fecha, paciente(), c.fecha).toString(),
                  QString::fromLatin1(c.sufijo));
    }
    // Three driving openings but a counter of 2: the reopening of the first record took no number.
    // The firearms counter is separate and stands at 1.
    EXPECT_EQ(contador("NUMERO_REGISTRO_CONDUCTOR").toInt(), 2);
    EXPECT_EQ(contador("NUMERO_REGISTRO_ARMAS").toInt(), 1);
}

// A record that cannot be stored gives its number back: the next record takes the same one.
TEST_P(PermisosTest, ARecordThatFailsToStoreLosesNoNumber)
{
    abrirPermisos();
    // BeforePost runs when the record is about to be stored, so the opening fails at that step and
    // not earlier. This makes the test cover a number already asked for by a record that then does
    // not exist.
    datos->Permisos->BeforePost = [](db::Table&) {
        throw db::EDatabaseError(QStringLiteral("Disco lleno"), QStringLiteral("Permisos"));
    };
    EXPECT_THROW(abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal),
                 db::EDatabaseError);
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 0);
    // A counter that was never written is null and one that was put back may read 0; both mean
    // that no number is spent.
    EXPECT_TRUE(contador("NUMERO_REGISTRO_CONDUCTOR").isNull() ||
                contador("NUMERO_REGISTRO_CONDUCTOR").toInt() == 0);
    datos->Permisos->BeforePost = nullptr;
    EXPECT_TRUE(abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal));
    EXPECT_EQ(datos->PermisosNUMERO_REGISTRO_CONDUCTOR->AsInteger(), 1);
}

// Another workstation's record of the same consultation, stored after this one looked, is the
// record this one opens: no second record, no number spent.
TEST_P(PermisosTest, TwoWorkstationsOpeningOneConsultationMakeOneRecord)
{
    abrirPermisos();
    auto otro = segundoPuesto();
    for (db::Table* t : {otro->Permisos, otro->Contadores})
        t->Open();
    // The order is the point of the test: datos is prepared before otro stores its record. Its own
    // opening must still return false, show number 1 and leave the counter at 1; relying on what
    // it saw earlier would give a second record.
    EXPECT_TRUE(abrirPermiso(*otro, TipoPermiso::Conductores, consulta(), VariantePermiso::Interrumpido));
    EXPECT_FALSE(abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal));
    EXPECT_EQ(datos->PermisosNUMERO_REGISTRO_CONDUCTOR->AsInteger(), 1);
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 1);
    EXPECT_EQ(contador("NUMERO_REGISTRO_CONDUCTOR").toInt(), 1);
    otro.reset();
}

// Uses real child processes instead of a second TDatos in this process, so that the openings truly
// overlap and compete for the counter and the rows.
class PermisosProcesosTest : public PermisosTest
{
protected:
    // Runs one worker per first consultation; returns what they printed.
    QStringList trabajar(const char* modo, std::initializer_list<int> primeros, int n)
    {
        // The workers are started in one loop and waited for in another. Waiting inside the first
        // loop would run them one after the other, and nothing would compete.
        QList<QProcess*> procesos;
        for (int primero : primeros) {
            auto* p = new QProcess;
            procesos << p;
            const QString local = folder.path(QStringLiteral("Puesto%1").arg(m_puestos++));
            // The order of the arguments is the worker's command line: store, local folder, mode,
            // first patient, number of consultations.
            p->start(QStringLiteral(VELMORA_PERMISOS_WORKER),
                     {storeAddress(), local, QString::fromLatin1(modo), QString::number(primero),
                      QString::number(n)});
        }
        QStringList salida;
        for (QProcess* p : procesos) {
            EXPECT_TRUE(p->waitForFinished(100000));
            // The worker writes the text of an exception to its error output and ends with 1, so
            // that text is shown with the failure. These are EXPECT checks because gtest's ASSERT
            // macros cannot be used in a function that returns a value.
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            salida << QString::fromLatin1(p->readAllStandardOutput())
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            delete p;
        }
        return salida;
    }

private:
    // It keeps counting across calls within a test: two workers take Puesto2 and Puesto3, and a
    // second call goes on with Puesto4 and Puesto5 instead of reusing a folder.
    int m_puestos = 2; // each worker a workstation with its own local folder
};

TEST_P(PermisosProcesosTest, TwoWorkstationsNumberAHundredRecordsWithoutGapOrRepeat)
{
    // Patients 1001 to 1050 and 2001 to 2050 do not overlap, so a hundred records are due. A
    // hundred printed numbers, a hundred distinct ones and the presence of 1 to 100 together rule
    // out both a repeat and a gap.
    const QStringList numeros = trabajar("permisos", {1001, 2001}, 50);
    QSet<int> distintos;
    for (const QString& n : numeros)
        distintos.insert(n.toInt());
    EXPECT_EQ(numeros.size(), 100);
    EXPECT_EQ(distintos.size(), 100);
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(distintos.contains(i)) << i;
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 100);
    EXPECT_EQ(contador("NUMERO_REGISTRO_CONDUCTOR").toInt(), 100);
}

TEST_P(PermisosProcesosTest, TwoWorkstationsOnTheSameConsultationsShareEachRecord)
{
    // Both workers go through patients 1001 to 1040. A worker prints the number whether it made
    // the record or found it, hence 80 lines for 40 records.
    const QStringList numeros = trabajar("permisos", {1001, 1001}, 40);
    EXPECT_EQ(numeros.size(), 80);
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 40);
    EXPECT_EQ(contador("NUMERO_REGISTRO_CONDUCTOR").toInt(), 40);
    // Forty distinct values between 1 and 40, in a table of forty rows, mean that each number from
    // 1 to 40 is used once.
    EXPECT_EQ(datos->Database1
                  ->scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERO_REGISTRO_CONDUCTOR) FROM Permisos "
                                          "WHERE NUMERO_REGISTRO_CONDUCTOR BETWEEN 1 AND 40"))
                  .toInt(),
              40);

    // In this mode the worker prints nothing, so the returned list is ignored and the rows of
    // Test4 are counted instead. Each worker passes its local folder as the doctor, so the two
    // compete under different names.
    trabajar("cuestionarios", {1001, 1001}, 40);
    EXPECT_EQ(filas(QStringLiteral("Test4")), 40);
}

VELMORA_ENGINE_TESTS(PermisosTest);
VELMORA_ENGINE_TESTS(PermisosProcesosTest);

} // namespace velmora::test
