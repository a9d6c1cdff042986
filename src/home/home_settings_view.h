#pragma once

#include "model/home_preferences.h"
#include "model/wallpaper_library.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSlider;

namespace plomvex {

class ActionButton;
class HomeWallpapers;
class Tracker;

inline constexpr int kHomeDraftDelayMs = 180;

// "15 seconds", "1 minute", "5 minutes", "1 hour".
QString rotationIntervalLabel(std::int64_t seconds);
std::vector<std::int64_t> rotationIntervals();
// A slider's value: rounded half away from zero, then the unit (" pt" or "%").
QString homeSettingValueText(double value, const QString& unit);
// After an upload: none, "1 image couldn’t be imported." or "N images couldn’t be imported.".
// Each failure's own sentence (`reasons`, which name their files) follows, the first
// kShownImportReasons different ones.
inline constexpr int kShownImportReasons = 3;
std::optional<QString> importFailureMessage(int picked, int imported, const QStringList& reasons = {});
// "My images" can be chosen once something was imported, or while it is the choice.
bool myImagesSelectable(bool nothingImported, WallpaperSource draftSource);

// The Home settings on the settings page: the page's look, the rotation and the
// wallpaper library with uploads and removals. The controls edit a draft that is saved
// shortly after the last change and at once when the view goes off screen.
class HomeSettingsView : public QWidget {
public:
    struct ValueSlider {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    HomeSettingsView(Tracker& tracker, HomeWallpapers& wallpapers, QWidget* parent = nullptr);

    const HomeAppearance& draft() const { return draft_; }
    bool importing() const { return importing_; }
    const std::optional<QString>& importMessage() const { return importMessage_; }
    void saveDraft();
    // The upload of these files (what the file dialog hands over).
    void importFiles(const QStringList& files);
    void selectWallpaper(const Wallpaper& wallpaper);
    void confirmRemoval(const Wallpaper& wallpaper);

    QCheckBox* showDate() const { return showDate_; }
    const ValueSlider& dateSize() const { return dateSize_; }
    const ValueSlider& arrowSize() const { return arrowSize_; }
    QCheckBox* autoRotate() const { return autoRotate_; }
    QComboBox* interval() const { return interval_; }
    QComboBox* source() const { return source_; }
    QLabel* hint() const { return hint_; }
    QWidget* grid() const { return grid_; }
    // The wallpaper grid's columns: as many as fit, each at least this wide.
    static constexpr int kTileMinimumWidth = 131;
    static constexpr int kTileSpacing = 12;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrangeTiles();
    void loadDraft();
    void applyDraft();
    void changeDraft(const std::function<void(HomeAppearance&)>& edit);
    void renderLibrary();
    void openImporter();

    Tracker& tracker_;
    HomeWallpapers& wallpapers_;
    HomeAppearance draft_;
    bool ready_ = false;
    bool importing_ = false;
    std::optional<QString> importMessage_;
    QTimer draftTimer_;

    QCheckBox* showDate_;
    ValueSlider dateSize_;
    ValueSlider typeScale_;
    QCheckBox* showArrows_;
    ValueSlider arrowSize_;
    ValueSlider arrowOpacity_;
    QCheckBox* autoRotate_;
    QComboBox* interval_;
    QComboBox* source_;
    QProgressBar* progress_;
    ActionButton* upload_;
    QLabel* message_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QLabel* hint_;
    std::vector<QString> shownTiles_;
    int gridColumns_ = 0;
    std::optional<QString> shownSelection_;
};

} // namespace plomvex
