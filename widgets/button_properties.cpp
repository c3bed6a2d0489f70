/*
 * Ties each field's address to the name scripts use for it, so a PropertySet bound here must not
 * write after the properties object is gone.
 */
#include "widgets/button_properties.h"

namespace corvane {

void FaceProperties::bindTo(PropertySet& set) {
    set.bindText("title", &title);
    set.bindInt("backColor", &backColor);
    set.bindInt("foreColor", &foreColor);
    set.bindInt("borderColor", &borderColor);
}

void CheckProperties::bindTo(PropertySet& set) {
    set.bindText("title", &title);
    set.bindInt("backColor", &backColor);
    set.bindInt("foreColor", &foreColor);
    set.bindInt("litColor", &litColor);
    set.bindInt("borderColor", &borderColor);
    set.bindInt("state", &state);
}

}  // namespace corvane
