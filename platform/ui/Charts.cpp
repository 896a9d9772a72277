/*
 * Draws labelled values as a paged bar chart or as a pie, on top of Qt Charts. Both widgets build
 * their view once, through viewFor(), and replace the chart's series whenever their points change.
 * In the bar chart, points, page size and page are the state, and rebuild() draws what
 * shownPoints() cuts out of them. A setter that changes one of these has to call rebuild()
 * afterwards.
 */
#include "platform/ui/Charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// The view takes ownership of the chart, and `owner` receives its only layout here, so this is
// called once per widget, from its constructor.
QChartView* viewFor(QWidget* owner, QChart* chart)
{
    auto* view = new QChartView(chart, owner);
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    chart->legend()->hide();
    return view;
}

// The colour of the n-th bar or slice, in turn from a fixed set.
QColor colourOf(int n)
{
    // There are eight colours, so the ninth bar or slice (n = 8) starts again with the first.
    static const QList<QColor> colours{QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                       QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                       QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0x8b, 0x57),
                                       QColor(0xc7, 0x15, 0x85), QColor(0x80, 0x80, 0x80)};
    return colours[n % colours.size()];
}

} // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent), m_chart(new QChart)
{
    m_view = viewFor(this, m_chart);
}

void BarChart::setTitle(const QString& title)
{
    m_chart->setTitle(title);
}

void BarChart::setPointsPerPage(int points)
{
    // A negative count becomes 0, which means all bars on one page. The page goes back to 0
    // because the old number may not exist under the new division; pageChanged() is not emitted
    // for this.
    m_pointsPerPage = std::max(0, points);
    m_page = 0;
    rebuild();
}

void BarChart::setPoints(std::vector<ChartPoint> points)
{
    m_points = std::move(points);
    m_page = 0;
    rebuild();
}

int BarChart::pageCount() const
{
    // An empty chart still has one page, so that setPage() has a valid range to clamp to.
    if (m_pointsPerPage == 0 || m_points.empty())
        return 1;
    // Division rounded up: 25 points at 10 per page give (25 + 9) / 10 = 3 pages.
    return int((m_points.size() + size_t(m_pointsPerPage) - 1) / size_t(m_pointsPerPage));
}

void BarChart::setPage(int page)
{
    // Clamping lets nextPage() and previousPage() step past either end harmlessly: the page stays
    // the same, nothing is redrawn and no signal goes out.
    const int kept = std::clamp(page, 0, pageCount() - 1);
    if (kept == m_page)
        return;
    m_page = kept;
    rebuild();
    Q_EMIT pageChanged(m_page);
}

std::vector<ChartPoint> BarChart::shownPoints() const
{
    if (m_pointsPerPage == 0)
        return m_points;
    // With 25 points at 10 per page, page 2 runs from 20 to min(25, 30) = 25 and so holds five
    // points.
    const size_t first = size_t(m_page) * size_t(m_pointsPerPage);
    const size_t last = std::min(m_points.size(), first + size_t(m_pointsPerPage));
    return first < last ? std::vector<ChartPoint>(m_points.begin() + qsizetype(first),
                                                  m_points.begin() + qsizetype(last))
                        : std::vector<ChartPoint>{};
}

void BarChart::rebuild()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    const std::vector<ChartPoint> shown = shownPoints();
    // A stacked series with one set per bar, each set holding its value at its own place only:
    // every bar gets its own colour and stands over its own label.
    auto* series = new QStackedBarSeries;
    QStringList labels;
    double highest = 0.0;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* set = new QBarSet(shown[i].label);
        for (size_t j = 0; j < shown.size(); ++j)
            *set << (i == j ? shown[i].value : 0.0);
        // The colour follows the point's place in the whole list, not on the page: at 6 per page,
        // bar 2 of page 1 is point 8.
        set->setColor(colourOf(m_page * std::max(1, m_pointsPerPage) + int(i)));
        set->setLabelColor(Qt::black);
        series->append(set);
        labels << shown[i].label;
        highest = std::max(highest, shown[i].value);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    m_chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    m_chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    // Counts: whole-number ticks from 0, about ten of them at most, a little room above the top.
    double step = 1.0;
    // At least 1, so that an empty chart or one with only zeros still gets an axis of some height.
    const double room = std::max(1.0, std::ceil(highest * 1.1));
    // The step grows by 10, 5 or 2 and so stays a whole number. For a highest value of 234, room
    // is 258: the step goes to 10, then, as 25.8 is above 20, to 50, which leaves 5.16 and ends
    // the loop.
    while (room / step > 10.0)
        step *= room / step > 50.0 ? 10.0 : (room / step > 20.0 ? 5.0 : 2.0);
    auto* values = new QValueAxis;
    // The top is rounded up to a full step, so the last tick lies on the edge: room 258 with step
    // 50 gives 300.
    values->setRange(0, std::ceil(room / step) * step);
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(step);
    values->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

PieChart::PieChart(QWidget* parent) : QWidget(parent), m_chart(new QChart)
{
    m_view = viewFor(this, m_chart);
}

void PieChart::setTitle(const QString& title)
{
    m_chart->setTitle(title);
}

QString PieChart::sliceLabel(const ChartPoint& point, double total)
{
    // A total of 0 would divide by zero; each slice is then marked 0.0%.
    const double share = total > 0 ? 100.0 * point.value / total : 0.0;
    // Both texts go in through one arg() call, so a "%2" inside a label is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2%)").arg(point.label, QString::number(share, 'f', 1));
}

void PieChart::setPoints(std::vector<ChartPoint> points)
{
    m_chart->removeAllSeries();
    double total = 0.0;
    // The total has to be complete before the first slice is added, since each label carries its
    // share of it.
    for (const ChartPoint& p : points)
        total += p.value;
    auto* series = new QPieSeries;
    int n = 0;
    for (const ChartPoint& p : points) {
        QPieSlice* slice = series->append(sliceLabel(p, total), p.value);
        slice->setLabelVisible(true);
        slice->setColor(colourOf(n++));
    }
    m_chart->addSeries(series);
}

QStringList PieChart::sliceLabels() const
{
    QStringList labels;
    for (QAbstractSeries* series : m_chart->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            for (const QPieSlice* slice : pie->slices())
                labels << slice->label();
    return labels;
}

} // namespace velmora::ui
