#include "ui/name_label.h"

#include "ui/dashboard_widgets.h"
#include "model/text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr QChar kEllipsis(0x2026);
// How many characters of a name a picker keeps room for at least.
constexpr int kPickerMinimumCharacters = 16;

// The lines of `text` wrapped at `width` (at words where it can, anywhere where it must);
// `lineCount` is how many the whole text takes, of which at most `limit` are returned;
// `lastStart` is where the last of those starts in the text.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int limit, int* lineCount,
                         qsizetype* lastStart = nullptr)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (count < limit) {
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
            if (lastStart)
                *lastStart = line.textStart();
        }
        ++count;
    }
    layout.endLayout();
    if (lineCount)
        *lineCount = count;
    return lines;
}

// How `text` wraps at `width`: its lines, and how many of their breaks fall inside a word
// (where no line may break, so the layout had to break anywhere).
struct Wrap {
    int lines = 0;
    int insideWords = 0;
};

Wrap wrapAt(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    Wrap wrap;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (wrap.lines++ > 0) {
            breaks.setPosition(line.textStart());
            wrap.insideWords += breaks.isAtBoundary() ? 0 : 1;
        }
    }
    layout.endLayout();
    return wrap;
}

// The narrowest whole-pixel width, no wider than `width`, at which `text` still takes
// `lines` lines and breaks inside no more words than at `width`: there the lines come out
// as even as the breaks between words allow.
double balancedWidth(const QString& text, const QFont& font, double width, int lines)
{
    int low = int(std::ceil(width / lines)) - 1; // too narrow for `lines` lines
    int high = int(std::floor(width));
    const Wrap whole = wrapAt(text, font, high);
    if (whole.lines > lines)
        return width;
    const auto holds = [&](int candidate) {
        const Wrap wrap = wrapAt(text, font, candidate);
        return wrap.lines <= lines && wrap.insideWords <= whole.insideWords;
    };
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace

QStringList nameLines(const QString& name, const QFont& font, double width, int maxLines)
{
    const QString text = name.simplified();
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return {text};
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    if (maxLines == 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    int count = 0;
    qsizetype lastStart = 0;
    QStringList lines = wrappedLines(text, font, width, maxLines, &count, &lastStart);
    if (count <= maxLines)
        return wrappedLines(text, font, balancedWidth(text, font, width, count), maxLines, nullptr);
    // The last line takes the rest, cut with an ellipsis.
    lines.back() = metrics.elidedText(text.mid(lastStart).trimmed(), Qt::ElideRight, width);
    return lines;
}

QString nameLine(const QString& name, const QFont& font, double width)
{
    // A painter's row with no room left shows no letter of the name.
    return nameLines(name, font, std::max(width, 1.0), 1).constFirst();
}

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

bool showsWholeName(const QString& name, const QStringList& lines)
{
    QString shown;
    for (const QString& line : lines)
        shown += line;
    QString whole = name.simplified();
    whole.remove(QLatin1Char(' '));
    shown.remove(QLatin1Char(' '));
    return shown == whole;
}

NameLabel::NameLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(maxLines_ > 1);
    setSizePolicy(policy);
}

QStringList NameLabel::linesFor(int contentWidth) const
{
    if (contentWidth != cachedWidth_ || text() != cachedText_ || font() != cachedFont_) {
        cachedText_ = text();
        cachedFont_ = font();
        cachedWidth_ = contentWidth;
        cachedLines_ = nameLines(text(), font(), std::max(1, contentWidth), maxLines_);
    }
    return cachedLines_;
}

QStringList NameLabel::shownLines() const
{
    return linesFor(contentsRect().width() - 2 * margin());
}

int NameLabel::linesHeight(int lineCount) const
{
    const QMargins margins = contentsMargins();
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * std::max(1, lineCount))) + margins.top() +
           margins.bottom() + 2 * margin();
}

QSize NameLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text().simplified())));
    return {natural + margins.left() + margins.right() + 2 * margin(), linesHeight(1)};
}

QSize NameLabel::minimumSizeHint() const
{
    // Room for the first letters and the ellipsis at least, so a squeezed name still
    // says it is one; the whole name when it is shorter than that.
    const QMargins margins = contentsMargins();
    const QFontMetricsF metrics(font());
    const QString simplified = text().simplified();
    const QString shortest = simplified.size() > 2 ? simplified.left(2) + kEllipsis : simplified;
    const int width = int(std::ceil(metrics.horizontalAdvance(shortest)));
    return {width + margins.left() + margins.right() + 2 * margin(), linesHeight(1)};
}

bool NameLabel::hasHeightForWidth() const
{
    return maxLines_ > 1;
}

int NameLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return linesHeight(int(linesFor(width - margins.left() - margins.right() - 2 * margin()).size()));
}

bool NameLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The whole name, where part of it is cut.
        const QStringList lines = shownLines();
        if (!showsWholeName(text(), lines))
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void NameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QStringList lines = shownLines();
    const double spacing = QFontMetricsF(font()).lineSpacing();
    const double block = spacing * lines.size();
    double top = box.top();
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignVCenter)
        top += (box.height() - block) / 2;
    else if (align & Qt::AlignBottom)
        top += box.height() - block;
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), top, box.width(), spacing), int(horizontal | Qt::AlignVCenter), line);
        top += spacing;
    }
}

NamePicker::NamePicker(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kPickerMinimumCharacters);
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
}

void NamePicker::paintEvent(QPaintEvent*)
{
    // As the combo box paints itself, with the chosen name fitted to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = nameLines(option.currentText, font(), field.width(), 1).front();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

NameLabel* makeNameLabel(const QString& text, int maxLines, double pointSize, QFont::Weight weight,
                         const QColor& colour, QWidget* parent)
{
    auto* label = new NameLabel(maxLines, parent);
    label->setText(laidOutText(text));
    setLabelLook(label, pointSize, weight, colour);
    return label;
}

} // namespace plomvex
