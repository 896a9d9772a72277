#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace velmora::test {

// One row of a manifest file: column name -> text.
using ManifestRow = QHash<QString, QString>;

// The rows of a tab-separated manifest file of tests/core/manifest (first line: column names).
inline std::vector<ManifestRow> readManifest(const QString& fileName)
{
    QFile file(QStringLiteral(VELMORA_MANIFEST_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read manifest file " + fileName.toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    std::vector<ManifestRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        ManifestRow row;
        for (qsizetype c = 0; c < header.size(); ++c)
            row.insert(header.at(c), cells.value(c));
        rows.push_back(row);
    }
    return rows;
}

// "A,B" -> {"A", "B"}; "" -> {}.
inline QStringList manifestList(const QString& text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace velmora::test
