// Fuzz target: the packed form of a preset (a registry value anyone can write) through the
// record queue and into an effect, the way the preset store restores "(autosave_jaud)".
#include <cstring>

#include "effects/headphones_effect.h"
#include "host/record_queue.h"
#include "tests/fuzz/effect_checks.h"
#include "tests/fuzz/fuzz_targets.h"

namespace corvane::fuzz {
namespace {

Bytes packed(const RecordQueue& queue) {
    uint32_t size = 0;
    require(queue.pack(nullptr, &size) == 1);
    Bytes bytes(size);
    require(queue.pack(bytes.data(), nullptr) == 1);
    return bytes;
}

int32_t signedWordAt(const std::uint8_t* p) {
    uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return static_cast<int32_t>(word);
}

}  // namespace

int fuzzPackedPreset(const std::uint8_t* data, std::size_t size) {
    RecordQueue given, discarded;
    RecordQueue::pair(given, discarded);
    const int32_t parsed = given.loadPacked(data, static_cast<uint32_t>(size));

    // The queue keeps whole records only, each byte for byte: packing it again gives the
    // start of the value.
    const Bytes kept = packed(given);
    require(kept.size() <= size);
    require(kept.empty() || std::memcmp(kept.data(), data, kept.size()) == 0);
    if (parsed == 1 && kept.size() < size) {
        // A successful parse stops early only at a length word of 0 or below.
        require(size - kept.size() >= RecordQueue::kLengthWordSize);
        require(signedWordAt(data + kept.size()) <= 0);
    }

    // Packing and parsing again is lossless.
    // (An empty vector may have no storage, and loadPacked refuses null data.)
    const std::uint8_t none = 0;
    RecordQueue again;
    require(again.loadPacked(kept.empty() ? &none : kept.data(),
                             static_cast<uint32_t>(kept.size())) == 1);
    require(packed(again) == kept);

    // Restored into an effect: whatever the records said, the effect is usable.
    HeadphonesEffect& effect = reusedEffect(0);
    require(effect.loadState(&given) == 1);
    requireUsableEffect(effect);
    return 0;
}

}  // namespace corvane::fuzz
