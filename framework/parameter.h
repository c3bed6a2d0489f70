#pragma once
// Parameters: an effect's adjustable values, addressed by index through the effect.
// Each parameter registers itself with its owner when constructed; its position in the
// owner's array is its index. Values are single 32-bit words written whole, because an
// editor thread sets them while the audio thread reads them once per run.

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>

#include "framework/abi.h"

namespace corvane {

class EffectBase;

namespace ParameterKind {
inline constexpr int32_t Switch = 1;      // BoolParameter
inline constexpr int32_t Continuous = 2;  // FloatParameter
}  // namespace ParameterKind

// The flag word hosts read through parameterFlags: which kind of control the parameter is
// and, in the low byte, how a host displays its value. The display kind numbers are the ones
// a Slider uses for its display kinds. The library itself only stores and reports the word.
namespace ParameterFlags {
inline constexpr int32_t Continuous = 0x1000;  // a FloatParameter (its constructor sets this)
inline constexpr int32_t Switch = 0x2000;      // a BoolParameter
inline constexpr int32_t DisplayKindMask = 0x00FF;
}  // namespace ParameterFlags

namespace DisplayKind {
inline constexpr int32_t OnOff = 1;    // a switch
inline constexpr int32_t Volume = 4;   // a gain factor, 1 = unchanged
inline constexpr int32_t Percent = 8;  // a share from 0 to 1
}  // namespace DisplayKind

constexpr int32_t displayKindOf(int32_t flags) noexcept {
    return flags & ParameterFlags::DisplayKindMask;
}

// Marks an argument of FloatParameter's constructor as absent (its default applies).
inline constexpr float kAbsentFloat = -1000000000.0f;
inline constexpr int32_t kAbsentInt = -1000000000;
static_assert(std::bit_cast<uint32_t>(kAbsentFloat) == 0xCE6E6B28u);

class Parameter {
public:
    Parameter(EffectBase* owner, const char* name);
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    virtual Parameter* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept;  // 0
    virtual void CORVANE_SLOT_CALL setValue(float value) noexcept;         // 1
    virtual float CORVANE_SLOT_CALL value() noexcept;                      // 2
    virtual void CORVANE_SLOT_CALL setIntValue(int32_t value) noexcept;    // 3
    virtual int32_t CORVANE_SLOT_CALL intValue() noexcept;                 // 4
    virtual void CORVANE_SLOT_CALL markChanged() noexcept;                 // 5
    virtual void CORVANE_SLOT_CALL clearChanged() noexcept;                // 6
    virtual const char* CORVANE_SLOT_CALL name() noexcept;                 // 7
    virtual int32_t CORVANE_SLOT_CALL query(int32_t what) noexcept;        // 8
    virtual float CORVANE_SLOT_CALL rangeValue(int32_t kind) noexcept;     // 9
    virtual float CORVANE_SLOT_CALL step() noexcept;                       // 10
    virtual int32_t CORVANE_SLOT_CALL intAttribute() noexcept;             // 11
    virtual float CORVANE_SLOT_CALL floatAttribute() noexcept;             // 12
    virtual void CORVANE_SLOT_CALL clearRamp() noexcept;                   // 13
    virtual int32_t CORVANE_SLOT_CALL reservedValue() noexcept;            // 14

    EffectBase* owner;
    int32_t kind = 0;
    int32_t flags = 0;  // host-visible flag word; the owning effect stores the final value
    int32_t index = -1;
    int32_t tagA = -1;
    int32_t tagB = 1;
    std::atomic<int32_t> changed{1};  // set by every value change; nothing reads it

protected:
    ~Parameter() = default;
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;

    std::string name_;  // display name, behind name()
};

class BoolParameter : public Parameter {
public:
    BoolParameter(EffectBase* owner, const char* name);
    ~BoolParameter() = default;

    Parameter* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;
    // Stores 1 for any non-zero value, else 0.
    void CORVANE_SLOT_CALL setIntValue(int32_t value) noexcept override;
    int32_t CORVANE_SLOT_CALL intValue() noexcept override;

    // What intValue() returns, for the owning effect's audio thread: no slot call per run.
    int32_t current() const noexcept { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> value_{0};
};

class FloatParameter : public Parameter {
public:
    // Arguments equal to kAbsentFloat / kAbsentInt take their defaults: min 0, max 1,
    // step 0, lowerBound2 = min, upperBound2 = max, intAttribute 1, floatAttribute 1.
    // The value is stored as given, without clamping.
    FloatParameter(EffectBase* owner, const char* name, float value, float min, float max,
                   float step, float lowerBound2, float upperBound2, int32_t intAttribute,
                   float floatAttribute);
    ~FloatParameter() = default;

    Parameter* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;
    // Clamps to min ... max (NaN becomes min); a change calls markChanged.
    void CORVANE_SLOT_CALL setValue(float value) noexcept override;
    float CORVANE_SLOT_CALL value() noexcept override;
    // What value() returns, for the owning effect's audio thread: no slot call per run (in
    // 32-bit code a float comes back from a call through the x87 stack and memory).
    float current() const noexcept { return value_.load(std::memory_order_relaxed); }
    // Kind 1: upperBound2, 2: lowerBound2, 3: max, 4: min, others 0.
    float CORVANE_SLOT_CALL rangeValue(int32_t kind) noexcept override;
    float CORVANE_SLOT_CALL step() noexcept override;
    int32_t CORVANE_SLOT_CALL intAttribute() noexcept override;
    float CORVANE_SLOT_CALL floatAttribute() noexcept override;
    void CORVANE_SLOT_CALL clearRamp() noexcept override;
    int32_t CORVANE_SLOT_CALL reservedValue() noexcept override;

    // Keeps the two extra words of a FloatValue record applied in the current block, until
    // the owner's next processing call clears them (EffectBase::noteRampKept).
    void setRamp(int32_t word1, int32_t word2) noexcept;

    // Members in their fixed order.
private:
    std::atomic<float> value_;

public:
    float min;
    float max;
    float lowerBound2;
    float upperBound2;

private:
    int32_t intAttribute_;
    float floatAttribute_;
    float step_;
    int32_t reserved = 0;

public:
    int32_t ramp[2] = {0, 0};  // nothing in this library reads them
};

}  // namespace corvane
