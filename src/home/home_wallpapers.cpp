#include "home/home_wallpapers.h"

#include "engine/tracker.h"

#include <QFile>

namespace plomvex {

HomeWallpapers::HomeWallpapers(Tracker& tracker, std::vector<Wallpaper> builtIn, QObject* parent)
    : QObject(parent), tracker_(tracker), builtIn_(std::move(builtIn)), imported_(listImportedWallpapers(folder()))
{
}

QString HomeWallpapers::folder() const
{
    return wallpaperFolder(tracker_.file());
}

std::vector<Wallpaper> HomeWallpapers::available() const
{
    return availableWallpapers(builtIn_, imported_, effectiveHomeAppearance(tracker_.data().homeAppearance).source);
}

std::optional<Wallpaper> HomeWallpapers::current() const
{
    return currentWallpaper(available(), rotatingID_, tracker_.data().homeWallpaperID);
}

void HomeWallpapers::relist()
{
    setImported(listImportedWallpapers(folder()));
}

void HomeWallpapers::setImported(std::vector<Wallpaper> imported)
{
    if (imported == imported_)
        return;
    imported_ = std::move(imported);
    emit changed();
}

void HomeWallpapers::step(int step, bool persist)
{
    const std::optional<Wallpaper> now = current();
    const std::optional<Wallpaper> next =
        steppedWallpaper(available(), now ? std::optional<QString>(now->id) : std::nullopt, step);
    if (!next || (now && next->id == now->id))
        return;
    if (persist)
        choose(*next);
    else
        setRotatingID(next->id);
}

void HomeWallpapers::choose(const Wallpaper& wallpaper)
{
    const auto known = [&](const std::vector<Wallpaper>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Wallpaper& w) { return w.id == wallpaper.id; });
    };
    if (!known(builtIn_) && !known(imported_))
        return;
    if (tracker_.update([&wallpaper](TrackingData& data) { chooseHomeWallpaper(data, wallpaper); }))
        setRotatingID(std::nullopt);
}

void HomeWallpapers::remove(const QString& id)
{
    const auto found = std::find_if(imported_.begin(), imported_.end(), [&](const Wallpaper& w) { return w.id == id; });
    if (found == imported_.end())
        return;
    QFile file(found->path);
    if (!file.remove()) {
        tracker_.setFailure(QStringLiteral("Couldn’t remove the wallpaper. ") + file.errorString());
        return;
    }
    if (tracker_.data().homeWallpaperID == id)
        tracker_.updateClearingHomeWallpaperID();
    if (rotatingID_ == id)
        setRotatingID(std::nullopt);
    relist();
}

void HomeWallpapers::setRotatingID(std::optional<QString> id)
{
    if (id == rotatingID_)
        return;
    rotatingID_ = std::move(id);
    emit changed();
}

} // namespace plomvex
