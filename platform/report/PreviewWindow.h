#pragma once

#include "platform/report/RenderedDocument.h"

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace velmora::report {

class PagedLayout;

// The on-screen preview: one page at a time, page navigation, zoom, printing (printer
// choice first) and saving as PDF or as a JPEG picture of the page. Shown maximised, at
// 100 %, as a modal dialog through the dialog runner. A click on the row of a collapsed
// drill-down opens its sub-report: the opener lays the report out again with that row open,
// and the preview shows the new pages from the page it was on.
//
// Given a layout still in progress, the preview shows its first page at once and lays the rest
// out while it waits for the person (a few pages at a time between events), or when a page not
// laid out yet is asked for; the page count appears once the last page is laid out. Printing,
// saving and opening a drill-down first finish the layout. An error of the layout closes the
// preview; layoutError() then holds it.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    using DrillDownOpener = std::function<std::unique_ptr<RenderedDocument>(const DrillDownSpot&)>;

    explicit PreviewWindow(const RenderedDocument& doc, QWidget* parent = nullptr);
    // `layout` has laid out its first page (its document is not null).
    explicit PreviewWindow(std::unique_ptr<PagedLayout> layout, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Whether every page is laid out; finishLayout() lays out the rest (false on an error, which
    // closes the preview).
    bool layoutComplete() const;
    bool finishLayout();
    std::exception_ptr layoutError() const { return m_layoutError; }

    // Without an opener, collapsed drill-downs stay collapsed.
    void setDrillDownOpener(DrillDownOpener opener);
    // Opens the collapsed drill-down under `pagePoint` (layout units on the current page);
    // false when there is none there or no opener.
    bool openDrillDownAt(const QPointF& pagePoint);
    // The point of the page view that shows `pagePoint` of the current page, and back.
    QPoint viewPoint(const QPointF& pagePoint) const;
    QPointF pagePoint(const QPoint& viewPoint) const;
    QLabel* pageView() const { return m_view; }
    const RenderedDocument& document() const { return *m_doc; }

    // The pages laid out so far.
    int pageCount() const { return m_doc->pageCount(); }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    // Zoom in percent of the real size; 0 fits the page width, -1 the whole page.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // The page as shown.
    QImage shownPage() const { return m_shown; }

    QToolButton* printButton() const { return m_print; }
    QToolButton* saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void print();
    void save();
    void showPage();
    double effectiveDpi() const;
    // Runs `step` of the layout; on an error keeps it, stops laying out and closes the preview.
    bool layOut(const std::function<void()>& step);
    void layOutMore();
    void showPageCount();

    const RenderedDocument* m_doc;
    std::unique_ptr<PagedLayout> m_layout;
    QTimer* m_more = nullptr; // lays the rest out between events
    std::exception_ptr m_layoutError;
    std::unique_ptr<RenderedDocument> m_reopened; // the pages after a drill-down was opened
    DrillDownOpener m_opener;
    std::vector<DrillDownSpot> m_spots; // the current page's collapsed drill-downs
    int m_page = 0;
    int m_zoom = 100;
    QImage m_shown;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_save = nullptr;
};

} // namespace velmora::report
