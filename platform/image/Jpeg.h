#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velmora::image {

// JPEG through libjpeg, called directly (see Picture.h for every kind of picture). Reading never
// ends the program on a damaged or crafted file. A picture whose header claims more than 100
// megapixels, or whose pixels cannot be allocated, is refused (null) before it is decoded; one
// the decoder finds cut short or corrupt comes with the part it recovered and the damage in
// `error`.
QImage readJpeg(const QByteArray& data, QString* error = nullptr);
// Quality 1..100. An empty result means the image could not be written (null image).
QByteArray writeJpeg(const QImage& image, int quality = 90);

bool isJpeg(const QByteArray& data);

} // namespace velmora::image
