#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plomvex {

// Replaces `path` with `bytes` so a reader sees the old file or the whole new one, and
// nobody but the owner can read it at any moment: a temporary file beside the target,
// created owner-only (0600), written, flushed, renamed over the target, and the folder
// flushed. Missing folders are made.
Status writeOwnerOnlyAtomically(const QString& path, const QByteArray& bytes);

// What reading a file of the program's own found.
struct OwnFileRead {
    enum class State {
        missing,    // there is no file
        read,       // `bytes` holds it
        refused,    // what is there is not such a file, and reading again will not change that
        unreadable, // the system could not open or read it (no access, an I/O error): it may
                    // read later, and what it holds must not be taken for nothing
    };
    State state = State::missing;
    QByteArray bytes;
    QString reason; // why refused or unreadable
};

// Reads a small file of the program's own without trusting what is at `path`: opened
// without blocking (a FIFO never holds the caller), and only a regular file owned by
// this user and at most `limit` bytes long is read (a link to a device, a huge file or
// one that grows while being read is refused at once).
OwnFileRead readOwnFile(const QString& path, qint64 limit);

} // namespace plomvex
