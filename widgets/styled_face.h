#pragma once
// A styled face name, as Canvas::setFont takes it: an optional style letter, then the face
// name.
//
//   "BArial" bold, "IArial" italic, "PArial" bold italic, " Arial" regular (either case for
//   the letters); any other first character belongs to the name: "Arial" is regular Arial,
//   "Courier" stays "Courier".

#include <cstdint>
#include <string>

namespace corvane {

struct StyledFace {
    std::int32_t weight = 400;  // 400 regular, 700 bold
    bool italic = false;
    std::string name;

    bool operator==(const StyledFace&) const = default;
};

StyledFace parseStyledFace(const char* styledName);

}  // namespace corvane
