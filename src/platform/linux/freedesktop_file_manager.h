#pragma once

#include "platform/file_manager.h"

namespace plomvex {

// Asks the session's file manager (org.freedesktop.FileManager1.ShowItems) to show the
// folder selected; when no file manager answers, opens the folder with xdg-open.
class FreedesktopFileManager final : public FileManager {
public:
    void revealFolder(const QString& path) override;
};

} // namespace plomvex
