#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

// A text folded for matching: its distinct words, and all its words in order
// between single spaces ("  " for a text without words), so a multi-word phrase
// is found as a whole-word substring.
struct NormalizedText {
    QSet<QString> words;
    QString padded;
};

// A work item offered as another item: its id and its comma-separated phrases.
struct ContextCandidate {
    QUuid id;
    QString terms;

    bool operator==(const ContextCandidate&) const = default;
};

struct CandidateScore {
    QUuid id;
    int score = 0;
};

NormalizedText normalizeForMatching(const QString& text);

// Whether any phrase of the list (split at commas and line feeds) occurs in the
// text as whole words. Phrases shorter than three characters after folding never match.
bool matchesContextPhrases(const QString& phrases, const NormalizedText& text);

// 3 per distinct matching multi-word phrase, 1 per distinct matching one-word phrase.
CandidateScore scoreContextCandidate(const ContextCandidate& candidate, const NormalizedText& text);

// The candidate whose phrases occur most; none when nothing matches or the top is tied.
std::optional<QUuid> bestContextCandidate(const std::vector<ContextCandidate>& candidates,
                                          const NormalizedText& text);

} // namespace plomvex
