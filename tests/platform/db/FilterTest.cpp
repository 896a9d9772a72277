// Filter texts: parsing every form the windows write, refusing what cannot be read, running the
// generated SQL against a small SQLite table with blanks and nulls, and every text the windows
// write run through the dataset cursor on both engines against hand-written rows.
#include "DbTestSupport.h"

#include "platform/db/Errors.h"
#include "platform/db/Filter.h"
#include "platform/db/Table.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

using velmora::db::EConvertError;
using velmora::db::EDatabaseError;
using velmora::db::FieldType;
using velmora::db::FilterColumn;
using velmora::db::FilterNode;
using velmora::db::filterToSql;
using velmora::db::parseFilter;
using velmora::db::SqlFragment;

namespace {

// The tree as one line: AND(A = '1', NOT(B < 2)); quoted literals keep their quotes.
QString describe(const FilterNode& node)
{
    // The array is indexed by int(node.op), so its order has to match the numeric order of the
    // comparison operators in FilterNode. Adding or reordering an operator there without changing
    // this list would print the wrong sign or read past the end.
    static const char* const operators[] = {"=", "<>", "<", "<=", ">", ">="};
    if (node.kind == FilterNode::Kind::Compare) {
        // Quotes are put back around the literal exactly as stored, without doubling inner ones.
        // This keeps DIA = 5 and DIA = '5' apart in the expected trees, and shows a blank as ''.
        const QString literal =
            node.literalQuoted ? QString(QLatin1Char('\'') % node.literal % QLatin1Char('\'')) : node.literal;
        return node.field % QLatin1Char(' ') % QLatin1String(operators[int(node.op)]) % QLatin1Char(' ') %
               literal;
    }
    // AND, OR and NOT nodes share this path: each child is described recursively and the results
    // are joined with commas. NOT simply has a single child, so NOT A='1' comes out as NOT(A =
    // '1').
    QStringList children;
    for (const auto& child : node.children)
        children.append(describe(*child));
    // Whatever is neither And nor Or is printed as NOT, since comparisons have already returned
    // above. A new kind of node would need its own branch here, or it would show up as NOT in the
    // trees.
    const char* name = node.kind == FilterNode::Kind::And  ? "AND"
                       : node.kind == FilterNode::Kind::Or ? "OR"
                                                           : "NOT";
    return QLatin1String(name) % QLatin1Char('(') % children.join(QStringLiteral(", ")) % QLatin1Char(')');
}

// The fields the collected filter texts name, with the types of the tables they filter.
std::optional<FilterColumn> resolveListingField(const QString& name)
{
    // Built once, on the first call. Keys are upper case because the lookup below upper-cases the
    // name first, so a key added in lower case could not be found. The type decides how
    // filterToSql converts the literal written beside the field.
    static const QHash<QString, FieldType> types = {
        {"DOCTOR", FieldType::String},
        {"USUARIO", FieldType::String},
        {"FILTRO_TODOS", FieldType::String},
        {"DIA", FieldType::SmallInt},
        {"MES", FieldType::SmallInt},
        {"ANIO", FieldType::SmallInt},
        {"HORA", FieldType::String},
        {"CODIGO_PACIENTE", FieldType::String},
        {"CONSULTA", FieldType::String},
        {"NUMERO_EXPLORACION", FieldType::String},
        {"NOMBRE_INFORME", FieldType::String},
        {"NOMBRE_TRATAMIENTO", FieldType::String},
        {"FECHA", FieldType::Date},
        {"COMPANIA", FieldType::Integer},
        {"CODIGO_PRUEBA", FieldType::Integer},
        {"SIN_CARGO", FieldType::String},
        {"ACEPTADO", FieldType::String},
        {"REALIZADO", FieldType::String},
        {"NUMERO_PRESUPUESTO", FieldType::String},
        {"FECHA_PRESUPUESTO", FieldType::Date},
        {"FECHA_VALIDEZ", FieldType::Date},
        {"NUMERO_AUDIOMETRIA", FieldType::String},
        {"FUNGIBLE", FieldType::String},
        {"LABORATORIOS", FieldType::String},
        {"CODIGO_PROVEEDOR", FieldType::String},
        {"NUMERO_PEDIDO", FieldType::String},
        {"FECHA_PEDIDO", FieldType::Date},
        {"FECHA_ENTRADA", FieldType::Date},
        {"FECHA_SALIDA", FieldType::Date},
        {"CODIGO_ARTICULO", FieldType::String},
    };
    // Field names match without regard to case, so doctor and DOCTOR find the same entry, and the
    // column handed to the SQL is the lower-case form.
    const QString upper = name.toUpper();
    const auto found = types.constFind(upper);
    // An empty optional is how a resolver reports a field it does not know. filterToSql turns that
    // into an error naming the field, so a collected text with a field absent from the table above
    // fails its test.
    if (found == types.constEnd())
        return std::nullopt;
    return FilterColumn{upper.toLower(), found.value()};
}

// Reads the list of filter texts, one per line. Both tests that use it walk the result, so a line
// added to the list must parse, become SQL and also have expected rows in tableRowsCases.
QStringList collectedFilterTexts()
{
    // VELMORA_FILTER_TEXTS has to expand to a string literal, because QStringLiteral accepts
    // nothing else.
    const QString path = QStringLiteral(VELMORA_FILTER_TEXTS);
    QFile file(path);
    // Text mode turns CRLF line ends into a plain newline, so the split below leaves no carriage
    // return at the end of a filter text.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // ADD_FAILURE records the failure without leaving the function. An ASSERT macro cannot be
        // used here, since it returns void and this function returns a list.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QStringList texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines and lines with # in the first column are skipped. The other lines are kept
        // untrimmed, so surrounding spaces reach the parser as written, and a # after a leading
        // space would be taken as filter text.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            texts.append(line);
    }
    return texts;
}

// Checks only that each text is readable and that its SQL is consistent. Which rows a text selects
// is checked further down by FilterThroughTable.
TEST(FilterParse, EveryCollectedFilterTextParsesAndBecomesSql)
{
    const QStringList texts = collectedFilterTexts();
    // With an empty list the loop below would run zero times and the test would pass without
    // having checked a single text.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The try block sits inside the loop so that a text that throws is recorded with its
        // message and the next one is still examined. The ASSERT inside is different: it leaves
        // the whole test.
        try {
            const std::unique_ptr<FilterNode> filter = parseFilter(text);
            ASSERT_TRUE(filter);
            const SqlFragment fragment = filterToSql(*filter, resolveListingField);
            // Values are bound by position, so the number of placeholders must equal the number of
            // values. A comparison with a blank adds neither: (USUARIO<>'') becomes an IS NOT NULL
            // test with zero placeholders and zero values.
            EXPECT_EQ(fragment.sql.count(QLatin1Char('?')), fragment.values.size())
                << fragment.sql.toStdString();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A filter text and the tree it should give, written in the notation of describe.
struct TreeCase
{
    QString text;
    QString tree;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as TreeCase. Without it a failing case would be shown as raw bytes instead of its
// filter text.
void PrintTo(const TreeCase& c, std::ostream* out)
{
    *out << c.text.toStdString();
}

class ParsesFilter : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ParsesFilter, IntoTheRightTree)
{
    const TreeCase& c = GetParam();
    SCOPED_TRACE(c.text.toStdString());
    // The pointer returned by parseFilter is a temporary that lives until the end of the full
    // expression, so the node is still valid while describe walks it. Both sides become
    // std::string so that a mismatch prints as readable text.
    EXPECT_EQ(describe(*parseFilter(c.text)).toStdString(), c.tree.toStdString());
}

// Parentheses steer the grouping but leave no node of their own, so (DOCTOR='PEREZ') gives a bare
// comparison. A run of the same operator becomes one flat node: A<'1' Or A>'2' oR A<='3' OR A>='4'
// is a single OR with four children, not nested pairs. Field names and unquoted words keep the
// case they were typed in, as señalada and false show; matching names to columns is left to the
// resolver.
INSTANTIATE_TEST_SUITE_P(
    FilterParse, ParsesFilter,
    ::testing::Values(
        TreeCase{"(DOCTOR='PEREZ')", "DOCTOR = 'PEREZ'"}, TreeCase{"DOCTOR='PEREZ'", "DOCTOR = 'PEREZ'"},
        TreeCase{"(DOCTOR='PEREZ') OR (FILTRO_TODOS='SI')", "OR(DOCTOR = 'PEREZ', FILTRO_TODOS = 'SI')"},
        TreeCase{"(MES='3')AND(ANIO='2024')AND(DOCTOR='PEREZ')",
                 "AND(MES = '3', ANIO = '2024', DOCTOR = 'PEREZ')"},
        TreeCase{"(FECHA>='01/03/2024')and(FECHA<='31/03/2024')",
                 "AND(FECHA >= '01/03/2024', FECHA <= '31/03/2024')"},
        TreeCase{"(DIA>='05')AND (DIA<='20')AND (MES>='03')", "AND(DIA >= '05', DIA <= '20', MES >= '03')"},
        TreeCase{"(USUARIO<>'')", "USUARIO <> ''"}, TreeCase{"  ( (  DOCTOR  =   'X' ) )  ", "DOCTOR = 'X'"},
        TreeCase{"\tDOCTOR='A B'\n", "DOCTOR = 'A B'"},
        TreeCase{"A<'1' Or A>'2' oR A<='3' OR A>='4'", "OR(A < '1', A > '2', A <= '3', A >= '4')"},
        // NOT binds tighter than AND, AND tighter than OR.
        TreeCase{"NOT A='1' AND B='2' OR C='3'", "OR(AND(NOT(A = '1'), B = '2'), C = '3')"},
        TreeCase{"A='1' OR NOT B='2' AND C='3'", "OR(A = '1', AND(NOT(B = '2'), C = '3'))"},
        TreeCase{"(A='1' OR B='2') AND C='3'", "AND(OR(A = '1', B = '2'), C = '3')"},
        TreeCase{"(A='1')AND(B='2')OR(C='3')AND(D='4')", "OR(AND(A = '1', B = '2'), AND(C = '3', D = '4'))"},
        TreeCase{"not not A='1'", "NOT(NOT(A = '1'))"},
        TreeCase{"NOT(A='1'AND B='2')", "NOT(AND(A = '1', B = '2'))"},
        // Unquoted numbers and booleans.
        TreeCase{"DIA=5 AND IMPORTE>=1234.5 AND SALDO<-3", "AND(DIA = 5, IMPORTE >= 1234.5, SALDO < -3)"},
        TreeCase{"PAGADO=True or PAGADO=false", "OR(PAGADO = True, PAGADO = false)"},
        // Names that start with a digit, hold Ñ, or merely begin with a keyword.
        TreeCase{"125AD='x'", "125AD = 'x'"}, TreeCase{"SEÑALADA=True", "SEÑALADA = True"},
        TreeCase{"señalada<>'SI'", "señalada <> 'SI'"},
        TreeCase{"NOTAS='1' AND ORDEN='2' AND ANDEN='3'", "AND(NOTAS = '1', ORDEN = '2', ANDEN = '3')"},
        TreeCase{"(FECHA>='01/03/2004')AND(FECHA<='31/03/2004')AND(COD>='00001')",
                 "AND(FECHA >= '01/03/2004', FECHA <= '31/03/2004', COD >= '00001')"}));

TEST(FilterParse, LiteralsLoseTheirQuotesAndDoubledQuotesBecomeOne)
{
    // The doubled quote inside the literal stands for one quote character, so O''Brien is stored
    // as O'Brien. The flag records that the value was quoted, because the stored literal no longer
    // shows it.
    const std::unique_ptr<FilterNode> filter = parseFilter("NOMBRE='O''Brien'");
    EXPECT_EQ(filter->literal.toStdString(), "O'Brien");
    EXPECT_TRUE(filter->literalQuoted);

    // Of the three quotes at the start, the first opens the literal and the next two are one
    // escaped quote. The literal then runs to the last quote in the text, so the semicolons and
    // dashes are ordinary characters of the value.
    const std::unique_ptr<FilterNode> attack = parseFilter("NOMBRE='''; DROP TABLE x; --'");
    EXPECT_EQ(attack->literal.toStdString(), "'; DROP TABLE x; --");

    // Two quotes straight after the operator are an opening and a closing quote, not an escaped
    // one. The result is an empty literal that still counts as quoted, which is how a comparison
    // with blank is written.
    const std::unique_ptr<FilterNode> blank = parseFilter("NOMBRE=''");
    EXPECT_TRUE(blank->literal.isEmpty());
    EXPECT_TRUE(blank->literalQuoted);

    // The parser keeps the digits as typed, leading zero included. Turning them into a number is
    // left to filterToSql, which knows the type of the field.
    const std::unique_ptr<FilterNode> number = parseFilter("DIA=05");
    EXPECT_EQ(number->literal.toStdString(), "05");
    EXPECT_FALSE(number->literalQuoted);
}

// A text the parser must refuse, and a piece of the message that must explain why. The piece may
// leave out the position, as several cases below do.
struct MalformedCase
{
    QString text;
    QString problem;
};

// The quotes around the text make the empty case and the case of three spaces visible in the test
// output.
void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << '"' << c.text.toStdString() << '"';
}

class RefusesFilter : public ::testing::TestWithParam<MalformedCase>
{
};

// The message has two parts that matter to the user: it must begin with the whole filter text as
// typed, and it must contain the specific problem somewhere after or within it.
TEST_P(RefusesFilter, NamingTheTextAndTheProblem)
{
    const MalformedCase& c = GetParam();
    SCOPED_TRACE(c.text.toStdString());
    try {
        parseFilter(c.text);
        // Reached only when parseFilter returns normally. Without this line a malformed text that
        // was accepted would let the test pass, because all the other checks are in the catch
        // block.
        ADD_FAILURE() << "parsed without error";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.className(), "EDatabaseError");
        const std::string message = error.message().toStdString();
        // Searching backwards from index 0 can only match at index 0, so this is a test that the
        // message starts with the expected prefix.
        EXPECT_EQ(message.rfind(QString("Error en el filtro: " + c.text).toStdString(), 0), 0u) << message;
        EXPECT_NE(message.find(c.problem.toStdString()), std::string::npos) << message;
    }
}

// Positions in the messages count from 1. In DOCTOR='X') the name takes 1 to 6, the equals sign 7
// and the literal 8 to 10, so the extra parenthesis is at 11. In DOCTOR='O'Brien' the literal
// already ends at the second quote, position 10, and the parser wants AND or OR at 11 where the B
// stands. A missing closing quote is reported at the opening one: position 9 in (DOCTOR='X).
// DIA=5AND is refused as a bad number instead of being split into 5 and AND.
INSTANTIATE_TEST_SUITE_P(
    FilterParse, RefusesFilter,
    ::testing::Values(MalformedCase{"", "el filtro está vacío"}, MalformedCase{"   ", "el filtro está vacío"},
                      MalformedCase{"(DOCTOR='X'", "se esperaba \")\" al final del texto"},
                      MalformedCase{"((A='1') AND (B='2')", "se esperaba \")\""},
                      MalformedCase{"DOCTOR='X')", "sobra un \")\" en la posición 11"},
                      MalformedCase{"(DOCTOR='X)", "falta la comilla que cierra el valor en la posición 9"},
                      MalformedCase{"DOCTOR='O'Brien'", "se esperaba AND u OR en la posición 11"},
                      MalformedCase{"DOCTOR", "se esperaba un operador de comparación"},
                      MalformedCase{"DOCTOR 'X'", "se esperaba un operador de comparación"},
                      MalformedCase{"DOCTOR!='X'", "se esperaba un operador de comparación"},
                      MalformedCase{"DOCTOR LIKE 'X%'", "se esperaba un operador de comparación"},
                      MalformedCase{"DOCTOR=", "se esperaba un valor al final del texto"},
                      MalformedCase{"DOCTOR=='X'", "se esperaba un valor entre comillas"},
                      MalformedCase{"DOCTOR=PEREZ", "se esperaba un valor entre comillas"},
                      MalformedCase{"DOCTOR=\"PEREZ\"", "se esperaba un valor entre comillas"},
                      MalformedCase{"='X'", "se esperaba un nombre de campo"},
                      MalformedCase{"()", "se esperaba un nombre de campo"},
                      MalformedCase{"NOT", "se esperaba un nombre de campo"},
                      MalformedCase{"(DOCTOR='X') AND", "se esperaba un nombre de campo al final del texto"},
                      MalformedCase{"(DOCTOR='X') (FILTRO_TODOS='SI')", "se esperaba AND u OR"},
                      MalformedCase{"DOCTOR='X' && A='1'", "se esperaba AND u OR"},
                      MalformedCase{"DIA=5AND MES=3", "número no válido"},
                      MalformedCase{"DIA=-", "se esperaba un número"}));

// A small table with every field type and the resolver a dataset would give for it.
class FilterSql : public ::testing::Test
{
protected:
    // Has the signature filterToSql expects of a resolver. It is static so it can be passed as a
    // plain function without a fixture object.
    static std::optional<FilterColumn> resolve(const QString& name)
    {
        // The key is the name as used in filter texts, in upper case; the first part of the value
        // is the column exactly as it goes into the SQL. 125AD needs its own double quotes there
        // because an unquoted SQL identifier cannot begin with a digit.
        static const QHash<QString, FilterColumn> columns = {
            {"DOCTOR", {"doctor", FieldType::String}},
            {"FILTRO_TODOS", {"filtro_todos", FieldType::String}},
            {"NOMBRE", {"nombre", FieldType::String}},
            {"NOTAS", {"notas", FieldType::Memo}},
            {"FECHA", {"fecha", FieldType::Date}},
            {"HORA", {"hora", FieldType::Time}},
            {"CITA", {"cita", FieldType::DateTime}},
            {"DIA", {"dia", FieldType::SmallInt}},
            {"IMPORTE", {"importe", FieldType::Currency}},
            {"PAGADO", {"pagado", FieldType::Boolean}},
            {"125AD", {"\"125AD\"", FieldType::String}},
            {"SEÑALADA", {"señalada", FieldType::Boolean}},
            {"FOTO", {"foto", FieldType::Graphic}},
        };
        // toUpper works on Unicode, so señalada becomes SEÑALADA and finds its key just as an
        // ASCII name does.
        const auto found = columns.constFind(name.toUpper());
        if (found == columns.constEnd())
            return std::nullopt;
        return found.value();
    }

    // Runs both stages in one go. An error from parsing or from generating the SQL passes straight
    // through to the caller, which the error tests below depend on.
    static SqlFragment sqlFor(const QString& text) { return filterToSql(*parseFilter(text), resolve); }
};

// The exact SQL expected for a text and the values to bind, in the order of their placeholders.
struct SqlCase
{
    QString text;
    QString sql;
    QVariantList values;
};

void PrintTo(const SqlCase& c, std::ostream* out)
{
    *out << c.text.toStdString();
}

// Takes its resolver and sqlFor from the FilterSql fixture and its case from WithParamInterface,
// because FilterSql itself is a plain fixture without a parameter.
class WritesSql : public FilterSql, public ::testing::WithParamInterface<SqlCase>
{
};

TEST_P(WritesSql, WithBoundTypedValues)
{
    const SqlCase& c = GetParam();
    SCOPED_TRACE(c.text.toStdString());
    const SqlFragment fragment = sqlFor(c.text);
    EXPECT_EQ(fragment.sql.toStdString(), c.sql.toStdString());
    // This has to be an ASSERT: the loop below indexes both lists by the same position and would
    // run past the end of a shorter one.
    ASSERT_EQ(fragment.values.size(), c.values.size());
    for (qsizetype i = 0; i < c.values.size(); ++i) {
        // The type is compared on its own because QVariant equality converts between numeric
        // types: an int 5 and a qint64 5 are equal, so the comparison below would not notice a
        // value bound with the wrong type.
        EXPECT_EQ(fragment.values[i].typeId(), c.values[i].typeId())
            << ::testing::PrintToString(fragment.values[i]);
        EXPECT_EQ(fragment.values[i], c.values[i]);
    }
}

// A blank sorts below every value, which explains the odd looking results: DIA<='' can hold only
// for blanks, DIA>='' holds for all rows and becomes 1=1, DIA<'' for none and becomes 1=0.
// Negation swaps the operator and also the treatment of nulls. DIA<5 leaves blank rows out, so NOT
// DIA<5 must let them in: dia >= ? OR dia IS NULL. Pushing NOT through an AND turns it into an OR
// of the negated parts, as in NOT (DOCTOR='P' AND DIA>1).
INSTANTIATE_TEST_SUITE_P(
    FilterSql, WritesSql,
    ::testing::Values(
        // Blank is null.
        SqlCase{"NOMBRE=''", "nombre IS NULL", {}}, SqlCase{"NOMBRE<>''", "nombre IS NOT NULL", {}},
        SqlCase{"DIA='  '", "dia IS NULL", {}}, SqlCase{"DIA<=''", "dia IS NULL", {}},
        SqlCase{"DIA>''", "dia IS NOT NULL", {}}, SqlCase{"DIA>=''", "1=1", {}}, SqlCase{"DIA<''", "1=0", {}},
        SqlCase{"NOT NOMBRE=''", "nombre IS NOT NULL", {}},
        // "<>" lets blank rows through; the other comparisons leave them out.
        SqlCase{"NOMBRE<>'SI'", "(nombre <> ? OR nombre IS NULL)", {QStringLiteral("SI")}},
        SqlCase{"NOMBRE='SI'", "nombre = ?", {QStringLiteral("SI")}},
        SqlCase{"NOT NOMBRE='SI'", "(nombre <> ? OR nombre IS NULL)", {QStringLiteral("SI")}},
        SqlCase{"NOT NOMBRE<>'SI'", "nombre = ?", {QStringLiteral("SI")}},
        SqlCase{"NOT DIA<5", "(dia >= ? OR dia IS NULL)", {qint64(5)}},
        // Literals take the field's type.
        SqlCase{"DIA='05'", "dia = ?", {qint64(5)}}, SqlCase{"DIA>=-3", "dia >= ?", {qint64(-3)}},
        SqlCase{"FECHA>='01/03/2024'", "fecha >= ?", {QDate(2024, 3, 1)}},
        SqlCase{"HORA<='9:30'", "hora <= ?", {QTime(9, 30)}},
        SqlCase{"CITA<'01/03/2024 10:15'", "cita < ?", {QDateTime(QDate(2024, 3, 1), QTime(10, 15))}},
        SqlCase{"IMPORTE>'1,234.50'", "importe > ?", {1234.5}},
        SqlCase{"IMPORTE<12.5", "importe < ?", {12.5}}, SqlCase{"PAGADO=True", "pagado = ?", {true}},
        SqlCase{"pagado='false'", "pagado = ?", {false}},
        SqlCase{"NOMBRE=5", "nombre = ?", {QStringLiteral("5")}},
        SqlCase{"125AD='x'", "\"125AD\" = ?", {QStringLiteral("x")}},
        SqlCase{"NOTAS='x'", "notas = ?", {QStringLiteral("x")}},
        SqlCase{"(DOCTOR='P') OR (FILTRO_TODOS='SI')",
                "(doctor = ? OR filtro_todos = ?)",
                {QStringLiteral("P"), QStringLiteral("SI")}},
        SqlCase{"(DOCTOR='P' OR DIA=1) AND NOMBRE<>'x'",
                "((doctor = ? OR dia = ?) AND (nombre <> ? OR nombre IS NULL))",
                {QStringLiteral("P"), qint64(1), QStringLiteral("x")}},
        // NOT is pushed down to the comparisons.
        SqlCase{"NOT (DOCTOR='P' AND DIA>1)",
                "((doctor <> ? OR doctor IS NULL) OR (dia <= ? OR dia IS NULL))",
                {QStringLiteral("P"), qint64(1)}},
        SqlCase{"NOT NOT DOCTOR='P'", "doctor = ?", {QStringLiteral("P")}}));

// DOCTOR resolves and XYZ does not, so the error has to come from the second comparison and not
// from the first field met.
TEST_F(FilterSql, UnknownFieldIsAnErrorNamingIt)
{
    try {
        sqlFor("(DOCTOR='P') AND (XYZ='1')");
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& error) {
        // The name is carried twice, inside the message and on its own in fieldName, so that a
        // caller can use it without taking the message apart.
        EXPECT_EQ(error.message().toStdString(), "Campo 'XYZ' no encontrado");
        EXPECT_EQ(error.fieldName().toStdString(), "XYZ");
    }
}

// FOTO is known to the resolver, so the name lookup succeeds and the refusal comes from its
// Graphic type.
TEST_F(FilterSql, PictureFieldCannotBeCompared)
{
    EXPECT_THROW(sqlFor("FOTO='x'"), EDatabaseError);
}

TEST_F(FilterSql, LiteralThatIsNotOfTheFieldsTypeIsAConversionError)
{
    // Each message quotes the literal as typed, without its filter quotes. February has no 31st,
    // and 1/3 lacks a year. 40000 is a number but exceeds 32767, the largest SmallInt. The comma
    // in 12,5 is refused although 1,234.50 is accepted elsewhere in this file, so it serves to
    // group thousands and not as a decimal mark.
    const std::pair<QString, QString> cases[] = {
        {"FECHA>='31/02/2024'", "'31/02/2024' is not a valid date"},
        {"(FECHA>='01/03/2024')AND(FECHA<='1/3')", "'1/3' is not a valid date"},
        {"DIA='x'", "'x' is not a valid integer value"},
        {"DIA='40000'", "'40000' is not a valid integer value"},
        {"DIA=True", "'True' is not a valid integer value"},
        {"PAGADO='SI'", "'SI' is not a valid boolean value"},
        {"HORA='25:00'", "'25:00' is not a valid time"},
        {"IMPORTE>'12,5'", "'12,5' is not a valid floating point value"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            // Only EConvertError is caught, which makes the kind of error part of the check. An
            // exception of another kind would leave the loop and fail the whole test, with the
            // later cases not run.
            sqlFor(text);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message().toStdString(), message.toStdString());
        }
    }
}

// The generated SQL run on SQLite over rows with blanks. Dates, times and booleans are stored
// as the engine stores them on SQLite: 'yyyy-MM-dd', 'HH:mm:ss', 0/1.
class FilterOnSqlite : public FilterSql
{
protected:
    // Runs before each test, so each one gets a new table with the same ten rows and cannot see
    // changes made by another.
    void SetUp() override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        // An in-memory SQLite database belongs to its connection and vanishes when that closes.
        // The table can therefore be created each time without dropping an earlier one.
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Dates and times are text columns. In the forms used here, with the largest unit first
        // and fixed widths, comparing the text gives the same order as comparing the moments.
        exec("CREATE TABLE citas (id INTEGER PRIMARY KEY, doctor TEXT, filtro_todos TEXT, nombre TEXT, "
             "notas TEXT, fecha TEXT, hora TEXT, cita TEXT, dia INTEGER, importe REAL, pagado INTEGER, "
             "\"125AD\" TEXT, señalada INTEGER)");
        // clang-format off
        const char* const rows[] = {
            "1, 'PEREZ',  'NO', 'Ana',     NULL, '2024-03-01', '09:00:00', '2024-03-01 09:00:00', 1,  10.0,   1, 'A1', 0",
            "2, 'PEREZ',  'SI', 'O''Brien', 'x', '2024-03-15', '09:30:00', '2024-03-15 09:30:00', 15, 1234.5, 0, NULL, 1",
            "3, 'GARCIA', 'SI', 'Luis',    NULL, '2024-03-31', '10:00:00', '2024-03-31 10:00:00', 31, 0.0,    1, 'B2', NULL",
            "4, 'GARCIA', 'NO', 'Marta',   NULL, '2024-04-01', NULL,       NULL,                  1,  NULL,   NULL, NULL, 0",
            "5, NULL,     'SI', '''; DROP TABLE citas; --', NULL, '2024-02-29', '12:15:00', '2024-02-29 12:15:00', 29, -5.25, 0, NULL, 0",
            "6, NULL,     NULL, NULL,      NULL, NULL,         NULL,       NULL,                  NULL, NULL, NULL, NULL, NULL",
            "7, 'LOPEZ',  NULL, 'Núñez',   NULL, '2023-12-31', '23:59:59', '2023-12-31 23:59:59', 31, 99.99,  1, 'A1', 1",
            "8, 'perez',  'NO', 'ana',     NULL, '2024-03-10', '08:00:00', '2024-03-10 08:00:00', 10, 50.0,   0, NULL, 0",
            "9, 'MARTIN', 'NO', 'Ana',     NULL, '2024-03-10', '18:45:00', '2024-03-10 18:45:00', 10, 50.0,   NULL, 'a1', NULL",
            "10, 'PEREZ', 'NO', 'Pilar',   NULL, NULL,         NULL,       NULL,                  NULL, NULL, NULL, NULL, NULL",
        };
        // clang-format on
        for (const char* row : rows)
            exec(QStringLiteral("INSERT INTO citas VALUES (%1)").arg(QString::fromUtf8(row)));
    }

    // Removing the connection frees its name for the next test. Qt warns if a QSqlDatabase or
    // query still refers to it, which is why the helpers look the connection up by name and hold
    // it only in local variables.
    void TearDown() override { QSqlDatabase::removeDatabase(kConnection); }

    // An ASSERT in a helper returns only from the helper. During SetUp that still suffices,
    // because GoogleTest skips the test body once SetUp has recorded a fatal failure.
    void exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(kConnection));
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    // The bound value in the form the column stores it.
    static QVariant storedForm(const QVariant& value)
    {
        // SQLite compares text with text here, so a bound value must have exactly the layout of
        // the column. HORA<='9:30' yields a QTime that is bound as 09:30:00; left as 9:30 it would
        // sort after 10:00:00, since the character 9 is greater than 1. Numbers and strings need
        // no change and go through the default branch.
        switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return value;
        }
    }

    // Takes a filter text through the complete path: parse, generate, prepare, bind, run. The
    // result is in ascending id order, so the expected lists must be written that way too.
    std::vector<int> idsMatching(const QString& filterText)
    {
        const SqlFragment fragment = sqlFor(filterText);
        QSqlQuery query(QSqlDatabase::database(kConnection));
        if (!query.prepare("SELECT id FROM citas WHERE " + fragment.sql + " ORDER BY id")) {
            // The empty list returned after a failure could equal the expected result of a filter
            // that matches nothing, such as DIA<''. Recording the failure first keeps a broken
            // statement from passing as that case.
            ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << fragment.sql.toStdString();
            return {};
        }
        // Values are added in fragment order and fill the question marks from left to right, so
        // this loop must not skip or reorder any of them.
        for (const QVariant& value : fragment.values)
            query.addBindValue(storedForm(value));
        if (!query.exec()) {
            ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << fragment.sql.toStdString();
            return {};
        }
        std::vector<int> ids;
        while (query.next())
            ids.push_back(query.value(0).toInt());
        return ids;
    }

    // Returns -1 when the count cannot be read, for example because the table is gone. No real
    // count has that value, so the comparison in the test fails as it should.
    int rowCount()
    {
        QSqlQuery query(QSqlDatabase::database(kConnection));
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM citas")) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    inline static const QString kConnection = QStringLiteral("filter_test");
};

// A filter text and the ids of the rows it should select, in ascending order.
struct RowsCase
{
    QString text;
    std::vector<int> ids;
};

void PrintTo(const RowsCase& c, std::ostream* out)
{
    *out << c.text.toStdString();
}

class SelectsRows : public FilterOnSqlite, public ::testing::WithParamInterface<RowsCase>
{
};

TEST_P(SelectsRows, TheDatasetEngineWould)
{
    const RowsCase& c = GetParam();
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(idsMatching(c.text), c.ids);
}

// Rows 5 and 6 have no doctor, so DOCTOR<>'PEREZ' and NOT (DOCTOR='PEREZ') both include them,
// while DOCTOR='GARCIA' would not. Row 8 holds perez in lower case and shows that text is compared
// with regard to case. NOT FECHA<'01/03/2024' keeps rows 6 and 10, which have no date. In the last
// case AND binds first: all of PEREZ (1, 2, 10) plus GARCIA with DIA 1 (4), leaving out row 3,
// whose DIA is 31.
INSTANTIATE_TEST_SUITE_P(
    FilterOnSqlite, SelectsRows,
    ::testing::Values(
        RowsCase{"(DOCTOR='PEREZ')", {1, 2, 10}}, RowsCase{"doctor='PEREZ'", {1, 2, 10}},
        RowsCase{"DOCTOR='perez'", {8}},
        RowsCase{"(DOCTOR='PEREZ') OR (FILTRO_TODOS='SI')", {1, 2, 3, 5, 10}},
        RowsCase{"(DOCTOR<>'PEREZ')", {3, 4, 5, 6, 7, 8, 9}},
        RowsCase{"NOT (DOCTOR='PEREZ')", {3, 4, 5, 6, 7, 8, 9}}, RowsCase{"NOT DOCTOR<>'PEREZ'", {1, 2, 10}},
        RowsCase{"DOCTOR=''", {5, 6}}, RowsCase{"(DOCTOR<>'')", {1, 2, 3, 4, 7, 8, 9, 10}},
        RowsCase{"(FILTRO_TODOS<>'SI')", {1, 4, 6, 7, 8, 9, 10}},
        RowsCase{"(FECHA>='01/03/2024')AND(FECHA<='31/03/2024')", {1, 2, 3, 8, 9}},
        RowsCase{"(FECHA>='1/3/24')and(FECHA<='31-03-2024')", {1, 2, 3, 8, 9}},
        RowsCase{"FECHA<'01/03/2024'", {5, 7}}, RowsCase{"NOT FECHA<'01/03/2024'", {1, 2, 3, 4, 6, 8, 9, 10}},
        RowsCase{"FECHA=''", {6, 10}},
        RowsCase{"(FECHA>='01/03/2024')AND(FECHA<='31/03/2024')AND(DOCTOR='PEREZ')", {1, 2}},
        RowsCase{"(DIA>='05')AND (DIA<='20')", {2, 8, 9}}, RowsCase{"DIA=31", {3, 7}},
        RowsCase{"DIA>=''", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, RowsCase{"DIA<''", {}},
        RowsCase{"HORA>='09:30'", {2, 3, 5, 7, 9}}, RowsCase{"HORA<'9:30'", {1, 8}},
        RowsCase{"CITA>='10/03/2024 08:00'", {2, 3, 8, 9}}, RowsCase{"CITA='15/03/2024 09:30:00'", {2}},
        RowsCase{"IMPORTE>='1,234.50'", {2}}, RowsCase{"IMPORTE<0", {5}},
        RowsCase{"IMPORTE<>0", {1, 2, 4, 5, 6, 7, 8, 9, 10}}, RowsCase{"IMPORTE=50", {8, 9}},
        RowsCase{"PAGADO=True", {1, 3, 7}}, RowsCase{"PAGADO=false", {2, 5, 8}},
        RowsCase{"PAGADO<>True", {2, 4, 5, 6, 8, 9, 10}}, RowsCase{"NOMBRE='O''Brien'", {2}},
        RowsCase{"NOMBRE='Núñez'", {7}}, RowsCase{"NOMBRE='Ana'", {1, 9}}, RowsCase{"NOTAS<>''", {2}},
        RowsCase{"125AD='A1'", {1, 7}}, RowsCase{"SEÑALADA=True", {2, 7}},
        RowsCase{"señalada=False", {1, 4, 5, 8}},
        RowsCase{"(DOCTOR='PEREZ' OR DOCTOR='GARCIA') AND NOT FILTRO_TODOS='SI'", {1, 4, 10}},
        RowsCase{"NOT ((DOCTOR='PEREZ') AND (PAGADO=True))", {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        RowsCase{"DOCTOR='PEREZ' OR DOCTOR='GARCIA' AND DIA=1", {1, 2, 4, 10}}));

// Typed text never reaches the SQL text: a literal that looks like SQL is only compared.
TEST_F(FilterOnSqlite, LiteralThatLooksLikeSqlIsOnlyText)
{
    const QString text = QStringLiteral("NOMBRE='''; DROP TABLE citas; --'");
    const SqlFragment fragment = sqlFor(text);
    EXPECT_FALSE(fragment.sql.contains(QStringLiteral("DROP"))) << fragment.sql.toStdString();
    // Row 5 was inserted with precisely this text as its nombre, so the filter must find that row
    // and no other.
    EXPECT_EQ(idsMatching(text), std::vector<int>{5});
    // The literal is the text x' OR '1'='1, which no row holds. Had it been pasted into the
    // statement, the condition would have been true for all ten rows instead of none.
    EXPECT_EQ(idsMatching(QStringLiteral("NOMBRE='x'' OR ''1''=''1'")), std::vector<int>{});
    // The count shows that the table still exists with all its rows after both queries ran.
    EXPECT_EQ(rowCount(), 10);
}

// The filter texts the windows write, run through the dataset cursor on each engine. Three
// tables stand for the tables the texts filter: the agenda side, billing and budgets, and the
// store. Rows are written by hand as a window would type them: a field left out is never
// written (NULL), a field written as "" is typed blank, which the engine stores as NULL too.
struct FixtureRow
{
    // Primary key of the row, and the number by which the expected results refer to it.
    int numero;
    // Field name and text as typed, the text in UTF-8. A number or date is also given as text and
    // converted by the field when the row is written.
    std::vector<std::pair<const char*, const char*>> values;
};

// A table definition together with its rows. The rows must be listed by ascending NUMERO, because
// EveryRowIsBackWhenTheFilterIsOff compares this order with the order the cursor reads them in.
struct FixtureTable
{
    velmora::db::TableDef def;
    std::vector<FixtureRow> rows;
};

// Puts an integer NUMERO in front of the given fields and makes it the primary key, so the tables
// share one way of naming their rows. The given fields must not include a NUMERO of their own.
velmora::db::TableDef numberedTable(const char* name, std::vector<velmora::db::FieldDef> fields)
{
    velmora::db::TableDef def;
    def.name = QString::fromLatin1(name);
    def.fields = {{QStringLiteral("NUMERO"), FieldType::Integer}};
    def.fields.insert(def.fields.end(), fields.begin(), fields.end());
    def.primaryKey = {QStringLiteral("NUMERO")};
    return def;
}

// Built on the first call and then shared, so the rows written in SetUp and those the tests
// compare against are the same data. Many rows sit just beside a limit. Facturacion has 31/01,
// 01/02, 29/02 and 01/03 around a February filter. Agenda row 7 holds 9:30 where row 1 holds
// 09:30, and row 4 holds perez. Almacen has articles 00000150, 00000151 and an unpadded 150. Each
// table also has a row with nothing, or only a blank, beside its number. Changing a value here
// usually means recomputing lists in tableRowsCases.
const std::vector<FixtureTable>& fixtureTables()
{
    // clang-format off
    static const std::vector<FixtureTable> tables = {
        {numberedTable("Agenda", {{"DOCTOR", FieldType::String, 30}, {"USUARIO", FieldType::String, 30},
                                  {"FILTRO_TODOS", FieldType::String, 2}, {"DIA", FieldType::Integer},
                                  {"MES", FieldType::Integer}, {"ANIO", FieldType::Integer},
                                  {"HORA", FieldType::String, 5}, {"CODIGO_PACIENTE", FieldType::String, 10},
                                  {"CONSULTA", FieldType::String, 10}, {"NUMERO_EXPLORACION", FieldType::String, 16},
                                  {"NOMBRE_INFORME", FieldType::String, 70}, {"NOMBRE_TRATAMIENTO", FieldType::String, 60},
                                  {"NUMERO_AUDIOMETRIA", FieldType::String, 16}}),
         {
             {1, {{"DOCTOR", "PEREZ"}, {"USUARIO", "PEREZ"}, {"FILTRO_TODOS", "NO"}, {"DIA", "5"}, {"MES", "3"},
                  {"ANIO", "2024"}, {"HORA", "09:30"}, {"CODIGO_PACIENTE", "00012"}, {"CONSULTA", "050324"},
                  {"NUMERO_EXPLORACION", "0000000000000042"}, {"NOMBRE_INFORME", "Informe de alta"},
                  {"NOMBRE_TRATAMIENTO", "Peeling químico"}, {"NUMERO_AUDIOMETRIA", "0000000000000003"}}},
             {2, {{"DOCTOR", "PEREZ"}, {"USUARIO", "GARCIA"}, {"FILTRO_TODOS", "SI"}, {"DIA", "20"}, {"MES", "3"},
                  {"ANIO", "2024"}, {"HORA", "10:00"}, {"CODIGO_PACIENTE", "00050"}, {"CONSULTA", "060324"},
                  {"NUMERO_EXPLORACION", "0000000000000043"}, {"NOMBRE_INFORME", "Informe de ALTA"},
                  {"NOMBRE_TRATAMIENTO", "Peeling quimico"}, {"NUMERO_AUDIOMETRIA", "0000000000000030"}}},
             {3, {{"DOCTOR", "GARCIA"}, {"USUARIO", ""}, {"FILTRO_TODOS", "SI"}, {"DIA", "21"}, {"MES", "3"},
                  {"ANIO", "2024"}, {"HORA", "09:30"}, {"CODIGO_PACIENTE", "00012"}, {"CONSULTA", "050323"},
                  {"NUMERO_EXPLORACION", ""}, {"NOMBRE_INFORME", "Informe de alta"}, {"NOMBRE_TRATAMIENTO", ""},
                  {"NUMERO_AUDIOMETRIA", ""}}},
             {4, {{"DOCTOR", "perez"}, {"FILTRO_TODOS", "NO"}, {"DIA", "4"}, {"MES", "3"}, {"ANIO", "2024"},
                  {"HORA", "09:30"}, {"CODIGO_PACIENTE", "00001"}, {"CONSULTA", "050324"},
                  {"NUMERO_EXPLORACION", "42"}, {"NOMBRE_TRATAMIENTO", "Peeling químico"},
                  {"NUMERO_AUDIOMETRIA", "3"}}},
             {5, {{"DOCTOR", ""}, {"USUARIO", "PEREZ"}, {"DIA", "5"}, {"MES", "4"}, {"ANIO", "2024"},
                  {"HORA", "09:30"}, {"CODIGO_PACIENTE", "00020"}}},
             {6, {{"DOCTOR", "PEREZ"}, {"USUARIO", "LOPEZ"}, {"DIA", "5"}, {"MES", "3"}, {"ANIO", "2023"},
                  {"HORA", "09:30"}, {"CODIGO_PACIENTE", "00030"}}},
             {7, {{"DOCTOR", "PEREZ"}, {"USUARIO", ""}, {"FILTRO_TODOS", "NO"}, {"DIA", "5"}, {"MES", "3"},
                  {"ANIO", "2024"}, {"HORA", "9:30"}, {"CODIGO_PACIENTE", "00051"}}},
             {8, {{"FILTRO_TODOS", "SI"}, {"DIA", "10"}, {"MES", "3"}, {"ANIO", "2024"}, {"HORA", "11:00"},
                  {"CODIGO_PACIENTE", "00001"}}},
             {9, {{"DOCTOR", "LOPEZ"}, {"USUARIO", "GARCIA"}, {"FILTRO_TODOS", "NO"}, {"MES", "3"}, {"ANIO", "2022"},
                  {"CODIGO_PACIENTE", "00012"}, {"CONSULTA", "050324"}, {"NUMERO_EXPLORACION", "0000000000000042"}}},
             {10, {}},
             {11, {{"DOCTOR", "GARCIA"}, {"USUARIO", "GARCIA"}, {"FILTRO_TODOS", "NO"}, {"DIA", "12"}, {"MES", "3"},
                   {"ANIO", "2025"}, {"HORA", "12:00"}, {"CODIGO_PACIENTE", "00000"}, {"CONSULTA", "050324"}}},
         }},
        {numberedTable("Facturacion", {{"FECHA", FieldType::Date}, {"COMPANIA", FieldType::Integer},
                                       {"CODIGO_PRUEBA", FieldType::Integer}, {"DOCTOR", FieldType::String, 30},
                                       {"CODIGO_PACIENTE", FieldType::String, 10}, {"SIN_CARGO", FieldType::String, 2},
                                       {"ACEPTADO", FieldType::String, 2}, {"REALIZADO", FieldType::String, 2},
                                       {"NUMERO_PRESUPUESTO", FieldType::String, 10},
                                       {"FECHA_PRESUPUESTO", FieldType::Date}, {"FECHA_VALIDEZ", FieldType::Date}}),
         {
             {1, {{"FECHA", "31/01/2024"}, {"COMPANIA", "3"}, {"CODIGO_PRUEBA", "17"}, {"DOCTOR", "PEREZ"},
                  {"CODIGO_PACIENTE", "00012"}, {"SIN_CARGO", "NO"}, {"ACEPTADO", "SI"}, {"REALIZADO", "NO"},
                  {"NUMERO_PRESUPUESTO", "0000000007"}, {"FECHA_PRESUPUESTO", "01/03/2004"},
                  {"FECHA_VALIDEZ", "01/04/2004"}}},
             {2, {{"FECHA", "01/02/2024"}, {"COMPANIA", "3"}, {"CODIGO_PRUEBA", "17"}, {"DOCTOR", "PEREZ"},
                  {"CODIGO_PACIENTE", "00012"}, {"SIN_CARGO", "SI"}, {"ACEPTADO", "NO"}, {"REALIZADO", "SI"},
                  {"NUMERO_PRESUPUESTO", "0000000007"}, {"FECHA_PRESUPUESTO", "29/02/2004"},
                  {"FECHA_VALIDEZ", "31/03/2004"}}},
             {3, {{"FECHA", "29/02/2024"}, {"COMPANIA", "2"}, {"CODIGO_PRUEBA", "1"}, {"DOCTOR", "GARCIA"},
                  {"CODIGO_PACIENTE", "00012"}, {"SIN_CARGO", ""}, {"ACEPTADO", "SI"}, {"REALIZADO", ""},
                  {"NUMERO_PRESUPUESTO", "0000000007"}, {"FECHA_PRESUPUESTO", "31/03/2004"},
                  {"FECHA_VALIDEZ", "30/04/2004"}}},
             {4, {{"FECHA", "01/03/2024"}, {"COMPANIA", "1"}, {"CODIGO_PRUEBA", "99"}, {"DOCTOR", "PEREZ"},
                  {"CODIGO_PACIENTE", "00001"}, {"NUMERO_PRESUPUESTO", "0000000008"},
                  {"FECHA_PRESUPUESTO", "15/03/2004"}, {"FECHA_VALIDEZ", "15/05/2004"}}},
             {5, {{"FECHA", "31/03/2024"}, {"COMPANIA", "20"}, {"CODIGO_PRUEBA", "100"}, {"DOCTOR", "GARCIA"},
                  {"CODIGO_PACIENTE", "00050"}, {"SIN_CARGO", "SI"}, {"ACEPTADO", "SI"}, {"REALIZADO", "SI"},
                  {"NUMERO_PRESUPUESTO", "0000000007"}, {"FECHA_PRESUPUESTO", "01/04/2004"},
                  {"FECHA_VALIDEZ", "01/05/2004"}}},
             {6, {{"FECHA", "01/04/2024"}, {"COMPANIA", "21"}, {"CODIGO_PRUEBA", "0"}, {"DOCTOR", "LOPEZ"},
                  {"CODIGO_PACIENTE", "00051"}, {"SIN_CARGO", "NO"}, {"ACEPTADO", "NO"}, {"REALIZADO", "NO"},
                  {"FECHA_PRESUPUESTO", "10/03/2004"}, {"FECHA_VALIDEZ", "10/04/2004"}}},
             {7, {{"FECHA", "31/12/2024"}, {"COMPANIA", "0"}, {"CODIGO_PRUEBA", "50"}, {"DOCTOR", ""},
                  {"CODIGO_PACIENTE", "00000"}, {"FECHA_PRESUPUESTO", "20/03/2004"},
                  {"FECHA_VALIDEZ", "20/04/2004"}}},
             {8, {{"FECHA", "01/01/2025"}, {"COMPANIA", "5"}, {"CODIGO_PRUEBA", "17"}, {"DOCTOR", "PEREZ"},
                  {"CODIGO_PACIENTE", "0012"}}},
             {9, {{"FECHA", ""}}},
             {10, {{"FECHA", "15/03/2024"}, {"DOCTOR", "PEREZ"}, {"CODIGO_PACIENTE", "00012"},
                   {"NUMERO_PRESUPUESTO", "0000000007"}}},
             {11, {{"FECHA", "31/12/2023"}, {"COMPANIA", "3"}, {"CODIGO_PRUEBA", "5"}, {"DOCTOR", "PEREZ"},
                   {"CODIGO_PACIENTE", "00013"}}},
         }},
        {numberedTable("Almacen", {{"FUNGIBLE", FieldType::String, 2}, {"LABORATORIOS", FieldType::String, 2},
                                   {"CODIGO_PROVEEDOR", FieldType::String, 10}, {"NUMERO_PEDIDO", FieldType::String, 10},
                                   {"ACEPTADO", FieldType::String, 2}, {"REALIZADO", FieldType::String, 2},
                                   {"FECHA_PEDIDO", FieldType::Date}, {"FECHA_ENTRADA", FieldType::Date},
                                   {"FECHA_SALIDA", FieldType::Date}, {"CODIGO_ARTICULO", FieldType::String, 8}}),
         {
             {1, {{"FUNGIBLE", "SI"}, {"LABORATORIOS", "NO"}, {"CODIGO_PROVEEDOR", "00003"},
                  {"NUMERO_PEDIDO", "0000000012"}, {"ACEPTADO", "SI"}, {"REALIZADO", "NO"},
                  {"FECHA_PEDIDO", "01/03/2004"}, {"FECHA_ENTRADA", "01/03/2004"}, {"FECHA_SALIDA", "01/03/2004"},
                  {"CODIGO_ARTICULO", "00000001"}}},
             {2, {{"FUNGIBLE", "NO"}, {"LABORATORIOS", "SI"}, {"CODIGO_PROVEEDOR", "00003"},
                  {"NUMERO_PEDIDO", "0000000012"}, {"ACEPTADO", "NO"}, {"REALIZADO", "SI"},
                  {"FECHA_PEDIDO", "31/03/2004"}, {"FECHA_ENTRADA", "31/03/2004"}, {"FECHA_SALIDA", "31/03/2004"},
                  {"CODIGO_ARTICULO", "00000150"}}},
             {3, {{"FUNGIBLE", ""}, {"LABORATORIOS", ""}, {"CODIGO_PROVEEDOR", "00004"},
                  {"NUMERO_PEDIDO", "0000000012"}, {"ACEPTADO", "SI"}, {"REALIZADO", ""},
                  {"FECHA_PEDIDO", "29/02/2004"}, {"FECHA_ENTRADA", "01/04/2004"}, {"FECHA_SALIDA", "29/02/2004"},
                  {"CODIGO_ARTICULO", "00000151"}}},
             {4, {{"CODIGO_PROVEEDOR", "00007"}, {"NUMERO_PEDIDO", "0000000013"}, {"FECHA_PEDIDO", "15/03/2004"},
                  {"FECHA_SALIDA", "01/04/2004"}, {"CODIGO_ARTICULO", "00000100"}}},
             {5, {{"FUNGIBLE", "si"}, {"LABORATORIOS", "SI"}, {"CODIGO_PROVEEDOR", "00001"},
                  {"NUMERO_PEDIDO", "0000000012"}, {"FECHA_PEDIDO", "01/04/2004"}, {"FECHA_ENTRADA", "15/03/2004"},
                  {"FECHA_SALIDA", "15/03/2004"}, {"CODIGO_ARTICULO", "00000099"}}},
             {6, {{"FUNGIBLE", "SI"}, {"CODIGO_PROVEEDOR", "00008"}, {"ACEPTADO", "SI"},
                  {"FECHA_PEDIDO", "10/03/2004"}, {"FECHA_ENTRADA", "10/03/2004"}, {"CODIGO_ARTICULO", "150"}}},
             {7, {{"CODIGO_PROVEEDOR", "00000"}, {"ACEPTADO", "SI"}, {"FECHA_PEDIDO", "20/03/2004"},
                  {"FECHA_ENTRADA", "20/03/2004"}, {"FECHA_SALIDA", "20/03/2004"}, {"CODIGO_ARTICULO", "00000000"}}},
             {8, {}},
         }},
    };
    // clang-format on
    return tables;
}

struct TableRowsCase
{
    // Must equal the name of one of the fixture tables, since it is the key used to find the open
    // table.
    const char* table;
    const char* text;
    std::vector<int> rows; // NUMERO of each row the filter lets through, in key order
};

// String fields compare as text and integer fields as numbers. CODIGO_ARTICULO from 00000001 to
// 00000150 gives 1, 2, 4 and 5; row 6 holds 150, which sorts after the upper limit because 1 is
// greater than 0 in the first character. COMPANIA from 1 to 20 keeps row 8 with company 5, though
// as text 5 would sort after 20. A comparison with <> keeps nulls: REALIZADO<>'SI' drops only rows
// 2 and 5.
const std::vector<TableRowsCase>& tableRowsCases()
{
    // A collected text must be repeated here character for character, spaces included, and only
    // once, because EveryCollectedTextHasHandWrittenExpectedRows counts exact matches across the
    // whole list, extra shapes included.
    static const std::vector<TableRowsCase> cases = {
        // The collected texts, each against the table it filters.
        {"Agenda", "(DOCTOR='PEREZ')", {1, 2, 6, 7}},
        {"Agenda", "(USUARIO='PEREZ')", {1, 5}},
        {"Agenda", "(DOCTOR='')", {5, 8, 10}},
        {"Agenda", "(USUARIO='')", {3, 4, 7, 8, 10}},
        {"Agenda", "(DOCTOR='PEREZ') OR (FILTRO_TODOS='SI')", {1, 2, 3, 6, 7, 8}},
        {"Agenda",
         "(DIA>='05')AND (DIA<='20')AND (MES>='03')AND (MES<='03')AND (ANIO>='2024')AND (ANIO<='2024')AND "
         "(CODIGO_PACIENTE>='00001')AND (CODIGO_PACIENTE<='00050')",
         {1, 2, 8}},
        {"Agenda", "(HORA='09:30')AND(ANIO='2024')AND(MES='3')AND(DIA='5')AND(DOCTOR='PEREZ')", {1}},
        {"Agenda", "(MES='3')AND(ANIO='2024')AND(DOCTOR='PEREZ')", {1, 2, 7}},
        {"Agenda", "(ANIO>='2023')AND(ANIO<='2024')", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Agenda", "(CODIGO_PACIENTE='00012')AND(CONSULTA='050324')", {1, 9}},
        {"Agenda", "(NUMERO_EXPLORACION='0000000000000042')", {1, 9}},
        {"Agenda", "NOMBRE_INFORME='Informe de alta'", {1, 3}},
        {"Agenda", "NOMBRE_TRATAMIENTO='Peeling químico'", {1, 4}},
        {"Agenda", "(USUARIO<>'')", {1, 2, 5, 6, 9, 11}},
        {"Agenda", "(NUMERO_AUDIOMETRIA='0000000000000003')", {1}},
        {"Facturacion", "(FECHA>='01/02/2024')AND(FECHA<='29/02/2024')", {2, 3}},
        {"Facturacion", "(FECHA>='01/02/2024')AND(FECHA<='29/02/2024')AND (COMPANIA='3')", {2}},
        {"Facturacion", "(CODIGO_PRUEBA='17')", {1, 2, 8}},
        {"Facturacion", "(FECHA>='01/03/2024')and(FECHA<='31/03/2024')", {4, 5, 10}},
        {"Facturacion",
         "(FECHA>='01/03/2024')AND(FECHA<='31/03/2024')AND(COMPANIA>='1')AND(COMPANIA<='20')",
         {4, 5}},
        {"Facturacion",
         "(FECHA>='01/03/2024')AND(FECHA<='31/03/"
         "2024')AND(COMPANIA>='1')AND(COMPANIA<='20')AND(DOCTOR='PEREZ')",
         {4}},
        {"Facturacion", "(COMPANIA>='1')AND(COMPANIA<='20')", {1, 2, 3, 4, 5, 8, 11}},
        {"Facturacion", "(CODIGO_PACIENTE='00012')", {1, 2, 3, 10}},
        {"Facturacion", "(CODIGO_PACIENTE='00012')AND(SIN_CARGO<>'SI')", {1, 3, 10}},
        {"Facturacion", "(CODIGO_PACIENTE='00012')AND(ACEPTADO='SI')", {1, 3}},
        {"Facturacion", "(NUMERO_PRESUPUESTO='0000000007')AND(REALIZADO<>'SI')", {1, 3, 10}},
        {"Facturacion", "(REALIZADO<>'SI')", {1, 3, 4, 6, 7, 8, 9, 10, 11}},
        {"Facturacion",
         "(CODIGO_PACIENTE>='00001')AND(CODIGO_PACIENTE<='00050')AND (FECHA_PRESUPUESTO>='01/03/2004')AND "
         "(FECHA_PRESUPUESTO<='31/03/2004')",
         {1, 3, 4}},
        {"Facturacion",
         "(CODIGO_PACIENTE>='00001')AND(CODIGO_PACIENTE<='00050')AND (FECHA_VALIDEZ>='01/04/2004')AND "
         "(FECHA_VALIDEZ<='30/04/2004')",
         {1, 3}},
        {"Facturacion",
         "(FECHA>='01/01/2024')AND(FECHA<='31/12/2024')AND(CODIGO_PRUEBA>='1')AND(CODIGO_PRUEBA<='99')",
         {1, 2, 3, 4, 7}},
        {"Almacen", "(FUNGIBLE='SI')", {1, 6}},
        {"Almacen", "(FUNGIBLE<>'SI')", {2, 3, 4, 5, 7, 8}},
        {"Almacen", "(LABORATORIOS='SI')", {2, 5}},
        {"Almacen", "(LABORATORIOS<>'SI')", {1, 3, 4, 6, 7, 8}},
        {"Almacen", "(CODIGO_PROVEEDOR='00003')AND(ACEPTADO='SI')", {1}},
        {"Almacen", "(CODIGO_PROVEEDOR='00004')", {3}},
        {"Almacen", "(NUMERO_PEDIDO='0000000012')AND(REALIZADO<>'SI')", {1, 3, 5}},
        {"Almacen",
         "(FECHA_PEDIDO>='01/03/2004')AND(FECHA_PEDIDO<='31/03/2004')AND(CODIGO_PROVEEDOR>='00001')AND("
         "CODIGO_PROVEEDOR<='00007')",
         {1, 2, 4}},
        {"Almacen",
         "(FECHA_ENTRADA>='01/03/2004')AND(FECHA_ENTRADA<='31/03/2004')AND(CODIGO_PROVEEDOR>='00001')AND("
         "CODIGO_PROVEEDOR<='00007')",
         {1, 2, 5}},
        {"Almacen", "(CODIGO_ARTICULO>='00000001')AND(CODIGO_ARTICULO<='00000150')", {1, 2, 4, 5}},
        {"Almacen", "(FECHA_SALIDA>='01/03/2004')AND(FECHA_SALIDA<='31/03/2004')", {1, 2, 5, 7}},
        // The same shapes written the other ways the parser takes: lower-case "or" and "and",
        // no spaces, bare comparisons, a zero-padded number against an integer field, a blank
        // date.
        {"Agenda", "(DOCTOR='PEREZ') or (FILTRO_TODOS='SI')", {1, 2, 3, 6, 7, 8}},
        {"Agenda", "(DOCTOR='PEREZ')OR(FILTRO_TODOS='SI')", {1, 2, 3, 6, 7, 8}},
        {"Agenda", "DOCTOR='PEREZ' and DIA='05'", {1, 6, 7}},
        {"Agenda", "(DIA='05')", {1, 5, 6, 7}},
        {"Agenda", "(FILTRO_TODOS<>'SI')", {1, 4, 5, 6, 7, 9, 10, 11}},
        {"Facturacion", "(COMPANIA='03')", {1, 2, 11}},
        {"Facturacion", "FECHA=''", {9}},
        {"Almacen", "(FUNGIBLE<>'SI')and(LABORATORIOS<>'SI')", {3, 4, 7, 8}},
        {"Almacen", "(FUNGIBLE='SI') or (LABORATORIOS='SI')", {1, 2, 5, 6}},
    };
    return cases;
}

// Also used by the trace in EveryTextLetsThroughTheHandWrittenRows. The table name comes first
// because a text alone does not say which rows it ran over.
void PrintTo(const TableRowsCase& c, std::ostream* out)
{
    *out << c.table << ": " << c.text;
}

// Every text the windows write has its hand-written rows above.
TEST(FilterRows, EveryCollectedTextHasHandWrittenExpectedRows)
{
    // Links the collected list to the cases below it: a text added to the list fails here until
    // someone works out its rows. If the list cannot be read, the loop is empty but the failure
    // has already been recorded by collectedFilterTexts.
    for (const QString& text : collectedFilterTexts()) {
        SCOPED_TRACE(text.toStdString());
        // Matches are counted instead of stopping at the first. Zero means a text without expected
        // rows, and two means a repeated entry, whose lists could contradict each other.
        int found = 0;
        for (const TableRowsCase& c : tableRowsCases())
            found += QString::fromUtf8(c.text) == text;
        EXPECT_EQ(found, 1);
    }
}

// Creates and fills the fixture tables through the dataset classes, then filters them by moving
// the cursor. Unlike FilterOnSqlite, it writes no SQL of its own, so it also covers how values are
// stored and how the table applies the filter.
class FilterThroughTable : public velmora::test::EngineTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first, because the loop below already uses its db.
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp ends only that function. Without this
        // check the code would carry on and use db although the preparation did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const FixtureTable& fixture : fixtureTables()) {
            // The table has to exist in the database before a Table can be opened on it.
            velmora::db::createTable(*db, fixture.def);
            auto table = std::make_unique<velmora::db::Table>(*db, fixture.def);
            table->Open();
            for (const FixtureRow& row : fixture.rows) {
                // Each row is a complete Append and Post pair. Fields the fixture does not mention
                // are not touched in between, which is how they stay NULL.
                table->Append();
                table->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(row.numero);
                // All values go through setAsString, so the field does the conversion: 31/01/2024
                // into a date, 3 into an integer. This follows the path of typed input, blanks
                // included.
                for (const auto& [field, text] : row.values)
                    table->FieldByName(QString::fromLatin1(field))->setAsString(QString::fromUtf8(text));
                table->Post();
            }
            // The map takes ownership and keeps the table open, so the tests can start filtering
            // at once.
            tables[fixture.def.name] = std::move(table);
        }
    }

    // NUMERO of each row from First to Eof.
    static std::vector<int> numbers(velmora::db::Table& table)
    {
        // Starts from First, so it does not matter where the cursor stood, and leaves it at the
        // end. If the filter lets no row through, Eof holds straight away and the list is empty.
        std::vector<int> out;
        for (table.First(); !table.Eof(); table.Next())
            out.push_back(int(table.FieldByName(QStringLiteral("NUMERO"))->AsInteger()));
        return out;
    }

    // The open tables by name. The tests use at, which throws for an unknown name, where the index
    // operator would insert a null pointer.
    std::map<QString, std::unique_ptr<velmora::db::Table>> tables;
};

TEST_P(FilterThroughTable, EveryTextLetsThroughTheHandWrittenRows)
{
    // All cases share the same open tables, so the filter of the previous case on a table is still
    // set when the next one begins.
    for (const TableRowsCase& c : tableRowsCases()) {
        SCOPED_TRACE(::testing::PrintToString(c));
        velmora::db::Table& table = *tables.at(QString::fromLatin1(c.table));
        // The filter is switched off before its text changes and on again afterwards. Each case
        // thus starts from the unfiltered table, and the old text is not in force while the new
        // one is set.
        table.setFiltered(false);
        table.setFilter(QString::fromUtf8(c.text));
        table.setFiltered(true);
        EXPECT_EQ(numbers(table), c.rows);
        // The count must cover only the rows that pass the filter, not those in the table: 4 for
        // DOCTOR='PEREZ' on Agenda, which holds 11.
        EXPECT_EQ(table.RecordCount(), qint64(c.rows.size()));
        // From the end too: the same rows backwards, the filter applied to each step.
        std::vector<int> backwards;
        // Rows arrive last to first, and inserting each at the front restores key order. For the
        // list 1, 2, 6, 7 the cursor visits 7, 6, 2, 1, so the result can be compared with the
        // same expected list.
        for (table.Last(); !table.Bof(); table.Prior())
            backwards.insert(backwards.begin(),
                             int(table.FieldByName(QStringLiteral("NUMERO"))->AsInteger()));
        EXPECT_EQ(backwards, c.rows);
    }
}

TEST_P(FilterThroughTable, EveryRowIsBackWhenTheFilterIsOff)
{
    for (const FixtureTable& fixture : fixtureTables()) {
        SCOPED_TRACE(fixture.def.name.toStdString());
        velmora::db::Table& table = *tables.at(fixture.def.name);
        table.setFilter(QStringLiteral("(NUMERO='1')"));
        table.setFiltered(true);
        // Proves that the filter was in force before it is switched off. Otherwise a filter that
        // did nothing would let the final comparison pass.
        ASSERT_EQ(table.RecordCount(), 1);
        // Only the switch changes; the filter text stays set. The rows must come back although a
        // text is still there.
        table.setFiltered(false);
        std::vector<int> all;
        // The expected list is taken from the fixture, so rows added there are covered without a
        // change here.
        for (const FixtureRow& row : fixture.rows)
            all.push_back(row.numero);
        EXPECT_EQ(numbers(table), all);
    }
}

// A TEST_P suite runs only once it has been instantiated with parameters, and this line does that
// for the tests above, once for each engine.
VELMORA_ENGINE_TESTS(FilterThroughTable);

} // namespace
