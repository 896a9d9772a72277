#include "platform/image/Jpeg.h"

#include <QBuffer>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace velmora::image {

namespace {

// libjpeg reports fatal errors through error_exit, which by default ends the process: jump
// back to the caller instead and keep the message.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr)
{
    // Warnings (corrupt but readable data) are not shown on a console nobody reads.
}

} // namespace

bool isJpeg(const QByteArray& data)
{
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

bool isBmp(const QByteArray& data)
{
    return data.size() > 14 && data.startsWith("BM");
}

QImage readJpeg(const QByteArray& data, QString* error)
{
    if (!isJpeg(data)) {
        if (error)
            *error = QStringLiteral("No es una imagen JPEG.");
        return {};
    }
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.output_message = onMessage;
    QImage image; // declared before setjmp so the jump leaves it in a known state
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = QStringLiteral("Imagen JPEG dañada: %1").arg(QString::fromLocal8Bit(manager.message));
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB; // grey and CMYK pictures come out as RGB too
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

QByteArray writeJpeg(const QImage& source, int quality)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.output_message = onMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, qBound(1, quality, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

QImage readPicture(const QByteArray& data, QString* error)
{
    if (isJpeg(data))
        return readJpeg(data, error);
    if (isBmp(data)) {
        QImage image;
        if (image.loadFromData(data, "BMP"))
            return image;
        if (error)
            *error = QStringLiteral("Imagen BMP dañada.");
        return {};
    }
    if (error)
        *error = QStringLiteral("Formato de imagen no reconocido (se admiten JPEG y BMP).");
    return {};
}

} // namespace velmora::image
