#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velmora::image {

// The pictures the program keeps and shows: JPEG (libjpeg), BMP and GIF (Qt's readers, after our
// own checks of their headers), EMF drawings (libemf2svg to SVG, drawn by Qt SVG) and WMF drawings
// (libwmf's player, drawn by QPainter). Reading never ends the program on a damaged or crafted
// file. A picture whose size would pass 100 megapixels is refused before it is decoded, and so is
// one whose pixels cannot be allocated. A drawing's size is its frame at 96 dots an inch.

// Why a picture cannot be taken as it is.
enum class PictureFault {
    None,
    NotAPicture, // no JPEG, BMP, GIF, EMF or WMF
    Damaged,     // cut short or corrupt, as its decoder reports it
    TooLarge,    // more than 100 megapixels, or no memory for its pixels
};

struct Picture
{
    // What could be read. A JPEG whose decoder warned of damage comes with the part it recovered
    // (the rest grey) and the fault Damaged; any other fault comes without an image.
    QImage image;
    PictureFault fault = PictureFault::None;
    QString reason; // in Spanish, for the user; empty when sound
    bool sound() const { return fault == PictureFault::None; }
};

// With `fitInto` valid the picture comes shrunk proportionally to fit inside that box (never
// enlarged, see fitScale); a JPEG is then decoded at the smallest DCT reduction (1/2, 1/4, 1/8)
// that still covers the fitted size and a drawing is drawn at the fitted size, so a large picture
// costs a fraction of its full decoding.
Picture decodePicture(const QByteArray& data, const QSize& fitInto = {});

// The image of decodePicture: null when the picture is refused. A JPEG damaged inside its pixels
// still shows what was recovered; `error` then holds the damage.
QImage readPicture(const QByteArray& data, QString* error = nullptr, const QSize& fitInto = {});

// The size a picture declares, without decoding its pixels (a WMF without placeable header is
// measured by playing its records); invalid, with the reason, when it is no picture or its header
// is damaged.
QSize pictureSize(const QByteArray& data, QString* error = nullptr);

// The factor that shows a picture of `size` inside `box` whole and in proportion: at most 1, so
// a picture smaller than the box keeps its own size.
double fitScale(const QSize& size, const QSize& box);

bool isBmp(const QByteArray& data);

} // namespace velmora::image
