#pragma once

#include "platform/db/Dataset.h"
#include "platform/report/RenderedDocument.h"

#include <functional>
#include <memory>

namespace velmora::report {

class ExportSink;
class Report;

// The single layout pass of a report: walks its pipelines, runs its handlers and writes its
// pages to a RenderedDocument. Bindings must have been checked. Null under
// NoDataAction::PrintNothing when the report's pipeline has no rows.
std::unique_ptr<RenderedDocument> renderReport(Report& report, ExportSink* sink);

// The two halves of renderReport, for a layout run a page at a time: the empty document (null
// under NoDataAction::PrintNothing when the report's pipeline has no rows), then the pass that
// fills it, calling `pageDone` each time a page has been added.
std::unique_ptr<RenderedDocument> newDocument(Report& report);
void renderInto(Report& report, RenderedDocument& doc, ExportSink* sink, std::function<void()> pageDone);

// Puts the report's main pipeline back on the row the window had it on when the report started;
// a report of the current record alone leaves it be.
class PositionKeeper
{
public:
    explicit PositionKeeper(const Report& report);
    ~PositionKeeper();
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

private:
    db::Dataset* m_data = nullptr;
    db::Bookmark m_bookmark;
};

} // namespace velmora::report
