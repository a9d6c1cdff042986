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

} // namespace plomvex
