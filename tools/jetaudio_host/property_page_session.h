#pragma once
// The plug-in's property page, opened the way jetAudio opens it: togglePropertyPage, then
// the page's own thread shows it. The stand-in keeps the plug-in alive until the page is
// closed, and leaves the tray manager as it found it: one that the plug-in had to start is
// ended again through its Exit command.

#include <string>

#include "tools/jetaudio_host/jetaudio_client.h"

namespace corvane::jetaudio_host {

// Creates the plug-in, asks for its page and waits until the page has opened and been
// closed again (with a `screenshot` path: writes the page as the screen shows it, caption
// included, to that PNG file and closes the page itself); then ends the plug-in. 0 when the
// page was shown (and written), 1 when it did not open within 5 seconds (no tray manager, or
// no screen) or the file could not be written.
int showPropertyPage(JetAudioClient& client, const std::string& screenshot);

}  // namespace corvane::jetaudio_host
