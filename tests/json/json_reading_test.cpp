#include "json/json_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

namespace plomvex::json {
namespace {

std::string zeros(std::size_t count) { return std::string(count, '0'); }

// Exactly halfway between 1 and the next double: ties to even, so 1.
const std::string kHalfwayAboveOne = "1.00000000000000011102230246251565404236316680908203125";

TEST(JsonNumber, ReadsEveryTokenCorrectlyRounded)
{
    using Kind = Number::Kind;
    struct Case {
        std::string token;
        Kind kind;
        double real = 0;            // for Real
        std::int64_t integer = 0;   // for Integer
    } const cases[] = {
        {"0." + zeros(400), Kind::Real, 0.0},
        {"0." + zeros(300), Kind::Real, 0.0},
        {"0." + zeros(330) + "1", Kind::Real, 0.0}, // 1e-331: below the smallest double
        {"-0." + zeros(330) + "1", Kind::Real, -0.0},
        {"-0E61", Kind::Real, -0.0},
        {"0e-99999999999999999999999", Kind::Real, 0.0},
        {"1e-400", Kind::Real, 0.0},
        {"-1e-99999999999999999999999", Kind::Real, -0.0},
        {"4e-324", Kind::Real, std::numeric_limits<double>::denorm_min()},
        {"2.4703282292062328e-324", Kind::Real, std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072011e-308", Kind::Real, 2.2250738585072011e-308},
        {"1.7976931348623157e308", Kind::Real, DBL_MAX},
        {"0." + zeros(400) + "1e401", Kind::Real, 1.0},
        {"1" + zeros(400) + "e-400", Kind::Real, 1.0},
        {kHalfwayAboveOne, Kind::Real, 1.0},
        {kHalfwayAboveOne + zeros(300) + "1", Kind::Real, 1.0000000000000002},
        {"0.1", Kind::Real, 0.1},
        {"3.0", Kind::Real, 3.0},
        {"1E2", Kind::Real, 100.0},
        {"-0.0", Kind::Real, -0.0},
        {"18446744073709551616", Kind::Real, 18446744073709551616.0}, // past 64 bits
        {"-9223372036854775809", Kind::Real, -9223372036854775808.0},
        {"0", Kind::Integer, 0, 0},
        {"-0", Kind::Integer, 0, 0},
        {"9007199254740993", Kind::Integer, 0, 9007199254740993}, // not a double: kept exact
        {"9223372036854775807", Kind::Integer, 0, INT64_MAX},
        {"-9223372036854775808", Kind::Integer, 0, INT64_MIN},
        {"1e309", Kind::TooBig},
        {"-1.7976931348623159e308", Kind::TooBig},
        {"1" + zeros(400), Kind::TooBig},
        {"0." + zeros(400) + "1e99999999999999999999", Kind::TooBig},
        {"", Kind::Invalid},
        {"-", Kind::Invalid},
        {"01", Kind::Invalid},
        {"1.", Kind::Invalid},
        {".5", Kind::Invalid},
        {"+1", Kind::Invalid},
        {"1e", Kind::Invalid},
        {"1e+", Kind::Invalid},
        {"0x10", Kind::Invalid},
        {"inf", Kind::Invalid},
        {"NaN", Kind::Invalid},
        {"1 ", Kind::Invalid},
    };
    for (const Case& c : cases) {
        const std::string shown = c.token.substr(0, 60);
        const Number number = readNumber(c.token);
        ASSERT_EQ(number.kind, c.kind) << shown;
        if (c.kind == Kind::Real) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(number.real), std::bit_cast<std::uint64_t>(c.real))
                << shown << " read as " << number.real;
        }
        if (c.kind == Kind::Integer) {
            EXPECT_EQ(number.integer, c.integer) << shown;
        }
    }
    const Number above = readNumber("9223372036854775808");
    EXPECT_EQ(above.kind, Kind::Unsigned);
    EXPECT_EQ(above.unsignedInteger, 9223372036854775808ULL);
    EXPECT_EQ(readNumber("18446744073709551615").unsignedInteger, UINT64_MAX);
}

TEST(JsonParse, HoldsNumbersAsThePartsOfTheirType)
{
    rapidjson::Document document;
    ASSERT_FALSE(parse(document, "[3, -3, 3.0, 4294967296, 18446744073709551615, 18446744073709551616, -0E61]"));
    const auto& a = document.GetArray();
    EXPECT_TRUE(a[0].IsInt() && a[0].IsUint() && a[0].GetInt() == 3);
    EXPECT_TRUE(a[1].IsInt() && !a[1].IsUint() && a[1].GetInt() == -3);
    EXPECT_TRUE(a[2].IsDouble() && !a[2].IsInt64() && a[2].GetDouble() == 3.0);
    EXPECT_TRUE(a[3].IsInt64() && !a[3].IsUint() && a[3].GetInt64() == 4294967296);
    EXPECT_TRUE(a[4].IsUint64() && !a[4].IsInt64() && a[4].GetUint64() == UINT64_MAX);
    EXPECT_TRUE(a[5].IsDouble() && a[5].GetDouble() == 18446744073709551616.0);
    EXPECT_TRUE(a[6].IsDouble() && std::signbit(a[6].GetDouble()));
}

TEST(JsonParse, RefusesWithTheReasonAndItsPlace)
{
    struct Case {
        const char* name;
        std::string text;
        std::string fault; // empty: parses
    } const cases[] = {
        {"a NUL byte ends nothing early", std::string("{\"handshake\":{}}\0}", 18), "a NUL byte (at byte 16)"},
        {"a NUL byte inside a string", std::string("[\"a\0\"]", 6), "a NUL byte (at byte 3)"},
        {"an escaped NUL is a character", R"(["a\u0000"])", ""},
        {"a number past double", R"({"a":[1, 1e309]})", "Number too big to be stored in double. (at byte 9)"},
        {"a number past double by its digits", R"([1000e306])", "Number too big to be stored in double. (at byte 1)"},
        {"a long number past double", "[1" + zeros(400) + "]", "Number too big to be stored in double. (at byte 1)"},
        {"a long zero", "[0." + zeros(400) + "]", ""},
        {"invalid UTF-8", "[\"\xff\"]", "Invalid encoding in string. (at byte 2)"},
        {"a second value", "{} {}", "The document root must not be followed by other values. (at byte 3)"},
        {"nothing", "", "The document is empty. (at byte 0)"},
        {"NaN is not JSON", "[NaN]", "Invalid value. (at byte 1)"},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        const auto fault = parse(document, c.text);
        EXPECT_EQ(fault ? fault->text() : std::string(), c.fault) << c.name;
        if (fault) {
            EXPECT_TRUE(document.IsNull()) << c.name;
        }

        std::string copy = c.text;
        rapidjson::Document inPlace;
        const auto inPlaceFault = parseInPlace(inPlace, copy);
        EXPECT_EQ(inPlaceFault ? inPlaceFault->text() : std::string(), c.fault) << c.name << " in place";
        if (!fault) {
            EXPECT_TRUE(inPlace == document) << c.name;
        }
    }
}

TEST(JsonParse, DeepNestingDoesNotExhaustTheStack)
{
    rapidjson::Document document;
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_FALSE(parse(document, deep));
}

} // namespace
} // namespace plomvex::json
