#pragma once
// The plug-in's property page, opened the way jetAudio opens it: togglePropertyPage, then
// the page's own thread shows it. The stand-in keeps the plug-in alive until the user closes
// the page.

#include "tools/jetaudio_host/jetaudio_client.h"

namespace corvane::jetaudio_host {

// Creates the plug-in, asks for its page and waits until the page has opened and been
// closed again; then ends the plug-in. 0 when the page was shown, 1 when it did not open
// within 5 seconds (no tray manager, or no screen).
int showPropertyPage(JetAudioClient& client);

}  // namespace corvane::jetaudio_host
