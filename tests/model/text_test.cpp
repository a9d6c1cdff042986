#include "model/duration_text.h"
#include "model/input_checks.h"
#include "model/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

TEST(Text, FoldingIgnoresCaseAndDiacritics)
{
    struct Case {
        const char* name;
        QString a;
        QString b;
        bool same;
    };
    const Case cases[] = {
        {"accents and capitals", QStringLiteral("Résumé"), QStringLiteral("RESUME"), true},
        {"plain lower case", QStringLiteral("Résumé"), QStringLiteral("resume"), true},
        {"decomposed input", QStringLiteral("Re\u0301sume\u0301"), QStringLiteral("resume"), true},
        {"German umlaut", QStringLiteral("ÜBER"), QStringLiteral("uber"), true},
        {"Turkish capital dotted I", QStringLiteral("\u0130stanbul"), QStringLiteral("istanbul"), true},
        {"ligature", QStringLiteral("\uFB01nance"), QStringLiteral("finance"), true},
        {"Greek final sigma", QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδος"), true},
        {"different letters stay different", QStringLiteral("resume"), QStringLiteral("resumo"), false},
        {"spaces and punctuation are kept", QStringLiteral("a-b"), QStringLiteral("a b"), false},
        {"Hangul keeps its syllables", QStringLiteral("한국"), QStringLiteral("한국"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldCaseAndDiacritics(c.a) == foldCaseAndDiacritics(c.b), c.same)
            << foldCaseAndDiacritics(c.a).toStdString() << " vs " << foldCaseAndDiacritics(c.b).toStdString();
    }
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("한국")), QStringLiteral("한국"));
}

TEST(Text, GraphemesAreUserPerceivedCharacters)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype count;
        QString firstTwo;
    };
    const Case cases[] = {
        {"empty", QString(), 0, QString()},
        {"ascii", QStringLiteral("abc"), 3, QStringLiteral("ab")},
        {"combining accent", QStringLiteral("e\u0301x"), 2, QStringLiteral("e\u0301x")},
        {"family emoji of several scalars", QStringLiteral("👨‍👩‍👧a"), 2, QStringLiteral("👨‍👩‍👧a")},
        {"flag then letters", QStringLiteral("🇩🇪bc"), 3, QStringLiteral("🇩🇪b")},
        {"CR LF counts once", QStringLiteral("\r\nab"), 3, QStringLiteral("\r\na")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeCount(c.text), c.count);
        EXPECT_EQ(firstGraphemes(c.text, 2), c.firstTwo);
        EXPECT_EQ(graphemes(c.text).size(), c.count);
    }
    EXPECT_EQ(firstGraphemes(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(firstGraphemes(QStringLiteral("abc"), -3), QString());
    EXPECT_EQ(firstGraphemes(QStringLiteral("abc"), 10), QStringLiteral("abc"));
}

// What is laid out of a stored text: whole up to the limit, else cut at the end of a
// user-perceived character and ended with an ellipsis, the whole no longer than the limit.
TEST(Text, AShownTextIsCutToTheLimitAtACharacterBoundary)
{
    const QString ellipsis(QChar(0x2026));
    const QString family = QStringLiteral("👨‍👩‍👧"); // eight UTF-16 units, one character
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    const QString atLimit(kLaidOutTextLimit, QLatin1Char('a'));
    const QString oneBeyond = atLimit + QLatin1Char('b');
    // A character straddling the place of the cut is left out whole.
    const QString straddling = QString(kLaidOutTextLimit - 4, QLatin1Char('a')) + family + QStringLiteral("tail");
    const QString pairAtCut = QString(kLaidOutTextLimit - 2, QLatin1Char('a')) + QStringLiteral("😀") + QStringLiteral("tail");
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("Essay"), QStringLiteral("Essay")},
        {"exactly the limit", atLimit, atLimit},
        {"one beyond", oneBeyond, atLimit.left(kLaidOutTextLimit - 1) + ellipsis},
        {"a cluster across the cut", straddling, straddling.left(kLaidOutTextLimit - 4) + ellipsis},
        {"a surrogate pair across the cut", pairAtCut, pairAtCut.left(kLaidOutTextLimit - 2) + ellipsis},
        {"ten million characters", QString(10'000'000, QLatin1Char('n')), QString(kLaidOutTextLimit - 1, QLatin1Char('n')) + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = laidOutText(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), kLaidOutTextLimit);
    }
}

TEST(DurationText, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {-5, "0m"},   {0, "0m"},         {0.5, "<1m"},      {59.9, "<1m"},        {60, "1m"},
        {3599, "59m"}, {3600, "1h 0m"},  {3659, "1h 0m"},   {3660, "1h 1m"},     {90000, "25h 0m"},
        {std::nan(""), "0m"}, {-inf, "0m"}, {1e300, "277777777777h 46m"}, {inf, "277777777777h 46m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(durationText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(TimerText, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {-5, "00:00:00"}, {std::nan(""), "00:00:00"}, {59, "00:00:59"}, {3661.9, "01:01:01"}, {360000, "100:00:00"},
        // Stored values gone wild stop at the far bound instead of wrapping negative.
        {1e300, "277777777777:46:40"}, {inf, "277777777777:46:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timerText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(InputChecks, ParseDecimal)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* name;
        QString text;
        QLocale locale;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"point in a comma locale", QStringLiteral("1.5"), german, 1.5},
        {"comma in a comma locale", QStringLiteral("1,5"), german, 1.5},
        {"point in a point locale", QStringLiteral("1.5"), english, 1.5},
        {"blanks and line breaks around", QStringLiteral(" \n 40 \t"), english, 40.0},
        {"exponent", QStringLiteral("1e2"), german, 100.0},
        {"signed exponent", QStringLiteral("-2.5E-1"), english, -0.25},
        {"hexadecimal", QStringLiteral("0x10"), english, 16.0},
        {"grouping in the locale", QStringLiteral("1,234.5"), english, 1234.5},
        {"empty", QString(), english, std::nullopt},
        {"only blanks", QStringLiteral("   "), english, std::nullopt},
        {"words", QStringLiteral("ten"), english, std::nullopt},
        {"trailing junk", QStringLiteral("5 hours"), english, std::nullopt},
        {"embedded NUL", QStringLiteral("5") + QChar(0) + QStringLiteral("1"), english, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseDecimal(c.text, c.locale), c.value);
    }
    EXPECT_TRUE(std::isnan(parseDecimal(QStringLiteral("nan"), english).value()));
    EXPECT_TRUE(std::isinf(parseDecimal(QStringLiteral("inf"), english).value()));
    EXPECT_TRUE(std::isinf(parseDecimal(QStringLiteral("1e999"), english).value()));
}

TEST(InputChecks, EmailAddresses)
{
    struct Case {
        const char* name;
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("me@example.com"), true},
        {"several labels", QStringLiteral("a.b+c@mail.example.co.uk"), true},
        {"any characters", QStringLiteral("ä@bü.de"), true},
        {"nothing before the at", QStringLiteral("@example.com"), false},
        {"no at", QStringLiteral("example.com"), false},
        {"second at", QStringLiteral("a@b@example.com"), false},
        {"domain without a dot", QStringLiteral("me@localhost"), false},
        {"domain starting with a dot", QStringLiteral("me@.example.com"), false},
        {"domain ending with a dot", QStringLiteral("me@example.com."), false},
        {"two dots in a row", QStringLiteral("me@example..com"), false},
        {"empty domain", QStringLiteral("me@"), false},
        {"blank inside", QStringLiteral("m e@example.com"), false},
        {"no-break space inside", QStringLiteral("me\u00A0@example.com"), false},
        {"line break inside", QStringLiteral("me@exa\nmple.com"), false},
        {"line separator inside", QStringLiteral("me@exa\u2028mple.com"), false},
        {"trailing blank (not trimmed here)", QStringLiteral("me@example.com "), false},
        {"empty", QString(), false},
        {"at with a combining mark is not an at", QStringLiteral("me@\u0301example.com"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidEmailAddress(c.text), c.valid);
    }
}

} // namespace
} // namespace plomvex
