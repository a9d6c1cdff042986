#include "checks/screen/context_phrases.h"
#include "checks/screen/phrase_matching.h"
#include "model/tracking_data.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(PhraseMatchingTest, FoldingAndPhraseTable)
{
    struct Case {
        const char* name;
        const char16_t* phrases;
        const char16_t* text;
        bool matches;
    };
    const Case cases[] = {
        {"two-letter phrase never matches", u"AI, Go", u"AI Go go ai", false},
        {"phrase folding to one letter never matches", u"A+", u"a a+ A", false},
        {"three letters match", u"Art", u"modern art history", true},
        {"R&D is two words with three characters", u"R&D", u"the R & D budget", true},
        {"whole words only", u"math", u"mathematics homework", false},
        {"multi-word phrase as whole words", u"data science", u"big data sciences", false},
        {"multi-word phrase found", u"data science", u"Intro to Data Science!", true},
        {"punctuation inside phrase breaks words", u"e-mail", u"Check E-Mail now", true},
        {"spaced text matches hyphenated phrase", u"e-mail", u"e mail", true},
        {"hyphenated phrase does not match joined word", u"e-mail", u"email", false},
        {"case and diacritics ignored", u"Résumé", u"RESUME draft", true},
        {"diacritics ignored in the text", u"resume", u"Mon résumé", true},
        {"later phrase of the list", u"xyzzy, chemistry", u"Chemistry lab", true},
        {"line feed separates phrases", u"xyzzy\nchemistry", u"chemistry", true},
        {"carriage return line feed is one character", u"lab\r\nreport", u"lab report", true},
        {"crlf pieces are not separate phrases", u"lab\r\nreport", u"lab", false},
        {"empty text matches nothing", u"chemistry", u"", false},
        {"empty list matches nothing", u"", u"chemistry", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesContextPhrases(QString::fromUtf16(c.phrases), normalizeForMatching(QString::fromUtf16(c.text))),
                  c.matches)
            << c.name;
    }
}

TEST(PhraseMatchingTest, NormalizedTextOfAnEmptyTextIsTwoSpaces)
{
    EXPECT_EQ(normalizeForMatching(QString()).padded, QStringLiteral("  "));
    EXPECT_TRUE(normalizeForMatching(QStringLiteral("… — !!")).words.isEmpty());
    EXPECT_EQ(normalizeForMatching(QStringLiteral("Hello, World 42")).padded, QStringLiteral(" hello world 42 "));
}

TEST(PhraseMatchingTest, ScoresCountDistinctPhrasesAndTiesSuggestNothing)
{
    const QUuid biology = QUuid::createUuid();
    const QUuid chemistry = QUuid::createUuid();
    const NormalizedText text = normalizeForMatching(QStringLiteral("Biology lab report: chemistry notes"));

    EXPECT_EQ(scoreContextCandidate({biology, QStringLiteral("Biology, lab report, biology")}, text).score, 4);
    EXPECT_EQ(scoreContextCandidate({biology, QStringLiteral(" LAB REPORT ,,")}, text).score, 3);

    struct Case {
        const char* name;
        std::vector<ContextCandidate> candidates;
        std::optional<QUuid> best;
    };
    const Case cases[] = {
        {"no candidates", {}, std::nullopt},
        {"single positive candidate", {{chemistry, QStringLiteral("Chemistry")}}, chemistry},
        {"all scores zero", {{biology, QStringLiteral("Physics")}, {chemistry, QStringLiteral("Latin")}}, std::nullopt},
        {"tie at the top", {{biology, QStringLiteral("Biology")}, {chemistry, QStringLiteral("Chemistry")}}, std::nullopt},
        {"highest wins", {{biology, QStringLiteral("Biology, lab report")}, {chemistry, QStringLiteral("Chemistry")}},
         biology},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bestContextCandidate(c.candidates, text), c.best) << c.name;
}

TEST(ContextPhrasesTest, SelectedItemTakesGroupGoalsWhileCandidatesTakeOnlyTheirOwn)
{
    TrackingData data;
    WorkItem chemistry{QUuid::createUuid(), QStringLiteral("Chemistry"), WorkGroup::school, QStringLiteral("titration")};
    WorkItem diary{QUuid::createUuid(), QStringLiteral("Diary"), std::nullopt, std::nullopt};
    data.items = {chemistry, diary};
    WeeklyGoal itemGoal;
    itemGoal.scope.itemID = chemistry.id;
    itemGoal.context = QStringLiteral("lab report");
    WeeklyGoal schoolGoal;
    schoolGoal.scope.group = WorkGroup::school;
    schoolGoal.context = QStringLiteral("homework");
    WeeklyGoal personalGoal;
    personalGoal.scope.group = WorkGroup::personal;
    personalGoal.context = QStringLiteral("journal");
    WeeklyGoal emptyItemGoal;
    emptyItemGoal.scope.itemID = chemistry.id;
    data.weeklyGoals = std::vector<WeeklyGoal>{itemGoal, schoolGoal, personalGoal, emptyItemGoal};

    EXPECT_EQ(contextPhrases(data, chemistry), QStringLiteral("lab report, homework, Chemistry, titration"));
    EXPECT_EQ(contextPhrases(data, diary), QStringLiteral("journal, Diary, ")) << "no group counts as personal";
    const std::vector<ContextCandidate> candidates = contextCandidates(data);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], (ContextCandidate{chemistry.id, QStringLiteral("lab report, , Chemistry, titration")}));
    EXPECT_EQ(candidates[1], (ContextCandidate{diary.id, QStringLiteral("Diary, ")}));
}

} // namespace
} // namespace plomvex
