#pragma once

#include <QString>

namespace velmora::os {

// The name the user logged in with (the account name, not the full name). Never empty.
QString userName();

namespace detail {
// The first non-empty of the account name, $USER and $LOGNAME; "usuario" when all are empty.
QString chooseUserName(const QString& accountName, const QString& userVariable,
                       const QString& logNameVariable);
} // namespace detail

} // namespace velmora::os
