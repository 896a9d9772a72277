#include "platform/os/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmora::os {

namespace detail {

QUrl desktopUrl(const QString& pathOrUrl)
{
    const QString text = pathOrUrl.trimmed();
    if (text.isEmpty())
        return {};
    // A scheme is letters, digits, "+", "-" and "." after a letter, then ":". An existing file
    // whose name looks like one ("notas:2024.txt") is still a file.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(text).hasMatch() && !QFileInfo::exists(text))
        return QUrl(text);
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

} // namespace detail

bool openWithDesktop(const QString& pathOrUrl)
{
    const QUrl url = detail::desktopUrl(pathOrUrl);
    if (!url.isValid())
        return false;
    // The desktop's opener reports a missing file only after it has been started, so check first.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace velmora::os
