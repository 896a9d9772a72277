// The patient placeholders of the standard texts, filled line by line.
#include "TratamientosConsultaFixture.h"

#include "clinical/DatosPacienteTexto.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A fixed "today", passed to SustituirDatosPaciente, keeps the results of $FECHA LARGA# and $FECHA
// CORTA# the same on whatever day the tests run. Its one-digit day and month also show the zero
// padding: "05 de marzo de 2004" and "05/03/2004".
const QDate kHoy(2004, 3, 5);

// Builds a new patient at each call, so a test can blank fields of its own copy. The values all
// differ from one another, so a key that took its value from the wrong field would show.
DatosPacienteTexto ana()
{
    DatosPacienteTexto p;
    p.numeroHistorial = QStringLiteral("H-77");
    p.nacimiento = QDate(1970, 1, 9);
    p.nif = QStringLiteral("12345678Z");
    p.nombre = QStringLiteral("Ana");
    p.apellidos = QStringLiteral("Núñez Pérez");
    p.sexo = QStringLiteral("M");
    p.direccion = QStringLiteral("C/ Mayor 1");
    p.poblacion = QStringLiteral("Cuenca");
    p.codigoPostal = QStringLiteral("16001");
    p.telefono = QStringLiteral("969000000");
    p.movil = QStringLiteral("600000000");
    p.email = QStringLiteral("ana@example.org");
    p.proximaVisita = QDate(2004, 4, 1);
    return p;
}

// Every value, in order, to compare two patients' data at once.
QStringList campos(const DatosPacienteTexto& p)
{
    // The dates go in as ISO text so that everything fits one list; an invalid QDate gives an
    // empty string. A field left out here would escape the comparison with the patient file.
    return {p.numeroHistorial,
            p.nacimiento.toString(Qt::ISODate),
            p.nif,
            p.nombre,
            p.apellidos,
            p.sexo,
            p.direccion,
            p.poblacion,
            p.codigoPostal,
            p.telefono,
            p.movil,
            p.email,
            p.proximaVisita.toString(Qt::ISODate)};
}

// Each "\n" of the text becomes a block of its own in setPlainText, and toPlainText joins the
// blocks with "\n" again, so cases with several lines compare directly. Formats are lost on this
// way and need a test of their own.
QString llenar(const QString& texto, const DatosPacienteTexto& paciente = ana())
{
    QTextDocument documento;
    documento.setPlainText(texto);
    SustituirDatosPaciente(documento, paciente, kHoy);
    return documento.toPlainText();
}

TEST(DatosPacienteTextoTest, EachKeyGivesItsValue)
{
    const struct
    {
        const char* texto;
        const char* lleno;
    } casos[] = {
        {"$FECHA LARGA#", "05 de marzo de 2004"},
        {"$FECHA CORTA#", "05/03/2004"},
        {"$NUMERO HISTORIAL#", "H-77"},
        {"$FECHA NACIMIENTO#", "09/01/1970"},
        {"$NIF#", "12345678Z"},
        {"$NOMBRE#", "Ana"},
        {"$NOMBRE-APELLIDOS#", "Ana Núñez Pérez"},
        {"$APELLIDOS#", "Núñez Pérez"},
        {"$SEXO#", "M"},
        {"$DIRECCION#", "C/ Mayor 1"},
        {"$POBLACION#", "Cuenca"},
        {"$C.POSTAL#", "16001"},
        {"$TELEFONO#", "969000000"},
        {"$MOVIL#", "600000000"},
        {"$E-MAIL#", "ana@example.org"},
        {"$PROXIMA VISITA#", "01/04/2004"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // The literals hold accented letters, so both sides are decoded as UTF-8.
        EXPECT_EQ(llenar(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.lleno));
    }
}

// Each pass deals with the first placeholder it meets on a line, so a line gets at most four
// values while the other lines have their own four. With five $NOMBRE# on one line, the passes
// fill the first to the fourth and the fifth stays. A key that is not known stays in front, so
// every pass meets it again and never reaches the $NOMBRE# behind it; the next line is filled all
// the same.
TEST(DatosPacienteTextoTest, PlaceholdersAreFilledLineByLineInFourPasses)
{
    const struct
    {
        const char* nombre;
        const char* texto;
        const char* lleno;
    } casos[] = {
        {"two on a line, one per pass", "Sr/a. $NOMBRE-APELLIDOS#, nacido el $FECHA NACIMIENTO#.",
         "Sr/a. Ana Núñez Pérez, nacido el 09/01/1970."},
        {"five on a line: the fifth stays", "$NOMBRE#,$NOMBRE#,$NOMBRE#,$NOMBRE#,$NOMBRE#",
         "Ana,Ana,Ana,Ana,$NOMBRE#"},
        {"four on each of two lines", "$NIF# $NIF# $NIF# $NIF#\n$SEXO#$SEXO#$SEXO#$SEXO#",
         "12345678Z 12345678Z 12345678Z 12345678Z\nMMMM"},
        {"an unknown key first stops its line", "$EDAD# años, $NOMBRE#\n$NOMBRE#",
         "$EDAD# años, $NOMBRE#\nAna"},
        {"blanks between $ and the key", "Hola $  NOMBRE#!", "Hola Ana!"},
        {"a blank before the # is another key", "Hola $NOMBRE #!", "Hola $NOMBRE #!"},
        {"a lone $", "Precio: 5 $ en efectivo", "Precio: 5 $ en efectivo"},
        {"a $ whose # is on the next line", "$NOMBRE\n# y $APELLIDOS#", "$NOMBRE\n# y Núñez Pérez"},
        {"a # before the $ stays where it is", "Cita #2 de $NOMBRE#, tel. $TELEFONO#",
         "Cita #2 de Ana, tel. 969000000"},
        {"text without placeholders", "Reposo # y líquidos", "Reposo # y líquidos"},
        {"empty text", "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(llenar(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.lleno));
    }
}

// An empty value still counts as a replacement: the placeholder goes and the next pass moves on.
// The line holds exactly four placeholders, so three passes empty the brackets and the fourth
// writes "Ana"; one more on this line would stay unfilled.
TEST(DatosPacienteTextoTest, AMissingDateOrFieldLeavesNothingInItsPlace)
{
    DatosPacienteTexto sinDatos = ana();
    sinDatos.nacimiento = QDate();
    sinDatos.proximaVisita = QDate();
    sinDatos.movil.clear();
    EXPECT_EQ(llenar(QStringLiteral("[$FECHA NACIMIENTO#][$PROXIMA VISITA#][$MOVIL#] $NOMBRE#"), sinDatos),
              QStringLiteral("[][][] Ana"));
}

TEST(DatosPacienteTextoTest, TheValueTakesThePlaceholdersFormatAndTheTextAroundKeepsItsOwn)
{
    QTextDocument documento;
    documento.setHtml(QStringLiteral("<p>Estimado <b>Sr. $APELLIDOS#</b> y <i>$NOMBRE#</i>: hola</p>"
                                     "<p>Soft<br/>$NIF# fin</p>"));
    // The return value counts the placeholders filled: $APELLIDOS#, $NOMBRE# and $NIF#.
    EXPECT_EQ(SustituirDatosPaciente(documento, ana(), kHoy), 3);
    EXPECT_EQ(documento.toPlainText(),
              QStringLiteral("Estimado Sr. Núñez Pérez y Ana: hola\nSoft\n12345678Z fin"));
    // The br is a line separator inside the second paragraph, which toPlainText also gives as
    // "\n". The text therefore shows three lines where the document has two blocks, and only the
    // block count tells whether the separator was turned into a paragraph.
    EXPECT_EQ(documento.blockCount(), 2) << "the soft break stays one";
    QStringList negritas;
    QStringList cursivas;
    QStringList planos;
    // A fragment is a run of text with one character format. Sorting the runs into bold, italic
    // and plain, then joining each group, checks the formats without depending on how many
    // fragments a run is split into.
    for (QTextBlock bloque = documento.begin(); bloque.isValid(); bloque = bloque.next())
        for (auto trozo = bloque.begin(); !trozo.atEnd(); ++trozo) {
            const QTextFragment f = trozo.fragment();
            if (f.charFormat().fontWeight() == QFont::Bold)
                negritas << f.text();
            else if (f.charFormat().fontItalic())
                cursivas << f.text();
            else
                planos << f.text();
        }
    // Had the value gone in with the default format, only "Sr. " would be left among the bold
    // runs.
    EXPECT_EQ(negritas.join(QString()), QStringLiteral("Sr. Núñez Pérez"));
    EXPECT_EQ(cursivas.join(QString()), QStringLiteral("Ana"));
    EXPECT_FALSE(planos.join(QString()).contains(QStringLiteral("Núñez")));
}

// The string overload must give back the very same string when it fills nothing, for plain text
// and for HTML alike; a round trip through QTextDocument would return it wrapped in Qt's own
// markup. Once something is filled the markup may differ, so the last case loads the result into a
// document and compares only its text.
TEST(DatosPacienteTextoTest, AStoredTextIsReturnedAsItWasWhenNothingIsFilled)
{
    const QString plano = QStringLiteral("Tres gotas cada 8 horas");
    EXPECT_EQ(SustituirDatosPaciente(plano, ana(), kHoy), plano);
    const QString desconocido = QStringLiteral("<p>$EDAD#</p>");
    EXPECT_EQ(SustituirDatosPaciente(desconocido, ana(), kHoy), desconocido);
    const QString lleno = SustituirDatosPaciente(QStringLiteral("Para $NOMBRE#"), ana(), kHoy);
    QTextDocument documento;
    documento.setHtml(lleno);
    EXPECT_EQ(documento.toPlainText(), QStringLiteral("Para Ana"));
}

// The patient's data as the patient file stores it.
class DatosPacienteTextoMotorTest : public TratamientosConsultaTest
{
};

TEST_P(DatosPacienteTextoMotorTest, ThePatientsDataAreReadFromThePatientFile)
{
    // These are the values of ana() column by column, so the two must change together.
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", "00042"},
                               {"NOMBRE", "Ana"},
                               {"APELLIDOS", "Núñez Pérez"},
                               {"NUM_HIST_CLINICA", "H-77"},
                               {"FECHA_NACIMIENTO", QDate(1970, 1, 9)},
                               {"NIF", "12345678Z"},
                               {"SEXO", "M"},
                               {"DIRECCION", "C/ Mayor 1"},
                               {"POBLACION", "Cuenca"},
                               {"CODIGO_POSTAL", "16001"},
                               {"TELEFONO", "969000000"},
                               {"MOVIL", "600000000"},
                               {"E_MAIL", "ana@example.org"},
                               {"PROXIMA_VISITA", QDate(2004, 4, 1)}});
    // Comparing all the fields at once catches a column read into the wrong field as well as one
    // not read.
    EXPECT_EQ(campos(datosPacienteTexto(*datos, QStringLiteral("00042"))), campos(ana()));
    // A code without a row in the patient file gives data with an empty name, not an error.
    EXPECT_TRUE(datosPacienteTexto(*datos, QStringLiteral("99999")).nombre.isEmpty());
}

VELMORA_ENGINE_TESTS(DatosPacienteTextoMotorTest);

} // namespace
} // namespace velmora::test
