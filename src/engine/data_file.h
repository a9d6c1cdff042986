#pragma once

#include "engine/atomic_file.h"
#include "model/outcome.h"
#include "model/tracking_data.h"

#include <QString>

namespace plomvex {

// Reads the data file. A file that does not exist (nor its folder) gives the empty
// record; anything else that stops a whole, valid record from being read (no access,
// a folder, an empty or broken file) is a failure with a description.
Outcome<TrackingData> loadTrackingData(const QString& path);

// Encodes the whole record and replaces the file atomically, creating its folder
// (owner-only) when missing. The file is owner-only as well.
Status saveTrackingData(const TrackingData& data, const QString& path,
                        FileSystemSteps& steps = realFileSystem());

} // namespace plomvex
