#pragma once

#include <QString>
#include <QWidget>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace velmora::ui {

// One value of a chart and the text it is shown with.
struct ChartPoint
{
    QString label;
    double value = 0.0;
};

// A bar chart of labelled values: one bar per point, each in its own colour, its value written on
// it, without legend. It shows `pointsPerPage` bars at a time (0: all) and pages through them.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    explicit BarChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setPointsPerPage(int points);
    void setPoints(std::vector<ChartPoint> points);

    int pageCount() const;
    int page() const { return m_page; }
    // Moves to `page` (kept within the pages there are).
    void setPage(int page);
    void nextPage() { setPage(m_page + 1); }
    void previousPage() { setPage(m_page - 1); }

    // The labels and values of the bars shown, in order.
    std::vector<ChartPoint> shownPoints() const;
    QChart* chart() const { return m_chart; }
    QChartView* view() const { return m_view; }

Q_SIGNALS:
    void pageChanged(int page);

private:
    void rebuild();

    QChart* m_chart;
    QChartView* m_view;
    std::vector<ChartPoint> m_points;
    int m_pointsPerPage = 0;
    int m_page = 0;
};

// A pie chart of labelled values: one slice per point, each marked with its label and its share
// in percent, without legend.
class PieChart : public QWidget
{
    Q_OBJECT

public:
    explicit PieChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setPoints(std::vector<ChartPoint> points);

    // The marks of the slices shown, in order ("35 (40.0%)").
    QStringList sliceLabels() const;
    QChart* chart() const { return m_chart; }
    QChartView* view() const { return m_view; }

    // The mark of a slice: its label and its share of `total`, one decimal.
    static QString sliceLabel(const ChartPoint& point, double total);

private:
    QChart* m_chart;
    QChartView* m_view;
};

} // namespace velmora::ui
