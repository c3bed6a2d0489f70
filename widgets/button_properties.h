#pragma once
// What property scripts may set on the button-like widgets, with each kind's defaults, and
// how a script reaches them. The fields are the widgets' own members: PropertySet writes
// into them directly, and what a script leaves out keeps its default.
//
//   Push, Group, Choice: "title", "backColor", "foreColor", "borderColor"
//   Check:               "title", "backColor", "foreColor", "litColor", "borderColor", "state"

#include <cstdint>

#include "script/property_set.h"
#include "script/widget_text.h"
#include "widgets/colour.h"
#include "widgets/property_script.h"

namespace corvane {

struct FaceProperties {
    WidgetText title;
    Colour backColor = 0x96979C;
    Colour foreColor = 0xFFFFFF;
    Colour borderColor = 0xADAEB3;

    explicit FaceProperties(const char* kindName) : title(kindName) {}
    void bindTo(PropertySet& set);
};

struct CheckProperties {
    WidgetText title{"Check"};
    Colour backColor = 0x96979C;
    Colour foreColor = 0x000000;
    Colour litColor = 0x88FF88;
    Colour borderColor = 0xADAEB3;
    std::int32_t state = 0;  // 0 off, any other value on

    void bindTo(PropertySet& set);
};

}  // namespace corvane
