// Hosts call our objects by table position, so each operation must sit in its slot. The
// position is read from the member pointer: in the Itanium C++ ABI, which g++ uses both
// natively and for mingw, a pointer to a virtual member holds 1 + the byte offset of its
// table entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/block_effect.h"
#include "framework/effect_observer.h"
#include "framework/parameter.h"
#include "framework/plugin_factory.h"
#include "framework/record_list.h"
#include "tests/framework/test_effect.h"
#include "tests/support/slot_of.h"

namespace corvane {
namespace {

using test::slotOf;

// One row of a slot table: actual is worked out from the member pointer, expected is written by
// hand.
struct SlotCase {
    const char* name;
    long actual;
    long expected;
};

// Each operation needs a single public overload in its class, because &Class::operation would
// otherwise be ambiguous or inaccessible. The operation's name also becomes the text shown on
// failure.
#define SLOT(Class, operation, slot) SlotCase{#operation, slotOf(&Class::operation), slot}

void expectSlots(std::initializer_list<SlotCase> cases) {
    long expected = 0;
    for (const SlotCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
        // The rows must count up from 0 without a gap or repeat, so a skipped or doubled slot in
        // the table itself is reported too. The check on c.actual stands apart from this one.
        EXPECT_EQ(c.expected, expected++) << "table of cases out of order at " << c.name;
    }
}

TEST(SlotOrder, EffectInterfaceSlots0To50) {
    // The order here is the order in which the virtual members are declared. A new one placed
    // before setParameterValue, for example, would move it from 22 to 23 and shift every operation
    // after it, and a host calling by position would reach the wrong one.
    expectSlots({
        SLOT(EffectInterface, destroy, 0), SLOT(EffectInterface, getFactory, 1),
        SLOT(EffectInterface, attachObserver, 2), SLOT(EffectInterface, reservedA, 3),
        SLOT(EffectInterface, loadState, 4), SLOT(EffectInterface, saveState, 5),
        SLOT(EffectInterface, setHostValue, 6), SLOT(EffectInterface, getHostValue, 7),
        SLOT(EffectInterface, parameterCount, 8), SLOT(EffectInterface, parameterFlags, 9),
        SLOT(EffectInterface, parameterTagA, 10), SLOT(EffectInterface, pairKey, 11),
        SLOT(EffectInterface, setPairValue, 12), SLOT(EffectInterface, pairValue, 13),
        SLOT(EffectInterface, findParameter, 14), SLOT(EffectInterface, parameterTagB, 15),
        SLOT(EffectInterface, parameterName, 16), SLOT(EffectInterface, parameterQuery, 17),
        SLOT(EffectInterface, parameterRange, 18), SLOT(EffectInterface, parameterStep, 19),
        SLOT(EffectInterface, parameterIntAttribute, 20),
        SLOT(EffectInterface, parameterFloatAttribute, 21),
        SLOT(EffectInterface, setParameterValue, 22),
        SLOT(EffectInterface, getParameterValue, 23),
        SLOT(EffectInterface, setParameterIntValue, 24),
        SLOT(EffectInterface, getParameterIntValue, 25),
        SLOT(EffectInterface, parameterReserved, 26), SLOT(EffectInterface, setChannelCount, 27),
        SLOT(EffectInterface, getChannelCount, 28),
        SLOT(EffectInterface, partnerChannelCount, 29),
        SLOT(EffectInterface, supportsChannels, 30), SLOT(EffectInterface, channelLayout, 31),
        SLOT(EffectInterface, supportsSampleRate, 32), SLOT(EffectInterface, processModes, 33),
        SLOT(EffectInterface, reservedB, 34), SLOT(EffectInterface, setSampleRate, 35),
        SLOT(EffectInterface, getSampleRate, 36), SLOT(EffectInterface, setTempo, 37),
        SLOT(EffectInterface, getTempo, 38), SLOT(EffectInterface, getMaxBlockSize, 39),
        SLOT(EffectInterface, setMaxBlockSize, 40), SLOT(EffectInterface, reset, 41),
        SLOT(EffectInterface, getBypass, 42), SLOT(EffectInterface, setBypass, 43),
        SLOT(EffectInterface, command, 44), SLOT(EffectInterface, restart, 45),
        SLOT(EffectInterface, processEvents, 46), SLOT(EffectInterface, processAlternateA, 47),
        SLOT(EffectInterface, processAlternateB, 48), SLOT(EffectInterface, getHostData, 49),
        SLOT(EffectInterface, setHostData, 50),
    });
}

TEST(SlotOrder, EffectBaseAndBlockEffectSlots51To62) {
    // The interface fills entries 0 to 50, so the first virtual member that EffectBase adds lands
    // in 51, and processBlock, added by BlockEffect, follows its last one in 62.
    const SlotCase cases[] = {
        SLOT(EffectBase, addPair, 51),
        SLOT(EffectBase, storeLastPairIndex, 52),
        SLOT(EffectBase, takeLastPairIndex, 53),
        SLOT(EffectBase, registerParameterKey, 54),
        SLOT(EffectBase, onSampleRateChanged, 55),
        SLOT(EffectBase, onTempoChanged, 56),
        SLOT(EffectBase, onChannelCountChanged, 57),
        SLOT(EffectBase, onMaxBlockSizeChanged, 58),
        SLOT(EffectBase, reservedC, 59),
        SLOT(EffectBase, sampleRatesMatch, 60),
        SLOT(EffectBase, describeCapabilities, 61),
        SLOT(BlockEffect, processBlock, 62),
        // Overrides keep the slot of the operation they override.
        SLOT(BlockEffect, processEvents, 46),
        SLOT(test::TestEffect, destroy, 0),
        SLOT(test::TestEffect, reset, 41),
        SLOT(test::TestEffect, processBlock, 62),
    };
    // This table starts at 51 and then goes back to earlier slots for the overrides, so it cannot
    // go through expectSlots, which counts from 0.
    for (const SlotCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(SlotOrder, ParameterSlots) {
    expectSlots({
        SLOT(Parameter, destroy, 0), SLOT(Parameter, setValue, 1), SLOT(Parameter, value, 2),
        SLOT(Parameter, setIntValue, 3), SLOT(Parameter, intValue, 4),
        SLOT(Parameter, markChanged, 5), SLOT(Parameter, clearChanged, 6),
        SLOT(Parameter, name, 7), SLOT(Parameter, query, 8), SLOT(Parameter, rangeValue, 9),
        SLOT(Parameter, step, 10), SLOT(Parameter, intAttribute, 11),
        SLOT(Parameter, floatAttribute, 12), SLOT(Parameter, clearRamp, 13),
        SLOT(Parameter, reservedValue, 14),
    });
    // An override takes over the entry of the member it overrides, so a call through a Parameter
    // pointer by position reaches the derived version. A changed signature without the override
    // keyword would get a new entry at the end instead, and this would fail.
    EXPECT_EQ(slotOf(&FloatParameter::setValue), 1);
    EXPECT_EQ(slotOf(&BoolParameter::setIntValue), 3);
}

TEST(SlotOrder, BoundaryInterfaces) {
    // Each call to expectSlots starts again at 0, because each interface has a table of its own.
    expectSlots({
        SLOT(RecordList, destroy, 0), SLOT(RecordList, readHead, 1),
        SLOT(RecordList, peekHead, 2), SLOT(RecordList, popHead, 3),
        SLOT(RecordList, append, 4),
    });
    expectSlots({
        SLOT(EffectObserver, destroy, 0), SLOT(EffectObserver, attached, 1),
        SLOT(EffectObserver, detached, 2), SLOT(EffectObserver, notifyA, 3),
        SLOT(EffectObserver, notifyB, 4), SLOT(EffectObserver, notifyC, 5),
        SLOT(EffectObserver, notifyD, 6),
    });
    expectSlots({
        SLOT(PluginFactory, destroy, 0), SLOT(PluginFactory, version, 1),
        SLOT(PluginFactory, infoString, 2), SLOT(PluginFactory, createEffect, 3),
        SLOT(PluginFactory, createEditor, 4), SLOT(PluginFactory, hostGuid, 5),
    });
}

// The table pointer must be the first word of every boundary object and no base may shift
// the object: an EffectBase pointer handed out is the same address as the interface.
TEST(SlotOrder, TablePointerIsTheFirstWord) {
    // In this ABI a virtual destructor takes two table entries, one that ends the object and one
    // that also frees it. Declared first, it would push destroy from slot 0 to 2 and everything
    // after it along. Objects are ended through the destroy operation instead, which keeps the
    // table under the control of the declarations.
    static_assert(!std::has_virtual_destructor_v<EffectInterface>);
    static_assert(!std::has_virtual_destructor_v<RecordList>);
    static_assert(!std::has_virtual_destructor_v<EffectObserver>);
    static_assert(!std::has_virtual_destructor_v<PluginFactory>);
    static_assert(!std::has_virtual_destructor_v<Parameter>);
    // The factory interface holds the table pointer and no data of its own.
    static_assert(sizeof(PluginFactory) == sizeof(void*));
    test::TestEffect effect;
    // The inner cast applies any offset of the base within the object, and the outer one drops the
    // type so that plain addresses are compared. A base with data placed ahead of the interface
    // would make the two differ.
    EXPECT_EQ(static_cast<void*>(static_cast<EffectInterface*>(&effect)),
              static_cast<void*>(&effect));
    // EffectBase is checked on its own, since a pointer to it is handed out as the interface
    // without adjustment.
    EXPECT_EQ(static_cast<void*>(static_cast<EffectBase*>(&effect)), static_cast<void*>(&effect));
}

}  // namespace
}  // namespace corvane
