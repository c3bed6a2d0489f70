// Slots that allocate must answer neutrally when memory runs out, and the slots hosts call
// per block must not allocate at all. The program links the failing allocator, so that
// a test can make every allocation fail for a while.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "framework/block_effect.h"
#include "framework/record_list.h"
#include "tests/framework/test_effect.h"
#include "tests/support/failing_allocator.h"

namespace corvane {
namespace {

using test::TestEffect;

// Makes every allocation fail while it lives, and counts the attempts.
class OutOfMemory {
public:
    int attempts() const { return static_cast<int>(test::allocationAttempts()); }

private:
    test::FailAllocations failing_;
};

// A record list with fixed storage, so that using it allocates nothing.
class FixedRecordList final : public RecordList {
public:
    RecordList* CORVANE_SLOT_CALL destroy(int32_t) noexcept override { return this; }
    int32_t CORVANE_SLOT_CALL readHead(int64_t* time, void* buffer,
                                       uint32_t* length) noexcept override {
        if (head == count) return 0;
        const ControlRecord& r = records[head];
        if (buffer) std::memcpy(buffer, &r, static_cast<size_t>(r.header.size));
        if (length) *length = static_cast<uint32_t>(r.header.size);
        if (time) *time = r.header.time;
        return 1;
    }
    int32_t CORVANE_SLOT_CALL peekHead(ControlRecordHeader* header) noexcept override {
        if (head == count) return 0;
        if (header) *header = records[head].header;
        return 1;
    }
    int32_t CORVANE_SLOT_CALL popHead() noexcept override {
        if (head == count) return 0;
        ++head;
        return 1;
    }
    int32_t CORVANE_SLOT_CALL append(const void* record) noexcept override {
        if (count == 16) return 0;
        ControlRecord& r = records[count++];
        r = ControlRecord{};
        std::memcpy(&r, record, sizeof r.header);
        std::memcpy(&r, record, static_cast<size_t>(r.header.size));
        return 1;
    }
    ControlRecord records[16];
    int head = 0;
    int count = 0;
};

// Capabilities are only filled when first needed.
class LazyEffect : public TestEffect {
public:
    LazyEffect() { std::vector<CapabilityRecord>().swap(capabilities); }
};

TEST(AllocationFailure, AddPairAnswersMinusOneAndLeavesTheTableAsItWas) {
    TestEffect effect;
    {
        OutOfMemory oom;
        EXPECT_EQ(effect.addPair(7, 70), -1);
        EXPECT_GT(oom.attempts(), 0);
    }
    EXPECT_EQ(effect.takeLastPairIndex(), -1);
    EXPECT_EQ(effect.pairKey(0), 0);
    EXPECT_EQ(effect.pairValue(0), -1);
    EXPECT_EQ(effect.addPair(7, 70), 0);  // works again once memory is back
}

TEST(AllocationFailure, RegisterParameterKeyAnswersZeroAndRegistersNothing) {
    TestEffect effect;
    {
        OutOfMemory oom;
        EXPECT_EQ(effect.registerParameterKey(&effect.level, "a key longer than small strings"), 0);
        EXPECT_EQ(effect.registerParameterKey(&effect.level, "g"), 0);
    }
    EXPECT_EQ(effect.findParameter("a key longer than small strings"), -1);
    EXPECT_EQ(effect.findParameter("g"), -1);
    EXPECT_EQ(effect.findParameter("level"), 1);
}

TEST(AllocationFailure, CapabilityQueriesAnswerUnsupportedUntilTheListCanBeFilled) {
    LazyEffect effect;
    int32_t answers[3];
    {
        // A failing expectation would allocate its message: look at the answers afterwards.
        OutOfMemory oom;
        answers[0] = effect.supportsSampleRate(44100.0f);
        answers[1] = effect.partnerChannelCount(0, 2);
        answers[2] = effect.setSampleRate(48000.0f);
        effect.setChannelCount(0, 1);
    }
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 0);
    EXPECT_EQ(answers[2], 0);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getChannelCount(0), 2);
    EXPECT_EQ(effect.supportsSampleRate(44100.0f), 1);
    EXPECT_EQ(effect.partnerChannelCount(0, 2), 2);
}

TEST(AllocationFailure, LookupsStateAndProcessingDoNotAllocate) {
    TestEffect source;
    TestEffect target;
    source.setParameterValue(1, 0.5f);
    FixedRecordList list;
    float samples[2][64] = {};
    float* in[2] = {samples[0], samples[1]};
    float outSamples[2][64] = {};
    float* out[2] = {outSamples[0], outSamples[1]};

    OutOfMemory oom;
    EXPECT_EQ(source.findParameter("active"), 2);
    EXPECT_EQ(source.findParameter("a key longer than small strings"), -1);
    EXPECT_EQ(source.saveState(&list), 1);
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(target.loadState(&list), 1);
    EXPECT_EQ(target.level.value(), 0.5f);
    const ControlRecord timedBypass = makeBypassRecord(1, 10);
    list.append(&timedBypass);
    EXPECT_EQ(target.processEvents(0, in, 1, out, 1, &list, 64), 1);
    EXPECT_EQ(target.getBypass(), 1);
    EXPECT_EQ(target.supportsSampleRate(48000.0f), 1);
    EXPECT_EQ(oom.attempts(), 0);
}

}  // namespace
}  // namespace corvane
