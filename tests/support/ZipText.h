#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace velmora::test {

// One entry of a zip file (an xlsx workbook) as text.
inline QString zipEntry(const QString& zip, const QString& entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "unzip failed on " << zip.toStdString() << " " << entry.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmora::test
