// Family 3: hostile records in processEvents. Sizes that do not fit their type or the
// largest record, unknown types, times negative, out of order, equal and far ahead, indices
// outside the parameters, values that are not numbers; then seeded lists mixing them, at
// positions up to the end of the 64-bit range. No crash, no frame outside the block, and
// a valid record behind them still takes effect.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host_record_list.h"
#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/record_bytes.h"
#include "tools/validator/seeded_random.h"

namespace corvane::validator {
namespace {

constexpr int32_t kGain = 1;
constexpr float kValidGain = 0.5f;
constexpr int32_t kFrames = 256;
constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct HostileCase {
    std::string name;
    std::vector<RecordBytes> records;
    // Whether a valid record queued behind these, timed inside the block, must take effect
    // (a record far ahead rightly holds back what follows it).
    bool validApplies = true;
};

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    // Sizes around the header and the largest record, for a value type and a set marker.
    for (int32_t size : {0, 19, 20, 21, 35, 36, 37, 1000, -1, -36, std::numeric_limits<int32_t>::min()}) {
        const size_t stored = size >= 20 && size <= 1000 ? static_cast<size_t>(size) : 36;
        cases.push_back({"FloatValue of size " + std::to_string(size),
                         {makeRecord(kUntimed, record_type::FloatValue, size, stored,
                                     {kGain, floatBits(2.0f), 0, 0})}});
        cases.push_back({"SetEnd of size " + std::to_string(size),
                         {makeRecord(kUntimed, record_type::SetEnd, size, stored)}});
        cases.push_back({"Bypass of size " + std::to_string(size),
                         {makeRecord(kUntimed, record_type::Bypass, size, stored, {1})}});
    }
    // A record whose stored length disagrees with its size field.
    cases.push_back({"FloatValue of size 36 stored in 21 bytes",
                     {makeRecord(kUntimed, record_type::FloatValue, 36, 21, {kGain})}});
    cases.push_back({"IntValue of size 28 stored in 1000 bytes",
                     {makeRecord(kUntimed, record_type::IntValue, 28, 1000, {2, 1})}});
    for (int32_t type : {0, 1, 4, 7, 8, 11, 12, 255, -1, std::numeric_limits<int32_t>::max()})
        cases.push_back({"unknown type " + std::to_string(type),
                         {makeRecord(kUntimed, type, 36, 36, {kGain, floatBits(2.0f), 0, 0})}});
    for (int64_t time : {int64_t{-2}, int64_t{-1000000}, std::numeric_limits<int64_t>::min()})
        cases.push_back({"time " + std::to_string(time), {floatValue(0, 0.9f, time)}});
    cases.push_back({"times out of order",
                     {floatValue(0, 0.9f, 200), floatValue(0, 0.1f, 20), bypass(1, 100)}});
    cases.push_back({"equal times", {floatValue(0, 0.9f, 64), floatValue(0, 0.1f, 64),
                                     bypass(1, 64), bypass(0, 64)}});
    cases.push_back({"time far ahead", {floatValue(0, 0.9f, kLast)}, false});
    cases.push_back({"time just after the block", {floatValue(0, 0.9f, kFrames + 1)}, false});
    for (int32_t index : {-1, 4, 5, 1000, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        cases.push_back({"FloatValue index " + std::to_string(index), {floatValue(index, 0.7f)}});
        cases.push_back({"IntValue index " + std::to_string(index), {intValue(index, 1)}});
    }
    cases.push_back({"IntValue for a continuous parameter", {intValue(kGain, 1)}});
    cases.push_back({"FloatValue for the switch", {floatValue(2, 1.0f)}});
    for (float value : {kNaN, std::numeric_limits<float>::infinity(), -1e30f, 1e30f})
        cases.push_back({"FloatValue " + std::to_string(value),
                         {floatValue(0, value), floatValue(kGain, value), tempo(value)}});
    cases.push_back({"Tempo 0", {tempo(0.0f)}});
    cases.push_back({"Bypass 7", {bypass(7)}});
    cases.push_back({"SetBegin without SetEnd", {setBegin(), floatValue(0, 0.2f), bypass(1)}});
    cases.push_back({"nested sets", {setBegin(), setBegin(), floatValue(0, 0.2f), setEnd(),
                                     setEnd()}});
    return cases;
}

// Runs one list through one block and checks the frames and the valid record behind it.
bool runList(RawEffect& effect, GuardedStereo& audio, vesk_host::HostRecordList& list,
             int64_t position, int32_t frames, bool validApplies, ValidationReport& report,
             const std::string& name) {
    audio.arm();
    const int32_t answer = effect.processEvents(position, audio.inputPointers(), 1,
                                                audio.outputPointers(), 1, list.object(), frames);
    if (!report.check(answer == 1, name, "processEvents answered " + std::to_string(answer)))
        return false;
    const std::string problem = audio.verify(frames);
    if (!report.check(problem.empty(), name, problem)) return false;
    if (validApplies) {
        const float gain = effect.getParameterValue(kGain);
        return report.check(gain == kValidGain, name,
                            "the valid record behind it was not applied (gain " +
                                std::to_string(gain) + ")");
    }
    return true;
}

}  // namespace

void runHostileRecords(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    RawEffect effect(dll);
    if (!report.check(effect.valid() && effect.prepare(44100.0f, 2, 4096), "set-up",
                      "no effect at 44100 Hz stereo"))
        return;
    GuardedStereo audio(4096);
    for (int c = 0; c < 2; ++c)
        for (int32_t f = 0; f < 4096; ++f) audio.input(c)[f] = (f / 32) % 2 ? 0.8f : -0.8f;

    // Each hostile case alone, at the start of the range, in the middle and at its end.
    const std::vector<HostileCase> cases = hostileCases();
    int64_t lists = 0;
    const int64_t positions[] = {0, 1000000, kLast - kFrames / 2};
    for (const HostileCase& c : cases) {
        for (int64_t base : positions) {
            vesk_host::HostRecordList list;
            for (RecordBytes r : c.records) {
                // Times in the block are counted from its start.
                int64_t time;
                std::memcpy(&time, r.data(), 8);
                if (time >= 0 && time <= kFrames + 1) {
                    time = static_cast<int64_t>(static_cast<uint64_t>(base) + time);
                    if (time < base) time = kLast;  // past the range's end: far ahead
                    std::memcpy(r.data(), &time, 8);
                }
                list.records.push_back(std::move(r));
            }
            effect.setParameterValue(kGain, 1.0f);
            const int64_t validTime = base + kFrames / 4;
            list.records.push_back(floatValue(kGain, kValidGain, validTime));
            const std::string name = c.name + " at position " + std::to_string(base);
            runList(effect, audio, list, base, kFrames, c.validApplies, report, name);
            ++lists;
        }
    }

    // Seeded lists: several hostile records and valid ones in one list, varied blocks.
    SeededRandom random(context.seed);
    const int64_t seeded = 300 * int64_t{context.level};
    for (int64_t n = 0; n < seeded; ++n) {
        vesk_host::HostRecordList list;
        const int32_t frames = static_cast<int32_t>(1 + random.below(4096));
        const int64_t position = random.chance(20) ? kLast - random.below(frames)
                                                   : 1000 + static_cast<int64_t>(random.below(1u << 30));
        const int picks = 1 + static_cast<int>(random.below(6));
        for (int k = 0; k < picks; ++k) {
            const HostileCase& c = cases[random.below(static_cast<uint32_t>(cases.size()))];
            if (!c.validApplies) continue;  // those hold back the valid record by design
            for (const RecordBytes& r : c.records) list.records.push_back(r);
        }
        effect.setParameterValue(kGain, 1.0f);
        const auto offset = static_cast<int64_t>(random.below(static_cast<uint32_t>(frames) + 1));
        list.records.push_back(floatValue(kGain, kValidGain, position + offset));
        runList(effect, audio, list, position, frames, true, report,
                "seeded list " + std::to_string(n) + " (" + std::to_string(frames) +
                    " frames at " + std::to_string(position) + ")");
        ++lists;
    }

    report.figure("hostile_cases", static_cast<int64_t>(cases.size()));
    report.figure("lists", lists);
    report.figure("seeded_lists", seeded);
}

}  // namespace corvane::validator
