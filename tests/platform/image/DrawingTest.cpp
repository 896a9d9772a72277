// EMF and WMF drawings read into pictures: what they draw lands where it should, in the frame's
// size or fitted to a box, within the same size limit as the other pictures; a damaged drawing is
// refused.
#include "platform/image/Picture.h"
#include "support/Metafiles.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace velmora::image;
using velmora::test::EmfWriter;
using velmora::test::WmfWriter;

namespace {

// A red rectangle at the top left, a blue ellipse at the bottom right, a line of text at the top
// right, on 600 x 400.
template <typename Writer> QByteArray drawing(const QSize& size = {600, 400})
{
    Writer writer(size);
    writer.pen(Qt::black, 1)
        .brush(Qt::red)
        .rectangle(QRect(10, 10, 290, 190))
        .brush(Qt::blue)
        .ellipse(QRect(300, 200, 290, 190))
        .text(QPoint(340, 40), QStringLiteral("Lesión"), 40);
    return writer.bytes();
}

struct Kind
{
    const char* name;
    std::function<QByteArray(const QSize&)> draw;
    const char* label; // as the reasons name it
};

const Kind kKinds[] = {
    {"emf", [](const QSize& size) { return drawing<EmfWriter>(size); }, "EMF"},
    {"wmf", [](const QSize& size) { return drawing<WmfWriter>(size); }, "WMF"},
};

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

int inked(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// Where record `n` (from 0, the header of an EMF being its first record) of a drawing starts.
qsizetype recordAt(const QByteArray& bytes, bool emf, int n)
{
    qsizetype at = emf ? 0 : 22 + 18; // a WMF's records follow its placeable and own headers
    for (int i = 0; i < n; ++i)
        at += emf ? qFromLittleEndian<quint32>(bytes.constData() + at + 4)
                  : 2 * qFromLittleEndian<quint32>(bytes.constData() + at);
    return at;
}

} // namespace

TEST(Drawing, ShapesAndTextLandWhereTheDrawingPutsThemInItsFrameOrFittedToABox)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray bytes = kind.draw({600, 400});
        EXPECT_EQ(pictureSize(bytes), QSize(600, 400));
        const Picture full = decodePicture(bytes);
        ASSERT_TRUE(full.sound()) << full.reason.toStdString();
        ASSERT_EQ(full.image.size(), QSize(600, 400));
        EXPECT_TRUE(near(full.image.pixelColor(150, 100), Qt::red))
            << full.image.pixelColor(150, 100).name().toStdString();
        EXPECT_TRUE(near(full.image.pixelColor(445, 295), Qt::blue))
            << full.image.pixelColor(445, 295).name().toStdString();
        // The corners of the frame, outside every shape, are the white of the paper.
        EXPECT_TRUE(near(full.image.pixelColor(595, 395), Qt::white));
        EXPECT_TRUE(near(full.image.pixelColor(4, 396), Qt::white));
        // The rectangle's edge, where the drawing put it.
        EXPECT_TRUE(near(full.image.pixelColor(12, 100), Qt::red));
        EXPECT_TRUE(near(full.image.pixelColor(7, 100), Qt::white));
        // The text is inked on its line and nowhere under it.
        EXPECT_GT(inked(full.image, QRect(340, 40, 200, 45)), 150);
        EXPECT_EQ(inked(full.image, QRect(340, 100, 200, 80)), 0);

        const Picture fitted = decodePicture(bytes, QSize(300, 300));
        ASSERT_TRUE(fitted.sound()) << fitted.reason.toStdString();
        ASSERT_EQ(fitted.image.size(), QSize(300, 200));
        EXPECT_TRUE(near(fitted.image.pixelColor(75, 50), Qt::red));
        EXPECT_TRUE(near(fitted.image.pixelColor(222, 147), Qt::blue));
        // A drawing smaller than the box keeps its size.
        EXPECT_EQ(decodePicture(bytes, QSize(1000, 1000)).image.size(), QSize(600, 400));
    }
}

// A drawing that does not give its frame (an EMF whose frame is empty, a WMF without placeable
// header) is the area its records draw on.
TEST(Drawing, ADrawingWithoutItsFrameIsWhatItsRecordsDraw)
{
    QByteArray emf = drawing<EmfWriter>();
    for (int at = 24; at < 40; ++at)
        emf[at] = '\0';
    const Picture fromBounds = decodePicture(emf);
    ASSERT_TRUE(fromBounds.sound()) << fromBounds.reason.toStdString();
    EXPECT_EQ(fromBounds.image.size(), QSize(600, 400));
    EXPECT_TRUE(near(fromBounds.image.pixelColor(150, 100), Qt::red));

    const QByteArray wmf = drawing<WmfWriter>().mid(22);
    const Picture fromRecords = decodePicture(wmf);
    ASSERT_TRUE(fromRecords.sound()) << fromRecords.reason.toStdString();
    EXPECT_EQ(pictureSize(wmf), fromRecords.image.size());
    const QSize size = fromRecords.image.size();
    EXPECT_TRUE(near(fromRecords.image.pixelColor(size.width() / 4, size.height() / 4), Qt::red));
    EXPECT_TRUE(near(fromRecords.image.pixelColor(size.width() * 3 / 4, size.height() * 3 / 4), Qt::blue));
}

// The size of a drawing is its frame: up to 100 megapixels it is read (shown fitted, drawn at
// the fitted size), beyond it refused before anything is drawn.
TEST(Drawing, AFrameOfUpTo100MegapixelsIsReadAndALargerOneRefused)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray largest = kind.draw({10000, 10000});
        EXPECT_EQ(pictureSize(largest), QSize(10000, 10000));
        const Picture fitted = decodePicture(largest, QSize(569, 425));
        EXPECT_TRUE(fitted.sound()) << fitted.reason.toStdString();
        EXPECT_EQ(fitted.image.size(), QSize(425, 425));

        const Picture larger = decodePicture(kind.draw({10001, 10000}), QSize(569, 425));
        EXPECT_EQ(larger.fault, PictureFault::TooLarge);
        EXPECT_TRUE(larger.image.isNull());
        EXPECT_TRUE(
            larger.reason.startsWith(QStringLiteral("Imagen %1 demasiado grande: 10001 x 10000 píxeles")
                                         .arg(QLatin1String(kind.label))))
            << larger.reason.toStdString();
    }
}

TEST(Drawing, ADamagedDrawingIsRefused)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const bool emf = QByteArray(kind.name) == "emf";
        const QByteArray sound = kind.draw({600, 400});
        // A record in the middle made to claim far more bytes than follow it.
        QByteArray overrun = sound;
        const qsizetype middle = recordAt(sound, emf, 4);
        qToLittleEndian<quint32>(0x00FFFFF0, overrun.data() + middle + (emf ? 4 : 0));
        const std::pair<const char*, QByteArray> cases[] = {
            {"its first 40 %", sound.left(sound.size() * 40 / 100)},
            {"all but its end record", sound.left(sound.size() - (emf ? 20 : 6))},
            {"its headers only", sound.left(recordAt(sound, emf, 1))},
            {"a record longer than the file", overrun},
        };
        for (const auto& [what, bytes] : cases) {
            SCOPED_TRACE(what);
            const Picture picture = decodePicture(bytes, QSize(569, 425));
            EXPECT_EQ(picture.fault, PictureFault::Damaged) << picture.reason.toStdString();
            EXPECT_TRUE(picture.image.isNull());
            EXPECT_TRUE(
                picture.reason.startsWith(QStringLiteral("Imagen %1 dañada").arg(QLatin1String(kind.label))))
                << picture.reason.toStdString();
        }
    }
}
