#pragma once
// EffectInterface: the table of operations every effect presents to its hosts, slots 0-50
// in their fixed order. Hosts call these by position; never reorder, insert or overload.
// EffectBase (effect_base.h) adds slots 51-61, BlockEffect (block_effect.h) slot 62.
//
// Each slot's line says what it answers, its neutral answer for an index, port or request it
// does not know (such a call changes nothing), and who may call it:
//   [audio]  the host's audio thread, one block at a time;
//   [any]    any thread, also while the audio thread processes: the value is one aligned
//            32-bit word, written whole and read once per processing run;
//   [main]   the host's main thread, never while a block is being processed (set-up, format
//            negotiation, parameter sets, queries of fixed facts).
//
// Parameter indices are compared as signed numbers against parameterCount(); pair-table
// indices and ports are unsigned, so every negative value is out of range. Ports: 0 main
// input, 1 main output, 2 auxiliary input, 3 auxiliary output.

#include <cstdint>

#include "framework/abi.h"

namespace corvane {

class EffectObserver;
class PluginFactory;
class RecordList;

class EffectInterface {
public:
    // 0 [main]: ends the effect (the observer is told detached); frees the storage when bit 0
    // of flags is set; returns the object's former address.
    virtual EffectInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept;
    // 1 [any]: the factory that created the effect; null if none.
    virtual PluginFactory* CORVANE_SLOT_CALL getFactory() noexcept = 0;
    // 2 [main]: makes `observer` (may be null) the listener: the old one is told detached, the
    // new one attached; the same observer again does nothing.
    virtual void CORVANE_SLOT_CALL attachObserver(EffectObserver* observer) noexcept = 0;
    // 3 [any]: 0.
    virtual int32_t CORVANE_SLOT_CALL reservedA() noexcept = 0;
    // 4 [main]: applies a parameter set read from `list` (records leave the list); 1.
    virtual int32_t CORVANE_SLOT_CALL loadState(RecordList* list) noexcept = 0;
    // 5 [main]: appends the whole parameter set to `list`; 1.
    virtual int32_t CORVANE_SLOT_CALL saveState(RecordList* list) noexcept = 0;
    // 6 [main]: stores an integer the host reads back with slot 7; 1.
    virtual int32_t CORVANE_SLOT_CALL setHostValue(int32_t value) noexcept = 0;
    // 7 [main]: the integer of slot 6; 0 before any.
    virtual int32_t CORVANE_SLOT_CALL getHostValue() noexcept = 0;
    // 8 [any]: how many parameters the effect has; indices run from 0 below it.
    virtual int32_t CORVANE_SLOT_CALL parameterCount() noexcept = 0;
    // 9 [any]: the parameter's flags (kind and display hints); 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterFlags(int32_t index) noexcept = 0;
    // 10 [any]: the parameter's tag A; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterTagA(int32_t index) noexcept = 0;
    // 11 [main]: key of pair `index`; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL pairKey(uint32_t index) noexcept = 0;
    // 12 [main]: sets the value of pair `index`; nothing out of range.
    virtual void CORVANE_SLOT_CALL setPairValue(uint32_t index, int32_t value) noexcept = 0;
    // 13 [main]: value of pair `index`; -1 out of range.
    virtual int32_t CORVANE_SLOT_CALL pairValue(uint32_t index) noexcept = 0;
    // 14 [any]: the index of the parameter registered under `key`; -1 for an unknown or null key.
    virtual int32_t CORVANE_SLOT_CALL findParameter(const char* key) noexcept = 0;
    // 15 [any]: the parameter's tag B; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterTagB(int32_t index) noexcept = 0;
    // 16 [any]: the parameter's display name, valid as long as the effect; null out of range.
    virtual const char* CORVANE_SLOT_CALL parameterName(int32_t index) noexcept = 0;
    // 17 [any]: the parameter's answer to `query`; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterQuery(int32_t index, int32_t query) noexcept = 0;
    // 18 [any]: one end or mark of the parameter's range, chosen by `kind`; 0.0 out of range.
    virtual float CORVANE_SLOT_CALL parameterRange(int32_t index, int32_t kind) noexcept = 0;
    // 19 [any]: the parameter's step; 0.0 out of range.
    virtual float CORVANE_SLOT_CALL parameterStep(int32_t index) noexcept = 0;
    // 20 [any]: the parameter's integer attribute; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterIntAttribute(int32_t index) noexcept = 0;
    // 21 [any]: the parameter's float attribute; 0.0 out of range.
    virtual float CORVANE_SLOT_CALL parameterFloatAttribute(int32_t index) noexcept = 0;
    // 22 [any]: sets the parameter (the next processing run reads it); nothing out of range.
    virtual void CORVANE_SLOT_CALL setParameterValue(int32_t index, float value) noexcept = 0;
    // 23 [any]: the parameter's value; 0.0 out of range.
    virtual float CORVANE_SLOT_CALL getParameterValue(int32_t index) noexcept = 0;
    // 24 [any]: sets the parameter from an integer; nothing out of range.
    virtual void CORVANE_SLOT_CALL setParameterIntValue(int32_t index, int32_t value) noexcept = 0;
    // 25 [any]: the parameter's value as an integer; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL getParameterIntValue(int32_t index) noexcept = 0;
    // 26 [any]: the parameter's reserved word; 0 out of range.
    virtual int32_t CORVANE_SLOT_CALL parameterReserved(int32_t index) noexcept = 0;
    // 27 [main]: sets the port's channel count if the effect supports it with some partner;
    // an unsupported count or a port above 3 changes nothing.
    virtual void CORVANE_SLOT_CALL setChannelCount(uint32_t port, int32_t count) noexcept = 0;
    // 28 [main]: the port's channel count; 0 for a port above 3.
    virtual int32_t CORVANE_SLOT_CALL getChannelCount(uint32_t port) noexcept = 0;
    // 29 [main]: the channel count the other side of `port` takes with `count`; 0 when the
    // effect supports no such configuration or the port is above 3.
    virtual int32_t CORVANE_SLOT_CALL partnerChannelCount(uint32_t port, int32_t count) noexcept = 0;
    // 30 [main]: 1 if the effect processes inCount -> outCount channels on the ports of
    // `port`'s pair (0/1 main, 2/3 auxiliary), else 0.
    virtual int32_t CORVANE_SLOT_CALL supportsChannels(uint32_t port, int32_t inCount,
                                                       int32_t outCount) noexcept = 0;
    // 31 [main]: 1 for index 0 of a main port with two channels; -1 otherwise.
    virtual int32_t CORVANE_SLOT_CALL channelLayout(uint32_t port, int32_t index) noexcept = 0;
    // 32 [main]: 1 if the effect runs at `rate` Hz (within 1 Hz of a listed rate or range
    // end), else 0.
    virtual int32_t CORVANE_SLOT_CALL supportsSampleRate(float rate) noexcept = 0;
    // 33 [main]: the processing modes the effect offers; 1: processEvents.
    virtual int32_t CORVANE_SLOT_CALL processModes() noexcept = 0;
    // 34 [any]: 0.
    virtual int32_t CORVANE_SLOT_CALL reservedB() noexcept = 0;
    // 35 [main]: switches to a supported rate and answers the effect's restart (1 for the
    // headphones effect); an unsupported rate answers 0 and keeps the old one.
    virtual int32_t CORVANE_SLOT_CALL setSampleRate(float rate) noexcept = 0;
    // 36 [any]: the current sample rate in Hz; 44100 at first.
    virtual float CORVANE_SLOT_CALL getSampleRate() noexcept = 0;
    // 37 [main]: stores the tempo (at least 10 beats per minute); answers the effect's notice.
    virtual int32_t CORVANE_SLOT_CALL setTempo(float beatsPerMinute) noexcept = 0;
    // 38 [any]: the tempo in beats per minute; 120 at first.
    virtual float CORVANE_SLOT_CALL getTempo() noexcept = 0;
    // 39 [any]: the largest block the host announced, in frames; 0 at first.
    virtual int32_t CORVANE_SLOT_CALL getMaxBlockSize() noexcept = 0;
    // 40 [main]: announces the largest block to come, before it comes; answers the effect's
    // notice (0 unless the effect says otherwise).
    virtual int32_t CORVANE_SLOT_CALL setMaxBlockSize(int32_t frames) noexcept = 0;
    // 41 [main]: clears all audio state (delay lines, filters) for the current format; 1.
    virtual int32_t CORVANE_SLOT_CALL reset() noexcept = 0;
    // 42 [any]: 1 while bypassed, else 0.
    virtual int32_t CORVANE_SLOT_CALL getBypass() noexcept = 0;
    // 43 [any]: bypass on for any non-zero argument; returns the stored 0 or 1.
    virtual int32_t CORVANE_SLOT_CALL setBypass(int32_t bypass) noexcept = 0;
    // 44 [main]: a host-specific command by key, reading or writing *value; 1 if the key is
    // known, 0 (and *value untouched) otherwise.
    virtual int32_t CORVANE_SLOT_CALL command(const char* key, int32_t* value) noexcept = 0;
    // 45 [main]: reset(), arguments ignored; 0.
    virtual int32_t CORVANE_SLOT_CALL restart(int32_t first, int32_t second) noexcept = 0;
    // 46 [audio]: processes `frames` frames from `position`, applying the records of `records`
    // (may be null) at their frames; 1. in and out are arrays of channel pointers (ports 0 and
    // 1); sample k of a channel is at its pointer + k * stride floats.
    virtual int32_t CORVANE_SLOT_CALL processEvents(int64_t position, float* const* in,
                                                    int32_t inStride, float* const* out,
                                                    int32_t outStride, RecordList* records,
                                                    int32_t frames) noexcept = 0;
    // 47 [audio]: another processing mode, same arguments; 0 and nothing processed unless the
    // effect offers it.
    virtual int32_t CORVANE_SLOT_CALL processAlternateA(int64_t position, float* const* in,
                                                        int32_t inStride, float* const* out,
                                                        int32_t outStride, RecordList* records,
                                                        int32_t frames) noexcept = 0;
    // 48 [audio]: as 47.
    virtual int32_t CORVANE_SLOT_CALL processAlternateB(int64_t position, float* const* in,
                                                        int32_t inStride, float* const* out,
                                                        int32_t outStride, RecordList* records,
                                                        int32_t frames) noexcept = 0;
    // 49 [main]: the pointer of slot 50; null before any.
    virtual void* CORVANE_SLOT_CALL getHostData() noexcept = 0;
    // 50 [main]: stores a pointer the host reads back with slot 49; the effect never uses it.
    virtual void CORVANE_SLOT_CALL setHostData(void* data) noexcept = 0;

protected:
    EffectInterface() = default;
    ~EffectInterface() = default;
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;
    EffectInterface(const EffectInterface&) = delete;
    EffectInterface& operator=(const EffectInterface&) = delete;
};

}  // namespace corvane
