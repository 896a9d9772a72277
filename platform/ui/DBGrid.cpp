/*
 * Shows a table in a Qt view and keeps the view's current cell and the table's current row in
 * step. Data passes from the table model through a proxy, which adds the column settings, the edit
 * buffer and the row marks, to a delegate that draws through the grid's virtual paintCell. Typing
 * takes the other way: edit() puts the row into edit, the delegate hands the text to the proxy,
 * and writeCell sets it in the field. The m_following flag stops a move made for the table from
 * being sent back to it. Models are rebuilt as a pair whenever the source or the column list is
 * set.
 */
#include "platform/ui/DBGrid.h"

#include "platform/ui/ColumnFit.h"

#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/EditBinding.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace velmora::ui {

namespace {

const QString kCurrentMark = QStringLiteral("\u25B6"); // the current line
const QString kEditMark = QStringLiteral("I");         // the current line, being edited

// Formats a raw value by a column's own format. Null gives an empty text, so an empty amount is
// not shown as 0; types outside the number and date cases ignore the format.
QString formatted(const db::Field& field, const QString& format, const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (field.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        return db::formatFloat(format, value.toDouble());
    case db::FieldType::Date:
        return db::formatDateTime(format, value.toDate().startOfDay());
    case db::FieldType::Time:
        // formatDateTime is given a date and time together, so a bare time is put on a fixed day,
        // as a bare date above is put at its start of day.
        return db::formatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case db::FieldType::DateTime:
        return db::formatDateTime(format, value.toDateTime());
    default:
        return db::textFromValue(field.DataType(), value);
    }
}

} // namespace

// The grid's face over the table model: titles, formats, alignment, colours, the indicator,
// and which cells may be edited.
class GridModel : public QIdentityProxyModel
{
public:
    explicit GridModel(DBGrid* grid) : QIdentityProxyModel(grid), m_grid(grid) {}

    // True for the table's current row while its state is Edit. Here the field objects hold values
    // the table model's rows may not have yet, so text and mark are chosen by this test.
    bool onEditedRow(int row) const
    {
        const db::Table* table = m_grid->table();
        return table && table->State() == db::DataSetState::Edit && m_grid->m_tableModel &&
               row == m_grid->m_tableModel->currentRow();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.column() >= m_grid->m_columns.size())
            return QVariant();
        const GridColumn& column = m_grid->m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return m_grid->cellText(index);
        case Qt::EditRole: {
            // On the edited row the editor starts from the field's buffer. Elsewhere it gets the
            // source model's display text, without the column's displayFormat.
            if (onEditedRow(index.row()))
                if (const db::Field* field = m_grid->columnField(index.column()))
                    return field->Text();
            return QIdentityProxyModel::data(index, Qt::DisplayRole);
        }
        case Qt::TextAlignmentRole: {
            // A column's own alignment wins over the rule by type; the vertical centring is added
            // in both cases.
            if (column.alignment)
                return int(column.alignment | Qt::AlignVCenter);
            const db::Field* field = m_grid->columnField(index.column());
            const bool numeric = field && db::isNumericType(field->DataType());
            return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            return column.colour.isValid() ? QVariant(column.colour) : QVariant();
        case Qt::FontRole:
            return column.font ? QVariant(*column.font) : QVariant();
        default:
            // Roles not named above are answered with nothing, so what the source model may offer
            // for them does not reach the view.
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation == Qt::Vertical) {
            // Rows other than the current one get an empty text, which keeps row numbers out of
            // the indicator.
            if (!m_grid->m_tableModel || section != m_grid->m_tableModel->currentRow())
                return QString();
            return onEditedRow(section) ? kEditMark : kCurrentMark;
        }
        if (section < 0 || section >= m_grid->m_columns.size())
            return QVariant();
        const GridColumn& column = m_grid->m_columns.at(section);
        if (!column.title.isEmpty())
            return column.title;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
        // The bit is set or cleared whatever the source model says: cellEditable alone decides,
        // and is asked afresh at each call.
        if (m_grid->cellEditable(index))
            flags |= Qt::ItemIsEditable;
        else
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        return m_grid->writeCell(index, value.toString());
    }

    // Redraws a row's cells and its mark. Rows out of range are ignored, so callers may pass -1
    // for no current row.
    void refreshRow(int row)
    {
        if (row < 0 || row >= rowCount())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }

private:
    DBGrid* m_grid;
};

// The in-place editor is a line edit of the field's edit text; the cells are drawn by the grid.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The length limit stops typing beyond a String field's size; other types are left to the
        // field's set-text rule when the text is written.
        if (const db::Field* field = m_grid->columnField(index.column());
            field && field->DataType() == db::FieldType::String && field->Size() > 0)
            editor->setMaxLength(field->Size());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast holds because createEditor makes nothing but line edits; another kind of editor
        // would need changes here and in setModelData.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        // Without "always show selection" the current cell is highlighted only while the grid
        // has the focus.
        if (!m_grid->alwaysShowSelection() && !m_grid->hasFocus())
            cell.state &= ~QStyle::State_Selected;
        // Drawing goes by way of the grid so that a subclass can override paintCell. The grid's
        // own version comes back through paintDefault; calling paint() from there would recurse
        // without end.
        m_grid->paintCell(painter, cell, index);
    }

    void paintDefault(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DBGrid* m_grid;
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A key press opens an editor; a click or double click just moves the current cell.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    // Row heights are fixed and equal, so no row's contents need measuring. With a font 16 pixels
    // high a row takes 22.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 6);
    rows->setFixedWidth(fontMetrics().horizontalAdvance(kCurrentMark) + 10);
    rows->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT cellClicked(index.column()); });
}

DBGrid::~DBGrid() = default;

db::Table* DBGrid::table() const
{
    return m_tableModel ? m_tableModel->table() : nullptr;
}

void DBGrid::setDataSource(db::DataSource* source)
{
    m_source = source;
    rebuildModel();
}

void DBGrid::rebuildModel()
{
    // The view lets go of the proxy before it is deleted, and the proxy goes before the model it
    // reads from. The pointers are cleared because followTable, table() and others test them for
    // null.
    setModel(nullptr);
    delete m_gridModel;
    m_gridModel = nullptr;
    delete m_tableModel;
    m_tableModel = nullptr;
    // No source, or a data set that is not a Table, leaves the grid without a model.
    auto* table = m_source ? qobject_cast<db::Table*>(m_source->DataSet()) : nullptr;
    if (!table)
        return;
    m_tableModel = new db::TableModel(*table, this);
    QStringList names;
    for (const GridColumn& column : std::as_const(m_columns))
        names << column.fieldName;
    m_tableModel->setColumns(names);
    // With no columns given, the list is filled from the model's, so that an index means the same
    // column in m_columns and in the table model. Titles, formats and editing rely on this.
    if (m_columns.isEmpty())
        for (const QString& name : m_tableModel->columns())
            m_columns.append(GridColumn{name});
    auto* gridModel = new GridModel(this);
    gridModel->setSourceModel(m_tableModel);
    m_gridModel = gridModel;
    setModel(gridModel);
    // Reading the rows again (after a post, a new range) clears the view's current cell: the
    // line that follows the table keeps the column the person was in.
    connect(gridModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // An invalid index leaves the remembered column alone, so two resets in a row do not lose
        // it.
        if (currentIndex().isValid())
            m_columnBeforeReset = currentIndex().column();
    });
    connect(m_tableModel, &db::TableModel::currentRowChanged, this, &DBGrid::followTable);
    connect(m_tableModel, &db::TableModel::fetchFailed, this, &DBGrid::reportFetchFailure);
    // The edit buffer and the indicator follow the table's state.
    connect(table, &db::Dataset::stateChanged, gridModel,
            [this, gridModel] { gridModel->refreshRow(m_tableModel ? m_tableModel->currentRow() : -1); });
    // The proxy is the context object of these connections to the table, so they end when a
    // rebuild deletes it and the captured pointer is not used afterwards.
    connect(table, &db::Dataset::fieldChanged, gridModel,
            [this, gridModel] { gridModel->refreshRow(m_tableModel ? m_tableModel->currentRow() : -1); });
    // Needs the model in place: widths are set on the view's sections and measured from its header
    // texts.
    applyColumnWidths();
    followTable(m_tableModel->currentRow());
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    // Without a source the list is just kept; setDataSource builds the models from it later.
    if (m_source)
        rebuildModel();
}

db::Field* DBGrid::columnField(int column) const
{
    return m_tableModel ? m_tableModel->columnField(column) : nullptr;
}

GridColumn& DBGrid::column(int column)
{
    // The index must be in range, unlike in the setters below, which ignore a wrong one. Changes
    // made through the reference are not announced to the view.
    return m_columns[column];
}

void DBGrid::setColumnReadOnly(int column, bool on)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].readOnly = on;
}

void DBGrid::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    // Has the header redrawn; the column's width is not measured again for the new title.
    if (m_gridModel)
        Q_EMIT m_gridModel->headerDataChanged(Qt::Horizontal, column, column);
}

void DBGrid::setColumnDisplayFormat(int column, const QString& format)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].displayFormat = format;
    // A repaint is enough, since cellText reads the format each time it is asked.
    viewport()->update();
}

void DBGrid::setColumnsFitWidth(bool on)
{
    m_columnsFitWidth = on;
    // Before there is a model just the flag is stored, and rebuildModel applies it.
    if (model())
        applyColumnWidths();
}

void DBGrid::applyColumnWidths()
{
    const int charWidth = fontMetrics().averageCharWidth();
    QList<int> widths;
    for (int i = 0; i < m_columns.size(); ++i) {
        int width = m_columns.at(i).width;
        // A width of 0 is worked out from the field. At 7 pixels a character, a String of size 50
        // is held to 30 characters, 210 pixels, and becomes 222 with the margin. One of size 2 is
        // raised to 4 characters, 28 pixels, so a title of 60 pixels decides and gives 72. Other
        // types count as 10 characters.
        if (width <= 0) {
            const db::Field* field = columnField(i);
            int chars = 10;
            if (field && field->DataType() == db::FieldType::String && field->Size() > 0)
                chars = std::clamp(field->Size(), 4, 30);
            const int title =
                fontMetrics().horizontalAdvance(model()->headerData(i, Qt::Horizontal).toString());
            width = std::max(chars * charWidth, title) + 12;
        }
        setColumnWidth(i, width);
        widths << width;
    }
    if (m_columnsFitWidth)
        fitColumnsToWidth(this, horizontalHeader(), widths);
}

void DBGrid::setEditing(bool on)
{
    m_editing = on;
}

void DBGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Sets the current cell again, so that the selection takes its new shape at once and not at
    // the next move.
    if (m_tableModel)
        followTable(m_tableModel->currentRow());
}

void DBGrid::setAlwaysShowSelection(bool on)
{
    m_alwaysShowSelection = on;
    viewport()->update();
}

void DBGrid::setIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

void DBGrid::setTitles(bool on)
{
    horizontalHeader()->setVisible(on);
}

bool DBGrid::cellEditable(const QModelIndex& index) const
{
    // The column count is tested before at(), which must not be given an index past the end. The
    // grid, the column, the field and the source must each allow editing.
    if (!m_editing || !index.isValid() || index.column() >= m_columns.size() ||
        m_columns.at(index.column()).readOnly)
        return false;
    const db::Field* field = columnField(index.column());
    return field && !field->ReadOnly && m_source && m_source->Enabled();
}

QString DBGrid::cellText(const QModelIndex& index) const
{
    const db::Field* field = columnField(index.column());
    if (!field || !m_gridModel)
        return QString();
    const QString& format = m_columns.at(index.column()).displayFormat;
    if (static_cast<GridModel*>(m_gridModel)->onEditedRow(index.row())) {
        // The line being edited shows the edit buffer.
        return format.isEmpty() ? field->DisplayText() : formatted(*field, format, field->Value());
    }
    const QModelIndex source = m_gridModel->mapToSource(index);
    if (format.isEmpty())
        return m_tableModel->data(source, Qt::DisplayRole).toString();
    // A column format needs the raw value, hence the edit role; without one, the table model's
    // finished text is used above.
    return formatted(*field, format, m_tableModel->data(source, Qt::EditRole));
}

bool DBGrid::writeCell(const QModelIndex& index, const QString& text)
{
    db::Field* field = columnField(index.column());
    db::Table* table = this->table();
    if (!field || !table)
        return false;
    return guard([&] {
        // A field belongs to the table's current row, so the table must stand on the cell's row
        // before the text is set, or it would land in another record.
        if (m_tableModel->currentRow() != index.row())
            m_tableModel->gotoRow(index.row());
        // Edit() is called from Browse alone: a row that edit() has already opened keeps its
        // buffer and the changes in it.
        if (table->State() == db::DataSetState::Browse)
            table->Edit();
        field->setText(text);
    });
}

void DBGrid::keyboardSearch(const QString&)
{
    // No search by typing: it would read the table row by row.
}

void DBGrid::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Relies on the delegate installed in the constructor; replacing it with another type would
    // break this cast.
    static_cast<GridDelegate*>(itemDelegate())->paintDefault(painter, option, index);
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // True when this call would really open an editor: none is open yet, the cell may be edited,
    // and the trigger is enabled. AllEditTriggers is what Qt passes when code calls edit(index)
    // directly.
    const bool opening = state() != QAbstractItemView::EditingState && cellEditable(index) &&
                         (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger));
    if (opening) {
        // Keys that isEditingKey turns down go to the base before the table is touched, so they
        // neither move it nor start an edit.
        if (trigger == QAbstractItemView::AnyKeyPressed && event && event->type() == QEvent::KeyPress &&
            !isEditingKey(static_cast<QKeyEvent*>(event)))
            return QTableView::edit(index, trigger, event);
        // The row is edited before its editor opens: a locked row opens none.
        db::Table* table = this->table();
        const bool ready = guard([&] {
            if (m_tableModel->currentRow() != index.row())
                m_tableModel->gotoRow(index.row());
            if (table->State() == db::DataSetState::Browse)
                table->Edit();
        });
        if (!ready)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base writes an open editor into the row that is still current.
    QTableView::currentChanged(current, previous);
    // Stops when the move came from followTable, or when the table is already on this row, as in a
    // move between columns.
    if (m_following || !m_tableModel || !current.isValid() || current.row() == m_tableModel->currentRow())
        return;
    // Moving the table leaves the row it was on, which posts that row's changes.
    if (!guard([&] { m_tableModel->gotoRow(current.row()); }))
        followTable(m_tableModel->currentRow());
}

void DBGrid::followTable(int row)
{
    if (!m_gridModel || m_following)
        return;
    // setCurrentIndex below calls currentChanged, which sees the flag and leaves the table alone.
    m_following = true;
    // Taken from the view before it moves, because the table is already on the new row and the old
    // line's mark has to be cleared.
    const int previous = currentIndex().row();
    if (row >= 0 && row < m_gridModel->rowCount()) {
        // Keeps the column across a move or a reset. With 5 columns a remembered 9 becomes 4, and
        // the initial -1 becomes 0. The inner max keeps the upper bound from falling below 0 when
        // there are no columns.
        const int column =
            std::clamp(currentIndex().isValid() ? currentIndex().column() : m_columnBeforeReset, 0,
                       std::max(0, m_gridModel->columnCount() - 1));
        const QModelIndex index = m_gridModel->index(row, column);
        selectionModel()->setCurrentIndex(index, m_rowSelect ? QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows
                                                             : QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    auto* gridModel = static_cast<GridModel*>(m_gridModel);
    // Both lines are redrawn, even when the new row is out of range and the current cell stays
    // put.
    gridModel->refreshRow(previous);
    gridModel->refreshRow(row);
    m_following = false;
}

void DBGrid::reportFetchFailure(const QString& message)
{
    // Reported from the event loop: the failure may have happened while the grid was painting.
    if (m_failureQueued)
        return;
    // Until the queued call has run, further failures are dropped, so a burst of failed reads
    // gives one report, with the first message.
    m_failureQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            // Cleared before the error is handled, so that a failure during the handling can be
            // queued in its turn. With the grid as context, the call is dropped if the grid is
            // destroyed first.
            m_failureQueued = false;
            ApplicationErrors::handle(db::EDatabaseError(message));
        },
        Qt::QueuedConnection);
}

} // namespace velmora::ui
