/*
 * Splits a styled name into weight, italic flag and bare face name, judging by its first character
 * only; null gives the defaults.
 */
#include "widgets/styled_face.h"

namespace corvane {

StyledFace parseStyledFace(const char* styledName) {
    StyledFace face;
    if (styledName == nullptr) return face;
    switch (styledName[0]) {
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
        // An empty string lands here too, through its terminator.
        face.name = styledName;
        return face;
    }
    face.name = styledName + 1;
    return face;
}

}  // namespace corvane
