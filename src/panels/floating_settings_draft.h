#pragma once

#include "model/home_preferences.h"

#include <QString>

#include <optional>

namespace plomvex {

// The working copy of the floating settings form. It is loaded when the form comes on
// screen, edited by its controls, and saved after a pause and when the form leaves the
// screen. Two copies can be open at once (in the pet and on the settings page), so a
// copy is written only when it was edited since it was loaded or last saved: closing an
// untouched copy never undoes what the other one stored.
class FloatingSettingsDraft {
public:
    // The form's starting copy before it is loaded.
    static FloatingPreferences initialPreferences();

    const FloatingPreferences& preferences() const { return preferences_; }
    bool loaded() const { return loaded_; }
    bool edited() const { return edited_; }

    void load(const FloatingPreferences& effective);
    void edit(const FloatingPreferences& preferences);
    // A drag stored a new centre: both coordinates are taken over, the rest stays.
    // True when the copy changed.
    bool followDraggedCentre(const FloatingPreferences& effective);
    // What to write now (the pause ended, the form left the screen, or the reset button
    // asked), given the stored effective record: the copy, when loaded, edited and
    // different. A save marks the copy as written.
    std::optional<FloatingPreferences> takeSave(const FloatingPreferences& effective);

private:
    FloatingPreferences preferences_ = initialPreferences();
    bool loaded_ = false;
    bool edited_ = false;
};

// "Display time above pet" in the companion style, else "Display time while working".
QString timeDisplayTitle(FloatingStyle style);
// The picker titles.
QString floatingStyleTitle(FloatingStyle style);
QString floatingAnchorTitle(FloatingAnchor anchor);
QString petDesignTitle(PetDesign design);
// A slider row's value: the whole number (truncated) and "%"; outside the range of
// whole numbers (a hand-edited file) the nearest end of the slider's range.
QString floatingSliderValueText(double value, int minimum, int maximum);

} // namespace plomvex
