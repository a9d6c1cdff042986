#include "checks/screen/phrase_matching.h"

#include "model/text.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace plomvex {

namespace {

// A phrase shorter than this after folding (inner spaces counted) is too
// common to say anything about the screen: "AI", "Go".
constexpr qsizetype kMinimumPhraseLength = 3;

bool isWordCharacter(const QString& grapheme)
{
    if (grapheme.isEmpty())
        return false;
    char32_t first = grapheme.at(0).unicode();
    if (grapheme.at(0).isHighSurrogate() && grapheme.size() > 1)
        first = QChar::surrogateToUcs4(grapheme.at(0), grapheme.at(1));
    return QChar::isLetterOrNumber(first);
}

// Folds the text and splits it into maximal runs of letters and numbers.
QStringList foldedWords(const QString& text)
{
    QStringList words;
    QString current;
    for (const QString& grapheme : graphemes(foldCaseAndDiacritics(text))) {
        if (isWordCharacter(grapheme)) {
            current += grapheme;
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Splits at whole characters: a carriage return with its line feed is one
// character and separates nothing.
QStringList splitPhraseList(const QString& phrases)
{
    QStringList pieces;
    QString current;
    for (const QString& grapheme : graphemes(phrases)) {
        if (grapheme == QLatin1String(",") || grapheme == QLatin1String("\n")) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current += grapheme;
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

} // namespace

NormalizedText normalizeForMatching(const QString& text)
{
    const QStringList words = foldedWords(text);
    NormalizedText out;
    out.words = QSet<QString>(words.begin(), words.end());
    out.padded = QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    return out;
}

bool matchesContextPhrases(const QString& phrases, const NormalizedText& text)
{
    for (const QString& piece : splitPhraseList(phrases)) {
        const QString phrase = foldedWords(piece).join(QLatin1Char(' '));
        if (graphemeCount(phrase) < kMinimumPhraseLength)
            continue;
        if (phrase.contains(QLatin1Char(' '))) {
            if (text.padded.contains(QLatin1Char(' ') + phrase + QLatin1Char(' ')))
                return true;
        } else if (text.words.contains(phrase)) {
            return true;
        }
    }
    return false;
}

CandidateScore scoreContextCandidate(const ContextCandidate& candidate, const NormalizedText& text)
{
    std::set<QString> distinct;
    for (const QString& piece : candidate.terms.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts))
        distinct.insert(piece.trimmed());

    CandidateScore out{candidate.id, 0};
    for (const QString& phrase : distinct) {
        if (matchesContextPhrases(phrase, text))
            out.score += phrase.contains(QLatin1Char(' ')) ? 3 : 1;
    }
    return out;
}

std::optional<QUuid> bestContextCandidate(const std::vector<ContextCandidate>& candidates,
                                          const NormalizedText& text)
{
    if (candidates.empty())
        return std::nullopt;
    std::vector<CandidateScore> scores;
    scores.reserve(candidates.size());
    for (const ContextCandidate& candidate : candidates)
        scores.push_back(scoreContextCandidate(candidate, text));
    std::stable_sort(scores.begin(), scores.end(),
                     [](const CandidateScore& a, const CandidateScore& b) { return a.score > b.score; });

    if (scores.front().score <= 0)
        return std::nullopt;
    if (scores.size() == 1)
        return scores.front().id;
    if (scores[1].score == scores.front().score)
        return std::nullopt; // a tie at the top suggests nothing
    return scores.front().id;
}

} // namespace plomvex
