#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velmora::image {

// JPEG through libjpeg, called directly. Reading never ends the program on a damaged or crafted
// file: it returns a null image and, when asked, the reason. A picture whose header claims more
// than 100 megapixels, or whose pixels cannot be allocated, is refused before it is decoded.
QImage readJpeg(const QByteArray& data, QString* error = nullptr);
// Quality 1..100. An empty result means the image could not be written (null image).
QByteArray writeJpeg(const QImage& image, int quality = 90);

bool isJpeg(const QByteArray& data);
bool isBmp(const QByteArray& data);

// A stored picture (JPEG, BMP or GIF) as an image; null when it is none of them or is damaged. A
// BMP's dimensions, colour depth, pixel offset and pixel size are checked against its length
// first; a GIF's declared size before its frame is decoded.
// With `fitInto` valid the picture comes shrunk proportionally to fit inside that box (never
// enlarged, see fitScale); a JPEG is then decoded at the smallest DCT reduction (1/2, 1/4, 1/8)
// that still covers the fitted size, so a large photo costs a fraction of its full decoding.
QImage readPicture(const QByteArray& data, QString* error = nullptr, const QSize& fitInto = {});

// The size a picture declares in its header, without decoding it; invalid (with the reason)
// when it is no JPEG, BMP or GIF, or its header is damaged.
QSize pictureSize(const QByteArray& data, QString* error = nullptr);

// The factor that shows a picture of `size` inside `box` whole and in proportion: at most 1, so
// a picture smaller than the box keeps its own size.
double fitScale(const QSize& size, const QSize& box);

} // namespace velmora::image
