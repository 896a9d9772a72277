#pragma once

#include "platform/ui/DBGrid.h"

#include <QPointer>
#include <QVariant>
#include <memory>

namespace velmora::ui {

// A look-up list: the rows of a list table, one line each, with the line of one key highlighted.
// The lines are the rows the list table's order and filter select, read through a cursor of the
// list's own that follows those conditions but not the table's position: a window that moves the
// shared cursor never moves the highlight. The highlight moves only when the list is given
// another key (setKeyValue) or when the person chooses a line with the mouse or the keys, which
// the list reports (picked). While no line holds the key (none given, or a row the filter leaves
// out) no line is highlighted.
class DBLookupList : public DBGrid
{
    Q_OBJECT

public:
    explicit DBLookupList(QWidget* parent = nullptr);
    ~DBLookupList() override;

    // Lists the rows of `list` through a cursor of its own, keyed by `keyField`.
    void setListTable(db::Table& list, const QString& keyField);
    db::Table* listCursor() const { return m_cursor.get(); }

    // Highlights the line whose key field holds `key`; none when no line does. Reported to
    // nobody: picked() is the person's choice only.
    void setKeyValue(const QVariant& key);
    QVariant keyValue() const { return m_key; }
    // The key of the highlighted line; null when no line is highlighted.
    QVariant highlightedKey() const;
    // Reads the rows again when the store changed since they were read, and highlights the key
    // again.
    void refresh();

    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    // The person chose the line of `key`.
    void picked(const QVariant& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override;

private:
    QVariant cursorKey() const;
    void chosen();
    // Gives the cursor the list table's order and filter when they changed.
    void followConditions();
    // Shows the cursor's row as chosen only while it holds the key.
    void showMatch();

    QPointer<db::Table> m_list;
    quint64 m_conditions = 0; // the list table's conditions the cursor has
    std::unique_ptr<db::Table> m_cursor;
    db::DataSource* m_source = nullptr;
    QString m_keyField;
    QVariant m_key;
    bool m_matched = false;  // the cursor stands on the key's row
    bool m_byPerson = false; // a key or mouse press of the person is being handled
};

} // namespace velmora::ui
