#include "app/launch_options.h"

namespace plomvex {

std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String(kContinueAfterUpdateOption))
        return std::nullopt;
    const QUuid id = QUuid::fromString(arguments.at(2));
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace plomvex
