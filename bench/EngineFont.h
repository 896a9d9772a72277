#pragma once

// The fonts the baselines draw their raw PDF pages with: those the report engine paints with
// (unhinted outlines, so that widths measured for layout hold on every device).
#include <QFont>

namespace velmora::bench {

inline QFont engineFont(double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace velmora::bench
