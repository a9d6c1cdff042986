#include "model/home_quotes.h"

#include <utility>

namespace plomvex {

namespace {

DesktopQuote quote(const char* text, const char* author, QuoteMood mood, bool adaptation = false)
{
    return DesktopQuote{QString::fromUtf8(text), QString::fromUtf8(author), mood, adaptation};
}

constexpr bool kAdapted = true;

} // namespace

// Proverbs and sayings with their traditional attributions; the adapted rows change the
// wording of the saying they name, never the words of a named person beyond translation.
const std::array<DesktopQuote, 20>& DesktopQuote::table()
{
    using enum QuoteMood;
    static const std::array<DesktopQuote, 20> rows{{
        quote("Nothing ventured, nothing gained.", "English proverb", ambition),
        quote("Strike while the iron is hot.", "English proverb", strategy),
        quote("Constant dripping wears away the stone.", "Latin proverb", discipline),
        quote("Lost time is never found again.", "Benjamin Franklin, Poor Richard’s Almanack", discipline),
        quote("Rome was not built in a day.", "English proverb", discipline),
        quote("Do not put all your eggs in one basket.", "English proverb", strategy),
        quote("No great thing is produced suddenly.", "Epictetus", discipline),
        quote("Fall seven times, stand up eight.", "Japanese proverb", ambition),
        quote("Fortune helps those who dare.", "Virgil", ambition, kAdapted),
        quote("If you know the enemy and know yourself, you need not fear a hundred battles.", "Sun Tzu",
              strategy, kAdapted),
        quote("Many a little makes a great deal.", "Scottish proverb", discipline, kAdapted),
        quote("Necessity is the mother of invention.", "English proverb", innovation),
        quote("Do not put off till tomorrow what you can do today.", "English proverb", discipline, kAdapted),
        quote("Measure twice and cut once.", "English proverb", strategy, kAdapted),
        quote("Where there is a will, there is a way.", "English proverb", ambition),
        quote("Time is the greatest innovator.", "Francis Bacon", innovation),
        quote("While we are postponing, life speeds by.", "Seneca", discipline),
        quote("He who would climb the ladder must begin at the bottom.", "English proverb", ambition),
        quote("Slow and steady wins the race.", "Aesop", discipline),
        quote("The best way out is always through.", "Robert Frost", ambition),
    }};
    return rows;
}

const DesktopQuote& DesktopQuote::defaultQuote()
{
    // An original line of this program, attributed as such.
    static const DesktopQuote first =
        quote("Every hour you clock in is a step toward the work you want.", "PLOMVEX", QuoteMood::ambition);
    return first;
}

void HomeQuoteCycle::advance(QuoteMood wanted, double uptime, QRandomGenerator& random)
{
    if (mood != wanted) {
        mood = wanted;
        remaining.clear();
        nextAppearance = uptime;
    }
    if (wanted == QuoteMood::off) {
        current.reset();
        return;
    }
    if (!(uptime >= nextAppearance)) // a time that is not a number is never due
        return;
    if (remaining.empty()) {
        std::vector<DesktopQuote> pass;
        const auto keep = [&](const DesktopQuote& q) {
            if (wanted == QuoteMood::all || q.mood == wanted)
                pass.push_back(q);
        };
        keep(DesktopQuote::defaultQuote());
        for (const DesktopQuote& q : DesktopQuote::table())
            keep(q);
        for (std::size_t i = pass.size(); i > 1; --i) // Fisher–Yates
            std::swap(pass[i - 1], pass[random.bounded(quint32(i))]);
        if (current) {
            // Never open a pass with the quote that closed the one before.
            if (pass.size() >= 2 && pass.front() == *current)
                std::swap(pass[0], pass[1]);
        } else if (wanted == QuoteMood::all) {
            // With nothing showing, every mood starts from the default quote.
            for (DesktopQuote& q : pass) {
                if (q == DesktopQuote::defaultQuote()) {
                    std::swap(q, pass.front());
                    break;
                }
            }
        }
        remaining = std::move(pass);
    }
    if (remaining.empty()) {
        current.reset();
    } else {
        current = remaining.front();
        remaining.erase(remaining.begin());
    }
    nextAppearance = uptime + kInterval;
}

} // namespace plomvex
