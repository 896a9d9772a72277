#pragma once

#include <QList>

class QAbstractItemView;
class QHeaderView;

namespace velmora::ui {

// Keeps the columns of `view` (whose column header is `header`) sharing the width of the view in
// proportion to `widths`, the widths the window was designed with, so that every column stays in
// view whole at any size of the window; no column becomes narrower than its title. Columns beyond
// `widths` keep their own width. A later call for the same view replaces the earlier one.
void fitColumnsToWidth(QAbstractItemView* view, QHeaderView* header, const QList<int>& widths);

} // namespace velmora::ui
