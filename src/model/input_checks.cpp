#include "model/input_checks.h"

#include "model/text.h"

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace plomvex {

namespace {

std::optional<double> parseInCLocale(const QString& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!cLocale)
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // An embedded NUL would end strtod early; such a text never reads whole.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

bool isLineBreakScalar(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Splits into pieces at every character (user-perceived) equal to the separator,
// keeping empty pieces.
QStringList splitAtCharacter(const QStringList& characters, const QString& separator)
{
    QStringList pieces{QString()};
    for (const QString& character : characters) {
        if (character == separator)
            pieces.append(QString());
        else
            pieces.last().append(character);
    }
    return pieces;
}

} // namespace

std::optional<double> parseDecimal(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<double> value = parseInCLocale(trimmed))
        return value;
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isValidEmailAddress(const QString& text)
{
    const QStringList characters = graphemes(text);
    const QStringList parts = splitAtCharacter(characters, QStringLiteral("@"));
    if (parts.size() != 2 || parts.first().isEmpty())
        return false;
    const QStringList labels = splitAtCharacter(graphemes(parts.at(1)), QStringLiteral("."));
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty())
            return false;
    }
    for (const QString& character : characters) {
        const char32_t first = character.toUcs4().value(0);
        if (QChar::isSpace(first) || isLineBreakScalar(first))
            return false;
    }
    return true;
}

} // namespace plomvex
