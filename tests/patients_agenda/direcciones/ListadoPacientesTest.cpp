// The patient listing on each engine: its statement from the ticked filters with every typed value
// bound, its layouts printed to PDF and read back, and the window's messages and the choices it
// keeps for the next listing.
#include "patients_agenda/ListadoPacientes.h"
#include "DireccionesFixture.h"
#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConListadoPacientes.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using listado::FiltrosPacientes;
using listado::OrdenPacientes;

// Seeds two companies and four patients, then checks the patient listing at three depths: the
// records a set of filters finds, the text of a printed layout, and the window worked by clicks
// and keys. The direct checks and the window share one query, CPacientes, so a test can press F3
// and then read the records found from that same query. Changes to stored rows or to a mode are
// made before the listing that has to show them.
class ListadoPacientesTest : public DireccionesTest
{
protected:
    void SetUp() override
    {
        DireccionesTest::SetUp();
        // A return inside the base SetUp leaves just that function, so the null check is needed
        // again here before datos is used.
        if (!datos)
            return;
        anadirCompania(1, QStringLiteral("Sanitas"));
        anadirCompania(2, QStringLiteral("Adeslas"));
        paciente("00001", "ANA", "RUIZ GARCÍA", "MADRID", 1, QDate(1980, 5, 1), QDate(2026, 3, 10));
        paciente("00002", "EVA", "GIL", "BARCELONA", 2, QDate(1990, 1, 1), {});
        paciente("00003", "LUIS", "GARCÍA O'NEIL", "ALCALA", 1, {}, QDate(2026, 4, 1));
        paciente("00004", "JUAN", "PEREZ", "ZAMORA", 7, {}, {}); // a company that does not exist
    }
    void TearDown() override
    {
        // The window goes first, while the query module is still open; the base TearDown closes
        // that module next.
        cerrar(ventana);
        DireccionesTest::TearDown();
    }

    // Each address is made from the code, so a printed CALLE 00004 identifies its patient. An
    // invalid QDate, written {} by the callers, is stored as NULL.
    void paciente(const char* codigo, const char* nombre, const char* apellidos, const char* poblacion,
                  const QVariant& compania, const QDate& nacimiento, const QDate& proxima)
    {
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", QString::fromUtf8(codigo)},
                {"NOMBRE", QString::fromUtf8(nombre)},
                {"APELLIDOS", QString::fromUtf8(apellidos)},
                {"POBLACION", QString::fromUtf8(poblacion)},
                {"DIRECCION", QString(QStringLiteral("CALLE ") + QString::fromUtf8(codigo))},
                {"PROVINCIA", 28},
                {"COMPANIA", compania},
                {"FECHA_NACIMIENTO", nacimiento.isValid() ? QVariant(nacimiento) : QVariant()},
                {"PROXIMA_VISITA", proxima.isValid() ? QVariant(proxima) : QVariant()}});
    }

    // The codes the listing finds, in its order.
    QStringList codigos(const FiltrosPacientes& filtros)
    {
        db::Query& q = *consultas->CPacientes;
        QStringList resultado;
        if (!listado::abrirListadoPacientes(q, filtros))
            return resultado;
        for (q.First(); !q.Eof(); q.Next())
            resultado << q.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString();
        return resultado;
    }

    // The text of `plantilla` printed over the patients `filtros` finds.
    QString imprimir(const QString& plantilla, const FiltrosPacientes& filtros = {})
    {
        db::Query& q = *consultas->CPacientes;
        EXPECT_TRUE(listado::abrirListadoPacientes(q, filtros));
        report::Report informe;
        // The mode is read at each call, so a test switches it by assigning ModoCertificados
        // before calling.
        EXPECT_TRUE(
            listado::prepararListadoPacientes(informe, plantilla, *datos, q, activo(ModoCertificados)));
        // Each print uses this same file name and is read back before returning. Pages are joined
        // with form feeds while lines still end in newlines, which lets the callers cut out a
        // single line.
        const QString pdf = folder.path(QStringLiteral("pacientes.pdf"));
        informe.setDeviceType(QStringLiteral("PDFFile"));
        informe.setOutputFileName(pdf);
        informe.print();
        return pdfPages(pdf).join(QLatin1Char('\f'));
    }

    TListadoPacientes& abrir()
    {
        ventana = std::make_unique<TListadoPacientes>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    std::unique_ptr<TListadoPacientes> ventana;
};

// Each case sets the fields it needs and leaves the rest at their defaults. The default order
// shows in the GARCÍA case: 00001 precedes 00003, although Luis comes first by surname and by
// town.
TEST_P(ListadoPacientesTest, TheTickedFiltersAndTheOrderChooseThePatients)
{
    const struct
    {
        const char* caso;
        FiltrosPacientes filtros;
        // Compared element by element, so the order counts. By town the sequence is ALCALA,
        // BARCELONA, MADRID, ZAMORA, which gives 00003, 00002, 00001, 00004.
        QStringList esperados;
    } casos[] = {
        {"no filter, by town", {.orden = OrdenPacientes::Localidad}, {"00003", "00002", "00001", "00004"}},
        {"by surnames", {.orden = OrdenPacientes::Nombre}, {"00003", "00002", "00004", "00001"}},
        {"surname and company",
         {.apellidos = QStringLiteral(" GARCÍA "), .compania = QVariant(1)},
         {"00001", "00003"}},
        {"a quote is searched for", {.apellidos = QStringLiteral("O'NEIL")}, {"00003"}},
        {"the surname as typed", {.apellidos = QStringLiteral("garcía")}, {}},
        {"codes",
         {.codigos = std::pair{QStringLiteral("00002"), QStringLiteral("00003")}},
         {"00002", "00003"}},
        {"town", {.poblacion = QStringLiteral("AMO")}, {"00004"}},
        {"birth dates",
         {.nacimiento = listado::RangoFechas{QDate(1985, 1, 1), QDate(1995, 1, 1)}},
         {"00002"}},
        {"next visits",
         {.proximaVisita = listado::RangoFechas{QDate(2026, 3, 10), QDate(2026, 3, 31)}},
         {"00001"}},
    };
    // The spaces typed around GARCÍA do not count and the text may lie anywhere in the field: RUIZ
    // GARCÍA and GARCÍA O'NEIL both match, as AMO matches ZAMORA. Letter case does count, so
    // garcía finds nobody. A date range includes its first day: Ana's visit of 10 March 2026 is
    // found, while Luis's of 1 April lies beyond 31 March.
    for (const auto& c : casos)
        EXPECT_EQ(codigos(c.filtros), c.esperados) << c.caso;

    // The conditions: the first opens with WHERE, the next with AND; no typed text in the statement.
    const listado::SentenciaListado s = listado::sentenciaPacientes(
        *datos->Database1, {.apellidos = QStringLiteral("O'NEIL"), .compania = QVariant(1)});
    EXPECT_TRUE(s.sql.contains(QStringLiteral("\nWHERE APELLIDOS LIKE"))) << s.sql.toStdString();
    EXPECT_TRUE(s.sql.contains(QStringLiteral("\nAND COMPANIA ="))) << s.sql.toStdString();
    EXPECT_FALSE(s.sql.contains(QStringLiteral("O'NEIL")));
}

TEST_P(ListadoPacientesTest, TheColumnListingPrintsNamesAndCompaniesAndNoCompanyForAnUnknownOne)
{
    const QString t = imprimir(QStringLiteral("Listado Pacientes1.rtm"));
    for (const char* texto : {"LISTADO DE PACIENTES", "RUIZ GARCÍA ANA", "GIL EVA", "PEREZ JUAN", "Sanitas",
                              "Adeslas", "COMPAÑIA", "MADRID"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(texto))) << texto << "\n" << t.toStdString();
    // Juan's company is unknown: his line ends with his birth date column, never "Adeslas" again.
    const QString juan = t.mid(t.indexOf(QStringLiteral("PEREZ JUAN"))).section(QLatin1Char('\n'), 0, 0);
    // Company 7 has no record, so neither name may stand here. The check is limited to his line
    // because both companies do appear elsewhere in the listing.
    EXPECT_FALSE(juan.contains(QStringLiteral("Adeslas"))) << juan.toStdString();
    EXPECT_FALSE(juan.contains(QStringLiteral("Sanitas"))) << juan.toStdString();

    // Takes effect from the next imprimir, so the two layouts below are printed with the mode on.
    // 10/03/2026 is Ana's next visit, day first.
    ModoCertificados = QStringLiteral("SI");
    EXPECT_TRUE(imprimir(QStringLiteral("Listado Pacientes3.rtm")).contains(QStringLiteral("TARIFA")));
    const QString proxima = imprimir(QStringLiteral("Listado Pacientes5.rtm"));
    EXPECT_TRUE(proxima.contains(QStringLiteral("PROX. RENOVACIÓN"))) << proxima.toStdString();
    EXPECT_TRUE(proxima.contains(QStringLiteral("10/03/2026"))) << proxima.toStdString();
}

// Four patients on rows of three leave one label in an incomplete last row; finding Juan's name
// and address shows that it is printed too.
TEST_P(ListadoPacientesTest, LabelsPrintThreeAcrossAndTheOnesLeftAtTheEnd)
{
    // Juan moves from province 28, which prints as MADRID, to 99, for which no name is found. The
    // word is then expected 4 times: once as Ana's town and three times as the province of Ana,
    // Eva and Luis. With Juan still in 28 it would be 5.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET PROVINCIA = 99 WHERE CODIGO_PACIENTE = ?"),
                    {QStringLiteral("00004")}, QStringLiteral("Pacientes"))
        .finish();
    const QString t = imprimir(QStringLiteral("Formato Etiquetas Pacientes.rtm"));
    for (const char* texto :
         {"ANA RUIZ GARCÍA", "EVA GIL", "LUIS GARCÍA O'NEIL", "JUAN PEREZ", "CALLE 00004", "ZAMORA"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(texto))) << texto << "\n" << t.toStdString();
    // Ana's town, and the province of the three whose province is found.
    EXPECT_EQ(t.count(QStringLiteral("MADRID")), 4) << t.toStdString();
    // The first three share a line of labels.
    const QString primera = t.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(primera.contains(QStringLiteral("ANA")) && primera.contains(QStringLiteral("EVA")) &&
                primera.contains(QStringLiteral("LUIS")))
        << primera.toStdString();
}

TEST_P(ListadoPacientesTest, NoMatchGivesMessage94AndAWrongDateMessage55)
{
    TListadoPacientes& v = abrir();
    v.BApellidos->click();
    typeText(v.EditApellidos, QStringLiteral("nadie"));
    EXPECT_EQ(v.EditApellidos->text(), QStringLiteral("NADIE")) << "typed in upper case";
    ScriptedDialogs dialogos;
    // The expected message is queued before the key press, because the dialog has to be answered
    // while keyClick is still running.
    dialogos.onMessageNumber(94);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());

    v.BApellidos->click();
    v.BNacimiento->click();
    v.Calendario1->setFocus();
    // From position 0 the eight digits fill day, month and year in turn, giving 31/02/2026, a day
    // that does not exist.
    v.Calendario1->setCursorPosition(0);
    QTest::keyClicks(v.Calendario1, QStringLiteral("31022026"));
    dialogos.onMessageNumber(55);
    v.BotonImprimir->click();
    EXPECT_TRUE(dialogos.allUsed());
}

TEST_P(ListadoPacientesTest, TheWindowListsTheCompanyPickedAndTheSurnameTyped)
{
    TListadoPacientes& v = abrir();
    v.BCompania->click();
    EXPECT_TRUE(v.Compania->isEnabled());
    v.Compania->showPopup();
    const int sanitas = v.Compania->findText(QStringLiteral("Sanitas"));
    v.Compania->setCurrentIndex(sanitas);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
    // it to reach whatever listens for a pick.
    Q_EMIT v.Compania->activated(sanitas); // the person's pick in the list
    v.Compania->hidePopup();
    v.BApellidos->click();
    // Lower case on purpose: the statement needs O'NEIL to match. Two patients have company 1, and
    // the surname narrows them to 00003.
    typeText(v.EditApellidos, QStringLiteral("o'neil"));
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("ReportPreview"), [](QDialog&) { return int(QDialog::Accepted); });
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed());
    db::Query& q = *consultas->CPacientes;
    ASSERT_EQ(q.RecordCount(), 1);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00003"));
}

TEST_P(ListadoPacientesTest, ClosingKeepsTheChoicesEvenWhileAnotherWorkstationHoldsTheSharedRow)
{
    ASSERT_EQ(cuenta(QStringLiteral("Auxiliar")), 1) << "a new data folder has the one row";
    // No patient has this code, so a write on opening would be noticed: the window offers 00001 to
    // 00004, the first and last patients, and the stored value must still be 00009.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Auxiliar SET DE_PACIENTE = ?"), {QStringLiteral("00009")},
                    QStringLiteral("Auxiliar"))
        .finish();
    std::unique_ptr<TDatos> otro = segundoPuesto();
    db::Table& suya = *otro->Auxiliar;
    suya.Open();
    suya.Edit(); // the other workstation is editing the one row

    TListadoPacientes& v = abrir();
    EXPECT_EQ(v.DePaciente->currentText(), QStringLiteral("00001"));
    EXPECT_EQ(v.APaciente->currentText(), QStringLiteral("00004"));
    EXPECT_TRUE(v.BOrdenCodigo->isChecked());
    EXPECT_EQ(v.plantillaElegida(), QStringLiteral("Listado Pacientes1.rtm"));
    EXPECT_EQ(guardado(QStringLiteral("SELECT DE_PACIENTE FROM Auxiliar")).toString(),
              QStringLiteral("00009"))
        << "opening writes nothing shared";

    v.BOrdenLocalidad->click();
    EXPECT_FALSE(v.BOrdenCodigo->isChecked());
    v.BOrdenLocalidad->click();
    EXPECT_TRUE(v.BOrdenLocalidad->isChecked()) << "one order stays ticked";
    // Counted from zero, row 4 is the fifth layout, stored below as Listado Pacientes5.rtm.
    v.ListaListados->setCurrentRow(4);
    v.DePaciente->setEditText(QStringLiteral("00002"));
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("ReportPreview"), [](QDialog&) { return int(QDialog::Accepted); });
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed()) << "the listing prints while the row is held";
    // Closing stores the choices while the other workstation is still in its edit. Cancel comes
    // afterwards and drops that edit, so it does not write over them.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    suya.Cancel();

    EXPECT_EQ(cuenta(QStringLiteral("Auxiliar")), 1);
    EXPECT_EQ(guardado(QStringLiteral("SELECT DE_PACIENTE FROM Auxiliar")).toString(),
              QStringLiteral("00002"));
    EXPECT_EQ(guardado(QStringLiteral("SELECT NOMBRE FROM Auxiliar")).toString(),
              QStringLiteral("Listado Pacientes5.rtm"));
    EXPECT_EQ(listado::ordenGuardado(*datos), OrdenPacientes::Localidad);
    EXPECT_EQ(listado::plantillaMarcada(*datos), QStringLiteral("Listado Pacientes5.rtm"));
}

VELMORA_ENGINE_TESTS(ListadoPacientesTest);

} // namespace
} // namespace velmora::test
