#pragma once

#include "model/home_preferences.h"
#include "model/tracking_data.h"

#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// One home wallpaper: a built-in image ("built:<name>") or an imported one
// ("user:<UUID>").
struct Wallpaper {
    QString id;
    QString title;
    QString path; // the image file
    bool isImported = false;

    bool operator==(const Wallpaper&) const = default;
};

inline constexpr const char* kWallpaperFolderName = "Wallpapers";
inline constexpr const char* kImportedWallpaperTitle = "Imported image";
inline constexpr int kWallpaperTitleMaxScalars = 36;

// The built-in wallpaper of a file name ("01-Sea Cliffs.jpg" gives "built:01-Sea Cliffs",
// titled "Sea Cliffs": the part after the first hyphen).
Wallpaper builtInWallpaper(const QString& path);
// The built-in list from the lead image (first, "built:alpine-study") and the files of
// the built-in folder, these sorted by file name, case-sensitive.
std::vector<Wallpaper> builtInWallpaperList(const std::optional<QString>& leadImage,
                                            const std::vector<QString>& folderImages);

// The wallpaper an entry of the wallpaper folder stands for: a regular file (not a
// symbolic link) named "<UUID>_<title>.jpg"; none for anything else.
std::optional<Wallpaper> importedWallpaper(const QString& path);

// The folder's imported wallpapers, sorted by title (as a file manager sorts: case
// blind, digit runs by value), ties by id. A missing or unreadable folder gives none.
std::vector<Wallpaper> listImportedWallpapers(const QString& folder);

// "Wallpapers" beside the data file.
QString wallpaperFolder(const QString& dataFile);

// The title of an import from the picked file's name: trimmed, at most 36 scalars,
// "Imported image" when nothing is left.
QString importedWallpaperTitle(const QString& pickedFileName);

bool wallpaperSourceAdmits(WallpaperSource source, const Wallpaper& wallpaper);
std::vector<Wallpaper> wallpapersFiltered(const std::vector<Wallpaper>& wallpapers, WallpaperSource source);

// What the home page may show: built-in then imported, filtered by the source; the
// whole built-in list when the filter leaves nothing.
std::vector<Wallpaper> availableWallpapers(const std::vector<Wallpaper>& builtIn,
                                           const std::vector<Wallpaper>& imported, WallpaperSource source);

// The shown image: the one the rotation names, else the chosen one; the first
// available when that id names none.
std::optional<Wallpaper> currentWallpaper(const std::vector<Wallpaper>& available,
                                          const std::optional<QString>& rotatingID,
                                          const std::optional<QString>& chosenID);

// The image `step` places from the current one, wrapping around; the first when the
// current one is not listed; none when nothing is available.
std::optional<Wallpaper> steppedWallpaper(const std::vector<Wallpaper>& available,
                                          const std::optional<QString>& currentID, int step);

// The data change of choosing a wallpaper: stores its id and, when the stored source
// would hide it, the source "All images".
void chooseHomeWallpaper(TrackingData& data, const Wallpaper& wallpaper);

} // namespace plomvex
