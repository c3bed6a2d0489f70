/*
 * Supplies the behaviour of an effect's adjustable values: a base with neutral answers, a switch
 * and a clamped float. Construction registers the object with its owner, and that call yields its
 * index. A setter normalises its input, stores it only if it differs from the current value, and
 * then calls markChanged. The atomics are relaxed, so a reader gets a whole word but no ordering
 * between different words.
 */
#include "framework/parameter.h"

#include <cmath>

#include "framework/effect_base.h"

namespace corvane {

namespace {

// The fallback may itself be a member: the second bounds default to min and max, which works
// because the class declares those two first. Moving them below would read them uninitialised.
float orDefault(float argument, float fallback) {
    return argument == kAbsentFloat ? fallback : argument;
}

}  // namespace

// --- Parameter -------------------------------------------------------------------------

Parameter::Parameter(EffectBase* ownerEffect, const char* displayName)
    : owner(ownerEffect), name_(displayName != nullptr ? displayName : "") {
    // Only the base part exists at this point: kind is still 0 and a virtual call would reach
    // Parameter's own version. With no owner, index stays -1.
    if (owner != nullptr) index = owner->appendParameter(this);
}

Parameter* Parameter::destroy(int32_t flags) noexcept { return destroyObject(this, flags); }
// A parameter ignores the setter of the other kind: setValue on a switch lands here and changes
// nothing.
void Parameter::setValue(float) noexcept {}
float Parameter::value() noexcept { return 0.0f; }
void Parameter::setIntValue(int32_t) noexcept {}
int32_t Parameter::intValue() noexcept { return 0; }
void Parameter::markChanged() noexcept { changed.store(1, std::memory_order_relaxed); }
void Parameter::clearChanged() noexcept { changed.store(0, std::memory_order_relaxed); }
const char* Parameter::name() noexcept { return name_.c_str(); }
int32_t Parameter::query(int32_t) noexcept { return 0; }
float Parameter::rangeValue(int32_t) noexcept { return 0.0f; }
float Parameter::step() noexcept { return 0.0f; }
int32_t Parameter::intAttribute() noexcept { return 0; }
float Parameter::floatAttribute() noexcept { return 1.0f; }
void Parameter::clearRamp() noexcept {}
int32_t Parameter::reservedValue() noexcept { return 0; }

// --- BoolParameter ---------------------------------------------------------------------

BoolParameter::BoolParameter(EffectBase* ownerEffect, const char* displayName)
    : Parameter(ownerEffect, displayName) {
    // saveState picks the record type by kind; a parameter left at 0 gets no record.
    kind = ParameterKind::Switch;
}

Parameter* BoolParameter::destroy(int32_t flags) noexcept { return destroyObject(this, flags); }

void BoolParameter::setIntValue(int32_t newValue) noexcept {
    const int32_t normalized = newValue != 0 ? 1 : 0;
    if (normalized == value_.load(std::memory_order_relaxed)) return;
    value_.store(normalized, std::memory_order_relaxed);
    markChanged();
}

int32_t BoolParameter::intValue() noexcept { return current(); }

// --- FloatParameter --------------------------------------------------------------------

FloatParameter::FloatParameter(EffectBase* ownerEffect, const char* displayName, float initial,
                               float minimum, float maximum, float stepSize, float lower2,
                               float upper2, int32_t intAttr, float floatAttr)
    : Parameter(ownerEffect, displayName),
      value_(initial),
      min(orDefault(minimum, 0.0f)),
      max(orDefault(maximum, 1.0f)),
      lowerBound2(orDefault(lower2, min)),
      upperBound2(orDefault(upper2, max)),
      intAttribute_(intAttr == kAbsentInt ? 1 : intAttr),
      floatAttribute_(orDefault(floatAttr, 1.0f)),
      step_(orDefault(stepSize, 0.0f)) {
    kind = ParameterKind::Continuous;
    flags = ParameterFlags::Continuous;
}

Parameter* FloatParameter::destroy(int32_t flags) noexcept { return destroyObject(this, flags); }

void FloatParameter::setValue(float newValue) noexcept {
    float clamped = newValue;
    // NaN fails both range comparisons, so without its own test it would be stored.
    if (std::isnan(clamped) || clamped < min) {
        clamped = min;
    } else if (clamped > max) {
        clamped = max;
    }
    // Compared after clamping: with range 0 to 1, a first 1.5 stores 1, and a second one returns
    // here unmarked.
    if (clamped == value_.load(std::memory_order_relaxed)) return;
    value_.store(clamped, std::memory_order_relaxed);
    markChanged();
}

float FloatParameter::value() noexcept { return current(); }

float FloatParameter::rangeValue(int32_t rangeKind) noexcept {
    switch (rangeKind) {
        case 1: return upperBound2;
        case 2: return lowerBound2;
        case 3: return max;
        case 4: return min;
        default: return 0.0f;
    }
}

float FloatParameter::step() noexcept { return step_; }
int32_t FloatParameter::intAttribute() noexcept { return intAttribute_; }
float FloatParameter::floatAttribute() noexcept { return floatAttribute_; }

void FloatParameter::clearRamp() noexcept {
    ramp[0] = 0;
    ramp[1] = 0;
}

int32_t FloatParameter::reservedValue() noexcept { return reserved; }

void FloatParameter::setRamp(int32_t word1, int32_t word2) noexcept {
    ramp[0] = word1;
    ramp[1] = word2;
    // Without an owner, the words stay until clearRamp or another setRamp.
    if (owner != nullptr) owner->noteRampKept();
}

}  // namespace corvane
