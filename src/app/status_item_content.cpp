#include "app/status_item_content.h"

namespace plomvex {

StatusItemContent statusItemContent(const TrackingData& data)
{
    if (data.active) {
        for (const WorkItem& item : data.items) {
            if (item.id == data.active->itemID)
                return {QStringLiteral("PLOMVEX · ") + item.name, true};
        }
    }
    return {QStringLiteral("PLOMVEX · Clock"), false};
}

QRect statusClockAnchor(const QRect& icon, const std::vector<QRect>& screens, std::optional<QPoint> clickPointer)
{
    if (icon.isValid()) {
        for (const QRect& screen : screens) {
            if (icon.intersects(screen))
                return icon;
        }
    }
    if (clickPointer)
        return QRect(*clickPointer, QSize(1, 1));
    return {};
}

} // namespace plomvex
