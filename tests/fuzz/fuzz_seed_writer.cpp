// Writes the seeds of every fuzz target as files, one folder per target:
//   corvane_fuzz_seeds DIR      -> DIR/<target>/seed-NN
// scripts/fuzz.sh starts each fuzzer's corpus from them. For the property-set fuzzer these are
// the editor panel's own scripts; its edge cases are files of their own
// (tests/script/fuzz_property_set_seeds/), which fuzz.sh adds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/panel_scripts.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// Creates the target's folder with any missing parents, then writes each seed's raw bytes to its
// own numbered file; the first file that fails ends the loop with false, and those already written
// stay.
bool writeSeeds(const std::filesystem::path& folder,
                const std::vector<corvane::fuzz::Bytes>& seeds) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        // The index is padded to two digits, so names sort in seed order up to 99: index 3 gives
        // "seed-03".
        std::snprintf(name, sizeof name, "seed-%02zu", i);
        // Binary mode keeps newline bytes untranslated, and truncation lets a rerun replace a
        // longer old seed completely.
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(seeds[i].data()),
                   static_cast<std::streamsize>(seeds[i].size()));
        // A failed open shows up here too, while an empty seed passes and leaves an empty file, as
        // packed_preset/seed-02 does.
        if (!file) return false;
    }
    return true;
}

std::vector<corvane::fuzz::Bytes> panelScriptSeeds() {
    std::vector<corvane::fuzz::Bytes> seeds;
    for (const char* script : {corvane::panel_scripts::kRoom, corvane::panel_scripts::kGain,
                               corvane::panel_scripts::kBypass}) {
        seeds.emplace_back(script, script + std::strlen(script));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const bool ok = writeSeeds(root / "packed_preset", corvane::fuzz::packedPresetSeeds()) &&
                    writeSeeds(root / "effect_records", corvane::fuzz::effectRecordsSeeds()) &&
                    writeSeeds(root / "render_options", corvane::fuzz::renderOptionsSeeds()) &&
                    writeSeeds(root / "property_set", panelScriptSeeds());
    if (!ok) {
        std::fprintf(stderr, "corvane_fuzz_seeds: cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
