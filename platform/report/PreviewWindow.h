#pragma once

#include "platform/report/RenderedDocument.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace velmora::report {

// The on-screen preview: one page at a time, page navigation, zoom, printing (printer
// choice first) and saving as PDF or as a JPEG picture of the page. Shown maximised, at
// 100 %, as a modal dialog through the dialog runner.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewWindow(const RenderedDocument& doc, QWidget* parent = nullptr);

    int pageCount() const { return m_doc.pageCount(); }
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
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void print();
    void save();
    void showPage();
    double effectiveDpi() const;

    const RenderedDocument& m_doc;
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
