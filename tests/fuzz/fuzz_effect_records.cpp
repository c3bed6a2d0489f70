// Fuzz target: a host's record list, applied as a parameter set by loadState and as timed
// changes by processEvents. Whatever the records hold (sizes, types, times, indices,
// values), nothing is read or written outside the records and the frames, the effect stays
// usable, and no record that was due in the block is left in the list.
#include <cstring>

#include "effects/headphones_effect.h"
#include "host/record_queue.h"
#include "tests/fuzz/effect_checks.h"
#include "tests/fuzz/fuzz_targets.h"

namespace corvane::fuzz {
namespace {

struct BlockPlan {
    int64_t position = 0;
    int32_t frames = 0;
    std::uint8_t flags = 0;
};

constexpr int32_t kMaxFrames = 4096;

BlockPlan readPlan(const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[kEffectRecordsHeaderSize] = {};
    std::memcpy(header, data, size < sizeof header ? size : sizeof header);
    BlockPlan plan;
    std::memcpy(&plan.position, header, 8);
    int16_t frames = 0;
    std::memcpy(&frames, header + 8, 2);
    plan.frames = frames % (kMaxFrames + 1);  // negative counts stay negative
    plan.flags = header[10];
    return plan;
}

void loadRecords(RecordQueue& queue, const std::uint8_t* data, std::size_t size) {
    if (size <= kEffectRecordsHeaderSize) return;
    queue.loadPacked(data + kEffectRecordsHeaderSize,
                     static_cast<uint32_t>(size - kEffectRecordsHeaderSize));
}

// Wrapping addition: a host's position counter may run past the largest value.
int64_t advance(int64_t position, int32_t frames) {
    return static_cast<int64_t>(static_cast<uint64_t>(position) + static_cast<uint64_t>(frames));
}

void runProcessEvents(const BlockPlan& plan, const std::uint8_t* data, std::size_t size) {
    using namespace EffectRecordsFlags;
    RecordQueue records, appended;
    RecordQueue::pair(records, appended);
    loadRecords(records, data, size);

    HeadphonesEffect* effect = &reusedEffect(0);
    const int32_t inputs = (plan.flags & MonoInput) != 0 ? 1 : 2;
    effect->setChannelCount(0, inputs);
    require(effect->getChannelCount(0) == inputs);
    effect->setBypass((plan.flags & StartBypassed) != 0 ? 1 : 0);

    GuardedBlock block(plan.frames, inputs, (plan.flags & Interleaved) != 0);
    const int32_t stride = block.stride();
    if ((plan.flags & TwoCalls) != 0 && plan.frames > 1) {
        const int32_t first = plan.frames / 2;
        float* in[2];
        float* out[2];
        block.pointersAt(0, in, out);
        require(effect->processEvents(plan.position, in, stride, out, stride, &records,
                                      first) == 1);
        requireNothingDueLeft(records, plan.position, first);
        const int64_t second = advance(plan.position, first);
        block.pointersAt(first, in, out);
        require(effect->processEvents(second, in, stride, out, stride, &records,
                                      plan.frames - first) == 1);
        requireNothingDueLeft(records, second, plan.frames - first);
    } else {
        require(effect->processEvents(plan.position, block.inputs(), stride, block.outputs(),
                                      stride, &records, plan.frames) == 1);
        requireNothingDueLeft(records, plan.position, plan.frames);
    }
    block.requireWrittenExactly();
    require(appended.entryCount() == 0);  // applying records never appends any
    requireUsableEffect(*effect);
}

void runLoadState(const std::uint8_t* data, std::size_t size) {
    RecordQueue records, appended;
    RecordQueue::pair(records, appended);
    loadRecords(records, data, size);
    HeadphonesEffect* effect = &reusedEffect(1);
    require(effect->loadState(&records) == 1);
    require(appended.entryCount() == 0);
    requireUsableEffect(*effect);
}

}  // namespace

int fuzzEffectRecords(const std::uint8_t* data, std::size_t size) {
    const BlockPlan plan = readPlan(data, size);
    runLoadState(data, size);
    runProcessEvents(plan, data, size);
    return 0;
}

}  // namespace corvane::fuzz
