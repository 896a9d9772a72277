#pragma once

#include <QString>
#include <QUrl>

namespace velmora::os {

// Opens a document or a link with the program the desktop associates with it. A text with a
// URL scheme ("https:", "mailto:", "file:") is taken as a link; anything else is a local path,
// relative paths being taken from the current folder. Returns false when the desktop could not
// open it, and for a local file that does not exist.
bool openWithDesktop(const QString& pathOrUrl);

namespace detail {
// The URL openWithDesktop hands to the desktop; invalid for an empty text.
QUrl desktopUrl(const QString& pathOrUrl);
} // namespace detail

} // namespace velmora::os
