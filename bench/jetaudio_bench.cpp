// The 16-bit paths (player_paths.h): interleaved 16-bit stereo blocks processed in place,
// through the effect directly (Pcm16ThroughEffect, both builds) and through the jetAudio
// plug-in object's process slot (JetAudioProcess, Windows build under Wine).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/benchmarks.h"
#include "bench/player_paths.h"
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

constexpr int32_t kChannels = 2;

std::vector<int16_t> pcmNoise(int32_t frames) {
    const std::vector<float> noise = stereoNoise(frames);
    std::vector<int16_t> pcm(noise.size());
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(noise[i] * 16384.0f);
    return pcm;
}

// Blocks of 16-bit noise for a path that processes them in place. A player hands every block
// freshly decoded; copying the noise in before each block, inside the timing, charged that
// copy to the path: under Wine the C library's copy of a 64-frame block (256 bytes) takes
// about 26 ns, a third of what the path itself adds per call. So blocks follow one another
// through a stretch of noise that a first-level cache holds, which freshInput() refills
// outside the timing. A run past the stretch's end processes again what it processed before,
// at the same cost: no step's cost depends on the samples' values (fixed-point and
// branch-free vector arithmetic; nothing made from 16-bit samples is a subnormal float).
class InPlaceBlocks {
public:
    explicit InPlaceBlocks(int32_t maxFrames)
        : frames(std::max(maxFrames, kStretchFrames)), source(pcmNoise(frames)), stretch(source) {}

    int16_t* next(int32_t blockFrames) {
        if (used + blockFrames > frames) used = 0;
        int16_t* const at = stretch.data() + static_cast<size_t>(used) * kChannels;
        used += blockFrames;
        return at;
    }
    void fresh() {
        stretch = source;
        used = 0;
    }

private:
    static constexpr int32_t kStretchFrames = 4096;  // 16 KB
    const int32_t frames;
    const std::vector<int16_t> source;
    std::vector<int16_t> stretch;
    int32_t used = 0;
};

// 16-bit to float, processEvents, float to 16-bit: what a VESK host wrapper for a 16-bit
// player does around the effect.
class Pcm16Run final : public PathRun {
public:
    Pcm16Run(Owned<HeadphonesEffect> e, int32_t maxFrames)
        : effect(std::move(e)), blocks(maxFrames),
          in(static_cast<size_t>(maxFrames) * kChannels), out(in.size()) {}
    void runBlock(int32_t frames) override {
        const auto samples = static_cast<size_t>(frames) * kChannels;
        float* inPtrs[2] = {in.data(), in.data() + 1};
        float* outPtrs[2] = {out.data(), out.data() + 1};
        int16_t* const block = blocks.next(frames);
        convertPcm16ToFloat(block, in.data(), samples);
        effect->processEvents(position, inPtrs, kChannels, outPtrs, kChannels, nullptr, frames);
        position += frames;
        convertFloatToPcm16(out.data(), block, samples);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
    }
    void freshInput() override { blocks.fresh(); }

private:
    Owned<HeadphonesEffect> effect;
    InPlaceBlocks blocks;
    std::vector<float> in, out;
    int64_t position = 0;
};

}  // namespace

PathSetUp setUpPcm16ThroughEffect(int rate, int32_t maxFrames) {
    Owned<HeadphonesEffect> effect = stereoEffect(rate, maxFrames);
    if (effect == nullptr) return {nullptr, "out of memory"};
    return {std::make_unique<Pcm16Run>(std::move(effect), maxFrames), {}};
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

// The plug-in object as JPluginCreate makes it, its format set, then its process slot. The
// stored preset is set aside for the run, so the object starts from the effect's defaults, and
// put back after; the tray manager the object registers with is started for the run (rather
// than by the object, which would leave it running) and ended after it.
class JetAudioRun final : public PathRun {
public:
    explicit JetAudioRun(int32_t maxFrames) : maxFrames(maxFrames), blocks(maxFrames) {}
    ~JetAudioRun() override {
        if (plugin != nullptr) plugin->destroy(1);
    }

    // Empty when the object processes blocks at `rate`, else why not.
    std::string start(int rate) {
        if (!manager.start()) return "veduvuvu.exe beside the benchmark did not start";
        plugin = JPluginCreate(0);
        if (plugin == nullptr) return "JPluginCreate answered null";
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = kChannels;
        format.nSamplesPerSec = static_cast<DWORD>(rate);
        format.wBitsPerSample = 16;
        format.nBlockAlign = kChannels * 2;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        const int32_t bytes = maxFrames * kPcm16FrameBytes;
        if (plugin->setFormat(&format) == 0 || plugin->reset() == 0 ||
            plugin->process(blocks.next(maxFrames), bytes) != bytes)
            return "the plug-in did not process the block";
        return {};
    }

    void runBlock(int32_t frames) override {
        const int32_t bytes = frames * kPcm16FrameBytes;
        benchmark::DoNotOptimize(plugin->process(blocks.next(frames), bytes));
        benchmark::ClobberMemory();
    }
    void freshInput() override { blocks.fresh(); }

private:
    PresetSetAside presetAside;
    TrayManagerProcess manager;
    JetAudioPlugin* plugin = nullptr;
    const int32_t maxFrames;
    InPlaceBlocks blocks;
};

}  // namespace

PathSetUp setUpJetAudioProcess(int rate, int32_t maxFrames) {
    if (!runningUnderWine())
        return {nullptr, "loads and saves a preset in HKEY_CURRENT_USER; runs only under Wine"};
    auto run = std::make_unique<JetAudioRun>(maxFrames);
    if (std::string whyNot = run->start(rate); !whyNot.empty()) return {nullptr, whyNot};
    return {std::move(run), {}};
}

#else

PathSetUp setUpJetAudioProcess(int, int32_t) {
    return {nullptr, "the jetAudio plug-in object exists only in the Windows build"};
}

#endif

}  // namespace corvane::bench
