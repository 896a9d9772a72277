/*
 * Divides the width of an item view among its columns whenever the view or its header is resized,
 * shown or given another font. A ColumnFitter object hangs on the view as a child, listens as an
 * event filter and recomputes all widths in fit(). Being a child, it goes away together with the
 * view.
 */
#include "platform/ui/ColumnFit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <numeric>

namespace velmora::ui {

namespace {

// The fitter is found again by this name among the view's direct children.
const QString kFitterName = QStringLiteral("velmora_column_fit");

class ColumnFitter : public QObject
{
public:
    ColumnFitter(QAbstractItemView* view, QHeaderView* header, QList<int> widths)
        : QObject(view), m_view(view), m_header(header), m_widths(std::move(widths))
    {
        // With stretching on, the header would set the last column's width itself and override
        // fit().
        m_header->setStretchLastSection(false);
        m_view->viewport()->installEventFilter(this);
        m_header->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
            event->type() == QEvent::Show)
            fit();
        // The events are only observed; returning false lets the view and the header handle them
        // as usual.
        return false;
    }

private:
    int titleWidth(int column) const
    {
        const QString title =
            m_header->model() ? m_header->model()->headerData(column, Qt::Horizontal).toString() : QString();
        return title.isEmpty() ? 0 : m_header->fontMetrics().horizontalAdvance(title) + 12;
    }

    // A column narrower than its design keeps at least its title and up to kFloor pixels (a date); the
    // room beyond the floors goes to the columns in proportion to what they lost.
    static constexpr int kFloor = 80;

    void fit()
    {
        // Resizing sections can set off further resize events, and m_fitting stops those from
        // entering fit() again.
        if (!m_header || !m_header->model() || m_fitting)
            return;
        m_fitting = true;
        QList<int> columns;
        for (int i = 0; i < m_widths.size() && i < m_header->count(); ++i) {
            if (!m_header->isSectionHidden(i))
                columns << i;
        }
        int available = m_view->viewport()->width();
        // Columns without a design width keep their size, so their room is taken off before the
        // rest is shared.
        for (int i = int(m_widths.size()); i < m_header->count(); ++i) {
            if (!m_header->isSectionHidden(i))
                available -= m_header->sectionSize(i);
        }
        int designed = 0;
        int floors = 0;
        QList<int> floor;
        for (int i : columns) {
            designed += m_widths.at(i);
            // A design of 200 with a title of 50 gives a floor of 80; a design of 40 with a title
            // of 55 gives 55, more than its design, and then adds nothing to the slack.
            floor << std::max(titleWidth(i), std::min(m_widths.at(i), kFloor));
            floors += floor.last();
        }
        int slack = 0;
        for (int n = 0; n < columns.size(); ++n)
            slack += std::max(0, m_widths.at(columns.at(n)) - floor.at(n));
        int used = 0;
        for (int n = 0; n < columns.size(); ++n) {
            const int i = columns.at(n);
            int width = floor.at(n);
            // Designs 200, 100, 40 with floors 80, 80, 40: at 680 pixels each doubles. At 270 the
            // 70 pixels above the floors are split 120 : 20 : 0, giving 140, 90 and 40. At 200 or
            // less the floors stay.
            if (available >= designed && designed > 0)
                width = m_widths.at(i) * available / designed;
            else if (available > floors && slack > 0)
                width += (available - floors) * std::max(0, m_widths.at(i) - floor.at(n)) / slack;
            // The last column takes what the rounding left.
            if (n == columns.size() - 1 && available > used + floor.at(n))
                width = available - used;
            width = std::max(width, floor.at(n));
            m_header->resizeSection(i, width);
            used += width;
        }
        m_fitting = false;
    }

    QPointer<QAbstractItemView> m_view;
    QPointer<QHeaderView> m_header;
    QList<int> m_widths;
    bool m_fitting = false;
};

} // namespace

void fitColumnsToWidth(QAbstractItemView* view, QHeaderView* header, const QList<int>& widths)
{
    // A view has one rule for its columns: the last one given.
    delete view->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly);
    (new ColumnFitter(view, header, widths))->setObjectName(kFitterName);
}

} // namespace velmora::ui
