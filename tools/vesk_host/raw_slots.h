#pragma once
// How a VESK host wrapper built by another compiler sees our objects: a pointer whose first
// word points at a table of thiscall functions, called by position. Nothing here includes the
// library's class headers; the slot numbers below are the host's own copy of the contract.
//
// i686 Windows only.

#if !defined(_WIN32) || !defined(__i386__)
#error "raw_slots.h is for the 32-bit Windows build"
#endif

#include <cstdint>

namespace vesk_host {

#define VESK_THISCALL __attribute__((thiscall))

// Calls slot `slot` of `object`'s table with `object` as the hidden first argument. R and A
// must be the slot's exact result and argument types (int32_t, uint32_t, float, int64_t,
// pointers), since they decide the stack layout and where the result comes back.
template <class R, class... A>
R callSlot(void* object, unsigned slot, A... args) {
    using Function = R(VESK_THISCALL*)(void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

// cdecl, the caller removes the argument.
using GetVeskFunction = void*(__attribute__((cdecl))*)(int32_t request);

namespace factory_slot {
enum : unsigned {
    destroy = 0,       // (int32 flags) -> object
    version = 1,       // () -> int32
    infoString = 2,    // (uint32 index) -> const char*
    createEffect = 3,  // () -> effect
    createEditor = 4,  // () -> editor
    hostGuid = 5,      // (const char* key, 16-byte out) -> int32
};
}

namespace editor_slot {
enum : unsigned {
    destroy = 0,       // (int32 flags) -> object
    getFactory = 1,    // () -> factory
    attachEffect = 2,  // (effect) -> int32 1
    getWidth = 3,      // () -> int32 pixels
    getHeight = 4,     // () -> int32 pixels
    reservedA = 5,     // () -> int32 0
    getTitle = 6,      // () -> const char*
    createPanel = 7,   // (HWND parent, int32 x, y, width, height) -> int32 1
    refresh = 8,       // () -> int32 1
    reservedB = 9,     // (int32, int32) -> int32 0
};
}

namespace effect_slot {
enum : unsigned {
    destroy = 0,
    getFactory = 1,
    attachObserver = 2,
    reservedA = 3,
    loadState = 4,
    saveState = 5,
    setHostValue = 6,
    getHostValue = 7,
    parameterCount = 8,
    parameterFlags = 9,
    parameterTagA = 10,
    pairKey = 11,
    setPairValue = 12,
    pairValue = 13,
    findParameter = 14,
    parameterTagB = 15,
    parameterName = 16,
    parameterQuery = 17,
    parameterRange = 18,
    parameterStep = 19,
    parameterIntAttribute = 20,
    parameterFloatAttribute = 21,
    setParameterValue = 22,
    getParameterValue = 23,
    setParameterIntValue = 24,
    getParameterIntValue = 25,
    parameterReserved = 26,
    setChannelCount = 27,
    getChannelCount = 28,
    partnerChannelCount = 29,
    supportsChannels = 30,
    channelLayout = 31,
    supportsSampleRate = 32,
    processModes = 33,
    reservedB = 34,
    setSampleRate = 35,
    getSampleRate = 36,
    setTempo = 37,
    getTempo = 38,
    getMaxBlockSize = 39,
    setMaxBlockSize = 40,
    reset = 41,
    getBypass = 42,
    setBypass = 43,
    command = 44,
    restart = 45,
    processEvents = 46,
    processAlternateA = 47,
    processAlternateB = 48,
    getHostData = 49,
    setHostData = 50,
    addPair = 51,
    storeLastPairIndex = 52,
    takeLastPairIndex = 53,
    registerParameterKey = 54,
    onSampleRateChanged = 55,
    onTempoChanged = 56,
    onChannelCountChanged = 57,
    onMaxBlockSizeChanged = 58,
    reservedC = 59,
    sampleRatesMatch = 60,
    describeCapabilities = 61,
    processBlock = 62,
};
}

}  // namespace vesk_host
