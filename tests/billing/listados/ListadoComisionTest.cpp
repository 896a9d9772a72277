// The commission listing, on each engine: what each commissionist earned on the consultations of
// a range of dates, each commission row counted once with the price of the charged lines that
// earned it, the details by concept, patient or both (also for a concept or patient that no longer
// exists), the window's choices and messages, and the users table as it was once it closes.
#include "ListadosFixture.h"

#include "billing/ConListadoComision.h"
#include "billing/ListadosFacturacion.h"
#include "platform/ui/DBLookupComboBox.h"

#include <QCheckBox>
#include <algorithm>

namespace velmora::test {
namespace {

using listadosfact::Detalle;

const QDate kDiaAntes = kFechaConsulta.addDays(-1);

QStringList ordenadas(QStringList filas)
{
    std::sort(filas.begin(), filas.end());
    return filas;
}

class ListadoComisionTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        ListadosTest::SetUp();
        if (!datos)
            return;
        porcentaje(6, QStringLiteral("ANA"), 10.0);
        porcentaje(6, QStringLiteral("LUIS"), 5.0);
        porcentaje(7, QStringLiteral("ANA"), 10.0);
        porcentaje(6, QStringLiteral("ANA"), 20.0, kCompania2);
        // The day before: ANA earns 10 on 100.
        cobrarConsulta(kPaciente, kDiaAntes, QStringLiteral("ANA"), {{6, 100.0}}, {QStringLiteral("ANA")});
        // 100 shared by ANA (10) and LUIS (5); two lines of one concept, 100 and 50 at 10 %.
        cobrarConsulta(kPaciente, kFechaConsulta, QStringLiteral("ANA"),
                       {{6, 100.0}, {7, 100.0}, {7, 50.0, QStringLiteral("EMPASTE SIMPLE")}},
                       {QStringLiteral("ANA"), QStringLiteral("LUIS")});
        // LUIS charges the second company's patient; ANA earns 20 %.
        cobrarConsulta(kPaciente2, kFechaConsulta, QStringLiteral("LUIS"), {{6, 200.0}},
                       {QStringLiteral("ANA")});
        // A line not charged yet earned nothing and is not listed.
        addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("ANA")},
                                       {"CODIGO_PACIENTE", kPaciente},
                                       {"FECHA", kFechaConsulta},
                                       {"COMPANIA", kCompania},
                                       {"CODIGO_PRUEBA", 6},
                                       {"PRECIO", 1000.0},
                                       {"DESCRIPCION", QStringLiteral("LIMPIEZA")}});
    }

    void TearDown() override
    {
        ventana.reset();
        ListadosTest::TearDown();
    }

    QStringList comisionistas()
    {
        return filasLocales(QStringLiteral("AuxComisiones"),
                            QStringLiteral("COMISIONISTA, PRECIO, COMISION"));
    }
    QStringList detalles()
    {
        return ordenadas(filasLocales(QStringLiteral("AuxDetalleComisiones"),
                                      QStringLiteral("COMISIONISTA, FECHA, NOMBRE, PRECIO, COMISION")));
    }

    TListadoComision& abrir()
    {
        ventana = std::make_unique<TListadoComision>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    std::unique_ptr<TListadoComision> ventana;
};

struct CasoComisiones
{
    const char* nombre;
    QDate desde;
    std::optional<qint64> compania;
    std::optional<QString> comisionista;
    Detalle detalle;
    QStringList comisionistas;
    QStringList detalles;
};

// Each commission row counts once: the two lines of 100 and 50 at 10 % earn 15, not 30.
TEST_P(ListadoComisionTest, EachCommissionRowCountsOnceWithThePriceOfItsChargedLines)
{
    const QString d = kFechaConsulta.toString(QStringLiteral("dd/MM/yyyy"));
    const QString juan = QStringLiteral("García Núñez ,Juan");
    const QString eva = QStringLiteral("Pérez López ,Eva");
    const CasoComisiones casos[] = {
        {"one day, every company and commissionist",
         kFechaConsulta,
         {},
         {},
         Detalle::Ninguno,
         {"ANA|450.00|65.00", "LUIS|100.00|5.00"},
         {}},
        {"two days", kDiaAntes, {}, {}, Detalle::Ninguno, {"ANA|550.00|75.00", "LUIS|100.00|5.00"}, {}},
        {"one company",
         kFechaConsulta,
         kCompania,
         {},
         Detalle::Ninguno,
         {"ANA|250.00|25.00", "LUIS|100.00|5.00"},
         {}},
        {"one commissionist",
         kFechaConsulta,
         {},
         QStringLiteral("LUIS"),
         Detalle::Ninguno,
         {"LUIS|100.00|5.00"},
         {}},
        {"by concept",
         kFechaConsulta,
         {},
         {},
         Detalle::Conceptos,
         {"ANA|450.00|65.00", "LUIS|100.00|5.00"},
         {"ANA|" + d + "|EMPASTE|150.00|15.00", "ANA|" + d + "|LIMPIEZA|300.00|50.00",
          "LUIS|" + d + "|LIMPIEZA|100.00|5.00"}},
        {"by patient",
         kFechaConsulta,
         {},
         {},
         Detalle::Pacientes,
         {"ANA|450.00|65.00", "LUIS|100.00|5.00"},
         {"ANA|" + d + "|" + juan + "|250.00|25.00", "ANA|" + d + "|" + eva + "|200.00|40.00",
          "LUIS|" + d + "|" + juan + "|100.00|5.00"}},
        {"by both: the row of one concept shared by its lines' prices",
         kFechaConsulta,
         {},
         {},
         Detalle::Ambos,
         {"ANA|450.00|65.00", "LUIS|100.00|5.00"},
         {"ANA|" + d + "|" + juan + "  (EMPASTE)|100.00|10.00",
          "ANA|" + d + "|" + juan + "  (EMPASTE SIMPLE)|50.00|5.00",
          "ANA|" + d + "|" + juan + "  (LIMPIEZA)|100.00|10.00",
          "ANA|" + d + "|" + eva + "  (LIMPIEZA)|200.00|40.00",
          "LUIS|" + d + "|" + juan + "  (LIMPIEZA)|100.00|5.00"}},
    };
    for (const CasoComisiones& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const listadosfact::PeticionComisiones peticion{caso.desde, kFechaConsulta, caso.compania,
                                                        caso.comisionista, caso.detalle};
        EXPECT_TRUE(listadosfact::hayLineasComisiones(*datos, peticion));
        EXPECT_EQ(listadosfact::llenarComisiones(*datos, peticion), caso.comisionistas.size());
        EXPECT_EQ(comisionistas(), caso.comisionistas);
        EXPECT_EQ(detalles(), ordenadas(caso.detalles));
    }
}

// A concept or a patient that no longer exists is filed under the line's own text or the
// patient's code, never under the name looked up before.
TEST_P(ListadoComisionTest, ALineOfADeletedConceptOrPatientIsFiledUnderItsOwnTextOrCode)
{
    datos->Database1
        ->execWrite(QStringLiteral("DELETE FROM Pruebas WHERE CODIGO_PRUEBA = 7"), {},
                    QStringLiteral("Pruebas"))
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {kPaciente2},
                    QStringLiteral("Pacientes"))
        .finish();
    const QString d = kFechaConsulta.toString(QStringLiteral("dd/MM/yyyy"));
    listadosfact::PeticionComisiones peticion{kFechaConsulta, kFechaConsulta, {}, {}, Detalle::Conceptos};
    listadosfact::llenarComisiones(*datos, peticion);
    EXPECT_EQ(detalles(),
              ordenadas({"ANA|" + d + "|EMPASTE|100.00|10.00", "ANA|" + d + "|EMPASTE SIMPLE|50.00|5.00",
                         "ANA|" + d + "|LIMPIEZA|300.00|50.00", "LUIS|" + d + "|LIMPIEZA|100.00|5.00"}));
    peticion.detalle = Detalle::Pacientes;
    listadosfact::llenarComisiones(*datos, peticion);
    EXPECT_EQ(detalles(), ordenadas({"ANA|" + d + "|García Núñez ,Juan|250.00|25.00",
                                     "ANA|" + d + "|" + kPaciente2 + "|200.00|40.00",
                                     "LUIS|" + d + "|García Núñez ,Juan|100.00|5.00"}));
}

// A row shared by lines of several texts gives each its rounded part in the Spanish order of the
// texts, and the last one takes what the rounding left: here "BASE", which in byte order would
// come first ("B" < "a" < "Á") and leave the remainder to "ÁREA".
TEST_P(ListadoComisionTest, TheLastTextInSpanishOrderOfARowTakesWhatTheRoundingLeaves)
{
    const QDate dia = kFechaConsulta.addDays(1);
    cobrarConsulta(kPaciente, dia, QStringLiteral("ANA"),
                   {{7, 5.00, QStringLiteral("BASE")},
                    {7, 0.64, QStringLiteral("abc")},
                    {7, 0.22, QStringLiteral("ÁREA")}},
                   {QStringLiteral("ANA")});
    const QString d = dia.toString(QStringLiteral("dd/MM/yyyy"));
    const QString juan = QStringLiteral("García Núñez ,Juan");
    listadosfact::PeticionComisiones peticion{dia, dia, {}, {}, Detalle::Ambos};
    EXPECT_EQ(listadosfact::llenarComisiones(*datos, peticion), 1);
    // 0.50 + 0.06 + 0.02 earned line by line; shared by prices, "abc" 0.06, "ÁREA" 0.02 and
    // "BASE" the 0.50 left (in byte order "BASE" would get 0.49 and "ÁREA" 0.03).
    EXPECT_EQ(comisionistas(), QStringList{"ANA|5.86|0.58"});
    EXPECT_EQ(detalles(), ordenadas({"ANA|" + d + "|" + juan + "  (abc)|0.64|0.06",
                                     "ANA|" + d + "|" + juan + "  (ÁREA)|0.22|0.02",
                                     "ANA|" + d + "|" + juan + "  (BASE)|5.00|0.50"}));
}

TEST_P(ListadoComisionTest, TheDefaultsListTheFirstUserOnTheFirstCompanyAndEveryUserIsOffered)
{
    TListadoComision& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Listado de Comisiones por Doctor"));
    EXPECT_EQ(v.Calendario1->date(), QDate::currentDate());
    EXPECT_EQ(datos->BusquedasAUX_BUSCAR_COMPANIA1->AsInteger(), kCompania);
    EXPECT_EQ(datos->BusquedasBUSCAR_DOCTOR->AsString(), QStringLiteral("ANA"));
    v.ComboDoctores->showPopup();
    EXPECT_EQ(v.ComboDoctores->count(), 2) << "every user, not only the logged-in one";
    v.ComboDoctores->hidePopup();

    v.Opciones->BPDF->click();
    EXPECT_FALSE(v.Opciones->BPantalla->isChecked());
    v.Calendario1->setDate(kFechaConsulta);
    v.Calendario2->setDate(kFechaConsulta);
    const QString texto = imprimirPdf(v);
    for (const char* sale : {"Listado de Comisiones por Doctor", "Compañía:", "ASISA", "Dr./Dra.:", "ANA",
                             "Subtotales:", "250.00", "25.00", "Totales:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    for (const char* noSale : {"LUIS", "EMPASTE", "Conceptos de Facturación"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(noSale))) << noSale << "\n" << texto.toStdString();

    v.close();
    ventana.reset();
    comprobarUsuarios();
}

TEST_P(ListadoComisionTest, EveryCompanyAndUserWithTheConceptDetailPrintsSubtotalsAndTotals)
{
    TListadoComision& v = abrir();
    v.CbTodas->click();
    EXPECT_TRUE(datos->BusquedasAUX_BUSCAR_COMPANIA1->IsNull());
    v.CbTodos->click();
    EXPECT_TRUE(datos->BusquedasBUSCAR_DOCTOR->IsNull());
    v.CbPruebas->click();
    v.Opciones->BPDF->click();
    v.Calendario1->setDate(kFechaConsulta);
    v.Calendario2->setDate(kFechaConsulta);
    const QString texto = imprimirPdf(v);
    for (const char* sale : {"LUIS", "Conceptos de Facturación", "EMPASTE", "150.00", "15.00", "450.00",
                             "65.00", "Totales:", "550.00", "70.00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(sale))) << sale << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Compañía:"))) << texto.toStdString();

    // Unticking "&Todos" goes back to the first user.
    v.CbTodos->click();
    EXPECT_EQ(datos->BusquedasBUSCAR_DOCTOR->AsString(), QStringLiteral("ANA"));
}

TEST_P(ListadoComisionTest, NoLineGivesMessage59AndADateThatIsNoDateMessage55)
{
    TListadoComision& v = abrir();
    v.CbTodas->click();
    v.Calendario1->setDate(QDate(2001, 1, 1));
    v.Calendario2->setDate(QDate(2001, 1, 31));
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(59);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());

    v.Calendario1->setFocus();
    v.Calendario1->setCursorPosition(0);
    QTest::keyClicks(v.Calendario1, QStringLiteral("31022024"));
    dialogos.onMessageNumber(55);
    v.Opciones->BotonImprimir->click();
    EXPECT_TRUE(dialogos.allUsed());
    v.close();
    ventana.reset();
    comprobarUsuarios();
}

// One pass over the period's lines; each reaches its commission rows, concept and patient on their
// keys, so no table but the lines is read whole.
TEST_P(ListadoComisionTest, TheStatementReachesTheCommissionRowsConceptsAndPatientsOnTheirKeys)
{
    if (datos->Database1->engine() != db::Engine::SQLite)
        GTEST_SKIP() << "the plan is read from SQLite";
    const listadosfact::Sentencia s = listadosfact::sentenciaComisiones(
        *datos->Database1, {kDiaAntes, kFechaConsulta, kCompania, QStringLiteral("ANA"), Detalle::Ambos});
    EXPECT_FALSE(s.sql.contains(QStringLiteral("ANA"))) << "the values are bound";
    QSqlQuery q = datos->Database1->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.valores);
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    q.finish();
    const QString texto = plan.join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("SCAN c"))) << texto.toStdString();
    for (const char* busqueda :
         {"SEARCH k USING INDEX comisionesconsulta__indice_concepto (<expr>=? AND <expr>=? AND <expr>=?)",
          "SEARCH p USING INDEX pacientes__pk (<expr>=?)", "SEARCH r USING INDEX pruebas__pk (<expr>=?)"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(busqueda))) << busqueda << "\n" << texto.toStdString();
}

VELMORA_ENGINE_TESTS(ListadoComisionTest);

} // namespace
} // namespace velmora::test
