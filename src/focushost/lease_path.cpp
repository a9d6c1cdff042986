#include "focushost/lease_path.h"

#include <cstdlib>

namespace plomvex::focushost {

namespace {
constexpr const char* kDataFolderName = "PLOMVEX";
constexpr const char* kLeaseFileName = "focus-blocker.json";

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// As the application finds the home folder: $HOME, else the root folder.
std::string homeFolder(const char* home) { return isSet(home) ? std::string(home) : "/"; }
} // namespace

std::string focusBlockerLeasePath(const char* xdgDataHome, const char* home)
{
    // The XDG rule the application follows too: a relative value is ignored.
    std::string dataHome = isSet(xdgDataHome) && xdgDataHome[0] == '/'
        ? std::string(xdgDataHome)
        : homeFolder(home) + "/.local/share";
    while (dataHome.size() > 1 && dataHome.back() == '/')
        dataHome.pop_back();
    if (dataHome == "/")
        dataHome.clear();
    return dataHome + "/" + kDataFolderName + "/" + kLeaseFileName;
}

std::string focusBlockerLeasePathFromEnvironment()
{
    return focusBlockerLeasePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

} // namespace plomvex::focushost
