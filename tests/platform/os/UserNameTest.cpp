/*
 * Checks where the user name comes from: the system's account entry first, then two fallback
 * values, then a fixed default. userName() is compared with the real account of the running
 * process, while chooseUserName() gets its sources as plain arguments, so the order can be tested
 * without touching the environment.
 */
#include "platform/os/UserName.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using velmora::os::userName;
using velmora::os::detail::chooseUserName;

TEST(UserName, IsTheAccountNameOfTheEffectiveUser)
{
    const passwd* entry = getpwuid(geteuid());
    const QString name = userName();
    EXPECT_FALSE(name.isEmpty());
    // A process can run under a user id with no passwd entry; then only the non-empty check above
    // applies.
    if (entry != nullptr) {
        EXPECT_EQ(name, QString::fromLocal8Bit(entry->pw_name));
    }
}

struct UserNameCase
{
    const char* name;
    const char* account;
    const char* user;
    const char* logName;
    const char* expected;
};

void PrintTo(const UserNameCase& c, std::ostream* out)
{
    *out << c.name;
}

class UserNameFallback : public ::testing::TestWithParam<UserNameCase>
{
};

TEST_P(UserNameFallback, TakesTheFirstNonEmptySource)
{
    const UserNameCase& c = GetParam();
    EXPECT_EQ(
        chooseUserName(QString::fromUtf8(c.account), QString::fromUtf8(c.user), QString::fromUtf8(c.logName)),
        QString::fromUtf8(c.expected));
}

// Each row empties one more source than the row before, so the expected value moves one step
// along.
INSTANTIATE_TEST_SUITE_P(Sources, UserNameFallback,
                         ::testing::Values(UserNameCase{"AccountName", "marta", "otro", "otro2", "marta"},
                                           UserNameCase{"UserVariable", "", "begoña", "otro", "begoña"},
                                           UserNameCase{"LogNameVariable", "", "", "recepcion", "recepcion"},
                                           UserNameCase{"Default", "", "", "", "usuario"}),
                         [](const ::testing::TestParamInfo<UserNameCase>& info) {
                             return std::string(info.param.name);
                         });
