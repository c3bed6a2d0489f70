// Family 4: parameter sets. A saved set loaded into a fresh effect saves the same bytes
// again; every truncation of a saved set and a few thousand seeded mutations of it, fed to
// loadState, leave an effect that does not crash, keeps its values in range and still
// processes.
#include <cmath>
#include <cstring>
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

using Records = std::vector<RecordBytes>;

// Copies the records out of the host list, so the set outlives that list and can be cut, mutated
// and loaded many times.
Records savedSet(RawEffect& effect) {
    vesk_host::HostRecordList list;
    effect.saveState(list.object());
    return Records(list.records.begin(), list.records.end());
}

RecordBytes joined(const Records& records) {
    RecordBytes all;
    for (const RecordBytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// The records of `set` cut after `length` bytes; a record cut inside its header still shows
// a whole header, zeros past the cut, as a list has to.
Records truncated(const Records& set, size_t length) {
    // With records of 24 and 20 bytes and a length of 30, the first is kept whole and the second
    // keeps min(20, 30 - 24) = 6 bytes before it is padded to kHeaderBytes. A length of 0 gives an
    // empty set.
    Records out;
    size_t done = 0;
    for (const RecordBytes& r : set) {
        if (done >= length) break;
        const size_t keep = std::min(r.size(), length - done);
        RecordBytes part(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(keep));
        if (part.size() < kHeaderBytes) part.resize(kHeaderBytes, 0);
        out.push_back(part);
        done += keep;
    }
    return out;
}

// mutated writes one of these over a whole word. The draw takes its bound from the table's size,
// so a new entry is picked up by itself but changes the cases a seed gives.
constexpr uint32_t kInterestingWords[] = {0,  1,  2,  3,  5,   6,          9,          10,
                                          19, 20, 21, 35, 36,  37,         1000,       0xFFFFFFFFu,
                                          0x7FFFFFFFu, 0x80000000u, 0x7FC00000u, 0x7F800000u,
                                          0xFF800000u, 0x3F800000u, 0x40000000u};

// Makes one to four edits on a copy, so `set` stays whole for the next case. An added or reordered
// draw changes what the same seed produces from there on.
Records mutated(const Records& set, SeededRandom& random) {
    Records out = set;
    const int edits = 1 + static_cast<int>(random.below(4));
    // Case 3 can remove the last record, which would leave the next edit none to pick.
    for (int e = 0; e < edits && !out.empty(); ++e) {
        RecordBytes& r = out[random.below(static_cast<uint32_t>(out.size()))];
        switch (random.below(6)) {
            case 0: r[random.below(static_cast<uint32_t>(r.size()))] ^= static_cast<unsigned char>(1u << random.below(8)); break;
            case 1: r[random.below(static_cast<uint32_t>(r.size()))] = static_cast<unsigned char>(random.next()); break;
            case 2: {
                // The division drops a partial word at the end: 22 bytes hold 5 words, so the
                // offsets run from 0 to 16.
                const size_t offset = 4 * random.below(static_cast<uint32_t>(r.size() / 4));
                putWord(r, offset, kInterestingWords[random.below(std::size(kInterestingWords))]);
                break;
            }
            case 3: out.erase(out.begin() + random.below(static_cast<uint32_t>(out.size()))); break;
            // r refers into out itself. The vector's insert allows for that, but r may dangle
            // afterwards, so nothing after the switch may use it.
            case 4: out.insert(out.begin() + random.below(static_cast<uint32_t>(out.size())), r); break;
            default: std::swap(r, out[random.below(static_cast<uint32_t>(out.size()))]); break;
        }
    }
    return out;
}

std::string describe(const Records& records) {
    std::string text;
    for (const RecordBytes& r : records) {
        if (!text.empty()) text += ' ';
        text += 't';
        text += std::to_string(static_cast<int32_t>(wordAt(r, 8)));
        text += "/s";
        text += std::to_string(static_cast<int32_t>(wordAt(r, 12)));
        text += '/';
        text += std::to_string(r.size());
        text += 'b';
    }
    return text;
}

// Values in range, and a block processed into its frames only.
std::string usableProblem(RawEffect& effect, GuardedStereo& audio) {
    for (int32_t i = 0; i < effect.parameterCount(); ++i) {
        const float v = effect.getParameterValue(i);
        // Kind 4 serves as the lower bound and kind 3 as the upper. The test is a negated "in
        // range" so that a NaN, which fails every comparison, counts as out of range.
        if (!(v >= effect.parameterRange(i, 4) && v <= effect.parameterRange(i, 3)))
            return "parameter " + std::to_string(i) + " out of its range: " + std::to_string(v);
    }
    const int32_t bypassed = effect.getBypass();
    if (bypassed != 0 && bypassed != 1) return "bypass is " + std::to_string(bypassed);
    // Has to precede each block, or verify would take the previous block's samples for new ones.
    audio.arm();
    if (effect.processEvents(0, audio.inputPointers(), 1, audio.outputPointers(), 1, nullptr,
                             audio.capacity) != 1)
        return "processEvents did not answer 1";
    return audio.verify(audio.capacity);
}

// Even a damaged set has to be answered with 1. The answer and the state left behind are checked
// separately, so a wrong answer does not skip the processing test.
void loadAndCheck(RawEffect& effect, GuardedStereo& audio, const Records& records,
                  const Records& defaults, ValidationReport& report, const std::string& name) {
    vesk_host::HostRecordList list;
    for (const RecordBytes& r : records) list.records.push_back(r);
    const int32_t answer = effect.loadState(list.object());
    report.check(answer == 1, name + " [" + describe(records) + "]",
                 "loadState answered " + std::to_string(answer));
    const std::string problem = usableProblem(effect, audio);
    report.check(problem.empty(), name + " [" + describe(records) + "]", problem);
    // Back to the defaults for the next case.
    vesk_host::HostRecordList restore;
    // The restoring load gets a list of its own, since loadState is expected to empty the one it
    // is given.
    for (const RecordBytes& r : defaults) restore.records.push_back(r);
    effect.loadState(restore.object());
}

}  // namespace

void runState(FamilyContext& context) {
    ValidationReport& report = *context.report;
    // Declared before the effects, so it is destroyed after them and the DLL stays loaded while
    // their destructors call into it.
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    SeededRandom random(context.seed);

    // Round trips of seeded settings through a fresh effect.
    int64_t roundTrips = 0;
    size_t savedBytes = 0;
    for (int n = 0; n < 20 * context.level; ++n) {
        RawEffect first(dll);
        RawEffect second(dll);
        for (int32_t i = 0; i < first.parameterCount(); ++i) {
            // Draws 0.000 to 2.000 in steps of 0.001, whatever range the parameter has.
            first.setParameterValue(i, static_cast<float>(random.below(2001)) / 1000.0f);
            first.setParameterIntValue(i, static_cast<int32_t>(random.below(2)));
        }
        first.setBypass(static_cast<int32_t>(random.below(2)));
        const RecordBytes saved = joined(savedSet(first));
        savedBytes = saved.size();
        vesk_host::HostRecordList list;
        // Saved a second time because loadState empties its list; the bytes in `saved` remain for
        // the comparison.
        first.saveState(list.object());
        second.loadState(list.object());
        const RecordBytes again = joined(savedSet(second));
        report.check(list.records.empty(), "round trip " + std::to_string(n),
                     "loadState left records in the list");
        report.check(again == saved, "round trip " + std::to_string(n),
                     "the second saveState differs from the first");
        ++roundTrips;
    }

    RawEffect effect(dll);
    if (!report.check(effect.valid() && effect.prepare(44100.0f, 2, 512), "set-up",
                      "no effect at 44100 Hz stereo"))
        return;
    GuardedStereo audio(512);
    // A square wave of 64 frames, about 689 Hz at 44100 Hz. Filling it once is enough, as arm()
    // resets only the outputs.
    for (int c = 0; c < 2; ++c)
        for (int32_t f = 0; f < 512; ++f) audio.input(c)[f] = (f % 64) < 32 ? 0.9f : -0.9f;
    const Records defaults = savedSet(effect);
    const size_t total = joined(defaults).size();

    // The bound is inclusive, so the cases run from the empty set to the uncut one, total + 1 in
    // all.
    for (size_t length = 0; length <= total; ++length)
        loadAndCheck(effect, audio, truncated(defaults, length), defaults, report,
                     "saved set cut after " + std::to_string(length) + " bytes");
    const int64_t mutations = 1000 * int64_t{context.level};
    for (int64_t n = 0; n < mutations; ++n)
        loadAndCheck(effect, audio, mutated(defaults, random), defaults, report,
                     "mutation " + std::to_string(n));

    report.figure("round_trips", roundTrips);
    report.figure("set_bytes", static_cast<int64_t>(savedBytes));
    report.figure("truncations", static_cast<int64_t>(total + 1));
    report.figure("mutations", mutations);
}

}  // namespace corvane::validator
