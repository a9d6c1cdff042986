#pragma once

#include "engine/atomic_file.h"
#include "model/session_text_cache.h"
#include "model/outcome.h"
#include "model/tracking_data.h"

#include <QString>

#include <cstddef>

namespace plomvex {

// Far beyond any real history (five busy years are a few tens of MiB), yet small
// enough to read into memory.
inline constexpr size_t kMaxDataFileBytes = size_t(512) << 20;

// Reads the data file. A file that does not exist (nor its folder) gives the empty
// record; anything else that stops a whole, valid record from being read (no access,
// a folder, a FIFO or device, a file over kMaxDataFileBytes, an empty or broken file,
// a link into a folder that is not there) is a failure with a description.
Outcome<TrackingData> loadTrackingData(const QString& path);

// Encodes the whole record and replaces the file atomically, creating its folder
// (owner-only) when missing. The file is owner-only as well.
Status saveTrackingData(const TrackingData& data, const QString& path,
                        FileSystemSteps& steps = realFileSystem());
// As above for a record saved again and again: the texts of sessions that did not change
// come from `cache`, and the file is written from the pieces, never joined into one text.
Status saveTrackingData(const TrackingData& data, const QString& path, FileSystemSteps& steps,
                        SessionTextCache& cache);

} // namespace plomvex
