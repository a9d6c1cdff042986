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

// Reads a small file of the program's own without trusting what is at `path`: opened
// without blocking (a FIFO never holds the caller), and only a regular file owned by
// this user and at most `limit` bytes long is read (a link to a device, a huge file or
// one that grows while being read fails at once). Nothing when there is no file.
Outcome<std::optional<QByteArray>> readOwnFile(const QString& path, qint64 limit);

} // namespace plomvex
