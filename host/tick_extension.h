#pragma once
// A 64-bit millisecond count made from a 32-bit one that wraps every 49.7 days (GetTickCount),
// for Windows versions without GetTickCount64 (host/tick_count_import.cpp). Portable, so the
// wrap is tested natively.
//
// The count lives in one atomic word that every caller moves on by the wrap-safe difference
// of its reading and the stored one, so it stays right across a wrap as long as some caller
// reads it once in 49.7 days. A reading older than the stored one (another thread stored a
// newer one in between) leaves the count as it is: the count never goes back.

#include <atomic>
#include <cstdint>

namespace corvane {

// `count` starts at 0, which means "never read"; a first reading of 0 counts as 1.
inline uint64_t extendTickCount(std::atomic<uint64_t>& count, uint32_t now) {
    uint64_t seen = count.load();
    for (;;) {
        const uint32_t step = now - static_cast<uint32_t>(seen);
        if (seen != 0 && step >= 0x80000000u) return seen;
        const uint64_t next = seen != 0 ? seen + step : (now != 0 ? now : 1);
        if (count.compare_exchange_weak(seen, next)) return next;
    }
}

}  // namespace corvane
