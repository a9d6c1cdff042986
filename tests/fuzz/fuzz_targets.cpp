#include "fuzz_targets.h"

#include "focushost/focus_host.h"
#include "focushost/focus_host_lease.h"
#include "focushost/native_messaging.h"
#include "imagereader/picture_decoder.h"
#include "json/json_reading.h"
#include "link/companion_message.h"
#include "link/companion_packet.h"
#include "model/json_coding.h"

#include <rapidjson/document.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace plomvex::fuzz {

namespace {

// Names the broken promise and shows the input, escaped, so it can be added to the seeds.
[[noreturn]] void broken(const char* promise, std::string_view bytes)
{
    std::fprintf(stderr, "fuzz: %s, for these %zu input bytes:\n", promise, bytes.size());
    for (const unsigned char c : bytes.substr(0, 4096)) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02x", c);
    }
    std::fputc('\n', stderr);
    std::abort();
}

// A decoder's promises: a refusal has a reason, and what it accepts encodes again to a
// text that decodes to the same value. `what` names the value in the message.
template <typename Decode, typename Encode>
void checkRoundTrip(std::string_view bytes, const char* what, Decode decode, Encode encode)
{
    const auto say = [&](const char* promise) { return std::string(promise) + what; };
    const auto decoded = decode(bytes);
    if (!decoded) {
        if (decoded.error().isEmpty())
            broken(say("no reason given for refusing a ").c_str(), bytes);
        return;
    }
    const auto encoded = encode(decoded.value());
    if (!encoded)
        broken(say("no encoding again of an accepted ").c_str(), bytes);
    const auto again = decode(std::string_view(encoded.value().data(), size_t(encoded.value().size())));
    if (!again)
        broken(say("no decoding of an encoded ").c_str(), bytes);
    if (!(again.value() == decoded.value()))
        broken(say("a change on its way through an encoding of a ").c_str(), bytes);
}

QByteArray byteArray(std::string_view bytes) { return QByteArray(bytes.data(), qsizetype(bytes.size())); }

} // namespace

void dataFileDecoder(std::string_view bytes)
{
    checkRoundTrip(bytes, "data file", [](std::string_view b) { return decodeTrackingData(b); },
                   [](const TrackingData& data) { return encodeTrackingData(data); });
}

void leaseDecoder(std::string_view bytes)
{
    const std::optional<std::string> text {std::string(bytes)};
    const focushost::Preferences preferences =
        focushost::preferencesInForce(text, 0, [](std::int32_t) { return true; });
    const std::optional<std::string> body = focushost::encodeBody(preferences);
    if (!body)
        broken("accepted preferences do not encode", bytes);
    rapidjson::Document parsed;
    if (json::parse(parsed, *body) || !parsed.IsObject())
        broken("a body is not a JSON object", bytes);
}

void linkMessageDecoder(std::string_view bytes)
{
    checkRoundTrip(bytes, "link message", [](std::string_view b) { return decodeCompanionMessage(byteArray(b)); },
                   [](const CompanionMessage& message) { return encodeCompanionMessage(message); });
}

void companionPacketDecoder(std::string_view bytes)
{
    checkRoundTrip(bytes, "companion packet", [](std::string_view b) { return parseCompanionPacket(byteArray(b)); },
                   [](const CompanionPacket& packet) { return encodeCompanionPacket(packet); });
}

void nativeMessagingInput(std::string_view bytes)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        broken("no pipe", bytes);
    // A thread writes so that input larger than the pipe's buffer cannot stall the test.
    std::thread writer([&] {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const ssize_t written = ::write(fds[1], rest.data(), rest.size());
            if (written <= 0)
                break;
            rest.remove_prefix(size_t(written));
        }
        ::close(fds[1]);
    });
    focushost::discardInputUntilEnd(fds[0]);
    writer.join();
    char left;
    if (::read(fds[0], &left, 1) != 0)
        broken("input was left unread", bytes);
    ::close(fds[0]);
}

void pictureStructure(std::string_view bytes)
{
    using image_reader::Refusal;
    // The walk reads a file: the bytes become one, in memory.
    const int file = ::memfd_create("picture", MFD_CLOEXEC);
    if (file < 0)
        broken("no memory file to hold the picture", bytes);
    if (::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        broken("no room for the picture in its memory file", bytes);
    image_reader::Limits limits;
    limits.maxInflatedMetadataBytes = 64 * 1024; // the budget's edge within a fuzz input's reach
    const Refusal found = image_reader::checkStructure(file, limits);
    ::close(file);
    if (found != Refusal::none && found != Refusal::notAnImage && found != Refusal::tooLarge
        && found != Refusal::tooManyScans)
        broken("a verdict the walk does not give", bytes);
}

} // namespace plomvex::fuzz
