#include "platform/image/Jpeg.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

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
}

TEST(Jpeg, DamagedOrForeignDataGivesANullImageAndAReason)
{
    QByteArray jpeg = writeJpeg(sample());
    struct Case
    {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"truncated header", jpeg.left(20)},
        {"not a picture", QByteArray("hola, mundo")},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_TRUE(readPicture(c.data, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(writeJpeg(QImage()).isEmpty());
}

TEST(Jpeg, BmpPicturesAreRead)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(sample().save(&buffer, "BMP"));
    ASSERT_TRUE(isBmp(bmp));
    EXPECT_EQ(readPicture(bmp).size(), QSize(64, 48));
}
