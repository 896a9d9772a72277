/*
 * Shows the picture bytes of a database field and writes new ones back. The field link's
 * dataChanged signal runs load, which decodes the bytes into m_image for paintEvent to draw. In
 * the other direction, setPicture and loadFromFile settle the bytes in the chosen storage format
 * and pass them to store, which starts the row's edit and fills the field. Writing leaves m_image
 * alone, so the display follows what the link reports.
 */
#include "platform/ui/DBPicture.h"

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace velmora::ui {

DBPicture::DBPicture(QWidget* parent) : QFrame(parent), m_link(this)
{
    setFrameShape(QFrame::StyledPanel);
    connect(&m_link, &FieldLink::dataChanged, this, &DBPicture::load);
}

DBPicture::DBPicture(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBPicture(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBPicture::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
}

void DBPicture::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
}

db::Field* DBPicture::Field() const
{
    return m_link.field();
}

void DBPicture::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void DBPicture::load()
{
    const db::Field* field = m_link.field();
    const QByteArray bytes = field ? field->AsBytes() : QByteArray();
    // An empty or missing field never reaches readPicture, so without this the previous row's
    // error would remain.
    m_error.clear();
    m_image = bytes.isEmpty() ? QImage() : image::readPicture(bytes, &m_error);
    update();
    Q_EMIT changed();
}

void DBPicture::store(const QByteArray& bytes)
{
    db::Field* field = m_link.field();
    if (!field)
        throw db::EDatabaseError(QStringLiteral("Missing data field"));
    // Comes before the field is touched, so an error here, as for a locked row, leaves its value
    // alone.
    m_link.edit();
    if (bytes.isEmpty())
        field->Clear();
    else
        field->setAsBytes(bytes);
}

void DBPicture::setPicture(const QImage& picture)
{
    if (picture.isNull())
        throw db::EConvertError(QStringLiteral("Invalid picture"));
    QByteArray bytes;
    if (m_storage == Storage::Jpeg) {
        bytes = image::writeJpeg(picture, m_quality);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
    }
    // A failed encoding must stop here, because store takes an empty array as a request to clear
    // the field.
    if (bytes.isEmpty())
        throw db::EConvertError(QStringLiteral("Invalid picture"));
    store(bytes);
}

void DBPicture::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()),
                              path);
    const QByteArray bytes = file.readAll();
    // A picture its decoder finds cut short, corrupt or too large is refused, not stored grey.
    image::Picture picture = image::decodePicture(bytes);
    if (picture.fault == image::PictureFault::NotAPicture) {
        picture.image = QImage::fromData(bytes);
        if (picture.image.isNull())
            throw db::EFOpenError(
                QStringLiteral("Cannot open file \"%1\". Unknown picture file format").arg(path), path);
    } else if (!picture.sound()) {
        throw db::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, picture.reason), path);
    }
    // With Jpeg storage, a JPEG file is stored byte for byte and avoids a second lossy encoding,
    // while a PNG is encoded by setPicture.
    const bool keptAsIs = m_storage == Storage::Jpeg ? image::isJpeg(bytes) : image::isBmp(bytes);
    if (keptAsIs) {
        store(bytes);
        return;
    }
    setPicture(picture.image);
}

void DBPicture::clearPicture()
{
    store({});
}

void DBPicture::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    // Stretching ignores proportions: a 400x300 image in a 200x200 area shrinks to half its width
    // but two thirds of its height.
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, m_image);
    } else {
        painter.setClipRect(area);
        painter.drawImage(area.topLeft(), m_image);
    }
}

} // namespace velmora::ui
