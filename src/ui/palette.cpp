#include "ui/palette.h"

namespace plomvex {

QColor rgbColor(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

const QColor& Palette::canvas()
{
    static const QColor colour = rgbColor(0.071, 0.068, 0.063);
    return colour;
}

const QColor& Palette::card()
{
    static const QColor colour = rgbColor(0.108, 0.098, 0.089);
    return colour;
}

const QColor& Palette::line()
{
    static const QColor colour = rgbColor(0.25, 0.225, 0.2);
    return colour;
}

const QColor& Palette::text()
{
    static const QColor colour = rgbColor(0.98, 0.954, 0.908);
    return colour;
}

const QColor& Palette::muted()
{
    static const QColor colour = rgbColor(0.74, 0.70, 0.65);
    return colour;
}

const QColor& Palette::ember()
{
    static const QColor colour = rgbColor(1.0, 0.54, 0.34);
    return colour;
}

QColor accentColor(AccentChoice accent)
{
    switch (accent) {
    case AccentChoice::mint:
        return rgbColor(0.43, 0.86, 0.71);
    case AccentChoice::sky:
        return rgbColor(0.54, 0.73, 1.0);
    case AccentChoice::ember:
        break;
    }
    return Palette::ember();
}

AccentChoice accentChoice(const TrackingData& data)
{
    return accentChoiceFromStoredText(data.accentName);
}

QPalette darkPalette(const QColor& accent)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Palette::canvas());
    palette.setColor(QPalette::WindowText, Palette::text());
    palette.setColor(QPalette::Base, Palette::card());
    palette.setColor(QPalette::AlternateBase, Palette::canvas());
    palette.setColor(QPalette::Text, Palette::text());
    palette.setColor(QPalette::PlaceholderText, Palette::muted());
    palette.setColor(QPalette::Button, Palette::card());
    palette.setColor(QPalette::ButtonText, Palette::text());
    palette.setColor(QPalette::ToolTipBase, Palette::card());
    palette.setColor(QPalette::ToolTipText, Palette::text());
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Palette::canvas());
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Mid, Palette::line());
    palette.setColor(QPalette::Dark, Palette::line());
    // The toolkit etches disabled text (a list's group headers) with the light colour under
    // it; left white, it blurs light text on the dark fill.
    palette.setColor(QPalette::Light, Palette::card());
    palette.setColor(QPalette::Disabled, QPalette::Text, Palette::muted());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Palette::muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::muted());
    return palette;
}

} // namespace plomvex
