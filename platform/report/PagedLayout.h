#pragma once

#include "platform/report/RenderedDocument.h"

#include <chrono>
#include <limits>
#include <memory>

namespace velmora::report {

class PositionKeeper;
class Report;
class StepRunner;

// A report laid out a page at a time, for the preview: the pages laid out so far can be shown
// while the rest is still to come. The layout runs only inside the calls below, on the caller's
// thread, and handlers run as in Report::render(), once per printed band. Until its last page is
// laid out the document is unfinished, and a page count printed on its pages reads "…".
class PagedLayout
{
public:
    // Lays `report` out as far as its first page; the report's bindings must have been checked,
    // and it must outlive the layout. Errors of that first page are thrown from here.
    explicit PagedLayout(Report& report);
    // An unfinished layout is abandoned: nothing more is laid out, and the report's main
    // pipeline goes back to the row it was on.
    ~PagedLayout();
    PagedLayout(const PagedLayout&) = delete;
    PagedLayout& operator=(const PagedLayout&) = delete;

    // Null when there is nothing to print (NoDataAction::PrintNothing and no rows).
    const RenderedDocument* document() const { return m_doc.get(); }
    bool complete() const;
    // Lays pages out until there are `pages` or the report has ended. Errors of the layout are
    // thrown; a layout that threw lays nothing more out.
    void layOutUntil(int pages);
    // Lays pages out for about `budget` (at least one page); true once the report has ended.
    bool layOutFor(std::chrono::milliseconds budget);
    void finish() { layOutUntil(std::numeric_limits<int>::max()); }

private:
    void step();

    std::unique_ptr<RenderedDocument> m_doc;
    // Declared before the runner: the row goes back once the abandoned layout has unwound.
    std::unique_ptr<PositionKeeper> m_keep;
    std::unique_ptr<StepRunner> m_runner;
};

} // namespace velmora::report
