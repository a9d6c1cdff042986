#include "focushost/focus_host_lease.h"

#include "focushost/native_messaging.h"
#include "json/json_reading.h"

#include <rapidjson/document.h>

#include <signal.h>


namespace plomvex::focushost {

namespace {
// Ids 0 and 1 (and negatives) are never the application: kill() would address a
// process group or init.
constexpr std::int32_t kLowestWriterPid = 2;

std::optional<Value> decodeValue(const rapidjson::Value& json)
{
    if (json.IsBool())
        return Value(json.GetBool());
    if (!json.IsArray())
        return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(json.Size());
    for (const auto& element : json.GetArray()) {
        if (!element.IsString())
            return std::nullopt;
        strings.emplace_back(element.GetString(), element.GetStringLength());
    }
    return Value(std::move(strings));
}

std::optional<Preferences> decodePreferences(const rapidjson::Value& json)
{
    if (!json.IsObject())
        return std::nullopt;
    Preferences preferences;
    for (const auto& member : json.GetObject()) {
        auto value = decodeValue(member.value);
        if (!value)
            return std::nullopt;
        preferences[std::string(member.name.GetString(), member.name.GetStringLength())] =
            std::move(*value);
    }
    return preferences;
}
} // namespace

std::optional<Lease> decodeLease(std::string_view text)
{
    // Strict parsing: invalid UTF-8 or a NUL byte makes the lease malformed instead of
    // reaching the browser.
    rapidjson::Document document;
    if (json::parse(document, text) || !document.IsObject())
        return std::nullopt;

    const auto pid = document.FindMember("pid");
    const auto expiresAt = document.FindMember("expiresAt");
    const auto preferences = document.FindMember("preferences");
    if (pid == document.MemberEnd() || expiresAt == document.MemberEnd()
        || preferences == document.MemberEnd())
        return std::nullopt;
    if (!pid->value.IsInt() || !expiresAt->value.IsNumber())
        return std::nullopt;

    auto decoded = decodePreferences(preferences->value);
    // The parser lets an escaped lone low surrogate ("\uDC00") through as bytes that are
    // not UTF-8, which no message to the browser may hold: such a lease is malformed too,
    // instead of a body that fails to encode and ends the host.
    if (!decoded || !encodeBody(*decoded))
        return std::nullopt;
    return Lease {pid->value.GetInt(), expiresAt->value.GetDouble(), std::move(*decoded)};
}

bool processExists(std::int32_t pid)
{
    // Any error, a permission error included, counts as no such writer.
    return kill(pid, 0) == 0;
}

Preferences preferencesInForce(const std::optional<std::string>& leaseText, double uptimeNow,
                               const ProcessProbe& isAlive)
{
    if (!leaseText)
        return {};
    auto lease = decodeLease(*leaseText);
    if (!lease || lease->pid < kLowestWriterPid || !isAlive(lease->pid))
        return {};
    // A lease is void at the very moment it expires.
    if (!(lease->expiresAt > uptimeNow))
        return {};
    return std::move(lease->preferences);
}

} // namespace plomvex::focushost
