#include "platform/linux/system/passwd_account_info.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace plomvex {

namespace {
// Used when the system does not say how large a passwd entry can be.
constexpr size_t kFallbackEntryBuffer = 16384;
} // namespace

QString PasswdAccountInfo::fullNameFromGecos(const QByteArray& gecos)
{
    qsizetype comma = gecos.indexOf(',');
    return QString::fromUtf8(comma < 0 ? gecos : gecos.left(comma)).trimmed();
}

QString PasswdAccountInfo::fullUserName() const
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : kFallbackEntryBuffer);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    return fullNameFromGecos(QByteArray(found->pw_gecos));
}

} // namespace plomvex
