#include "platform/ui/DBLookupList.h"

#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <limits>

namespace velmora::ui {

DBLookupList::DBLookupList(QWidget* parent) : DBGrid(parent)
{
    setRowSelect(true);
    setAlwaysShowSelection(true);
    setIndicator(false);
    setEditing(false);
    // A click on the line the cursor already stands on chooses it too.
    connect(this, &QAbstractItemView::clicked, this, [this] { guard([this] { chosen(); }); });
}

DBLookupList::~DBLookupList()
{
    // The grid's models read the cursor: they go first.
    setDataSource(nullptr);
}

void DBLookupList::setListTable(db::Table& list, const QString& keyField)
{
    setDataSource(nullptr);
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = &list;
    m_cursor = std::make_unique<db::Table>(list.database(), list.definition());
    m_keyField = keyField;
    m_conditions = std::numeric_limits<quint64>::max(); // copied at once
    if (!m_source)
        m_source = new db::DataSource(nullptr, this);
    m_source->setDataSet(m_cursor.get());
    connect(m_cursor.get(), &db::Dataset::recordChanged, this, [this] {
        if (m_byPerson)
            guard([this] { chosen(); });
    });
    // A new order or filter of the list table shows at once; its moves do not.
    connect(&list, &db::Dataset::recordChanged, this, [this] { guard([this] { followConditions(); }); });
    m_cursor->Open();
    followConditions();
    setDataSource(m_source);
    m_matched = false;
    showMatch();
}

void DBLookupList::setModel(QAbstractItemModel* model)
{
    DBGrid::setModel(model);
    if (!model)
        return;
    // The grid selects the cursor's row whenever it reads the rows again: that row is shown as
    // chosen only when it holds the key.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_matched && selectionModel()->hasSelection())
            clearSelection();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { showMatch(); });
}

void DBLookupList::showMatch()
{
    if (!selectionModel() || !tableModel())
        return;
    if (!m_matched && selectionModel()->hasSelection())
        clearSelection();
    else if (m_matched && !selectionModel()->hasSelection() && tableModel()->currentRow() >= 0)
        selectRow(tableModel()->currentRow());
    viewport()->update();
}

void DBLookupList::followConditions()
{
    if (!m_list || !m_cursor || m_list->conditionsStamp() == m_conditions)
        return;
    m_conditions = m_list->conditionsStamp();
    if (m_cursor->IndexName() != m_list->IndexName())
        m_cursor->setIndexName(m_list->IndexName());
    const bool filtered = m_list->Filtered() && !m_list->Filter().isEmpty();
    if (m_cursor->Filtered() != filtered || m_cursor->Filter() != m_list->Filter()) {
        m_cursor->setFiltered(false);
        m_cursor->setFilter(m_list->Filter());
        m_cursor->setFiltered(filtered);
    }
    if (!m_key.isNull())
        setKeyValue(m_key);
}

QVariant DBLookupList::cursorKey() const
{
    if (!m_cursor || !m_cursor->Active() || m_cursor->IsEmpty())
        return {};
    return m_cursor->FieldByName(m_keyField)->Value();
}

QVariant DBLookupList::highlightedKey() const
{
    return m_matched ? m_key : QVariant();
}

void DBLookupList::setKeyValue(const QVariant& key)
{
    m_key = key;
    m_matched = false;
    // Rows written since they were read (a patient just created) are read again first.
    if (tableModel())
        tableModel()->checkForChanges();
    if (m_cursor && m_cursor->Active() && !key.isNull() && !key.toString().isEmpty()) {
        const QVariant actual = cursorKey();
        m_matched =
            (!actual.isNull() && actual.toString() == key.toString()) || m_cursor->Locate(m_keyField, {key});
    }
    showMatch();
}

void DBLookupList::refresh()
{
    if (!m_cursor || !m_cursor->Active())
        return;
    followConditions();
    setKeyValue(m_key);
}

void DBLookupList::chosen()
{
    const QVariant key = cursorKey();
    if (key.isNull())
        return;
    const bool other = !m_matched || key.toString() != m_key.toString();
    m_key = key;
    m_matched = true;
    showMatch();
    if (other)
        Q_EMIT picked(key);
}

void DBLookupList::keyPressEvent(QKeyEvent* event)
{
    const QScopedValueRollback<bool> person(m_byPerson, true);
    DBGrid::keyPressEvent(event);
}

void DBLookupList::mousePressEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> person(m_byPerson, true);
    DBGrid::mousePressEvent(event);
}

void DBLookupList::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (m_matched) {
        DBGrid::paintCell(painter, option, index);
        return;
    }
    // The cursor stands on some row, but not on the key's: nothing is highlighted.
    QStyleOptionViewItem cell = option;
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    DBGrid::paintCell(painter, cell, index);
}

} // namespace velmora::ui
