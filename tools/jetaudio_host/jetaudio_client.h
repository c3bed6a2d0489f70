#pragma once
// JetAudioClient: the plug-in seen the way the jetAudio player sees it. It loads a DLL,
// finds the export "JPluginCreate" and from then on knows the object only as a pointer to a
// table of functions, called by position with thiscall (object in ECX, 32-bit stack
// arguments, the callee removes them). Nothing of the plug-in's own headers is used.
//
// i686 Windows only.

#include <windows.h>

#include <cstdint>
#include <string>

#if !defined(_WIN32) || !defined(__i386__)
#error "the jetAudio host stand-in is a 32-bit Windows program"
#endif

namespace corvane::jetaudio_host {

// Positions in the plug-in's table.
namespace Slot {
inline constexpr int Destroy = 0;
inline constexpr int GetInfo = 1;
inline constexpr int Unused2 = 2;
inline constexpr int Unused3 = 3;
inline constexpr int SetParameter = 4;
inline constexpr int GetParameter = 5;
inline constexpr int TogglePropertyPage = 6;
inline constexpr int Unused7 = 7;
inline constexpr int Unused8 = 8;
inline constexpr int SetFormat = 9;
inline constexpr int Reset = 10;
inline constexpr int IsFormatAccepted = 11;
inline constexpr int Unused12 = 12;
inline constexpr int Process = 13;
inline constexpr int Count = 14;
}  // namespace Slot

inline constexpr size_t kInfoRecordSize = 1732;

class JetAudioClient {
public:
    JetAudioClient() = default;
    JetAudioClient(const JetAudioClient&) = delete;
    JetAudioClient& operator=(const JetAudioClient&) = delete;
    // Destroys a plug-in still alive, then unloads the DLL.
    ~JetAudioClient();

    // LoadLibraryA and GetProcAddress("JPluginCreate"); false with a message in `error`.
    bool load(const std::string& dllPath, std::string* error);
    // JPluginCreate(argument); false when it answers null. Ends an earlier plug-in first.
    bool create(int32_t argument = 0);
    bool alive() const { return object != nullptr; }
    void* plugin() const { return object; }

    // Slot calls. Each needs a live plug-in.
    int32_t getInfo(void* record);
    int32_t setParameter(int32_t number, int32_t value);
    int32_t getParameter(int32_t number, int32_t* out);
    int32_t togglePropertyPage(int32_t argument);
    int32_t setFormat(const void* waveFormat);
    int32_t reset();
    int32_t isFormatAccepted();
    int32_t process(void* samples, int32_t bytes);
    // The slots jetAudio has a use for and this plug-in does not: 2 and 3 take three
    // arguments, 7 one (no result), 8 two, 12 none.
    int32_t callUnused(int slot);
    // destroy(1): ends the plug-in and frees it; answers what slot 0 returned.
    void* destroy();

private:
    void* slot(int index) const;

    HMODULE module = nullptr;
    using CreateEntry = void*(__attribute__((cdecl))*)(int32_t);
    CreateEntry createEntry = nullptr;
    void* object = nullptr;
};

}  // namespace corvane::jetaudio_host
