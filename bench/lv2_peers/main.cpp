// corvane_lv2_peers: our LV2 plug-in against the stereo reverbs installed on this machine.
//
// Loads our bundle and every plug-in of the LV2 path whose class is lv2:ReverbPlugin and that
// has two audio outputs and one or two audio inputs (a plug-in with one gets the mean of the
// two channels), instantiates each at 48000 Hz with its controls at their defaults, once per
// block size (as a host running at that block size would), and runs the same minute of noise and music through each at
// blocks of 64, 256 and 1024 frames. The runs are interleaved: every round runs every
// plug-in at every block size, the plug-ins taking turns at going first, so that what else
// the machine does meanwhile falls on all of them alike; each figure is the median over the
// rounds. Prints ns per stereo frame, each plug-in's cost at 64 frames over its cost at
// 1024, and each peer's cost over ours at each block size.
//
// Denormal numbers are flushed to zero (MXCSR FTZ and DAZ), as audio hosts set it up; our
// engine computes in fixed point and does not depend on it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "bench/lv2_peers/lv2_host.h"
#include "bench/lv2_peers/test_signal.h"
#include "lv2/plugin_ports.h"

namespace corvane::bench::peers {
namespace {

constexpr int kRate = 48000;
constexpr uint32_t kBlocks[] = {64, 256, 1024};
constexpr int kBlockCount = sizeof kBlocks / sizeof kBlocks[0];

struct Options {
    std::string bundle;
    int seconds = 60;
    int rounds = 7;
};

void usage(const char* program) {
    std::printf(
        "usage: %s --bundle DIR [--seconds N] [--rounds N]\n"
        "  Runs the LV2 plug-in in the bundle folder DIR (corvane_headphones.lv2) and every\n"
        "  stereo reverb on the LV2 path through the same noise and music at 48000 Hz, in\n"
        "  blocks of 64, 256 and 1024 frames, and prints ns per stereo frame (the median of\n"
        "  the rounds) and each peer's cost over ours.\n"
        "  --seconds N  length of the programme (default 60; half noise, half music)\n"
        "  --rounds N   rounds, each running every plug-in at every block size (default 7)\n",
        program);
}

bool positive(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 3600) return false;
    value = static_cast<int>(v);
    return true;
}

// 0: run; 1: bad arguments; 2: --help.
int parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") return 2;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "lv2_peers: %s needs a value (try --help)\n", a.c_str());
            return 1;
        }
        const char* value = argv[++i];
        if (a == "--bundle") {
            options.bundle = value;
        } else if (a == "--seconds" || a == "--rounds") {
            if (!positive(value, a == "--seconds" ? options.seconds : options.rounds)) {
                std::fprintf(stderr, "lv2_peers: %s takes a whole number from 1 to 3600\n",
                             a.c_str());
                return 1;
            }
        } else {
            std::fprintf(stderr, "lv2_peers: unknown option %s (try --help)\n", a.c_str());
            return 1;
        }
    }
    if (options.bundle.empty()) {
        std::fprintf(stderr, "lv2_peers: --bundle DIR is required (try --help)\n");
        return 1;
    }
    return 0;
}

void flushDenormals() {
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // FTZ | DAZ
#endif
}

// Where the plug-in's shared object lies, as a path; empty when lilv cannot say.
std::string libraryPath(const LilvPlugin* plugin) {
    const LilvNode* library = lilv_plugin_get_library_uri(plugin);
    if (library == nullptr) return {};
    char* path = lilv_file_uri_parse(lilv_node_as_uri(library), nullptr);
    if (path == nullptr) return {};
    std::string text = path;
    lilv_free(path);
    return text;
}

// One plug-in: an instance per block size.
struct Entry {
    std::string name;
    std::unique_ptr<Running> instance[kBlockCount];
    std::vector<double> nsPerFrame[kBlockCount];  // one per round
    double median[kBlockCount] = {};
};

// Runs the whole programme through `p` in blocks of `block` frames; ns per frame.
double runProgramme(Running& p, const StereoSignal& s, uint32_t block) {
    const int64_t frames = s.frames();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t at = 0; at < frames; at += block) {
        const auto n = static_cast<uint32_t>(std::min<int64_t>(block, frames - at));
        p.run(s.left.data() + at, s.right.data() + at, s.mono.data() + at, n);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(frames);
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// An entry with an instance per block size; empty when one did not instantiate.
std::optional<Entry> instantiate(Host& host, const LilvPlugin* plugin, const StereoPorts& ports) {
    Entry e;
    for (int b = 0; b < kBlockCount; ++b) {
        e.instance[b] =
            std::make_unique<Running>(host, plugin, ports, static_cast<int32_t>(kBlocks[b]));
        if (!e.instance[b]->ok()) return std::nullopt;
    }
    e.name = e.instance[0]->name();
    return e;
}

int run(const Options& options) {
    flushDenormals();
    Host host(options.bundle, kRate);
    const LilvPlugins* all = host.plugins();

    const LilvPlugin* ours =
        lilv_plugins_get_by_uri(all, host.uri(lv2::kPluginUri));
    StereoPorts ourPorts;
    if (ours == nullptr || !isStereoReverb(host, ours, ourPorts)) {
        std::fprintf(stderr, "lv2_peers: no plug-in %s in %s\n", lv2::kPluginUri,
                     options.bundle.c_str());
        return 1;
    }
    std::error_code error;
    const std::string bundleDir = std::filesystem::weakly_canonical(options.bundle, error).string();
    const std::string ourLibrary = libraryPath(ours);
    if (ourLibrary.rfind(bundleDir, 0) != 0) {
        std::fprintf(stderr,
                     "lv2_peers: %s is also installed elsewhere and lilv took %s; remove that "
                     "copy from the LV2 path to measure the bundle in %s\n",
                     lv2::kPluginUri, ourLibrary.c_str(), bundleDir.c_str());
        return 1;
    }

    std::vector<Entry> entries;
    if (std::optional<Entry> e = instantiate(host, ours, ourPorts)) {
        entries.push_back(std::move(*e));
    } else {
        std::fprintf(stderr, "lv2_peers: our plug-in did not instantiate at %d Hz\n", kRate);
        return 1;
    }
    LILV_FOREACH (plugins, it, all) {
        const LilvPlugin* plugin = lilv_plugins_get(all, it);
        if (plugin == ours) continue;
        StereoPorts ports;
        if (!isStereoReverb(host, plugin, ports)) continue;
        const char* uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
        if (const std::string missing = host.missingFeature(plugin); !missing.empty()) {
            std::printf("note: skipped %s: needs the host feature %s\n", uri, missing.c_str());
            continue;
        }
        std::optional<Entry> e = instantiate(host, plugin, ports);
        if (!e) {
            std::printf("note: skipped %s: did not instantiate at %d Hz\n", uri, kRate);
            continue;
        }
        entries.push_back(std::move(*e));
    }
    if (entries.size() == 1) {
        std::printf("note: no other LV2 reverb is installed (the benchmark extras of "
                    "scripts/bootstrap.sh install some); ours is measured alone\n");
    }

    const StereoSignal signal = noiseAndMusic(kRate, options.seconds);
    const StereoSignal warmUp = noiseAndMusic(kRate, 1);
    for (Entry& e : entries)
        for (int b = 0; b < kBlockCount; ++b) runProgramme(*e.instance[b], warmUp, kBlocks[b]);

    const size_t count = entries.size();
    std::fflush(stdout);  // the notes before the progress lines on stderr
    for (int round = 0; round < options.rounds; ++round) {
        std::fprintf(stderr, "lv2_peers: round %d of %d\n", round + 1, options.rounds);
        for (int b = 0; b < kBlockCount; ++b) {
            for (size_t k = 0; k < count; ++k) {
                Entry& e = entries[(k + static_cast<size_t>(round)) % count];
                e.nsPerFrame[b].push_back(runProgramme(*e.instance[b], signal, kBlocks[b]));
            }
        }
    }
    for (Entry& e : entries)
        for (int b = 0; b < kBlockCount; ++b) e.median[b] = medianOf(e.nsPerFrame[b]);

    std::printf("\nLV2 reverbs at %d Hz: %d s of noise and music, median of %d rounds, ns per "
                "stereo frame\n",
                kRate, options.seconds, options.rounds);
    std::printf("%-36s %9s %9s %9s %8s   %s\n", "plug-in", "64", "256", "1024", "64/1024",
                "x ours at 64 / 256 / 1024");
    const Entry& us = entries[0];
    std::string cheaper;  // peers that cost less than ours, with the block sizes where they do
    for (const Entry& e : entries) {
        std::string label = e.name;
        if (&e == &us) label += " (ours)";
        if (label.size() > 36) label.resize(36);
        std::printf("%-36s %9.2f %9.2f %9.2f %7.2fx", label.c_str(), e.median[0], e.median[1],
                    e.median[2], e.median[0] / e.median[2]);
        if (&e != &us) {
            std::printf("  ");
            std::string sizes;
            for (int b = 0; b < kBlockCount; ++b) {
                const double ratio = e.median[b] / us.median[b];
                std::printf(" %7.2fx", ratio);
                if (ratio <= 1.0) sizes += (sizes.empty() ? "" : ", ") + std::to_string(kBlocks[b]);
            }
            if (!sizes.empty()) cheaper += (cheaper.empty() ? "" : "; ") + e.name + " at " + sizes;
        }
        std::printf("\n");
    }
    if (count > 1) {
        if (cheaper.empty())
            std::printf("ours costs less per frame than every peer at every block size\n");
        else
            std::printf("peers that cost less per frame than ours: %s\n", cheaper.c_str());
    }
    return 0;
}

}  // namespace
}  // namespace corvane::bench::peers

int main(int argc, char** argv) {
    corvane::bench::peers::Options options;
    const int parsed = corvane::bench::peers::parse(argc, argv, options);
    if (parsed == 2) {
        corvane::bench::peers::usage(argv[0]);
        return 0;
    }
    if (parsed != 0) return 1;
    return corvane::bench::peers::run(options);
}
