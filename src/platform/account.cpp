/*
 * Tries the password database first, then the environment, and ends with a number so that the name
 * is not empty.
 */
#include "platform/account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string loginName() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // pw_name points into buffer; returning it as a string copies it in time.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return found->pw_name;
    for (const char* variable : {"LOGNAME", "USER"})
        if (const char* name = std::getenv(variable); name && name[0] != '\0') return name;
    return std::to_string(::geteuid());
}
