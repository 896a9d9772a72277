#include "platform/db/SpanishText.h"

#include <cstring>

#include <QStringView>
#include <array>
#include <sqlite3.h>

namespace velmora::db {

namespace {

// Weights of one character at the three levels of the order.
struct Weights
{
    quint32 primary;
    quint8 secondary; // 0 = no accent
    quint8 tertiary;  // 0 = lower case or caseless, 1 = upper case
};

constexpr quint32 kDigitBase = 0x10000;
constexpr quint32 kLetterBase = 0x20000;
constexpr quint32 kOtherBase = 0x40000;

// Latin letters U+00C0..U+017F: their base letter and an accent class, worked out once from
// Unicode's decompositions.
struct LatinEntry
{
    char16_t base = 0;
    quint8 accent = 0;
};

const std::array<LatinEntry, 0x180>& latinTable()
{
    static const std::array<LatinEntry, 0x180> table = [] {
        std::array<LatinEntry, 0x180> t{};
        for (char16_t c = 0xC0; c < 0x180; ++c) {
            const QString d = QChar(c).decomposition();
            if (QChar(c).decompositionTag() == QChar::Canonical && d.size() == 2 &&
                d.at(0).unicode() < 0x80) {
                t[c].base = d.at(0).unicode();
                t[c].accent = quint8(d.at(1).unicode() - 0x2FF); // combining marks start at U+0300
            }
        }
        return t;
    }();
    return table;
}

Weights weightsOf(char32_t c)
{
    bool upper = false;
    char32_t base = c;
    quint8 accent = 0;
    if (c >= 0xC0 && c < 0x180) {
        const LatinEntry& e = latinTable()[c];
        if (e.base) {
            base = e.base;
            accent = e.accent;
        }
    }
    if (base == 0xD1 || base == 0xF1 || ((base == u'N' || base == u'n') && accent == 0x04)) {
        // Ñ: a letter of its own between N and O (U+0303 is the tilde, accent class 4).
        return {kLetterBase + ('N' - 'A') * 2 + 1, 0, quint8(base == 0xD1 || base == u'N')};
    }
    if (base >= u'a' && base <= u'z') {
        base -= 0x20;
    } else if (base >= u'A' && base <= u'Z') {
        upper = true;
    }
    if (base >= u'A' && base <= u'Z')
        return {kLetterBase + quint32(base - u'A') * 2, accent, quint8(upper)};
    if (base >= u'0' && base <= u'9')
        return {kDigitBase + quint32(base - u'0'), 0, 0};
    if (c < 0x80)
        return {quint32(c), 0, 0}; // blanks and punctuation before digits and letters
    // Other scripts: by code point after the Latin letters, folding simple case.
    const char32_t folded = QChar::toUpper(c);
    return {kOtherBase + quint32(folded), 0, quint8(folded == c && QChar::toLower(c) != c)};
}

// Walks the code points of a UTF-16 or UTF-8 text.
class Utf16Reader
{
public:
    explicit Utf16Reader(QStringView s) : m_s(s) {}
    bool next(char32_t& c)
    {
        if (m_i >= m_s.size())
            return false;
        const QChar ch = m_s.at(m_i++);
        if (ch.isHighSurrogate() && m_i < m_s.size() && m_s.at(m_i).isLowSurrogate())
            c = QChar::surrogateToUcs4(ch, m_s.at(m_i++));
        else
            c = ch.unicode();
        return true;
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

class Utf8Reader
{
public:
    Utf8Reader(const char* s, int n) : m_s(reinterpret_cast<const unsigned char*>(s)), m_n(n) {}
    bool next(char32_t& c)
    {
        if (m_i >= m_n)
            return false;
        const unsigned char b = m_s[m_i++];
        if (b < 0x80) {
            c = b;
            return true;
        }
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        c = b & (0x3F >> extra);
        while (extra-- > 0 && m_i < m_n)
            c = (c << 6) | (m_s[m_i++] & 0x3F);
        return true;
    }

private:
    const unsigned char* m_s;
    int m_n;
    int m_i = 0;
};

template <typename Reader, typename MakeReader> int compareLevels(MakeReader make)
{
    // Level by level: primary over the whole text, then accents, then case, then code points.
    for (int level = 0; level < 4; ++level) {
        Reader a = make(0);
        Reader b = make(1);
        char32_t ca = 0;
        char32_t cb = 0;
        for (;;) {
            const bool ha = a.next(ca);
            const bool hb = b.next(cb);
            if (!ha || !hb) {
                if (ha != hb)
                    return ha ? 1 : -1;
                break;
            }
            quint32 wa;
            quint32 wb;
            if (level == 3) {
                wa = ca;
                wb = cb;
            } else {
                const Weights xa = weightsOf(ca);
                const Weights xb = weightsOf(cb);
                wa = level == 0 ? xa.primary : level == 1 ? xa.secondary : xa.tertiary;
                wb = level == 0 ? xb.primary : level == 1 ? xb.secondary : xb.tertiary;
            }
            if (wa != wb)
                return wa < wb ? -1 : 1;
        }
    }
    return 0;
}

QString toUpperText(const QString& s)
{
    return s.toUpper();
}

QString toLowerText(const QString& s)
{
    return s.toLower();
}

// An SQL function of one text argument; null stays null.
template <QString (*Transform)(const QString&)>
void sqliteTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray out = Transform(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

int sqliteCollate(void*, int n1, const void* s1, int n2, const void* s2)
{
    // Equal bytes are equal texts at every level. Index look-ups and sorts meet them often (rows
    // of one diagnosis, one town...), and telling so by their weights walks both texts twice.
    if (n1 == n2 && std::memcmp(s1, s2, size_t(n1)) == 0)
        return 0;
    return spanishCompareUtf8(static_cast<const char*>(s1), n1, static_cast<const char*>(s2), n2);
}

} // namespace

int spanishCompare(const QString& a, const QString& b)
{
    return compareLevels<Utf16Reader>([&](int which) { return Utf16Reader(which == 0 ? a : b); });
}

int spanishCompareUtf8(const char* a, int aLength, const char* b, int bLength)
{
    return compareLevels<Utf8Reader>(
        [&](int which) { return which == 0 ? Utf8Reader(a, aLength) : Utf8Reader(b, bLength); });
}

QString spanishUpper(const QString& text)
{
    return text.toUpper();
}

QString searchKey(const QString& text)
{
    QString key = text.toUpper();
    for (QChar& ch : key) {
        const char16_t c = ch.unicode();
        if (c >= 0xC0 && c < 0x180 && c != 0xD1) {
            const LatinEntry& e = latinTable()[c];
            if (e.base)
                ch = QChar(e.base);
        }
    }
    return key;
}

void registerSpanishText(sqlite3* connection)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(connection, kSqliteCollation, SQLITE_UTF8, nullptr, sqliteCollate, nullptr);
    sqlite3_create_function_v2(connection, "upper", 1, flags, nullptr, sqliteTextFunction<toUpperText>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "lower", 1, flags, nullptr, sqliteTextFunction<toLowerText>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "velmora_key", 1, flags, nullptr, sqliteTextFunction<searchKey>,
                               nullptr, nullptr, nullptr);
}

QString searchedText(const QString& typed, int fieldSize)
{
    if (fieldSize <= 0 || typed.size() <= fieldSize)
        return typed;
    return typed.left(fieldSize + 1);
}

} // namespace velmora::db
