#pragma once

#include "checks/screen/phrase_matching.h"
#include "checks/screen/screen_verdict.h"

#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

struct ScreenClassification {
    ScreenVerdict verdict = ScreenVerdict::unreadable;
    std::optional<QUuid> suggestedItem;
    int textLines = 0;
};

// Classifies what recognition read from one window. A recognition failure is
// passed as no lines: the verdict then rests on the title alone.
ScreenClassification classifyScreenText(const QStringList& recognizedLines, const QString& title,
                                        const QString& selectedPhrases,
                                        const std::vector<ContextCandidate>& candidates);

} // namespace plomvex
