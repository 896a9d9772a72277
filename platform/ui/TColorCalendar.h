#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>
#include <array>

namespace velmora::ui {

// A month calendar in a grid of seven columns (the days of the week, from StartOfWeek) and
// seven rows: row 0 holds the day names, rows 1 to 6 the weeks. Each day cell may have a colour
// of its own, kept in a 7 × 6 table by cell; black or an invalid colour means none. The
// selected day is drawn navy with yellow text; every other text is black.
class TColorCalendar : public QWidget
{
    Q_OBJECT

public:
    static const QString kDateRangeMessage;

    explicit TColorCalendar(QWidget* parent = nullptr);

    QDate CalendarDate() const { return m_date; }
    void setCalendarDate(const QDate& date);
    int Day() const { return m_date.day(); }
    int Month() const { return m_date.month(); }
    int Year() const { return m_date.year(); }
    // Throws EConvertError when the day does not exist in the month.
    void setDay(int day);
    void setMonth(int month);
    void setYear(int year);
    // The first day of the weeks: Qt::Monday (default) to Qt::Sunday.
    void setStartOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek StartOfWeek() const { return m_startOfWeek; }

    // Clears the colour table and repaints.
    void BorrarColores();
    // Stores `colour` for the cell that shows `date`; the colour shows at the next paint.
    // Raises EDateRangeError "The supplied date is not covered by this calendar" when the date
    // is not in the calendar's month and year.
    void PonerColorDia(const QDate& date, const QColor& colour);

    // The text of a cell: a day name in row 0, a day number or nothing in rows 1 to 6.
    QString cellText(int column, int row) const;
    // The colour stored for a day cell (rows 1 to 6).
    QColor cellColour(int column, int row) const;
    // The cell that shows the selected day.
    QPoint selectedCell() const;
    QRect cellRect(int column, int row) const;
    // The day shown in a cell; 0 when the cell shows none.
    int dayAt(int column, int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The selected date changed.
    void Change();
    // A day cell was clicked.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int firstColumn() const; // the column of day 1 in row 1
    void select(const QDate& date);

    QDate m_date;
    Qt::DayOfWeek m_startOfWeek = Qt::Monday;
    std::array<std::array<QColor, 6>, 7> m_colours; // [column][week row - 1]
};

} // namespace velmora::ui
