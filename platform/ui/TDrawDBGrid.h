#pragma once

#include "platform/ui/DBGrid.h"

#include <QColor>
#include <QFont>
#include <functional>

namespace velmora::ui {

// The font of a cell with its colour, as the draw event changes them.
struct CellFont
{
    QFont font;
    QColor color;
};

class TDrawDBGrid;

using TDrawFieldCellEvent =
    std::function<void(TDrawDBGrid* Sender, db::Field* Field, QColor& Color, CellFont& Font)>;

// A data grid that lets its owner choose the colour and font of every data cell. Before a data
// cell is drawn, the row it shows is made the dataset's current record (so the event reads
// any field of that row, shown or not; while the table is being edited, the fields read the
// drawn line's stored row, and the edited line its values in hand) and OnDrawFieldCellEvent is
// called with the cell's field, background colour and font; the grid's own current record comes
// back after drawing, also when the event fails. A selected cell is always drawn in the highlight colours.
// Without the event the grid draws as DBGrid.
class TDrawDBGrid : public DBGrid
{
    Q_OBJECT

public:
    explicit TDrawDBGrid(QWidget* parent = nullptr);
    ~TDrawDBGrid() override;

    TDrawFieldCellEvent OnDrawFieldCellEvent;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override;

private:
    class DrawnRow;
    DrawnRow* m_drawn = nullptr;
    mutable std::exception_ptr m_drawFailure;
};

} // namespace velmora::ui
