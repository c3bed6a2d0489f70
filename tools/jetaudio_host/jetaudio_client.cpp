/*
 * Turns named calls into indirect calls through the plug-in's function table. A method fetches its
 * entry with slot(), casts it to the matching signature and passes the object as first argument.
 * load() has to succeed before create() can, and create() before a slot call, since slot() reads
 * through the object pointer.
 */
#include "tools/jetaudio_host/jetaudio_client.h"

namespace corvane::jetaudio_host {

namespace {

// The argument count in these types must match the slot: the callee pops its own arguments, so
// calling a two-argument slot through a one-argument type would leave the stack pointer 4 bytes
// off.
#define JA_THISCALL __attribute__((thiscall))
using DestroyFn = void*(JA_THISCALL*)(void* self, int32_t flags);
using PointerFn = int32_t(JA_THISCALL*)(void* self, void* pointer);
using IntIntFn = int32_t(JA_THISCALL*)(void* self, int32_t a, int32_t b);
using IntPointerFn = int32_t(JA_THISCALL*)(void* self, int32_t a, int32_t* b);
using IntFn = int32_t(JA_THISCALL*)(void* self, int32_t a);
using NoArgFn = int32_t(JA_THISCALL*)(void* self);
using ThreeIntFn = int32_t(JA_THISCALL*)(void* self, int32_t a, int32_t b, int32_t c);
using IntNoResultFn = void(JA_THISCALL*)(void* self, int32_t a);
using ProcessFn = int32_t(JA_THISCALL*)(void* self, void* samples, int32_t bytes);
#undef JA_THISCALL

}  // namespace

// The order matters: the plug-in's code lives in the DLL, so it must end before the library is
// unloaded.
JetAudioClient::~JetAudioClient() {
    if (object != nullptr) destroy();
    if (module != nullptr) FreeLibrary(module);
}

bool JetAudioClient::load(const std::string& dllPath, std::string* error) {
    module = LoadLibraryA(dllPath.c_str());
    if (module == nullptr) {
        if (error) *error = "LoadLibrary(" + dllPath + ") failed with error " +
                            std::to_string(GetLastError());
        return false;
    }
    createEntry = reinterpret_cast<CreateEntry>(
        reinterpret_cast<void*>(GetProcAddress(module, "JPluginCreate")));
    // The library stays loaded on this path, and the destructor releases it.
    if (createEntry == nullptr) {
        if (error) *error = dllPath + " has no export JPluginCreate";
        return false;
    }
    return true;
}

bool JetAudioClient::create(int32_t argument) {
    if (object != nullptr) destroy();
    // Without a loaded export the result is null, so create() answers false instead of calling
    // through a null pointer.
    object = createEntry != nullptr ? createEntry(argument) : nullptr;
    return object != nullptr;
}

// The object's first word points to the table. With 4-byte pointers, index 13 reads the entry at
// byte 52. The index must stay below Slot::Count.
void* JetAudioClient::slot(int index) const {
    void* const* table = *static_cast<void* const* const*>(object);
    return table[index];
}

int32_t JetAudioClient::getInfo(void* record) {
    return reinterpret_cast<PointerFn>(slot(Slot::GetInfo))(object, record);
}
int32_t JetAudioClient::setParameter(int32_t number, int32_t value) {
    return reinterpret_cast<IntIntFn>(slot(Slot::SetParameter))(object, number, value);
}
int32_t JetAudioClient::getParameter(int32_t number, int32_t* out) {
    return reinterpret_cast<IntPointerFn>(slot(Slot::GetParameter))(object, number, out);
}
int32_t JetAudioClient::togglePropertyPage(int32_t argument) {
    return reinterpret_cast<IntFn>(slot(Slot::TogglePropertyPage))(object, argument);
}
int32_t JetAudioClient::setFormat(const void* waveFormat) {
    return reinterpret_cast<PointerFn>(slot(Slot::SetFormat))(object,
                                                              const_cast<void*>(waveFormat));
}
int32_t JetAudioClient::reset() { return reinterpret_cast<NoArgFn>(slot(Slot::Reset))(object); }
int32_t JetAudioClient::isFormatAccepted() {
    return reinterpret_cast<NoArgFn>(slot(Slot::IsFormatAccepted))(object);
}
int32_t JetAudioClient::process(void* samples, int32_t bytes) {
    return reinterpret_cast<ProcessFn>(slot(Slot::Process))(object, samples, bytes);
}

// The arguments are arbitrary numbers. A slot that has a method of its own, such as 4, is not
// called and gives -1; slot 7 has no result, so its 0 is supplied here.
int32_t JetAudioClient::callUnused(int index) {
    switch (index) {
        case Slot::Unused2:
        case Slot::Unused3:
            return reinterpret_cast<ThreeIntFn>(slot(index))(object, 1, 2, 3);
        case Slot::Unused7:
            reinterpret_cast<IntNoResultFn>(slot(index))(object, 7);
            return 0;
        case Slot::Unused8:
            return reinterpret_cast<IntIntFn>(slot(index))(object, 8, 9);
        case Slot::Unused12:
            return reinterpret_cast<NoArgFn>(slot(index))(object);
        default:
            return -1;
    }
}

void* JetAudioClient::destroy() {
    // Fetched before the pointer is cleared, because slot() reads through it. Clearing before the
    // call means alive() is already false while the plug-in ends, and the destructor does not end
    // it twice. The returned pointer may only be compared, as its object has been freed.
    const auto end = reinterpret_cast<DestroyFn>(slot(Slot::Destroy));
    void* self = object;
    object = nullptr;
    return end(self, 1);
}

}  // namespace corvane::jetaudio_host
