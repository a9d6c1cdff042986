#include "ui/symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace plomvex {

namespace {

// Debian's fonts-font-awesome (4.7).
constexpr const char* kSymbolFontFiles[] = {
    "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
    "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf",
};

const QHash<QString, char16_t>& symbolTable()
{
    static const QHash<QString, char16_t> table{
        // pages
        {"house", 0xf015},
        {"rectangle.grid.2x2", 0xf009},
        {"chart.bar.xaxis", 0xf080},
        {"note.text", 0xf24a},
        {"bell", 0xf0f3},
        {"timer", 0xf254},
        {"target", 0xf140},
        {"square.stack", 0xf24d},
        {"calendar", 0xf073},
        {"waveform.path.ecg", 0xf21e},
        {"photo.on.rectangle", 0xf03e},
        {"slider.horizontal.3", 0xf1de},
        {"clock.arrow.circlepath", 0xf1da},
        {"iphone", 0xf10b},
        // phone link state: the font has one link glyph, the colour tells the two apart
        {"link.circle", 0xf0c1},
        {"link.circle.fill", 0xf0c1},
        // top bar and lists
        {"line.3.horizontal", 0xf0c9},
        {"clock", 0xf017},
        {"gearshape", 0xf013},
        {"checkmark", 0xf00c},
        {"checkmark.circle.fill", 0xf058},
        {"plus", 0xf067},
        {"ellipsis", 0xf141},
        {"ellipsis.circle", 0xf141},
        {"trash", 0xf1f8},
        {"pencil", 0xf040},
        {"xmark", 0xf00d},
        {"chevron.left", 0xf053},
        {"chevron.right", 0xf054},
        {"chevron.down", 0xf078},
        {"magnifyingglass", 0xf002},
        // work groups and controls
        {"graduationcap", 0xf19d},
        {"briefcase", 0xf0b1},
        {"person", 0xf007},
        {"arrow.left.arrow.right", 0xf0ec},
        {"moon", 0xf186},
        {"play.fill", 0xf04b},
        {"play.circle", 0xf144},
        {"backward.end.fill", 0xf048},
        {"forward.end.fill", 0xf051},
        {"gobackward.10", 0xf0e2},
        {"music.note", 0xf001},
        {"minus.circle", 0xf056},
        {"pause.fill", 0xf04c},
        {"stop.fill", 0xf04d},
        {"cup.and.saucer", 0xf0f4},
        // panels
        {"stop", 0xf04d},
        {"pause", 0xf04c},
        {"arrow.right", 0xf061},
        {"play", 0xf04b},
        {"play.circle", 0xf144},
        {"bell.badge", 0xf0a2},
        {"waveform", 0xf130},
        {"person.2", 0xf0c0},
        {"book", 0xf02d},
        {"clock.badge.exclamationmark", 0xf017},
        // activity tiles
        {"keyboard", 0xf11c},
        {"safari", 0xf14e},
        {"cursorarrow.click", 0xf245},
        {"scroll", 0xf07d},
        {"camera", 0xf030},
        {"eye", 0xf06e},
        {"doc.text", 0xf15c},
        {"record.circle", 0xf192},
        // verification
        {"text.viewfinder", 0xf002},
        {"checkmark.magnifyingglass", 0xf00e},
        {"info.circle", 0xf05a},
        {"display", 0xf108},
    };
    return table;
}

QString loadedFamily()
{
    static const QString family = [] {
        for (const char* file : kSymbolFontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    return families.front();
            }
        }
        return QString();
    }();
    return family;
}

} // namespace

std::optional<QChar> symbolGlyph(const QString& name)
{
    const auto found = symbolTable().constFind(name);
    if (found == symbolTable().constEnd())
        return std::nullopt;
    return QChar(*found);
}

bool symbolFontAvailable()
{
    return !loadedFamily().isEmpty();
}

QFont symbolFont(double pixelSize)
{
    QFont font(loadedFamily());
    font.setPixelSize(std::max(1, int(pixelSize + 0.5)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour,
                 double scale)
{
    const std::optional<QChar> glyph = symbolGlyph(name);
    if (!glyph || !symbolFontAvailable())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(symbolFont(rect.height() * scale));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, QString(*glyph));
    painter.restore();
}

SymbolLabel::SymbolLabel(const QString& name, int size, const QColor& colour, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), colour_(colour)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolLabel::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void SymbolLabel::setSymbol(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSymbol(painter, QRectF(rect()), name_, colour_);
}

} // namespace plomvex
