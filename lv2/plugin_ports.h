#pragma once
// The LV2 plug-in's ports: their indices, which must match lv2:index in
// corvane_headphones.ttl, and the effect parameter behind each control port. The plug-in and
// its tests share this file, so a port can only move in one place besides the .ttl, and the
// tests check the .ttl against it.

#include <cstdint>

#include "effects/headphones_parameters.h"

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
    const char* symbol;  // lv2:symbol in the .ttl
    int32_t parameter;   // index into kHeadphonesParameters

    const HeadphonesParameter& entry() const { return kHeadphonesParameters[parameter]; }
    // A switch: written to the effect as an integer value, 0 or 1.
    bool toggle() const { return entry().isSwitch(); }
};

inline constexpr ParameterPort kParameterPorts[] = {
    {kRoom, "room", HeadphonesParameterIndex::Room},
    {kGain, "gain", HeadphonesParameterIndex::Gain},
    {kWidthEnable, "width_enable", HeadphonesParameterIndex::WidthEnable},
    {kWidth, "width", HeadphonesParameterIndex::Width},
};
inline constexpr int kParameterPortCount =
    static_cast<int>(sizeof kParameterPorts / sizeof kParameterPorts[0]);

// LV2 reads a toggle as on when its value is above zero.
inline bool toggleIsOn(float value) { return value > 0.0f; }

}  // namespace corvane::lv2
