#pragma once

#include <QByteArray>
#include <QImage>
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

// A stored picture (JPEG or BMP) as an image; null when it is neither or is damaged. A BMP's
// dimensions, colour depth, pixel offset and pixel size are checked against its length first.
QImage readPicture(const QByteArray& data, QString* error = nullptr);

} // namespace velmora::image
