/*
 * Assembles EMF and WMF byte streams in memory through two chainable writers that share
 * little-endian helpers. Drawing calls append finished records to m_records; pen(), brush() and
 * text() also create an object and select it at once, so a pen or brush must come before the
 * shapes it is to affect. bytes() adds the end record to a copy and puts the headers in front,
 * since their sizes and object counts are known only then. It leaves the writer unchanged, so
 * drawing may go on afterwards.
 */
#pragma once

// Small EMF and WMF drawings written record by record, as the programs that make them write
// them: a header, objects created and selected, shapes and text, the end record. Both kinds are
// laid out at 96 dots an inch, so a unit of the drawing is a pixel of the picture.

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtEndian>
#include <algorithm>

namespace velmora::test {

namespace metafile {

// The cast keeps the low 16 bits, so negative values come out in two's complement: -20 becomes the
// bytes EC FF. Values outside 16 bits wrap silently.
inline void put16(QByteArray& bytes, qint32 value)
{
    char le[2];
    qToLittleEndian(quint16(value), le);
    bytes.append(le, 2);
}

// The 64-bit parameter takes signed coordinates, unsigned colours and container sizes alike; the
// low 32 bits are kept.
inline void put32(QByteArray& bytes, qint64 value)
{
    char le[4];
    qToLittleEndian(quint32(value), le);
    bytes.append(le, 4);
}

// Windows' colour order: red in the low byte.
inline quint32 colorRef(const QColor& color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

} // namespace metafile

// Handles count from 1 in creation order and are never deleted or reused, so m_handles is both the
// newest handle and the number of objects. m_count covers the records in m_records, without the
// header and end record that bytes() supplies.
class EmfWriter
{
public:
    // A drawing whose frame is `size` pixels.
    explicit EmfWriter(const QSize& size) : m_size(size) {}

    EmfWriter& brush(const QColor& color)
    {
        QByteArray r;
        metafile::put32(r, ++m_handles);
        metafile::put32(r, 0); // solid
        metafile::put32(r, metafile::colorRef(color));
        metafile::put32(r, 0);
        record(39, r);
        return select(m_handles);
    }

    EmfWriter& pen(const QColor& color, int width)
    {
        QByteArray r;
        // Raised before use because handle 0 is reserved in EMF; the first object gets 1.
        metafile::put32(r, ++m_handles);
        metafile::put32(r, 0); // solid
        // A pen's width is stored as a point, and its y half, written next, is ignored.
        metafile::put32(r, width);
        metafile::put32(r, 0);
        metafile::put32(r, metafile::colorRef(color));
        record(38, r);
        return select(m_handles);
    }

    // The box goes out with QRect's inclusive right and bottom: QRect(10, 20, 30, 40) is written
    // as 10, 20, 39, 59.
    EmfWriter& rectangle(const QRect& box) { return shape(43, box); }
    EmfWriter& ellipse(const QRect& box) { return shape(42, box); }

    // `text` in Arial `height` pixels high, its top-left corner at `at`, on a transparent
    // background.
    EmfWriter& text(const QPoint& at, const QString& text, int height, const QColor& color = Qt::black)
    {
        QByteArray font;
        metafile::put32(font, ++m_handles);
        // A negative height asks for the character height rather than the cell height; 400 is
        // normal weight.
        for (qint64 value : {qint64(-height), qint64(0), qint64(0), qint64(0), qint64(400)})
            metafile::put32(font, value);
        font.append(QByteArray(8, '\0')); // italic ... pitch and family
        QByteArray face(64, '\0');
        const QString arial = QStringLiteral("Arial");
        // The face name is a fixed field of 32 UTF-16 units. Filling the even bytes is enough for
        // an ASCII name, as the high bytes and the terminator are already zero.
        for (int i = 0; i < arial.size(); ++i)
            face[2 * i] = char(arial[i].unicode());
        font.append(face);
        record(82, font);
        select(m_handles);
        QByteArray colour;
        metafile::put32(colour, metafile::colorRef(color));
        record(24, colour);
        QByteArray mode;
        metafile::put32(mode, 1); // transparent
        record(18, mode);

        QByteArray r;
        for (int i = 0; i < 4; ++i)
            metafile::put32(r, 0); // bounds: not given
        metafile::put32(r, 1);     // compatible graphics mode
        metafile::put32(r, 0);     // no scale
        metafile::put32(r, 0);
        // Offsets count from the record's start: 8 bytes of type and size, the 28 already in r,
        // and 40 of text fields still to come, which makes 76. Adding or removing a field here
        // must change this sum.
        const qint64 stringAt = 8 + r.size() + 40;
        QByteArray utf16;
        for (const QChar c : text)
            metafile::put16(utf16, c.unicode());
        // Records and the advances array need 4-byte alignment. "abc" takes 6 bytes, is padded to
        // 8, and its advances start at 76 + 8 = 84; the character count stays 3.
        while (utf16.size() % 4 != 0)
            utf16.append('\0');
        metafile::put32(r, at.x());
        metafile::put32(r, at.y());
        metafile::put32(r, text.size());
        metafile::put32(r, stringAt);
        metafile::put32(r, 0); // options
        for (int i = 0; i < 4; ++i)
            metafile::put32(r, 0);
        metafile::put32(r, stringAt + utf16.size()); // advances
        r.append(utf16);
        // One advance per UTF-16 unit, a fixed 0.6 of the height: 12 pixels for a height of 20.
        for (int i = 0; i < text.size(); ++i)
            metafile::put32(r, height * 6 / 10);
        record(84, r);
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray end;
        metafile::put32(end, 0);
        metafile::put32(end, 16);
        // The end record repeats its own size as its last field: 8 + 12 bytes.
        metafile::put32(end, 20);
        QByteArray records = m_records;
        appendRecord(records, 14, end);

        // A reference device of 96 dots an inch: 960 pixels in 254 millimetres.
        constexpr int kHeader = 88;
        QByteArray header;
        metafile::put32(header, 1);
        metafile::put32(header, kHeader);
        for (qint64 v : {0, 0, m_size.width() - 1, m_size.height() - 1})
            metafile::put32(header, v); // bounds, pixels
        // At this scale 96 pixels are one inch, so a width of 96 gives a frame of 2540.
        for (qint64 v :
             {qint64(0), qint64(0), qint64(m_size.width()) * 2540 / 96, qint64(m_size.height()) * 2540 / 96})
            metafile::put32(header, v); // frame, hundredths of a millimetre
        metafile::put32(header, 0x464D4520);
        metafile::put32(header, 0x10000);
        metafile::put32(header, kHeader + records.size());
        // The two extra records are the header and the end record.
        metafile::put32(header, m_count + 2);
        // The count includes reserved handle 0.
        metafile::put16(header, m_handles + 1);
        metafile::put16(header, 0);
        for (int i = 0; i < 3; ++i)
            metafile::put32(header, 0); // description, palette
        for (qint64 v : {960, 960, 254, 254})
            metafile::put32(header, v);
        return header + records;
    }

private:
    EmfWriter& select(int handle)
    {
        QByteArray r;
        metafile::put32(r, handle);
        record(37, r);
        return *this;
    }

    EmfWriter& shape(int type, const QRect& box)
    {
        QByteArray r;
        for (qint64 v : {box.left(), box.top(), box.right(), box.bottom()})
            metafile::put32(r, v);
        record(type, r);
        return *this;
    }

    // The size field counts the whole record in bytes, its own 8 included, so `fields` must
    // already be a multiple of 4 long.
    static void appendRecord(QByteArray& to, int type, const QByteArray& fields)
    {
        metafile::put32(to, type);
        metafile::put32(to, 8 + fields.size());
        to.append(fields);
    }

    void record(int type, const QByteArray& fields)
    {
        appendRecord(m_records, type, fields);
        ++m_count;
    }

    QSize m_size;
    QByteArray m_records;
    int m_count = 0;
    int m_handles = 0;
};

// Objects are numbered from 0 in creation order, without an explicit handle in the creating
// record. Sizes are counted in 16-bit words, and coordinates must fit in 16 bits.
class WmfWriter
{
public:
    // A drawing with a placeable header whose frame is `size` pixels (96 units an inch).
    explicit WmfWriter(const QSize& size) : m_size(size)
    {
        record(0x020B, {0, 0});                        // window origin
        record(0x020C, {size.height(), size.width()}); // window extent
    }

    WmfWriter& brush(const QColor& color)
    {
        QByteArray r;
        metafile::put16(r, 0); // solid
        metafile::put32(r, metafile::colorRef(color));
        metafile::put16(r, 0);
        raw(0x02FC, r);
        // The post-increment selects the slot just filled and leaves m_objects as the total for
        // the header.
        return select(m_objects++);
    }

    WmfWriter& pen(const QColor& color, int width)
    {
        QByteArray r;
        metafile::put16(r, 0); // solid
        metafile::put16(r, width);
        metafile::put16(r, 0);
        metafile::put32(r, metafile::colorRef(color));
        raw(0x02FA, r);
        return select(m_objects++);
    }

    WmfWriter& rectangle(const QRect& box)
    {
        // WMF parameters run in reverse order, bottom first, and the right and bottom edges are
        // exclusive, hence the + 1: QRect(10, 20, 30, 40) is written as 60, 40, 20, 10.
        return record(0x041B, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
    }
    WmfWriter& ellipse(const QRect& box)
    {
        return record(0x0418, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
    }

    // `text` (Latin-1) in Arial `height` pixels high, its top-left corner at `at`, on a
    // transparent background.
    WmfWriter& text(const QPoint& at, const QString& text, int height, const QColor& color = Qt::black)
    {
        QByteArray font;
        for (qint32 v : {-height, 0, 0, 0, 400})
            metafile::put16(font, v);
        font.append(QByteArray(8, '\0'));
        // The length of 6 takes in the terminating zero and keeps the record an even number of
        // bytes.
        font.append("Arial", 6);
        raw(0x02FB, font);
        select(m_objects++);
        QByteArray colour;
        metafile::put32(colour, metafile::colorRef(color));
        raw(0x0209, colour);
        record(0x0102, {1}); // transparent
        const QByteArray latin1 = text.toLatin1();
        QByteArray r;
        metafile::put16(r, qint32(latin1.size()));
        r.append(latin1);
        // The padding byte keeps the coordinates on a word boundary and is not part of the count
        // written before the string.
        if (r.size() % 2 != 0)
            r.append('\0');
        metafile::put16(r, at.y());
        metafile::put16(r, at.x());
        raw(0x0521, r);
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray records = m_records;
        appendRecord(records, 0x0000, {});
        const int maxRecord = std::max(m_maxRecord, 3);
        QByteArray header;
        metafile::put16(header, 1);     // in memory
        metafile::put16(header, 9);     // header words
        metafile::put16(header, 0x300); // Windows 3
        // Size in words of the 18-byte header plus the records; the placeable header is left out.
        metafile::put32(header, (18 + records.size()) / 2);
        metafile::put16(header, m_objects);
        metafile::put32(header, maxRecord);
        metafile::put16(header, 0);

        QByteArray placeable;
        metafile::put32(placeable, 0x9AC6CDD7);
        for (qint32 v : {0, 0, 0, m_size.width(), m_size.height(), 96})
            metafile::put16(placeable, v);
        metafile::put32(placeable, 0);
        // The checksum XORs the ten words written so far, so it must follow every other field of
        // the placeable header.
        quint16 checksum = 0;
        for (int i = 0; i < placeable.size(); i += 2)
            checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
        metafile::put16(placeable, checksum);
        return placeable + header + records;
    }

private:
    WmfWriter& select(int object) { return record(0x012D, {object}); }

    WmfWriter& record(int function, std::initializer_list<qint32> words)
    {
        QByteArray r;
        for (qint32 w : words)
            metafile::put16(r, w);
        return raw(function, r);
    }

    WmfWriter& raw(int function, const QByteArray& params)
    {
        appendRecord(m_records, function, params);
        // The header states the largest record, so records go through here to be measured.
        m_maxRecord = std::max(m_maxRecord, int(3 + params.size() / 2));
        return *this;
    }

    static void appendRecord(QByteArray& to, int function, const QByteArray& params)
    {
        // Three words cover the size and the function number; `params` must have an even length.
        metafile::put32(to, 3 + params.size() / 2);
        metafile::put16(to, function);
        to.append(params);
    }

    QSize m_size;
    QByteArray m_records;
    int m_objects = 0;
    int m_maxRecord = 0;
};

} // namespace velmora::test
