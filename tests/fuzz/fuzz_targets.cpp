#include "fuzz_targets.h"

#include "focushost/focus_host.h"
#include "focushost/focus_host_lease.h"
#include "focushost/native_messaging.h"
#include "json/json_reading.h"
#include "link/companion_message.h"
#include "link/companion_packet.h"
#include "model/json_coding.h"

#include <rapidjson/document.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

} // namespace

void dataFileDecoder(std::string_view bytes)
{
    const Outcome<TrackingData> decoded = decodeTrackingData(bytes);
    if (!decoded) {
        if (decoded.error().isEmpty())
            broken("a refused data file has no reason", bytes);
        return;
    }
    const Outcome<std::string> encoded = encodeTrackingData(decoded.value());
    if (!encoded)
        broken("an accepted data file does not encode again", bytes);
    const Outcome<TrackingData> again = decodeTrackingData(encoded.value());
    if (!again)
        broken("an encoded data file does not decode", bytes);
    if (!(again.value() == decoded.value()))
        broken("a data file changes on its way through a save", bytes);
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
    const Outcome<CompanionMessage> decoded = decodeCompanionMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!decoded) {
        if (decoded.error().isEmpty())
            broken("a refused message has no reason", bytes);
        return;
    }
    const Outcome<QByteArray> encoded = encodeCompanionMessage(decoded.value());
    if (!encoded)
        broken("an accepted message does not encode again", bytes);
    const Outcome<CompanionMessage> again = decodeCompanionMessage(encoded.value());
    if (!again)
        broken("an encoded message does not decode", bytes);
    if (!(again.value() == decoded.value()))
        broken("a message changes on its way through the link", bytes);
}

void companionPacketDecoder(std::string_view bytes)
{
    const Outcome<CompanionPacket> decoded = parseCompanionPacket(QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!decoded) {
        if (decoded.error().isEmpty())
            broken("a refused packet has no reason", bytes);
        return;
    }
    const Outcome<QByteArray> encoded = encodeCompanionPacket(decoded.value());
    if (!encoded)
        broken("an accepted packet does not encode again", bytes);
    const Outcome<CompanionPacket> again = parseCompanionPacket(encoded.value());
    if (!again)
        broken("an encoded packet does not decode", bytes);
    if (!(again.value() == decoded.value()))
        broken("a packet changes on its way through a file", bytes);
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

} // namespace plomvex::fuzz
