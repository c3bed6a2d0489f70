// Family 2: while the audio thread processes 20 s of audio (longer at higher levels) in
// varying blocks, a second thread sets every parameter and bypass over and over, with
// values in and out of range and not a number, and sends the width commands. The contract
// is one word per value written whole and read once per run: no crash, and the output stays
// finite, bounded and inside its frames.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/seeded_random.h"

namespace corvane::validator {
namespace {

// Both loops wait for this: the writer does at least this many rounds, and the audio goes on past
// its planned length until they are done.
constexpr int kMinimumRounds = 500;
// Scaled so that the default level gives 20 s; twice that level gives 40 s.
constexpr double kSecondsPerLevel = 20.0 / kDefaultLevel;
constexpr float kRate = 44100.0f;
constexpr int32_t kLargestBlock = 4096;
// Gain 2 and full width on a full-scale input stay well inside this.
constexpr float kOutputBound = 16.0f;

// Ordinary values first, then negative, huge and denormal ones, NaN and both infinities.
constexpr float kValues[] = {0.0f,   0.25f, 0.5f,   1.0f,   1.5f,    2.0f, 3.0f,
                             -0.5f,  -1e30f, 1e30f, 1e-40f, -1e-40f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};

// Lives on runCrossThread's stack, so the writer must have ended before that function returns. The
// audio thread sets audioDone and the writer sets rounds; each only reads the other's.
struct Shared {
    RawEffect* effect;
    uint64_t seed;
    std::atomic<bool> audioDone{false};
    std::atomic<int> rounds{0};
};

DWORD WINAPI writerThread(void* argument) {
    auto& shared = *static_cast<Shared*>(argument);
    RawEffect& effect = *shared.effect;
    SeededRandom random(shared.seed);
    const int32_t count = effect.parameterCount();
    // Ends only when both hold: 500 rounds done and the audio finished.
    for (int round = 0; round < kMinimumRounds || !shared.audioDone.load(); ++round) {
        // Starts one below the first index and ends one past the last: with 4 parameters, -1 to 4.
        for (int32_t index = -1; index <= count; ++index) {
            effect.setParameterValue(index, kValues[random.below(std::size(kValues))]);
            effect.setParameterIntValue(index, static_cast<int32_t>(random.next()));
        }
        // Gives -1, 0 or 1.
        effect.setBypass(static_cast<int32_t>(random.below(3)) - 1);
        // Gives -100 to 199.
        int32_t value = static_cast<int32_t>(random.below(300)) - 100;
        effect.command("jaud_set_201", &value);
        value = static_cast<int32_t>(random.below(3));
        effect.command("jaud_set_200", &value);
        effect.command("jaud_get_201", &value);
        // Stored after the round's last call, so it counts finished rounds only.
        shared.rounds.store(round + 1);
        // Offers the rest of the time slice to other ready threads every eighth round.
        if (round % 8 == 0) Sleep(0);
    }
    return 0;
}

}  // namespace

void runCrossThread(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    RawEffect effect(dll);
    if (!report.check(effect.valid() && effect.prepare(kRate, 2, kLargestBlock), "set-up",
                      "no effect at 44100 Hz stereo"))
        return;

    // A seed derived from the run's own, so the writer's choices repeat with it yet differ from
    // the audio thread's block sizes.
    Shared shared{&effect, context.seed * 2 + 1};
    HANDLE writer = CreateThread(nullptr, 0, writerThread, &shared, 0, nullptr);
    if (!report.check(writer != nullptr, "set-up", "cannot start the writer thread")) return;

    SeededRandom random(context.seed);
    GuardedStereo audio(kLargestBlock);
    // About 882000 frames at the default level.
    const auto totalFrames = static_cast<int64_t>(kSecondsPerLevel * context.level * kRate);
    int64_t position = 0;
    int64_t blocks = 0;
    float peak = 0.0f;
    bool failed = false;
    // A failed check ends the audio early, even if the writer still has rounds to do.
    while (!failed && (position < totalFrames || shared.rounds.load() < kMinimumRounds)) {
        const auto frames = static_cast<int32_t>(1 + random.below(kLargestBlock));
        // A full-scale square wave that flips every 50 frames, 441 Hz at this rate. Its phase
        // comes from the absolute position, so it runs on unbroken from block to block.
        for (int c = 0; c < 2; ++c)
            for (int32_t f = 0; f < frames; ++f)
                audio.input(c)[f] = ((position + f) / 50) % 2 ? 1.0f : -1.0f;
        audio.arm();
        effect.processEvents(position, audio.inputPointers(), 1, audio.outputPointers(), 1,
                             nullptr, frames);
        const std::string problem = audio.verify(frames);
        const std::string name = "block " + std::to_string(blocks) + " (" +
                                 std::to_string(frames) + " frames at " +
                                 std::to_string(position) + ")";
        failed = !report.check(problem.empty(), name, problem);
        const float blockPeak = audio.peak(frames);
        // fmax passes over a NaN operand, so one bad block cannot turn the reported peak into NaN.
        peak = std::fmax(peak, blockPeak);
        // The bound is checked only if the frames were in order, so a block gives one failure at
        // most.
        if (!failed)
            failed = !report.check(blockPeak <= kOutputBound, name,
                                   "output " + std::to_string(blockPeak) + " beyond the bound");
        position += frames;
        ++blocks;
    }
    // Must come before the wait, or the writer would never leave its loop.
    shared.audioDone.store(true);
    // The writer uses shared and effect, both local here, until it ends.
    WaitForSingleObject(writer, INFINITE);
    CloseHandle(writer);

    report.figure("audio_seconds", position / kRate, 1);
    report.figure("blocks", blocks);
    report.figure("writer_rounds", static_cast<int64_t>(shared.rounds.load()));
    report.figure("peak", peak, 3);
}

}  // namespace corvane::validator
