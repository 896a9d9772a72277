/*
 * Shows a rendered document page by page, with zoom, printing, saving and drill-down. The document
 * is either finished or still being laid out by a PagedLayout, which a timer advances in short
 * slices and which navigation, printing or saving push further on demand. Layout steps go through
 * layOut(), which keeps the first error and closes the dialog. m_doc points at the document shown,
 * which a drill-down can replace; showPage() redraws the page and its drill-down spots from m_doc,
 * m_page and m_zoom.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Output.h"
#include "platform/report/PagedLayout.h"
#include "platform/report/ReportError.h"
#include "platform/report/Typesetter.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace velmora::report {

namespace {

// A positive percent is a scale of the screen's resolution, 0 fits the page width and -1 fits the
// whole page; effectiveDpi() tells them apart by sign.
struct ZoomChoice
{
    const char* text;
    int percent;
};

const ZoomChoice kZoomChoices[] = {
    {"Página completa", -1}, {"Ancho de página", 0}, {"50 %", 50},  {"75 %", 75},
    {"100 %", 100},          {"150 %", 150},         {"200 %", 200}};

QToolButton* button(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

namespace {

// How long the preview lays pages out at a time between the events it handles.
constexpr std::chrono::milliseconds kLayoutSlice(30);

// The page picture of the last preview closed: the next preview draws its first page into the same
// memory instead of a fresh block of several megabytes, which the system would first have to map
// and clear.
QImage& sparePicture()
{
    static QImage spare;
    return spare;
}

} // namespace

// Only the address is kept, so the document must outlive the window.
PreviewWindow::PreviewWindow(const RenderedDocument& doc, QWidget* parent) : QDialog(parent), m_doc(&doc)
{
    build();
}

// The layout must have a document: build() dereferences it, and PagedLayout::document() is null
// when there is nothing to print. m_doc is read from the layout before the layout is moved from,
// which needs m_doc to be declared ahead of m_layout.
PreviewWindow::PreviewWindow(std::unique_ptr<PagedLayout> layout, QWidget* parent)
    : QDialog(parent), m_doc(layout->document()), m_layout(std::move(layout))
{
    build();
    if (!m_layout->complete()) {
        m_more = new QTimer(this);
        // A zero interval fires whenever the event loop has no other events waiting, so the window
        // stays usable between slices.
        m_more->setInterval(0);
        connect(m_more, &QTimer::timeout, this, &PreviewWindow::layOutMore);
        m_more->start();
    }
}

void PreviewWindow::build()
{
    // The spare picture is taken out, not shared, so a second preview opened meanwhile gets memory
    // of its own.
    m_shown = std::exchange(sparePicture(), QImage());
    const RenderedDocument& doc = *m_doc;
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(doc.documentName().isEmpty() ? QStringLiteral("Vista preliminar")
                                                : QStringLiteral("Vista preliminar - ") + doc.documentName());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    auto* bar = new QHBoxLayout;
    m_print = button(QStringLiteral("Imprimir"), QStringLiteral("Imprimir el informe"), this);
    m_save = button(QStringLiteral("Guardar"),
                    QStringLiteral("Guardar el informe como PDF o la página como imagen"), this);
    auto* first = button(QStringLiteral("|<"), QStringLiteral("Primera página"), this);
    auto* previous = button(QStringLiteral("<"), QStringLiteral("Página anterior"), this);
    auto* next = button(QStringLiteral(">"), QStringLiteral("Página siguiente"), this);
    auto* last = button(QStringLiteral(">|"), QStringLiteral("Última página"), this);
    auto* close = button(QStringLiteral("Cerrar"), QStringLiteral("Cerrar la vista preliminar"), this);
    m_pageBox = new QSpinBox(this);
    m_pageTotal = new QLabel(this);
    showPageCount();
    m_zoomBox = new QComboBox(this);
    for (const ZoomChoice& z : kZoomChoices)
        m_zoomBox->addItem(QString::fromUtf8(z.text), z.percent);
    // Chosen before the signal is connected: setZoom() would draw into a view that does not exist
    // yet.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(100));

    bar->addWidget(m_print);
    bar->addWidget(m_save);
    bar->addSpacing(12);
    bar->addWidget(first);
    bar->addWidget(previous);
    bar->addWidget(new QLabel(QStringLiteral("Página "), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageTotal);
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addSpacing(12);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    bar->addWidget(close);

    m_view = new QLabel(this);
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    // The label grows to fill the viewport and centres the picture in itself, which pagePoint()
    // and viewPoint() rely on.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_print, &QToolButton::clicked, this, &PreviewWindow::print);
    connect(m_save, &QToolButton::clicked, this, &PreviewWindow::save);
    connect(first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(previous, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this] {
        // The last page is known only when the layout has ended.
        if (finishLayout())
            setCurrentPage(m_doc->pageCount() - 1);
    });
    // Without tracking, moves would arrive only while a button is held and the cursor could not
    // change over a drill-down spot.
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    showPage();
}

PreviewWindow::~PreviewWindow()
{
    // The label lets go of the picture, which is kept for the next preview.
    m_view->clear();
    sparePicture() = std::move(m_shown);
}

bool PreviewWindow::layoutComplete() const
{
    return !m_layout || m_layout->complete();
}

// Runs one piece of layout work. What it throws is kept in m_layoutError and does not travel
// through Qt's event loop; the timer stops, the dialog is rejected, and later calls return false
// without running their step.
bool PreviewWindow::layOut(const std::function<void()>& step)
{
    if (m_layoutError)
        return false;
    try {
        step();
    } catch (...) {
        m_layoutError = std::current_exception();
        if (m_more)
            m_more->stop();
        reject();
        return false;
    }
    if (layoutComplete() && m_more)
        m_more->stop();
    showPageCount();
    return true;
}

bool PreviewWindow::finishLayout()
{
    if (layoutComplete())
        return !m_layoutError;
    // layOut() catches what the step throws, so the cursor is restored after a failure too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = layOut([this] { m_layout->finish(); });
    QApplication::restoreOverrideCursor();
    // The page shown gets its page count.
    if (done)
        showPage();
    return done;
}

void PreviewWindow::layOutMore()
{
    // A drill-down drops the layout, so a late timer event may find none.
    if (!m_layout || layoutComplete())
        return;
    bool complete = false;
    // While slices go on only the page total changes, through layOut(). The page itself is drawn
    // again at the end, when a page count printed on it is known.
    if (layOut([&] { complete = m_layout->layOutFor(kLayoutSlice); }) && complete)
        showPage();
}

void PreviewWindow::showPageCount()
{
    const int count = m_doc->pageCount();
    // Changing the range can change the value, which would call setCurrentPage() from here.
    const QSignalBlocker block(m_pageBox);
    // An empty document still needs a valid range, so the upper end is at least 1.
    m_pageBox->setRange(1, std::max(1, count));
    m_pageTotal->setText(layoutComplete() ? QStringLiteral(" de %1").arg(count)
                                          : QStringLiteral(" de %1…").arg(count));
}

// Turns a mouse position into layout units. The picture's size is in device pixels and is divided
// by the pixel ratio to match the mouse: 1600 pixels at ratio 2 show as 800, centred in a view
// 1000 wide at x = 100. A click at x = 300 is then 200 pixels into the page, which at 100 dpi is 2
// inches, or 2 * kLayoutDpi units.
QPointF PreviewWindow::pagePoint(const QPoint& viewPoint) const
{
    // The page picture sits centred in the view.
    const QSizeF shown = QSizeF(m_shown.size()) / devicePixelRatioF();
    const QPointF origin((m_view->width() - shown.width()) / 2, (m_view->height() - shown.height()) / 2);
    const double unitsPerPixel = kLayoutDpi / (effectiveDpi());
    return (QPointF(viewPoint) - origin) * unitsPerPixel;
}

// The inverse of pagePoint(), rounded to whole pixels; the two must change together.
QPoint PreviewWindow::viewPoint(const QPointF& pagePoint) const
{
    const QSizeF shown = QSizeF(m_shown.size()) / devicePixelRatioF();
    const QPointF origin((m_view->width() - shown.width()) / 2, (m_view->height() - shown.height()) / 2);
    return (origin + pagePoint * (effectiveDpi() / kLayoutDpi)).toPoint();
}

void PreviewWindow::setDrillDownOpener(DrillDownOpener opener)
{
    m_opener = std::move(opener);
    // The page was already drawn when the window was built, without an opener, so its spots are
    // fetched now.
    m_spots = m_opener ? m_doc->drillDowns(m_page) : std::vector<DrillDownSpot>{};
}

// True only when another document has taken the place of the one shown. Without an opener, with no
// spot at the point, or when the reopening fails or gives nothing, the current document stays.
bool PreviewWindow::openDrillDownAt(const QPointF& pagePoint)
{
    if (!m_opener)
        return false;
    for (const DrillDownSpot& spot : m_spots) {
        if (!spot.rect.contains(pagePoint))
            continue;
        // The report is laid out again from its start: the layout in progress ends first.
        if (!finishLayout())
            return false;
        std::unique_ptr<RenderedDocument> reopened;
        try {
            reopened = m_opener(spot);
        } catch (const db::Exception& e) { // the data's error or the report's
            ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), e.message());
            return false;
        }
        if (!reopened)
            return false;
        m_reopened = std::move(reopened);
        // m_doc is moved to the new document before the layout, which owns the first one, is
        // dropped. With no layout left, layoutComplete() is true.
        m_doc = m_reopened.get();
        m_layout.reset();
        showPageCount();
        // The new document may be shorter: from page 7 (index 6), a document of 4 pages shows
        // index 3.
        const int page = std::clamp(m_page, 0, std::max(0, m_doc->pageCount() - 1));
        m_page = page;
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(page + 1);
        showPage();
        return true;
    }
    return false;
}

// Watches the page label, whose mouse events do not reach the dialog's own handlers first. A left
// press is consumed only if it opened a drill-down; other events go on as usual.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && m_opener && !m_spots.empty()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && openDrillDownAt(pagePoint(mouse->position().toPoint())))
                return true;
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF at = pagePoint(mouse->position().toPoint());
            const bool over = std::any_of(m_spots.begin(), m_spots.end(),
                                          [&](const DrillDownSpot& s) { return s.rect.contains(at); });
            m_view->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::setCurrentPage(int page)
{
    // Pages are laid out on demand: asking for index 7 when 5 pages exist lays out until there are
    // 8. The page box cannot ask for that, as its range ends at the pages known, but the next
    // button and PageDown can.
    if (page >= m_doc->pageCount() && !layoutComplete()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        layOut([&] { m_layout->layOutUntil(page + 1); });
        QApplication::restoreOverrideCursor();
    }
    // Clamped after the layout step, when the count is up to date. This also takes care of -1 from
    // the first page and of a layout that ended or failed before reaching the page.
    page = std::clamp(page, 0, std::max(0, m_doc->pageCount() - 1));
    if (page == m_page && !m_shown.isNull())
        return;
    m_page = page;
    // The box follows the page without its signal calling back into this method.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page + 1);
    showPage();
}

void PreviewWindow::setZoom(int percent)
{
    m_zoom = percent;
    const QSignalBlocker block(m_zoomBox);
    const int index = m_zoomBox->findData(percent);
    // A percentage that is not in the list still applies, and the box keeps its earlier entry.
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    showPage();
}

// Resolution in logical pixels per inch. At 150 % on a 96 dpi screen it is 144. Fitting the width
// of a 210 mm page (8.27 inches) in a viewport 851 pixels wide leaves 827 after the 24 of border,
// so about 100 dpi. The floor of 10 keeps the result positive when the viewport is smaller than
// the border.
double PreviewWindow::effectiveDpi() const
{
    const double screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const QSizeF pageInches = m_doc->pageSizeMm() / 25.4;
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    if (m_zoom == 0)
        return std::max(10.0, room.width() / pageInches.width());
    if (m_zoom < 0)
        return std::max(10.0,
                        std::min(room.width() / pageInches.width(), room.height() / pageInches.height()));
    return screenDpi * m_zoom / 100.0;
}

void PreviewWindow::showPage()
{
    if (m_doc->pageCount() == 0) {
        m_view->setText(QStringLiteral("El informe no tiene páginas."));
        return;
    }
    // Drawn in device pixels so that the page is sharp on a dense screen; the ratio set on the
    // pixmap below brings it back to its logical size.
    const double dpi = effectiveDpi() * devicePixelRatioF();
    m_view->clear(); // the picture is drawn over in place, not copied
    m_doc->paintPageImage(m_shown, m_page, dpi);
    m_spots = m_opener ? m_doc->drillDowns(m_page) : std::vector<DrillDownSpot>{};
    QPixmap pixmap = QPixmap::fromImage(m_shown);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_view->setPixmap(pixmap);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitting zooms depend on the window's size.
    if (m_zoom <= 0)
        showPage();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            // Ctrl+End needs the whole layout first; if that fails, the key is still consumed.
            if (finishLayout())
                setCurrentPage(m_doc->pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void PreviewWindow::print()
{
    // The dialog offers page ranges up to the page count, so the layout must have ended before it
    // opens.
    if (!finishLayout())
        return;
    try {
        printWithDialog(*m_doc, this, m_page);
    } catch (const ReportError& e) {
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), e.message());
    }
}

void PreviewWindow::save()
{
    const QString name = ui::DialogRunner::saveFileName(
        this, QStringLiteral("Guardar el informe"), {},
        QStringLiteral("Documento PDF (*.pdf);;Imagen JPEG de la página (*.jpg)"));
    // The name is asked for first, so cancelling does not cost the rest of the layout.
    if (name.isEmpty() || !finishLayout())
        return;
    try {
        // The suffix picks the format: "a.JPG" saves the current page alone as an image, "a"
        // becomes "a.pdf", and with another suffix the whole document is written as a PDF under
        // the name given.
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            m_doc->savePageAsJpeg(m_page, name);
        else
            writePdf(*m_doc, suffix.isEmpty() ? name + QStringLiteral(".pdf") : name);
    } catch (const db::Exception& e) { // the file's error or the report's
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), e.message());
    }
}

} // namespace velmora::report
