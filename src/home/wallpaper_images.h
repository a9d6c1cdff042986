#pragma once

#include "model/outcome.h"
#include "model/wallpaper_library.h"
#include "platform/threads/owned_pool.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace plomvex {

inline constexpr int kHomeImagePixels = 2200;
inline constexpr int kTilePixels = 315;
inline constexpr int kImportPixels = 2560;
inline constexpr int kImportQuality = 88;
// The largest picture decoded at all, by its declared size: a 50-megapixel camera's full
// frame. Anything larger is refused before a pixel is decoded.
inline constexpr qint64 kMaxImagePixels = 8192 * 6144;
// What the reader's decoder may allocate for such a photo: the coefficient store of a
// progressive JPEG with no colour subsampled (288 MiB), or a 16-bit picture decoded whole
// (384 MiB), within the reader's address space.
inline constexpr int kPhotoAllocationMB = 400;
inline constexpr int kBuiltInWidth = 2400;
inline constexpr int kBuiltInHeight = 1500;

// The built-in wallpapers are drawn by the program itself the first time one is
// needed and kept in the user's cache folder: "AlpineStudy.jpg" and the "Wallpapers"
// folder beside it. `folder` is where they are kept.
QString builtInWallpaperFolder();
// The built-in list (built once, in a fixed order); the files may not exist yet:
// `downsampledImage` draws a missing one.
const std::vector<Wallpaper>& builtInWallpapers();
std::vector<Wallpaper> builtInWallpapersIn(const QString& folder);

// Draws the built-in picture of a file name ("AlpineStudy.jpg", "01-Dawn Haze.jpg", ...).
QImage drawBuiltInWallpaper(const QString& fileName, QSize size);
// Draws and writes a built-in file when it is missing; false when that failed. Any
// thread: one file is drawn at a time, and a file asked for by several threads at once is
// drawn once. Gives up, false, once `stop` is raised.
bool ensureBuiltInWallpaper(const QString& path, const StopFlag* stop = nullptr);

// Where wallpapers are decoded and drawn off the main thread. Not Qt's global pool: Qt's
// own painting of a big picture (the drawing of a built-in one among it) hands slices to
// that pool and waits for them, so its threads must never all be wallpaper jobs waiting
// for the drawing to finish. The quit stops it: its jobs pass its stop flag on.
OwnedPool& wallpaperWork();

// Decodes an image with its orientation applied, its longest side at most
// `maxPixels`, through the picture reader (readImageFile, outside the program) within
// kMaxImagePixels and the allocation limit; a null image when it is refused or `stop` is
// raised. Any thread but the main one.
QImage downsampledImage(const QString& path, int maxPixels, const StopFlag* stop = nullptr);

// Imports one picked file into the wallpaper folder (created owner-only when missing):
// decoded at most 2560 px, stored as JPEG "<UUID>_<title>.jpg", written atomically.
// A folder that is a symbolic link is refused, and so is a picked file that
// `downsampledImage` refuses, with a sentence that names the file and says why
// ("“beach.jpg” is too large to use."). Any thread.
Outcome<Wallpaper> importWallpaperImage(const QString& picked, const QString& folder, const StopFlag* stop = nullptr);

} // namespace plomvex
