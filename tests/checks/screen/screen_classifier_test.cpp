#include "checks/screen/screen_classifier.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QUuid kBiology = QUuid::createUuid();
const QUuid kChemistry = QUuid::createUuid();
const QUuid kSelected = QUuid::createUuid();

TEST(ScreenVerdictTest, DisplayTextsRoundTripAndOnlyMatchesCount)
{
    const ScreenVerdict all[] = {ScreenVerdict::matches, ScreenVerdict::matchingMedia, ScreenVerdict::different,
                                 ScreenVerdict::media, ScreenVerdict::meeting, ScreenVerdict::voice,
                                 ScreenVerdict::uncertain, ScreenVerdict::unreadable};
    for (ScreenVerdict verdict : all)
        EXPECT_EQ(screenVerdictFromText(displayText(verdict)), verdict);
    EXPECT_EQ(displayText(ScreenVerdict::media), QString::fromUtf8("Video or entertainment \u00B7 review context"));
    EXPECT_FALSE(screenVerdictFromText(QStringLiteral("matches selected work")));
    EXPECT_TRUE(isMatch(ScreenVerdict::matchingMedia));
    EXPECT_FALSE(isMatch(ScreenVerdict::different));
}

TEST(ScreenClassifierTest, VerdictRules)
{
    const QString selected = QStringLiteral("Essay, thesis draft");
    const std::vector<ContextCandidate> candidates = {
        {kSelected, selected}, {kBiology, QStringLiteral("Biology, lab report")}, {kChemistry, QStringLiteral("Chemistry")}};
    struct Case {
        const char* name;
        QStringList lines;
        QString title;
        ScreenVerdict verdict;
        std::optional<QUuid> suggested;
    };
    const Case cases[] = {
        {"leave call beats selected phrases", {"Leave call", "Biology lab report"}, "Essay", ScreenVerdict::meeting,
         kBiology},
        {"participants alone is no meeting", {"Participants"}, "", ScreenVerdict::uncertain, std::nullopt},
        {"participants with share screen", {"Participants", "Share screen"}, "", ScreenVerdict::meeting, std::nullopt},
        {"end call with mute microphone", {"End call", "Mute microphone"}, "", ScreenVerdict::voice, std::nullopt},
        {"end call alone is not voice", {"End call"}, "", ScreenVerdict::uncertain, std::nullopt},
        {"video site title with selected phrase", {}, "Thesis draft tips - YouTube", ScreenVerdict::matchingMedia,
         std::nullopt},
        {"video page text beats selected text", {"YouTube", "Up next", "essay"}, "Watch", ScreenVerdict::media,
         std::nullopt},
        {"selected phrase in title alone", {}, "My essay.docx", ScreenVerdict::matches, std::nullopt},
        {"selected phrase in text", {"Chapter 2 of the essay"}, "Editor", ScreenVerdict::matches, std::nullopt},
        {"another item on screen", {"Biology lab report"}, "Editor", ScreenVerdict::different, kBiology},
        {"no lines", {}, "", ScreenVerdict::unreadable, std::nullopt},
        {"punctuation only", {"-- ... !!", "|"}, "", ScreenVerdict::unreadable, std::nullopt},
        {"words without phrases", {"Quarterly numbers"}, "", ScreenVerdict::uncertain, std::nullopt},
        {"tied other items", {"Biology", "Chemistry"}, "", ScreenVerdict::uncertain, std::nullopt},
    };
    for (const Case& c : cases) {
        const ScreenClassification result = classifyScreenText(c.lines, c.title, selected, candidates);
        EXPECT_EQ(result.verdict, c.verdict) << c.name;
        EXPECT_EQ(result.suggestedItem, c.suggested) << c.name;
        EXPECT_EQ(result.textLines, c.lines.size()) << c.name;
    }
}

} // namespace
} // namespace plomvex
