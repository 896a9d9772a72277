/*
 * Holds the engine-independent part of a dataset: its field list, relative movement, the values of
 * look-up and calculated fields, and change signals. Fields that are not plain data each own a
 * slot in m_calc, numbered as they are added. loadCalculated refills those slots for a row,
 * look-ups first and then calcFields, the one period in which setCalculatedValue accepts writes.
 * Signals pass through the notify methods, which the DisableControls count holds back, and a
 * DataSource relays them to its own listeners.
 */
#include "platform/db/Dataset.h"

#include <algorithm>

namespace velmora::db {

// Order and duplicates are kept, since callers pair names with values by position; blank parts go,
// so " A; ;B" gives A and B.
QStringList fieldList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

Dataset::~Dataset() = default;

// Returns the signed number of rows really moved: MoveBy(-5) from the third row gives -2.
int Dataset::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !Eof()) {
        const qint64 before = GetBookmark().rowId;
        Next();
        // A step that stays on the same row ends the loop uncounted, so a cursor that cannot
        // advance does not loop forever.
        if (GetBookmark().rowId == before)
            break;
        --distance;
        ++moved;
    }
    while (distance < 0 && !Bof()) {
        const qint64 before = GetBookmark().rowId;
        Prior();
        if (GetBookmark().rowId == before)
            break;
        ++distance;
        --moved;
    }
    return moved;
}

// Ignores case; the first match in the order of adding wins, and null means no such field.
Field* Dataset::FindField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::FieldByName(const QString& fieldName) const
{
    Field* f = FindField(fieldName);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name(), fieldName), name(),
                             fieldName);
    return f;
}

// Doubles as the slot number of the next extra field, so it must be read before that field joins
// m_fields: with two extras present, the new one gets index 2.
int Dataset::extraFieldCount() const
{
    int extra = 0;
    for (const auto& f : m_fields)
        if (f->kind() != Field::Kind::Data)
            ++extra;
    return extra;
}

Field& Dataset::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               Dataset* lookupDataSet, const QString& lookupKeyFields,
                               const QString& lookupResultField)
{
    auto field = std::make_unique<Field>(*this, name, type, size, Field::Kind::Lookup, extraFieldCount());
    field->KeyFields = keyFields;
    field->LookupDataSet = lookupDataSet;
    field->LookupKeyFields = lookupKeyFields;
    field->LookupResultField = lookupResultField;
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    m_fields.push_back(
        std::make_unique<Field>(*this, name, type, size, Field::Kind::Calculated, extraFieldCount()));
    return *m_fields.back();
}

void Dataset::loadCalculated(bool hasRow)
{
    const int extras = extraFieldCount();
    // Every slot starts as null, so nothing of the previous row survives when a look-up is skipped
    // or there is no row.
    m_calc.clear();
    for (int i = 0; i < extras; ++i)
        m_calc << QVariant();
    if (extras == 0 || !hasRow)
        return;
    // Look-up fields that read one dataset by the same key fields (a patient's name, surname and
    // telephone) are read together, one statement for all of them.
    // A look-up with several result fields of its own is read alone.
    struct Group
    {
        Field* first;
        QStringList results;
        std::vector<Field*> fields;
        bool joinable; // one result field per look-up
    };
    std::vector<Group> groups;
    for (const auto& f : m_fields) {
        if (f->kind() != Field::Kind::Lookup || !f->LookupDataSet || !f->LookupDataSet->Active())
            continue;
        const QStringList results = fieldList(f->LookupResultField);
        const bool joinable = results.size() == 1;
        // Key lists are compared as text, so "A;B" and "A; B" make separate groups and only cost
        // an extra read.
        const auto same = std::find_if(groups.begin(), groups.end(), [&f](const Group& g) {
            return g.joinable && g.first->LookupDataSet == f->LookupDataSet &&
                   g.first->LookupKeyFields == f->LookupKeyFields && g.first->KeyFields == f->KeyFields;
        });
        if (!joinable || same == groups.end()) {
            groups.push_back(Group{f.get(), results, {f.get()}, joinable});
            continue;
        }
        same->results << results.front();
        same->fields.push_back(f.get());
    }
    for (const Group& group : groups) {
        QVariantList keys;
        bool anyNull = false;
        for (const QString& k : fieldList(group.first->KeyFields)) {
            const QVariant v = FieldByName(k)->Value();
            anyNull = anyNull || v.isNull();
            keys << v;
        }
        // One null key part is enough to skip the read; the group's fields stay null.
        if (anyNull)
            continue;
        const QVariant found = group.first->LookupDataSet->Lookup(group.first->LookupKeyFields, keys,
                                                                  group.results.join(QLatin1Char(';')));
        // A field alone in its group takes the result whole, which for several result fields is
        // whatever Lookup returns for them together.
        if (group.fields.size() == 1) {
            m_calc[group.first->extraIndex()] = found;
            continue;
        }
        const QVariantList values = found.toList(); // empty when no row has the keys
        // Results were joined in the order of the fields, so position i belongs to field i;
        // value() gives null past the end of the list.
        for (size_t i = 0; i < group.fields.size(); ++i)
            m_calc[group.fields[i]->extraIndex()] = values.value(qsizetype(i));
    }
    m_calculating = true;
    try {
        calcFields();
    } catch (...) {
        // Cleared on failure too, or setCalculatedValue would go on accepting writes after the
        // calculation ended.
        m_calculating = false;
        throw;
    }
    m_calculating = false;
}

void Dataset::setCalculatedValue(Field& field, const QVariant& value)
{
    if (!m_calculating)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()), name(),
                             field.FieldName());
    // A field added since the last loadCalculated has no slot yet: index 2 with two slots grows
    // the list to three.
    if (m_calc.size() <= field.extraIndex())
        m_calc.resize(field.extraIndex() + 1);
    m_calc[field.extraIndex()] = coerceValue(field.DataType(), value);
}

void Dataset::DisableControls()
{
    ++m_disableCount;
}

// Calls nest, and only the one that brings the count to zero notifies; a surplus call is ignored.
void Dataset::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingNotify) {
        // The flag does not record which signal was held back, so both are sent, once each however
        // many were held. It is cleared first so that a listener that disables and enables again
        // does not repeat them.
        m_pendingNotify = false;
        Q_EMIT stateChanged();
        Q_EMIT recordChanged();
    }
}

void Dataset::notifyRecord()
{
    if (ControlsDisabled()) {
        m_pendingNotify = true;
        return;
    }
    Q_EMIT recordChanged();
}

void Dataset::notifyState()
{
    if (ControlsDisabled()) {
        m_pendingNotify = true;
        return;
    }
    Q_EMIT stateChanged();
}

// Unlike the other two, a field change while controls are disabled is dropped, not remembered.
void Dataset::notifyField(Field* field)
{
    if (!ControlsDisabled())
        Q_EMIT fieldChanged(field);
}

DataSource::DataSource(db::Dataset* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(db::Dataset* dataSet)
{
    // The old links go first; otherwise the former dataset would still be relayed, and setting the
    // same one twice would double each signal.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (!dataSet)
        return;
    // m_enabled is tested as each signal arrives, so what comes while it is false is lost rather
    // than replayed.
    m_connections << connect(dataSet, &Dataset::stateChanged, this, [this] {
        if (m_enabled)
            Q_EMIT stateChanged();
    });
    m_connections << connect(dataSet, &Dataset::recordChanged, this, [this] {
        if (m_enabled)
            Q_EMIT recordChanged();
    });
    m_connections << connect(dataSet, &Dataset::fieldChanged, this, [this](Field* f) {
        if (m_enabled)
            Q_EMIT fieldChanged(f);
    });
}

} // namespace velmora::db
