/*
 * Runs a report template over its datasets in a single pass and turns it into finished pages,
 * optionally sending the detail rows to an export sink as it goes. run() opens the first page and
 * hands the root section to runSection, which steps through the rows and prints bands; printBand
 * lays each band out as blocks, and place puts them at m_cursor, breaking pages as needed.
 * Commands gather in m_page until finishPage passes them to the document. Calculations must be
 * collected before the first band prints, and each row is accumulated before its detail band.
 */
#include "platform/report/Renderer.h"

#include "platform/db/Dataset.h"
#include "platform/image/Picture.h"
#include "platform/report/ExportSink.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/Typesetter.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace velmora::report {

namespace {

// Slack for rounding in the fit tests: a block whose computed height exceeds the room by a
// fraction of a unit must not be sent to a new page.
constexpr double kEpsilon = 0.5; // layout units (5 µm)

// A point is 1/72 inch and an inch 25.4 mm, so a 0.75 pt pen is about 0.265 mm, or 26.5 layout
// units.
double pointsToUnits(double points)
{
    return points * 25.4 / 72.0 * kUnitsPerMm;
}

QRectF rectToUnits(const QRectF& mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                  mm.height() * kUnitsPerMm);
}

// Decides which components become export cells. Pictures, lines, shapes and sub-reports fall to
// the default and get no column.
bool isTextual(ComponentType type)
{
    switch (type) {
    case ComponentType::Label:
    case ComponentType::DBText:
    case ComponentType::Memo:
    case ComponentType::DBMemo:
    case ComponentType::RichText:
    case ComponentType::DBRichText:
    case ComponentType::CheckBox:
    case ComponentType::DBCheckBox:
    case ComponentType::DBCalc:
    case ComponentType::SystemVariable:
    case ComponentType::Parameter:
        return true;
    default:
        return false;
    }
}

// A value as its type's plain export value (numbers, dates, booleans typed; text as text).
QVariant typedValue(const db::Field& field)
{
    const QVariant v = field.Value();
    // An invalid variant keeps a null number apart from a real 0: it prints as empty text and
    // exports as an empty cell.
    if (v.isNull())
        return {};
    switch (field.DataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        return field.AsInteger();
    case db::FieldType::Float:
    case db::FieldType::Currency:
        return field.AsFloat();
    case db::FieldType::Boolean:
        return field.AsBoolean();
    case db::FieldType::Date:
        return field.AsDate();
    case db::FieldType::Time:
        return field.AsTime();
    case db::FieldType::DateTime:
        return field.AsDateTime();
    // The field holds HTML; an export cell gets the words without the markup.
    case db::FieldType::FormattedMemo:
        return QTextDocumentFragment::fromHtml(field.AsString()).toPlainText();
    default:
        return field.AsString();
    }
}

// A value printed with a display format: numbers and dates by the format, others as text.
QString formatValue(const QVariant& value, const QString& format)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (!format.isEmpty())
            return db::formatFloat(format, value.toDouble());
        // Without a format a double gets two decimals (3.5 prints as 3.50), while integers keep
        // their plain form (12 stays 12).
        return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 2)
                                                   : value.toString();
    case QMetaType::QDate:
        // formatDateTime takes a date with a time, so a plain date is passed as the start of that
        // day.
        return db::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format,
                                  value.toDate().startOfDay());
    case QMetaType::QDateTime:
        return db::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : format,
                                  value.toDateTime());
    case QMetaType::QTime:
        // A time needs some date to become a QDateTime. The day is fixed, and the default format
        // prints hours and minutes alone.
        return db::formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn") : format,
                                  QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    default:
        return value.toString();
    }
}

// Drawing commands of a laid-out piece of a band, with positions relative to its top.
struct Block
{
    // Only the vertical positions are relative to the block. The horizontal ones already include
    // the margin or the sub-report's indent, which is why put() shifts items down and not
    // sideways.
    std::vector<PageItem> items;
    // Can exceed the lowest item's bottom, as a band keeps its designed height even where it is
    // blank.
    double height = 0;
    // Set when a component grew beyond its designed height, and for the no-data message. Other
    // blocks move to the next page whole.
    bool splittable = false;
};

// The running total behind one DBCalc component. accumulate() feeds it row by row, runSection()
// resets it, and evaluate() reads whatever it holds at the moment the component prints.
struct CalcState
{
    Component* component = nullptr;
    // The section holding the component. With report scope the total restarts whenever this
    // section starts a run.
    const Section* section = nullptr;
    // Null unless the component resets by group; openGroups compares this pointer with the group
    // it is opening.
    const Group* resetGroup = nullptr;
    // accumulate() matches on this pointer, not on the section, so a total in a page footer or
    // summary also follows the rows of its dataset.
    db::Dataset* dataSet = nullptr;
    double sum = 0;
    // Every row accumulated since the last reset, whatever its field holds; `values` leaves out
    // the rows where the field is null.
    qint64 rows = 0;
    qint64 values = 0;

    void reset() { sum = 0, rows = 0, values = 0; }
    // Rows holding 10, null and 20 give sum 30, rows 3 and values 2: the average is 15, a count
    // over the field is 2 and a count without a field is 3.
    double value() const
    {
        switch (component->calc) {
        case CalcKind::Sum:
            return sum;
        case CalcKind::Count:
            return double(component->field.isEmpty() ? rows : values);
        case CalcKind::Average:
            // With no values, as before the first row or when all were null, the average is 0
            // rather than a division by zero.
            return values ? sum / double(values) : 0.0;
        }
        return 0;
    }
};

// What a component shows for the current row: `text` goes to the page, while `value` and `format`
// go to the export, so a sink receives typed numbers and dates.
struct Evaluated
{
    QString text;
    QVariant value; // for export
    QString format;
    // The text still holds {N} or {M}, which are replaced when the page is painted. Its final
    // width is unknown here, so it is neither wrapped nor fitted.
    bool pageText = false;
};

// Holds the state of one run and is used for one: run() gives its document away at the end, and
// the totals, page count and drill-down counters are not cleared.
class Renderer
{
public:
    // The report must already have a template, as it is dereferenced here. The sink may be null,
    // which turns the export off.
    Renderer(Report& report, ExportSink* sink)
        : m_report(report), m_template(*report.reportTemplate()), m_sink(sink)
    {
    }

    std::unique_ptr<RenderedDocument> run();

private:
    // Pages.
    void startPage();
    void finishPage();
    void newPage();
    // True while nothing has been printed under the page's headers. Callers test it before
    // breaking, since a new page would offer no more room and the break would repeat without end.
    bool freshPage() const { return m_cursor <= m_bodyTop + kEpsilon; }
    // Becomes negative when an oversized block has run past the foot; the next block with any
    // height then starts a new page or is split.
    double remaining() const { return m_bodyBottom - m_cursor; }
    void place(Block block);
    void put(const Block& block);
    static double bestCut(const Block& block, double available);

    // Sections and bands.
    void runSection(Section& section, double xOrigin, int level);
    void printBand(Band* band, double xOrigin, int level);
    Block layoutPart(const std::vector<Component*>& components, double top, double nominalHeight,
                     double xOrigin);
    double layoutComponent(Component& c, const QRectF& rect, Block& block);
    void layoutText(Component& c, const QRectF& rect, Block& block);
    double layoutMemo(Component& c, const QRectF& rect, Block& block);
    double layoutRichText(Component& c, const QRectF& rect, Block& block);
    void layoutPicture(Component& c, const QRectF& rect, Block& block);
    void layoutGraphic(Component& c, const QRectF& rect, Block& block);
    void exportLine(Band& band, int level, const QHash<const Component*, ExportCell>& printed);
    // Records a component's value for the band's export line. Outside layoutPart calls made by
    // printBand the pointer is null and nothing is kept.
    void remember(const Component& c, const ExportCell& cell)
    {
        if (m_printedValues)
            m_printedValues->insert(&c, cell);
    }
    void exportColumns();

    // Data.
    db::Dataset* dataSet(const QString& pipeline) const;
    db::Field* field(const QString& pipeline, const QString& name) const;
    Evaluated evaluate(Component& c);
    QString plainText(Component& c);
    void runHandlers(const QString& name, const Handler& attached);
    void collectCalcs(Section& section);
    void accumulate(db::Dataset* dataSet);
    // Zeroes the totals the predicate picks; runSection uses it for report scope and for group
    // scope.
    template <typename Pred> void resetCalcs(Pred pred)
    {
        for (CalcState& calc : m_calcs)
            if (pred(calc))
                calc.reset();
    }

    Report& m_report;
    ReportTemplate& m_template;
    ExportSink* m_sink;
    std::unique_ptr<RenderedDocument> m_doc;
    QDateTime m_printTime;

    // Commands of the page being built, measured from the page's top left corner. finishPage()
    // hands them to the document and empties the list.
    std::vector<PageItem> m_page;
    // Pages started so far, including the current one; the title band prints while this is 1.
    int m_pages = 0;
    // Where the next block goes, in layout units from the top of the page.
    double m_cursor = 0;
    // Where the body begins, below the headers once startPage() has printed them.
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_footerTop = 0;
    bool m_furniture = false; // printing page header, title or footer: no page breaks

    // Filled by collectCalcs before anything prints. m_calcIndex stores positions in this vector,
    // so it must not be reordered or shortened afterwards.
    std::vector<CalcState> m_calcs;
    QHash<const Component*, size_t> m_calcIndex;
    // While a band's piece is laid out: where its components' printed values go (the band's
    // export line collects them; nested bands printed meanwhile keep their own).
    QHash<const Component*, ExportCell>* m_printedValues = nullptr;
    // The column list goes to the sink once, ahead of the first exported row.
    bool m_columnsSent = false;
    // Drill-downs: their index in the template, and how many master rows each has printed under.
    QHash<const Component*, int> m_drillIndex;
    // Counted whether the row is open or collapsed, so a row keeps its number when others are
    // opened and the report is run again.
    QHash<const Component*, int> m_drillRows;

    // The layout font of a component, kept while its font stays the same.
    struct FontInfo
    {
        FontSpec spec;
        QFont font;
        double lineHeight = 0;
        int id = -1;
    };
    // A beforePrint handler may change a font between rows, so the stored spec is compared each
    // time and the measurements are redone only on a difference. The reference points into a hash
    // that the next call may enlarge: use it before asking for another component's font.
    const FontInfo& fontOf(const Component& c)
    {
        FontInfo& info = m_fonts[&c];
        if (info.id < 0 || !(info.spec == c.font)) {
            info.spec = c.font;
            info.font = Typesetter::layoutFont(c.font);
            info.lineHeight = Typesetter::lineHeight(info.font);
            info.id = m_doc->fontId(c.font);
        }
        return info;
    }
    QHash<const Component*, FontInfo> m_fonts;

    // The last picture decoded from bytes for one component, with its resource number in the
    // document.
    struct PictureMemo
    {
        QByteArray bytes;
        QImage image;
        int resource = -1;
    };
    QHash<const Component*, PictureMemo> m_pictures;
};

// --- pages -------------------------------------------------------------------------------

std::unique_ptr<RenderedDocument> Renderer::run()
{
    const PageSetup& page = m_template.page();
    Section& root = m_template.root();
    // A root section without a data source has no main dataset. It does not count as empty, and
    // its detail band prints once.
    db::Dataset* main = root.pipeline.isEmpty() ? nullptr : dataSet(root.pipeline);
    const bool empty = main && main->IsEmpty();
    // This result is a null pointer, returned before a document exists, so callers have to test
    // for it.
    if (empty && m_report.noDataAction() == NoDataAction::PrintNothing)
        return nullptr;

    m_doc = std::make_unique<RenderedDocument>(page, m_report.documentName());
    // Taken once, so the date and time are the same on each page however long the run lasts.
    m_printTime = QDateTime::currentDateTime();
    // A drill-down is known by its position in this list. The same number is written into the
    // page's DrillDown items and asked of drillDownRowOpen.
    const std::vector<Component*> drillDowns = m_report.drillDowns();
    for (size_t i = 0; i < drillDowns.size(); ++i)
        m_drillIndex.insert(drillDowns[i], int(i));
    // Has to come before startPage(): header and title bands may hold calculations, and evaluate()
    // looks them up in the index built here.
    collectCalcs(root);

    const Band* footer = root.band(BandKind::PageFooter);
    // The footer's designed height is taken from the body on each page. With a 297 mm page, a 10
    // mm margin and a 15 mm footer, the body ends at 272 mm, or 27200 units.
    m_footerTop = toUnits(page.height - page.marginBottom - (footer ? footer->height : 0.0));
    m_bodyBottom = m_footerTop;

    startPage();
    // The message replaces the whole root section, summary included, but the page keeps its
    // headers and footer. Any other action on empty data goes through runSection, which finds no
    // rows and still prints the summary.
    if (empty && m_report.noDataAction() == NoDataAction::PrintMessage) {
        FontSpec font;
        const QFont f = Typesetter::layoutFont(font);
        const double width = toUnits(page.width - page.marginLeft - page.marginRight);
        Block block;
        const QStringList lines = Typesetter::wrap(f, m_report.noDataMessage(), width);
        const double lineHeight = Typesetter::lineHeight(f);
        for (const QString& line : lines) {
            PageItem item;
            item.rect = QRectF(toUnits(page.marginLeft), block.height, width, lineHeight);
            item.font = m_doc->fontId(font);
            item.flags = Qt::AlignLeft | Qt::AlignTop;
            item.text = line;
            block.items.push_back(item);
            block.height += lineHeight;
        }
        // Each wrapped line is its own item, so a long message can continue on the next page.
        block.splittable = true;
        place(std::move(block));
    } else {
        runSection(root, toUnits(page.marginLeft), 0);
    }
    // The last page is added here, as newPage() closes a page only when another follows.
    finishPage();
    m_doc->finish();
    // A member is not moved implicitly on return, and a unique_ptr cannot be copied, hence the
    // explicit move.
    return std::move(m_doc);
}

// Opens a page and prints the root's header bands in their fixed order: page header, title on the
// first page, column header. Calculations and fields in them show the state and row current at the
// moment of the break.
void Renderer::startPage()
{
    const PageSetup& page = m_template.page();
    Section& root = m_template.root();
    m_page.clear();
    ++m_pages;
    m_cursor = toUnits(page.marginTop);
    m_bodyTop = m_cursor;
    // Must be set before the bands print: otherwise a header too tall for the page would make
    // place() call newPage(), which comes back here.
    m_furniture = true;
    const double x = toUnits(page.marginLeft);
    printBand(root.band(BandKind::PageHeader), x, 0);
    if (m_pages == 1)
        printBand(root.band(BandKind::Title), x, 0);
    printBand(root.band(BandKind::ColumnHeader), x, 0);
    m_furniture = false;
    // Moved below the headers, so freshPage() means that no body content has been printed, not
    // that the page is blank.
    m_bodyTop = m_cursor;
}

// Prints the footer at its reserved place and stores the page. The cursor is left in the footer,
// so nothing may be placed until startPage() sets it again.
void Renderer::finishPage()
{
    Band* footer = m_template.root().band(BandKind::PageFooter);
    if (footer) {
        // Stops the footer from breaking the page that is being closed.
        m_furniture = true;
        m_cursor = m_footerTop;
        printBand(footer, toUnits(m_template.page().marginLeft), 0);
        m_furniture = false;
    }
    m_doc->addPage(m_page);
    m_page.clear();
}

void Renderer::newPage()
{
    finishPage();
    startPage();
}

// Copies a block's items onto the page at the cursor. It neither checks the room nor moves the
// cursor; place() does both.
void Renderer::put(const Block& block)
{
    for (const PageItem& source : block.items) {
        PageItem item = source;
        item.rect.translate(0, m_cursor);
        // Consecutive slices of one rich text on a page paint as one piece.
        if (item.kind == PageItem::Kind::RichText && !m_page.empty()) {
            // Rich text arrives as one slice per line so that it can be cut between pages. Slices
            // 0–420 and 420–840 of one resource, placed one right below the other, become a single
            // item 0–840 and the text is painted once. A gap in the document or on the page keeps
            // them apart.
            PageItem& last = m_page.back();
            if (last.kind == PageItem::Kind::RichText && last.resource == item.resource &&
                qAbs(last.docTop + last.rect.height() - item.docTop) < 0.01 &&
                qAbs(last.rect.bottom() - item.rect.top()) < 0.01) {
                last.rect.setBottom(item.rect.bottom());
                continue;
            }
        }
        m_page.push_back(std::move(item));
    }
}

// Finds the lowest height, no greater than `available`, at which a horizontal cut crosses no item;
// 0 means there is none. Lines at 0–400, 400–800 and 800–1200 with 900 available give 800.
double Renderer::bestCut(const Block& block, double available)
{
    std::vector<const PageItem*> items;
    items.reserve(block.items.size());
    for (const PageItem& item : block.items)
        items.push_back(&item);
    // In order of their tops, maxBottom covers everything that starts above the item being looked
    // at. Pointers are sorted, so the block keeps its drawing order.
    std::sort(items.begin(), items.end(),
              [](const PageItem* a, const PageItem* b) { return a->rect.top() < b->rect.top(); });
    double best = 0;
    double maxBottom = 0;
    for (const PageItem* item : items) {
        const double top = item->rect.top();
        if (top > available + kEpsilon)
            break;
        // A cut at this item's top is clean if all items before it have ended there. Tops at 0 are
        // passed over, because such a cut would leave nothing above it.
        if (top > kEpsilon && maxBottom <= top + kEpsilon)
            best = top;
        maxBottom = std::max(maxBottom, item->rect.bottom());
    }
    // When the items seen all end within the room, the cut can go below the last of them, for
    // instance when only blank space makes the block too tall.
    if (maxBottom <= available + kEpsilon && maxBottom > best)
        best = maxBottom;
    return best;
}

// Prints a block at the cursor, moving it to the next page or splitting it over several when it
// does not fit. Any call may therefore close the current page, after which m_page and m_cursor
// belong to another one.
void Renderer::place(Block block)
{
    // Headers and footers print where they are, even past the body's limits, because a page break
    // here would start from within another one.
    if (m_furniture) {
        put(block);
        m_cursor += block.height;
        return;
    }
    while (true) {
        const double available = remaining();
        if (block.height <= available + kEpsilon) {
            put(block);
            m_cursor += block.height;
            return;
        }
        // Moves whole to the next page. The loop then tries again, and a fresh page ends it even
        // if the block is still too tall.
        if (!block.splittable) {
            if (!freshPage()) {
                newPage();
                continue;
            }
            // Taller than an empty page: it prints cut off at the page's foot.
            put(block);
            m_cursor += block.height;
            return;
        }
        double cut = bestCut(block, available);
        // Not even the first item fits in the room left. A new page is tried first, and the
        // fallback below applies when this one is already fresh.
        if (cut <= kEpsilon) {
            if (!freshPage()) {
                newPage();
                continue;
            }
            // Nothing fits even on an empty page: let the first piece overflow, so printing
            // always moves on.
            cut = block.height;
            // The cut goes to the smallest bottom among the items, so at least one is printed.
            // Bottoms at 0 are ignored, since a cut there would leave the block unchanged and the
            // loop would not end.
            for (const PageItem& item : block.items)
                if (item.rect.bottom() > kEpsilon)
                    cut = std::min(cut, item.rect.bottom());
        }
        Block rest;
        rest.splittable = true;
        Block now;
        for (PageItem& item : block.items) {
            if (item.rect.top() < cut - kEpsilon)
                now.items.push_back(std::move(item));
            else {
                // Positions are made relative to the remainder: after a cut at 800, an item at
                // 800–1200 becomes 0–400 and prints at the top of the next body.
                item.rect.translate(0, -cut);
                rest.items.push_back(std::move(item));
            }
        }
        now.height = cut;
        rest.height = std::max(0.0, block.height - cut);
        put(now);
        m_cursor += cut;
        // Blank space left under the last item is dropped instead of being carried to a new page,
        // so the next band follows directly below the cut.
        if (rest.items.empty())
            return;
        newPage();
        block = std::move(rest);
    }
}

// --- sections and bands -------------------------------------------------------------------

void Renderer::runSection(Section& section, double xOrigin, int level)
{
    // A sub-report runs once per master row, so its report-scope totals start from zero each time.
    resetCalcs([&](const CalcState& c) {
        return c.section == &section && c.component->reset == ResetScope::Report;
    });
    // At level 0 these bands belong to startPage(). A sub-report prints them once per run, and
    // they are not repeated when it continues on another page.
    if (level > 0) {
        printBand(section.band(BandKind::Title), xOrigin, level);
        printBand(section.band(BandKind::ColumnHeader), xOrigin, level);
    }
    Band* detail = section.band(BandKind::Detail);
    db::Dataset* data = section.pipeline.isEmpty() ? nullptr : dataSet(section.pipeline);
    const auto& groups = section.groups();
    const int groupCount = int(groups.size());

    auto groupValue = [&](int g) {
        return field(groups[size_t(g)]->pipeline, groups[size_t(g)]->field)->Value();
    };
    // Opens groups from the outermost changed one inwards, with the group's first row current, and
    // notes the values that runSection later compares to detect a change.
    auto openGroups = [&](int from, bool firstRow, std::vector<QVariant>& values) {
        for (int g = from; g < groupCount; ++g) {
            Group& group = *groups[size_t(g)];
            values[size_t(g)] = groupValue(g);
            // Done before the header prints and before the row is accumulated, so the first row
            // counts towards the new group and not the old one.
            resetCalcs([&](const CalcState& c) { return c.resetGroup == &group; });
            if (!freshPage() && (group.newPage && !firstRow))
                newPage();
            // A group header does not stay alone at the foot of a page.
            const double keep =
                toUnits((group.header() ? group.header()->height : 0.0) + (detail ? detail->height : 0.0));
            // The room wanted is the designed height of this header plus one detail band, without
            // stretching or inner headers. An 8 mm header over a 5 mm detail needs 1300 units;
            // with 1000 left, the group starts on a new page.
            if (!freshPage() && group.header() && group.header()->visible && keep > remaining() + kEpsilon)
                newPage();
            printBand(group.header(), xOrigin, level);
        }
    };
    // Prints the footers from the innermost group out, the reverse of opening.
    auto closeGroups = [&](int from) {
        for (int g = groupCount - 1; g >= from; --g)
            printBand(groups[size_t(g)]->footer(), xOrigin, level);
    };

    if (!data) {
        printBand(detail, xOrigin, level);
    } else if (section.currentRecordOnly) {
        // Prints the row the dataset stands on and does not move it, so whoever is stepping
        // through that dataset keeps its place. Groups open and close around this one row.
        if (!data->IsEmpty()) {
            std::vector<QVariant> values(static_cast<size_t>(groupCount));
            openGroups(0, true, values);
            accumulate(data);
            printBand(detail, xOrigin, level);
            closeGroups(0);
        }
    } else {
        data->First();
        std::vector<QVariant> values(static_cast<size_t>(groupCount));
        int openFrom = 0;
        bool firstRow = true;
        while (!data->Eof()) {
            openGroups(openFrom, firstRow, values);
            // Comes before the detail band, so a running total printed on a row includes that row,
            // and after openGroups, whose resets would otherwise erase it.
            accumulate(data);
            printBand(detail, xOrigin, level);
            data->Next();
            // Index of the outermost group that ends with the row just printed; groupCount means
            // that none does.
            int closeFrom = groupCount;
            if (data->Eof()) {
                closeFrom = 0;
            } else {
                // Stops at the outermost difference, and the groups inside it close as well.
                // Grouped by country and city, going from (A, X) to (B, X) closes both, though the
                // city is equal.
                for (int g = 0; g < groupCount; ++g)
                    if (groupValue(g) != values[size_t(g)]) {
                        closeFrom = g;
                        break;
                    }
            }
            if (closeFrom < groupCount) {
                // Footers print with the group's last row current, as their fields expect.
                const bool stepBack = !data->Eof();
                if (stepBack)
                    data->Prior();
                closeGroups(closeFrom);
                // Returns to the row that begins the next group, where the loop continues. Without
                // it the last row would print twice.
                if (stepBack)
                    data->Next();
            }
            // The groups just closed are the ones to open for the next row; groupCount opens none.
            openFrom = closeFrom;
            firstRow = false;
        }
    }
    // Prints after the last row with the totals complete, and also when there were no rows.
    printBand(section.band(BandKind::Summary), xOrigin, level);
}

// Runs the handler registered under `name`, if there is one, and then the one attached to the
// object. A name without a handler is ignored.
void Renderer::runHandlers(const QString& name, const Handler& attached)
{
    if (!name.isEmpty()) {
        const Handler named = m_report.handler(name);
        if (named)
            named();
    }
    if (attached)
        attached();
}

// Prints one band for the current row: handlers first, then the components, cut into pieces around
// the sub-reports, then the export line of a detail band. A null band prints nothing, so callers
// can pass optional bands directly.
void Renderer::printBand(Band* band, double xOrigin, int level)
{
    if (!band)
        return;
    runHandlers(band->beforePrint, band->BeforePrint);
    // Tested after the handler, which can thus hide or show the band for this row. The components'
    // handlers do not run for a hidden band.
    if (!band->visible)
        return;
    // A separate pass over all components, hidden ones too: a handler may change any component of
    // the band, and `visible` is read only after the last has run.
    for (const auto& c : band->components())
        runHandlers(c->beforePrint, c->BeforePrint);

    std::vector<Component*> parts;
    std::vector<Component*> subReports;
    for (const auto& c : band->components()) {
        if (c->type() == ComponentType::SubReport)
            subReports.push_back(c.get());
        else if (c->visible)
            parts.push_back(c.get());
    }
    std::stable_sort(subReports.begin(), subReports.end(),
                     [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    // Shared by all pieces of the band, since one export line covers them together.
    QHash<const Component*, ExportCell> printed;
    auto layout = [&](const std::vector<Component*>& part, double partTop, double height) {
        // Set just for the layout. The place() that follows may print headers and footers of other
        // pages, whose values must not land in this band's cells.
        m_printedValues = &printed;
        Block block = layoutPart(part, partTop, height, xOrigin);
        m_printedValues = nullptr;
        return block;
    };

    // The band prints in pieces: what lies above each sub-report, the sub-report's own bands,
    // then what lies below it, moved down by however long the sub-report ran.
    double top = 0;
    for (Component* sub : subReports) {
        std::vector<Component*> above;
        for (Component* c : parts)
            if (c->rect.y() >= top && c->rect.y() < sub->rect.y())
                above.push_back(c);
        Block piece = layout(above, top, sub->rect.y() - top);
        // Kept because the block is moved away, and the drill-down area below needs the height.
        const double pieceHeight = piece.height;
        place(std::move(piece));
        if (!sub->visible) {
            top = sub->rect.bottom();
            continue; // hidden sub-reports take no room
        }
        bool shown = true;
        if (sub->drillDown) {
            const int index = m_drillIndex.value(sub, -1);
            // Advances before the open test, so open and collapsed rows are numbered alike.
            const int occurrence = m_drillRows[sub]++;
            shown = sub->expanded || m_report.drillDownRowOpen(index, occurrence);
            if (!shown) {
                // Collapsed, it takes no room; the master row above it opens it in the preview.
                PageItem spot;
                spot.kind = PageItem::Kind::DrillDown;
                // If the piece continued from the previous page, its computed top would lie above
                // the body. With the cursor at 2600, a height of 1000 and the body starting at
                // 2000, the area runs from 2000 to 2600.
                const double rowTop = std::max(m_bodyTop, m_cursor - pieceHeight);
                const double right = toUnits(m_template.page().width - m_template.page().marginRight);
                spot.rect = QRectF(xOrigin, rowTop, std::max(0.0, right - xOrigin), m_cursor - rowTop);
                spot.resource = index;
                spot.occurrence = occurrence;
                // Goes straight onto the page, as its position is already measured from the page's
                // top and it needs no room of its own.
                m_page.push_back(std::move(spot));
            }
        }
        // The nested section prints its bands at the cursor, indented by the sub-report's left
        // edge. It may turn pages, so what follows continues wherever it ended.
        if (shown)
            runSection(*sub->subReport(), xOrigin + toUnits(sub->rect.x()), level + 1);
        top = sub->rect.bottom();
    }
    std::vector<Component*> below;
    for (Component* c : parts)
        if (c->rect.y() >= top)
            below.push_back(c);
    // The last piece keeps the rest of the designed height; a sub-report reaching past the band's
    // foot leaves 0 instead of a negative height.
    place(layout(below, top, std::max(0.0, band->height - top)));

    // Sent when the whole band has printed, so the rows of its sub-reports reach the sink before
    // the master row's own line.
    if (m_sink && band->kind() == BandKind::Detail)
        exportLine(*band, level, printed);
}

// Lays out components whose template tops lie in one piece of a band, moving down what sits below
// a component that grew. Positions come in as millimetres within the band and leave as units from
// the piece's top.
Block Renderer::layoutPart(const std::vector<Component*>& components, double top, double nominalHeight,
                           double xOrigin)
{
    Block block;
    std::vector<Component*> ordered = components;
    // From top to bottom, so whatever could push a component down has been measured before it.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    struct Laid
    {
        double bottom; // template bottom, millimetres
        double push;   // how far it pushes what lies below it, layout units
    };
    std::vector<Laid> stretchers;
    double totalPush = 0;
    for (Component* c : ordered) {
        double shift = 0;
        // Takes the largest push among the components ending above this one; those beside it have
        // no effect. A memo at 0–5 mm that grows to 12 mm pushes by 700 units, so a label at 6 mm
        // moves from 600 to 1300.
        for (const Laid& s : stretchers)
            if (s.bottom <= c->rect.y() + 0.001)
                shift = std::max(shift, s.push);
        QRectF rect = rectToUnits(c->rect.translated(0, -top));
        rect.translate(xOrigin, shift);
        const double height = layoutComponent(*c, rect, block);
        const double growth = std::max(0.0, height - rect.height());
        if (growth > 0) {
            block.splittable = true;
            // The push includes the component's own shift, so growth adds up down a column of
            // stretching memos.
            stretchers.push_back({c->rect.bottom(), shift + growth});
            totalPush = std::max(totalPush, shift + growth);
        }
    }
    block.height = toUnits(nominalHeight) + totalPush;
    // Items reaching below the designed height enlarge the block, so the next band does not print
    // over them. Lines are left out and do not lengthen the band.
    for (const PageItem& item : block.items)
        if (item.kind != PageItem::Kind::Line)
            block.height = std::max(block.height, item.rect.bottom());
    return block;
}

// Adds the component's items to the block and returns the height it takes. Memos and rich texts
// may return more than rect.height(), which layoutPart reads as growth.
double Renderer::layoutComponent(Component& c, const QRectF& rect, Block& block)
{
    switch (c.type()) {
    case ComponentType::Memo:
    case ComponentType::DBMemo:
        return layoutMemo(c, rect, block);
    case ComponentType::RichText:
    case ComponentType::DBRichText:
        return layoutRichText(c, rect, block);
    case ComponentType::Image:
    case ComponentType::DBImage:
        layoutPicture(c, rect, block);
        break;
    case ComponentType::Line:
    case ComponentType::Shape:
    case ComponentType::CheckBox:
    case ComponentType::DBCheckBox:
        layoutGraphic(c, rect, block);
        break;
    // printBand() runs sub-reports itself, between the pieces.
    case ComponentType::SubReport:
        break;
    default:
        layoutText(c, rect, block);
        break;
    }
    return rect.height();
}

void Renderer::layoutText(Component& c, const QRectF& rect, Block& block)
{
    const Evaluated e = evaluate(c);
    // Recorded before any fitting, so the export gets the full value even when the page shows part
    // of it.
    remember(c, {e.value, e.format});
    const FontInfo& info = fontOf(c);
    const QFont& font = info.font;
    PageItem item;
    item.kind = e.pageText ? PageItem::Kind::PageText : PageItem::Kind::Text;
    item.font = info.id;
    item.color = c.font.color.rgba();
    item.flags = quint16(c.alignment | Qt::AlignTop);
    const double lineHeight = info.lineHeight;
    if (c.wordWrap && !e.pageText) {
        const QStringList lines = Typesetter::wrap(font, e.text, rect.width());
        double y = rect.top();
        for (const QString& line : lines) {
            // Lines beyond the rectangle's foot are left out, but the first prints even if the
            // rectangle is lower than a line.
            if (y + lineHeight > rect.bottom() + kEpsilon && y > rect.top())
                break;
            item.rect = QRectF(rect.left(), y, rect.width(), lineHeight);
            item.text = line;
            block.items.push_back(item);
            y += lineHeight;
        }
        return;
    }
    QString text = e.text;
    // Text on a single line cannot break, so line feeds become spaces.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    item.rect = QRectF(rect.left(), rect.top(), rect.width(), std::min(rect.height(), lineHeight));
    item.text = e.pageText ? text : Typesetter::fitLine(font, text, rect.width());
    if (!item.text.isEmpty())
        block.items.push_back(std::move(item));
}

// Prints a memo as one item per line, which lets place() split it between any two lines. With
// stretch, five lines of 400 units in a rectangle of 1000 return 2000.
double Renderer::layoutMemo(Component& c, const QRectF& rect, Block& block)
{
    const QString text = plainText(c);
    remember(c, {text.isEmpty() ? QVariant() : QVariant(text), {}});
    const FontInfo& info = fontOf(c);
    const double lineHeight = info.lineHeight;
    const QStringList lines =
        text.isEmpty() ? QStringList() : Typesetter::wrap(info.font, text, rect.width());
    PageItem item;
    item.font = info.id;
    item.color = c.font.color.rgba();
    item.flags = quint16(c.alignment | Qt::AlignTop);
    double y = rect.top();
    for (const QString& line : lines) {
        // Without stretch the lines that do not fit are dropped, the first one included if the
        // rectangle is lower than a line.
        if (!c.stretch && y + lineHeight > rect.bottom() + kEpsilon)
            break;
        item.rect = QRectF(rect.left(), y, rect.width(), lineHeight);
        item.text = line;
        // A blank line needs no command but still takes its height.
        if (!line.isEmpty())
            block.items.push_back(item);
        y += lineHeight;
    }
    return c.stretch ? std::max(rect.height(), y - rect.top()) : rect.height();
}

// Measures the text with a QTextDocument, stores it once in the rendered document and adds one
// slice per line position, all referring to that resource.
double Renderer::layoutRichText(Component& c, const QRectF& rect, Block& block)
{
    QString source = c.caption;
    if (c.type() == ComponentType::DBRichText)
        source = field(c.pipeline, c.field)->AsString();
    if (source.isEmpty()) {
        remember(c, {});
        return rect.height();
    }
    QTextDocument doc;
    // Text is measured on the typesetter's device. The zero margin lets it start at the
    // rectangle's edge and use its whole width.
    doc.documentLayout()->setPaintDevice(Typesetter::device());
    doc.setDocumentMargin(0);
    doc.setDefaultFont(Typesetter::layoutFont(c.font));
    if (Qt::mightBeRichText(source))
        doc.setHtml(source);
    else
        doc.setPlainText(source);
    doc.setTextWidth(rect.width());
    remember(c, {doc.toPlainText(), {}});
    const double docHeight = doc.size().height();
    // A text that may not stretch is shown down to the rectangle's foot and cut there.
    const double shown = c.stretch ? docHeight : std::min(docHeight, rect.height());

    // Slices start where lines start, so a page break never cuts through a line.
    std::vector<std::pair<double, double>> lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        QTextLayout* tl = b.layout();
        for (int i = 0; tl && i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            // A line's position is relative to its paragraph, so the paragraph's top is added.
            lines.emplace_back(box.top() + line.y(), box.top() + line.y() + line.height());
        }
    }
    // Document order is not top to bottom where paragraphs stand side by side, as in table cells.
    std::sort(lines.begin(), lines.end());
    std::vector<double> starts{0.0};
    double reach = 0;
    for (const auto& [lineTop, lineBottom] : lines) {
        // A slice may start where all earlier lines have ended. With cell lines at 0–400 and
        // 400–800 beside one at 0–600, no slice starts at 400, because the third line still runs
        // to 600.
        if (lineTop >= reach - kEpsilon && lineTop > starts.back() + kEpsilon && lineTop < shown)
            starts.push_back(lineTop);
        reach = std::max(reach, lineBottom);
    }
    // The width goes along with the text because the slice positions hold only for lines wrapped
    // at that width.
    const int resource = m_doc->addRichText(doc.toHtml(), rect.width());
    for (size_t i = 0; i < starts.size(); ++i) {
        const double from = starts[i];
        const double to = i + 1 < starts.size() ? starts[i + 1] : shown;
        if (to <= from)
            continue;
        PageItem item;
        item.kind = PageItem::Kind::RichText;
        item.rect = QRectF(rect.left(), rect.top() + from, rect.width(), to - from);
        item.resource = resource;
        item.docTop = float(from);
        block.items.push_back(item);
    }
    return c.stretch ? std::max(rect.height(), docHeight) : rect.height();
}

// Takes the picture from a field, a parameter or the component itself, in that order. With no
// picture, or one that cannot be read, nothing is drawn and the place stays blank.
void Renderer::layoutPicture(Component& c, const QRectF& rect, Block& block)
{
    QImage picture;
    int resource = -1;
    if (c.type() == ComponentType::DBImage || !c.parameter.isEmpty()) {
        QByteArray bytes;
        QImage given;
        if (c.type() == ComponentType::DBImage) {
            bytes = field(c.pipeline, c.field)->AsBytes();
        } else {
            // A parameter may carry a ready image or the bytes of one; a value of another type
            // leaves both empty.
            const QVariant v = m_report.parameterValue(c.parameter);
            if (v.typeId() == QMetaType::QImage)
                given = v.value<QImage>();
            else if (v.typeId() == QMetaType::QByteArray)
                bytes = v.toByteArray();
        }
        // Compared with the new bytes below, first by shared buffer, which is immediate, and then
        // by content.
        PictureMemo& memo = m_pictures[&c];
        if (!given.isNull()) {
            picture = given;
            resource = m_doc->addImage(given, {}, QStringLiteral("i%1").arg(given.cacheKey()));
        } else if (!bytes.isEmpty()) {
            // The same picture row after row (a logo) is decoded and stored once.
            if (memo.resource >= 0 && (bytes.isSharedWith(memo.bytes) || bytes == memo.bytes)) {
                picture = memo.image;
                resource = memo.resource;
            } else {
                picture = image::readPicture(bytes);
                if (!picture.isNull()) {
                    // The key is made from the content, so components showing the same bytes give
                    // the same key. The prefixes "b" and "i" keep hashes apart from image cache
                    // keys.
                    const QString key =
                        QStringLiteral("b") +
                        QString::fromLatin1(
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
                    resource = m_doc->addImage(picture, bytes, key);
                    memo = {bytes, picture, resource};
                }
            }
        }
    } else if (!c.picture.isNull()) {
        picture = c.picture;
        resource = m_doc->addImage(picture, c.pictureBytes, QStringLiteral("i%1").arg(picture.cacheKey()));
    }
    if (picture.isNull() || resource < 0)
        return;
    QRectF target = rect;
    // The largest size of the same proportions that fits: 2000×1000 pixels in a square of 3000
    // units give 3000×1500. Centred, it moves down by 750; otherwise it stays at the top left.
    if (c.keepAspect) {
        QSizeF size = picture.size();
        size.scale(rect.size(), Qt::KeepAspectRatio);
        target.setSize(size);
        if (c.center)
            target.moveCenter(rect.center());
    }
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.rect = target;
    item.resource = resource;
    block.items.push_back(item);
}

void Renderer::layoutGraphic(Component& c, const QRectF& rect, Block& block)
{
    PageItem item;
    item.color = c.penColor.rgba();
    item.penWidth = float(pointsToUnits(c.penWidth));
    item.penStyle = quint8(c.penStyle);
    switch (c.type()) {
    case ComponentType::Line:
        item.kind = PageItem::Kind::Line;
        // The line lies on one edge of the rectangle, so its item has no height or no width and
        // its two corners are the end points.
        switch (c.linePosition) {
        case LinePosition::Top:
            item.rect = QRectF(rect.topLeft(), rect.topRight());
            break;
        case LinePosition::Bottom:
            item.rect = QRectF(rect.bottomLeft(), rect.bottomRight());
            break;
        case LinePosition::Left:
            item.rect = QRectF(rect.topLeft(), rect.bottomLeft());
            break;
        case LinePosition::Right:
            item.rect = QRectF(rect.topRight(), rect.bottomRight());
            break;
        }
        break;
    case ComponentType::Shape:
        item.kind = c.shape == ShapeKind::Ellipse     ? PageItem::Kind::Ellipse
                    : c.shape == ShapeKind::RoundRect ? PageItem::Kind::RoundRect
                                                      : PageItem::Kind::Rectangle;
        item.rect = rect;
        // Without a valid brush colour the fill is 0, whose alpha of 0 leaves the shape unfilled.
        item.fill = c.brushColor.isValid() ? c.brushColor.rgba() : 0;
        item.radius = float(toUnits(c.cornerRadius));
        break;
    default: { // check boxes
        // Unlike lines and shapes, check boxes take their colour from the font and have a fixed
        // pen width.
        const Evaluated e = evaluate(c);
        remember(c, {e.value, {}});
        item.kind = PageItem::Kind::CheckBox;
        item.rect = rect;
        item.color = c.font.color.rgba();
        item.penWidth = float(pointsToUnits(0.75));
        item.flags = quint16((e.value.toBool() ? PageItem::kChecked : 0) |
                             (c.checkStyle == CheckStyle::Cross ? PageItem::kCross : 0));
        break;
    }
    }
    block.items.push_back(item);
}

// --- export -------------------------------------------------------------------------------

namespace {
// Lists a band's export components from left to right. Hidden ones stay in, so the number and
// order of cells do not depend on what a handler hides in one row.
std::vector<Component*> exportedComponents(const Band& band)
{
    std::vector<Component*> out;
    for (const auto& c : band.components())
        if (isTextual(c->type()))
            out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const Component* a, const Component* b) { return a->rect.x() < b->rect.x(); });
    return out;
}
} // namespace

void Renderer::exportColumns()
{
    // Set even when there is no detail band to describe, so this is not tried again for each row.
    m_columnsSent = true;
    const Section& root = m_template.root();
    const Band* detail = root.band(BandKind::Detail);
    if (!detail)
        return;
    // Titles come from the column header or, failing that, the page header; with neither, the
    // empty band below leaves the titles blank.
    const Band* heads = root.band(BandKind::ColumnHeader);
    if (!heads)
        heads = root.band(BandKind::PageHeader);
    static const Band noHeads;
    if (!heads)
        heads = &noHeads;
    std::vector<ExportColumn> columns;
    for (const Component* c : exportedComponents(*detail)) {
        ExportColumn column;
        column.widthMm = c->rect.width();
        double bestOverlap = 0;
        for (const auto& h : heads->components()) {
            if (h->type() != ComponentType::Label || !h->visible)
                continue;
            // The visible label sharing the most width with the column gives its title. For a
            // column at 20–50 mm, labels at 18–45 and 45–70 overlap by 25 and 5, so the first
            // wins. Labels apart from it give zero or less and are passed over.
            const double overlap =
                std::min(c->rect.right(), h->rect.right()) - std::max(c->rect.left(), h->rect.left());
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                column.title = h->caption;
            }
        }
        columns.push_back(column);
    }
    m_sink->columns(columns);
}

void Renderer::exportLine(Band& band, int level, const QHash<const Component*, ExportCell>& printed)
{
    if (!m_columnsSent)
        exportColumns();
    std::vector<ExportCell> cells;
    // A hidden component sends an empty cell, so later values stay under their own columns.
    for (const Component* c : exportedComponents(band))
        cells.push_back(c->visible ? printed.value(c) : ExportCell());
    m_sink->row(level, cells);
}

// --- data ---------------------------------------------------------------------------------

db::Dataset* Renderer::dataSet(const QString& pipeline) const
{
    // Looked up by name on each call; a missing source ends the run with an error instead of a
    // null pointer.
    db::Dataset* data = m_report.pipeline(pipeline);
    if (!data)
        throw ReportError(QStringLiteral("El origen de datos «%1» del informe ya no existe.").arg(pipeline));
    return data;
}

// The result is not null, so callers use it without a test: an unknown source or field throws.
db::Field* Renderer::field(const QString& pipeline, const QString& name) const
{
    db::Dataset* data = dataSet(pipeline);
    db::Field* f = data->FindField(name);
    if (!f)
        throw ReportError(
            QStringLiteral("El origen de datos «%1» no tiene el campo «%2».").arg(pipeline, name));
    return f;
}

QString Renderer::plainText(Component& c)
{
    if (c.type() == ComponentType::Memo)
        return c.caption;
    db::Field* f = field(c.pipeline, c.field);
    if (f->DataType() == db::FieldType::FormattedMemo)
        return QTextDocumentFragment::fromHtml(f->AsString()).toPlainText();
    return f->AsString();
}

// Works out what a component shows for the current row and totals. Field values are read at this
// moment, so the dataset must stand on the right row.
Evaluated Renderer::evaluate(Component& c)
{
    Evaluated e;
    switch (c.type()) {
    case ComponentType::Label:
        e.text = c.caption;
        e.value = c.caption.isEmpty() ? QVariant() : QVariant(c.caption);
        break;
    case ComponentType::DBText: {
        db::Field* f = field(c.pipeline, c.field);
        e.value = typedValue(*f);
        // The export gets the field's own format when the component has none, while the printed
        // text then comes from the field's DisplayText().
        e.format = c.displayFormat.isEmpty() ? f->DisplayFormat : c.displayFormat;
        if (c.displayFormat.isEmpty())
            e.text = f->DisplayText();
        else
            e.text = formatValue(e.value, c.displayFormat);
        break;
    }
    case ComponentType::DBCalc: {
        // collectCalcs has entered each DBCalc of the template's bands in the index, so the lookup
        // finds this component's own total.
        const CalcState& calc = m_calcs[m_calcIndex.value(&c)];
        e.value = calc.value();
        e.format = c.displayFormat;
        // A sum or average looks like the field it is taken from. A count does not: three amounts
        // are "3", not a sum of money.
        if (e.format.isEmpty() && !c.field.isEmpty() && c.calc != CalcKind::Count)
            e.format = field(c.pipeline, c.field)->DisplayFormat;
        if (c.calc == CalcKind::Count) {
            // Made an integer, so the sink receives 3 and not a floating-point value.
            e.value = qint64(calc.value());
            e.text = e.format.isEmpty() ? QString::number(qint64(calc.value()))
                                        : db::formatFloat(e.format, calc.value());
        } else {
            e.text = formatValue(e.value, e.format);
        }
        break;
    }
    case ComponentType::Parameter:
        e.value = m_report.parameterValue(c.parameter);
        e.format = c.displayFormat;
        e.text = formatValue(e.value, c.displayFormat);
        break;
    case ComponentType::SystemVariable:
        // For page variables the caption is a pattern with {N} and {M}, and for dates and times it
        // is a display format. Page variables leave `value` null, so their export cell has no
        // value.
        switch (c.variable) {
        case SystemVariableKind::PageNumber:
            e.text = c.caption.isEmpty() ? QStringLiteral("{N}") : c.caption;
            e.pageText = true;
            break;
        case SystemVariableKind::PageCount:
            e.text = c.caption.isEmpty() ? QStringLiteral("{M}") : c.caption;
            e.pageText = true;
            break;
        case SystemVariableKind::PageNofM:
            e.text = c.caption.isEmpty() ? QStringLiteral("Página {N} de {M}") : c.caption;
            e.pageText = true;
            break;
        case SystemVariableKind::PrintDate:
            e.value = m_printTime.date();
            e.format = c.caption.isEmpty() ? QStringLiteral("dd/mm/yyyy") : c.caption;
            e.text = db::formatDateTime(e.format, m_printTime);
            break;
        case SystemVariableKind::PrintTime:
            e.value = m_printTime.time();
            e.format = c.caption.isEmpty() ? QStringLiteral("hh:nn") : c.caption;
            e.text = db::formatDateTime(e.format, m_printTime);
            break;
        case SystemVariableKind::PrintDateTime:
            e.value = m_printTime;
            e.format = c.caption.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : c.caption;
            e.text = db::formatDateTime(e.format, m_printTime);
            break;
        }
        break;
    case ComponentType::CheckBox:
        e.value = c.checked;
        break;
    case ComponentType::DBCheckBox: {
        db::Field* f = field(c.pipeline, c.field);
        if (f->DataType() == db::FieldType::Boolean)
            e.value = f->AsBoolean();
        else
            e.value = !f->IsNull() && f->AsString().compare(c.trueValue, Qt::CaseInsensitive) == 0;
        break;
    }
    default:
        break;
    }
    return e;
}

// Registers the calculations of a section's bands and group bands, going down into sub-reports. A
// data source that is missing stops the run here, before a page is printed.
void Renderer::collectCalcs(Section& section)
{
    auto visitBand = [&](Band* band) {
        if (!band)
            return;
        for (const auto& c : band->components()) {
            if (c->type() == ComponentType::DBCalc) {
                CalcState calc;
                calc.component = c.get();
                calc.section = &section;
                calc.dataSet = dataSet(c->pipeline);
                calc.resetGroup = c->reset == ResetScope::Group ? m_template.group(c->resetGroup) : nullptr;
                // The index is the size before the push, which is the position the new entry
                // takes.
                m_calcIndex.insert(c.get(), m_calcs.size());
                m_calcs.push_back(calc);
            } else if (c->type() == ComponentType::SubReport) {
                collectCalcs(*c->subReport());
            }
        }
    };
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::Summary, BandKind::PageFooter})
        visitBand(section.band(kind));
    for (const auto& g : section.groups()) {
        visitBand(g->header());
        visitBand(g->footer());
    }
}

// Adds the dataset's current row to each calculation that reads it. runSection calls it once for
// each row it prints.
void Renderer::accumulate(db::Dataset* data)
{
    for (CalcState& calc : m_calcs) {
        if (calc.dataSet != data)
            continue;
        ++calc.rows;
        if (calc.component->field.isEmpty())
            continue;
        db::Field* f = field(calc.component->pipeline, calc.component->field);
        // A null counts as a row but not as a value, so it does not lower an average.
        if (f->IsNull())
            continue;
        ++calc.values;
        calc.sum += f->AsFloat();
    }
}

} // namespace

// Renders with a fresh Renderer, so runs share no totals or counters. Returns null for an empty
// report set to print nothing, and lets a ReportError for a missing source or field reach the
// caller.
std::unique_ptr<RenderedDocument> renderReport(Report& report, ExportSink* sink)
{
    return Renderer(report, sink).run();
}

} // namespace velmora::report
