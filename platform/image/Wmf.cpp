// WMF drawings: libwmf's player (its "lite" library, which has no fonts or output devices of its
// own) reads the records and calls the device functions of this file, which draw with QPainter.
// The picture is the frame of the placeable header at 96 dots an inch; a drawing without that
// header is what its records draw.
#include "platform/image/Decoders.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <list>
// libwmf's headers define macros (U8, U16, OPAQUE...) that clash with names in Qt's headers: they
// come after every Qt header.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace velmora::image::detail {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableSize = 22;
constexpr double kDotsPerInch = 96;
// libwmf's device coordinates are points.
constexpr double kPointsPerInch = 72;
// Text is laid out at this pixel size and scaled to the font's height.
constexpr double kFontUnits = 100;

// What the device functions draw on, reached through the player's user data.
struct Canvas
{
    // Points at play()'s local painter while the records are played and is null at other times;
    // the drawing functions rely on being called in that span.
    QPainter* painter = nullptr;
    double scale = 1;          // image pixels per device unit
    // A list, because the player keeps the address of each image: adding or removing one must not
    // move the others.
    std::list<QImage> bitmaps; // decoded for the player, freed when it says so
    Picture fault;             // the first bitmap that could not be read
};

Canvas& canvas(wmfAPI* api)
{
    return *static_cast<Canvas*>(api->user_data);
}

QPointF point(const wmfD_Coord& c)
{
    return QPointF(c.x, c.y);
}

QColor color(const wmfRGB& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Text in a metafile is in the Windows code page of Western Europe: Latin-1 but for the block
// 0x80 to 0x9F, which holds the euro, typographic quotes and dashes.
QString fromWindows1252(const char* text)
{
    // Indexed by byte - 0x80: byte 0x93 takes entry 19, U+201C. Bytes the code page leaves
    // unassigned become U+FFFD.
    static constexpr char16_t kBlock[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                            0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString result;
    for (const char* c = text; c && *c; ++c) {
        const auto byte = uchar(*c);
        result.append(byte >= 0x80 && byte < 0xA0 ? QChar(kBlock[byte - 0x80]) : QChar(byte));
    }
    return result;
}

// Every font is built at the same size of 100 pixels; the real height is applied by whoever uses
// it. A null font gives the default face, and a weight of 0, which means no preference, becomes
// the normal 400 before the clamp to the 1 to 1000 QFont accepts.
QFont fontOf(const wmfFont* font)
{
    QFont qfont(QString::fromLatin1(font && font->lfFaceName ? font->lfFaceName : ""));
    qfont.setPixelSize(int(kFontUnits));
    if (!font)
        return qfont;
    qfont.setWeight(QFont::Weight(qBound(1, font->lfWeight == 0 ? 400 : int(font->lfWeight), 1000)));
    qfont.setItalic(font->lfItalic != 0);
    qfont.setUnderline(font->lfUnderline != 0);
    qfont.setStrikeOut(font->lfStrikeOut != 0);
    return qfont;
}

// ---- fonts: the player asks for the width of a string to align it --------------------------

void mapFont(wmfAPI*, wmfFont*)
{
    // Qt finds the face when the text is drawn.
}

// Gives the width for a font of height 1: an advance of 250 at 100 pixels returns 2.5. It uses the
// same font and character conversion as drawText, so the player aligns by the width that is really
// drawn.
float stringWidth(wmfAPI*, wmfFont* font, char* text)
{
    return float(QFontMetricsF(fontOf(font)).horizontalAdvance(fromWindows1252(text)) / kFontUnits);
}

// ---- pens and brushes -----------------------------------------------------------------------

QPen penOf(const Canvas& c, const wmfDC* dc)
{
    const wmfPen* pen = dc->pen;
    const unsigned style = WMF_PEN_STYLE(pen);
    if (style == PS_NULL)
        return Qt::NoPen;
    QPen qpen(color(pen->lopnColor));
    const double width = (pen->width + pen->height) / 2;
    // As on Windows, the thinnest pen is one pixel wide whatever the drawing's scale.
    if (width * c.scale < 1) {
        // A cosmetic pen ignores the painter's scaling. At 96 dots an inch the scale is 96 / 72 =
        // 1.33, so a width of 0.5 gives 0.67 pixels and comes here, while a width of 3 takes the
        // other branch and draws 4 pixels.
        qpen.setCosmetic(true);
        qpen.setWidthF(1);
    } else {
        qpen.setWidthF(width);
    }
    switch (style) {
    case PS_DASH:
        qpen.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
    case PS_ALTERNATE:
        qpen.setStyle(Qt::DotLine);
        break;
    case PS_DASHDOT:
        qpen.setStyle(Qt::DashDotLine);
        break;
    case PS_DASHDOTDOT:
        qpen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
    case PS_ENDCAP_SQUARE:
        qpen.setCapStyle(Qt::SquareCap);
        break;
    case PS_ENDCAP_FLAT:
        qpen.setCapStyle(Qt::FlatCap);
        break;
    default:
        qpen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (WMF_PEN_JOIN(pen)) {
    case PS_JOIN_BEVEL:
        qpen.setJoinStyle(Qt::BevelJoin);
        break;
    case PS_JOIN_MITER:
        qpen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        qpen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return qpen;
}

Qt::BrushStyle hatch(unsigned style)
{
    switch (style) {
    case HS_HORIZONTAL:
        return Qt::HorPattern;
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_FDIAGONAL:
        return Qt::FDiagPattern;
    case HS_BDIAGONAL:
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

QBrush brushOf(const wmfDC* dc)
{
    const wmfBrush* brush = dc->brush;
    switch (brush->lbStyle) {
    case BS_NULL:
        return Qt::NoBrush;
    case BS_HATCHED:
        return QBrush(color(brush->lbColor), hatch(brush->lbHatch));
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        // `data` points to a QImage stored by bmpRead. The brush takes its own reference to the
        // pixels, so it stays usable after bmpFree; without a bitmap the plain colour stands in.
        if (brush->bmp.data)
            return QBrush(*static_cast<const QImage*>(brush->bmp.data));
        return QBrush(color(brush->lbColor));
    default:
        return QBrush(color(brush->lbColor));
    }
}

// Fills with the device context's brush (a hatch over the background colour when the background
// is opaque) and outlines with its pen.
void fillAndStroke(wmfAPI* api, const wmfDC* dc, QPainterPath path, bool fill = true)
{
    Canvas& c = canvas(api);
    path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill && dc->brush->lbStyle != BS_NULL) {
        // A hatch leaves the gaps between its lines unpainted, so the background has to go down
        // first.
        if (dc->brush->lbStyle == BS_HATCHED && WMF_DC_OPAQUE(dc))
            c.painter->fillPath(path, color(dc->bgcolor));
        c.painter->fillPath(path, brushOf(dc));
    }
    const QPen pen = penOf(c, dc);
    if (pen.style() != Qt::NoPen)
        c.painter->strokePath(path, pen);
}

void stroke(wmfAPI* api, const wmfDC* dc, const QPainterPath& path)
{
    fillAndStroke(api, dc, path, false);
}

// ---- the device functions -------------------------------------------------------------------

void noDevice(wmfAPI*) {}

void noUserData(wmfAPI*, wmfUserData_t*) {}

void noFlood(wmfAPI*, wmfFlood_t*)
{
    // Flood fills depend on the pixels already drawn on Windows' own device; they are left out.
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* pixel)
{
    canvas(api).painter->fillRect(QRectF(point(pixel->pt), QSizeF(pixel->pixel_width, pixel->pixel_height)),
                                  color(pixel->color));
}

QRectF arcBox(const wmfDrawArc_t* arc)
{
    return QRectF(point(arc->TL), point(arc->BR)).normalized();
}

// The angle, in Qt's degrees, of the point of the ellipse on the ray from its centre through
// `towards` (relative to the centre, device coordinates growing downwards).
double arcAngle(const QRectF& box, const wmfD_Coord& towards)
{
    const double rx = std::max(box.width() / 2, 1e-9);
    const double ry = std::max(box.height() / 2, 1e-9);
    // Dividing by the radii turns the ellipse into a circle, which is how Qt counts arc angles.
    // With radii 100 and 50, the direction (100, -50) gives atan2(1, 1), 45 degrees, not the 26.6
    // of the plain ray; y is negated because it grows downwards.
    return std::atan2(-towards.y / ry, towards.x / rx) * 180 / M_PI;
}

// Windows draws arcs counter-clockwise from the start point to the end point.
double arcSweep(double start, double end)
{
    // Positive sweeps run counter-clockwise in Qt, so the result is brought above 0 and up to 360:
    // from 150 to -120 is -270, which becomes 90. Equal angles give the full 360.
    double sweep = end - start;
    while (sweep <= 0)
        sweep += 360;
    return sweep;
}

enum class ArcKind { Open, Pie, Chord };

void drawArcOf(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind)
{
    const QRectF box = arcBox(arc);
    const double start = arcAngle(box, arc->start);
    const double sweep = arcSweep(start, arcAngle(box, arc->end));
    QPainterPath path;
    // arcTo joins the current point to the arc's start. Beginning at the centre makes that join
    // the first radius of the pie, and closeSubpath adds the second; the other kinds begin on the
    // arc, so no line is added.
    if (kind == ArcKind::Pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    if (kind == ArcKind::Open) {
        stroke(api, arc->dc, path);
        return;
    }
    path.closeSubpath();
    fillAndStroke(api, arc->dc, path);
}

void drawPie(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcOf(api, arc, ArcKind::Pie);
}

void drawChord(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcOf(api, arc, ArcKind::Chord);
}

void drawArc(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcOf(api, arc, ArcKind::Open);
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* arc)
{
    QPainterPath path;
    path.addEllipse(arcBox(arc));
    fillAndStroke(api, arc->dc, path);
}

void drawLine(wmfAPI* api, wmfDrawLine_t* line)
{
    QPainterPath path(point(line->from));
    path.lineTo(point(line->to));
    stroke(api, line->dc, path);
}

QPainterPath polyPath(const wmfD_Coord* points, unsigned count, bool closed)
{
    QPainterPath path;
    if (count == 0)
        return path;
    path.moveTo(point(points[0]));
    for (unsigned i = 1; i < count; ++i)
        path.lineTo(point(points[i]));
    if (closed)
        path.closeSubpath();
    return path;
}

void polyLine(wmfAPI* api, wmfPolyLine_t* line)
{
    stroke(api, line->dc, polyPath(line->pt, line->count, false));
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* line)
{
    fillAndStroke(api, line->dc, polyPath(line->pt, line->count, true));
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly)
{
    // All the polygons go into one path so that the fill rule works across them: under the
    // odd-even rule, a polygon inside another becomes a hole. Filled one by one, the inner one
    // would be painted over.
    QPainterPath path;
    for (unsigned i = 0; i < poly->npoly; ++i)
        path.addPath(polyPath(poly->pt[i], poly->count[i], true));
    fillAndStroke(api, poly->dc, path);
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* rectangle)
{
    const QRectF box = QRectF(point(rectangle->TL), point(rectangle->BR)).normalized();
    QPainterPath path;
    // The width and height given are those of the whole corner ellipse while Qt takes radii, so 20
    // x 10 becomes 10 and 5. If either is 0 the corners are square.
    if (rectangle->width > 0 && rectangle->height > 0)
        path.addRoundedRect(box, rectangle->width / 2, rectangle->height / 2);
    else
        path.addRect(box);
    fillAndStroke(api, rectangle->dc, path);
}

void ropDraw(wmfAPI* api, wmfROP_Draw_t* rop)
{
    QPainter& painter = *canvas(api).painter;
    const QRectF box = QRectF(point(rop->TL), point(rop->BR)).normalized();
    switch (rop->ROP) {
    case BLACKNESS:
        painter.fillRect(box, Qt::black);
        break;
    case WHITENESS:
        painter.fillRect(box, Qt::white);
        break;
    case DSTINVERT:
    case PATINVERT:
        // XOR with white inverts each channel, 0x20 becoming 0xDF; PATINVERT does the same with
        // the brush. The saved state keeps this mode from reaching later drawing.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(box, rop->ROP == DSTINVERT ? QBrush(Qt::white) : brushOf(rop->dc));
        painter.restore();
        break;
    default:
        if (rop->dc->brush->lbStyle != BS_NULL)
            painter.fillRect(box, brushOf(rop->dc));
        break;
    }
}

void bmpRead(wmfAPI* api, wmfBMP_Read_t* read)
{
    Canvas& c = canvas(api);
    Picture bitmap = decodeDib(read->buffer, read->length);
    // The player holds dimensions in 16 bits: a width of 70000 would be cut to 4464 in the casts
    // below, so such an image counts as too large.
    if (!bitmap.sound() || bitmap.image.width() > 0xFFFF || bitmap.image.height() > 0xFFFF) {
        // The player is handed no image; the fault kept here makes play() return a fault even if
        // the playing itself succeeds.
        if (c.fault.sound())
            c.fault = bitmap.sound() ? refused(PictureFault::TooLarge,
                                               QStringLiteral("Imagen WMF con una imagen demasiado grande."))
                                     : bitmap;
        return;
    }
    c.bitmaps.push_back(std::move(bitmap.image));
    read->bmp.data = &c.bitmaps.back();
    read->bmp.width = static_cast<unsigned short>(c.bitmaps.back().width());
    read->bmp.height = static_cast<unsigned short>(c.bitmaps.back().height());
}

// Matches by address, so a pointer that is not in the list removes nothing. Clearing `data` makes
// bmpDraw skip the bitmap afterwards.
void bmpFree(wmfAPI* api, wmfBMP* bmp)
{
    Canvas& c = canvas(api);
    c.bitmaps.remove_if([bmp](const QImage& image) { return &image == bmp->data; });
    bmp->data = nullptr;
}

QPainter::CompositionMode rasterOperation(U32 rop)
{
    switch (rop) {
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// With a bitmap 100 rows high, a crop of y = 10 and h = 30 starts at row 100 - 10 - 30 = 60 from
// the top. A bitmap without data is skipped.
void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw)
{
    if (!draw->bmp.data)
        return;
    const QImage& image = *static_cast<const QImage*>(draw->bmp.data);
    // The source rectangle counts its rows from the bottom of the bitmap, as Windows does for
    // the bitmaps metafiles carry.
    const QRectF source(draw->crop.x, image.height() - draw->crop.y - draw->crop.h, draw->crop.w,
                        draw->crop.h);
    const QRectF target(point(draw->pt),
                        QSizeF(draw->crop.w * draw->pixel_width, draw->crop.h * draw->pixel_height));
    QPainter& painter = *canvas(api).painter;
    painter.save();
    painter.setCompositionMode(rasterOperation(draw->type));
    painter.drawImage(target, image, source);
    painter.restore();
}

void drawText(wmfAPI* api, wmfDrawText_t* text)
{
    QPainter& painter = *canvas(api).painter;
    const wmfDC* dc = text->dc;
    const QString string = fromWindows1252(text->str);
    const QFont font = fontOf(dc->font);
    const double height = text->font_height > 0 ? text->font_height : 12;
    painter.save();
    // The order matters: move to the text's point, turn around it, then scale, so that the
    // 100-pixel font comes out at `height`, for instance by 12 / 100 = 0.12. lfEscapement counts
    // tenths of a degree counter-clockwise and QPainter turns clockwise, so 900 becomes -90.
    painter.translate(point(text->pt));
    painter.rotate(dc->font ? -dc->font->lfEscapement / 10.0 : 0);
    painter.scale(height / kFontUnits, height / kFontUnits);
    painter.setFont(font);
    if (WMF_DC_OPAQUE(dc)) {
        // Measured in the same 100-pixel units, since the scale is already set. The box starts one
        // ascent above the baseline, where the text sits at y = 0, and is painted first to lie
        // behind the letters.
        const QFontMetricsF metrics(font);
        painter.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(string), metrics.height()),
                         color(dc->bgcolor));
    }
    painter.setPen(color(dc->textcolor));
    painter.drawText(QPointF(0, 0), string);
    painter.restore();
}

QPainterPath rectangles(const wmfPolyRectangle_t* rects)
{
    QPainterPath path;
    for (unsigned i = 0; i < rects->count; ++i)
        path.addRect(QRectF(point(rects->TL[i]), point(rects->BR[i])).normalized());
    return path;
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    QPainter& painter = *canvas(api).painter;
    const QBrush brush = brushOf(rects->dc);
    for (unsigned i = 0; i < rects->count; ++i) {
        const QRectF box = QRectF(point(rects->TL[i]), point(rects->BR[i])).normalized();
        QPainterPath frame;
        frame.addRect(box);
        // Under the odd-even rule the inner rectangle cuts a hole in the outer one, leaving the
        // frame: a box of 100 x 50 with a frame of 2 by 3 has a hole of 96 x 44.
        frame.addRect(box.adjusted(rects->width, rects->height, -rects->width, -rects->height));
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, brush);
    }
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    if (rects->dc->brush->lbStyle != BS_NULL)
        canvas(api).painter->fillPath(rectangles(rects), brushOf(rects->dc));
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    QPainter& painter = *canvas(api).painter;
    // No rectangles means no limit, not an empty area. Otherwise the new path replaces the
    // previous clip and goes through the painter's current transform, like the drawing itself.
    if (rects->count == 0)
        painter.setClipping(false);
    else
        painter.setClipPath(rectangles(rects));
}

// wmf_lite_create calls this through the options, before the Player has set user_data, so canvas()
// must not be used here.
void installDevice(wmfAPI* api)
{
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    functions->device_open = noDevice;
    functions->device_close = noDevice;
    functions->device_begin = noDevice;
    functions->device_end = noDevice;
    functions->flood_interior = noFlood;
    functions->flood_exterior = noFlood;
    functions->draw_pixel = drawPixel;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    functions->draw_arc = drawArc;
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = polyLine;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = ropDraw;
    functions->bmp_draw = bmpDraw;
    functions->bmp_read = bmpRead;
    functions->bmp_free = bmpFree;
    functions->draw_text = drawText;
    functions->udata_init = noUserData;
    functions->udata_copy = noUserData;
    functions->udata_set = noUserData;
    functions->udata_free = noUserData;
    functions->region_frame = regionFrame;
    functions->region_paint = regionPaint;
    functions->region_clip = regionClip;
}

// ---- the player -----------------------------------------------------------------------------

QString playerError(wmf_error_t error)
{
    switch (error) {
    case wmf_E_EOF:
        return QStringLiteral("el fichero está incompleto.");
    case wmf_E_InsMem:
        return QStringLiteral("no hay memoria para leerlo.");
    default:
        return QStringLiteral("sus registros no se pueden leer.");
    }
}

// One reading of a drawing: the player over a copy of its bytes, with this file's device.
class Player
{
public:
    // Creates, opens and scans in turn; the first failure stays in m_error and stops the rest, and
    // scanned() reports it. The scan is what fills m_bounds.
    explicit Player(const QByteArray& data) : m_records(data)
    {
        wmfAPI_Options options{};
        options.function = installDevice;
        m_error = wmf_lite_create(
            &m_api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG,
            &options);
        if (m_error != wmf_E_None)
            return;
        // Allocated with the player's own allocator, so it goes away with wmf_lite_destroy and
        // must not be freed here.
        auto* fonts = static_cast<wmfFontData*>(wmf_malloc(m_api, sizeof(wmfFontData)));
        if (!fonts) {
            m_error = wmf_E_InsMem;
            return;
        }
        fonts->map = mapFont;
        fonts->stringwidth = stringWidth;
        fonts->user_data = nullptr;
        // Both pointers must be in place before the scan, which may already ask for text widths
        // and read bitmaps.
        m_api->font_data = fonts;
        m_api->user_data = &m_canvas;
        // The player reads from this buffer without copying it, so m_records must stay alive and
        // unchanged as long as m_api. The non-const data() detaches it from the caller's bytes.
        m_error =
            wmf_mem_open(m_api, reinterpret_cast<unsigned char*>(m_records.data()), long(m_records.size()));
        if (m_error == wmf_E_None)
            m_error = wmf_scan(m_api, 0, &m_bounds);
    }
    ~Player()
    {
        // Runs before the members are destroyed, so a bmpFree called while the player shuts down
        // still finds m_canvas and its list.
        if (m_api)
            wmf_lite_destroy(m_api);
    }
    // m_api holds pointers into this object, to m_canvas and the records, which a copy would not
    // redirect.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Empty when the records were read to their end.
    Picture scanned() const
    {
        // Has to be checked before bounds(), displaySize() or play(), which assume that the player
        // was created and the scan succeeded.
        return m_error == wmf_E_None ? Picture() : damaged("WMF", playerError(m_error));
    }

    // What the records draw, in points.
    const wmfD_Rect& bounds() const { return m_bounds; }

    // The records' size at 96 dots an inch.
    QSizeF displaySize()
    {
        unsigned width = 0;
        unsigned height = 0;
        if (wmf_display_size(m_api, &width, &height, kDotsPerInch, kDotsPerInch) != wmf_E_None)
            return {};
        return QSizeF(width, height);
    }

    // Plays the records into `image`, mapping `frame` (points) onto it.
    Picture play(QImage& image, const QRectF& frame)
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        // QPainter applies the last transform first: a point loses the frame's corner and is then
        // scaled. With a frame 72 points wide from x = 10 onto 96 pixels, x = 46 lands at 36 * 96
        // / 72 = 48. The frame must not be empty; measure() sees to that.
        painter.scale(image.width() / frame.width(), image.height() / frame.height());
        painter.translate(-frame.topLeft());
        m_canvas.painter = &painter;
        m_canvas.scale = std::min(image.width() / frame.width(), image.height() / frame.height());
        m_error = wmf_play(m_api, 0, &m_bounds);
        m_canvas.painter = nullptr;
        if (m_error != wmf_E_None)
            return damaged("WMF", playerError(m_error));
        return m_canvas.fault;
    }

private:
    QByteArray m_records;
    wmfAPI* m_api = nullptr;
    wmf_error_t m_error = wmf_E_None;
    wmfD_Rect m_bounds{};
    Canvas m_canvas;
};

struct Placeable
{
    bool present = false;
    QRectF frame; // in points
    QSizeF size;  // at 96 dots an inch
};

// The placeable header that programs put before a WMF's records: the drawing's frame and its
// units an inch.
Picture readPlaceable(const QByteArray& data, Placeable* placeable)
{
    // Lacking this header is normal, not a fault: the result is sound and `present` stays false.
    if (data.size() < 4 || qFromLittleEndian<quint32>(data.constData()) != kPlaceableKey)
        return {};
    if (data.size() < kPlaceableSize)
        return damaged("WMF", QStringLiteral("la cabecera está incompleta."));
    const qint16 left = qFromLittleEndian<qint16>(data.constData() + 6);
    const qint16 top = qFromLittleEndian<qint16>(data.constData() + 8);
    const qint16 right = qFromLittleEndian<qint16>(data.constData() + 10);
    const qint16 bottom = qFromLittleEndian<qint16>(data.constData() + 12);
    const quint16 inch = qFromLittleEndian<quint16>(data.constData() + 14);
    if (inch == 0 || right <= left || bottom <= top)
        return damaged("WMF", QStringLiteral("dimensiones no válidas."));
    placeable->present = true;
    // The subtraction is done in int, so the full 16-bit range cannot overflow. From 0 to 2880 at
    // 1440 units an inch is 2 inches: 144 points and 192 pixels.
    const double width = double(right - left) / inch;
    const double height = double(bottom - top) / inch;
    placeable->frame = QRectF(0, 0, width * kPointsPerInch, height * kPointsPerInch);
    placeable->size = QSizeF(width * kDotsPerInch, height * kDotsPerInch);
    return {};
}

struct Measured
{
    QRectF frame; // points
    QSize size;   // pixels at 96 dots an inch
};

// The frame and the size of a drawing whose records were read.
Picture measure(const Placeable& placeable, Player& player, Measured* measured)
{
    QSizeF size = placeable.size;
    measured->frame = placeable.frame;
    if (!placeable.present) {
        const wmfD_Rect& b = player.bounds();
        measured->frame = QRectF(QPointF(b.TL.x, b.TL.y), QPointF(b.BR.x, b.BR.y));
        size = player.displaySize();
    }
    // Written as a negated test so that NaN is refused too. From 0.5 up a side rounds to at least
    // 1 pixel.
    if (!(size.width() >= 0.5 && size.height() >= 0.5) || measured->frame.isEmpty())
        return damaged("WMF", QStringLiteral("dimensiones no válidas."));
    if (size.width() * size.height() > double(kMaxPixels))
        return tooBig("WMF", quint64(std::llround(size.width())), quint64(std::llround(size.height())));
    measured->size = QSize(int(std::lround(size.width())), int(std::lround(size.height())));
    return {};
}

} // namespace

bool isWmf(const QByteArray& data)
{
    if (data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == kPlaceableKey)
        return true;
    // The records' own header: memory or disk metafile, a header of nine words, Windows 2 or 3.
    if (data.size() < 18)
        return false;
    // Bytes 01 00 09 00 00 03 give type 1, 9 words and version 0x300 and are accepted. Only this
    // signature is tested; damage further on shows up in the scan.
    const quint16 type = qFromLittleEndian<quint16>(data.constData());
    const quint16 words = qFromLittleEndian<quint16>(data.constData() + 2);
    const quint16 version = qFromLittleEndian<quint16>(data.constData() + 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

// The records are scanned even when a placeable header gives the size, so a drawing whose scan
// fails yields none. Each stage runs only while `check` is sound, so the first fault is the one
// reported.
QSize wmfSize(const QByteArray& data, QString* error)
{
    Placeable placeable;
    Picture check = readPlaceable(data, &placeable);
    Measured measured;
    if (check.sound()) {
        Player player(data);
        check = player.scanned();
        if (check.sound())
            check = measure(placeable, player, &measured);
    }
    if (check.sound())
        return measured.size;
    if (error)
        *error = check.reason;
    return {};
}

Picture decodeWmf(const QByteArray& data, const QSize& fitInto)
{
    Placeable placeable;
    Picture picture = readPlaceable(data, &placeable);
    if (!picture.sound())
        return picture;
    // Too large a frame is refused before the records are read.
    if (placeable.present && placeable.size.width() * placeable.size.height() > double(kMaxPixels))
        return tooBig("WMF", quint64(std::llround(placeable.size.width())),
                      quint64(std::llround(placeable.size.height())));
    Player player(data);
    Measured measured;
    picture = player.scanned();
    if (picture.sound())
        picture = measure(placeable, player, &measured);
    if (!picture.sound())
        return picture;
    // The pixel limit applies to the full measured size, so a small box does not let a larger
    // drawing in. fittedSize only shrinks, so the image stays within that limit.
    const QSize size = fitInto.isValid() ? fittedSize(measured.size, fitInto) : measured.size;
    QImage image = allocateImage(size.width(), size.height(), QImage::Format_RGB32);
    if (image.isNull())
        return noMemory("WMF", quint64(size.width()), quint64(size.height()));
    // A new QImage holds uninitialised pixels, and areas the records leave untouched must come out
    // white.
    image.fill(Qt::white);
    picture = player.play(image, measured.frame);
    // With a fault the partly drawn image is dropped, so a faulty drawing comes without one.
    if (picture.sound())
        picture.image = std::move(image);
    return picture;
}

} // namespace velmora::image::detail
