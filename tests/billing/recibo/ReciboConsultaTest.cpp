// The receipt of a charge: the template the window, the "X" variant and the company setting
// choose, the receipt number text, and receipts printed to PDF and read back on each engine.
#include "ReciboFixture.h"

using namespace velmora;
using velmora::test::kDoctor;
using velmora::test::kPaciente;
using velmora::test::ReciboTest;

namespace {

// The eight rows are the full product of two windows, the X flag and the company setting. The X
// flag wins over the setting: with it on, both values of checkEmpresa give the same file,
// ConsultaX for the daily window and ConsultaCX for the agenda. The setting only picks between the
// plain and the "2" template when the flag is off.
TEST(PlantillaReciboTest, WindowVariantAndCompanySettingChooseTheFile)
{
    struct Caso
    {
        VentanaCobro ventana;
        bool xxx;
        bool checkEmpresa;
        const char* plantilla;
    };
    const Caso casos[] = {
        {VentanaCobro::ConsultaDiaria, false, false, "Impreso Fin Consulta.rtm"},
        {VentanaCobro::ConsultaDiaria, false, true, "Impreso Fin Consulta2.rtm"},
        {VentanaCobro::ConsultaDiaria, true, false, "Impreso Fin ConsultaX.rtm"},
        {VentanaCobro::ConsultaDiaria, true, true, "Impreso Fin ConsultaX.rtm"},
        {VentanaCobro::Agenda, false, false, "Impreso Fin ConsultaC.rtm"},
        {VentanaCobro::Agenda, false, true, "Impreso Fin Consulta2C.rtm"},
        {VentanaCobro::Agenda, true, false, "Impreso Fin ConsultaCX.rtm"},
        {VentanaCobro::Agenda, true, true, "Impreso Fin ConsultaCX.rtm"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(plantillaRecibo(c.ventana, c.xxx, c.checkEmpresa), QString::fromUtf8(c.plantilla))
            << "agenda " << (c.ventana == VentanaCobro::Agenda) << " xxx " << c.xxx << " check "
            << c.checkEmpresa;
}

// Five is a minimum width, not a limit: 7 becomes 00007, while 123456 keeps its six digits. A null
// number, typed or untyped, prints as five zeros. The last case does not fit in 32 bits, so a
// conversion through int would break it.
TEST(TextoNumeroReciboTest, PadsToFiveCharacters)
{
    const std::pair<QVariant, const char*> casos[] = {
        {QVariant(), "00000"},
        {QVariant(QMetaType::fromType<int>()), "00000"}, // an empty integer field
        {QVariant(1), "00001"},
        {QVariant(7), "00007"},
        {QVariant(qint64(1234)), "01234"},
        {QVariant(12345), "12345"},
        {QVariant(123456), "123456"},
        {QVariant(qint64(9876543210)), "9876543210"},
    };
    for (const auto& [numero, texto] : casos)
        EXPECT_EQ(textoNumeroRecibo(numero), QString::fromLatin1(texto)) << numero.toString().toStdString();
}

// Checks both what the receipt prints and what it leaves untouched. The cursors are deliberately
// placed away from where printing needs them, so a receipt that reads the current row, or fails to
// put it back, is caught here.
TEST_P(ReciboTest, PlainReceiptPrintsLetterheadPatientDoctorLinesAndTotal)
{
    empresa(false);
    lineaCobro(QStringLiteral("Primera visita"), 10.0);
    lineaCobro(QStringLiteral("Radiografía panorámica"), 20.5);
    lineaCobro(QStringLiteral("Limpieza"), 5.25);
    situarCobro();
    // Moves to the second line of the charge. The receipt still has to print from the first line,
    // and the window must find its cursor on this same line afterwards.
    datos->CosteConsulta->Next();
    const QVariant lineaActual = datos->CosteConsultaCONTADOR->Value();
    // The window's patients table stands on another patient; the receipt must not move it.
    ASSERT_TRUE(datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("P2")}));

    // The day is read before and after printing, because a run that crosses midnight may carry
    // either date. The check below accepts both.
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    report::Report recibo;
    QString plantilla;
    const QString texto = imprimir(recibo, VentanaCobro::ConsultaDiaria, false, &plantilla);
    const QString hoyDespues = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    EXPECT_EQ(plantilla, QStringLiteral("Impreso Fin Consulta.rtm"));
    EXPECT_EQ(recibo.documentName(), QStringLiteral("Factura Consulta"));
    // The expected pieces use single blanks because textoPdf collapses the column spacing of the
    // layout. The total is 10.00 + 20.50 + 5.25 = 35.75.
    for (const char* parte : {"Clínica Dental Núñez", "Odontología y ortodoncia", "Calle Mayor, 12",
                              "C.I.F./N.I.F.: B12345678", "28801 Alcalá de Henares", "MADRID",
                              "Factura Nº: 00007", "Por Servicios médicos prestados a: Lucía Martín Sáez",
                              "Por el/la Dr./Dra.: Ana Pérez Gil", "FECHA CONCEPTO IMPORTE",
                              "04/03/2024 Primera visita 10.00", "04/03/2024 Radiografía panorámica 20.50",
                              "04/03/2024 Limpieza 5.25", "IMPORTE TOTAL: 35.75 Euros"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fecha ") + hoy) ||
                texto.contains(QStringLiteral("Fecha ") + hoyDespues))
        << texto.toStdString();
    EXPECT_EQ(imagenesPdf(pdf()), 1) << "the logo";
    // The first three are the fixture's lines for another doctor, patient and date, which the
    // range on the charge excludes. "C.I.F.: " is the patient's tax number label, absent because
    // P1 has none; the company's own label reads "C.I.F./N.I.F.: " and does not match it.
    for (const char* ajeno :
         {"Otro doctor", "Otro paciente", "Otra fecha", "BARCELONA", "Luis Roca", "C.I.F.: "})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ajeno))) << ajeno;

    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("P2"));
    EXPECT_EQ(datos->CosteConsultaCONTADOR->Value(), lineaActual);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), kDoctor);
}

// A null NIF and an empty one must give the same text, the bare name, with no label left hanging
// after it.
TEST_P(ReciboTest, PatientTextAddsTheNifOnlyWhenThereIsOne)
{
    empresa(false);
    lineaCobro(QStringLiteral("Primera visita"), 10.0);
    const QString nombre = QStringLiteral("Lucía Martín Sáez");
    const std::pair<QVariant, QString> casos[] = {
        {QVariant(), nombre},
        {QStringLiteral(""), nombre},
        {QStringLiteral("12345678Z"), nombre + QStringLiteral("     C.I.F.: 12345678Z")},
    };
    for (const auto& [nif, esperado] : casos) {
        SCOPED_TRACE(nif.toString().toStdString());
        nifPaciente(nif);
        situarCobro();
        report::Report recibo;
        const QString texto = imprimir(recibo, VentanaCobro::ConsultaDiaria, false);
        // The caption keeps the five blanks before the label, but the text read from the PDF has
        // its blanks run together, so the next check compares against the simplified form.
        EXPECT_EQ(recibo.component(QStringLiteral("ppPaciente"))->caption, esperado);
        EXPECT_TRUE(texto.contains(QStringLiteral("prestados a: ") + esperado.simplified()))
            << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("C.I.F.: 12345678Z")), !nif.toString().isEmpty());
    }
}

// Covers a province code that exists, one that does not (99), an empty one and one that is not a
// number. In each case Provincias first stands on a province other than the one expected, so
// printing whatever row is current would show the wrong name.
TEST_P(ReciboTest, ProvinceNamePrintsOnlyWhenTheCompanysProvinceExists)
{
    empresa(false);
    lineaCobro(QStringLiteral("Primera visita"), 10.0);
    struct Caso
    {
        const char* provincia;
        const char* nombre; // nullptr: no province name at all
        int otra;           // the province Provincias stands on beforehand
    };
    const Caso casos[] = {
        {"28", "MADRID", 8}, {"8", "BARCELONA", 28},  {"99", nullptr, 28},
        {"", nullptr, 28},   {"Madrid", nullptr, 28},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.provincia);
        datos->Empresas->First();
        datos->Empresas->Edit();
        datos->EmpresasPROVINCIA->setAsString(QString::fromLatin1(c.provincia));
        datos->Empresas->Post();
        // The row Provincias stands on must not print for a company whose province is missing.
        ASSERT_TRUE(datos->Provincias->Locate(QStringLiteral("PROVINCIA"), {c.otra}));
        situarCobro();
        const QString texto = imprimir(VentanaCobro::ConsultaDiaria, false);
        // When no name is expected this is an empty string, equal to neither province, so the loop
        // then requires both names to be absent.
        const QString nombre = c.nombre ? QString::fromLatin1(c.nombre) : QString();
        for (const QString& provincia : {QStringLiteral("MADRID"), QStringLiteral("BARCELONA")})
            EXPECT_EQ(texto.contains(provincia), provincia == nombre) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Clínica Dental Núñez")));
    }
}

// The "2" layouts drop the company block and keep the heading of the receipt; the X layouts drop
// both. The charge lines and the total, 10.00 + 40.00 = 50.00, appear in every layout.
TEST_P(ReciboTest, LayoutsFollowTheWindowTheVariantAndTheCompanySetting)
{
    empresa(false);
    lineaCobro(QStringLiteral("Primera visita"), 10.0);
    lineaCobro(QStringLiteral("Empaste"), 40.0);
    struct Caso
    {
        VentanaCobro ventana;
        bool xxx;
        bool checkEmpresa;
        const char* plantilla;
        bool membrete; // the company block
        bool cabecera; // number, date, patient and doctor
    };
    const Caso casos[] = {
        {VentanaCobro::ConsultaDiaria, false, false, "Impreso Fin Consulta.rtm", true, true},
        {VentanaCobro::ConsultaDiaria, false, true, "Impreso Fin Consulta2.rtm", false, true},
        {VentanaCobro::ConsultaDiaria, true, false, "Impreso Fin ConsultaX.rtm", false, false},
        {VentanaCobro::Agenda, false, false, "Impreso Fin ConsultaC.rtm", true, true},
        {VentanaCobro::Agenda, false, true, "Impreso Fin Consulta2C.rtm", false, true},
        {VentanaCobro::Agenda, true, true, "Impreso Fin ConsultaCX.rtm", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.plantilla);
        datos->Empresas->First();
        datos->Empresas->Edit();
        // The setting is written to the company row because imprimir passes only the window and
        // the X flag; the receipt has to read it from the table.
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(c.checkEmpresa);
        datos->Empresas->Post();
        situarCobro();
        QString plantilla;
        const QString texto = imprimir(c.ventana, c.xxx, &plantilla);
        EXPECT_EQ(plantilla, QString::fromUtf8(c.plantilla));
        for (const char* parte : {"Clínica Dental Núñez", "C.I.F./N.I.F.: B12345678", "MADRID"})
            EXPECT_EQ(texto.contains(QString::fromUtf8(parte)), c.membrete) << parte;
        EXPECT_EQ(imagenesPdf(pdf()), c.membrete ? 1 : 0);
        for (const char* parte :
             {"Factura Nº: 00007", "prestados a: Lucía Martín Sáez", "Dr./Dra.: Ana Pérez Gil"})
            EXPECT_EQ(texto.contains(QString::fromUtf8(parte)), c.cabecera) << parte;
        for (const char* parte : {"FECHA CONCEPTO IMPORTE", "04/03/2024 Primera visita 10.00",
                                  "04/03/2024 Empaste 40.00", "IMPORTE TOTAL: 50.00 Euros"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    }
}

// The stored price 34.126 shows the difference: two decimals print 34.13 and a total of 1,234.13,
// three print 34.126 and 1,234.126. The six digit receipt number also has to reach the paper
// uncut.
TEST_P(ReciboTest, AmountsHaveThreeDecimalsWithTheSwitch)
{
    empresa(true);
    lineaCobro(QStringLiteral("Ortodoncia"), 1200.0, 123456);
    lineaCobro(QStringLiteral("Revisión"), 34.126, 123456);
    struct Caso
    {
        const char* tresDecimales;
        const char* lineas[2];
        const char* total;
    };
    const Caso casos[] = {
        {"NO", {"Ortodoncia 1,200.00", "Revisión 34.13"}, "IMPORTE TOTAL: 1,234.13 Euros"},
        {"SI", {"Ortodoncia 1,200.000", "Revisión 34.126"}, "IMPORTE TOTAL: 1,234.126 Euros"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tresDecimales);
        // This is a global read by the printing code. The fixture saves its value in SetUp and
        // restores it in TearDown, so the test does not reset it.
        TresDecimales = QString::fromLatin1(c.tresDecimales);
        situarCobro();
        const QString texto = imprimir(VentanaCobro::ConsultaDiaria, false);
        for (const char* parte : {c.lineas[0], c.lineas[1], c.total, "Factura Nº: 123456"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    }
}

// With no company row the setting counts as off, so the agenda window gets its plain template. The
// patient, number and total must still print, while the province name and the logo are missing.
TEST_P(ReciboTest, WithoutACompanyRowThePlainReceiptPrintsAnEmptyLetterhead)
{
    datos->Empresas->First();
    // A new store already brings one empty company row, so it has to be deleted to reach the case
    // of no row at all.
    if (!datos->Empresas->IsEmpty())
        datos->Empresas->Delete();
    lineaCobro(QStringLiteral("Primera visita"), 10.0, 42);
    situarCobro();
    QString plantilla;
    const QString texto = imprimir(VentanaCobro::Agenda, false, &plantilla);
    EXPECT_EQ(plantilla, QStringLiteral("Impreso Fin ConsultaC.rtm"));
    for (const char* parte :
         {"Factura Nº: 00042", "prestados a: Lucía Martín Sáez", "IMPORTE TOTAL: 10.00 Euros"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("MADRID")));
    EXPECT_EQ(imagenesPdf(pdf()), 0);
}

// Runs the TEST_P cases above once per engine. The two plain TEST cases at the top use no store
// and run a single time.
VELMORA_ENGINE_TESTS(ReciboTest);

} // namespace
