#include "focushost/native_messaging.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

namespace plomvex::focushost {

namespace {
using BodyWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

bool writeString(BodyWriter& writer, const std::string& text)
{
    return writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

bool writeValue(BodyWriter& writer, const Value& value)
{
    if (const bool* flag = std::get_if<bool>(&value))
        return writer.Bool(*flag);
    if (!writer.StartArray())
        return false;
    const auto& domains = std::get<std::vector<std::string>>(value);
    for (const auto& domain : domains) {
        if (!writeString(writer, domain))
            return false;
    }
    return writer.EndArray(static_cast<rapidjson::SizeType>(domains.size()));
}
} // namespace

std::optional<std::string> encodeBody(const Preferences& preferences)
{
    rapidjson::StringBuffer buffer;
    BodyWriter writer(buffer);
    if (!writer.StartObject())
        return std::nullopt;
    for (const auto& [name, value] : preferences) { // the map iterates in sorted order
        if (!writeString(writer, name) || !writeValue(writer, value))
            return std::nullopt;
    }
    if (!writer.EndObject(static_cast<rapidjson::SizeType>(preferences.size())))
        return std::nullopt;
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::array<char, 4> frameHeader(std::uint32_t bodyLength)
{
    std::array<char, 4> header {};
    std::memcpy(header.data(), &bodyLength, header.size());
    return header;
}

} // namespace plomvex::focushost
