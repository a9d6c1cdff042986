#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QString>

namespace plomvex {

// Replaces `path` with `bytes` so a reader sees the old file or the whole new one, and
// nobody but the owner can read it at any moment: a temporary file beside the target,
// created owner-only (0600), written, flushed, renamed over the target, and the folder
// flushed. Missing folders are made.
Status writeOwnerOnlyAtomically(const QString& path, const QByteArray& bytes);

} // namespace plomvex
