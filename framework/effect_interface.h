#pragma once
// EffectInterface: the table of operations every effect presents to its hosts, slots 0-50
// in their fixed order. Hosts call these by position; never reorder, insert or overload.
// EffectBase (effect_base.h) adds slots 51-61, BlockEffect (block_effect.h) slot 62.
//
// Parameter indices are compared as signed numbers against parameterCount(); pair-table
// indices and ports are unsigned, so every negative value is out of range.

#include <cstdint>

#include "framework/abi.h"

namespace corvane {

class EffectObserver;
class PluginFactory;
class RecordList;

class EffectInterface {
public:
    virtual EffectInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept;  // 0
    virtual PluginFactory* CORVANE_SLOT_CALL getFactory() noexcept = 0;           // 1
    virtual void CORVANE_SLOT_CALL attachObserver(EffectObserver* observer) noexcept = 0;  // 2
    virtual int32_t CORVANE_SLOT_CALL reservedA() noexcept = 0;                   // 3
    virtual int32_t CORVANE_SLOT_CALL loadState(RecordList* list) noexcept = 0;   // 4
    virtual int32_t CORVANE_SLOT_CALL saveState(RecordList* list) noexcept = 0;   // 5
    virtual int32_t CORVANE_SLOT_CALL setHostValue(int32_t value) noexcept = 0;   // 6
    virtual int32_t CORVANE_SLOT_CALL getHostValue() noexcept = 0;                // 7
    virtual int32_t CORVANE_SLOT_CALL parameterCount() noexcept = 0;              // 8
    virtual int32_t CORVANE_SLOT_CALL parameterFlags(int32_t index) noexcept = 0;  // 9
    virtual int32_t CORVANE_SLOT_CALL parameterTagA(int32_t index) noexcept = 0;   // 10
    virtual int32_t CORVANE_SLOT_CALL pairKey(uint32_t index) noexcept = 0;        // 11
    virtual void CORVANE_SLOT_CALL setPairValue(uint32_t index, int32_t value) noexcept = 0;  // 12
    virtual int32_t CORVANE_SLOT_CALL pairValue(uint32_t index) noexcept = 0;      // 13
    virtual int32_t CORVANE_SLOT_CALL findParameter(const char* key) noexcept = 0;  // 14
    virtual int32_t CORVANE_SLOT_CALL parameterTagB(int32_t index) noexcept = 0;   // 15
    virtual const char* CORVANE_SLOT_CALL parameterName(int32_t index) noexcept = 0;  // 16
    virtual int32_t CORVANE_SLOT_CALL parameterQuery(int32_t index, int32_t query) noexcept = 0;  // 17
    virtual float CORVANE_SLOT_CALL parameterRange(int32_t index, int32_t kind) noexcept = 0;  // 18
    virtual float CORVANE_SLOT_CALL parameterStep(int32_t index) noexcept = 0;     // 19
    virtual int32_t CORVANE_SLOT_CALL parameterIntAttribute(int32_t index) noexcept = 0;  // 20
    virtual float CORVANE_SLOT_CALL parameterFloatAttribute(int32_t index) noexcept = 0;  // 21
    virtual void CORVANE_SLOT_CALL setParameterValue(int32_t index, float value) noexcept = 0;  // 22
    virtual float CORVANE_SLOT_CALL getParameterValue(int32_t index) noexcept = 0;  // 23
    virtual void CORVANE_SLOT_CALL setParameterIntValue(int32_t index, int32_t value) noexcept = 0;  // 24
    virtual int32_t CORVANE_SLOT_CALL getParameterIntValue(int32_t index) noexcept = 0;  // 25
    virtual int32_t CORVANE_SLOT_CALL parameterReserved(int32_t index) noexcept = 0;  // 26
    virtual void CORVANE_SLOT_CALL setChannelCount(uint32_t port, int32_t count) noexcept = 0;  // 27
    virtual int32_t CORVANE_SLOT_CALL getChannelCount(uint32_t port) noexcept = 0;  // 28
    virtual int32_t CORVANE_SLOT_CALL partnerChannelCount(uint32_t port, int32_t count) noexcept = 0;  // 29
    virtual int32_t CORVANE_SLOT_CALL supportsChannels(uint32_t port, int32_t inCount,
                                                       int32_t outCount) noexcept = 0;  // 30
    virtual int32_t CORVANE_SLOT_CALL channelLayout(uint32_t port, int32_t index) noexcept = 0;  // 31
    virtual int32_t CORVANE_SLOT_CALL supportsSampleRate(float rate) noexcept = 0;  // 32
    virtual int32_t CORVANE_SLOT_CALL processModes() noexcept = 0;                 // 33
    virtual int32_t CORVANE_SLOT_CALL reservedB() noexcept = 0;                    // 34
    virtual int32_t CORVANE_SLOT_CALL setSampleRate(float rate) noexcept = 0;      // 35
    virtual float CORVANE_SLOT_CALL getSampleRate() noexcept = 0;                  // 36
    virtual int32_t CORVANE_SLOT_CALL setTempo(float beatsPerMinute) noexcept = 0;  // 37
    virtual float CORVANE_SLOT_CALL getTempo() noexcept = 0;                       // 38
    virtual int32_t CORVANE_SLOT_CALL getMaxBlockSize() noexcept = 0;              // 39
    virtual int32_t CORVANE_SLOT_CALL setMaxBlockSize(int32_t frames) noexcept = 0;  // 40
    virtual int32_t CORVANE_SLOT_CALL reset() noexcept = 0;                        // 41
    virtual int32_t CORVANE_SLOT_CALL getBypass() noexcept = 0;                    // 42
    virtual int32_t CORVANE_SLOT_CALL setBypass(int32_t bypass) noexcept = 0;      // 43
    virtual int32_t CORVANE_SLOT_CALL command(const char* key, int32_t* value) noexcept = 0;  // 44
    virtual int32_t CORVANE_SLOT_CALL restart(int32_t first, int32_t second) noexcept = 0;  // 45
    // 46: in and out are arrays of channel pointers (ports 0 and 1); sample k of a channel
    // is at its pointer + k * stride floats.
    virtual int32_t CORVANE_SLOT_CALL processEvents(int64_t position, float* const* in,
                                                    int32_t inStride, float* const* out,
                                                    int32_t outStride, RecordList* records,
                                                    int32_t frames) noexcept = 0;
    virtual int32_t CORVANE_SLOT_CALL processAlternateA(int64_t position, float* const* in,
                                                        int32_t inStride, float* const* out,
                                                        int32_t outStride, RecordList* records,
                                                        int32_t frames) noexcept = 0;  // 47
    virtual int32_t CORVANE_SLOT_CALL processAlternateB(int64_t position, float* const* in,
                                                        int32_t inStride, float* const* out,
                                                        int32_t outStride, RecordList* records,
                                                        int32_t frames) noexcept = 0;  // 48
    virtual void* CORVANE_SLOT_CALL getHostData() noexcept = 0;                    // 49
    virtual void CORVANE_SLOT_CALL setHostData(void* data) noexcept = 0;           // 50

protected:
    EffectInterface() = default;
    ~EffectInterface() = default;
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;
    EffectInterface(const EffectInterface&) = delete;
    EffectInterface& operator=(const EffectInterface&) = delete;
};

}  // namespace corvane
