#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// Conversions of the number tokens that ScriptReader has already delimited. Each reads the
// longest prefix that forms a number, the way the C library's "%d", "%f" and "%x" conversions
// do, but independently of the process locale (a host may have set a locale whose decimal
// mark is a comma) and with defined results on overflow. An empty prefix - a sign alone, or a
// sign and a point - gives no value.

// "%d": optional sign, decimal digits. Out of range saturates to the int32 limits.
std::optional<std::int32_t> decimalValue(std::string_view text);

// "%f" into a float: optional sign, digits with at most one point (at least one digit),
// optional exponent "e"/"E" with optional sign and digits; an exponent without digits is not
// part of the number. Rounded once, straight to single precision. Overflow gives an infinity,
// underflow a zero, both with the sign of the text.
std::optional<float> realValue(std::string_view text);

// "%x": optional sign, hexadecimal digits, read as a 32-bit pattern like strtoul with a 32-bit
// long: a magnitude beyond 32 bits saturates to 0xFFFFFFFF, otherwise a leading "-" negates
// it modulo 2^32. The pattern is returned as a signed integer (0xFFFFFFFF is -1).
std::optional<std::int32_t> hexValue(std::string_view text);

}  // namespace corvane
