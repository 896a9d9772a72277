/*
 * Shows one dataset field in a combo whose items come from a second dataset, the list. A field
 * change runs load, which copies the value into m_value and lets showValue select or build the
 * matching item. A person's choice runs the other way: picked writes the item's key into the
 * field, then calls load. The list rows are read late, by loadList, at a drop-down, key or wheel
 * turn; until then a single item can stand for the current value. m_updating is set while the code
 * itself changes the items, and picked does nothing during that time.
 */
#include "platform/ui/DBLookupComboBox.h"

#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QKeyEvent>

namespace velmora::ui {

namespace {

constexpr int kListChunk = 1000;

// Null equals only null. If either side is a string the texts are compared, so the number 12 and
// the string "12" are one key.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), m_link(this)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    connect(&m_link, &FieldLink::dataChanged, this, &DBLookupComboBox::load);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::picked);
}

void DBLookupComboBox::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
}

void DBLookupComboBox::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
}

db::Field* DBLookupComboBox::Field() const
{
    return m_link.field();
}

// The old source's connections are dropped first, so that it can no longer invalidate the new
// list. The items go too, because their texts came from the old list; showValue then builds the
// current one again. A null source is accepted and leaves the combo without a list.
void DBLookupComboBox::setListSource(db::DataSource* source)
{
    for (const auto& connection : m_listConnections)
        disconnect(connection);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        m_listConnections << connect(source, &db::DataSource::stateChanged, this,
                                     &DBLookupComboBox::invalidateList);
        m_listConnections << connect(source, &db::DataSource::recordChanged, this,
                                     &DBLookupComboBox::invalidateList);
    }
    invalidateList();
    m_updating = true;
    clear();
    m_updating = false;
    showValue();
}

void DBLookupComboBox::setLookupField(const QString& fieldName)
{
    m_lookupField = fieldName;
    invalidateList();
    load();
}

void DBLookupComboBox::setLookupDisplay(const QString& fieldNames)
{
    m_lookupDisplay = fieldNames;
    invalidateList();
    // showValue reuses an item that already has the key, so without this clear the current value
    // would keep the text of the former display fields.
    m_updating = true;
    clear();
    m_updating = false;
    load();
}

void DBLookupComboBox::invalidateList()
{
    // The rows are read again when the list drops down; until then the items shown stay.
    m_listLoaded = false;
}

QString DBLookupComboBox::displayText() const
{
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

// Finds the text for one key without reading the whole list. With "A;B" as display fields the
// look-up can return a list such as ("Smith", "Ann"), shown as "Smith Ann"; no match gives an
// empty text.
QString DBLookupComboBox::displayFor(const QVariant& key) const
{
    db::Dataset* list = m_listSource ? m_listSource->DataSet() : nullptr;
    if (key.isNull() || !list || !list->Active() || m_lookupField.isEmpty())
        return QString();
    const QStringList shown = db::fieldList(m_lookupDisplay);
    if (shown.isEmpty())
        return QString();
    const QVariant found = list->Lookup(m_lookupField, {key}, m_lookupDisplay);
    if (found.isNull())
        return QString();
    if (found.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& part : found.toList())
            parts << part.toString();
        return parts.join(QLatin1Char(' '));
    }
    // Shown through the field's display format.
    if (const db::Field* field = list->FindField(shown.first()); field && shown.size() == 1)
        return db::textFromValue(field->DataType(), found);
    return found.toString();
}

int DBLookupComboBox::indexOf(const QVariant& key) const
{
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key))
            return i;
    return -1;
}

void DBLookupComboBox::showValue()
{
    m_updating = true;
    const int index = indexOf(m_value);
    // A null value, or a key absent from a fully read list, gives index -1 and a blank combo. Only
    // a key that may still be in unread rows gets an item of its own.
    if (index >= 0 || m_value.isNull() || m_listLoaded) {
        setCurrentIndex(index);
    } else {
        // Until the list drops down, the combo holds the current value's row alone.
        clear();
        QString text;
        guard([&] { text = displayFor(m_value); });
        addItem(text, m_value);
        setCurrentIndex(0);
    }
    m_updating = false;
}

void DBLookupComboBox::load()
{
    const db::Field* field = m_link.field();
    const QVariant value = field ? field->Value() : QVariant();
    // Compared before m_value is overwritten, so changed() is emitted for a new value and not for
    // each refresh of the same one.
    const bool differs = !sameKey(value, m_value);
    m_value = value;
    showValue();
    if (differs)
        Q_EMIT changed();
}

void DBLookupComboBox::loadList()
{
    if (m_listLoaded)
        return;
    db::Dataset* list = m_listSource ? m_listSource->DataSet() : nullptr;
    QList<QPair<QVariant, QString>> rows;
    const bool read = guard([&] {
        if (!list || !list->Active() || m_lookupField.isEmpty())
            return;
        db::Field* key = list->FieldByName(m_lookupField);
        QList<db::Field*> shown;
        for (const QString& name : db::fieldList(m_lookupDisplay))
            shown << list->FieldByName(name);
        // The way a field's value is obtained is passed in, so both reading paths below build
        // their texts alike.
        auto textOf = [&](auto valueOf) {
            QStringList parts;
            for (db::Field* field : shown)
                parts << db::textFromValue(field->DataType(), valueOf(field));
            return parts.join(QLatin1Char(' '));
        };
        if (auto* table = qobject_cast<db::Table*>(list); table && key->kind() == db::Field::Kind::Data) {
            // Stored rows are read by keyset without moving the list's cursor.
            std::vector<db::Table::RowData> chunk = table->fetchRows(nullptr, false, kListChunk);
            while (!chunk.empty()) {
                for (const auto& row : chunk)
                    rows.append({row.values.value(key->storedIndex()), textOf([&](db::Field* f) {
                                     // A field without a stored index has no value in the fetched
                                     // row and is passed on as null.
                                     return f->storedIndex() >= 0 ? row.values.value(f->storedIndex())
                                                                  : QVariant();
                                 })});
                // A short batch is the last one: 2500 rows come as 1000, 1000 and 500. With
                // exactly 1000 rows one more fetch returns nothing and ends the loop.
                if (chunk.size() < size_t(kListChunk))
                    break;
                const db::Table::RowData last = chunk.back();
                chunk = table->fetchRows(&last, false, kListChunk);
            }
            return;
        }
        // Any other dataset is walked and put back where it stood, without telling its controls.
        const db::Bookmark where = list->GetBookmark();
        // Must be matched by EnableControls on both ways out, hence the catch that enables and
        // rethrows.
        list->DisableControls();
        try {
            for (list->First(); !list->Eof(); list->Next())
                rows.append({key->Value(), textOf([](db::Field* f) { return f->Value(); })});
            if (where.valid())
                list->GotoBookmark(where);
        } catch (...) {
            list->EnableControls();
            throw;
        }
        list->EnableControls();
    });
    m_updating = true;
    clear();
    for (const auto& [key, text] : rows)
        addItem(text, key);
    m_updating = false;
    // After a failed read the list stays marked as not loaded, so the next drop-down, key or wheel
    // turn tries again.
    m_listLoaded = read;
    showValue();
}

void DBLookupComboBox::showPopup()
{
    loadList();
    QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    // The rows must be there before the base class handles the key; otherwise it could move only
    // among the items shown so far, often just one.
    loadList();
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event)
{
    loadList();
    QComboBox::wheelEvent(event);
}

// The combo has already switched to the chosen item when this runs, so each refusal calls
// showValue to go back to m_value. Choosing the key already held returns before any edit is
// started.
void DBLookupComboBox::picked(int index)
{
    if (m_updating)
        return;
    const QVariant key = itemData(index);
    db::Field* field = m_link.field();
    if (sameKey(key, m_value))
        return;
    if (m_readOnly || !m_link.canModify() || !field) {
        showValue();
        return;
    }
    const bool written = guard([&] {
        m_link.edit();
        field->setValue(key);
    });
    if (!written) {
        showValue();
        return;
    }
    load();
}

} // namespace velmora::ui
