#pragma once
// EffectBase: the data every effect carries and the behaviour of slots 1-50 that does not
// depend on the concrete effect, plus slots 51-61. Left without a body for the layers
// below: processModes (33), reset (41), processEvents (46), processAlternateA/B (47, 48),
// describeCapabilities (61).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/capability_record.h"
#include "framework/control_record.h"
#include "framework/effect_interface.h"

namespace corvane {

class Parameter;

class EffectBase : public EffectInterface {
public:
    // Slots 1-50 implemented here.
    PluginFactory* CORVANE_SLOT_CALL getFactory() noexcept override;
    void CORVANE_SLOT_CALL attachObserver(EffectObserver* observer) noexcept override;
    int32_t CORVANE_SLOT_CALL reservedA() noexcept override;
    int32_t CORVANE_SLOT_CALL loadState(RecordList* list) noexcept override;
    int32_t CORVANE_SLOT_CALL saveState(RecordList* list) noexcept override;
    int32_t CORVANE_SLOT_CALL setHostValue(int32_t value) noexcept override;
    int32_t CORVANE_SLOT_CALL getHostValue() noexcept override;
    int32_t CORVANE_SLOT_CALL parameterCount() noexcept override;
    int32_t CORVANE_SLOT_CALL parameterFlags(int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL parameterTagA(int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL pairKey(uint32_t index) noexcept override;
    void CORVANE_SLOT_CALL setPairValue(uint32_t index, int32_t value) noexcept override;
    int32_t CORVANE_SLOT_CALL pairValue(uint32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL findParameter(const char* key) noexcept override;
    int32_t CORVANE_SLOT_CALL parameterTagB(int32_t index) noexcept override;
    const char* CORVANE_SLOT_CALL parameterName(int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL parameterQuery(int32_t index, int32_t query) noexcept override;
    float CORVANE_SLOT_CALL parameterRange(int32_t index, int32_t kind) noexcept override;
    float CORVANE_SLOT_CALL parameterStep(int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL parameterIntAttribute(int32_t index) noexcept override;
    float CORVANE_SLOT_CALL parameterFloatAttribute(int32_t index) noexcept override;
    void CORVANE_SLOT_CALL setParameterValue(int32_t index, float value) noexcept override;
    float CORVANE_SLOT_CALL getParameterValue(int32_t index) noexcept override;
    void CORVANE_SLOT_CALL setParameterIntValue(int32_t index, int32_t value) noexcept override;
    int32_t CORVANE_SLOT_CALL getParameterIntValue(int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL parameterReserved(int32_t index) noexcept override;
    void CORVANE_SLOT_CALL setChannelCount(uint32_t port, int32_t count) noexcept override;
    int32_t CORVANE_SLOT_CALL getChannelCount(uint32_t port) noexcept override;
    int32_t CORVANE_SLOT_CALL partnerChannelCount(uint32_t port, int32_t count) noexcept override;
    int32_t CORVANE_SLOT_CALL supportsChannels(uint32_t port, int32_t inCount,
                                               int32_t outCount) noexcept override;
    int32_t CORVANE_SLOT_CALL channelLayout(uint32_t port, int32_t index) noexcept override;
    int32_t CORVANE_SLOT_CALL supportsSampleRate(float rate) noexcept override;
    int32_t CORVANE_SLOT_CALL reservedB() noexcept override;
    int32_t CORVANE_SLOT_CALL setSampleRate(float rate) noexcept override;
    float CORVANE_SLOT_CALL getSampleRate() noexcept override;
    int32_t CORVANE_SLOT_CALL setTempo(float beatsPerMinute) noexcept override;
    float CORVANE_SLOT_CALL getTempo() noexcept override;
    int32_t CORVANE_SLOT_CALL getMaxBlockSize() noexcept override;
    int32_t CORVANE_SLOT_CALL setMaxBlockSize(int32_t frames) noexcept override;
    int32_t CORVANE_SLOT_CALL getBypass() noexcept override;  // currentBypass()
    int32_t CORVANE_SLOT_CALL setBypass(int32_t bypass) noexcept override;
    int32_t CORVANE_SLOT_CALL command(const char* key, int32_t* value) noexcept override;
    int32_t CORVANE_SLOT_CALL restart(int32_t first, int32_t second) noexcept override;
    void* CORVANE_SLOT_CALL getHostData() noexcept override;
    void CORVANE_SLOT_CALL setHostData(void* data) noexcept override;

    // Slots 51-61, in the contract form of effect_interface.h.
    // 51 [main]: appends a (key, value) pair; answers its index, which slot 53 hands out once;
    // -1 when memory runs out (the table unchanged).
    virtual int32_t CORVANE_SLOT_CALL addPair(int32_t key, int32_t value) noexcept;
    // 52 [main]: writes the index of slot 53 into the record's first payload word; 1, or 0
    // for a null record.
    virtual int32_t CORVANE_SLOT_CALL storeLastPairIndex(ControlRecord* record) noexcept;
    // 53 [main]: the index of the last pair added, once; -1 before any and after it was taken.
    virtual int32_t CORVANE_SLOT_CALL takeLastPairIndex() noexcept;
    // 54 [main]: registers `key` for the parameter (a later registration replaces it); 1, or
    // 0 for a null argument or when memory runs out (the registry unchanged).
    virtual int32_t CORVANE_SLOT_CALL registerParameterKey(Parameter* parameter,
                                                           const char* key) noexcept;
    // 55 [main]: told after setSampleRate stored a new rate; its answer is setSampleRate's.
    // 0 here.
    virtual int32_t CORVANE_SLOT_CALL onSampleRateChanged() noexcept;
    // 56 [main]: told after setTempo; its answer is setTempo's. 0 here.
    virtual int32_t CORVANE_SLOT_CALL onTempoChanged() noexcept;
    // 57 [main]: told after setChannelCount changed a port's count. Nothing here.
    virtual void CORVANE_SLOT_CALL onChannelCountChanged(uint32_t port, int32_t count) noexcept;
    // 58 [main]: told before setMaxBlockSize stores; its answer is setMaxBlockSize's. 0 here.
    virtual int32_t CORVANE_SLOT_CALL onMaxBlockSizeChanged(int32_t frames) noexcept;
    // 59 [any]: 0.
    virtual int32_t CORVANE_SLOT_CALL reservedC(int32_t first, int32_t second) noexcept;
    // 60 [any]: 1 if the two rates lie within 1 Hz of each other, else 0.
    virtual int32_t CORVANE_SLOT_CALL sampleRatesMatch(float a, float b) noexcept;
    // 61 [main]: appends the effect's CapabilityRecords (through addCapability); called the
    // first time a capability query needs them.
    virtual void CORVANE_SLOT_CALL describeCapabilities() noexcept = 0;

    // Not slots.

    // Applies the head record of `list` and removes it: 0 for an empty list, a skipped or an
    // unknown record; 1 for Tempo and Bypass; 2 for set boundaries and values.
    int32_t applyRecord(RecordList* list) noexcept;

    // Called by FloatParameter::setRamp: some parameter now keeps ramp words, which the next
    // processing call clears. Until then the clearing costs nothing per call (it is a slot
    // call for every parameter).
    void noteRampKept() noexcept { rampsKept = true; }

    // What getBypass() answers, for the effect's own audio thread: no slot call per run.
    int32_t currentBypass() const noexcept { return bypass.load(std::memory_order_relaxed); }

    // Called by the creating factory right after construction.
    void setFactory(PluginFactory* creator) noexcept { factory = creator; }

    // Called by a Parameter's constructor: appends it and returns its index. Construction
    // of an effect may throw std::bad_alloc here; whoever creates effects catches it.
    int32_t appendParameter(Parameter* parameter);

protected:
    EffectBase();
    // Tells the observer it is detached; the arrays and the key map go with the object.
    ~EffectBase();

    // For describeCapabilities: appends one record; 0 (and the record dropped) when memory
    // runs out.
    int32_t addCapability(int32_t kindAndFlags, int32_t a, int32_t b, float low,
                          float high) noexcept;

    // Fills `capabilities` through describeCapabilities the first time it is needed.
    void ensureCapabilities() noexcept;

    // The parameter at a host-supplied index, or null when the index is out of range.
    Parameter* parameterAt(int32_t index) const noexcept;

    // Members in their fixed order.
    void* hostData = nullptr;
    EffectObserver* observer = nullptr;
    PluginFactory* factory = nullptr;
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float samplesPerBeat = 22050.0f;
    int32_t hostValue = 0;
    int32_t maxBlockSize = 0;
    // Written by an editor or host thread, read once per processing run.
    std::atomic<int32_t> bypass{0};
    int32_t channelCount[4] = {2, 2, 0, 0};
    std::vector<Parameter*> parameters;
    std::vector<int32_t> pairKeys;
    std::vector<CapabilityRecord> capabilities;
    std::vector<int32_t> pairValues;
    std::map<std::string, int32_t, std::less<>> keyIndex;
    int32_t lastPairIndex = -1;
    bool rampsKept = false;  // see noteRampKept
};

}  // namespace corvane
