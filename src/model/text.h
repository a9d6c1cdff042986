#pragma once

#include <QString>
#include <QStringList>

namespace plomvex {

// User-perceived characters (extended grapheme clusters): an emoji made of
// several code points counts once.
qsizetype graphemeCount(const QString& text);

// The first n user-perceived characters of the text (all of it when shorter).
QString firstGraphemes(const QString& text, qsizetype n);

// The user-perceived characters of the text, in order.
QStringList graphemes(const QString& text);

// The one folding used wherever texts are compared without regard to case or
// diacritics: compatibility decomposition, combining marks dropped, case
// folded, then recomposed. "Résumé", "RESUME" and "resume" fold alike.
QString foldCaseAndDiacritics(const QString& text);

} // namespace plomvex
