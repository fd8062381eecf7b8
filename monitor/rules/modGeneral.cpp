/*
 * Looks up the name of the process's effective user in the system's user database.
 */
#include "monitor/rules/modGeneral.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace modGeneral
{

QString GetCurrentUserName()
{
    std::vector<char> buffer(16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    // A user without an entry can return 0 with a null result, so both are tested.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_name == nullptr)
        return {};
    return QString::fromLocal8Bit(result->pw_name);
}

} // namespace modGeneral
