#pragma once

#include "checks/capture_kinds.h"
#include "model/outcome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

class FileSystemSteps;

// One stored thumbnail as its name describes it.
struct CaptureFile {
    QString path;
    Date date = 0; // seconds since 2001
    CaptureKind kind = CaptureKind::screen;
    std::optional<ScreenFrameRole> screenRole;

    bool operator==(const CaptureFile&) const = default;
};

// The "Captures" folder beside the data file: check thumbnails named by kind, time,
// id and role, kept private to the user and pruned by age and count.
class CaptureLibrary {
public:
    static constexpr int kMaxFiles = 500;
    static constexpr int kThumbnailLongestSide = 960;
    static constexpr int kThumbnailQuality = 76;
    static constexpr double kDaySeconds = 86400;

    explicit CaptureLibrary(QString root);
    static CaptureLibrary besideDataFile(const QString& dataFile);

    const QString& root() const { return root_; }

    // The accepted files, newest first, at most `limit`; an absent folder lists empty.
    Outcome<std::vector<CaptureFile>> list(int limit) const;
    // A file's capture as its name says, or nothing when it is not one of ours.
    static std::optional<CaptureFile> parse(const QString& path);
    // Creates the folder owner-only; an existing one must be a real folder of the user's
    // (not a link), and is tightened to owner-only.
    Status createFolder() const;
    // Stores encoded thumbnail bytes under a fresh name, atomically and owner-only.
    Status save(const QByteArray& jpeg, CaptureKind kind, Date date, std::optional<ScreenFrameRole> role,
        FileSystemSteps& steps) const;
    using Remove = std::function<bool(const QString& path)>;

    // Deletes what is older than `days` days or beyond the newest 500; tries every
    // deletion and reports the first that failed.
    Status applyRetention(std::int64_t days, Date now, const Remove& remove = [](const QString& path) { return QFile::remove(path); }) const;

    static QString fileName(CaptureKind kind, Date date, const QUuid& id, std::optional<ScreenFrameRole> role);

private:
    QString root_;
};

} // namespace plomvex
