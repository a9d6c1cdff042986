#pragma once

#include "blocker/native_host_installer.h"
#include "ui/render_coalescer.h"
#include "ui/activity_content.h"
#include "ui/activity_details.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace plomvex {

class ActionButton;
class FileManager;
class Tracker;

// The activity page: the activity card, the browser blocker, the check-in and
// verification settings and the school location card. Built once.
class ActivityView : public QWidget {
    Q_OBJECT

public:
    ActivityView(Tracker& tracker, FileManager& fileManager, NativeHostLocations locations, QWidget* parent = nullptr);

    ActivityDetails* details() const { return details_; }
    QLineEdit* latitude() const { return latitude_; }
    QLineEdit* longitude() const { return longitude_; }
    ActionButton* button(const QString& text) const;
    QCheckBox* toggle(const QString& text) const;
    const ActivityPageContent& content() const { return content_; }

    // "Save coordinates": stores the typed site, then empties both fields unless it was refused.
    void saveCoordinates();

private:
    void render();
    void syncSaveEnabled();

    Tracker& tracker_;
    ActivityPageContent content_;
    ActivityDetails* details_;
    QWidget* confirmRow_;
    QCheckBox* activityToggle_;
    QLabel* presence_;
    QCheckBox* locationToggle_;
    QLabel* locationCaption_;
    QLabel* locationHelp_;
    ActionButton* setHere_;
    ActionButton* clear_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    ActionButton* save_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

} // namespace plomvex
