#include "blocker/blocked_domains.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

QString labels(int count, int length)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QString(length, u'a'));
    return parts.join(u'.');
}

TEST(BlockedDomains, ParsesOrRefusesTheWholeText)
{
    const QString label63 = QString(63, u'a');
    // 3 labels of 63 and one of 61 plus dots: 63*3 + 61 + 3 = 253 bytes.
    const QString name253 = labels(3, 63) + u'.' + QString(61, u'b');
    struct Case {
        const char* name;
        QString text;
        std::optional<QStringList> expected;
    } cases[] = {
        {"empty text", QString(), QStringList()},
        {"only commas and blanks", QStringLiteral(" ,, ,\n"), QStringList()},
        {"capitals and www. collapse", QStringLiteral("WWW.Example.COM example.com"),
         QStringList {QStringLiteral("example.com")}},
        {"www. removed once", QStringLiteral("www.www.example.com"), QStringList {QStringLiteral("www.example.com")}},
        {"any mix of separators, sorted",
         QStringLiteral("b.example,\ta.example\n c.example ,d.example\u2003e.example"),
         QStringList {QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example"),
                      QStringLiteral("d.example"), QStringLiteral("e.example")}},
        {"https link becomes its host",
         QStringLiteral("https://www.News.example:8443/path/to?q=1#top"), QStringList {QStringLiteral("news.example")}},
        {"http link", QStringLiteral("http://sub.example.org"), QStringList {QStringLiteral("sub.example.org")}},
        {"link with user", QStringLiteral("https://user@example.com/"), std::nullopt},
        {"link with user and password", QStringLiteral("https://user:pw@example.com/"), std::nullopt},
        {"link with empty user", QStringLiteral("https://@example.com/"), std::nullopt},
        {"ftp link", QStringLiteral("ftp://example.com"), std::nullopt},
        {"link without host", QStringLiteral("https:///path"), std::nullopt},
        {"one bad token refuses all", QStringLiteral("good.example bad"), std::nullopt},
        {"path without scheme", QStringLiteral("example.com/path"), std::nullopt},
        {"single label", QStringLiteral("localhost"), std::nullopt},
        {"last label starts with a digit", QStringLiteral("example.1com"), std::nullopt},
        {"ip address", QStringLiteral("192.168.0.1"), std::nullopt},
        {"label starting with a hyphen", QStringLiteral("-bad.example"), std::nullopt},
        {"label ending with a hyphen", QStringLiteral("bad-.example"), std::nullopt},
        {"non-ASCII name", QStringLiteral("bücher.example"), std::nullopt},
        {"label of 63", label63 + QStringLiteral(".com"), QStringList {label63 + QStringLiteral(".com")}},
        {"label of 64", QString(64, u'a') + QStringLiteral(".com"), std::nullopt},
        {"name of 253 bytes", name253, QStringList {name253}},
        {"name of 254 bytes", name253 + u'b', std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseBlockedDomains(c.text), c.expected) << c.name;
}

TEST(BlockedDomains, KeepsAtMost300DistinctDomains)
{
    QStringList domains;
    for (int i = 0; i < 300; ++i)
        domains.append(QStringLiteral("site%1.example").arg(i));
    const QString repeated = domains.join(u' ') + u' ' + domains.join(u',');
    const auto parsed = parseBlockedDomains(repeated);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->size(), 300);
    EXPECT_TRUE(std::is_sorted(parsed->begin(), parsed->end()));

    EXPECT_EQ(parseBlockedDomains(repeated + QStringLiteral(" one-more.example")), std::nullopt);
}

} // namespace
} // namespace plomvex
