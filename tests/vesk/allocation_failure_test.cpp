// Running out of memory while creating objects gives null from get_vesk and createEffect, and
// nothing is left behind. This program replaces the global operator new so that the n-th
// allocation can be made to fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"

namespace {

// Allocations still allowed before the next one fails; negative: no failures.
long allowedAllocations = -1;
long liveAllocations = 0;

void* allocate(std::size_t size) noexcept {
    if (allowedAllocations == 0) return nullptr;
    if (allowedAllocations > 0) --allowedAllocations;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) ++liveAllocations;
    return p;
}

// Called from the replaced operator delete; GCC cannot tell that these pointers came from
// malloc in allocate() and warns about a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void release(void* p) noexcept {
    if (p == nullptr) return;
    --liveAllocations;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace corvane {
namespace {

// Lets `allowed` allocations succeed, then fails every one until the guard ends.
class FailAfter {
public:
    explicit FailAfter(long allowed) { allowedAllocations = allowed; }
    ~FailAfter() { allowedAllocations = -1; }
};

TEST(AllocationFailure, GetVeskGivesNull) {
    const long before = liveAllocations;
    {
        FailAfter guard(0);
        EXPECT_EQ(get_vesk(0), nullptr);
    }
    EXPECT_EQ(liveAllocations, before);
}

TEST(AllocationFailure, CreateEffectGivesNullAtEveryFailingAllocation) {
    PluginFactory* factory = get_vesk(0);
    ASSERT_NE(factory, nullptr);
    // Fail the first, second, ... allocation of the effect's construction until one whole
    // construction gets through.
    bool created = false;
    for (long allowed = 0; allowed < 1000 && !created; ++allowed) {
        SCOPED_TRACE(allowed);
        const long before = liveAllocations;
        EffectBase* effect;
        {
            FailAfter guard(allowed);
            effect = factory->createEffect();
        }
        if (effect == nullptr) {
            EXPECT_EQ(liveAllocations, before) << "a failed construction left memory behind";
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
            EXPECT_EQ(liveAllocations, before);
        }
    }
    EXPECT_TRUE(created);
    factory->destroy(1);
}

}  // namespace
}  // namespace corvane
