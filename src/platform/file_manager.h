#pragma once

#include <QString>

#include <functional>

namespace plomvex {

// The desktop's file manager.
class FileManager {
public:
    // Told once, on the main thread, whether something on the desktop took the request: a
    // desktop with no file manager and no handler for folders opens nothing, and the view
    // then says so and where the folder is.
    using Opened = std::function<void(bool opened)>;

    virtual ~FileManager() = default;
    // Shows the folder to the user, selected in its parent folder where possible.
    virtual void revealFolder(const QString& path, Opened done = {}) = 0;
    // Opens the folder itself in the file manager.
    virtual void openFolder(const QString& folder, Opened done = {}) = 0;
};

} // namespace plomvex
