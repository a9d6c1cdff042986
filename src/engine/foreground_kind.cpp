#include "engine/foreground_kind.h"

#include "platform/linux/system/application_kind_ids.h"

#include <array>
#include <initializer_list>

namespace plomvex {

namespace {

struct KindKeywords {
    ForegroundKind kind;
    std::initializer_list<const char*> keywords;
};

// Tried in this order; the first hit wins.
const std::array<KindKeywords, 4> kKeywordTable{{
    {ForegroundKind::browser,
     {"safari", "chrome", "firefox", "brave", "microsoft.edgemac", "vivaldi", "opera", "thebrowser",
      "zen-browser", "browser"}},
    {ForegroundKind::development,
     {"xcode", "visualstudio", "vscode", "jetbrains", "terminal", "iterm", "codex", "cursor", "zed",
      "ghostty"}},
    {ForegroundKind::communication,
     {"mail", "outlook", "slack", "teams", "zoom", "discord", "linkedin"}},
    {ForegroundKind::productivity,
     {"iwork", "word", "excel", "powerpoint", "notion", "obsidian", "preview", "onenote", "figma",
      "drawio", "calculator", "mathematica", "acrobat"}},
}};

bool containsAny(const QString& text, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords) {
        if (text.contains(QLatin1String(keyword)))
            return true;
    }
    return false;
}

} // namespace

ForegroundKind foregroundKindOf(const QString& appID)
{
    const QString id = appID.toLower();
    if (id.isEmpty())
        return ForegroundKind::other;
    for (const KindKeywords& row : kKeywordTable) {
        if (containsAny(id, row.keywords))
            return row.kind;
    }
    // The keywords name the other desktop's identifiers; Linux desktop-file ids of the
    // same kinds of program are looked up whole.
    const QString linuxKind = linuxApplicationKind(id);
    if (linuxKind == QLatin1String("browser"))
        return ForegroundKind::browser;
    if (linuxKind == QLatin1String("development"))
        return ForegroundKind::development;
    if (linuxKind == QLatin1String("communication"))
        return ForegroundKind::communication;
    if (linuxKind == QLatin1String("productivity"))
        return ForegroundKind::productivity;
    return ForegroundKind::other;
}

bool foregroundKindSuitsItem(const WorkItem& item, ForegroundKind kind)
{
    switch (item.effectiveGroup()) {
    case WorkGroup::personal:
        return kind == ForegroundKind::productivity || kind == ForegroundKind::development
            || kind == ForegroundKind::communication;
    case WorkGroup::school:
        return kind == ForegroundKind::productivity || kind == ForegroundKind::development;
    case WorkGroup::quarnel:
        if (item.name.contains(QLatin1String("outreach"), Qt::CaseInsensitive))
            return kind == ForegroundKind::communication;
        return kind == ForegroundKind::productivity || kind == ForegroundKind::development;
    }
    return false;
}

} // namespace plomvex
