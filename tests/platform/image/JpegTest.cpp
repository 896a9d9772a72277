#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace velmora::image;

namespace {

QImage sample()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 32, 48, QColor(200, 30, 30));
    return image;
}

QByteArray sampleBmp()
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    sample().save(&buffer, "BMP");
    return bmp;
}

// A small JPEG whose frame header is changed to claim `width` x `height` pixels: a few hundred
// bytes that would otherwise make the decoder allocate for the whole claimed picture.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QImage grey(8, 8, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    QByteArray jpeg = writeJpeg(grey, 50);
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        return {};
    // Marker, length, precision, then height and width, big-endian.
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

void put32(QByteArray& bytes, int at, qint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// A 24-bit BMP with a 40-byte header whose fields say what the arguments say, followed by
// `pixelBytes` bytes of pixels (blue, green, red, rows padded to four bytes).
QByteArray bmp(qint32 width, qint32 height, quint16 bits, quint32 pixelOffset, const QByteArray& pixels)
{
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, qint32(54 + pixels.size()));
    put32(bytes, 10, qint32(pixelOffset));
    put32(bytes, 14, 40);
    put32(bytes, 18, width);
    put32(bytes, 22, height);
    put16(bytes, 26, 1);
    put16(bytes, 28, bits);
    return bytes + pixels;
}

// One white pixel, and the same header claiming `width` x `height` pixels.
QByteArray gif(quint16 width = 1, quint16 height = 1)
{
    QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                     "\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                     35);
    put16(bytes, 6, width);
    put16(bytes, 8, height);
    put16(bytes, 22, width);
    put16(bytes, 24, height);
    return bytes;
}

// Left half red, right half white.
QByteArray halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    p.end();
    return writeJpeg(image, 90);
}

// Two by two pixels, top-down: red, green / blue, white.
const QByteArray kTwoByTwo = QByteArray::fromHex("0000ff00ff000000"
                                                 "ff0000ffffff0000");

struct PictureCase
{
    const char* what;
    QByteArray data;
    QSize size;          // decoded size; empty when nothing can be shown
    PictureFault fault;  // why it is not taken as it is
    const char* message; // the start of the reason given when it is not sound
};

// A JPEG of `width` x `height` pixels, all one grey, written row by row: a picture of the largest
// size allowed without holding its pixels.
QByteArray uniformJpeg(int width, int height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return jpeg;
}

} // namespace

TEST(Jpeg, WritesAndReadsBackAPicture)
{
    const QByteArray jpeg = writeJpeg(sample(), 95);
    ASSERT_TRUE(isJpeg(jpeg));
    QString error;
    const QImage back = readJpeg(jpeg, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back.size(), QSize(64, 48));
    const QColor left = back.pixelColor(8, 24);
    EXPECT_NEAR(left.red(), 200, 12);
    EXPECT_NEAR(left.green(), 30, 12);
    EXPECT_NEAR(back.pixelColor(56, 24).blue(), 255, 12);
    EXPECT_TRUE(writeJpeg(QImage()).isEmpty());
}

// Damaged, foreign and crafted files are refused with their reason, never with a crash or a huge
// allocation; a JPEG its decoder finds cut short or corrupt shows what it recovered but is not
// sound; sound pictures of every kind decode.
TEST(Jpeg, PicturesAreCheckedBeforeTheyAreDecoded)
{
    const QByteArray jpeg = writeJpeg(sample());
    const qsizetype scan = jpeg.indexOf("\xFF\xDA"); // the start of the pixels
    ASSERT_GT(scan, 0);
    const QByteArray huge = jpegClaiming(30000, 30000);
    ASSERT_FALSE(huge.isEmpty());
    ASSERT_LT(huge.size(), 1000);
    QByteArray interrupted = jpeg;
    interrupted.replace((scan + jpeg.size()) / 2, 2, "\xFF\xD9");
    QByteArray trailing = jpeg;
    trailing.insert(jpeg.size() - 2, QByteArray(10, 'x'));
    const QByteArray goodBmp = sampleBmp();
    using F = PictureFault;
    const PictureCase cases[] = {
        {"jpeg", jpeg, QSize(64, 48), F::None, nullptr},
        {"jpeg cut inside its pixels (the rest is filled)", jpeg.left((scan + jpeg.size()) / 2),
         QSize(64, 48), F::Damaged, "Imagen JPEG dañada: Premature end of JPEG file"},
        {"jpeg with an end marker inside its pixels", interrupted, QSize(64, 48), F::Damaged,
         "Imagen JPEG dañada: Corrupt JPEG data: premature end of data segment"},
        {"jpeg with rubbish before its end", trailing, QSize(64, 48), F::Damaged,
         "Imagen JPEG dañada: Corrupt JPEG data: "},
        {"jpeg cut inside its header", jpeg.left(20), {}, F::Damaged, "Imagen JPEG dañada: "},
        {"jpeg claiming 30000 x 30000",
         huge,
         {},
         F::TooLarge,
         "Imagen JPEG demasiado grande: 30000 x 30000 píxeles"},
        {"jpeg claiming 10001 x 10000",
         jpegClaiming(10001, 10000),
         {},
         F::TooLarge,
         "Imagen JPEG demasiado grande: 10001 x 10000 píxeles (se admiten hasta 100 megapíxeles)."},
        {"bmp", goodBmp, QSize(64, 48), F::None, nullptr},
        {"bmp written top-down", bmp(2, -2, 24, 54, kTwoByTwo), QSize(2, 2), F::None, nullptr},
        {"bmp claiming 60000 x 60000",
         bmp(60000, 60000, 24, 54, kTwoByTwo),
         {},
         F::TooLarge,
         "Imagen BMP demasiado grande: "},
        {"bmp whose pixels start past its end",
         bmp(2, 2, 24, 5000, kTwoByTwo),
         {},
         F::Damaged,
         "Imagen BMP dañada: los píxeles"},
        {"bmp whose pixels start inside its header",
         bmp(2, 2, 24, 20, kTwoByTwo),
         {},
         F::Damaged,
         "Imagen BMP dañada: los píxeles"},
        {"bmp cut inside its pixels",
         goodBmp.left(goodBmp.size() - 100),
         {},
         F::Damaged,
         "Imagen BMP dañada: faltan datos"},
        {"bmp claiming more rows than it has",
         bmp(2, 3000, 24, 54, kTwoByTwo),
         {},
         F::Damaged,
         "Imagen BMP dañada: faltan datos"},
        {"bmp of 7 bits a pixel",
         bmp(2, 2, 7, 54, kTwoByTwo),
         {},
         F::Damaged,
         "Imagen BMP dañada: profundidad"},
        {"bmp without width", bmp(0, 2, 24, 54, kTwoByTwo), {}, F::Damaged, "Imagen BMP dañada: dimensiones"},
        {"bmp cut inside its header", goodBmp.left(30), {}, F::Damaged, "Imagen BMP dañada: la cabecera"},
        {"gif", gif(), QSize(1, 1), F::None, nullptr},
        {"gif claiming 65535 x 65535", gif(65535, 65535), {}, F::TooLarge, "Imagen GIF demasiado grande: "},
        {"gif cut inside its header", gif().left(9), {}, F::Damaged, "Imagen GIF dañada: "},
        {"not a picture", QByteArray("hola, mundo"), {}, F::NotAPicture, "Formato de imagen no reconocido"},
        {"empty", QByteArray(), {}, F::NotAPicture, "Formato de imagen no reconocido"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = decodePicture(c.data);
        EXPECT_EQ(picture.fault, c.fault) << picture.reason.toStdString();
        EXPECT_EQ(picture.image.isNull(), !c.size.isValid());
        if (c.size.isValid()) {
            EXPECT_EQ(picture.image.size(), c.size);
        }
        EXPECT_TRUE(c.message ? picture.reason.startsWith(QString::fromUtf8(c.message))
                              : picture.reason.isEmpty())
            << picture.reason.toStdString();
        // The image alone: what can be shown, with the reason it is not sound.
        QString error;
        EXPECT_EQ(readPicture(c.data, &error).size(), picture.image.size());
        EXPECT_EQ(error, picture.reason);
    }
    const QImage twoByTwo = readPicture(bmp(2, -2, 24, 54, kTwoByTwo));
    EXPECT_EQ(twoByTwo.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(twoByTwo.pixelColor(1, 1), QColor(Qt::white));
}

// However large, up to the limit, a sound photograph is taken; fitted to the display it costs an
// eighth of its decoding.
TEST(Jpeg, ASoundPictureOf100MegapixelsIsTaken)
{
    const QByteArray largest = uniformJpeg(10000, 10000);
    EXPECT_EQ(pictureSize(largest), QSize(10000, 10000));
    const Picture fitted = decodePicture(largest, QSize(569, 425));
    EXPECT_TRUE(fitted.sound()) << fitted.reason.toStdString();
    EXPECT_EQ(fitted.image.size(), QSize(425, 425));
    EXPECT_NEAR(qGray(fitted.image.pixel(200, 200)), 128, 4);
}

// With too little memory for a picture within the bound, the decoder refuses it and the process
// goes on.
TEST(Jpeg, APictureThatDoesNotFitInMemoryIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray picture = jpegClaiming(9000, 9000); // 243 MB of pixels
    const auto decodeInLittleMemory = [&picture] {
        // Room for what the process holds now and 64 MB more.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
        QString error;
        const bool refused = pages > 0 && readPicture(picture, &error).isNull() &&
                             error.startsWith(QStringLiteral("Imagen JPEG demasiado grande: no hay memoria"));
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::_Exit(refused ? 0 : 1);
    };
    EXPECT_EXIT(decodeInLittleMemory(), ::testing::ExitedWithCode(0), "no hay memoria");
}

TEST(Jpeg, PicturesFittedToABoxKeepTheirProportionsAndAreNeverEnlarged)
{
    const QSize box(569, 425);
    const std::vector<std::tuple<QSize, double>> scales = {{QSize(300, 200), 1.0},
                                                           {QSize(569, 425), 1.0},
                                                           {QSize(2000, 1500), 425.0 / 1500},
                                                           {QSize(1138, 200), 0.5}};
    for (const auto& [size, scale] : scales)
        EXPECT_DOUBLE_EQ(fitScale(size, box), scale) << size.width() << "x" << size.height();

    const QByteArray large = halves(2000, 1500);
    EXPECT_EQ(pictureSize(large), QSize(2000, 1500));
    QString error;
    const QImage fitted = readPicture(large, &error, box);
    ASSERT_EQ(fitted.size(), QSize(567, 425)) << error.toStdString();
    EXPECT_NEAR(fitted.pixelColor(100, 200).red(), 255, 12);
    EXPECT_NEAR(fitted.pixelColor(100, 200).green(), 0, 12);
    EXPECT_NEAR(fitted.pixelColor(466, 200).green(), 255, 12);
    // A picture smaller than the box keeps its size.
    EXPECT_EQ(readPicture(halves(300, 200), nullptr, box).size(), QSize(300, 200));
    EXPECT_EQ(readPicture(sampleBmp(), nullptr, QSize(32, 32)).size(), QSize(32, 24));

    EXPECT_EQ(pictureSize(sampleBmp()), QSize(64, 48));
    EXPECT_EQ(pictureSize(gif(40, 30)), QSize(40, 30));
    EXPECT_FALSE(pictureSize(QByteArray("hola")).isValid());
    EXPECT_FALSE(pictureSize(large.left(20), &error).isValid());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Imagen JPEG dañada: "))) << error.toStdString();
}

// Decoded fitted to the display, a photo too large for the memory at hand still shows: libjpeg
// works at an eighth of its size.
TEST(Jpeg, ALargePhotoFittedToTheDisplayDecodesInLittleMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray picture = halves(6000, 6000); // 108 MB of pixels at full size
    const auto decodeInLittleMemory = [&picture] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
        QString error;
        const QImage fitted = readPicture(picture, &error, QSize(569, 425));
        std::fprintf(stderr, "%dx%d %s\n", fitted.width(), fitted.height(), qPrintable(error));
        std::_Exit(pages > 0 && fitted.size() == QSize(425, 425) ? 0 : 1);
    };
    EXPECT_EXIT(decodeInLittleMemory(), ::testing::ExitedWithCode(0), "425x425");
}
