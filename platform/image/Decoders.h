#pragma once

// The decoders behind decodePicture, one file a format; not for use outside platform/image.

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"

namespace velmora::image::detail {

// No picture the program keeps comes near this (the largest camera pictures are about 60
// megapixels); a header that claims more is refused before anything is allocated for it.
inline constexpr quint64 kMaxPixels = 100'000'000;

Picture refused(PictureFault fault, const QString& reason);
Picture damaged(const char* kind, const QString& reason);
Picture tooBig(const char* kind, quint64 width, quint64 height);
Picture noMemory(const char* kind, quint64 width, quint64 height);

// Null when the pixels cannot be allocated.
QImage allocateImage(int width, int height, QImage::Format format);

// `size` shrunk into `box` (see fitScale), at least one pixel each way.
QSize fittedSize(const QSize& size, const QSize& box);

Picture decodeJpeg(const QByteArray& data, const QSize& fitInto);
QSize jpegSize(const QByteArray& data, QString* error);

bool isEmf(const QByteArray& data);
Picture decodeEmf(const QByteArray& data, const QSize& fitInto);
QSize emfSize(const QByteArray& data, QString* error);

bool isWmf(const QByteArray& data);
Picture decodeWmf(const QByteArray& data, const QSize& fitInto);
QSize wmfSize(const QByteArray& data, QString* error);

// A device-independent bitmap as a metafile carries it (its header, colours and pixels, without
// the file header of a BMP file), checked as a BMP file is.
Picture decodeDib(const uchar* data, qsizetype length);

} // namespace velmora::image::detail
