#pragma once
// FakeObserver: counts the attach and detach notices an effect sends, and their order.

#include <cstdint>

#include "framework/effect_observer.h"

namespace corvane::test {

class FakeObserver final : public EffectObserver {
public:
    ~FakeObserver() = default;

    EffectObserver* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override {
        return destroyObject(this, flags);
    }
    int32_t CORVANE_SLOT_CALL attached(EffectInterface* effect) noexcept override {
        ++attachedCount;
        lastEffect = effect;
        attachedAt = ++*clock;
        return 1;
    }
    int32_t CORVANE_SLOT_CALL detached(EffectInterface* effect) noexcept override {
        ++detachedCount;
        lastEffect = effect;
        detachedAt = ++*clock;
        return 1;
    }
    int32_t CORVANE_SLOT_CALL notifyA(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyB(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyC(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyD(int32_t, int32_t) noexcept override { return 0; }

    int attachedCount = 0;
    int detachedCount = 0;
    EffectInterface* lastEffect = nullptr;
    // Shared event counter, so that several observers can tell which notice came first.
    int* clock = &ownClock;
    int attachedAt = 0;
    int detachedAt = 0;

private:
    int ownClock = 0;
};

}  // namespace corvane::test
