#pragma once

#include "tools/velmora-demo/DemoData.h"

namespace velmora::demo {

// The practice's other records, made from the visits the store already holds: the standard
// treatments of each diagnosis and the one given at each diagnosed visit, the complementary
// explorations of a third of the visits, the doctors' commissions on their charge lines, budgets,
// and the store's suppliers, laboratories, articles and documents of the year. Adds its counts
// to `summary`. The caller holds the transaction.
void fillPracticeRecords(db::Database& shared, const DemoOptions& options, DemoSummary& summary);

} // namespace velmora::demo
