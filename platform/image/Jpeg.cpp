#include "platform/image/Jpeg.h"

#include "platform/image/Decoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace velmora::image {

namespace {

// libjpeg's own working memory: a progressive picture keeps all its coefficients, two bytes a
// sample, so this covers four full-size components at the largest size allowed.
constexpr long kMaxDecoderMemory = 800L * 1024 * 1024;

// libjpeg reports fatal errors through error_exit, which by default ends the process: jump
// back to the caller instead and keep the message. Its warnings (corrupt data it can read past,
// a file cut short whose missing part it fills with grey) come through emit_message: the first
// that tells of damaged pixels is kept.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char damage[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings about what is not the pixels: an unknown JFIF revision or Adobe colour transform, a
// colour profile the program does not use.
bool harmless(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC;
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    ++info->err->num_warnings;
    if (manager->damage[0] == '\0' && !harmless(info->err->msg_code))
        (*info->err->format_message)(info, manager->damage);
}

void installErrorManager(j_common_ptr info, ErrorManager& manager)
{
    info->err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
}

// Everything the decoding changes lives here, outside the function that calls setjmp, so none
// of it is left indeterminate when libjpeg jumps back.
struct Decoder
{
    Decoder() { installErrorManager(reinterpret_cast<j_common_ptr>(&info), manager); }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    jpeg_decompress_struct info{};
    ErrorManager manager{};
    QImage image;
    Picture refusal; // our own reason to stop, when it is not libjpeg's
};

// `fitInto` valid: the smallest DCT reduction (1/2, 1/4 or 1/8) whose output still covers the
// picture fitted into that box; libjpeg then skips most of the work of the full size.
bool decode(Decoder& d, const QByteArray& data, const QSize& fitInto, bool headerOnly = false)
{
    if (setjmp(d.manager.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    if (headerOnly)
        return true;
    // Dimensions are at most 65500 each: the product cannot overflow 64 bits.
    if (quint64(d.info.image_width) * d.info.image_height > detail::kMaxPixels) {
        d.refusal = detail::tooBig("JPEG", d.info.image_width, d.info.image_height);
        return false;
    }
    d.info.out_color_space = JCS_RGB; // grey and CMYK pictures come out as RGB too
    if (fitInto.isValid()) {
        const QSize wanted =
            detail::fittedSize(QSize(int(d.info.image_width), int(d.info.image_height)), fitInto);
        for (unsigned denominator : {8u, 4u, 2u}) {
            if ((d.info.image_width + denominator - 1) / denominator >= unsigned(wanted.width()) &&
                (d.info.image_height + denominator - 1) / denominator >= unsigned(wanted.height())) {
                d.info.scale_num = 1;
                d.info.scale_denom = denominator;
                break;
            }
        }
    }
    jpeg_start_decompress(&d.info);
    d.image =
        detail::allocateImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB888);
    if (d.image.isNull()) {
        d.refusal = detail::noMemory("JPEG", d.info.output_width, d.info.output_height);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(int(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

Picture failure(const Decoder& d)
{
    return d.refusal.fault != PictureFault::None
               ? d.refusal
               : detail::damaged("JPEG", QString::fromLocal8Bit(d.manager.message));
}

} // namespace

bool isJpeg(const QByteArray& data)
{
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

QImage readJpeg(const QByteArray& data, QString* error)
{
    Picture picture =
        isJpeg(data) ? detail::decodeJpeg(data, {})
                     : detail::refused(PictureFault::NotAPicture, QStringLiteral("No es una imagen JPEG."));
    if (error)
        *error = picture.reason;
    return std::move(picture.image);
}

QByteArray writeJpeg(const QImage& source, int quality)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    ErrorManager manager{};
    installErrorManager(reinterpret_cast<j_common_ptr>(&info), manager);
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

namespace detail {

Picture decodeJpeg(const QByteArray& data, const QSize& fitInto)
{
    Decoder d;
    if (!decode(d, data, fitInto))
        return failure(d);
    Picture picture;
    picture.image = std::move(d.image);
    if (d.manager.damage[0] != '\0') {
        picture.fault = PictureFault::Damaged;
        picture.reason =
            QStringLiteral("Imagen JPEG dañada: %1").arg(QString::fromLocal8Bit(d.manager.damage));
    }
    return picture;
}

QSize jpegSize(const QByteArray& data, QString* error)
{
    Decoder d;
    if (decode(d, data, {}, true))
        return QSize(int(d.info.image_width), int(d.info.image_height));
    if (error)
        *error = failure(d).reason;
    return {};
}

} // namespace detail

} // namespace velmora::image
