// vesk_host: a stand-in for a VESK host wrapper. It loads the plug-in DLL, finds get_vesk and
// from then on talks to the factory and the effect only through their tables, by position:
// information texts, host GUIDs, the effect's format set-up, processing of a fixed session
// (session_plan.h) with timed records and a saved and restored parameter set, and destroy(1).
//
//   vesk_host [--dll <path>] [--out <file>] [--check] [--help]
//
// Prints what the plug-in reports and the FNV-1a hash of the output. --out writes the output
// as raw 32-bit float samples, stereo interleaved, little-endian. --check makes the exit code
// say whether every answer was as expected and the hash equals the golden value of the
// session: 0 yes, 1 no, 2 the DLL could not be used at all.
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_record_list.h"
#include "raw_slots.h"
#include "session_plan.h"
#include "tools/common/beside_this_program.h"

namespace {

using namespace vesk_host;
namespace session = corvane::session;

// Reaches the effect for runSession through raw slot calls only.
class RawDriver {
public:
    // Only borrows the effect: main creates it and destroys it through its table once the driver
    // is gone.
    explicit RawDriver(void* effect) : effect_(effect) {}

    int32_t supportsChannels(uint32_t port, int32_t in, int32_t out) {
        // callSlot deduces the slot's signature from the arguments passed, so the parameter types
        // of these methods fix the stack layout. Widening port to 64 bits, for instance, would
        // shift in and out by one word.
        return callSlot<int32_t>(effect_, effect_slot::supportsChannels, port, in, out);
    }
    int32_t supportsSampleRate(float rate) {
        return callSlot<int32_t>(effect_, effect_slot::supportsSampleRate, rate);
    }
    int32_t setSampleRate(float rate) {
        return callSlot<int32_t>(effect_, effect_slot::setSampleRate, rate);
    }
    void setChannelCount(uint32_t port, int32_t count) {
        callSlot<void>(effect_, effect_slot::setChannelCount, port, count);
    }
    int32_t getChannelCount(uint32_t port) {
        return callSlot<int32_t>(effect_, effect_slot::getChannelCount, port);
    }
    int32_t reset() { return callSlot<int32_t>(effect_, effect_slot::reset); }
    int32_t setMaxBlockSize(int32_t frames) {
        return callSlot<int32_t>(effect_, effect_slot::setMaxBlockSize, frames);
    }
    // push stores a copy, which runSession relies on: it encodes every planned record into the
    // same 36-byte buffer.
    void queueSessionRecord(const unsigned char* bytes) { session_.push(bytes); }
    size_t sessionRecordsLeft() { return session_.records.size(); }
    int32_t processEvents(int64_t position, float* const* in, int32_t inStride, float* const* out,
                          int32_t outStride, int32_t frames) {
        // The session list goes in between outStride and frames, a position the driver's own
        // signature doesn't show. The same list is passed for every block, so records timed later
        // wait in it until their block comes. position takes two stack words and has to remain
        // int64_t.
        return callSlot<int32_t>(effect_, effect_slot::processEvents, position, in, inStride, out,
                                 outStride, session_.object(), frames);
    }
    int32_t saveStateToStash() {
        return callSlot<int32_t>(effect_, effect_slot::saveState, stash_.object());
    }
    int32_t loadStateFromStash() {
        return callSlot<int32_t>(effect_, effect_slot::loadState, stash_.object());
    }
    size_t stashRecordCount() { return stash_.records.size(); }
    size_t stashByteCount() { return stash_.byteCount(); }
    void setParameterValue(int32_t index, float value) {
        callSlot<void>(effect_, effect_slot::setParameterValue, index, value);
    }
    float getParameterValue(int32_t index) {
        // On i686 a float result comes back in a floating-point register, not in eax, so the
        // result type must be exactly float.
        return callSlot<float>(effect_, effect_slot::getParameterValue, index);
    }
    int32_t setBypass(int32_t flag) {
        return callSlot<int32_t>(effect_, effect_slot::setBypass, flag);
    }
    int32_t getBypass() { return callSlot<int32_t>(effect_, effect_slot::getBypass); }

private:
    void* effect_;
    // The two lists must stay separate because append adds to the tail of whichever list it is
    // given. When the state is saved, soon after frame 40000, the plan still has records for
    // frames 52000, 95000 and 200000 to come, and saved records would land behind them.
    HostRecordList session_;
    HostRecordList stash_;
};

// Formats a GUID from its memory layout: the first three fields are little-endian integers, the
// last eight bytes are printed in order. Bytes 01 02 03 04 at the start therefore give 04030201.
// The text is 36 characters and a terminator, which fits the 40-byte buffer.
std::string guidText(const unsigned char g[16]) {
    uint32_t d1;
    uint16_t d2, d3;
    std::memcpy(&d1, g, 4);
    std::memcpy(&d2, g + 4, 2);
    std::memcpy(&d3, g + 6, 2);
    char text[40];
    std::snprintf(text, sizeof text, "%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  d1, d2, d3, g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

// An empty string means the option was not given: dll then gets the default path, and no output
// file is written for out.
struct Options {
    std::string dll;
    std::string out;
    bool check = false;
    bool help = false;
};

constexpr const char* kUsage =
    "Usage: vesk_host [--dll PATH] [--out FILE] [--check]\n"
    "\n"
    "Stands in for a VESK host wrapper (Winamp 3, Windows Media Player, Sonique): loads the\n"
    "plug-in DLL, calls get_vesk and then talks to the factory and the effect only through\n"
    "their tables, by slot position. It prints the information texts and host GUIDs, sets\n"
    "the effect up, plays a fixed session with timed parameter changes and a saved and\n"
    "restored parameter set, and prints a hash of the output.\n"
    "\n"
    "  --dll PATH   the plug-in (default: corvane_headphones.dll beside this program)\n"
    "  --out FILE   also write the output as raw 32-bit float stereo, little-endian\n"
    "  --check      compare every answer and the output hash with the expected values\n"
    "  -h, --help   show this help and exit\n"
    "\n"
    "Exit status: 0 done (with --check: everything as expected), 1 a check failed,\n"
    "2 wrong usage or the DLL could not be used.\n";

// Returns false for an unknown word and for --dll or --out as the last word, with no value after
// it. The word after either option is taken as it stands, even if it looks like an option, and a
// repeated option overrides the earlier one. --help doesn't end the scan, so a bad word after it
// still makes the usage wrong.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--check") {
            o.check = true;
        } else if ((a == "--dll" || a == "--out") && i + 1 < argc) {
            (a == "--dll" ? o.dll : o.out) = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: vesk_host [--dll <path>] [--out <file>] [--check]\n"
                             "Try 'vesk_host --help'.\n");
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.dll.empty()) options.dll = corvane::besideThisProgram(corvane::kPluginDllName);

    HMODULE dll = LoadLibraryA(options.dll.c_str());
    if (dll == nullptr) {
        std::fprintf(stderr, "vesk_host: cannot load %s (error %lu)\n", options.dll.c_str(),
                     GetLastError());
        return 2;
    }
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types. GetVeskFunction must keep the export's cdecl convention, or the stack would be off
    // after the call.
    auto getVesk = reinterpret_cast<GetVeskFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll, "get_vesk")));
    if (getVesk == nullptr) {
        std::fprintf(stderr, "vesk_host: %s has no export get_vesk\n", options.dll.c_str());
        return 2;
    }

    int failures = 0;
    // Reports a wrong answer and carries on, so one run can show several. Only a null factory or
    // effect ends the run from here on, since there would be no table to call through.
    auto expect = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::printf("FAIL: %s\n", what);
            ++failures;
        }
    };

    expect(getVesk(1) == nullptr, "get_vesk(1) is not null");
    void* factory = getVesk(0);
    if (factory == nullptr) {
        std::fprintf(stderr, "vesk_host: get_vesk(0) returned null\n");
        return 2;
    }

    const int32_t version = callSlot<int32_t>(factory, factory_slot::version);
    std::printf("version: %d\n", version);
    expect(version == 256, "version is not 256");
    for (uint32_t i = 0; i < 8; ++i) {
        const char* text = callSlot<const char*>(factory, factory_slot::infoString, i);
        std::printf("info %u: %s\n", i, text != nullptr ? text : "(null)");
        expect(text != nullptr, "an information text 0-7 is null");
    }
    // Index 8 is the first past the eight texts read above. It is spelled uint32_t{8} because a
    // plain 8 would make callSlot deduce int for the argument.
    expect(callSlot<const char*>(factory, factory_slot::infoString, uint32_t{8}) == nullptr,
           "information text 8 is not null");
    for (const char* key : {"w3guid", "wmpguid1", "wmpguid2", "wmpguid3", "soniqueguid"}) {
        // Zeroed for each key, so a slot that claims success without writing shows zeros instead
        // of the previous key's bytes.
        unsigned char guid[16] = {};
        const int32_t known = callSlot<int32_t>(factory, factory_slot::hostGuid, key,
                                                static_cast<void*>(guid));
        std::printf("guid %s: %s\n", key, known ? guidText(guid).c_str() : "(unknown)");
        // Stricter than the line printed above: an answer of 2 would print the GUID and still fail
        // here.
        expect(known == 1, "a host key of the table is unknown");
    }

    void* effect = callSlot<void*>(factory, factory_slot::createEffect);
    if (effect == nullptr) {
        std::fprintf(stderr, "vesk_host: createEffect returned null\n");
        return 2;
    }
    expect(callSlot<void*>(effect, effect_slot::getFactory) == factory,
           "getFactory is not the creating factory");

    session::SessionResult result;
    {
        // The inner scope ends the driver and both of its record lists before the effect is
        // destroyed; result lives outside it and keeps the samples.
        RawDriver driver(effect);
        result = session::runSession(driver);
    }
    // runSession only collects its complaints, so they are printed and added to the count here.
    for (const std::string& f : result.failures) expect(false, f.c_str());

    // Teardown order matters: the effect goes first, then the factory that made it, then the DLL,
    // whose code the table calls run. Only the returned pointer's value is compared; neither
    // object may be used after its destroy.
    expect(callSlot<void*>(effect, effect_slot::destroy, int32_t{1}) == effect,
           "effect destroy(1) did not return the object");
    expect(callSlot<void*>(factory, factory_slot::destroy, int32_t{1}) == factory,
           "factory destroy(1) did not return the object");
    FreeLibrary(dll);

    // The result can still be used after FreeLibrary because its vectors were allocated by this
    // program.
    std::printf("output: %d frames, %d channels, fnv1a64 %016" PRIx64 "\n", session::kFrames,
                session::kChannels, result.hash);
    if (!options.out.empty()) {
        std::FILE* file = std::fopen(options.out.c_str(), "wb");
        const size_t written =
            file ? std::fwrite(result.output.data(), sizeof(float), result.output.size(), file)
                 : 0;
        // fclose belongs to the test because buffered samples may reach the disk only then, so a
        // full disk can show up that late. A complete file has 96000 * 2 = 192000 floats, 768000
        // bytes. Failing here returns 2 before the hash is compared.
        if (file == nullptr || written != result.output.size() || std::fclose(file) != 0) {
            std::fprintf(stderr, "vesk_host: cannot write %s\n", options.out.c_str());
            return 2;
        }
        std::printf("wrote %s\n", options.out.c_str());
    }

    // Without --check the hash isn't compared and the exit code is 0, even if FAIL lines were
    // printed above.
    if (!options.check) {
        std::printf("vesk_host: played %d frames through %s, output fnv1a64 %016" PRIx64 "\n",
                    session::kFrames, options.dll.c_str(), result.hash);
        return 0;
    }
    // A wrong hash counts as one more failure: with two wrong answers before it, the total is 3
    // and the exit code 1.
    if (result.hash != session::kGoldenOutputHash) {
        std::printf("FAIL: output hash %016" PRIx64 ", expected %016" PRIx64
                    " (kGoldenOutputHash in tools/vesk_host/session_plan.h)\n",
                    result.hash, session::kGoldenOutputHash);
        ++failures;
    }
    // The success text has no conversion, so printf ignores the extra argument.
    std::printf(failures == 0 ? "session matches\n" : "%d failures\n", failures);
    if (failures == 0)
        std::printf("vesk_host: played %d frames through %s: every answer and the output as "
                    "expected\n",
                    session::kFrames, options.dll.c_str());
    return failures == 0 ? 0 : 1;
}
