// jetAudio's path: blocks of 4608 bytes (1152 frames of interleaved 16-bit stereo) processed
// in place, at 44100, 48000 and 96000 Hz.
//
//  - BM_JetAudioProcess: the plug-in object itself, made as JPluginCreate makes it, its
//    format set, then its `process` slot. Windows build only; and since creating the object
//    loads and destroying it saves the plug-in's preset in HKEY_CURRENT_USER, only under Wine
//    (where scripts/bench.sh runs it in the build's private prefix). The stored preset is set
//    aside for the run, so the object starts from the effect's defaults, and put back after;
//    the tray manager the object registers with is started for the run and ended after it.
//  - BM_Pcm16ThroughEffect: the same steps without the object (16-bit to float, processEvents,
//    float to 16-bit), in both builds.
//
// Every iteration starts from the same noise block, since each one overwrites it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/benchmarks.h"
#include "bench/frame_figures.h"
#include "host/pcm16_conversion.h"

#if defined(_WIN32)
#include <windows.h>
#include <mmreg.h>

#include <optional>
#include <string>

#include "framework/factory/get_vesk.h"
#include "host/jetaudio_plugin.h"
#include "tools/common/tray_manager_process.h"
#endif

namespace corvane::bench {

namespace {

constexpr int32_t kBlockBytes = kJetAudioBlockBytes;
constexpr int32_t kChannels = 2;
constexpr int32_t kFrames = kBlockBytes / (kChannels * 2);
constexpr int32_t kSamples = kFrames * kChannels;

std::vector<int16_t> pcmNoise() {
    const std::vector<float> noise = stereoNoise(kFrames);
    std::vector<int16_t> pcm(noise.size());
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(noise[i] * 16384.0f);
    return pcm;
}

}  // namespace

void BM_Pcm16ThroughEffect(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Owned<HeadphonesEffect> effect = stereoEffect(rate, kFrames);
    if (effect == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    const std::vector<int16_t> source = pcmNoise();
    std::vector<int16_t> block(source.size());
    std::vector<float> in(kSamples), out(kSamples);
    float* inPtrs[2] = {in.data(), in.data() + 1};
    float* outPtrs[2] = {out.data(), out.data() + 1};
    int64_t position = 0;
    const double ns = timedLoop(state, [&] {
        std::memcpy(block.data(), source.data(), kBlockBytes);
        convertPcm16ToFloat(block.data(), in.data(), kSamples);
        effect->processEvents(position, inPtrs, kChannels, outPtrs, kChannels, nullptr, kFrames);
        position += kFrames;
        convertFloatToPcm16(out.data(), block.data(), kSamples);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    });
    reportPerFrame(state, ns, kFrames, rate);
}

#if defined(_WIN32)

namespace {

bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Takes the plug-in's stored preset out of the registry for its lifetime and restores the
// registry afterwards: the value put back as it was, or removed when there was none, with
// the keys the plug-in's save created.
class PresetSetAside {
public:
    PresetSetAside() {
        PluginFactory* factory = get_vesk(0);
        if (factory == nullptr) return;
        const char* id = factory->infoString(0);
        if (id != nullptr) keyPath = std::string(kParentPath) + "\\" + id;
        factory->destroy(1);
        if (keyPath.empty()) return;

        HKEY key;
        parentExisted = RegOpenKeyExA(HKEY_CURRENT_USER, kParentPath, 0, KEY_QUERY_VALUE,
                                      &key) == ERROR_SUCCESS;
        if (parentExisted) RegCloseKey(key);
        keyExisted = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, &key) == ERROR_SUCCESS;
        if (!keyExisted) return;
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key, name(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> bytes(size > 0 ? size : 1);
            if (RegQueryValueExA(key, name(), nullptr, &type, bytes.data(), &size) ==
                ERROR_SUCCESS) {
                bytes.resize(size);
                saved = Saved{type, std::move(bytes)};
                RegDeleteValueA(key, name());
            }
        }
        RegCloseKey(key);
    }

    ~PresetSetAside() {
        if (keyPath.empty()) return;
        if (!keyExisted) {
            RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str());
            if (!parentExisted) RegDeleteKeyA(HKEY_CURRENT_USER, kParentPath);
            return;
        }
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS) {
            return;
        }
        if (saved) {
            RegSetValueExA(key, name(), 0, saved->type, saved->bytes.data(),
                           static_cast<DWORD>(saved->bytes.size()));
        } else {
            RegDeleteValueA(key, name());
        }
        RegCloseKey(key);
    }

    PresetSetAside(const PresetSetAside&) = delete;
    PresetSetAside& operator=(const PresetSetAside&) = delete;

private:
    static constexpr const char* kParentPath = "Software\\VESK";
    static const char* name() { return JetAudioPlugin::kPresetName; }

    struct Saved {
        DWORD type;
        std::vector<BYTE> bytes;
    };
    std::string keyPath;
    bool parentExisted = false;
    bool keyExisted = false;
    std::optional<Saved> saved;
};

}  // namespace

void BM_JetAudioProcess(benchmark::State& state) {
    if (!runningUnderWine()) {
        state.SkipWithError("loads and saves a preset in HKEY_CURRENT_USER; runs only under Wine");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    PresetSetAside presetAside;
    // The object registers with the tray manager: it meets one started (and ended) here
    // rather than starting one that would outlive the benchmark.
    TrayManagerProcess manager;
    if (!manager.start()) {
        state.SkipWithError("veduvuvu.exe beside the benchmark did not start");
        return;
    }
    JetAudioPlugin* plugin = JPluginCreate(0);
    if (plugin == nullptr) {
        state.SkipWithError("JPluginCreate answered null");
        return;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kChannels;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = kChannels * 2;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    const std::vector<int16_t> source = pcmNoise();
    std::vector<int16_t> block(source);
    // One block outside the timing: the format must be taken and the block processed whole,
    // and the plug-in's buffers get allocated here rather than in the first timed call.
    if (plugin->setFormat(&format) == 0 || plugin->reset() == 0 ||
        plugin->process(block.data(), kBlockBytes) != kBlockBytes) {
        plugin->destroy(1);
        state.SkipWithError("the plug-in did not process the block");
        return;
    }
    const double ns = timedLoop(state, [&] {
        std::memcpy(block.data(), source.data(), kBlockBytes);
        benchmark::DoNotOptimize(plugin->process(block.data(), kBlockBytes));
        benchmark::ClobberMemory();
    });
    plugin->destroy(1);
    reportPerFrame(state, ns, kFrames, rate);
}

#else

void BM_JetAudioProcess(benchmark::State& state) {
    state.SkipWithError("the jetAudio plug-in object exists only in the Windows build");
}

#endif

}  // namespace corvane::bench
