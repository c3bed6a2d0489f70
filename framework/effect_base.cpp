/*
 * Holds the state and queries common to effects: a parameter list, a table of integer pairs,
 * capability records and the current audio format. Calls by parameter index go through
 * parameterAt, which turns a bad index into null so that the caller can give a neutral answer. The
 * channel and sample-rate setters first check the request against the capability records, which
 * are gathered from the concrete effect on first need. Format setters then pass the change to a
 * virtual notification, and those that return a value return its answer.
 */
#include "framework/effect_base.h"

#include <new>

#include "framework/effect_observer.h"
#include "framework/parameter.h"

namespace corvane {

namespace {

// Gives a meaningful answer only for ports 0 to 3; partnerChannelCount rejects higher ports before
// asking.
bool isInputSide(uint32_t port) { return port == 0 || port == 2; }

// Capability kind that describes the channels of a port; 0 for ports beyond the four.
int32_t channelKindOfPort(uint32_t port) {
    if (port <= 1) return CapabilityKind::MainChannels;
    if (port <= 3) return CapabilityKind::AuxChannels;
    return 0;
}

// Must equal the length of channelCount, because the range checks on that array rely on it.
constexpr uint32_t kPortCount = 4;

}  // namespace

EffectBase::EffectBase() = default;

EffectBase::~EffectBase() {
    // The concrete effect's part has already ended here, so virtual calls the observer makes on
    // this object reach no override below EffectBase. The member is cleared before the call, so an
    // attachObserver(nullptr) made from inside detached finds nothing to detach and does not
    // notify a second time.
    if (observer != nullptr) {
        EffectObserver* leaving = observer;
        observer = nullptr;
        leaving->detached(this);
    }
    keyIndex.clear();
}

// The order of these calls fixes the indices hosts use: the first parameter gets 0, the next 1.
// The list only borrows the pointers; the destructor here does not delete them.
int32_t EffectBase::appendParameter(Parameter* parameter) {
    parameters.push_back(parameter);
    return static_cast<int32_t>(parameters.size()) - 1;
}

Parameter* EffectBase::parameterAt(int32_t index) const noexcept {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= static_cast<int32_t>(parameters.size())) return nullptr;
    return parameters[static_cast<size_t>(index)];
}

// --- identity, host words, observer ---------------------------------------------------

PluginFactory* EffectBase::getFactory() noexcept { return factory; }

// The old observer is told while the member still points to it, whereas the new one is already
// stored when its attached call runs.
void EffectBase::attachObserver(EffectObserver* newObserver) noexcept {
    if (newObserver == observer) return;
    if (observer != nullptr) observer->detached(this);
    observer = newObserver;
    if (newObserver != nullptr) newObserver->attached(this);
}

int32_t EffectBase::reservedA() noexcept { return 0; }
int32_t EffectBase::reservedB() noexcept { return 0; }
int32_t EffectBase::reservedC(int32_t, int32_t) noexcept { return 0; }

int32_t EffectBase::setHostValue(int32_t value) noexcept {
    hostValue = value;
    return 1;
}
int32_t EffectBase::getHostValue() noexcept { return hostValue; }

void* EffectBase::getHostData() noexcept { return hostData; }
void EffectBase::setHostData(void* data) noexcept { hostData = data; }

int32_t EffectBase::command(const char*, int32_t*) noexcept { return 0; }

int32_t EffectBase::restart(int32_t, int32_t) noexcept {
    reset();
    return 0;
}

// --- parameters by index ---------------------------------------------------------------

int32_t EffectBase::parameterCount() noexcept { return static_cast<int32_t>(parameters.size()); }

int32_t EffectBase::parameterFlags(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->flags : 0;
}

int32_t EffectBase::parameterTagA(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->tagA : 0;
}

int32_t EffectBase::parameterTagB(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->tagB : 0;
}

const char* EffectBase::parameterName(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->name() : nullptr;
}

int32_t EffectBase::parameterQuery(int32_t index, int32_t query) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->query(query) : 0;
}

float EffectBase::parameterRange(int32_t index, int32_t kind) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->rangeValue(kind) : 0.0f;
}

float EffectBase::parameterStep(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->step() : 0.0f;
}

int32_t EffectBase::parameterIntAttribute(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->intAttribute() : 0;
}

float EffectBase::parameterFloatAttribute(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->floatAttribute() : 0.0f;
}

void EffectBase::setParameterValue(int32_t index, float value) noexcept {
    if (Parameter* p = parameterAt(index)) p->setValue(value);
}

float EffectBase::getParameterValue(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->value() : 0.0f;
}

void EffectBase::setParameterIntValue(int32_t index, int32_t value) noexcept {
    if (Parameter* p = parameterAt(index)) p->setIntValue(value);
}

int32_t EffectBase::getParameterIntValue(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->intValue() : 0;
}

int32_t EffectBase::parameterReserved(int32_t index) noexcept {
    Parameter* p = parameterAt(index);
    return p ? p->reservedValue() : 0;
}

// --- pair table ------------------------------------------------------------------------

int32_t EffectBase::pairKey(uint32_t index) noexcept {
    return index < pairKeys.size() ? pairKeys[index] : 0;
}

void EffectBase::setPairValue(uint32_t index, int32_t value) noexcept {
    // Both halves are checked because the value is written to one vector while the key that makes
    // the index valid lives in the other.
    if (index < pairKeys.size() && index < pairValues.size()) pairValues[index] = value;
}

int32_t EffectBase::pairValue(uint32_t index) noexcept {
    return index < pairValues.size() ? pairValues[index] : -1;
}

int32_t EffectBase::addPair(int32_t key, int32_t value) noexcept {
    // Make room in both halves first so that the table never ends up with one half longer.
    try {
        pairKeys.reserve(pairKeys.size() + 1);
        pairValues.reserve(pairValues.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // With capacity reserved in both vectors, neither push_back can allocate, so nothing can throw
    // outside the try block of this noexcept function. If the second reserve fails, the first has
    // changed only capacity, not contents.
    pairKeys.push_back(key);
    pairValues.push_back(value);
    lastPairIndex = static_cast<int32_t>(pairKeys.size()) - 1;
    return lastPairIndex;
}

int32_t EffectBase::storeLastPairIndex(ControlRecord* record) noexcept {
    if (record == nullptr) return 0;
    record->setInt32At(RecordOffset::PairIndex, lastPairIndex);
    return 1;
}

// Reading clears the index, while storeLastPairIndex leaves it in place. Only the newest index is
// kept: after two addPair calls on an empty table this returns 1, then -1.
int32_t EffectBase::takeLastPairIndex() noexcept {
    const int32_t taken = lastPairIndex;
    lastPairIndex = -1;
    return taken;
}

// --- capabilities and format ------------------------------------------------------------

int32_t EffectBase::addCapability(int32_t kindAndFlags, int32_t a, int32_t b, float low,
                                  float high) noexcept {
    // An exception leaving a noexcept function would end the process, so running out of memory
    // becomes the answer 0; the failed push_back leaves the earlier records intact.
    try {
        capabilities.push_back(CapabilityRecord{kindAndFlags, a, b, low, high});
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// An empty list serves as the "not yet described" mark, so an effect that appends no records is
// asked again at each query. The call cannot move into the constructor, where the concrete
// effect's override is not yet reachable.
void EffectBase::ensureCapabilities() noexcept {
    if (capabilities.empty()) describeCapabilities();
}

int32_t EffectBase::partnerChannelCount(uint32_t port, int32_t count) noexcept {
    const int32_t kind = channelKindOfPort(port);
    if (kind == 0) return 0;
    ensureCapabilities();
    const bool input = isInputSide(port);
    const int32_t preference =
        input ? CapabilityKind::PreferredForInput : CapabilityKind::PreferredForOutput;
    int32_t partner = 0;
    // A matching record with the preference flag for this side wins at once; without one, the last
    // match wins. For output count 2 with records 1 -> 2 and 2 -> 2, the answer is 2 if neither is
    // flagged, but 1 if the first is flagged as preferred for output.
    for (const CapabilityRecord& r : capabilities) {
        if (capabilityKind(r) != kind) continue;
        if ((input ? r.a : r.b) != count) continue;
        partner = input ? r.b : r.a;
        if (r.kindAndFlags & preference) return partner;
    }
    return partner;
}

// The port only selects main or auxiliary records, so ports 0 and 1 give the same answer; inCount
// is compared with the input side whichever port is passed.
int32_t EffectBase::supportsChannels(uint32_t port, int32_t inCount, int32_t outCount) noexcept {
    const int32_t kind = channelKindOfPort(port);
    if (kind == 0) return 0;
    ensureCapabilities();
    for (const CapabilityRecord& r : capabilities) {
        if (capabilityKind(r) == kind && r.a == inCount && r.b == outCount) return 1;
    }
    return 0;
}

int32_t EffectBase::supportsSampleRate(float rate) noexcept {
    ensureCapabilities();
    for (const CapabilityRecord& r : capabilities) {
        switch (capabilityKind(r)) {
            case CapabilityKind::SampleRate:
                if (sampleRatesMatch(rate, r.low)) return 1;
                break;
            case CapabilityKind::SampleRateRange:
                // Matching the ends separately widens the range by the 1 Hz tolerance: with a high
                // end of 96000, a rate of 96000.5 is accepted although it fails the plain range
                // test. NaN fails every comparison and is refused.
                if (sampleRatesMatch(rate, r.low) || sampleRatesMatch(rate, r.high) ||
                    (r.low <= rate && rate <= r.high))
                    return 1;
                break;
            default:
                break;
        }
    }
    return 0;
}

int32_t EffectBase::sampleRatesMatch(float a, float b) noexcept {
    const float difference = a - b;
    return (difference >= -1.0f && difference <= 1.0f) ? 1 : 0;
}

void EffectBase::setChannelCount(uint32_t port, int32_t count) noexcept {
    if (port >= kPortCount) return;
    // A partner count of 0 means that no record allows this count. Only the given port is changed
    // below; the port on the other side keeps its count until it is set itself.
    if (partnerChannelCount(port, count) == 0) return;
    // Repeating the current count ends here, so onChannelCountChanged runs only for a real change.
    if (channelCount[port] == count) return;
    channelCount[port] = count;
    onChannelCountChanged(port, count);
}

int32_t EffectBase::getChannelCount(uint32_t port) noexcept {
    return port < kPortCount ? channelCount[port] : 0;
}

int32_t EffectBase::channelLayout(uint32_t port, int32_t index) noexcept {
    // The port test comes first because it also keeps the array access in range.
    return (port <= 1 && channelCount[port] == 2 && index == 0) ? 1 : -1;
}

int32_t EffectBase::setSampleRate(float rate) noexcept {
    if (supportsSampleRate(rate) == 0) return 0;
    // The requested rate is stored as given, not rounded to the listed one, and before the
    // notification so that an override already reads the new value. The notification also runs
    // when the rate is unchanged.
    sampleRate = rate;
    return onSampleRateChanged();
}

float EffectBase::getSampleRate() noexcept { return sampleRate; }

int32_t EffectBase::setTempo(float beatsPerMinute) noexcept {
    // Written so that NaN, like any tempo below 10, becomes 10.
    if (!(beatsPerMinute >= 10.0f)) beatsPerMinute = 10.0f;
    tempo = beatsPerMinute;
    // The lower limit above keeps the divisor from being zero. At 44100 Hz and 120 beats per
    // minute this gives 44100 / 120 * 60 = 22050 samples.
    samplesPerBeat = sampleRate / tempo * 60.0f;
    return onTempoChanged();
}

float EffectBase::getTempo() noexcept { return tempo; }

int32_t EffectBase::getMaxBlockSize() noexcept { return maxBlockSize; }

int32_t EffectBase::setMaxBlockSize(int32_t frames) noexcept {
    // The notification runs before the store, so an override can compare the new size with the old
    // maxBlockSize. Its answer is only passed on; the size is stored whatever it is.
    const int32_t answer = onMaxBlockSizeChanged(frames);
    maxBlockSize = frames;
    return answer;
}

int32_t EffectBase::getBypass() noexcept { return currentBypass(); }

int32_t EffectBase::setBypass(int32_t value) noexcept {
    const int32_t stored = value != 0 ? 1 : 0;
    // Relaxed order is enough for a single flag that publishes no other data: the reader needs a
    // whole value, not an ordering with other writes.
    bypass.store(stored, std::memory_order_relaxed);
    return stored;
}

// --- notifications: nothing to do at this level -----------------------------------------

int32_t EffectBase::onSampleRateChanged() noexcept { return 0; }
int32_t EffectBase::onTempoChanged() noexcept { return 0; }
void EffectBase::onChannelCountChanged(uint32_t, int32_t) noexcept {}
int32_t EffectBase::onMaxBlockSizeChanged(int32_t) noexcept { return 0; }

}  // namespace corvane
