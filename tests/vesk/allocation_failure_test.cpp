// Running out of memory while creating objects gives null from get_vesk and createEffect, and
// nothing is left behind. The program links the failing allocator, so that the n-th
// allocation can be made to fail.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"
#include "tests/support/failing_allocator.h"

namespace corvane {
namespace {

using test::FailAfter;
using test::liveAllocations;

TEST(AllocationFailure, GetVeskGivesNull) {
    const long before = liveAllocations();
    {
        FailAfter guard(0);
        EXPECT_EQ(get_vesk(0), nullptr);
    }
    EXPECT_EQ(liveAllocations(), before);
}

TEST(AllocationFailure, CreateEffectGivesNullAtEveryFailingAllocation) {
    PluginFactory* factory = get_vesk(0);
    ASSERT_NE(factory, nullptr);
    // Fail the first, second, ... allocation of the effect's construction until one whole
    // construction gets through.
    bool created = false;
    for (long allowed = 0; allowed < 1000 && !created; ++allowed) {
        SCOPED_TRACE(allowed);
        const long before = liveAllocations();
        EffectBase* effect;
        {
            FailAfter guard(allowed);
            effect = factory->createEffect();
        }
        if (effect == nullptr) {
            EXPECT_EQ(liveAllocations(), before) << "a failed construction left memory behind";
        } else {
            created = true;
            EXPECT_GT(allowed, 0);
            EXPECT_EQ(effect->getFactory(), factory);
            // Whatever got through is a whole effect: every key, every capability.
            EXPECT_EQ(effect->parameterCount(), 4);
            EXPECT_EQ(effect->findParameter("room"), 0);
            EXPECT_EQ(effect->findParameter("wyde"), 3);
            EXPECT_EQ(effect->supportsChannels(0, 2, 2), 1);
            EXPECT_EQ(effect->supportsSampleRate(48000.0f), 1);
            effect->destroy(1);
            EXPECT_EQ(liveAllocations(), before);
        }
    }
    EXPECT_TRUE(created);
    factory->destroy(1);
}

}  // namespace
}  // namespace corvane
