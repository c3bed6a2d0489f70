#pragma once
// The LV2 plug-in's ports: their indices, which must match lv2:index in
// corvane_headphones.ttl, and the effect parameter behind each control port. The plug-in and
// its tests share this file, so a port can only move in one place besides the .ttl, and the
// tests check the .ttl against it.

#include <cstdint>

namespace corvane::lv2 {

// The plug-in's URI, as manifest.ttl and corvane_headphones.ttl name it.
inline constexpr const char* kPluginUri = "urn:corvane:headphones";

enum Port : uint32_t {
    kInLeft = 0,
    kInRight = 1,  // optional: a host that leaves it unconnected feeds both ears from the left
    kOutLeft = 2,
    kOutRight = 3,
    kRoom = 4,
    kGain = 5,
    kEnabled = 6,  // lv2:enabled: the inverse of the effect's bypass
    kWidthEnable = 7,
    kWidth = 8,
    kLatency = 9,  // output: always 0 frames
    kPortCount = 10,
};

// A control port that sets one parameter of the effect directly.
struct ParameterPort {
    Port port;
    const char* symbol;        // lv2:symbol in the .ttl
    const char* parameterKey;  // the effect's key for findParameter
    bool toggle;               // a switch: written as an integer value 0 or 1
};

inline constexpr ParameterPort kParameterPorts[] = {
    {kRoom, "room", "room", false},
    {kGain, "gain", "gain", false},
    {kWidthEnable, "width_enable", "wyde_enable", true},
    {kWidth, "width", "wyde", false},
};
inline constexpr int kParameterPortCount =
    static_cast<int>(sizeof kParameterPorts / sizeof kParameterPorts[0]);

// LV2 reads a toggle as on when its value is above zero.
inline bool toggleIsOn(float value) { return value > 0.0f; }

}  // namespace corvane::lv2
