// Every decoder of outside JSON, fed the same hostile numbers: each reads the value
// correctly rounded or refuses with its own clear error, and none crashes.
#include "blocker/focus_blocker_lease.h"
#include "focushost/focus_host_lease.h"
#include "link/companion_message.h"
#include "link/companion_packet.h"
#include "model/json_coding.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace plomvex {
namespace {

std::string zeros(std::size_t count) { return std::string(count, '0'); }

// What a decoder made of one number: its value, or its error text.
struct Read {
    std::optional<double> value;
    QString error;
};

// One decoder, with the number put where it takes a real number.
struct Decoder {
    const char* name;
    std::function<Read(const std::string& number)> read;
    QString tooBig; // its error for a number past the largest double
};

const std::vector<Decoder>& decoders()
{
    static const std::vector<Decoder> all = {
        {"data file (timerCarry)",
         [](const std::string& n) {
             const auto decoded = decodeTrackingData(R"({"items":[],"completed":[],"timerCarry":)" + n + "}");
             return decoded ? Read {decoded.value().timerCarry, {}} : Read {{}, decoded.error()};
         },
         QStringLiteral("not valid JSON: Number too big to be stored in double. (at byte 40)")},
        {"blocker lease (expiresAt)",
         [](const std::string& n) {
             const auto lease = focushost::decodeLease(R"({"pid":4242,"expiresAt":)" + n + R"(,"preferences":{}})");
             return lease ? Read {lease->expiresAt, {}} : Read {{}, QStringLiteral("not a lease")};
         },
         QStringLiteral("not a lease")},
        {"link message (clock.elapsed)",
         [](const std::string& n) {
             const auto message = decodeCompanionMessage(QByteArray::fromStdString(
                 R"({"clock":{"_0":{"revision":"r","phase":"running","elapsed":)" + n + "}}}"));
             if (!message)
                 return Read {{}, message.error()};
             return Read {std::get<message::Clock>(message.value()).clock.elapsed, {}};
         },
         QStringLiteral("Number too big to be stored in double.")},
        {"companion packet (exportedAt)",
         [](const std::string& n) {
             const auto packet = parseCompanionPacket(QByteArray::fromStdString(
                 R"({"version":1,"exportedAt":)" + n + R"(,"work":[],"wellness":[]})"));
             return packet ? Read {packet.value().exportedAt, {}} : Read {{}, packet.error()};
         },
         QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")},
    };
    return all;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(EveryJsonDecoder, ReadsHostileNumbersCorrectlyRoundedOrRefusesThem)
{
    // Halfway between 1 and the next double (ties to even: 1), then just above it.
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    struct Case {
        std::string number;
        std::optional<double> value; // absent: refused as too big
    } const cases[] = {
        {"0." + zeros(400), 0.0},
        {"0." + zeros(300), 0.0},
        {"0." + zeros(330) + "1", 0.0},
        {"-0E61", -0.0},
        {"-0." + zeros(400) + "1", -0.0},
        {"1e-400", 0.0},
        {"4e-324", std::numeric_limits<double>::denorm_min()},
        {"0." + zeros(400) + "15e401", 1.5},
        {halfway, 1.0},
        {halfway + zeros(400) + "1", 1.0000000000000002},
        {"1.7976931348623157e308", DBL_MAX},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"-0", 0.0},
        {"1e309", std::nullopt},
        {"1000e306", std::nullopt},
        {"1" + zeros(400), std::nullopt},
        // The parser refuses an exponent past the largest double before the number
        // reaches us, even on a zero: a clear error still.
        {"0e400", std::nullopt},
    };
    for (const Decoder& decoder : decoders()) {
        for (const Case& c : cases) {
            const std::string shown = std::string(decoder.name) + ": " + c.number.substr(0, 40);
            const Read read = decoder.read(c.number);
            if (!c.value) {
                EXPECT_FALSE(read.value) << shown;
                EXPECT_EQ(read.error, decoder.tooBig) << shown;
                continue;
            }
            ASSERT_TRUE(read.value) << shown << ": " << read.error.toStdString();
            EXPECT_EQ(bits(*read.value), bits(*c.value)) << shown << " read as " << *read.value;
        }
    }
}

TEST(EveryJsonDecoder, RefusesANulByteInsteadOfEndingThere)
{
    // The same text followed by `}` is refused; followed by a NUL byte and garbage it
    // must be refused too.
    const std::string nulAndGarbage("\0garbage", 8);
    EXPECT_EQ(decodeTrackingData(R"({"items":[],"completed":[]})" + nulAndGarbage).error(),
              QStringLiteral("not valid JSON: a NUL byte (at byte 27)"));
    EXPECT_FALSE(focushost::decodeLease(R"({"pid":4242,"expiresAt":600,"preferences":{}})" + nulAndGarbage));
    EXPECT_EQ(decodeCompanionMessage(QByteArray::fromStdString(R"({"handshake":{}})" + nulAndGarbage)).error(),
              QStringLiteral("a NUL byte"));
    const std::string packet = R"({"version":1,"exportedAt":0,"work":[],"wellness":[]})";
    ASSERT_TRUE(parseCompanionPacket(QByteArray::fromStdString(packet)));
    EXPECT_EQ(parseCompanionPacket(QByteArray::fromStdString(packet + nulAndGarbage)).error(),
              QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
}

TEST(EveryJsonDecoder, KeepsItsIntegerRules)
{
    // Counts: a whole number, written with a fraction part or not, within 64 bits.
    const auto minutes = [](const std::string& n) {
        return decodeTrackingData(
            R"({"items":[],"completed":[],"wellness":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
            R"("at":0,"kind":"Workout","title":"Run","minutes":)" + n + "}]}");
    };
    struct Case {
        std::string number;
        std::optional<std::int64_t> value;
        const char* error = "";
    } const cases[] = {
        {"30", 30},
        {"30.0", 30},
        {"3e1", 30},
        {"300." + zeros(400) + "e-1", 30},
        {"-0E61", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"30.5", std::nullopt, "wellness[0].minutes: expected an integer"},
        {"0." + zeros(330) + "1", 0}, // correctly rounded, it is zero
        {"9223372036854775808", std::nullopt, "wellness[0].minutes: integer out of range"},
        {"1e19", std::nullopt, "wellness[0].minutes: integer out of range"},
        {"1" + zeros(400), std::nullopt,
         "not valid JSON: Number too big to be stored in double. (at byte 132)"},
    };
    for (const Case& c : cases) {
        const auto decoded = minutes(c.number);
        const std::string shown = c.number.substr(0, 40);
        if (c.value) {
            ASSERT_TRUE(decoded) << shown << ": " << decoded.error().toStdString();
            EXPECT_EQ(decoded.value().wellness->front().minutes, c.value) << shown;
        } else {
            EXPECT_EQ(decoded.error(), QString::fromLatin1(c.error)) << shown;
        }
    }

    // The lease's writer id is a 32-bit integer written as one.
    for (const auto& [pid, accepted] : {std::pair {"4242", true}, {"4242.0", false}, {"42420000000000", false}}) {
        EXPECT_EQ(bool(focushost::decodeLease(std::string(R"({"pid":)") + pid
                                              + R"(,"expiresAt":600,"preferences":{}})")),
                  accepted)
            << pid;
    }
    // The packet's version is an integer.
    for (const auto& [version, accepted] :
         {std::pair {std::string("1"), true}, {std::string("1.0"), false}, {"1" + zeros(30), false}}) {
        EXPECT_EQ(bool(parseCompanionPacket(QByteArray::fromStdString(
                      R"({"version":)" + version + R"(,"exportedAt":0,"work":[],"wellness":[]})"))),
                  accepted)
            << version;
    }
}

// Doubles from every binade, subnormals and the extremes among them.
std::vector<double> sampleDoubles()
{
    std::vector<double> values = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), DBL_MIN, DBL_MAX, -DBL_MAX,
                                  0.1, 1.0 / 3, 1e23, 5e-324, 2.2250738585072009e-308, 9007199254740993.0};
    std::mt19937_64 random(20261217);
    while (values.size() < 5000) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

TEST(EveryJsonDecoder, ReadsBackEveryNumberExactlyAsWritten)
{
    for (const double value : sampleDoubles()) {
        TrackingData data;
        data.timerCarry = value;
        const auto decoded = decodeTrackingData(encodeTrackingData(data).value());
        ASSERT_TRUE(decoded) << value;
        ASSERT_EQ(bits(*decoded.value().timerCarry), bits(value)) << value;

        CompanionPacket packet;
        packet.exportedAt = value;
        const auto parsed = parseCompanionPacket(encodeCompanionPacket(packet).value());
        ASSERT_TRUE(parsed) << value;
        ASSERT_EQ(bits(parsed.value().exportedAt), bits(value)) << value;

        PhoneClock clock;
        clock.revision = QStringLiteral("r");
        clock.elapsed = value;
        const auto message = decodeCompanionMessage(encodeCompanionMessage(message::Clock {clock}).value());
        ASSERT_TRUE(message) << value;
        ASSERT_EQ(bits(std::get<message::Clock>(message.value()).clock.elapsed), bits(value)) << value;
    }
}

TEST(EveryJsonDecoder, TheFocusHostReadsTheLeaseExpiryAsWritten)
{
    test::TempDir dir;
    FocusBlockerPreferences preferences;
    preferences.enabled = true;
    for (const double uptime : {0.0, 1e-300, 123456.789012345, 4503599627370495.5, 1e300}) {
        ASSERT_TRUE(writeFocusBlockerLease(preferences, dir.path(), uptime));
        QFile file(dir.file(QString::fromLatin1(kFocusBlockerLeaseFileName)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto lease = focushost::decodeLease(file.readAll().toStdString());
        ASSERT_TRUE(lease) << uptime;
        EXPECT_EQ(bits(lease->expiresAt), bits(uptime + 16)) << uptime;
    }
}

} // namespace
} // namespace plomvex
