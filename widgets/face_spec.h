#pragma once
// A face specification of Canvas::setFont: an optional style letter, then the face name.
//
//   "BArial" bold, "IArial" italic, "PArial" bold italic, " Arial" regular (either case for
//   the letters); any other first character belongs to the name: "Arial" is regular Arial,
//   "Courier" stays "Courier".

#include <cstdint>
#include <string>

namespace corvane {

struct FaceSpec {
    std::int32_t weight = 400;  // 400 regular, 700 bold
    bool italic = false;
    std::string name;

    bool operator==(const FaceSpec&) const = default;
};

FaceSpec parseFaceSpec(const char* spec);

}  // namespace corvane
