// Family 7: odd arguments to the slots whose answers are neutral by contract. Out-of-range
// indices on every indexed slot answer 0, 0.0, -1 or null and change nothing; null pointers
// are refused; channel counts of 0, 5 and more are ignored; jetAudio refuses formats it
// cannot run and then leaves the samples alone.
#include <windows.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host_record_list.h"
#include "tools/common/tray_manager_process.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/preset_registry.h"
#include "tools/validator/wave_format.h"

namespace corvane::validator {
namespace {

using Bytes = std::vector<unsigned char>;

// Joins the records of one saveState call, in the order they were handed over, into a single byte
// string. Two of these strings are equal when the effect saved the same bytes both times, which is
// how a setter without an answer gets checked.
Bytes savedState(RawEffect& effect) {
    vesk_host::HostRecordList list;
    effect.saveState(list.object());
    Bytes all;
    for (const auto& r : list.records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// Passes each expectation on to the report and counts it, whether it holds or not. The count
// becomes the "checks" figure at the end. Set-up checks made straight on the report are not part
// of it.
struct Checker {
    ValidationReport& report;
    int64_t checks = 0;
    void expect(bool ok, const std::string& name, const std::string& problem) {
        ++checks;
        report.check(ok, name, problem);
    }
};

// Getters are checked by their answers. Setters give no answer, so the effect's saved state is
// taken before the loop and compared after it.
void indexedSlots(RawEffect& effect, Checker& c) {
    void* e = effect.object();
    const int32_t count = effect.parameterCount();
    const Bytes before = savedState(effect);
    // The indices lie just below the range, just past its end and at both ends of int32_t. The
    // count is asked of the effect, so the first index past the end stays right when parameters
    // are added.
    for (int32_t index : {-1, count, count + 1, 1000, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        const std::string at = " index " + std::to_string(index);
        c.expect(callSlot<int32_t>(e, effect_slot::parameterFlags, index) == 0, "parameterFlags" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::parameterTagA, index) == 0, "parameterTagA" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::parameterTagB, index) == 0, "parameterTagB" + at, "not 0");
        c.expect(callSlot<const char*>(e, effect_slot::parameterName, index) == nullptr, "parameterName" + at, "not null");
        c.expect(callSlot<int32_t>(e, effect_slot::parameterQuery, index, int32_t{1}) == 0, "parameterQuery" + at, "not 0");
        // An index out of range must give 0.0 for each kind from 0 to 5, whatever that kind would
        // mean for a real parameter.
        for (int32_t kind = 0; kind <= 5; ++kind)
            c.expect(callSlot<float>(e, effect_slot::parameterRange, index, kind) == 0.0f, "parameterRange" + at, "not 0");
        c.expect(callSlot<float>(e, effect_slot::parameterStep, index) == 0.0f, "parameterStep" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::parameterIntAttribute, index) == 0, "parameterIntAttribute" + at, "not 0");
        c.expect(callSlot<float>(e, effect_slot::parameterFloatAttribute, index) == 0.0f, "parameterFloatAttribute" + at, "not 0");
        c.expect(callSlot<float>(e, effect_slot::getParameterValue, index) == 0.0f, "getParameterValue" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::getParameterIntValue, index) == 0, "getParameterIntValue" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::parameterReserved, index) == 0, "parameterReserved" + at, "not 0");
        // Nothing can be checked at the call itself. If one of these values landed in a real
        // parameter, the state comparison after the loop would show it.
        callSlot<void>(e, effect_slot::setParameterValue, index, 0.77f);
        callSlot<void>(e, effect_slot::setParameterIntValue, index, int32_t{1});
        c.expect(callSlot<int32_t>(e, effect_slot::pairKey, index) == 0, "pairKey" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::pairValue, index) == -1, "pairValue" + at, "not -1");
        callSlot<void>(e, effect_slot::setPairValue, index, int32_t{5});
    }
    // One comparison covers the three setters at all six indices, so a failure here does not tell
    // which index did it. It has to come after the whole loop.
    c.expect(savedState(effect) == before, "out-of-range setters", "changed the effect's state");

    // 4 is the first port refused. 0xFFFFFFFF is -1 when read as signed, so a port test that
    // checks only the upper bound on a signed value would let it through.
    for (uint32_t port : {4u, 5u, 1000u, 0xFFFFFFFFu}) {
        const std::string at = " port " + std::to_string(port);
        c.expect(callSlot<int32_t>(e, effect_slot::getChannelCount, port) == 0, "getChannelCount" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::partnerChannelCount, port, int32_t{2}) == 0, "partnerChannelCount" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::supportsChannels, port, int32_t{2}, int32_t{2}) == 0, "supportsChannels" + at, "not 0");
        c.expect(callSlot<int32_t>(e, effect_slot::channelLayout, port, int32_t{0}) == -1, "channelLayout" + at, "not -1");
        // This has no answer to check. If it changed port 0 or 1 after all, channelCounts, which
        // runs next on the same effect, would read 1 where it expects 2.
        callSlot<void>(e, effect_slot::setChannelCount, port, int32_t{1});
    }
}

// Expects an effect prepared with two channels, as runOddArguments does: the 2 compared below
// comes from there. Each count tried must leave it alone, 3 and 4 as much as 0, negative and huge
// ones.
void channelCounts(RawEffect& effect, GuardedStereo& audio, Checker& c) {
    for (uint32_t port : {0u, 1u}) {
        for (int32_t count : {0, 3, 4, 5, 6, 8, 16, 17, -1, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()}) {
            const std::string name = "setChannelCount(" + std::to_string(port) + ", " + std::to_string(count) + ")";
            effect.setChannelCount(port, count);
            // Read back after every attempt, so the name in the report is that of the count that
            // got through. Nothing sets the count back to 2, so a count that is accepted can make
            // later checks on the same port fail as well.
            c.expect(effect.getChannelCount(port) == 2, name, "changed the count to " + std::to_string(effect.getChannelCount(port)));
            c.expect(callSlot<int32_t>(effect.object(), effect_slot::supportsChannels, port, count, count) == 0,
                     "supportsChannels for " + name, "not 0");
        }
    }
    // Refusing the counts is not enough: the effect must still process stereo. 256 frames is both
    // the block size given to prepare and the size of the guarded buffers, so neither is exceeded.
    audio.arm();
    c.expect(effect.processEvents(0, audio.inputPointers(), 1, audio.outputPointers(), 1, nullptr, 256) == 1,
             "processEvents after odd channel counts", "did not answer 1");
    c.expect(audio.verify(256).empty(), "processEvents after odd channel counts", audio.verify(256));
}

// Calls with one thing missing or wrong at a time, first on the effect, then on a factory of its
// own. Where a slot has no answer, returning at all is the test.
void nullPointers(const PluginDll& dll, RawEffect& effect, GuardedStereo& audio, Checker& c) {
    void* e = effect.object();
    c.expect(callSlot<int32_t>(e, effect_slot::findParameter, static_cast<const char*>(nullptr)) == -1, "findParameter(null)", "not -1");
    c.expect(callSlot<int32_t>(e, effect_slot::findParameter, "Room") == -1, "findParameter(\"Room\")", "not -1");
    // 7 is a marker: a refused command must answer 0 and also leave the caller's value as it was.
    int32_t value = 7;
    c.expect(effect.command(nullptr, &value) == 0 && value == 7, "command(null, value)", "not refused");
    c.expect(effect.command("jaud_get_200", nullptr) == 0, "command(key, null)", "not refused");
    c.expect(effect.command("jaud_set_2000", &value) == 0, "command with an unknown key", "not refused");
    // These three calls have no answer to compare. The effect is used again right after them, so
    // they must also leave it fit to refuse and process blocks.
    effect.loadState(nullptr);
    effect.saveState(nullptr);
    callSlot<void>(e, effect_slot::attachObserver, static_cast<void*>(nullptr));
    c.expect(callSlot<int32_t>(e, effect_slot::storeLastPairIndex, static_cast<void*>(nullptr)) == 0,
             "storeLastPairIndex(null)", "not 0");
    // Armed once for all the processEvents calls that follow, up to verify(0). Another arm in
    // between would lose what the earlier calls had written.
    audio.arm();
    c.expect(effect.processEvents(0, nullptr, 1, audio.outputPointers(), 1, nullptr, 64) == 0,
             "processEvents without inputs", "not refused");
    c.expect(effect.processEvents(0, audio.inputPointers(), 1, nullptr, 1, nullptr, 64) == 0,
             "processEvents without outputs", "not refused");
    // A block of no frames, or of a negative number of them, is answered with 1 like a normal
    // block, while a missing buffer list is answered with 0.
    for (int32_t frames : {0, -1, -4096, std::numeric_limits<int32_t>::min()}) {
        c.expect(effect.processEvents(0, audio.inputPointers(), 1, audio.outputPointers(), 1, nullptr, frames) == 1,
                 "processEvents of " + std::to_string(frames) + " frames", "did not answer 1");
    }
    // Zero frames are expected here, so a sample written by any of the calls since arm counts as a
    // problem.
    c.expect(audio.verify(0).empty(), "processEvents without buffers or frames", "wrote output");

    void* factory = dll.createFactory();
    if (factory == nullptr) return c.expect(false, "get_vesk(0)", "gave null");
    // Made while the first factory is still alive. Were the first destroyed before this, the new
    // one could get the same address and the comparison would prove nothing.
    void* second = dll.createFactory();
    c.expect(second != nullptr && second != factory, "get_vesk(0) twice", "not a new factory");
    if (second != nullptr) callSlot<void*>(second, factory_slot::destroy, int32_t{1});
    // 8 is the first index without a string. The last two are negative when read as signed, which
    // a check of the upper bound alone would miss.
    for (uint32_t index : {8u, 9u, 1000u, 0x80000000u, 0xFFFFFFFFu})
        c.expect(callSlot<const char*>(factory, factory_slot::infoString, index) == nullptr,
                 "infoString(" + std::to_string(index) + ")", "not null");
    // A real 16-byte target, so that in the calls using it the key is the only thing wrong.
    unsigned char guid[16] = {};
    c.expect(callSlot<int32_t>(factory, factory_slot::hostGuid, static_cast<const char*>(nullptr), guid) == 0,
             "hostGuid(null)", "not 0");
    c.expect(callSlot<int32_t>(factory, factory_slot::hostGuid, "w3guid", static_cast<void*>(nullptr)) == 0,
             "hostGuid(key, null)", "not 0");
    // The whole key must match: "w3guid " has one character too many and "w3" is only its start,
    // so a comparison that stops at the shorter of the two would accept them.
    for (const char* key : {"w3guid ", "w3", "", "WMPGUID1"})
        c.expect(callSlot<int32_t>(factory, factory_slot::hostGuid, key, guid) == 0,
                 std::string("hostGuid(\"") + key + "\")", "not 0");
    callSlot<void*>(factory, factory_slot::destroy, int32_t{1});
}

// The client loads the DLL by itself, hence the path. The manager is declared before the client
// and so is destroyed after it, and it must be running before create.
void jetAudioArguments(const std::string& dllPath, Checker& c) {
    TrayManagerProcess manager;
    if (!manager.start()) return c.expect(false, "set-up", kNeedsTrayManager);
    jetaudio_host::JetAudioClient client;
    std::string error;
    if (!client.load(dllPath, &error)) return c.expect(false, "loading for jetAudio", error);
    if (!client.create(0)) return c.expect(false, "JPluginCreate", "gave null");
    c.expect(client.getParameter(7, nullptr) == 0, "jetAudio getParameter(7, null)", "not 0");
    // Starts at -1 so that the 0 must have been written by the call. A number that was never set
    // still answers 1.
    int32_t out = -1;
    c.expect(client.getParameter(-123456, &out) == 1 && out == 0, "jetAudio getParameter of an unset number", "not 0");
    struct Refused {
        const char* name;
        WAVEFORMATEX format;
    };
    // Each row differs from 44100 Hz stereo PCM in one thing only, so a format that is accepted
    // points at the one rule that failed.
    const Refused refused[] = {
        {"0 channels", pcmFormat(0, 44100)},       {"17 channels", pcmFormat(17, 44100)},
        {"-1 channels", pcmFormat(-1, 44100)},     {"5 channels", pcmFormat(5, 44100)},
        {"float samples", pcmFormat(2, 44100, 3)}, {"3000 Hz", pcmFormat(2, 3000)},
        {"400000 Hz", pcmFormat(2, 400000)},       {"0 Hz", pcmFormat(2, 0)},
    };
    // All rows go through the same object, with no good format set before them. After each
    // refusal, process must answer 0 and leave all 1024 samples (2048 bytes) at 1234.
    for (const Refused& r : refused) {
        const std::string name = std::string("jetAudio setFormat with ") + r.name;
        c.expect(client.setFormat(&r.format) == 0, name, "accepted");
        std::vector<int16_t> samples(1024, 1234);
        c.expect(client.process(samples.data(), 2048) == 0, name + ", then process", "processed");
        c.expect(std::vector<int16_t>(1024, 1234) == samples, name + ", then process", "changed the samples");
    }
    // The refusals must not have spoiled the object. This also has to come before the odd byte
    // counts, which would otherwise be refused for want of a format.
    const WAVEFORMATEX good = pcmFormat(2, 44100);
    c.expect(client.setFormat(&good) == 1, "jetAudio setFormat back to 44100 Hz stereo", "refused");
    std::vector<int16_t> samples(8, 100);
    // A stereo frame of 16-bit samples takes 4 bytes, so 1 and 3 do not fill one, and -4 is a
    // whole frame in size but negative.
    for (int32_t bytes : {0, 1, 3, -4, std::numeric_limits<int32_t>::min()})
        c.expect(client.process(samples.data(), bytes) == 0, "jetAudio process of " + std::to_string(bytes) + " bytes", "not 0");
    client.destroy();
}

}  // namespace

void runOddArguments(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    const PresetRegistry registry(dll.pluginId());
    // Destroying the jetAudio object writes a preset. The guard is declared before that happens
    // and lives until this function ends, by whichever return.
    PresetGuard keepPreset(registry);

    Checker c{report};
    c.expect(dll.callGetVesk(1) == nullptr, "get_vesk(1)", "not null");
    RawEffect effect(dll);
    // channelCounts relies on the 2 channels and the 256 frames given here.
    if (!report.check(effect.valid() && effect.prepare(44100.0f, 2, 256), "set-up", "no effect")) return;
    GuardedStereo audio(256);
    // The three steps share one effect, so damage left by an earlier step can show in a later one.
    indexedSlots(effect, c);
    channelCounts(effect, audio, c);
    nullPointers(dll, effect, audio, c);
    jetAudioArguments(context.dllPath, c);
    report.figure("checks", c.checks);
}

}  // namespace corvane::validator
