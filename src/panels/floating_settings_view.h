#pragma once

#include "panels/floating_settings_draft.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace plomvex {

class ActionButton;
class Tracker;

inline constexpr int kFloatingSettingsSaveDelayMs = 210;

// The settings of the floating clock and the pet: shown inside the pet's companion panel
// (`insidePet`, padded) and on the settings page (on the shared card). Most controls edit
// a working copy saved 0.21 s after the last change and when the form leaves the screen;
// the three display toggles write their own fields at once.
class FloatingSettingsView : public QWidget {
public:
    struct ValueSlider {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    FloatingSettingsView(Tracker& tracker, bool insidePet, QWidget* parent = nullptr);

    const FloatingSettingsDraft& draft() const { return draft_; }
    bool insidePet() const { return insidePet_; }
    // Writes the working copy when it was edited and differs from the stored settings.
    void save();

    QCheckBox* showWhileSession() const { return showWhileSession_; }
    QCheckBox* timeDisplay() const { return timeDisplay_; }
    QCheckBox* quotes() const { return quotes_; }
    QComboBox* style() const { return style_; }
    QComboBox* corner() const { return corner_; }
    QCheckBox* showWhileIdle() const { return showWhileIdle_; }
    QCheckBox* roam() const { return roam_; }
    QComboBox* petDesign() const { return petDesign_; }
    const ValueSlider& size() const { return size_; }
    const ValueSlider& opacity() const { return opacity_; }
    ActionButton* resetPosition() const { return reset_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void edit(const std::function<void(FloatingPreferences&)>& change);
    void render();
    void trackerChanged();
    ValueSlider addSlider(const QString& title, int minimum, int maximum,
                          std::function<void(FloatingPreferences&, double)> set);

    Tracker& tracker_;
    bool insidePet_;
    FloatingSettingsDraft draft_;
    QTimer saveTimer_;

    QCheckBox* showWhileSession_;
    QCheckBox* timeDisplay_;
    QCheckBox* quotes_;
    QWidget* quotesRow_;
    QComboBox* style_;
    QComboBox* corner_;
    QCheckBox* showWhileIdle_;
    QCheckBox* roam_;
    QWidget* petDesignRow_;
    QComboBox* petDesign_;
    ValueSlider size_;
    ValueSlider opacity_;
    ActionButton* reset_;
};

} // namespace plomvex
