#pragma once

#include "platform/ui/EditBinding.h"

#include <QFrame>
#include <QImage>

namespace velmora::ui {

// The picture held by a graphic field (JPEG or BMP bytes), drawn at its size or stretched to
// the control. A new picture starts the edit of the row (taking its lock) and is stored as
// JPEG, or as BMP for the pictures kept that way (logos).
class DBPicture : public QFrame
{
    Q_OBJECT

public:
    enum class Storage { Jpeg, Bmp };

    explicit DBPicture(QWidget* parent = nullptr);
    DBPicture(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;

    void setStorage(Storage storage) { m_storage = storage; }
    Storage storage() const { return m_storage; }
    void setStretch(bool on);
    bool stretch() const { return m_stretch; }
    void setJpegQuality(int quality) { m_quality = quality; }

    // The picture shown; null when the field is empty or does not hold a readable picture.
    QImage picture() const { return m_image; }
    // Why the field's bytes could not be shown (empty when they could).
    QString pictureError() const { return m_error; }

    // Stores `image` in the field; throws the dataset's errors (a locked row) and EConvertError
    // for a null image.
    void setPicture(const QImage& image);
    // Stores a JPEG or BMP file as it is (other picture files are converted); throws
    // EFOpenError when the file cannot be read or is not a picture.
    void loadFromFile(const QString& path);
    // Empties the field.
    void clearPicture();

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void store(const QByteArray& bytes);

    FieldLink m_link;
    QImage m_image;
    QString m_error;
    Storage m_storage = Storage::Jpeg;
    bool m_stretch = false;
    int m_quality = 90;
};

} // namespace velmora::ui
