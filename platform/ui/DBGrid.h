#pragma once

#include "platform/db/TableModel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <optional>

class QIdentityProxyModel;

namespace velmora::ui {

// One column of a data grid.
struct GridColumn
{
    QString fieldName;
    QString title;         // empty: the field's label
    QString displayFormat; // empty: the field's own
    int width = 0;         // pixels; 0: from the field's size
    bool readOnly = false;
    Qt::Alignment alignment = {}; // none: numbers on the right, the rest on the left
    QColor colour;                // the cells' background; invalid: the grid's
    std::optional<QFont> font;    // the cells' font; none: the grid's
};

// A data grid over a table: one line per row of the table's order within its range, filter and
// master link, read a page at a time (db::TableModel), so a table of a million rows scrolls as
// one of a thousand. The grid's current line is the table's current row both ways. With
// in-place editing on, typing in a column that is not read-only starts the edit of the row
// (taking its lock) and writes the text through the field's set-text rule; leaving the line
// posts it.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // The data source of a table; the grid shows its stored fields.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::Table* table() const;
    db::TableModel* tableModel() const { return m_tableModel; }

    // The columns shown; an empty list shows every stored field. Throws EDatabaseError for a
    // field the table does not have.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const { return m_columns; }
    int columnCountShown() const { return int(m_columns.size()); }
    db::Field* columnField(int column) const;
    GridColumn& column(int column);
    void setColumnReadOnly(int column, bool on);
    void setColumnTitle(int column, const QString& title);
    void setColumnDisplayFormat(int column, const QString& format);

    // In-place editing of the grid as a whole (each column may still be read-only).
    void setEditing(bool on);
    bool editingEnabled() const { return m_editing; }
    // Whole lines are selected.
    void setRowSelect(bool on);
    // The columns share the grid's width in proportion to their widths, so that all of them stay
    // in view whole (the lists of a window with no room to scroll sideways).
    void setColumnsFitWidth(bool on);
    bool rowSelect() const { return m_rowSelect; }
    // The current cell stays highlighted when the grid does not have the focus.
    void setAlwaysShowSelection(bool on);
    bool alwaysShowSelection() const { return m_alwaysShowSelection; }
    // The indicator column at the left, marking the current line.
    void setIndicator(bool on);
    void setTitles(bool on);

    // Whether `index`'s cell may be edited in place now.
    bool cellEditable(const QModelIndex& index) const;
    // Writes `text` into the cell's field on its row (what the in-place editor does).
    bool writeCell(const QModelIndex& index, const QString& text);

    void keyboardSearch(const QString& search) override;

Q_SIGNALS:
    void cellClicked(int column);
    void titleClicked(int column);

protected:
    // Draws one data cell; the base draws it as a plain item view does.
    virtual void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const;
    // The cell's text as shown (the column's or the field's display format).
    QString cellText(const QModelIndex& index) const;

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class GridModel;
    friend class GridDelegate;

    void rebuildModel();
    void applyColumnWidths();
    bool m_columnsFitWidth = false;
    void followTable(int row);
    void reportFetchFailure(const QString& message);

    QPointer<db::DataSource> m_source;
    db::TableModel* m_tableModel = nullptr;
    QIdentityProxyModel* m_gridModel = nullptr;
    QList<GridColumn> m_columns;
    bool m_editing = false;
    bool m_rowSelect = false;
    bool m_alwaysShowSelection = false;
    bool m_following = false;
    bool m_failureQueued = false;
    int m_columnBeforeReset = -1; // the current column when the rows were last read again
};

} // namespace velmora::ui
