#pragma once

#include "model/outcome.h"

#include <QString>

#include <span>
#include <string_view>

namespace plomvex {

// Owner-only modes: the data file holds meeting notes, places and e-mail addresses.
inline constexpr unsigned kPrivateFolderMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;

// The file-system steps of an atomic replace, one virtual each, so a test can make
// any single step fail (permission tricks do not fail for root).
class FileSystemSteps {
public:
    struct TemporaryFile {
        int descriptor = -1;
        QString path;
    };

    virtual ~FileSystemSteps() = default;

    // Creates `folder` and any missing parents with kPrivateFolderMode; an existing
    // folder is left as it is.
    virtual Status createFolders(const QString& folder);
    // Creates a new, uniquely named file with kPrivateFileMode in `folder`.
    virtual Outcome<TemporaryFile> createTemporaryFile(const QString& folder, const QString& baseName);
    virtual Status writeAll(int descriptor, std::string_view bytes);
    virtual Status syncFile(int descriptor);
    virtual Status closeFile(int descriptor);
    // Moves `from` over `to` in one step.
    virtual Status replace(const QString& from, const QString& to);
    virtual Status syncFolder(const QString& folder);
    virtual void removeFile(const QString& path);
};

// The steps on the real file system (POSIX calls).
FileSystemSteps& realFileSystem();
// The real steps, remembering each temporary file from its creation until it is moved
// into place or removed: for writes on worker threads that the quit may not wait for.
FileSystemSteps& trackedFileSystem();
// Removes the temporary files of writes through trackedFileSystem() still under way,
// before the program ends without waiting for them. Any thread; returns how many.
int removeUnfinishedTemporaryFiles();

// Writes `bytes` to `path` so that a reader sees either the old file or the whole
// new one: folder, temporary file beside the target, write, flush to disk, rename,
// flush the folder. The file ends up with kPrivateFileMode whatever it had before.
// A symbolic link at `path` stays: the file it leads to is the one replaced.
Status writeFileAtomically(const QString& path, std::string_view bytes, FileSystemSteps& steps);
// As above with the content in pieces, written in order without first joining them: small
// pieces are gathered into writes of a bounded size.
Status writeFileAtomically(const QString& path, std::span<const std::string_view> pieces, FileSystemSteps& steps);

// Removes the temporary files a write to `path` left behind when the process died in
// the middle: only names of the temporary pattern, only regular files of this user.
// Only safe while nothing else writes to `path` (the caller holds the one-copy lock).
// Returns how many it removed.
int removeStaleTemporaryFiles(const QString& path);

} // namespace plomvex
