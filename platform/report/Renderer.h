#pragma once

#include "platform/report/RenderedDocument.h"

#include <memory>

namespace velmora::report {

class ExportSink;
class Report;

// The single layout pass of a report: walks its pipelines, runs its handlers and writes its
// pages to a RenderedDocument. Bindings must have been checked. Null under
// NoDataAction::PrintNothing when the report's pipeline has no rows.
std::unique_ptr<RenderedDocument> renderReport(Report& report, ExportSink* sink);

} // namespace velmora::report
