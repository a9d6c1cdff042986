#pragma once

#include "platform/screen_content.h"

namespace plomvex {

// A window's place in the front-to-back order; a window missing from it sorts last.
int windowPosition(const ShareableWindow& window, const WindowOrder& order);

// Whether the first window is in front of the second.
bool windowPrecedes(const ShareableWindow& first, const ShareableWindow& second, const WindowOrder& order);

// Sorts front first; windows of equal position keep the platform's listing order.
void sortFrontFirst(QList<ShareableWindow>& windows, const WindowOrder& order);

} // namespace plomvex
