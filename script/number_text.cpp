#include "script/number_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace corvane {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits off an optional leading sign; returns true when it was "-".
bool takeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// For an unsigned real text that from_chars found out of range: true when its magnitude is
// huge (overflow), false when it is tiny (underflow). Uses the decimal order of the first
// significant digit plus the exponent; out of range means that order is far from zero.
bool magnitudeIsHuge(std::string_view text) {
    std::int64_t order = 0;
    bool significant = false;
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (text[i] != '0') significant = true;
        if (significant) ++order;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (significant) continue;
            if (text[i] == '0') {
                --order;
            } else {
                significant = true;
            }
        }
    }
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string_view exponent = text.substr(i + 1);
        bool negative = takeSign(exponent);
        std::int64_t value = 0;
        for (char c : exponent) {
            if (!isDigit(c)) break;
            if (value < 1000000000) value = value * 10 + (c - '0');
        }
        order += negative ? -value : value;
    }
    return order > 0;
}

}  // namespace

std::optional<std::int32_t> decimalValue(std::string_view text) {
    bool negative = takeSign(text);
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    std::size_t count = 0;
    for (; count < text.size() && isDigit(text[count]); ++count) {
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[count] - '0');
    }
    if (count == 0) return std::nullopt;
    if (negative) {
        return static_cast<std::int32_t>(magnitude >= limit ? -limit : -magnitude);
    }
    return static_cast<std::int32_t>(magnitude >= limit ? limit - 1 : magnitude);
}

std::optional<float> realValue(std::string_view text) {
    bool negative = takeSign(text);
    // from_chars takes no leading sign and reads the longest prefix in the strtod pattern
    // (digits with an optional point, then an exponent only when it has digits). The tokens
    // handed in contain no letters other than the exponent mark, so "inf", "nan" and hex
    // floats never reach it.
    std::size_t mantissaDigits = 0;
    for (std::size_t i = 0; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
        if (isDigit(text[i])) ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;

    float value = 0.0f;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
    (void)end;
    if (status == std::errc::result_out_of_range) {
        value = magnitudeIsHuge(text) ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (status != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int32_t> hexValue(std::string_view text) {
    bool negative = takeSign(text);
    std::uint64_t magnitude = 0;
    std::size_t count = 0;
    for (; count < text.size(); ++count) {
        int digit = hexDigitValue(text[count]);
        if (digit < 0) break;
        if (magnitude <= 0xFFFFFFFFu) magnitude = magnitude * 16 + static_cast<unsigned>(digit);
    }
    if (count == 0) return std::nullopt;
    std::uint32_t bits = 0xFFFFFFFFu;
    if (magnitude <= 0xFFFFFFFFu) {
        bits = static_cast<std::uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace corvane
