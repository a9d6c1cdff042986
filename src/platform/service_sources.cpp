#include "platform/service_sources.h"

namespace plomvex {

const ServiceSource* ServiceSources::find(DesktopService service) const
{
    for (const ServiceSource& source : services) {
        if (source.service == service)
            return &source;
    }
    return nullptr;
}

QString ServiceSources::detail(DesktopService service) const
{
    const ServiceSource* source = find(service);
    return source ? source->detail : QString();
}

bool ServiceSources::available(DesktopService service) const
{
    const ServiceSource* source = find(service);
    return !source || source->available;
}

} // namespace plomvex
