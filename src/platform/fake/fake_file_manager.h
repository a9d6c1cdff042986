#pragma once

#include "platform/file_manager.h"

#include <QStringList>

namespace plomvex {

// Remembers what it was asked to show; `opens` is the answer every request gets.
class FakeFileManager final : public FileManager {
public:
    void revealFolder(const QString& path, Opened done) override
    {
        revealed.append(path);
        if (done)
            done(opens);
    }
    void openFolder(const QString& folder, Opened done) override
    {
        opened.append(folder);
        if (done)
            done(opens);
    }
    QStringList revealed;
    QStringList opened;
    bool opens = true;
};

} // namespace plomvex
