#pragma once

// Reading JSON texts: every reader in both programs parses through here. Header-only and
// built on the standard library and RapidJSON alone, so the focus host can use it too.
//
// The parser's own number conversion is not used: with a long run of digits it reads out
// of bounds and gives wrong values without an error. The parser hands each number over
// as its text instead, and `readNumber` converts it with std::from_chars, which rounds
// correctly whatever the length. What the parser then holds is what it would hold had
// it rounded correctly: an integer as an integer where 64 bits hold it, anything else as
// a double.

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace plomvex::json {

// Strict JSON: UTF-8 validated so that texts keep their exact bytes, and iterative so
// that deeply nested input cannot exhaust the stack.
inline constexpr unsigned kStrictFlags =
    rapidjson::kParseDefaultFlags | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

// A JSON number token's value.
struct Number {
    enum class Kind {
        Integer,  // a whole number written without a fraction or an exponent, in 64 bits
        Unsigned, // as above, above the largest signed 64-bit integer
        Real,     // anything else, correctly rounded (a magnitude below the smallest
                  // double reads as zero of its sign)
        TooBig,   // beyond the largest double
        Invalid,  // not a JSON number
    };
    Kind kind = Kind::Invalid;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
};

namespace detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
inline bool isNumberToken(std::string_view token)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < n && isDigit(token[i]))
            ++i;
        return i > from;
    };
    if (i < n && token[i] == '-')
        ++i;
    if (i < n && token[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && token[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// True when a number token's magnitude is below one, read from its digits alone: where
// its first significant digit sits, moved by the exponent. `token` is a JSON number
// (see isNumberToken) other than zero. Saturates, so any exponent's length is safe.
inline bool magnitudeBelowOne(std::string_view token)
{
    std::size_t i = 0;
    if (i < token.size() && token[i] == '-')
        ++i;
    std::int64_t position = 0; // the power of ten of the first significant digit
    if (i < token.size() && token[i] != '0') {
        std::int64_t digits = 0;
        while (i < token.size() && isDigit(token[i])) {
            ++digits;
            ++i;
        }
        position = digits - 1;
    } else {
        ++i; // the integer part's single zero
        if (i < token.size() && token[i] == '.')
            ++i;
        std::int64_t zeros = 0;
        while (i < token.size() && token[i] == '0') {
            ++zeros;
            ++i;
        }
        position = -zeros - 1;
    }
    while (i < token.size() && token[i] != 'e' && token[i] != 'E')
        ++i;
    std::int64_t exponent = 0;
    if (i < token.size()) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            negative = token[i++] == '-';
        constexpr std::int64_t kCap = std::int64_t(1) << 40;
        for (; i < token.size() && isDigit(token[i]); ++i) {
            if (exponent < kCap)
                exponent = exponent * 10 + (token[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    return position + exponent < 0;
}

} // namespace detail

// Converts one JSON number token (RFC 8259 grammar; anything else is Invalid).
inline Number readNumber(std::string_view token)
{
    Number number;
    const char* const begin = token.data();
    const char* const end = begin + token.size();
    if (!detail::isNumberToken(token))
        return number;
    const bool negative = token.front() == '-';
    const bool whole = token.find_first_of(".eE") == std::string_view::npos;
    if (whole) {
        if (negative) {
            std::int64_t value = 0;
            const auto [ptr, ec] = std::from_chars(begin, end, value);
            if (ec == std::errc() && ptr == end) {
                number.kind = Number::Kind::Integer;
                number.integer = value;
                return number;
            }
        } else {
            std::uint64_t value = 0;
            const auto [ptr, ec] = std::from_chars(begin, end, value);
            if (ec == std::errc() && ptr == end) {
                if (value <= std::uint64_t(INT64_MAX)) {
                    number.kind = Number::Kind::Integer;
                    number.integer = std::int64_t(value);
                } else {
                    number.kind = Number::Kind::Unsigned;
                    number.unsignedInteger = value;
                }
                return number;
            }
        }
        // Beyond 64 bits: a double, as the parser has always given.
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The value is left unset both when it rounds to zero and when it is too big.
        if (!detail::magnitudeBelowOne(token)) {
            number.kind = Number::Kind::TooBig;
            return number;
        }
        value = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != end) {
        return number; // Invalid
    }
    number.kind = Number::Kind::Real;
    number.real = value;
    return number;
}

// Why a text is not one JSON value, and where.
struct ParseFault {
    std::string_view what; // a sentence of the parser's, or "a NUL byte"
    std::size_t offset = 0;

    std::string text() const { return std::string(what) + " (at byte " + std::to_string(offset) + ")"; }
};

namespace detail {

inline constexpr std::string_view kNulByte = "a NUL byte";

// Passes every event on to the document, numbers converted on the way.
template <typename Document>
struct NumberConverter {
    using Ch = char;
    Document& document;
    bool tooBig = false;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool)
    {
        const Number number = readNumber(std::string_view(text, length));
        switch (number.kind) {
        case Number::Kind::Integer: return document.Int64(number.integer);
        case Number::Kind::Unsigned: return document.Uint64(number.unsignedInteger);
        case Number::Kind::Real: return document.Double(number.real);
        case Number::Kind::TooBig:
        case Number::Kind::Invalid: break;
        }
        tooBig = true; // the parser passes valid tokens only
        return false;
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return document.String(text, length, copy); }
    bool StartObject() { return document.StartObject(); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return document.EndObject(count); }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return document.EndArray(count); }
};

template <unsigned Flags, typename Stream>
struct Generator {
    Stream& stream;
    rapidjson::ParseResult result {};

    template <typename Document>
    bool operator()(Document& document)
    {
        rapidjson::Reader reader;
        NumberConverter<Document> handler {document};
        result = reader.Parse<Flags | rapidjson::kParseNumbersAsStringsFlag>(stream, handler);
        // A refused number ends the parse at its first byte.
        if (handler.tooBig && result.Code() == rapidjson::kParseErrorTermination)
            result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
        return !result.IsError();
    }
};

template <typename Generator>
std::optional<ParseFault> faultOf(const Generator& generator)
{
    if (!generator.result.IsError())
        return std::nullopt;
    return ParseFault {rapidjson::GetParseError_En(generator.result.Code()), generator.result.Offset()};
}

inline std::optional<ParseFault> nulByteIn(std::string_view text)
{
    // The parser takes a NUL byte for the end of the input and would drop what follows;
    // JSON has no place for one outside an escape, so the text is not one JSON value.
    if (const std::size_t at = text.find('\0'); at != std::string_view::npos)
        return ParseFault {kNulByte, at};
    return std::nullopt;
}

} // namespace detail

// Parses `text` into `document`: nothing on success, else why not (the document is then
// left as it was). `Flags` are RapidJSON parse flags; the number flags are set here.
template <unsigned Flags = kStrictFlags>
std::optional<ParseFault> parse(rapidjson::Document& document, std::string_view text)
{
    if (auto nul = detail::nulByteIn(text))
        return nul;
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    detail::Generator<Flags, decltype(stream)> generator {stream};
    document.Populate(generator);
    return detail::faultOf(generator);
}

// As `parse`, without a copy of the text: `text` is parsed in place and left changed, and
// the document's strings point into it, so it must outlive the document.
template <unsigned Flags = kStrictFlags>
std::optional<ParseFault> parseInPlace(rapidjson::Document& document, std::string& text)
{
    if (auto nul = detail::nulByteIn(text))
        return nul;
    text.push_back('\0'); // the parser reads up to a NUL byte
    rapidjson::InsituStringStream stream(text.data());
    detail::Generator<Flags | rapidjson::kParseInsituFlag, decltype(stream)> generator {stream};
    document.Populate(generator);
    return detail::faultOf(generator);
}

} // namespace plomvex::json
