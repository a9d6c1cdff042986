#include "model/text.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace plomvex {

namespace {

template <typename Visit>
void forEachGrapheme(const QString& text, Visit visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype next = finder.toNextBoundary();
        if (next <= start) // no further boundary: the rest is one cluster
            next = text.size();
        if (!visit(start, next))
            return;
        start = next;
    }
}

QString withoutNonSpacingMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype width = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (QChar::category(cp) != QChar::Mark_NonSpacing)
            out.append(text.mid(i, width));
        i += width;
    }
    return out;
}

} // namespace

qsizetype graphemeCount(const QString& text)
{
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString firstGraphemes(const QString& text, qsizetype n)
{
    if (n <= 0)
        return QString();
    qsizetype end = 0;
    qsizetype taken = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype next) {
        end = next;
        return ++taken < n;
    });
    return text.left(end);
}

QString laidOutText(const QString& text)
{
    if (text.size() <= kLaidOutTextLimit)
        return text;
    // Room for the ellipsis; the boundary is looked for in the start only, so a huge text
    // costs no more than a long one.
    const qsizetype room = kLaidOutTextLimit - 1;
    const QString head = text.left(kLaidOutTextLimit + 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype end = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    if (end <= 0) { // one cluster longer than the room: cut between code points
        end = room;
        if (text.at(end - 1).isHighSurrogate())
            --end;
    }
    return text.left(end) + QChar(0x2026);
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    forEachGrapheme(text, [&](qsizetype start, qsizetype next) {
        out.append(text.mid(start, next - start));
        return true;
    });
    return out;
}

QString foldCaseAndDiacritics(const QString& text)
{
    // Case folding first so composed capitals (É) decompose like their small forms.
    const QString folded = text.toCaseFolded().normalized(QString::NormalizationForm_KD);
    return withoutNonSpacingMarks(folded).toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace plomvex
