#include "platform/os/UserName.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velmora::os {

namespace {

// The account name of the effective user from the password database; empty when it has none.
QString accountName()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r, not getpwuid: the result must not live in a static shared with other threads.
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_name == nullptr)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace

QString userName()
{
    return detail::chooseUserName(accountName(), qEnvironmentVariable("USER"),
                                  qEnvironmentVariable("LOGNAME"));
}

namespace detail {

QString chooseUserName(const QString& accountName, const QString& userVariable,
                       const QString& logNameVariable)
{
    for (const QString& candidate : {accountName, userVariable, logNameVariable}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return QStringLiteral("usuario");
}

} // namespace detail

} // namespace velmora::os
