#include "checks/screen/screen_verdict.h"

#include <array>
#include <utility>

namespace plomvex {

namespace {

const std::array<std::pair<ScreenVerdict, const char16_t*>, 8> kVerdictTexts{{
    {ScreenVerdict::matches, u"Matches selected work"},
    {ScreenVerdict::matchingMedia, u"Video title matches selected work"},
    {ScreenVerdict::different, u"Possible work switch"},
    {ScreenVerdict::media, u"Video or entertainment \u00B7 review context"},
    {ScreenVerdict::meeting, u"Meeting controls visible"},
    {ScreenVerdict::voice, u"Voice controls visible"},
    {ScreenVerdict::uncertain, u"No matching work context"},
    {ScreenVerdict::unreadable, u"No readable screen text"},
}};

} // namespace

QString displayText(ScreenVerdict verdict)
{
    for (const auto& [value, text] : kVerdictTexts) {
        if (value == verdict)
            return QString::fromUtf16(text);
    }
    return QString();
}

std::optional<ScreenVerdict> screenVerdictFromText(const QString& text)
{
    for (const auto& [value, stored] : kVerdictTexts) {
        if (text == QString::fromUtf16(stored))
            return value;
    }
    return std::nullopt;
}

bool isMatch(ScreenVerdict verdict)
{
    return verdict == ScreenVerdict::matches || verdict == ScreenVerdict::matchingMedia;
}

} // namespace plomvex
