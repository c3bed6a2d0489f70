#pragma once

#include <array>
#include <string_view>

namespace corvane {

// A set of plain bytes, built once at compile time. The NUL byte is never a member, so the
// end of a text (its terminating NUL) never continues a word, a number or a string.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view members) {
        for (char c : members) {
            if (c != '\0') {
                members_[static_cast<unsigned char>(c)] = true;
            }
        }
    }

    constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> members_{};
};

namespace charsets {

#define CORVANE_LETTERS "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
#define CORVANE_DIGITS "0123456789"

inline constexpr CharSet identifierStart{CORVANE_LETTERS "_$@~"};
inline constexpr CharSet identifier{CORVANE_LETTERS "_$@" CORVANE_DIGITS};
inline constexpr CharSet digits{CORVANE_DIGITS};
inline constexpr CharSet numberStart{CORVANE_DIGITS "-+"};
inline constexpr CharSet hexDigits{CORVANE_DIGITS "abcdefABCDEF"};
inline constexpr CharSet hexStart{CORVANE_DIGITS "abcdefABCDEF-+"};

// Continuation sets of the word forms that take dotted names, paths and slashed names.
inline constexpr CharSet dottedName{CORVANE_LETTERS "_$@" CORVANE_DIGITS "."};
inline constexpr CharSet pathName{CORVANE_LETTERS "_$@" CORVANE_DIGITS "./"};
inline constexpr CharSet slashedName{CORVANE_LETTERS "_$@" CORVANE_DIGITS "/"};

#undef CORVANE_DIGITS
#undef CORVANE_LETTERS

}  // namespace charsets
}  // namespace corvane
