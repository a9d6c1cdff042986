#pragma once

#include "engine/atomic_file.h"

#include <QString>

namespace plomvex::test {

// The real file system, except that one chosen step fails. A failing write first
// writes half of the bytes, as a full disk does.
class FailingFileSystem : public FileSystemSteps {
public:
    enum class Step { none, createFolders, createTemporaryFile, writeAll, syncFile, closeFile, replace, syncFolder };

    Step failAt = Step::none;

    static QString failureText(Step step) { return QStringLiteral("Simulated failure %1.").arg(int(step)); }

    Status createFolders(const QString& folder) override
    {
        return fails(Step::createFolders) ? failed() : FileSystemSteps::createFolders(folder);
    }
    Outcome<TemporaryFile> createTemporaryFile(const QString& folder, const QString& baseName) override
    {
        if (fails(Step::createTemporaryFile))
            return Outcome<TemporaryFile>::failure(failureText(failAt));
        return FileSystemSteps::createTemporaryFile(folder, baseName);
    }
    Status writeAll(int descriptor, std::string_view bytes) override
    {
        if (!fails(Step::writeAll))
            return FileSystemSteps::writeAll(descriptor, bytes);
        FileSystemSteps::writeAll(descriptor, bytes.substr(0, bytes.size() / 2));
        return failed();
    }
    Status syncFile(int descriptor) override
    {
        return fails(Step::syncFile) ? failed() : FileSystemSteps::syncFile(descriptor);
    }
    Status closeFile(int descriptor) override
    {
        // The descriptor is closed either way, as close(2) does.
        const Status closed = FileSystemSteps::closeFile(descriptor);
        return fails(Step::closeFile) ? failed() : closed;
    }
    Status replace(const QString& from, const QString& to) override
    {
        return fails(Step::replace) ? failed() : FileSystemSteps::replace(from, to);
    }
    Status syncFolder(const QString& folder) override
    {
        return fails(Step::syncFolder) ? failed() : FileSystemSteps::syncFolder(folder);
    }

private:
    bool fails(Step step) const { return failAt == step; }
    Status failed() const { return Status::failure(failureText(failAt)); }
};

} // namespace plomvex::test
