#pragma once
// The fuzz targets for the outside bytes the plug-in and the render tool parse, and the seed
// inputs each starts from. Each target takes one input, runs it through the real code and
// aborts on a broken invariant, so that libFuzzer (tests/fuzz/libfuzzer_entry.cpp) and the
// sanitizers report it. The smoke test runs every target on its seeds in the ordinary builds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace corvane::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A broken invariant ends the run where libFuzzer and the sanitizers see it.
inline void require(bool condition) {
    if (!condition) std::abort();
}

// A preset's registry value: RecordQueue::loadPacked, then the effect's loadState as the
// preset store does it.
int fuzzPackedPreset(const std::uint8_t* data, std::size_t size);

// A host's record list: 8 bytes block position, 2 bytes frame count (signed), 1 byte of
// layout flags (EffectRecordsFlags), then the records in the packed form of presets. The
// list goes to loadState on one effect and to processEvents on another.
int fuzzEffectRecords(const std::uint8_t* data, std::size_t size);
namespace EffectRecordsFlags {
inline constexpr std::uint8_t MonoInput = 1;
inline constexpr std::uint8_t Interleaved = 2;
inline constexpr std::uint8_t StartBypassed = 4;
inline constexpr std::uint8_t TwoCalls = 8;  // the block as two processEvents calls
}  // namespace EffectRecordsFlags
inline constexpr std::size_t kEffectRecordsHeaderSize = 11;

// The render tool's command line: the arguments after the program name, separated by NUL
// bytes.
int fuzzRenderOptions(const std::uint8_t* data, std::size_t size);

// Seeds taken from what the system really writes and receives.
std::vector<Bytes> packedPresetSeeds();
std::vector<Bytes> effectRecordsSeeds();
std::vector<Bytes> renderOptionsSeeds();

}  // namespace corvane::fuzz
