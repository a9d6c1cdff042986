#include "model/linux_wording.h"

namespace plomvex {

QString shownText(const QString& text)
{
    for (const Wording& entry : wording::kStored) {
        if (text == QString::fromUtf8(entry.original))
            return QString::fromUtf8(entry.shown);
    }
    return text;
}

} // namespace plomvex
