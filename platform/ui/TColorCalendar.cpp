/*
 * Draws one month as a grid, a row of day names above six weeks, and lets the user pick a day by
 * mouse or arrow keys. m_date holds both the month shown and the selected day; the date setters,
 * clicks and arrows all go through select(), which repaints and emits Change. Painting, clicking
 * and colouring share the layout that firstColumn() and dayAt() derive from m_date and
 * m_startOfWeek. Colours are kept by cell position, not by date, and stay there until
 * BorrarColores() clears them.
 */
#include "platform/ui/TColorCalendar.h"

#include "platform/ui/ApplicationErrors.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

namespace velmora::ui {

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 7;

// Black counts as no colour, just like an unset one; a black fill would hide the day's black
// number.
bool hasOwnColour(const QColor& colour)
{
    return colour.isValid() && colour.rgb() != QColor(Qt::black).rgb();
}

const QColor kNavy(0, 0, 128);
const QColor kYellow(255, 255, 0);

} // namespace

const QString TColorCalendar::kDateRangeMessage =
    QStringLiteral("The supplied date is not covered by this calendar");

TColorCalendar::TColorCalendar(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate())
{
    // The arrow keys reach keyPressEvent only while the widget has focus, taken here by Tab or by
    // click.
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    BorrarColores();
}

void TColorCalendar::setCalendarDate(const QDate& date)
{
    if (!date.isValid())
        throw db::EConvertError(QStringLiteral("Invalid argument to date encode"));
    select(date);
}

void TColorCalendar::setDay(int day)
{
    setCalendarDate(QDate(Year(), Month(), day));
}

// The day is kept, so month 2 while on the 31st makes an invalid QDate; setCalendarDate then
// throws and m_date stays unchanged.
void TColorCalendar::setMonth(int month)
{
    setCalendarDate(QDate(Year(), month, Day()));
}

void TColorCalendar::setYear(int year)
{
    setCalendarDate(QDate(year, Month(), Day()));
}

void TColorCalendar::setStartOfWeek(Qt::DayOfWeek day)
{
    m_startOfWeek = day;
    update();
}

void TColorCalendar::select(const QDate& date)
{
    if (date == m_date)
        return;
    // Stored before Change is emitted, so that slots already read the new date.
    m_date = date;
    update();
    Q_EMIT Change();
}

// Column of the 1st, from 0 to 6. For a month starting on Wednesday (3), a week from Monday (1)
// gives (3 - 1 + 7) % 7 = 2, and one from Sunday (7) gives 3; adding kColumns keeps the remainder
// from going negative.
int TColorCalendar::firstColumn() const
{
    const QDate first(Year(), Month(), 1);
    return (first.dayOfWeek() - int(m_startOfWeek) + kColumns) % kColumns;
}

// Returns 0 for the day-name row, positions off the grid and blank cells. With the 1st in column
// 2, row 1 gives day 1 at column 2 and 0 at column 1.
int TColorCalendar::dayAt(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 1 || row >= kRows)
        return 0;
    const int day = (row - 1) * kColumns + column - firstColumn() + 1;
    return day >= 1 && day <= m_date.daysInMonth() ? day : 0;
}

QString TColorCalendar::cellText(int column, int row) const
{
    if (row == 0) {
        // QLocale numbers days from 1 (Monday) to 7 (Sunday). With weeks from Sunday, column 1
        // gives (7 - 1 + 1) % 7 + 1 = 1, Monday.
        const int weekday = (int(m_startOfWeek) - 1 + column) % kColumns + 1;
        return QLocale(QLocale::Spanish, QLocale::Spain).dayName(weekday, QLocale::ShortFormat);
    }
    const int day = dayAt(column, row);
    return day ? QString::number(day) : QString();
}

QColor TColorCalendar::cellColour(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 1 || row >= kRows)
        return QColor();
    return m_colours[size_t(column)][size_t(row - 1)];
}

// Inverse of dayAt(): with the 1st in column 2, day 15 has offset 16, hence column 2, row 3.
QPoint TColorCalendar::selectedCell() const
{
    const int offset = firstColumn() + Day() - 1;
    return QPoint(offset % kColumns, offset / kColumns + 1);
}

void TColorCalendar::BorrarColores()
{
    for (auto& column : m_colours)
        column.fill(QColor());
    update();
}

// Takes only dates in the month shown, since a cell position has no meaning for another month.
void TColorCalendar::PonerColorDia(const QDate& date, const QColor& colour)
{
    if (!date.isValid() || date.year() != Year() || date.month() != Month())
        throw EDateRangeError(kDateRangeMessage);
    // The first cell, week by week and day by day, whose text is the day's number.
    const QString text = QString::number(date.day());
    for (int row = 1; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (cellText(column, row) == text) {
                m_colours[size_t(column)][size_t(row - 1)] = colour;
                return;
            }
}

QRect TColorCalendar::cellRect(int column, int row) const
{
    // Both edges are computed from the full width, so neighbours meet without gaps and the
    // rounding is spread out: at width 100 the first cells span 0 to 14 and 14 to 28, and the last
    // ends at 100.
    const int left = column * width() / kColumns;
    const int right = (column + 1) * width() / kColumns;
    const int top = row * height() / kRows;
    const int bottom = (row + 1) * height() / kRows;
    return QRect(left, top, right - left, bottom - top);
}

QSize TColorCalendar::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(kColumns * (metrics.horizontalAdvance(QStringLiteral("mié.")) + 10),
                 kRows * (metrics.height() + 8));
}

QSize TColorCalendar::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(kColumns * (metrics.horizontalAdvance(QStringLiteral("00")) + 4),
                 kRows * (metrics.height() + 2));
}

void TColorCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPoint selected = selectedCell();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell = cellRect(column, row);
            const QString text = cellText(column, row);
            // The day-name row is a fixed row of the grid.
            painter.fillRect(cell,
                             row == 0 ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
            const bool isSelected = row > 0 && QPoint(column, row) == selected;
            if (row > 0 && !text.isEmpty()) {
                const QColor own = cellColour(column, row);
                // The selection hides the day's own colour, which stays stored and shows again
                // once another day is selected.
                if (isSelected)
                    painter.fillRect(cell, kNavy);
                else if (hasOwnColour(own))
                    painter.fillRect(cell, own);
            }
            painter.setPen(palette().color(QPalette::Mid));
            // drawRect's one-pixel outline extends one pixel past the rectangle's width and
            // height, so it is shrunk to stay inside the cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(isSelected ? kYellow : QColor(Qt::black));
            // Centred by whole pixels: half the room left on each side.
            const QFontMetrics metrics(font());
            const int x = cell.left() + (cell.width() - metrics.horizontalAdvance(text)) / 2;
            // drawText expects the baseline, hence the ascent added to the top of the centred
            // line.
            const int y = cell.top() + (cell.height() - metrics.height()) / 2 + metrics.ascent();
            painter.save();
            // Keeps wide text out of neighbouring cells; restore() lifts the clip before the next
            // cell is filled.
            painter.setClipRect(cell);
            painter.drawText(x, y, text);
            painter.restore();
        }
    }
}

void TColorCalendar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int column = std::clamp(at.x() * kColumns / std::max(1, width()), 0, kColumns - 1);
    const int row = std::clamp(at.y() * kRows / std::max(1, height()), 0, kRows - 1);
    const int day = dayAt(column, row);
    if (!day)
        return;
    select(QDate(Year(), Month(), day));
    // Comes after any Change, and is also emitted when the pressed day was already selected.
    Q_EMIT Click();
}

void TColorCalendar::keyPressEvent(QKeyEvent* event)
{
    // The arrows move within the month shown.
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -kColumns;
        break;
    case Qt::Key_Down:
        step = kColumns;
        break;
    default:
        // Other keys go to the base class, which leaves them for the parent widget to handle.
        QWidget::keyPressEvent(event);
        return;
    }
    // A step that would leave the month is dropped: Up on the 5th lands in the previous month, so
    // the selection stays.
    const QDate next = m_date.addDays(step);
    if (next.month() == Month() && next.year() == Year())
        select(next);
}

} // namespace velmora::ui
