// The DLL as an outside host meets it: get_vesk by name, then the factory and the effect held
// only as raw pointers and called by slot number through their tables (thiscall), each call
// made with the stack misaligned by 0, 4, 8 and 12 bytes and checked for what the caller gets
// back: ESP, MXCSR, the x87 control word, the callee-saved registers, the x87 stack.
#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "abi_call.h"
#include "host_record_list.h"
#include "raw_slots.h"
#include "session_plan.h"
#include "tools/common/beside_this_program.h"

namespace {

namespace abi = corvane::abi;
namespace es = vesk_host::effect_slot;
namespace fs = vesk_host::factory_slot;
namespace session = corvane::session;
using abi::CallReport;
using abi::Result;
using abi::words;

// Integer and pointer answers both come back in EAX, so asInt and asPointer read the same field of
// the report. Which one fits depends on the slot called.
int32_t asInt(const CallReport& r) { return static_cast<int32_t>(r.eax); }
void* asPointer(const CallReport& r) { return reinterpret_cast<void*>(std::uintptr_t{r.eax}); }
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Calls the slot once at each skew; every call must leave the caller's state as it was.
std::vector<CallReport> atEverySkew(void* object, unsigned slot,
                                    const std::vector<uint32_t>& args,
                                    Result result = Result::integer) {
    // The slot really runs once per skew on the same object, so this suits calls that can be
    // repeated. A slot that ends its object, or makes one that has to be ended, needs either
    // checkedCall or a loop over the reports that ends each result. The checks are EXPECTs, so a
    // failure at one skew still lets the others run.
    std::vector<CallReport> reports;
    for (unsigned skew : abi::kSkews) {
        reports.push_back(abi::callSlot(object, slot, args, skew, result));
        EXPECT_TRUE(abi::preservesCallerState(reports.back()))
            << "slot " << slot << ", skew " << skew;
    }
    return reports;
}

// MXCSR bits 0-5 are sticky exception flags that any inexact float operation raises; the
// Windows calling convention leaves them to the callee (only the control bits must come back
// unchanged). The harness compares the whole register, so each test starts with every flag
// already raised: what the comparison can still see is a change of the control bits, or a
// callee that reloaded MXCSR.
constexpr unsigned kMxcsrStatusFlags = 0x3F;

// One call at one skew, checked the same way.
CallReport checkedCall(void* object, unsigned slot, const std::vector<uint32_t>& args,
                       unsigned skew, Result result = Result::integer) {
    // For calls whose arguments or expected answer change with the skew, or which can be made just
    // once, such as destroy.
    CallReport r = abi::callSlot(object, slot, args, skew, result);
    EXPECT_TRUE(abi::preservesCallerState(r)) << "slot " << slot << ", skew " << skew;
    return r;
}

// An observer as a host writes one: seven thiscall slots, of which the effect calls two.
struct HostObserver {
    // Must stay the first member: a caller of virtual functions takes the first word of the object
    // as the address of its table. The remaining fields are private to the test.
    const void* const* table;
    int attached = 0;
    int detached = 0;
    void* lastEffect = nullptr;
};

// Frees nothing and gives back the address, because the observer in the test below is a local
// variable. In these functions the parameter list is part of the contract: a thiscall callee
// removes its own stack arguments, so one parameter too many or too few would leave the caller's
// ESP wrong.
void* VESK_THISCALL observerDestroy(HostObserver* self, int32_t) { return self; }
// The counter shows how often the effect announced itself, and lastEffect shows that it passed its
// own address.
int32_t VESK_THISCALL observerAttached(HostObserver* self, void* effect) {
    ++self->attached;
    self->lastEffect = effect;
    return 1;
}
int32_t VESK_THISCALL observerDetached(HostObserver* self, void* effect) {
    ++self->detached;
    self->lastEffect = effect;
    return 1;
}
int32_t VESK_THISCALL observerNotify(HostObserver*, int32_t) { return 0; }
// Takes one stack word more than observerNotify, so the two can't stand in for each other in the
// table.
int32_t VESK_THISCALL observerNotifyD(HostObserver*, int32_t, int32_t) { return 0; }
// The position in this array is the slot number: 0 destroy, 1 attached, 2 detached, 3 to 5 the
// one-argument notifications, 6 the two-argument one. Reordering the entries would make the effect
// call the wrong function.
const void* const kObserverTable[] = {
    reinterpret_cast<const void*>(&observerDestroy),
    reinterpret_cast<const void*>(&observerAttached),
    reinterpret_cast<const void*>(&observerDetached),
    reinterpret_cast<const void*>(&observerNotify),
    reinterpret_cast<const void*>(&observerNotify),
    reinterpret_cast<const void*>(&observerNotify),
    reinterpret_cast<const void*>(&observerNotifyD),
};

// The DLL is loaded once for the suite, while factory and effect are made afresh for each test, so
// parameter values, pairs and observers don't carry over from one test to the next. A test that
// ends one of the two objects itself must set the pointer to null, or TearDown would end it a
// second time.
class VeskAbi : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dll = LoadLibraryA(corvane::besideThisProgram(corvane::kPluginDllName).c_str());
        // A failed load or a missing export just leaves the null pointer here; SetUp turns it into
        // a failure of the test.
        if (dll != nullptr) getVesk = GetProcAddress(dll, "get_vesk");
    }
    static void TearDownTestSuite() {
        // The objects run code inside the DLL, so they must be gone before it is unloaded.
        // TearDown has ended them by the time the suite is torn down.
        if (dll != nullptr) FreeLibrary(dll);
        dll = nullptr;
        getVesk = nullptr;
    }

    void SetUp() override {
        // Saved before the first ASSERT on purpose: a fatal failure leaves SetUp early, but
        // GoogleTest still runs TearDown, which writes savedMxcsr back.
        savedMxcsr = _mm_getcsr();
        _mm_setcsr(savedMxcsr | kMxcsrStatusFlags);
        ASSERT_NE(dll, nullptr) << "LoadLibrary failed";
        ASSERT_NE(getVesk, nullptr) << "no export get_vesk";
        // The cast goes through void (*)(), the neutral function type that g++ accepts without a
        // warning about incompatible function types. The argument 0 asks for a factory; 1 gives
        // null, as the first test shows.
        factory = reinterpret_cast<vesk_host::GetVeskFunction>(
            reinterpret_cast<void (*)()>(getVesk))(0);
        ASSERT_NE(factory, nullptr);
        effect = vesk_host::callSlot<void*>(factory, fs::createEffect);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        // The effect goes first, since it holds on to the factory that made it and answers with it
        // from getFactory. The null checks cover both a SetUp that stopped early and tests that
        // have already ended an object.
        if (effect != nullptr) vesk_host::callSlot<void*>(effect, es::destroy, int32_t{1});
        if (factory != nullptr) vesk_host::callSlot<void*>(factory, fs::destroy, int32_t{1});
        _mm_setcsr(savedMxcsr);
    }

    static HMODULE dll;
    static FARPROC getVesk;
    void* factory = nullptr;
    void* effect = nullptr;
    unsigned savedMxcsr = 0;
};

HMODULE VeskAbi::dll = nullptr;
FARPROC VeskAbi::getVesk = nullptr;

// get_vesk is cdecl: the callee leaves its argument on the stack for the caller to remove.
TEST_F(VeskAbi, GetVeskIsCdeclAndKeepsTheFpuState) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        for (int32_t request : {1, 0}) {
            // The harness for thiscall serves here too: the null object is no argument of a cdecl
            // function, and the request goes on the stack as one word.
            const CallReport r =
                abi::callThiscall(reinterpret_cast<const void*>(getVesk), nullptr,
                                  words(request), skew);
            // ESP must be just where it was at the call, with the argument still on the stack. A
            // thiscall callee would have removed that word and come back with ESP 4 higher.
            EXPECT_EQ(r.espAfter, r.espAtCall()) << abi::describe(r);
            EXPECT_EQ(r.mxcsrAfter, r.mxcsrBefore);
            EXPECT_EQ(r.x87ControlAfter, r.x87ControlBefore);
            EXPECT_TRUE(r.calleeSavedKept);
            if (request != 0) {
                EXPECT_EQ(asPointer(r), nullptr);
            } else {
                ASSERT_NE(asPointer(r), nullptr);
                // This factory is separate from the fixture's own, so it is ended here and
                // TearDown still has the other one to end.
                vesk_host::callSlot<void*>(asPointer(r), fs::destroy, int32_t{1});
            }
        }
    }
}

TEST_F(VeskAbi, FactorySlots) {
    for (const CallReport& r : atEverySkew(factory, fs::version, {})) EXPECT_EQ(asInt(r), 256);
    for (const CallReport& r : atEverySkew(factory, fs::infoString, words(1))) {
        ASSERT_NE(asPointer(r), nullptr);
        EXPECT_STREQ(static_cast<const char*>(asPointer(r)), "Corvane Headphones");
    }
    // The second value is -1 when read as signed, so the pair catches a bounds check that looks at
    // the upper end only.
    for (uint32_t index : {8u, 0xFFFFFFFFu}) {
        for (const CallReport& r : atEverySkew(factory, fs::infoString, words(index))) {
            EXPECT_EQ(asPointer(r), nullptr);
        }
    }
    for (const CallReport& r : atEverySkew(factory, fs::createEditor, {})) {
        void* editor = asPointer(r);
        // Each skew made a new editor, so each is ended in turn. Slot 0 is its destroy and answers
        // with the object's own address.
        ASSERT_NE(editor, nullptr);
        // The editor's own slots are tested with the editor (tests/editor).
        EXPECT_EQ(vesk_host::callSlot<void*>(editor, 0, int32_t{1}), editor);
    }

    const unsigned char wmp3[16] = {0xE3, 0x31, 0xCA, 0xA1, 0xD9, 0x2C, 0x6F, 0x49,
                                    0xAD, 0x6D, 0x27, 0xC0, 0x6E, 0xC1, 0x64, 0xAF};
    for (const char* key : {"wmpguid3", "soniqueguid"}) {
        // The same buffer is filled at each skew and compared after the loop. Both keys must yield
        // the same 16 bytes.
        unsigned char guid[16] = {};
        for (const CallReport& r : atEverySkew(factory, fs::hostGuid, words(key, guid))) {
            EXPECT_EQ(asInt(r), 1) << key;
        }
        EXPECT_EQ(std::memcmp(guid, wmp3, 16), 0) << key;
    }
    // A key with a trailing space, a short one and a null pointer are all refused: the answer is 0
    // and the buffer keeps its zeroes.
    for (const char* key : {"w3guid ", "w3", static_cast<const char*>(nullptr)}) {
        unsigned char guid[16] = {};
        for (const CallReport& r : atEverySkew(factory, fs::hostGuid, words(key, guid))) {
            EXPECT_EQ(asInt(r), 0);
        }
        EXPECT_EQ(std::memcmp(guid, std::vector<unsigned char>(16, 0).data(), 16), 0);
    }

    // Written out as a loop over the skews because every effect made here has to be ended again,
    // after it has shown that it knows its factory.
    for (unsigned skew : abi::kSkews) {
        const CallReport created = checkedCall(factory, fs::createEffect, {}, skew);
        void* other = asPointer(created);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, effect);
        EXPECT_EQ(asPointer(checkedCall(other, es::getFactory, {}, skew)), factory);
        EXPECT_EQ(asPointer(checkedCall(other, es::destroy, words(1), skew)), other);
    }

    // Last: the factory ends itself and answers with its own address.
    vesk_host::callSlot<void*>(effect, es::destroy, int32_t{1});
    // Null tells TearDown that there is nothing left to end. The same is done for the factory
    // below, which can be ended just once and is therefore tried at a single skew.
    effect = nullptr;
    EXPECT_EQ(asPointer(checkedCall(factory, fs::destroy, words(1), 8)), factory);
    factory = nullptr;
}

// Slots whose answer does not depend on what was called before.
TEST_F(VeskAbi, IntegerAnswers) {
    struct Case {
        const char* what;
        unsigned slot;
        std::vector<uint32_t> args;
        int32_t expected;
    };
    // The arguments are raw stack words, so floats go in as bit patterns and strings as addresses.
    // Some rows stand on either side of a limit: 3999.5 is accepted and 3998.9 refused, 192001
    // accepted and 192001.5 refused, and two rates match when 1 apart but not when 1.5 apart. All
    // rows share one effect and run at each skew, so a row added here must not change the answer
    // of another.
    const Case cases[] = {
        {"reservedA", es::reservedA, {}, 0},
        {"parameterCount", es::parameterCount, {}, 4},
        {"parameterFlags(0)", es::parameterFlags, words(0), 0x1008},
        {"parameterFlags(1)", es::parameterFlags, words(1), 0x1004},
        {"parameterFlags(2)", es::parameterFlags, words(2), 0x2001},
        {"parameterFlags(4)", es::parameterFlags, words(4), 0},
        {"parameterFlags(-1)", es::parameterFlags, words(-1), 0},
        {"parameterTagA(0)", es::parameterTagA, words(0), -1},
        {"parameterTagA(9)", es::parameterTagA, words(9), 0},
        {"pairKey(0) without pairs", es::pairKey, words(0), 0},
        {"pairValue(0) without pairs", es::pairValue, words(0), -1},
        {"findParameter(room)", es::findParameter, words("room"), 0},
        {"findParameter(wyde)", es::findParameter, words("wyde"), 3},
        {"findParameter(Room)", es::findParameter, words("Room"), -1},
        {"parameterTagB(3)", es::parameterTagB, words(3), 1},
        {"parameterQuery(0, 5)", es::parameterQuery, words(0, 5), 0},
        {"parameterIntAttribute(1)", es::parameterIntAttribute, words(1), 3},
        {"parameterIntAttribute(2)", es::parameterIntAttribute, words(2), 0},
        {"getParameterIntValue(2)", es::getParameterIntValue, words(2), 0},
        {"parameterReserved(0)", es::parameterReserved, words(0), 0},
        {"getChannelCount(0)", es::getChannelCount, words(0), 2},
        {"getChannelCount(1)", es::getChannelCount, words(1), 2},
        {"getChannelCount(2)", es::getChannelCount, words(2), 0},
        {"getChannelCount(4)", es::getChannelCount, words(4), 0},
        {"partnerChannelCount(0, 1)", es::partnerChannelCount, words(0, 1), 2},
        {"partnerChannelCount(0, 2)", es::partnerChannelCount, words(0, 2), 2},
        {"partnerChannelCount(1, 2)", es::partnerChannelCount, words(1, 2), 1},
        {"partnerChannelCount(1, 1)", es::partnerChannelCount, words(1, 1), 0},
        {"partnerChannelCount(5, 2)", es::partnerChannelCount, words(5, 2), 0},
        {"supportsChannels(0, 2, 2)", es::supportsChannels, words(0, 2, 2), 1},
        {"supportsChannels(0, 1, 2)", es::supportsChannels, words(0, 1, 2), 1},
        {"supportsChannels(0, 2, 1)", es::supportsChannels, words(0, 2, 1), 0},
        {"channelLayout(0, 0)", es::channelLayout, words(0, 0), 1},
        {"channelLayout(0, 1)", es::channelLayout, words(0, 1), -1},
        {"supportsSampleRate(3999.5)", es::supportsSampleRate, words(3999.5f), 1},
        {"supportsSampleRate(3998.9)", es::supportsSampleRate, words(3998.9f), 0},
        {"supportsSampleRate(192001)", es::supportsSampleRate, words(192001.0f), 1},
        {"supportsSampleRate(192001.5)", es::supportsSampleRate, words(192001.5f), 0},
        {"processModes", es::processModes, {}, 1},
        {"reservedB", es::reservedB, {}, 0},
        {"reset", es::reset, {}, 1},
        {"restart(3, 4)", es::restart, words(3, 4), 0},
        {"onSampleRateChanged", es::onSampleRateChanged, {}, 1},
        {"onTempoChanged", es::onTempoChanged, {}, 0},
        {"onMaxBlockSizeChanged(64)", es::onMaxBlockSizeChanged, words(64), 0},
        {"reservedC(1, 2)", es::reservedC, words(1, 2), 0},
        {"sampleRatesMatch(44100, 44101)", es::sampleRatesMatch, words(44100.0f, 44101.0f), 1},
        {"sampleRatesMatch(44101, 44100)", es::sampleRatesMatch, words(44101.0f, 44100.0f), 1},
        {"sampleRatesMatch(44100, 44101.5)", es::sampleRatesMatch, words(44100.0f, 44101.5f),
         0},
    };
    for (const Case& c : cases) {
        for (const CallReport& r : atEverySkew(effect, c.slot, c.args)) {
            EXPECT_EQ(asInt(r), c.expected) << c.what;
        }
    }
}

// Float results come back in st(0).
TEST_F(VeskAbi, FloatAnswers) {
    struct Case {
        const char* what;
        unsigned slot;
        std::vector<uint32_t> args;
        float expected;
    };
    // The values come from a newly made effect, so the getter rows pin the defaults, such as 44100
    // and 120. Indexes with no parameter behind them, 9 and -1, give 0.
    const Case cases[] = {
        {"parameterRange(1, 1)", es::parameterRange, words(1, 1), 2.0f},
        {"parameterRange(1, 2)", es::parameterRange, words(1, 2), 0.0f},
        {"parameterRange(1, 3)", es::parameterRange, words(1, 3), 2.0f},
        {"parameterRange(0, 3)", es::parameterRange, words(0, 3), 1.0f},
        {"parameterRange(1, 7)", es::parameterRange, words(1, 7), 0.0f},
        {"parameterRange(9, 3)", es::parameterRange, words(9, 3), 0.0f},
        {"parameterStep(0)", es::parameterStep, words(0), 0.001f},
        {"parameterStep(1)", es::parameterStep, words(1), 0.00390625f},
        {"parameterFloatAttribute(0)", es::parameterFloatAttribute, words(0), 1.0f},
        {"parameterFloatAttribute(9)", es::parameterFloatAttribute, words(9), 0.0f},
        {"getParameterValue(0)", es::getParameterValue, words(0), 0.3f},
        {"getParameterValue(1)", es::getParameterValue, words(1), 1.0f},
        {"getParameterValue(2)", es::getParameterValue, words(2), 0.0f},
        {"getParameterValue(-1)", es::getParameterValue, words(-1), 0.0f},
        {"getSampleRate", es::getSampleRate, {}, 44100.0f},
        {"getTempo", es::getTempo, {}, 120.0f},
    };
    for (const Case& c : cases) {
        // Result::x87 tells the harness to fetch the answer from the x87 stack instead of EAX. A
        // float left there would otherwise upset the caller's x87 stack.
        for (const CallReport& r : atEverySkew(effect, c.slot, c.args, Result::x87)) {
            EXPECT_EQ(bits(r.floatResult()), bits(c.expected)) << c.what;
        }
    }
}

TEST_F(VeskAbi, PointerAnswers) {
    for (const CallReport& r : atEverySkew(effect, es::getFactory, {})) {
        EXPECT_EQ(asPointer(r), factory);
    }
    for (const CallReport& r : atEverySkew(effect, es::parameterName, words(0))) {
        ASSERT_NE(asPointer(r), nullptr);
        EXPECT_STREQ(static_cast<const char*>(asPointer(r)), "Virtual room");
    }
    for (const CallReport& r : atEverySkew(effect, es::parameterName, words(2))) {
        ASSERT_NE(asPointer(r), nullptr);
        EXPECT_STREQ(static_cast<const char*>(asPointer(r)), "Width enable (jet-audio specific)");
    }
    // parameterCount is 4, so 4 is the first index past the end.
    for (const CallReport& r : atEverySkew(effect, es::parameterName, words(4))) {
        EXPECT_EQ(asPointer(r), nullptr);
    }
    for (const CallReport& r : atEverySkew(effect, es::getHostData, {})) {
        EXPECT_EQ(asPointer(r), nullptr);
    }
}

// Setters followed by their getters, with a different value at each skew so that every call
// is seen to arrive.
TEST_F(VeskAbi, SettersAndGetters) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        const int32_t n = static_cast<int32_t>(skew);

        EXPECT_EQ(asInt(checkedCall(effect, es::setHostValue, words(1000 + n), skew)), 1);
        EXPECT_EQ(asInt(checkedCall(effect, es::getHostValue, {}, skew)), 1000 + n);

        // With n at 0, 4, 8 and 12 this gives 0.25, 0.5, 0.75 and 1.0. These are exact in binary,
        // so the value read back can be compared with ==.
        const float room = 0.25f + 0.0625f * static_cast<float>(n);
        checkedCall(effect, es::setParameterValue, words(0, room), skew);
        EXPECT_EQ(checkedCall(effect, es::getParameterValue, words(0), skew, Result::x87)
                      .floatResult(),
                  room);
        // The values 1, 5, 9 and 13 all read back as 1: parameter 2 is a switch, and any of these
        // turns it on. It is set to 0 afterwards so that the next round sees it change again.
        checkedCall(effect, es::setParameterIntValue, words(2, n + 1), skew);
        EXPECT_EQ(asInt(checkedCall(effect, es::getParameterIntValue, words(2), skew)), 1);
        checkedCall(effect, es::setParameterIntValue, words(2, 0), skew);

        checkedCall(effect, es::setChannelCount, words(0, 1), skew);
        EXPECT_EQ(asInt(checkedCall(effect, es::getChannelCount, words(0), skew)), 1);
        checkedCall(effect, es::setChannelCount, words(0, 2), skew);
        EXPECT_EQ(asInt(checkedCall(effect, es::getChannelCount, words(0), skew)), 2);

        const float rate = 48000.0f + static_cast<float>(n);
        EXPECT_EQ(asInt(checkedCall(effect, es::setSampleRate, words(rate), skew)), 1);
        // A refused rate answers 0 and leaves the previous one in place, which the getter below
        // confirms.
        EXPECT_EQ(asInt(checkedCall(effect, es::setSampleRate, words(3000.0f), skew)), 0);
        EXPECT_EQ(checkedCall(effect, es::getSampleRate, {}, skew, Result::x87).floatResult(),
                  rate);

        // The answer 0 is no sign of refusal here: 5 is raised to 10 and stored, and the later
        // value is taken as given. setMaxBlockSize below likewise answers 0 and still stores its
        // value.
        EXPECT_EQ(asInt(checkedCall(effect, es::setTempo, words(5.0f), skew)), 0);
        EXPECT_EQ(checkedCall(effect, es::getTempo, {}, skew, Result::x87).floatResult(), 10.0f);
        checkedCall(effect, es::setTempo, words(140.0f + static_cast<float>(n)), skew);
        EXPECT_EQ(checkedCall(effect, es::getTempo, {}, skew, Result::x87).floatResult(),
                  140.0f + static_cast<float>(n));

        EXPECT_EQ(asInt(checkedCall(effect, es::setMaxBlockSize, words(1024 + n), skew)), 0);
        EXPECT_EQ(asInt(checkedCall(effect, es::getMaxBlockSize, {}, skew)), 1024 + n);

        // setBypass answers with the new state, reduced to 0 or 1, so 7 gives 1.
        EXPECT_EQ(asInt(checkedCall(effect, es::setBypass, words(7), skew)), 1);
        EXPECT_EQ(asInt(checkedCall(effect, es::getBypass, {}, skew)), 1);
        EXPECT_EQ(asInt(checkedCall(effect, es::setBypass, words(0), skew)), 0);
        EXPECT_EQ(asInt(checkedCall(effect, es::getBypass, {}, skew)), 0);

        int32_t value = 29 + n;
        EXPECT_EQ(asInt(checkedCall(effect, es::command, words("jaud_set_201", &value), skew)), 1);
        // Overwritten first, so that the value found afterwards must have been written by the get
        // command and isn't left over from the set.
        value = -1;
        EXPECT_EQ(asInt(checkedCall(effect, es::command, words("jaud_get_201", &value), skew)), 1);
        EXPECT_EQ(value, 29 + n);
        // The name extends a valid command by one character. It must not match as a prefix, and an
        // unknown command must leave the caller's value alone.
        value = 77;
        EXPECT_EQ(asInt(checkedCall(effect, es::command, words("jaud_get_2010", &value), skew)),
                  0);
        EXPECT_EQ(value, 77);

        int marker = 0;
        checkedCall(effect, es::setHostData, words(&marker), skew);
        EXPECT_EQ(asPointer(checkedCall(effect, es::getHostData, {}, skew)), &marker);
    }
}

TEST_F(VeskAbi, PairTable) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        // The effect lives through the whole loop, so pairs pile up: skews 0, 4, 8 and 12 add the
        // pairs with indexes 0, 1, 2 and 3, and addPair answers with the index it used.
        const int32_t index = static_cast<int32_t>(skew / 4);  // one pair added per skew
        EXPECT_EQ(asInt(checkedCall(effect, es::addPair, words(100 + index, 200 + index), skew)),
                  index);
        EXPECT_EQ(asInt(checkedCall(effect, es::pairKey, words(index), skew)), 100 + index);
        EXPECT_EQ(asInt(checkedCall(effect, es::pairValue, words(index), skew)), 200 + index);
        checkedCall(effect, es::setPairValue, words(index, 300 + index), skew);
        EXPECT_EQ(asInt(checkedCall(effect, es::pairValue, words(index), skew)), 300 + index);
        // The next index is still free at this point, and a missing pair reads as -1.
        EXPECT_EQ(asInt(checkedCall(effect, es::pairValue, words(index + 1), skew)), -1);

        unsigned char record[36] = {};
        EXPECT_EQ(asInt(checkedCall(effect, es::storeLastPairIndex, words(record), skew)), 1);
        int32_t stored;
        // The index is stored 20 bytes into the record. It is copied out with memcpy because a
        // byte array can't be read through an int pointer.
        std::memcpy(&stored, record + 20, sizeof stored);
        EXPECT_EQ(stored, index);
        // Storing the index leaves it in place, whereas taking it clears it: the first take still
        // gives the index, the second gives -1.
        EXPECT_EQ(asInt(checkedCall(effect, es::takeLastPairIndex, {}, skew)), index);
        EXPECT_EQ(asInt(checkedCall(effect, es::takeLastPairIndex, {}, skew)), -1);
    }
}

TEST_F(VeskAbi, Observer) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        HostObserver observer{kObserverTable};
        checkedCall(effect, es::attachObserver, words(&observer), skew);
        // Attaching the observer that is already attached must not announce the effect again, so
        // the count below stays at 1.
        checkedCall(effect, es::attachObserver, words(&observer), skew);
        EXPECT_EQ(observer.attached, 1);
        EXPECT_EQ(observer.lastEffect, effect);
        // A null observer detaches the current one. This has to happen before the end of the
        // round, when the observer goes out of scope and the effect would be left with a dead
        // address.
        checkedCall(effect, es::attachObserver, words(nullptr), skew);
        EXPECT_EQ(observer.detached, 1);
    }
}

TEST_F(VeskAbi, SaveAndLoadStateThroughAHostList) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        vesk_host::HostRecordList list;
        EXPECT_EQ(asInt(checkedCall(effect, es::saveState, words(list.object()), skew)), 1);
        // Fatal, because records[1] is read below and must exist.
        ASSERT_EQ(list.records.size(), 7u);
        EXPECT_EQ(list.byteCount(), 202u);
        // The defaults' "Virtual room" record, byte for byte.
        const std::vector<unsigned char> room = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00,
            0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x9A, 0x99, 0x99, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        EXPECT_EQ(list.records[1], room);

        // Both values are moved away from the saved ones so that loadState has something to bring
        // back. It also returns the effect to its defaults, which the byte comparison in the next
        // round depends on.
        checkedCall(effect, es::setParameterValue, words(0, 0.9f), skew);
        checkedCall(effect, es::setBypass, words(1), skew);
        EXPECT_EQ(asInt(checkedCall(effect, es::loadState, words(list.object()), skew)), 1);
        // Loading takes the records out of the host's list as it reads them.
        EXPECT_TRUE(list.records.empty());
        EXPECT_EQ(checkedCall(effect, es::getParameterValue, words(0), skew, Result::x87)
                      .floatResult(),
                  0.3f);
        EXPECT_EQ(asInt(checkedCall(effect, es::getBypass, {}, skew)), 0);
    }
}

// processEvents gets its 64-bit position as two stack words, low word first. The block starts
// 5 frames below a multiple of 2^32 and a gain change is timed 10 frames in, past the carry
// into the high word: the run must split exactly there.
TEST_F(VeskAbi, ProcessEventsWithA64BitPosition) {
    constexpr int32_t kFrames = 32;
    constexpr int32_t kChange = 10;
    // With parameter 0 at 0 the output is the input times parameter 1, so the loop below can
    // demand exact equality.
    vesk_host::callSlot<void>(effect, es::setParameterValue, int32_t{0}, 0.0f);  // dry only

    float input[2 * kFrames];
    // One interleaved buffer: even places hold the left channel, odd ones the right.
    for (int32_t i = 0; i < 2 * kFrames; ++i) input[i] = session::inputSample(i / 2, i % 2);
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE(skew);
        // At skew 0 this is 4294967291, high word 0 and low word 0xFFFFFFFB; the change 10 frames
        // later falls at 4294967301, high word 1 and low word 5. The later skews start with 1, 2
        // and 3 in the high word, so a lost or swapped word shows up.
        const int64_t position = (int64_t{1} << 32) * (1 + skew / 4) - 5;
        // The event of the previous round left the gain at 0.5, so it is put back to 1 before each
        // run.
        vesk_host::callSlot<void>(effect, es::setParameterValue, int32_t{1}, 1.0f);
        vesk_host::HostRecordList list;
        unsigned char bytes[session::record::MaxSize];
        session::encodeRecord(session::floatValue(position + kChange, 1, 0.5f), bytes);
        list.push(bytes);

        // One frame more than is processed. The last element keeps its marker -7 unless the effect
        // writes past the end.
        float left[kFrames + 1], right[kFrames + 1];
        for (int32_t i = 0; i <= kFrames; ++i) left[i] = right[i] = -7.0f;
        // The two input pointers start one sample apart in the interleaved buffer and advance by
        // 2, while the outputs are separate arrays and advance by 1. These are the steps 2 and 1
        // in the argument list.
        float* in[2] = {&input[0], &input[1]};
        float* out[2] = {left, right};
        const CallReport r = checkedCall(
            effect, es::processEvents,
            words(position, static_cast<void*>(in), 2, static_cast<void*>(out), 1,
                  list.object(), kFrames),
            skew);
        EXPECT_EQ(asInt(r), 1);
        EXPECT_TRUE(list.records.empty());
        for (int32_t f = 0; f < kFrames; ++f) {
            // Frames 0 to 9 have the old gain, and frame 10 is the first with the new one.
            // Multiplying by 1 or 0.5 is exact, so no tolerance is needed.
            const float gain = f < kChange ? 1.0f : 0.5f;
            ASSERT_EQ(left[f], input[2 * f] * gain) << "frame " << f;
            ASSERT_EQ(right[f], input[2 * f + 1] * gain) << "frame " << f;
        }
        EXPECT_EQ(left[kFrames], -7.0f);
        EXPECT_EQ(right[kFrames], -7.0f);

        // The other two processing entries take the same arguments and process nothing.
        for (unsigned slot : {unsigned{es::processAlternateA}, unsigned{es::processAlternateB}}) {
            // The marker is written again because the run above filled the array; finding it
            // afterwards shows that these entries wrote no output.
            for (int32_t i = 0; i <= kFrames; ++i) left[i] = -7.0f;
            EXPECT_EQ(asInt(checkedCall(effect, slot,
                                        words(position, static_cast<void*>(in), 2,
                                              static_cast<void*>(out), 1, nullptr, kFrames),
                                        skew)),
                      0);
            EXPECT_EQ(left[0], -7.0f);
        }
    }
}

// A host may run with its own FPU settings (flush-to-zero, x87 in single precision, as some
// graphics runtimes leave it); the effect works within them and hands them back unchanged.
TEST_F(VeskAbi, KeepsTheHostsOwnFpuSettings) {
    const unsigned int entryMxcsr = _mm_getcsr();
    uint16_t savedControl;
    asm volatile("fnstcw %0" : "=m"(savedControl));
    // entryMxcsr already has the status flags raised by SetUp, so the whole register can be
    // compared at the end without an inexact operation disturbing it.
    const unsigned int hostMxcsr = entryMxcsr | 0x8040;  // flush to zero, denormals are zero
    _mm_setcsr(hostMxcsr);
    const uint16_t hostControl = 0x007F;  // 24-bit precision, all exceptions masked
    asm volatile("fldcw %0" : : "m"(hostControl));

    float input[2 * 64] = {};
    input[0] = 1.0f;
    float left[64], right[64];
    float* in[2] = {&input[0], &input[1]};
    float* out[2] = {left, right};
    vesk_host::HostRecordList list;
    // The reports are only collected while the host's settings are in force. The checks wait until
    // the old settings are back, so GoogleTest doesn't run with them, and for that reason the
    // calls go straight to abi::callSlot instead of checkedCall.
    std::vector<CallReport> reports;
    for (unsigned skew : abi::kSkews) {
        reports.push_back(abi::callSlot(effect, es::setSampleRate, words(96000.0f), skew));
        reports.push_back(abi::callSlot(
            effect, es::processEvents,
            words(int64_t{0}, static_cast<void*>(in), 2, static_cast<void*>(out), 1,
                  list.object(), 64),
            skew));
        // saveState fills the list and loadState empties it again, so processEvents in the next
        // round starts with no events.
        reports.push_back(abi::callSlot(effect, es::saveState, words(list.object()), skew));
        reports.push_back(abi::callSlot(effect, es::loadState, words(list.object()), skew));
        reports.push_back(abi::callSlot(effect, es::getParameterValue, words(1), skew,
                                        Result::x87));
    }
    // Both registers are read before they are restored; afterwards there would be nothing left to
    // compare.
    uint16_t controlAfter;
    asm volatile("fnstcw %0" : "=m"(controlAfter));
    const unsigned int mxcsrAfter = _mm_getcsr();
    _mm_setcsr(entryMxcsr);
    asm volatile("fldcw %0" : : "m"(savedControl));

    EXPECT_EQ(controlAfter, hostControl);
    EXPECT_EQ(mxcsrAfter, hostMxcsr);
    for (const CallReport& r : reports) {
        EXPECT_TRUE(abi::preservesCallerState(r));
        // Shows that the call was really made under the host's settings. Without this, a harness
        // that had reset them would pass the check above and prove nothing.
        EXPECT_EQ(r.x87ControlBefore, hostControl);
        EXPECT_EQ(r.mxcsrBefore & 0x8040u, 0x8040u);
    }
}

// Every test above ends the effect with destroy(1) in TearDown; this one checks its answer.
TEST_F(VeskAbi, DestroyEndsTheEffectAndAnswersItsAddress) {
    const CallReport r = checkedCall(effect, es::destroy, words(1), 12);
    EXPECT_EQ(asPointer(r), effect);
    // The effect is gone, so TearDown must skip it and end just the factory.
    effect = nullptr;
}

}  // namespace
