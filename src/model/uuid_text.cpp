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

// The value of a hex digit, or -1.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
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
    // The sixteen bytes in text order (big-endian fields), without an allocation.
    const unsigned char bytes[16] = {
        static_cast<unsigned char>(id.data1 >> 24), static_cast<unsigned char>(id.data1 >> 16),
        static_cast<unsigned char>(id.data1 >> 8),  static_cast<unsigned char>(id.data1),
        static_cast<unsigned char>(id.data2 >> 8),  static_cast<unsigned char>(id.data2),
        static_cast<unsigned char>(id.data3 >> 8),  static_cast<unsigned char>(id.data3),
        id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7],
    };
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        out[at++] = kHex[bytes[i] >> 4];
        out[at++] = kHex[bytes[i] & 0xF];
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

std::optional<QUuid> uuidFromText(std::string_view text)
{
    if (text.size() != std::size_t(kUuidTextLength))
        return std::nullopt;
    unsigned char bytes[16];
    int at = 0;
    for (int i = 0; i < kUuidTextLength; i += 2) {
        if (isHyphenPosition(i)) {
            if (text[std::size_t(i)] != '-')
                return std::nullopt;
            --i; // the pair starts after the hyphen
            continue;
        }
        const int high = hexValue(static_cast<unsigned char>(text[std::size_t(i)]));
        const int low = hexValue(static_cast<unsigned char>(text[std::size_t(i) + 1]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[at++] = static_cast<unsigned char>(high << 4 | low);
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace plomvex
