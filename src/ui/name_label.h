#pragma once

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace plomvex {

// The lines a stored name shows in `width` pixels with `font`, at most `maxLines` of them.
// A name is the user's own text, often without a space: one line is cut at its end with
// "…"; more lines break at words where they can and anywhere where they must, the last
// one ending in "…" when the name goes on. A name that fits its lines is broken as evenly
// as they allow, so no letter is left alone on a line of its own. A width of 0 or less
// keeps the name on one line as it is.
QStringList nameLines(const QString& name, const QFont& font, double width, int maxLines);
// The one line `nameLines` shows: what every painter draws a name in a row with.
QString nameLine(const QString& name, const QFont& font, double width);

// A tooltip that shows `text` as it is. Qt reads a tooltip that looks like markup as rich
// text, and rich text loads the pictures it names with the program's own decoders: a name
// from another program (an app's, a window's) written as `<img src=…>` would have a file
// of its choosing decoded here. Such a text is escaped; any other is kept.
QString plainToolTip(const QString& text);

// Whether `lines` show all of `name` (nothing was cut off for want of room).
bool showsWholeName(const QString& name, const QStringList& lines);

// A label for a stored name (an item's, a goal's, a block's): it shows `nameLines` of
// its text at whatever width its layout gives it, so a long name never widens the page,
// never pushes a button out of the window and is never cut through a letter. Its text
// stays the whole name (the accessible name); its tooltip shows the whole name when
// part of it is cut.
class NameLabel : public QLabel {
public:
    explicit NameLabel(int maxLines = 1, QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    // The lines as drawn at the label's present width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int linesHeight(int lineCount) const;
    QStringList linesFor(int contentWidth) const;

    int maxLines_;
    // The last lines worked out, since a layout asks for the same width many times.
    mutable QString cachedText_;
    mutable QFont cachedFont_;
    mutable int cachedWidth_ = -1;
    mutable QStringList cachedLines_;
};

// A picker of names: it takes the width its form gives it rather than the width of its
// longest name, which would widen the sheet past its window, and shows the chosen name
// on one line cut with "…".
class NamePicker : public QComboBox {
public:
    explicit NamePicker(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A name label in the look `makeTextLabel` gives (size, weight, colour), showing `text`.
NameLabel* makeNameLabel(const QString& text, int maxLines, double pointSize, QFont::Weight weight,
                         const QColor& colour, QWidget* parent = nullptr);

} // namespace plomvex
