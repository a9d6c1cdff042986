#pragma once

#include <QString>
#include <QStringList>

namespace plomvex {

// User-perceived characters (extended grapheme clusters): an emoji made of
// several code points counts once.
qsizetype graphemeCount(const QString& text);

// The first n user-perceived characters of the text (all of it when shorter).
QString firstGraphemes(const QString& text, qsizetype n);

// The longest text laid out on screen, in UTF-16 units: more than a screenful of any
// label. A stored text may be of any size (the data file can be edited by hand), and
// laying one out costs as much as its length on every change of size or font.
inline constexpr qsizetype kLaidOutTextLimit = 2000;

// The text as it is shown: whole up to kLaidOutTextLimit, else cut before that at the
// end of a user-perceived character and ended with an ellipsis. The stored text stays
// as it is; only what is laid out is cut.
QString laidOutText(const QString& text);

// The user-perceived characters of the text, in order.
QStringList graphemes(const QString& text);

// The one folding used wherever texts are compared without regard to case or
// diacritics: compatibility decomposition, combining marks dropped, case
// folded, then recomposed. "Résumé", "RESUME" and "resume" fold alike.
QString foldCaseAndDiacritics(const QString& text);

} // namespace plomvex
