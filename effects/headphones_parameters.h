#pragma once
// The parameters of the headphones effect, in index order: the one place where their keys,
// names, defaults, ranges, steps, attributes and flags are written. HeadphonesEffect builds
// its parameters from this table and create() checks the result against it; tests and tools
// that need the product's values read them here.

#include <array>
#include <cstdint>

#include "framework/parameter.h"

namespace corvane {

struct HeadphonesParameter {
    const char* key;   // what hosts look up with findParameter
    const char* name;  // display name
    float defaultValue;
    float min;
    float max;
    float step;
    int32_t intAttribute;
    float floatAttribute;
    int32_t flags;  // ParameterFlags: kind and display kind

    // A BoolParameter (starts off); otherwise a FloatParameter.
    constexpr bool isSwitch() const { return (flags & ParameterFlags::Switch) != 0; }
};

namespace HeadphonesParameterIndex {
inline constexpr int32_t Room = 0;
inline constexpr int32_t Gain = 1;
inline constexpr int32_t WidthEnable = 2;
inline constexpr int32_t Width = 3;
}  // namespace HeadphonesParameterIndex

inline constexpr std::array<HeadphonesParameter, 4> kHeadphonesParameters = {{
    {"room", "Virtual room", 0.3f, 0.0f, 1.0f, 0.001f, 1, 1.0f,
     ParameterFlags::Continuous | DisplayKind::Percent},
    {"gain", "Output gain", 1.0f, 0.0f, 2.0f, 0.00390625f, 3, 1.0f,
     ParameterFlags::Continuous | DisplayKind::Volume},
    {"wyde_enable", "Width enable (jet-audio specific)", 0.0f, 0.0f, 1.0f, 0.0f, 0, 1.0f,
     ParameterFlags::Switch | DisplayKind::OnOff},
    {"wyde", "Width (jet-audio specific)", 0.0f, 0.0f, 1.0f, 0.001f, 1, 1.0f,
     ParameterFlags::Continuous | DisplayKind::Percent},
}};

// A BoolParameter starts off; the table cannot ask for anything else.
static_assert(kHeadphonesParameters[HeadphonesParameterIndex::WidthEnable].isSwitch() &&
              kHeadphonesParameters[HeadphonesParameterIndex::WidthEnable].defaultValue == 0.0f);

}  // namespace corvane
