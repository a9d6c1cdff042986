#pragma once

#include <QString>

namespace plomvex {

// The desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Shows the folder to the user, selected in its parent folder where possible.
    virtual void revealFolder(const QString& path) = 0;
    // Opens the folder itself in the file manager.
    virtual void openFolder(const QString& folder) = 0;
};

} // namespace plomvex
