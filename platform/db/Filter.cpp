/*
 * Reads a filter text such as A='1' AND B<>'2' into a tree, and writes a tree as a parameterised
 * SQL condition. FilterParser goes through the text from left to right with one shared position,
 * each grammar level calling the next tighter one, and raises EDatabaseError where it cannot go
 * on. SqlWriter walks the tree, carrying down whether the NOTs above cancel out, and collects
 * typed values in the order of their placeholders. The two halves meet in FilterNode alone, so
 * field names and types are checked while SQL is written, not while parsing.
 */
#include "platform/db/Filter.h"

#include "platform/db/Errors.h"

#include <QStringList>
#include <QStringView>

namespace velmora::db {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Recursive descent over the filter text. Grammar, loosest binding first:
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | primary
//   primary    := "(" or ")" | comparison
//   comparison := field op literal      op: = <> < <= > >=
//   literal    := 'text' ('' inside is one quote) | number | True | False
// Keywords in any case; blanks optional wherever a quote or parenthesis separates the words,
// as in "(A='1')AND(B='2')". Field names may start with a digit ("125AD") and hold Ñ.
class FilterParser
{
public:
    explicit FilterParser(const QString& text) : m_text(text) {}

    // Reads one whole expression and then insists that nothing but blanks is left. parseOr() stops
    // quietly at the first thing it cannot continue with, so without the check after it "A='1'
    // B='2'" would lose its second comparison unnoticed.
    std::unique_ptr<FilterNode> parse()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("el filtro está vacío"));
        std::unique_ptr<FilterNode> root = parseOr();
        skipBlanks();
        if (!atEnd()) {
            if (current() == QLatin1Char(')'))
                fail(QStringLiteral("sobra un \")\""));
            fail(QStringLiteral("se esperaba AND u OR"));
        }
        return root;
    }

private:
    using Node = std::unique_ptr<FilterNode>;

    // Each level takes the tighter one as its operand, which is what gives AND precedence: A=1 OR
    // B=2 AND C=3 becomes Or(A=1, And(B=2, C=3)).
    Node parseOr() { return parseChain(FilterNode::Kind::Or, u"OR", &FilterParser::parseAnd); }
    Node parseAnd() { return parseChain(FilterNode::Kind::And, u"AND", &FilterParser::parseNot); }

    // Operands joined by one keyword become one node with every operand as a child.
    Node parseChain(FilterNode::Kind kind, QStringView keyword, Node (FilterParser::*parseOperand)())
    {
        Node first = (this->*parseOperand)();
        // A lone operand is handed back unwrapped, so an And or Or node from the parser has at
        // least two children.
        if (!atKeyword(keyword))
            return first;
        auto chain = std::make_unique<FilterNode>();
        chain->kind = kind;
        chain->children.push_back(std::move(first));
        while (atKeyword(keyword)) {
            m_pos += keyword.size();
            chain->children.push_back((this->*parseOperand)());
        }
        return chain;
    }

    // Calls itself for its operand, so NOT NOT A=1 nests two nodes. NOT takes just the next
    // comparison or parenthesis: NOT A=1 AND B=2 is And(Not(A=1), B=2).
    Node parseNot()
    {
        if (!atKeyword(u"NOT"))
            return parsePrimary();
        m_pos += 3;
        auto node = std::make_unique<FilterNode>();
        node->kind = FilterNode::Kind::Not;
        node->children.push_back(parseNot());
        return node;
    }

    Node parsePrimary()
    {
        skipBlanks();
        if (atEnd() || current() != QLatin1Char('('))
            return parseComparison();
        // Parentheses leave no node of their own; starting again from the loosest level is enough,
        // as the shape of the tree keeps the grouping.
        ++m_pos;
        Node inner = parseOr();
        skipBlanks();
        if (atEnd() || current() != QLatin1Char(')'))
            fail(QStringLiteral("se esperaba \")\""));
        ++m_pos;
        return inner;
    }

    Node parseComparison()
    {
        skipBlanks();
        auto node = std::make_unique<FilterNode>();
        node->kind = FilterNode::Kind::Compare;
        node->field = readWord();
        if (node->field.isEmpty())
            fail(QStringLiteral("se esperaba un nombre de campo"));
        node->op = readOperator();
        readLiteral(*node);
        return node;
    }

    // "<>" is tried before "<" alone, which would leave ">" to be read as the start of the value.
    // At the end of the text both characters are null, match nothing and fall through to the
    // error.
    FilterNode::Op readOperator()
    {
        skipBlanks();
        const QChar first = atEnd() ? QChar() : current();
        const QChar second = m_pos + 1 < m_text.size() ? m_text.at(m_pos + 1) : QChar();
        if (first == QLatin1Char('=')) {
            m_pos += 1;
            return FilterNode::Op::Equal;
        }
        if (first == QLatin1Char('<') && second == QLatin1Char('>')) {
            m_pos += 2;
            return FilterNode::Op::NotEqual;
        }
        if (first == QLatin1Char('<') || first == QLatin1Char('>')) {
            const bool orEqual = second == QLatin1Char('=');
            m_pos += orEqual ? 2 : 1;
            if (first == QLatin1Char('<'))
                return orEqual ? FilterNode::Op::LessEqual : FilterNode::Op::Less;
            return orEqual ? FilterNode::Op::GreaterEqual : FilterNode::Op::Greater;
        }
        fail(QStringLiteral("se esperaba un operador de comparación (=, <>, <, <=, >, >=)"));
    }

    // Stores the literal as text whatever its form, because its type depends on the field, which
    // is known only when SQL is written.
    void readLiteral(FilterNode& node)
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("se esperaba un valor"));
        if (current() == QLatin1Char('\'')) {
            node.literal = readQuoted();
            node.literalQuoted = true;
            return;
        }
        const qsizetype start = m_pos;
        if (current() == QLatin1Char('+') || current() == QLatin1Char('-') || current().isDigit()) {
            node.literal = readNumber();
        } else {
            const QString word = readWord();
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) != 0 &&
                word.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0) {
                m_pos = start;
                fail(QStringLiteral("se esperaba un valor entre comillas, un número, True o False"));
            }
            node.literal = word;
        }
        node.literalQuoted = false;
    }

    // Expects the position on the opening quote. In 'a''b' the second quote is followed by
    // another, so one quote is kept and both are passed; the last one is not, and ends the value
    // a'b. Two quotes alone give an empty text, which the SQL side treats as blank.
    QString readQuoted()
    {
        const qsizetype opening = m_pos;
        ++m_pos;
        QString value;
        while (!atEnd()) {
            const QChar c = current();
            ++m_pos;
            if (c != QLatin1Char('\'')) {
                value.append(c);
                continue;
            }
            if (atEnd() || current() != QLatin1Char('\''))
                return value;
            value.append(c); // '' stands for one quote
            ++m_pos;
        }
        // The text ran out; going back makes the message point at the quote left open.
        m_pos = opening;
        fail(QStringLiteral("falta la comilla que cierra el valor"));
    }

    // [+-]digits[.digits], not run together with a following word ("5AND" is refused).
    QString readNumber()
    {
        const qsizetype start = m_pos;
        if (current() == QLatin1Char('+') || current() == QLatin1Char('-'))
            ++m_pos;
        const qsizetype digitsStart = m_pos;
        while (!atEnd() && current().isDigit())
            ++m_pos;
        if (m_pos == digitsStart) {
            m_pos = start;
            fail(QStringLiteral("se esperaba un número"));
        }
        // Digits after the point are optional, so "5." passes. A second point is not consumed:
        // 1.2.3 gives 1.2, and the rest fails in the code that follows the comparison.
        if (!atEnd() && current() == QLatin1Char('.')) {
            ++m_pos;
            while (!atEnd() && current().isDigit())
                ++m_pos;
        }
        if (!atEnd() && isWordChar(current())) {
            m_pos = start;
            fail(QStringLiteral("número no válido"));
        }
        return m_text.mid(start, m_pos - start);
    }

    QString readWord()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isWordChar(current()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // The next word is `keyword` (any case) and ends there; leaves the position at its start.
    bool atKeyword(QStringView keyword)
    {
        skipBlanks();
        const QStringView rest = QStringView(m_text).mid(m_pos);
        if (!rest.startsWith(keyword, Qt::CaseInsensitive))
            return false;
        // The character after the keyword decides: ORDEN='1' begins with OR, but the D shows it is
        // a field name.
        return rest.size() == keyword.size() || !isWordChar(rest.at(keyword.size()));
    }

    void skipBlanks()
    {
        while (!atEnd() && current().isSpace())
            ++m_pos;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar current() const { return m_text.at(m_pos); }

    // Positions are reported from 1, so m_pos 0 reads as position 1. The message uses m_pos as it
    // stands, which is why some callers set it back first.
    [[noreturn]] void fail(const QString& problem) const
    {
        const QString where = atEnd() ? QStringLiteral("al final del texto")
                                      : QStringLiteral("en la posición %1").arg(m_pos + 1);
        // arg() with several strings replaces the markers in one pass, so a %2 inside the filter
        // text itself stays as typed.
        throw EDatabaseError(QStringLiteral("Error en el filtro: %1 (%2 %3)").arg(m_text, problem, where));
    }

    const QString& m_text;
    // Index of the next unread character; it goes backwards only just before an error is raised.
    qsizetype m_pos = 0;
};

// The exact opposite for two non-null values, so F<5 turns into F>=5. A null field fits neither
// side in SQL; writeComparison() deals with that.
FilterNode::Op complement(FilterNode::Op op)
{
    switch (op) {
    case FilterNode::Op::Equal:
        return FilterNode::Op::NotEqual;
    case FilterNode::Op::NotEqual:
        return FilterNode::Op::Equal;
    case FilterNode::Op::Less:
        return FilterNode::Op::GreaterEqual;
    case FilterNode::Op::LessEqual:
        return FilterNode::Op::Greater;
    case FilterNode::Op::Greater:
        return FilterNode::Op::LessEqual;
    case FilterNode::Op::GreaterEqual:
        return FilterNode::Op::Less;
    }
    return op;
}

QString sqlOperator(FilterNode::Op op)
{
    switch (op) {
    case FilterNode::Op::Equal:
        return QStringLiteral("=");
    case FilterNode::Op::NotEqual:
        return QStringLiteral("<>");
    case FilterNode::Op::Less:
        return QStringLiteral("<");
    case FilterNode::Op::LessEqual:
        return QStringLiteral("<=");
    case FilterNode::Op::Greater:
        return QStringLiteral(">");
    case FilterNode::Op::GreaterEqual:
        return QStringLiteral(">=");
    }
    return {};
}

// Writes the filter as SQL in two-valued logic, the way the dataset engine evaluates it: a
// comparison with a blank (NULL) field is false, except "<>", which a blank field passes. NOT
// is pushed down to the comparisons (De Morgan), so NOT (F='SI') selects exactly what F<>'SI'
// selects; SQL's own NOT would drop the NULL rows.
class SqlWriter
{
public:
    explicit SqlWriter(const FilterColumnResolver& resolve) : m_resolve(resolve) {}

    SqlFragment write(const FilterNode& root)
    {
        SqlFragment fragment;
        fragment.sql = writeNode(root, false);
        fragment.values = std::move(m_values);
        return fragment;
    }

private:
    // A Not node writes nothing itself and flips `negated` for its child, so a double NOT gives
    // the plain condition again.
    QString writeNode(const FilterNode& node, bool negated)
    {
        switch (node.kind) {
        case FilterNode::Kind::And:
        case FilterNode::Kind::Or:
            return writeChain(node, negated);
        case FilterNode::Kind::Not:
            if (node.children.size() != 1 || !node.children.front())
                throw EDatabaseError(QStringLiteral("Error en el filtro: NOT lleva una sola condición"));
            return writeNode(*node.children.front(), !negated);
        case FilterNode::Kind::Compare:
            return writeComparison(node, negated);
        }
        return {};
    }

    QString writeChain(const FilterNode& node, bool negated)
    {
        if (node.children.empty())
            throw EDatabaseError(QStringLiteral("Error en el filtro: AND u OR sin condiciones"));
        // Under a NOT the two keywords swap: NOT (A='1' AND B='2') comes out as ((A <> ? OR A IS
        // NULL) OR (B <> ? OR B IS NULL)).
        const bool isAnd = (node.kind == FilterNode::Kind::And) != negated;
        QStringList parts;
        for (const std::unique_ptr<FilterNode>& child : node.children) {
            if (!child)
                throw EDatabaseError(QStringLiteral("Error en el filtro: condición vacía"));
            parts.append(writeNode(*child, negated));
        }
        if (parts.size() == 1)
            return parts.front();
        return QLatin1Char('(') % parts.join(isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) %
               QLatin1Char(')');
    }

    QString writeComparison(const FilterNode& node, bool negated)
    {
        const std::optional<FilterColumn> column = m_resolve ? m_resolve(node.field) : std::nullopt;
        if (!column)
            throw EDatabaseError(QStringLiteral("Campo '%1' no encontrado").arg(node.field), {}, node.field);
        if (isBinaryType(column->type))
            throw EDatabaseError(
                QStringLiteral("El campo '%1' no se puede comparar en un filtro").arg(node.field), {},
                node.field);

        // Throws EConvertError when the literal does not fit the column's type. Blank text comes
        // back null and takes the path below, since comparing with a null value would match no row
        // in SQL.
        const QVariant value = valueFromText(column->type, node.literal);
        const FilterNode::Op op = negated ? complement(node.op) : node.op;
        const QString& sql = column->sql;
        if (value.isNull())
            return blankComparison(sql, op);

        // "<>" lets blank rows through; so does the complement of any other comparison.
        const bool blankPasses =
            negated ? node.op != FilterNode::Op::NotEqual : node.op == FilterNode::Op::NotEqual;
        // Added beside the one placeholder that stands for it; the blank path above writes no
        // placeholder and adds nothing.
        m_values.append(value);
        const QString comparison = sql % QLatin1Char(' ') % sqlOperator(op) % QLatin1String(" ?");
        if (!blankPasses)
            return comparison;
        // NOT F<5 on a number field gives (F >= ? OR F IS NULL), with 5 bound once. The
        // parentheses keep the OR from mixing with an AND around it.
        return QLatin1Char('(') % comparison % QLatin1String(" OR ") % sql % QLatin1String(" IS NULL)");
    }

    // A blank literal is the lowest value: F='' finds the blank rows, F>'' the others, F>=''
    // every row and F<'' none.
    static QString blankComparison(const QString& sql, FilterNode::Op op)
    {
        // `op` arrives already complemented, and none of these conditions can be unknown in SQL,
        // so NOT needs no further care: NOT F>'' becomes F<='' and finds the blank rows.
        switch (op) {
        case FilterNode::Op::Equal:
        case FilterNode::Op::LessEqual:
            return sql % QLatin1String(" IS NULL");
        case FilterNode::Op::NotEqual:
        case FilterNode::Op::Greater:
            return sql % QLatin1String(" IS NOT NULL");
        case FilterNode::Op::Less:
            return QStringLiteral("1=0");
        case FilterNode::Op::GreaterEqual:
            return QStringLiteral("1=1");
        }
        return {};
    }

    const FilterColumnResolver& m_resolve;
    QVariantList m_values;
};

} // namespace

std::unique_ptr<FilterNode> parseFilter(const QString& text)
{
    return FilterParser(text).parse();
}

// A writer serves one tree, because write() moves its collected values out; hence a new one for
// each call.
SqlFragment filterToSql(const FilterNode& filter, const FilterColumnResolver& resolve)
{
    return SqlWriter(resolve).write(filter);
}

} // namespace velmora::db
