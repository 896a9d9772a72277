// The colour calendar: its cells, colours per day and the dates it refuses.
#include "UiTestSupport.h"

#include "platform/ui/TColorCalendar.h"

#include <QImage>

using namespace velmora;
using namespace velmora::test;
using ui::TColorCalendar;

namespace {

// Reads one pixel of a rendered calendar. The image must be a grab of the same calendar at its
// present size, because cellRect supplies the position in widget coordinates. Column comes before
// row, as in cellRect.
QColor pixelAt(const QImage& image, const TColorCalendar& calendar, int column, int row)
{
    // Near the cell's corner, away from its text.
    return image.pixelColor(calendar.cellRect(column, row).topLeft() + QPoint(3, 3));
}

class ColorCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed size leaves room in a cell for the 3 pixel offset of pixelAt, and the date
        // fixes the layout the tests count on. With Monday as column 0, Friday is column 4, so day
        // d has index d + 3, column index % 7 and row 1 + index / 7. Day 15 has index 18: column
        // 4, row 3.
        calendar.resize(280, 210);
        calendar.setCalendarDate(QDate(2024, 3, 15)); // March 2024 starts on a Friday
    }
    TColorCalendar calendar;
};

TEST_F(ColorCalendarTest, WeeksStartOnMondayWithTheDayNamesOnTop)
{
    EXPECT_EQ(calendar.cellText(0, 0), QStringLiteral("lun"));
    EXPECT_EQ(calendar.cellText(6, 0), QStringLiteral("dom"));
    EXPECT_EQ(calendar.cellText(4, 1), QStringLiteral("1"));
    EXPECT_TRUE(calendar.cellText(3, 1).isEmpty());
    EXPECT_EQ(calendar.cellText(6, 5), QStringLiteral("31"));
    EXPECT_EQ(calendar.selectedCell(), QPoint(4, 3));
    // Day 1 falls in column 6, so day 30 has index 35 and lands in column 0 of row 6: this month
    // needs a sixth week row.
    calendar.setCalendarDate(QDate(2024, 9, 10)); // a month that starts on Sunday
    EXPECT_EQ(calendar.cellText(6, 1), QStringLiteral("1"));
    EXPECT_EQ(calendar.cellText(0, 6), QStringLiteral("30"));
}

TEST_F(ColorCalendarTest, ColoursTheDaysItIsGiven)
{
    const QColor green(0, 128, 0);
    const QColor red(255, 0, 0);
    calendar.PonerColorDia(QDate(2024, 3, 1), green);
    calendar.PonerColorDia(QDate(2024, 3, 20), red);
    calendar.PonerColorDia(QDate(2024, 3, 21), QColor(Qt::black)); // no colour of its own
    calendar.PonerColorDia(QDate(2024, 3, 15), red);               // the selected day
    EXPECT_EQ(calendar.cellColour(4, 1), green);
    const QImage image = calendar.grab().toImage();
    EXPECT_EQ(pixelAt(image, calendar, 4, 1), green);
    EXPECT_EQ(pixelAt(image, calendar, 2, 4), red);
    EXPECT_EQ(pixelAt(image, calendar, 3, 4), calendar.palette().color(QPalette::Base));
    EXPECT_EQ(pixelAt(image, calendar, 4, 3), QColor(0, 0, 128)) << "selected: navy whatever its colour";
    EXPECT_EQ(pixelAt(image, calendar, 0, 1), calendar.palette().color(QPalette::Base)) << "an empty cell";

    // Changing the month keeps the table; clearing it empties every cell.
    calendar.setMonth(4);
    // Colours belong to cell positions, not to dates. April 2024 starts on a Monday, so this cell
    // now stands for 5 April and still has the green given for 1 March.
    EXPECT_EQ(calendar.cellColour(4, 1), green);
    calendar.BorrarColores();
    EXPECT_FALSE(calendar.cellColour(4, 1).isValid());
}

TEST_F(ColorCalendarTest, RefusesADayOutsideItsMonthAndYear)
{
    // The first date has the right year and the wrong month, the other two the right month and the
    // wrong year, so a check of only one of the two would let a date through.
    const QDate outside[] = {QDate(2024, 4, 15), QDate(2023, 3, 15), QDate(2025, 3, 1)};
    for (const QDate& date : outside) {
        try {
            calendar.PonerColorDia(date, QColor(Qt::red));
            // Reached only when the call returns without throwing. ADD_FAILURE does not end the
            // test, so the remaining dates are still tried.
            ADD_FAILURE() << "no error for " << date.toString(Qt::ISODate).toStdString();
        } catch (const ui::EDateRangeError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The supplied date is not covered by this calendar"));
        }
    }
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_FALSE(calendar.cellColour(column, row).isValid()) << "the table is unchanged";
}

TEST_F(ColorCalendarTest, ClickSelectsADayAndArrowsMoveWithinTheMonth)
{
    int changes = 0;
    QObject::connect(&calendar, &TColorCalendar::Change, [&] { ++changes; });
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(2, 4).center());
    EXPECT_EQ(calendar.CalendarDate(), QDate(2024, 3, 20));
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(0, 1).center()); // no day there
    EXPECT_EQ(calendar.CalendarDate(), QDate(2024, 3, 20));
    QTest::keyClick(&calendar, Qt::Key_Down);
    EXPECT_EQ(calendar.CalendarDate(), QDate(2024, 3, 27));
    QTest::keyClick(&calendar, Qt::Key_Down);
    EXPECT_EQ(calendar.CalendarDate(), QDate(2024, 3, 27)) << "the arrows stay in the month";
    // One change comes from the click on day 20 and one from the move to 27; the empty cell and
    // the arrow that would reach day 34 add none. The count is read before setDay changes the date
    // again.
    EXPECT_EQ(changes, 2);
    calendar.setDay(31);
    EXPECT_THROW(calendar.setMonth(2), db::EConvertError) << "there is no 31 February";
    EXPECT_EQ(calendar.CalendarDate(), QDate(2024, 3, 31));
}

} // namespace
