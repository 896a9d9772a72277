#pragma once

// What the demo data's files share: a reproducible random source and the few helpers that turn
// their tables of words into the rows of the store.
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <random>
#include <vector>

namespace velmora::demo {

class Random
{
public:
    explicit Random(quint64 seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_engine); }
    template <class T> const T& pick(const std::vector<T>& items)
    {
        return items[size_t(between(0, int(items.size()) - 1))];
    }
    QString digits(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + between(0, 9));
        return out;
    }

private:
    std::mt19937_64 m_engine;
};

// The stored table of a data-model component.
inline const db::TableDef& tableOf(const char* component)
{
    const TableDefinition* def = findTableDefinition(QString::fromLatin1(component));
    if (!def)
        throw db::EDatabaseError(QStringLiteral("No existe la tabla %1").arg(QLatin1String(component)));
    return def->table;
}

inline QStringList names(std::initializer_list<const char*> fields)
{
    QStringList out;
    for (const char* f : fields)
        out << QString::fromLatin1(f);
    return out;
}

inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

template <size_t N> std::vector<QString> strings(const char* const (&items)[N])
{
    std::vector<QString> out;
    for (const char* s : items)
        out.push_back(u(s));
    return out;
}

} // namespace velmora::demo
