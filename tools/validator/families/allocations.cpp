// Family 8: no heap allocation by the DLL on the audio path. After the first prepared
// processEvents (and jetAudio's first process at the largest block), every further block,
// with and without timed records, parameter changes and bypass, must run without the DLL
// calling any allocation function. The DLL's own imports are counted (allocation_hook.h), so
// the validator's own allocations do not count.
#include <windows.h>

#include <string>
#include <vector>

#include "host_record_list.h"
#include "tools/common/tray_manager_process.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/validator/allocation_hook.h"
#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/preset_registry.h"
#include "tools/validator/record_bytes.h"
#include "tools/validator/seeded_random.h"
#include "tools/validator/wave_format.h"

namespace corvane::validator {
namespace {

constexpr int32_t kLargestBlock = 4096;

// Returns the allocations counted and adds one to calls per counted block. When set-up fails it
// reports that and returns 0 with calls untouched.
int64_t effectBlocks(const PluginDll& dll, FamilyContext& context, int64_t& calls) {
    ValidationReport& report = *context.report;
    RawEffect effect(dll);
    if (!report.check(effect.valid() && effect.prepare(48000.0f, 2, kLargestBlock), "set-up",
                      "no effect at 48000 Hz stereo"))
        return 0;
    GuardedStereo audio(kLargestBlock);
    // The one uncounted block, at the largest size, in which the effect may still allocate.
    effect.processEvents(0, audio.inputPointers(), 1, audio.outputPointers(), 1, nullptr,
                         kLargestBlock);

    // The record lists are the host's: filled before counting starts.
    SeededRandom random(context.seed);
    const int blocks = 500 * context.level;
    std::vector<vesk_host::HostRecordList> lists(static_cast<size_t>(blocks));
    std::vector<int32_t> sizes(static_cast<size_t>(blocks));
    // The uncounted block took frames 0 to 4095, so the counted ones start at 4096.
    int64_t position = kLargestBlock;
    for (int b = 0; b < blocks; ++b) {
        sizes[b] = static_cast<int32_t>(1 + random.below(kLargestBlock));
        if (b % 3 == 0) {
            // The three times run backwards within the block: with 300 frames at position 4096
            // they are 4246, 4196 and 4096.
            lists[b].records.push_back(floatValue(0, 0.5f + 0.001f * (b % 100), position + sizes[b] / 2));
            lists[b].records.push_back(bypass(b % 2, position + sizes[b] / 3));
            lists[b].records.push_back(tempo(100.0f, position));
        }
        position += sizes[b];
    }

    // Rewound to the same start, so that each block is processed at the position its records were
    // timed for.
    position = kLargestBlock;
    AllocationHook::start();
    for (int b = 0; b < blocks; ++b) {
        // Every seventh block is preceded by a direct parameter change, with values from 0 up to
        // 1.999, next to the timed records of every third block.
        if (b % 7 == 0) effect.setParameterValue(1, 0.001f * (b % 2000));
        effect.processEvents(position, audio.inputPointers(), 1, audio.outputPointers(), 1,
                             b % 3 == 0 ? lists[b].object() : nullptr, sizes[b]);
        position += sizes[b];
        ++calls;
    }
    return AllocationHook::stop();
}

// The same measurement through the jetAudio interface. The hook sits in one loaded image, so these
// calls are counted only if loading dllPath gives that same module.
int64_t jetAudioBlocks(const std::string& dllPath, FamilyContext& context, int64_t& calls) {
    ValidationReport& report = *context.report;
    TrayManagerProcess manager;
    if (!report.check(manager.start(), "set-up", kNeedsTrayManager)) return 0;
    jetaudio_host::JetAudioClient client;
    std::string error;
    if (!client.load(dllPath, &error)) {
        report.fail("loading for jetAudio", error);
        return 0;
    }
    if (!report.check(client.create(0), "jetAudio", "JPluginCreate gave null")) return 0;
    const WAVEFORMATEX format = pcmFormat(2, 44100);
    client.setFormat(&format);
    client.reset();
    std::vector<int16_t> samples(2 * kLargestBlock, 3000);
    // The size is in bytes: 8192 interleaved 16-bit samples make 16384, the same as 4096 frames at
    // 4 bytes each.
    client.process(samples.data(), static_cast<int32_t>(samples.size() * 2));
    client.setParameter(201, 50);  // its first value takes a place in the plug-in's cache
    // Another seed than the effect run's, for a different series of block sizes.
    SeededRandom random(context.seed + 1);
    AllocationHook::start();
    for (int b = 0; b < 500 * context.level; ++b) {
        const auto frames = static_cast<int32_t>(1 + random.below(kLargestBlock));
        client.process(samples.data(), frames * 4);
        if (b % 5 == 0) client.setParameter(201, b % 100);
        ++calls;
    }
    // Read before destroy(), so that teardown stays out of the count.
    const int64_t counted = AllocationHook::stop();
    client.destroy();
    return counted;
}

}  // namespace

// Hooks the DLL, proves the hook sees allocations, then measures both interfaces. The hook must be
// installed before either run, since both only switch the counting on and off.
void runAllocations(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    const PresetRegistry registry(dll.pluginId());
    PresetGuard keepPreset(registry);

    // Declared after dll, so it is destroyed first and puts the import entries back while dll
    // still exists.
    AllocationHook hook;
    if (!report.check(hook.install(dll.module()), "set-up",
                      "the DLL imports none of the allocation functions counted"))
        return;
    // A first allocation outside the audio path must be seen, or the count proves nothing.
    AllocationHook::start();
    RawEffect probe(dll);
    const int64_t atCreation = AllocationHook::stop();
    report.check(atCreation > 0, "set-up", "createEffect was not seen allocating");

    // Kept apart from the allocation counts so that a failure can say how many calls they were
    // spread over.
    int64_t effectCalls = 0, jetCalls = 0;
    const int64_t inEffect = effectBlocks(dll, context, effectCalls);
    const int64_t inJetAudio = jetAudioBlocks(context.dllPath, context, jetCalls);
    report.check(inEffect == 0, "processEvents after the first prepared block",
                 std::to_string(inEffect) + " allocations in " + std::to_string(effectCalls) + " calls");
    report.check(inJetAudio == 0, "jetAudio process after the first largest block",
                 std::to_string(inJetAudio) + " allocations in " + std::to_string(jetCalls) + " calls");
    // The figures are written whether or not the checks above passed.
    report.figure("hooked_imports", static_cast<int64_t>(hook.patchedEntries()));
    report.figure("allocations_at_creation", atCreation);
    report.figure("effect_calls", effectCalls);
    report.figure("effect_allocations", inEffect);
    report.figure("jetaudio_calls", jetCalls);
    report.figure("jetaudio_allocations", inJetAudio);
}

}  // namespace corvane::validator
