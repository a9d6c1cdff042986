#pragma once

#include "platform/file_manager.h"

#include <QStringList>

namespace plomvex {

// Remembers what it was asked to show.
class FakeFileManager final : public FileManager {
public:
    void revealFolder(const QString& path) override { revealed.append(path); }
    void openFolder(const QString& folder) override { opened.append(folder); }
    QStringList revealed;
    QStringList opened;
};

} // namespace plomvex
