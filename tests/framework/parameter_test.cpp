/*
 * Checks how float and switch parameters take, limit and report values, using the members of a
 * TestEffect or single parameters built with one as owner. Values go in through the parameter's
 * own setters or the effect's setter by index and are read back. Each test builds its own effect,
 * so no value carries over from one test to the next. Where the changed word matters, a test
 * clears it by hand first, so that an expectation sees only the writes since then.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/parameter.h"
#include "tests/framework/test_effect.h"

namespace corvane {
namespace {

using test::TestEffect;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SetValueCase {
    int32_t index;
    float input;
    float stored;
};

TEST(Parameter, SetValueClampsAndTurnsNaNIntoTheMinimum) {
    const SetValueCase cases[] = {
        {0, 1.5f, 1.0f}, {0, -0.2f, 0.0f}, {0, kNaN, 0.0f},  {0, 0.5f, 0.5f},
        {1, 4.0f, 4.0f}, {1, 4.5f, 4.0f},  {1, -kNaN, 0.0f}, {1, -1e30f, 0.0f},
        {3, std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const SetValueCase& c : cases) {
        // A fresh effect puts mix back at 0.25 for each case. With a shared one, a NaN that was
        // merely ignored would pass, because the -0.2f case before it had already left 0 behind.
        TestEffect effect;
        effect.setParameterValue(c.index, c.input);
        // Comparing bits tells -0.0f from 0.0f, which == treats as equal, so a minimum stored with
        // the wrong sign fails.
        EXPECT_EQ(std::bit_cast<uint32_t>(effect.getParameterValue(c.index)),
                  std::bit_cast<uint32_t>(c.stored))
            << "index " << c.index << " input " << c.input;
    }
}

TEST(Parameter, OnlyARealChangeMarksChanged) {
    TestEffect effect;
    EXPECT_EQ(effect.mix.changed.load(), 1);  // a new parameter counts as changed
    effect.mix.clearChanged();
    effect.mix.setValue(0.25f);  // the current value
    effect.mix.setValue(-0.0f);  // clamps to 0 ...
    EXPECT_EQ(effect.mix.changed.load(), 1);  // ... which is a change
    effect.mix.clearChanged();
    effect.mix.setValue(0.0f);
    effect.mix.setValue(kNaN);  // becomes the minimum, which it already is
    EXPECT_EQ(effect.mix.changed.load(), 0);

    effect.active.clearChanged();
    effect.active.setIntValue(0);
    EXPECT_EQ(effect.active.changed.load(), 0);
    // A negative integer turns the switch on like any other nonzero one. Clamping -3 to 0 would
    // have been no change from the 0 already there.
    effect.active.setIntValue(-3);
    EXPECT_EQ(effect.active.changed.load(), 1);
}

TEST(Parameter, SwitchAndContinuousIgnoreTheOtherKindOfValue) {
    TestEffect effect;
    effect.active.setIntValue(5);
    EXPECT_EQ(effect.active.intValue(), 1);
    effect.active.setValue(0.0f);  // a float value on a switch is ignored
    EXPECT_EQ(effect.active.intValue(), 1);
    effect.active.setIntValue(0);
    // The float is tried with the switch on and then off, so a setValue that forced either state
    // would show in one of the two.
    effect.active.setValue(1.0f);
    EXPECT_EQ(effect.active.intValue(), 0);
    EXPECT_EQ(effect.active.value(), 0.0f);

    effect.level.setIntValue(0);  // an integer value on a continuous parameter is ignored
    EXPECT_EQ(effect.level.value(), 1.0f);
    EXPECT_EQ(effect.level.intValue(), 0);
    EXPECT_EQ(effect.mix.intValue(), 0);
}

TEST(Parameter, RangeKinds) {
    TestEffect effect;
    const struct {
        int32_t kind;
        float expected;
    } cases[] = {{1, 4.0f}, {2, 0.0f}, {3, 4.0f}, {4, 0.0f}, {0, 0.0f}, {5, 0.0f}, {7, 0.0f},
                 {-1, 0.0f}};
    // level runs from 0 to 4 and gives no second bounds, so kinds 1 and 3 both answer 4 and kinds
    // 2 and 4 both answer 0. A kind outside 1 to 4 answers 0.
    for (const auto& c : cases) {
        EXPECT_EQ(effect.level.rangeValue(c.kind), c.expected) << "kind " << c.kind;
    }
    EXPECT_EQ(effect.active.rangeValue(3), 0.0f);
}

TEST(Parameter, AbsentArgumentsTakeTheirDefaults) {
    TestEffect owner;
    // After the name come the initial value, minimum, maximum, step, second minimum, second
    // maximum, integer attribute and float attribute.
    FloatParameter allAbsent(&owner, "a", 0.25f, kAbsentFloat, kAbsentFloat, kAbsentFloat,
                             kAbsentFloat, kAbsentFloat, kAbsentInt, kAbsentFloat);
    EXPECT_EQ(allAbsent.rangeValue(4), 0.0f);
    EXPECT_EQ(allAbsent.rangeValue(3), 1.0f);
    EXPECT_EQ(allAbsent.rangeValue(2), 0.0f);
    EXPECT_EQ(allAbsent.rangeValue(1), 1.0f);
    EXPECT_EQ(allAbsent.step(), 0.0f);
    EXPECT_EQ(allAbsent.intAttribute(), 1);
    EXPECT_EQ(allAbsent.floatAttribute(), 1.0f);

    // The second bounds default to the range as given, not to 0 and 1.
    FloatParameter secondBounds(&owner, "b", 3.0f, 2.0f, 5.0f, 0.5f, kAbsentFloat, kAbsentFloat,
                                7, 0.75f);
    EXPECT_EQ(secondBounds.rangeValue(2), 2.0f);
    EXPECT_EQ(secondBounds.rangeValue(1), 5.0f);

    FloatParameter given(&owner, "c", 3.0f, 2.0f, 5.0f, 0.5f, 2.5f, 4.5f, 7, 0.75f);
    EXPECT_EQ(given.rangeValue(2), 2.5f);
    EXPECT_EQ(given.rangeValue(1), 4.5f);
    EXPECT_EQ(given.step(), 0.5f);
    EXPECT_EQ(given.intAttribute(), 7);
    EXPECT_EQ(given.floatAttribute(), 0.75f);
}

TEST(Parameter, InitialValueIsNotClamped) {
    TestEffect owner;
    FloatParameter p(&owner, "p", 5.0f, 0.0f, 1.0f, kAbsentFloat, kAbsentFloat, kAbsentFloat,
                     kAbsentInt, kAbsentFloat);
    EXPECT_EQ(p.value(), 5.0f);
    // The value is clamped before it is compared with the current one. Writing the same 5
    // therefore still moves the parameter to 1.
    p.setValue(5.0f);
    EXPECT_EQ(p.value(), 1.0f);
}

TEST(Parameter, RegistersItselfAtTheNextIndexWithItsInitialMembers) {
    TestEffect effect;
    EXPECT_EQ(effect.parameterCount(), 4);
    // Members are constructed in the order of their declaration and each takes the next index, so
    // reordering them in TestEffect renumbers them.
    const Parameter* expected[] = {&effect.mix, &effect.level, &effect.active, &effect.spread};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i]->index, i);
        EXPECT_EQ(expected[i]->owner, &effect);
        EXPECT_EQ(expected[i]->tagA, -1);
        EXPECT_EQ(expected[i]->tagB, 1);
    }
    EXPECT_EQ(effect.mix.kind, ParameterKind::Continuous);
    EXPECT_EQ(effect.active.kind, ParameterKind::Switch);

    FloatParameter late(&effect, "late", 0.0f, 0.0f, 1.0f, kAbsentFloat, kAbsentFloat,
                        kAbsentFloat, kAbsentInt, kAbsentFloat);
    EXPECT_EQ(late.index, 4);
    // Only the bare kind is set here; the display kinds of mix, level and active are added later
    // by the TestEffect constructor.
    EXPECT_EQ(late.flags, ParameterFlags::Continuous);
    EXPECT_EQ(effect.parameterCount(), 5);
}

TEST(Parameter, ClearRampOnlyTouchesContinuousParameters) {
    TestEffect effect;
    effect.mix.setRamp(3, 4);
    effect.mix.clearRamp();
    EXPECT_EQ(effect.mix.ramp[0], 0);
    EXPECT_EQ(effect.mix.ramp[1], 0);
    EXPECT_EQ(effect.mix.reservedValue(), 0);
    EXPECT_EQ(effect.active.floatAttribute(), 1.0f);
    EXPECT_EQ(effect.active.step(), 0.0f);
    EXPECT_EQ(effect.active.intAttribute(), 0);
    EXPECT_EQ(effect.active.query(1), 0);
}

TEST(Parameter, DestroyWithoutFreeingEndsAnObjectInPlace) {
    TestEffect owner;
    alignas(FloatParameter) unsigned char storage[sizeof(FloatParameter)];
    auto* p = new (storage) FloatParameter(&owner, "in place", 0.0f, 0.0f, 1.0f, kAbsentFloat,
                                           kAbsentFloat, kAbsentFloat, kAbsentInt, kAbsentFloat);
    // The storage is an array on the stack, so destroy(0) must end the object without giving its
    // memory back.
    EXPECT_EQ(static_cast<void*>(p->destroy(0)), static_cast<void*>(storage));

    // Parameter has no virtual destructor, so deleting through this base pointer would be
    // undefined. The virtual destroy reaches the real BoolParameter.
    Parameter* heap = new BoolParameter(&owner, "on the heap");
    EXPECT_EQ(heap->destroy(1), heap);
}

}  // namespace
}  // namespace corvane
