#include "ui/name_label.h"

#include "ui/dashboard_widgets.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace plomvex {
namespace {

const QChar kEllipsis(0x2026);

QString unbroken(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

struct NameCase {
    const char* name;
    QString text;
    double widthInCharacters; // the room, in widths of the text's own average character
    int maxLines;
    int expectedLines;
    bool whole; // every character shows, with no ellipsis
};

class NameLines : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLines, FitTheirRoomAndAreCutOnlyWithAnEllipsis)
{
    const NameCase& c = GetParam();
    const QFont font = pixelFont(13, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double width = c.widthInCharacters * metrics.horizontalAdvance(c.text) / c.text.size();
    const QStringList lines = nameLines(c.text, font, width, c.maxLines);

    ASSERT_EQ(lines.size(), c.expectedLines) << lines.join(u'|').toStdString();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width + 0.01) << line.toStdString();
    EXPECT_EQ(showsWholeName(c.text, lines), c.whole);
    EXPECT_EQ(lines.back().endsWith(kEllipsis), !c.whole);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_FALSE(lines[i].contains(kEllipsis));
    if (c.whole && lines.size() > 1) {
        // Broken evenly: no line is less than half as long as another.
        const auto [shortest, longest] = std::minmax_element(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
            return a.size() < b.size();
        });
        EXPECT_GE(2 * shortest->size(), longest->size()) << lines.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameLines,
    ::testing::Values(
        NameCase {"ShortNameShowsWhole", QStringLiteral("Reading"), 20, 2, 1, true},
        NameCase {"UnbrokenNameOnOneLineEndsInEllipsis", unbroken(80), 20, 1, 1, false},
        NameCase {"UnbrokenNameJustOverOneLineBreaksEvenly", unbroken(30), 29, 2, 2, true},
        NameCase {"UnbrokenNameOverTwoLinesEndsInEllipsis", unbroken(80), 20, 2, 2, false},
        NameCase {"WordsBreakAtASpace", QStringLiteral("Quarterly report preparation"), 20, 2, 2, true},
        NameCase {"WordsOverTwoLinesEndInEllipsis", QStringLiteral("one two three four five six seven eight nine ten"), 12, 2, 2, false},
        NameCase {"ThreeLinesAllowedTakeThree", unbroken(50), 20, 3, 3, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Names of words broken evenly still break between words: evening the lines never cuts a
// word that fits its line, wherever the room leaves the last line short.
TEST(NameLines, EvenLinesOfWordsBreakBetweenWords)
{
    const QFont font = pixelFont(13, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    struct Case {
        const char* name;
        QString text;
        double share; // the room, as a share of the whole name's width
    };
    const Case cases[] = {
        {"a long word last", QStringLiteral("Essay on the literature seminarworkshop"), 0.7},
        {"a long word first", QStringLiteral("Internationalisation work item 12"), 0.75},
        {"many words", QStringLiteral("Comparative literature seminar essay on modern European novels"), 0.6},
        {"two words of unequal length", QStringLiteral("Quarterly reportpreparations"), 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double width = c.share * metrics.horizontalAdvance(c.text);
        const QStringList lines = nameLines(c.text, font, width, 2);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_TRUE(showsWholeName(c.text, lines));
        EXPECT_EQ(lines.join(u' ').toStdString(), c.text.toStdString()) << "broken inside a word";
    }
}

TEST(NameLines, NoRoomKeepsTheName)
{
    EXPECT_EQ(nameLines(unbroken(40), pixelFont(13), 0, 2), QStringList {unbroken(40)});
}

// A row of a long name and its buttons, as the pages lay them out: the name gives way,
// the buttons keep their size inside the row.
TEST(NameLabel, GivesWayToTheButtonsBesideIt)
{
    for (const int maxLines : {1, 2}) {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        NameLabel* name = makeNameLabel(unbroken(80), maxLines, 13, QFont::DemiBold, Qt::black, &row);
        layout->addWidget(name, 1);
        auto* button = new QPushButton(QStringLiteral("Mark done"), &row);
        layout->addWidget(button);
        EXPECT_LT(row.minimumSizeHint().width(), 300);
        row.resize(300, row.heightForWidth(300) > 0 ? row.heightForWidth(300) : row.sizeHint().height());
        row.show();
        EXPECT_LE(button->geometry().right(), row.width());
        EXPECT_GE(button->width(), button->sizeHint().width());
        const QStringList lines = name->shownLines();
        EXPECT_EQ(lines.size(), maxLines);
        EXPECT_TRUE(lines.back().endsWith(kEllipsis));
        EXPECT_GE(name->height(), name->heightForWidth(name->width()) > 0 ? name->heightForWidth(name->width()) : 0);
        EXPECT_EQ(name->text(), unbroken(80));
    }
}

// What a tooltip shows, read as Qt reads it: as rich text when it looks like markup.
QString shownTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// A name another program chose (an app's, a window's) shows in a tooltip as written:
// read as rich text, its markup would have a picture file of its choosing decoded in the
// program, with every decoder Qt has.
TEST(NameLabel, ShowsANameThatLooksLikeMarkupAsWrittenInItsTooltip)
{
    const QString markup = QStringLiteral("<img src=\"/tmp/cover.xpm\"> ") + unbroken(60);
    for (const QString& text : {markup, QStringLiteral("<b>Thesis</b>"), QStringLiteral("Thesis"),
                                QStringLiteral("a < b & c"), QStringLiteral("<p>R&amp;D</p>")})
        EXPECT_EQ(shownTip(plainToolTip(text)), text) << text.toStdString();

    // A cut name's own tooltip, and a limited label's.
    QWidget row;
    row.resize(200, 40);
    auto* layout = new QHBoxLayout(&row);
    NameLabel* name = makeNameLabel(markup, 1, 13, QFont::DemiBold, Qt::black, &row);
    layout->addWidget(name, 1);
    row.show();
    ASSERT_FALSE(showsWholeName(markup, name->shownLines()));
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), name->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(name, &help);
    EXPECT_EQ(shownTip(QToolTip::text()), markup);
    QToolTip::hideText();

    QLabel* limited = makeTextLabel(QString(), 13, QFont::Normal, Qt::black, &row);
    setLimitedText(limited, markup);
    EXPECT_EQ(shownTip(limited->toolTip()), markup);
}

} // namespace
} // namespace plomvex
