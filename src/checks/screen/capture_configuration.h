#pragma once

#include "platform/screen_content.h"

namespace plomvex {

// Text captures aim at 2200 pixels on the longest side, at most twice the point
// size; thumbnails aim at 960 pixels and are never enlarged.
StreamConfiguration makeStreamConfiguration(bool forText, const ScreenRect& rect);

} // namespace plomvex
