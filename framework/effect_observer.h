#pragma once
// EffectObserver: a host's listener, told when it is attached to or detached from an
// effect. The effect calls only attached and detached.

#include <cstdint>

#include "framework/abi.h"

namespace corvane {

class EffectInterface;

class EffectObserver {
public:
    virtual EffectObserver* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept = 0;  // 0
    virtual int32_t CORVANE_SLOT_CALL attached(EffectInterface* effect) noexcept = 0;  // 1
    virtual int32_t CORVANE_SLOT_CALL detached(EffectInterface* effect) noexcept = 0;  // 2
    virtual int32_t CORVANE_SLOT_CALL notifyA(int32_t value) noexcept = 0;             // 3
    virtual int32_t CORVANE_SLOT_CALL notifyB(int32_t value) noexcept = 0;             // 4
    virtual int32_t CORVANE_SLOT_CALL notifyC(int32_t value) noexcept = 0;             // 5
    virtual int32_t CORVANE_SLOT_CALL notifyD(int32_t first, int32_t second) noexcept = 0;  // 6

protected:
    EffectObserver() = default;
    ~EffectObserver() = default;
    EffectObserver(const EffectObserver&) = default;
    EffectObserver& operator=(const EffectObserver&) = default;
};

}  // namespace corvane
