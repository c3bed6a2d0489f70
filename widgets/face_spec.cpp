/*
 * Splits a face specification into weight, slant and name by its first character alone.
 */
#include "widgets/face_spec.h"

namespace corvane {

FaceSpec parseFaceSpec(const char* spec) {
    FaceSpec face;
    if (spec == nullptr) return face;
    switch (spec[0]) {
    case ' ':
        break;
    case 'B':
    case 'b':
        face.weight = 700;
        break;
    case 'I':
    case 'i':
        face.italic = true;
        break;
    case 'P':
    case 'p':
        face.weight = 700;
        face.italic = true;
        break;
    default:
        face.name = spec;
        return face;
    }
    // A leading space shields names that start with a style letter: " Impact" stays regular
    // Impact.
    face.name = spec + 1;
    return face;
}

}  // namespace corvane
