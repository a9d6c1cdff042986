#include "checks/screen/window_order.h"

#include <algorithm>
#include <limits>

namespace plomvex {

int windowPosition(const ShareableWindow& window, const WindowOrder& order)
{
    return order.value(window.windowID, std::numeric_limits<int>::max());
}

bool windowPrecedes(const ShareableWindow& first, const ShareableWindow& second, const WindowOrder& order)
{
    return windowPosition(first, order) < windowPosition(second, order);
}

void sortFrontFirst(QList<ShareableWindow>& windows, const WindowOrder& order)
{
    std::stable_sort(windows.begin(), windows.end(), [&](const ShareableWindow& a, const ShareableWindow& b) {
        return windowPrecedes(a, b, order);
    });
}

} // namespace plomvex
