#include "model/uuid_text.h"

namespace plomvex {

namespace {

bool isHyphenPosition(int i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString uuidText(const QUuid& id)
{
    char text[kUuidTextLength];
    writeUuidText(id, text);
    return QString::fromLatin1(text, kUuidTextLength);
}

void writeUuidText(const QUuid& id, char (&out)[kUuidTextLength])
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[at++] = kHex[byte >> 4];
        out[at++] = kHex[byte & 0xF];
    }
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    if (text.size() != kUuidTextLength)
        return std::nullopt;
    for (int i = 0; i < kUuidTextLength; ++i) {
        const QChar c = text.at(i);
        if (isHyphenPosition(i) ? c != u'-' : !isHexDigit(c))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // The nil UUID is a valid stored text; fromString also returns nil on failure,
    // but the shape check above already rules failure out.
    return id;
}

} // namespace plomvex
