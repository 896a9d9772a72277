#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace velmora::bench {

// libwmf's own renderer (its gd device, which needs the fonts of package fonts-urw-base35)
// drawing a WMF whole, at 96 dots an inch: the library alone. Returns the pixels drawn, 0 when
// libwmf could not draw the file.
qint64 drawWithLibwmf(const QByteArray& wmf);

} // namespace velmora::bench
