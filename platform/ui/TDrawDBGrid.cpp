#include "platform/ui/TDrawDBGrid.h"

#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QApplication>
#include <QPainter>

namespace velmora::ui {

// Makes the row being drawn the table's current record for the length of one paint, without
// telling the table's controls or running its scroll event, and puts the table back on its own
// row at the end. While the table is being edited it does not move: the fields read the drawn
// line's stored row instead, and the edited line its values in hand.
class TDrawDBGrid::DrawnRow
{
public:
    explicit DrawnRow(db::TableModel* model) : m_model(model), m_table(model ? model->table() : nullptr)
    {
        if (!m_table || !m_table->Active())
            return;
        m_canMove = m_table->State() == db::DataSetState::Browse;
        m_home = m_table->currentRowId();
    }

    ~DrawnRow()
    {
        if (m_drawing)
            m_table->setDrawnValues(nullptr);
        if (!m_quiet)
            return;
        bool lost = false;
        if (m_table->currentRowId() != m_home) {
            try {
                m_table->GotoBookmark({m_home});
            } catch (const std::exception&) {
                lost = true; // the grid's row went away meanwhile
            }
        }
        m_table->AfterScroll = std::move(m_afterScroll);
        m_table->blockSignals(m_wereBlocked);
        if (lost)
            Q_EMIT m_table->recordChanged();
    }

    DrawnRow(const DrawnRow&) = delete;
    DrawnRow& operator=(const DrawnRow&) = delete;

    // Makes the grid's line `row` the current record; false when it cannot be (the table is
    // editing, or the row is gone).
    bool show(int row)
    {
        if (!m_table || !m_table->Active())
            return false;
        if (!m_canMove)
            return showValues(row);
        if (row == m_model->currentRow() && m_table->currentRowId() == m_home)
            return true;
        if (m_home == 0)
            return false;
        if (!m_quiet) {
            m_quiet = true;
            m_wereBlocked = m_table->blockSignals(true);
            m_afterScroll = std::exchange(m_table->AfterScroll, nullptr);
        }
        try {
            m_model->gotoRow(row);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    // The edited line reads the record in hand; any other line its stored row.
    bool showValues(int row)
    {
        if (row == m_model->currentRow()) {
            m_table->setDrawnValues(nullptr);
            return true;
        }
        m_values = m_model->storedValues(row);
        m_drawing = !m_values.isEmpty();
        m_table->setDrawnValues(m_drawing ? &m_values : nullptr);
        return m_drawing;
    }

    db::TableModel* m_model;
    db::Table* m_table;
    QVariantList m_values; // the stored row of the line drawn while the table is edited
    bool m_drawing = false;
    bool m_canMove = false;
    qint64 m_home = 0;
    bool m_quiet = false;
    bool m_wereBlocked = false;
    std::function<void(db::Table&)> m_afterScroll;
};

TDrawDBGrid::TDrawDBGrid(QWidget* parent) : DBGrid(parent) {}

TDrawDBGrid::~TDrawDBGrid() = default;

void TDrawDBGrid::paintEvent(QPaintEvent* event)
{
    if (!OnDrawFieldCellEvent) {
        DBGrid::paintEvent(event);
        return;
    }
    {
        DrawnRow drawn(tableModel());
        m_drawn = &drawn;
        DBGrid::paintEvent(event);
        m_drawn = nullptr;
    }
    if (m_drawFailure) {
        // Reported once the paint is over and the table is back on its row.
        std::exception_ptr failure = std::exchange(m_drawFailure, nullptr);
        QMetaObject::invokeMethod(
            this,
            [failure] {
                try {
                    std::rethrow_exception(failure);
                } catch (...) {
                    ApplicationErrors::handleCurrent();
                }
            },
            Qt::QueuedConnection);
    }
}

void TDrawDBGrid::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    if (!OnDrawFieldCellEvent) {
        DBGrid::paintCell(painter, option, index);
        return;
    }
    const GridColumn column = index.column() < columns().size() ? columns().at(index.column()) : GridColumn{};
    QColor colour = column.colour.isValid() ? column.colour : palette().color(QPalette::Base);
    CellFont font{column.font ? *column.font : option.font, palette().color(QPalette::Text)};
    db::Table* table = this->table();
    if (!table || !table->Active()) {
        painter->fillRect(option.rect, colour);
        return;
    }
    db::Field* field = columnField(index.column());
    if (field && !m_drawFailure) {
        if (m_drawn)
            m_drawn->show(index.row());
        try {
            OnDrawFieldCellEvent(const_cast<TDrawDBGrid*>(this), field, colour, font);
        } catch (...) {
            m_drawFailure = std::current_exception();
        }
    }
    QColor textColour = font.color;
    if (option.state & QStyle::State_Selected) {
        colour = palette().color(QPalette::Highlight);
        textColour = palette().color(QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(option.rect, colour);
    painter->setFont(font.font);
    painter->setPen(textColour);
    const QRect textArea = option.rect.adjusted(2, 0, -2, 0);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->setClipRect(option.rect);
    painter->drawText(textArea, int(alignment), cellText(index));
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.backgroundColor = colour;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

} // namespace velmora::ui
