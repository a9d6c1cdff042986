#include "model/focus_blocker_preferences.h"

namespace plomvex {

FocusBlockerPreferences effectiveFocusBlockerPreferences(
    const std::optional<FocusBlockerPreferences>& stored)
{
    return stored.value_or(FocusBlockerPreferences{});
}

} // namespace plomvex
