/*
 * Checks the message tables in two ways: directly, by comparing numbers and texts with expected
 * values, and indirectly, by scanning the program's sources for calls that show a numbered
 * message. In the scan, numberedMessageCalls turns source text into MessageCall records, numbersIn
 * reads the possible numbers out of each recorded argument, and problemsIn looks them up through
 * hasText and returns one line per problem. The scan is first tried on a small sample with known
 * mistakes, then run over the real source folders, where the list of problems must be empty.
 */
#include "core/Mensajes.h"
#include "support/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Expands ranges whose two ends are both included, so {1, 3} gives 1, 2, 3 and a single number is
// written {1000, 1000}. The numbers come out in the order of the ranges.
QList<int> numbersFrom(std::initializer_list<std::pair<int, int>> ranges)
{
    QList<int> numbers;
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n)
            numbers.append(n);
    return numbers;
}

} // namespace

// List equality also compares order, so the ranges must follow the order in which the tables
// report their numbers. Adding or removing an entry means changing the ranges here; the gaps, such
// as 47 or 131, are part of what is checked.
TEST(Mensajes, EveryNumberHasItsEntryAndNoOther)
{
    EXPECT_EQ(informationMessageNumbers(), numbersFrom({{1, 46},
                                                        {48, 69},
                                                        {91, 92},
                                                        {94, 98},
                                                        {100, 130},
                                                        {132, 157},
                                                        {202, 205},
                                                        {1052, 1052},
                                                        {2000, 2003},
                                                        {20000, 20000}}));
    EXPECT_EQ(questionNumbers(), numbersFrom({{1, 50}, {1000, 1000}}));
    EXPECT_EQ(question2Numbers(), numbersFrom({{1, 4}}));
}

// One message with the exact result expected for it. The inserted text may end up in the title
// (122), in a line (9) or in neither: message 53 is given "ignorado" and must not show it. An
// empty list of lines (203) differs from a list holding one empty line (139).
struct InformationCase
{
    int number;
    QString inserted;
    QString title;
    QStringList lines;
};

// Names a failing case by its message number, which is enough to find it and avoids printing every
// field.
void PrintTo(const InformationCase& c, std::ostream* out)
{
    *out << "message " << c.number;
}

class InformationTexts : public ::testing::TestWithParam<InformationCase>
{
};

TEST_P(InformationTexts, TitleAndLinesAreExact)
{
    const InformationCase& c = GetParam();
    const std::optional<InformationMessage> message = informationMessage(c.number, c.inserted);
    // The optional is dereferenced below, so a missing message has to end the test here.
    ASSERT_TRUE(message.has_value()) << c.number;
    EXPECT_EQ(message->title, c.title) << c.number;
    EXPECT_EQ(message->lines, c.lines) << c.number;
}

// Inserted texts in the middle and at the end of lines and titles, empty lines, leading and
// trailing spaces, a text with "%" in it, a message without lines and one with a single empty line.
INSTANTIATE_TEST_SUITE_P(
    Mensajes, InformationTexts,
    ::testing::Values(
        InformationCase{1,
                        {},
                        QStringLiteral("Código de paciente duplicado"),
                        {QStringLiteral("  Ha sido creado un nuevo paciente con el mismo código"),
                         QStringLiteral("de un paciente ya existente en la base de datos."), QString(),
                         QStringLiteral("  Cambie el código del paciente por otro inexistente.")}},
        InformationCase{2,
                        QStringLiteral("27:10"),
                        QStringLiteral("Formato horario erróneo"),
                        {QStringLiteral("  La hora  (27:10)  introducida no es correcta, ha de"),
                         QStringLiteral("seguir el formato: hh:mm (h = hora ; m = minutos)."), QString(),
                         QStringLiteral("  Ejemplos de formatos válidos: 12:25 ; 20:30 ; _9:30 "),
                         QStringLiteral("  Ejemplos de formatos erróneos: 1_:25 ; __:30 ; 27:10")}},
        InformationCase{9,
                        QStringLiteral("15/03/2024"),
                        QStringLiteral("No existen citas previas para este día"),
                        {QStringLiteral("  La consulta del día 15/03/2024 no contiene ninguna cita previa")}},
        InformationCase{
            15,
            QStringLiteral("Marzo"),
            QStringLiteral("Existen datos de citas para el mes seleccionado"),
            {QStringLiteral("  El mes de Marzo contiene citas a pacientes ya "),
             QStringLiteral("establecidas. Si continua puede causar pérdidas de alguna cita de consulta."),
             QString(), QStringLiteral(" Por ejemplo: si el mes estaba configurado de 9 a 2 de la"),
             QStringLiteral("mañana y ya existía una cita a las 9 horas, si anulamos"),
             QStringLiteral("el mes y lo volvemos a reconfigurar desde las 10 horas"),
             QStringLiteral("de la mañana, entonces perderemos la posibilidad de"),
             QStringLiteral("acceder a la información de la cita establecida a las"),
             QStringLiteral("9 horas.")}},
        InformationCase{
            31,
            QStringLiteral("2"),
            QStringLiteral("Clave Incorrecta"),
            {QStringLiteral("  Ha sido introducida una clave de usuario que no concuerda con ninguna "
                            "clave predefinida. Vuelva a intentarlo. Le restan  2 intentos más.")}},
        InformationCase{
            40,
            {},
            QStringLiteral("Fallo al grabar el informe actual "),
            {QStringLiteral("  No es posible grabar el fichero que contiene los datos de"),
             QStringLiteral("el informe actual."),
             QStringLiteral("  El fallo puede deberse a que el nombre asignado al informe contiene "
                            "caracteres especiales, tales como /, &, %,... o al insuficiente "
                            "espacio en el disco duro. ")}},
        InformationCase{
            53,
            QStringLiteral("ignorado"),
            QStringLiteral("Registro editado por otro usuario"),
            {QStringLiteral("  El registro de la base de datos que está usted utilizando está siendo "
                            "editado en estos momentos por otro usuario de la aplicación. Espere "
                            "unos instantes.")}},
        InformationCase{
            122,
            QStringLiteral("12"),
            QStringLiteral("Exportadas 12 imágenes"),
            {QStringLiteral("  Se ha exportado las imágenes correctamente a la carpeta seleccionada.")}},
        InformationCase{139, {}, QStringLiteral("No existen Pedidos que validar"), {QString()}},
        InformationCase{144,
                        {},
                        QStringLiteral("El paciente no tiene trabajos pendientes  "),
                        {QStringLiteral("No existen trabajos para Cobrar  ")}},
        InformationCase{203, {}, QStringLiteral("El correo ha sido enviado satisfactoriamente."), {}},
        InformationCase{
            20000,
            {},
            QStringLiteral("¡Cierre Velmora antes de APAGAR WINDOWS!"),
            {QStringLiteral("  Debe cerrar el programa Velmora antes de proceder a cerrar windows.")}}));

// The second line is compared only up to the menu path's first step, so the wording after it can
// change without touching this test.
TEST(Mensajes, VademecumMessageNamesNoOutsideProduct)
{
    const std::optional<InformationMessage> message = informationMessage(36);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->title, QStringLiteral("Fallo al abrir el Vademecum"));
    ASSERT_EQ(message->lines.size(), 2);
    EXPECT_EQ(message->lines.at(0),
              QStringLiteral("  No es posible abrir el fichero ejecutable de la aplicación Vademecum."));
    EXPECT_TRUE(
        message->lines.at(1).startsWith(QStringLiteral("  Vaya a la opción del menú: Configurar ---> ")));
}

// The functions return optionals, and comparing one with a string succeeds only if it holds a
// value. Questions 10 and 26 share one text, so they are compared with each other.
TEST(Mensajes, QuestionTexts)
{
    EXPECT_EQ(questionText(1), QStringLiteral("¿Borrar el paciente actualmente activo?"));
    EXPECT_EQ(questionText(23), QStringLiteral("¡Existen Tarifas para la Compañia!. ¿Borrar?"));
    EXPECT_EQ(questionText(26), questionText(10));
    EXPECT_EQ(questionText(41), QStringLiteral("¡Existen Tarifas para el Tipo de Tarifa!. ¿Borrar?"));
    EXPECT_EQ(questionText(50), QStringLiteral("Ha marcado los 2 tipos de permisos. ¿Desea continuar?"));
    EXPECT_EQ(questionText(1000), QStringLiteral("¿Grabar el Vídeo a CD?"));
    EXPECT_EQ(question2Text(1), QStringLiteral("Código de Paciente NULO, ¿Desea continuar?"));
    EXPECT_EQ(question2Text(4), QStringLiteral("¿Aceptar el presupuesto seleccionado?"));
}

// The numbers sit mostly at the edges of the ranges: 47 and 131 are single gaps, 70 follows 69,
// 201 precedes 202, 51 follows 50, 999 precedes 1000 and 5 follows 4. Passing an inserted text
// must not make a message appear for a number without an entry.
TEST(Mensajes, NumbersWithoutEntryHaveNoText)
{
    for (int number : {0, -1, 47, 70, 131, 201, 9999}) {
        EXPECT_FALSE(informationMessage(number, QStringLiteral("x")).has_value()) << number;
    }
    for (int number : {0, 51, 999}) {
        EXPECT_FALSE(questionText(number).has_value()) << number;
    }
    for (int number : {0, 5}) {
        EXPECT_FALSE(question2Text(number).has_value()) << number;
    }
}

// --- Every numbered message the program shows has a text -----------------------------------
//
// The program shows a numbered message by calling PonerMensaje on one of the three long-lived
// dialogs (MensajeInformacion, MensajePregunta, MensajePregunta2). The check reads every source
// of the program, finds those calls and looks each number up in the dialog's own table, so a
// window added later is covered without anyone keeping a list. A number must be written as a
// literal in the call (a choice such as "intentos > 0 ? 31 : 32" is fine: both numbers are
// checked); a call whose number cannot be read fails the check.

namespace {

// One call found in a source. The argument stays as text because it may be a choice between
// numbers, which numbersIn takes apart later.
struct MessageCall
{
    QString where; // "file:line"
    QString dialog;
    QString argument; // the number argument as written
};

// Replaces comments with spaces, keeping line numbers, so commented-out calls are not read.
QString withoutComments(const QString& source)
{
    // The first alternative stops before the line break; the second runs over line breaks and ends
    // at the nearest closing mark, so code between two block comments is kept.
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*[\s\S]*?\*/)"));
    QString result = source;
    QRegularExpressionMatchIterator it = comment.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each character is overwritten in place and line breaks are left alone, so every position
        // and line number in the result matches the source.
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (result[i] != QLatin1Char('\n'))
                result[i] = QLatin1Char(' ');
    }
    return result;
}

// Works on the text with comments blanked. The expression finds only the start of a call, up to
// its opening parenthesis; the end of the first argument is found by counting parentheses, which a
// regular expression cannot do for nested calls.
QList<MessageCall> numberedMessageCalls(const QString& source, const QString& file)
{
    // The word boundary in front and the arrow required right after the name keep longer names
    // out, so MensajeInformacion2 is not taken for MensajeInformacion. Spaces and line breaks
    // around the arrow are allowed.
    static const QRegularExpression call(QStringLiteral(
        R"(\b(MensajeInformacion|MensajePregunta2|MensajePregunta)\s*->\s*PonerMensaje\s*\()"));
    const QString code = withoutComments(source);
    QList<MessageCall> calls;
    QRegularExpressionMatchIterator it = call.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The first argument: up to the first comma or closing parenthesis at depth 0.
        qsizetype end = m.capturedEnd();
        // Starts just after the call's opening parenthesis, which therefore is not counted. For
        // "f(a, b), t)" the comma inside f is at depth 1 and is passed over, and the argument ends
        // at the next one, giving "f(a, b)". Without an end mark the argument runs to the end of
        // the text.
        for (int depth = 0; end < code.size(); ++end) {
            const QChar c = code.at(end);
            if ((c == QLatin1Char(')') || c == QLatin1Char(',')) && depth == 0)
                break;
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
        }
        const int line = int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
        calls.append({file + QLatin1Char(':') + QString::number(line), m.captured(1),
                      code.mid(m.capturedEnd(), end - m.capturedEnd()).trimmed()});
    }
    return calls;
}

bool hasText(const QString& dialog, int number)
{
    if (dialog == QLatin1String("MensajeInformacion"))
        return informationMessage(number).has_value();
    if (dialog == QLatin1String("MensajePregunta"))
        return questionText(number).has_value();
    // Only MensajePregunta2 is left here, because the call expression captures no other names than
    // these three.
    return question2Text(number).has_value();
}

// True when `text` is one parenthesised expression: "(a ? 1 : 2)", not "(a) ? (1) : (2)".
bool enclosedInParentheses(const QString& text)
{
    if (!text.startsWith(QLatin1Char('(')))
        return false;
    // The answer is settled where the first parenthesis closes. In "(a) ? (1) : (2)" that happens
    // at index 2, before the last character, so the result is false; text in which it never closes
    // also gives false.
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}

// The numbers an argument can take: a literal, or the numbers of both branches of a choice
// ("intentos > 0 ? 31 : 32", nested choices too); empty when the number is computed some other way.
QList<int> numbersIn(QString argument)
{
    argument = argument.trimmed();
    // Repeats so that doubled parentheses go too: "((9))" becomes "(9)" and then "9". An argument
    // such as "(9)" must be bare before the digits-only test below.
    while (enclosedInParentheses(argument))
        argument = argument.mid(1, argument.size() - 2).trimmed();
    // Digits alone count as a literal. A sign, a suffix or a named constant does not match and is
    // treated as a computed number.
    static const QRegularExpression literal(QStringLiteral(R"(^\d+$)"));
    if (literal.match(argument).hasMatch())
        return {argument.toInt()};

    // The first "?" outside parentheses and the ":" that pairs with it.
    qsizetype question = -1;
    qsizetype colon = -1;
    int depth = 0;
    // Counts choices opened inside the first one's true branch. In "a ? b ? 1 : 2 : 3" the second
    // "?" raises it to 1, the first ":" finds 1 and lowers it to 0, and the second ":" finds 0 and
    // is taken as the partner of the first "?". The branches are then "b ? 1 : 2" and "3".
    int openChoices = 0;
    // Ends at the pairing ":", so a choice in the false branch is left whole for the recursive
    // call.
    for (qsizetype i = 0; i < argument.size() && colon < 0; ++i) {
        const QChar c = argument.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char('?') && question < 0)
            question = i;
        else if (depth == 0 && c == QLatin1Char('?'))
            ++openChoices;
        else if (depth == 0 && c == QLatin1Char(':') && question >= 0 && openChoices-- == 0)
            colon = i;
    }
    // Covers a plain name such as numeroMensaje, a sum or a function call: there is no choice at
    // the outer level to split.
    if (colon < 0)
        return {};
    const QList<int> whenTrue = numbersIn(argument.mid(question + 1, colon - question - 1));
    const QList<int> whenFalse = numbersIn(argument.mid(colon + 1));
    // One unreadable branch makes the whole argument unreadable. Returning only the other branch's
    // numbers would let "a ? 31 : n" pass as fully checked.
    if (whenTrue.isEmpty() || whenFalse.isEmpty())
        return {};
    return whenTrue + whenFalse;
}

// An unreadable argument gives one problem and a readable one gives a problem for each number
// without text, so a choice can add two lines. Problems keep the order of the calls.
QStringList problemsIn(const QList<MessageCall>& calls)
{
    QStringList problems;
    for (const MessageCall& c : calls) {
        // The three texts go in with a single arg call, which replaces them in one pass, so a "%1"
        // inside the scanned argument is not filled in by mistake.
        const QString shown = QStringLiteral("%1: %2->PonerMensaje(%3)").arg(c.where, c.dialog, c.argument);
        const QList<int> numbers = numbersIn(c.argument);
        if (numbers.isEmpty())
            problems.append(shown + QStringLiteral(": the number is not written as a literal"));
        for (int number : numbers)
            if (!hasText(c.dialog, number))
                problems.append(shown + QStringLiteral(": %1 has no text").arg(number));
    }
    return problems;
}

} // namespace

// Seven calls must be found: the differently named MensajeInformacion2 and the three commented-out
// calls do not count. The nested choice yields 46, 47 and 9, of which only 47 lacks a text.
TEST(Mensajes, ScanFindsEveryCallAndReportsNumbersWithoutText)
{
    const QString source = QStringLiteral(R"(
void TVentana::BotonBorrarClick()
{
    MensajePregunta->PonerMensaje(1);
    MensajePregunta2 -> PonerMensaje( 5 );
    MensajeInformacion->PonerMensaje(2, CampoHora->text());
    MensajeInformacion->PonerMensaje(intentos > 0 ? 31 : 47, QString::number(intentos));
    MensajeInformacion->PonerMensaje(numeroMensaje);
    MensajeInformacion->PonerMensaje(a ? (b ? 46 : 47) : (9), texto);
    MensajeInformacion2->PonerMensaje(hora);
    // MensajeInformacion->PonerMensaje(9999);
    /* MensajePregunta->PonerMensaje(9998);
       MensajePregunta->PonerMensaje(9997); */
    MensajePregunta->PonerMensaje(51);
}
)");
    const QList<MessageCall> calls = numberedMessageCalls(source, QStringLiteral("Ventana.cpp"));
    ASSERT_EQ(calls.size(), 7);
    EXPECT_EQ(calls.at(0).where, QStringLiteral("Ventana.cpp:4"));
    EXPECT_EQ(calls.at(1).dialog, QStringLiteral("MensajePregunta2"));
    EXPECT_EQ(calls.at(2).argument, QStringLiteral("2"));
    EXPECT_EQ(calls.at(3).argument, QStringLiteral("intentos > 0 ? 31 : 47"));
    EXPECT_EQ(
        problemsIn(calls),
        (QStringList{
            QStringLiteral("Ventana.cpp:5: MensajePregunta2->PonerMensaje(5): 5 has no text"),
            QStringLiteral(
                "Ventana.cpp:7: MensajeInformacion->PonerMensaje(intentos > 0 ? 31 : 47): 47 has no text"),
            QStringLiteral("Ventana.cpp:8: MensajeInformacion->PonerMensaje(numeroMensaje): the number is "
                           "not written as a literal"),
            QStringLiteral(
                "Ventana.cpp:9: MensajeInformacion->PonerMensaje(a ? (b ? 46 : 47) : (9)): 47 has no text"),
            QStringLiteral("Ventana.cpp:14: MensajePregunta->PonerMensaje(51): 51 has no text")}));
}

TEST(Mensajes, EveryNumberedMessageTheProgramShowsHasAText)
{
    // The build must define this macro as a string literal without a slash at the end, since the
    // relative path below is cut at the root's length plus one.
    const QString root = QStringLiteral(VELMORA_SOURCE_DIR);
    QStringList scanned;
    QList<MessageCall> calls;
    // The program's own code; the tests show unknown numbers on purpose.
    for (const char* folder :
         {"app", "core", "patients_agenda", "clinical", "billing", "exams_imaging", "store", "platform"}) {
        // A folder that does not exist yields no files and no error, which is why the list of
        // scanned files is checked after the loop. Code in a new top-level folder is covered only
        // once the folder is added to the list above.
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be read ends the test, because skipping it would leave its calls
            // unchecked without notice.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString relative = path.mid(root.size() + 1);
            scanned.append(relative);
            calls += numberedMessageCalls(QString::fromUtf8(file.readAll()), relative);
        }
    }
    // The scan really read the program's sources.
    ASSERT_TRUE(scanned.contains(QStringLiteral("core/Mensajes.cpp"))) << root.toStdString();
    const QStringList problems = problemsIn(calls);
    // All problems are printed together, one per line, so a single run shows every call that needs
    // attention.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
