// jetAudio's entry into the library, exported as "JPluginCreate" (resources/corvane_headphones.def).
#include "host/jetaudio_plugin.h"

extern "C" corvane::JetAudioPlugin* CORVANE_CDECL JPluginCreate(int32_t argument) noexcept {
    return corvane::JetAudioPlugin::create(argument);
}
