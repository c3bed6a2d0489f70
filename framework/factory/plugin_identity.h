#pragma once
// What the plug-in says about itself: the information texts of infoString and the GUIDs under
// which the plug-in is registered with each host player. Constants with static lifetime; the
// preset store, the jetAudio plug-in and the editor read them through the factory.

#include <array>
#include <cstdint>

#include "corvane_version.h"
#include "framework/plugin_factory.h"

namespace corvane {

inline constexpr std::array<const char*, 8> kInfoTexts = {
    "corvane-zozeriz-1a",
    "Corvane Headphones",
    "1.0a",  // the text hosts have always been given; the release number is CORVANE_VERSION_STRING
    "Headphones",
    "Corvane",
    "https://corvane.example/headphones",
    "High quality room reverberation for headphones",
    CORVANE_COPYRIGHT ", MIT licence",
};
static_assert(kInfoTexts.size() == InfoIndex::RightsNotice + 1);

struct HostGuidEntry {
    const char* key;
    Guid guid;
};

// Looked up in this order; the first whole-text match wins. The numbers are the usual
// 8-4-4-4-12 notation split into the GUID's fields.
inline constexpr std::array<HostGuidEntry, 5> kHostGuids = {{
    // Winamp 3: A9AAFE45-D91F-492A-9D1C-312EF1E760CC
    {"w3guid", {0xA9AAFE45, 0xD91F, 0x492A, {0x9D, 0x1C, 0x31, 0x2E, 0xF1, 0xE7, 0x60, 0xCC}}},
    // Windows Media Player: CE467EB8-492B-48A2-9E2B-132DD4C47203
    {"wmpguid1", {0xCE467EB8, 0x492B, 0x48A2, {0x9E, 0x2B, 0x13, 0x2D, 0xD4, 0xC4, 0x72, 0x03}}},
    // Windows Media Player: 56C0288E-D6D8-4CDF-9824-1153C338D959
    {"wmpguid2", {0x56C0288E, 0xD6D8, 0x4CDF, {0x98, 0x24, 0x11, 0x53, 0xC3, 0x38, 0xD9, 0x59}}},
    // Windows Media Player: A1CA31E3-2CD9-496F-AD6D-27C06EC164AF
    {"wmpguid3", {0xA1CA31E3, 0x2CD9, 0x496F, {0xAD, 0x6D, 0x27, 0xC0, 0x6E, 0xC1, 0x64, 0xAF}}},
    // Sonique: the same GUID as "wmpguid3".
    {"soniqueguid",
     {0xA1CA31E3, 0x2CD9, 0x496F, {0xAD, 0x6D, 0x27, 0xC0, 0x6E, 0xC1, 0x64, 0xAF}}},
}};

// The factory interface version that version() reports.
inline constexpr int32_t kFactoryVersion = 256;

}  // namespace corvane
