#pragma once
// JetAudioPlugin: the object JPluginCreate hands to the jetAudio player. Its table of virtual
// operations is jetAudio's DSP plug-in interface, called by position with the platform's
// member-function convention (thiscall on i686, every argument 32 bits).
//
// It owns a factory and one effect from it, negotiates the audio format, runs jetAudio's
// interleaved 16-bit samples in place through the effect's float processing, maps jetAudio's
// numbered parameters to the effect's "jaud_set_%d"/"jaud_get_%d" commands (remembering every
// number's last value), and keeps the effect's state in the preset "(autosave_jaud)": loaded
// when the object is created, saved when it is destroyed.
//
// It also registers with the tray manager (jetaudio_registration.cpp): a slot of the shared
// control block under "<full name> (JetAudio)" and a property-page thread of its own
// (property_page.cpp), which shows the effect's editor when the manager or togglePropertyPage
// asks for it. Three parties share the object without locks: jetAudio's threads, the page
// thread and, through the control block, the manager; the fields they share are aligned
// 32-bit atomics. Windows of the page are touched only on the page thread: the other threads
// post to them and never wait.

#include <windows.h>
#include <mmreg.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

#include "framework/abi.h"
#include "framework/factory/get_vesk.h"

namespace corvane {

class EffectBase;
class EffectEditor;
class EffectObserver;
class PluginFactory;
class PropertyPage;

// The 1732-byte information record getInfo fills for jetAudio. Everything not named here is
// zero; each text is cut to its limit and followed by a zero byte.
struct JetAudioInfo {
    static constexpr size_t kFullNameLimit = 78;
    static constexpr size_t kMakerLimit = 78;
    static constexpr size_t kDescriptionLimit = 512;
    // The numbers jetAudio expects at offset 1444, in order.
    static constexpr int32_t kNumbers[8] = {256, 130, 4, 0x40000000, 1, 1, 1, 1};

    unsigned char leading[260];
    char fullName[80];      // infoString(InfoIndex::FullName)
    char maker[80];         // infoString(InfoIndex::Maker)
    char description[1024]; // infoString(InfoIndex::Description)
    int32_t numbers[8];
    unsigned char trailing[256];
};
static_assert(sizeof(JetAudioInfo) == 1732);
static_assert(offsetof(JetAudioInfo, fullName) == 260);
static_assert(offsetof(JetAudioInfo, maker) == 340);
static_assert(offsetof(JetAudioInfo, description) == 420);
static_assert(offsetof(JetAudioInfo, numbers) == 1444);
static_assert(JetAudioInfo::kFullNameLimit < sizeof(JetAudioInfo::fullName));
static_assert(JetAudioInfo::kMakerLimit < sizeof(JetAudioInfo::maker));
static_assert(JetAudioInfo::kDescriptionLimit < sizeof(JetAudioInfo::description));

// The part of WAVEFORMATEX that setFormat reads; jetAudio may pass the shorter PCMWAVEFORMAT.
static_assert(offsetof(WAVEFORMATEX, wFormatTag) == 0);
static_assert(offsetof(WAVEFORMATEX, nChannels) == 2);
static_assert(offsetof(WAVEFORMATEX, nSamplesPerSec) == 4);

class JetAudioPlugin {
public:
    static constexpr const char* kPresetName = "(autosave_jaud)";
    static constexpr size_t kTitleCapacity = 512;
    // Channel pointers handed to the effect per side, whatever the channel count.
    static constexpr int kChannelTableSize = 16;
    static constexpr int32_t kMaxChannels = 16;
    // "jaud_set_%d" / "jaud_get_%d" are formed in 15 characters and a terminating zero.
    static constexpr size_t kCommandKeyCapacity = 16;

    // What JPluginCreate does: a new object, or null when memory runs out or the factory
    // or its effect cannot be made (the object cannot work without both).
    static JetAudioPlugin* create(int32_t argument) noexcept;

    // The do-nothing observer every object gives its effect (static lifetime, shared).
    static EffectObserver* sharedObserver() noexcept;

    // Registration states in slotIndex besides a slot number 0-127.
    static constexpr int32_t kUnregistered = -1;
    static constexpr int32_t kPageThreadAskedToStop = -100;
    static constexpr int32_t kPageThreadEnded = -101;

    // The table jetAudio calls, in slot order.
    virtual JetAudioPlugin* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept;      // 0
    virtual int32_t CORVANE_SLOT_CALL getInfo(void* info) noexcept;                 // 1
    virtual int32_t CORVANE_SLOT_CALL unusedSlot2(int32_t, int32_t, int32_t) noexcept;  // 2
    virtual int32_t CORVANE_SLOT_CALL unusedSlot3(int32_t, int32_t, int32_t) noexcept;  // 3
    virtual int32_t CORVANE_SLOT_CALL setParameter(int32_t number, int32_t value) noexcept;  // 4
    virtual int32_t CORVANE_SLOT_CALL getParameter(int32_t number, int32_t* out) noexcept;   // 5
    virtual int32_t CORVANE_SLOT_CALL togglePropertyPage(int32_t ignored) noexcept;          // 6
    virtual void CORVANE_SLOT_CALL unusedSlot7(int32_t) noexcept;                   // 7
    virtual int32_t CORVANE_SLOT_CALL unusedSlot8(int32_t, int32_t) noexcept;      // 8
    virtual int32_t CORVANE_SLOT_CALL setFormat(const WAVEFORMATEX* format) noexcept;  // 9
    virtual int32_t CORVANE_SLOT_CALL reset() noexcept;                             // 10
    virtual int32_t CORVANE_SLOT_CALL isFormatAccepted() noexcept;                  // 11
    virtual int32_t CORVANE_SLOT_CALL unusedSlot12() noexcept;                      // 12
    // 13: `bytes` bytes of interleaved 16-bit samples at `samples`, processed in place.
    virtual int32_t CORVANE_SLOT_CALL process(void* samples, int32_t bytes) noexcept;

    JetAudioPlugin(const JetAudioPlugin&) = delete;
    JetAudioPlugin& operator=(const JetAudioPlugin&) = delete;

private:
    explicit JetAudioPlugin(int32_t argument) noexcept;
    // Ends the effect and the factory, then frees the buffers. destroy() has saved the preset
    // and left the tray manager before.
    ~JetAudioPlugin();
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;
    friend class PropertyPage;

    // The last step of construction: starts the tray manager, takes a control-block slot
    // and starts the page thread; without a manager a message box says the page is not
    // available and the object stays unregistered (slotIndex -1).
    void registerWithTrayManager() noexcept;
    // Its counterpart at destruction, for a registered object (slotIndex >= 0): clears the
    // slot's name, closes the page, waits (bounded) for the page thread and releases the
    // slot. False when the page thread did not end in time: it may still use the object,
    // which must then be left alive.
    bool leaveTrayManager() noexcept;

    // The samples could not be processed: shows the inactive caption, answers 0.
    int32_t processInactive() noexcept;
    // Asks an open property page to show the caption titleState names.
    void showTitle() noexcept;
    // Grows both float buffers to at least `samples` entries; false when memory runs out
    // (the buffers are then gone and the capacity 0). Inline, so that buffers that hold the
    // block already (every call but the first few) cost no call.
    bool reserveSamples(int32_t samples) noexcept {
        return bufferCapacity >= samples || growBuffers(samples);
    }
    bool growBuffers(int32_t samples) noexcept;  // reserveSamples when they do not
    // effectChannelsMatch for `channels` and the effect's counts now.
    void noteEffectChannels() noexcept;
    // "jaud_set_%d" or "jaud_get_%d" for `number` into `key`.
    static void formatCommandKey(char (&key)[kCommandKeyCapacity], const char* prefix,
                                 int32_t number) noexcept;

    // Fields in their fixed order.
    PluginFactory* factory = nullptr;   // owned, destroyed last
    EffectBase* effect = nullptr;       // owned
    std::atomic<EffectEditor*> editor{nullptr};  // only while the property page is open
    std::atomic<HWND> pageWindow{nullptr};  // the page's frame window while it is open
    float* inputBuffer = nullptr;       // interleaved, bufferCapacity entries
    float* outputBuffer = nullptr;      // interleaved, bufferCapacity entries
    int32_t bufferCapacity = 0;
    int64_t position = 0;               // frames handed to the effect so far
    // kUnregistered, a control-block slot 0-127 while registered, then
    // kPageThreadAskedToStop and kPageThreadEnded during destruction.
    std::atomic<int32_t> slotIndex{kUnregistered};
    std::atomic<int32_t> formatAccepted{1};
    std::atomic<int32_t> titleState{-1};  // -1 none yet, 1 active, 0 inactive
    char activeTitle[kTitleCapacity] = {};
    char inactiveTitle[kTitleCapacity] = {};
    int32_t sampleRate = 44100;
    int32_t channels = 2;
    int32_t bitsPerSample = 16;
    std::map<int32_t, int32_t> parameterCache;  // last value per jetAudio parameter number
    HANDLE pageThread = nullptr;        // while registered

    // What process needs to know of the effect, kept here rather than asked through its
    // table on every call (four calls cost a 64-frame block about 4 % in the 32-bit DLL).
    // The effect is this object's own: nothing else sets its channel counts or block size.
    bool effectTakesFloat = false;     // its processing modes include float blocks
    bool effectChannelsMatch = false;  // its channel counts are `channels`, both sides
    int32_t effectMaxBlock = 0;        // the largest block it was told of
    // The channel pointers handed to the effect: channel c starts at entry c of its buffer.
    // Made with the buffers, not on every call.
    float* inputTable[kChannelTableSize] = {};
    float* outputTable[kChannelTableSize] = {};
};

}  // namespace corvane

extern "C" {
// jetAudio's entry: a new JetAudioPlugin, or null. The argument is not used. Exported under
// this name with the C calling convention.
corvane::JetAudioPlugin* CORVANE_CDECL JPluginCreate(int32_t argument) noexcept;
}
