#pragma once

#include "model/wallpaper_library.h"

#include <QObject>

#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

// The home wallpapers of one Tracker: the imported list as last read from the folder
// beside the data file, and the image the rotation moved to (never saved). The chosen
// image is the record's `homeWallpaperID`, changed only through the Tracker's update.
// Main thread only.
class HomeWallpapers : public QObject {
    Q_OBJECT

public:
    // Lists the folder at once. `builtIn` is the built-in list (tests give their own).
    HomeWallpapers(Tracker& tracker, std::vector<Wallpaper> builtIn, QObject* parent = nullptr);

    const std::vector<Wallpaper>& builtIn() const { return builtIn_; }
    const std::vector<Wallpaper>& imported() const { return imported_; }
    const std::optional<QString>& rotatingID() const { return rotatingID_; }
    QString folder() const;

    std::vector<Wallpaper> available() const;
    std::optional<Wallpaper> current() const;

    // Reads the folder again.
    void relist();
    void setImported(std::vector<Wallpaper> imported);
    // Moves `step` images on: saved as the chosen image with `persist`, else only
    // remembered as the rotation's image.
    void step(int step, bool persist);
    // Stores the image as the chosen one (and the source "All images" when the stored
    // source hides it); ends the rotation's override once saved.
    void choose(const Wallpaper& wallpaper);
    // Deletes an imported image; a failure is published as the Tracker's failure text.
    void remove(const QString& id);

signals:
    // The imported list or the rotation's image changed.
    void changed();

private:
    void setRotatingID(std::optional<QString> id);

    Tracker& tracker_;
    std::vector<Wallpaper> builtIn_;
    std::vector<Wallpaper> imported_;
    std::optional<QString> rotatingID_;
};

} // namespace plomvex
