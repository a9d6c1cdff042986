#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace plomvex {

// Set to any value (even empty), it names the data file instead of the default one.
inline constexpr const char* kDataFileVariable = "PLOMVEX_DATA_FILE";
inline constexpr const char* kDataFolderName = "PLOMVEX";
inline constexpr const char* kDataFileName = "tracking.json";

// <data home>/PLOMVEX/tracking.json, where the data home is $XDG_DATA_HOME when it is
// an absolute path, else <home>/.local/share.
QString defaultDataFileURLFor(const QProcessEnvironment& environment, const QString& homeFolder);

// The default data file of this process: worked out on first use, then kept.
QString defaultDataFileURL();

// The data file to use: the value of PLOMVEX_DATA_FILE taken as a path (relative to the
// working folder) when the variable is present, else `defaultFile`.
QString chooseDataFile(const QProcessEnvironment& environment, const QString& defaultFile);

// Absolute, with "." and ".." resolved and no doubled or trailing separators;
// symbolic links are not followed.
QString standardisedFilePath(const QString& path);

bool sameFilePath(const QString& a, const QString& b);

// The file a path ends at once every symbolic link is followed, in its folders and at
// the file itself, including a link whose target does not exist yet. Two paths that
// reach one file through links resolve to the same text. A path nothing of which
// exists comes back standardised.
QString resolvedFilePath(const QString& path);

} // namespace plomvex
